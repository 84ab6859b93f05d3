// The main window's document commands, kept under their names and carried out by the
// document commands (documents/DocumentCommands).
#include "documents/DocumentCommands.h"
#include "shell/frmMain.h"

// Hands the window's file, favourites, format and source-box calls to a single DocumentCommands
// object and adds no logic of its own. MakeDocumentCommands copies the control pointers that
// object needs into a DocumentWidgets and returns the new object to its caller instead of storing
// it. The forwarders reach it through m_Documents without a null check, so the controls must be
// built first, then this must be called and its result kept, before any handler may run.
std::unique_ptr<DocumentCommands> frmMain::MakeDocumentCommands() {
  DocumentWidgets w;
  w.StatusBar1 = StatusBar1;
  w.mnuFileInformation = mnuFileInformation;
  w.mnuFavBar = mnuFavBar;
  w.mnuFavorites = mnuFavorites;
  w.mnuToolbox = mnuToolbox;
  w.tbPlayAndRecord = tbPlayAndRecord;
  w.AmpBar = AmpBar;
  w.ProgressBar1 = ProgressBar1;
  return std::make_unique<DocumentCommands>(*m_Services, w);
}

void frmMain::NewFile() { m_Documents->NewFile(); }
void frmMain::OpenCommandline(const QString& path) { m_Documents->OpenCommandline(path); }
void frmMain::mnuNew_Click() { m_Documents->mnuNew_Click(); }
void frmMain::mnuOpen_Click() { m_Documents->mnuOpen_Click(); }
void frmMain::mnuSaveNoChange_Click() { m_Documents->mnuSaveNoChange_Click(); }
void frmMain::mnuSave_Click() { m_Documents->mnuSave_Click(); }
void frmMain::mnuSaveSelected_Click() { m_Documents->mnuSaveSelected_Click(); }
void frmMain::mnuConvert_Click() { m_Documents->mnuConvert_Click(); }
void frmMain::mnuClose_Click() { m_Documents->mnuClose_Click(); }
// Index goes on without a range check; the mnuFavorites array handed over above holds four items.
void frmMain::mnuFavorites_Click(int Index) { m_Documents->mnuFavorites_Click(Index); }
void frmMain::mnuExit_Click() { m_Documents->mnuExit_Click(); }
void frmMain::mnuInfo_Click() { m_Documents->mnuInfo_Click(); }
void frmMain::mnuOpenWith_Click() { m_Documents->mnuOpenWith_Click(); }
void frmMain::txtSource_Change() { m_Documents->txtSource_Change(); }
QString frmMain::GetFormatString() { return m_Documents->GetFormatString(); }
void frmMain::ShowFileStatus() { m_Documents->ShowFileStatus(); }
void frmMain::UpdateFavorites(const QString& command, const QString& path) {
  m_Documents->UpdateFavorites(command, path);
}
void frmMain::OpenFavorite(const QString& path) { m_Documents->OpenFavorite(path); }
// The result is passed straight back, so reacting to a failed open is left to the caller.
bool frmMain::OpenSourceFile() { return m_Documents->OpenSourceFile(); }
QString frmMain::ShowFileDialog(int16_t mode, bool selectionOnly) {
  return m_Documents->ShowFileDialog(mode, selectionOnly);
}
void frmMain::SaveFileAs() { m_Documents->SaveFileAs(); }
