// The frame's services to the window folders, answered by the main window.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>

#include "app/FrameServices.h"
#include "documents/DocumentCommands.h"
#include "platform/os/MousePointer.h"
#include "shell/frmMain.h"

namespace {

class MainFrameServices final : public app::FrameServices {
 public:
  explicit MainFrameServices(frmMain& main) : m_(main) {}

  // ---- The frame ----
  QWidget* Window() override { return &m_; }
  ui::AudioEditor2* Editor() override { return m_.AudioEditor1; }
  void StopTransport() override { m_.StopTransport(); }
  void SetBusy(bool busy) override {
    m_.setEnabled(!busy);
    // Disabling the window took the keyboard focus away: the editing keys belong to the editor.
    if (!busy) m_.AudioEditor1->setFocus();
    os::SetScreenMousePointer(busy ? os::vbHourglass : os::vbDefault);
  }
  void ShowProgress(int percent) override {
    m_.ProgressBar1->show();
    m_.ProgressBar1->setValue(std::clamp(percent, 0, 100));
    if (percent >= 100) m_.ProgressBar1->hide();
  }
  QString SourceName() override { return m_.txtSource->text(); }
  void SetSourceName(const QString& path) override { m_.txtSource->setText(path); }
  void Relayout() override { m_.Form_Resize(); }
  void RefreshFrame() override {
    m_.repaint();
    m_.CoolBar1->Refresh();
    m_.ArrangeSidePanels();
    m_.SetToolBars();
    m_.Form_Resize();
  }
  QIcon FrameImage(const QString& key) override { return frmMain::FrameImage(key); }
  void SetStatusText(int panel, const QString& text) override {
    if (QLabel* p = m_.StatusBar1->Panels(panel)) p->setText(text);
  }

  // ---- The document ----
  bool NewFile() override {
    m_.Documents().NewFile();
    return m_.Documents().bNewFileDone;
  }
  void ShowFileStatus() override { m_.ShowFileStatus(); }
  QString ShowFileDialog(int16_t mode, bool selectionOnly) override {
    return m_.ShowFileDialog(mode, selectionOnly);
  }

  // ---- Editing ----
  void ShowSelectionInfo() override { m_.ShowSelectionInfo(); }
  void EnableCommands(bool hasSelection, bool isEmpty) override { m_.EnableCommands(hasSelection, isEmpty); }

  // ---- The transport ----
  void TransportKeyPress(int& KeyAscii) override { m_.Form_KeyPress(KeyAscii); }
  QString RecordDeviceName() override { return m_.cmbDevInput->currentText(); }

  // ---- Commands across folders ----
  void Run(Command command) override {
    switch (command) {
      case Command::New: m_.mnuNew_Click(); break;
      case Command::StartRecord: m_.mnuStartRecord_Click(); break;
      case Command::StopRecord: m_.mnuStopRecord_Click(); break;
      case Command::Setup: m_.mnuSetup_Click(); break;
      case Command::ToolBox: m_.mnuToolbox_Click(); break;
      case Command::PlayAndRecord: m_.mnuPlayAndRecord_Click(); break;
      case Command::Burn: m_.mnuBurn_Click(); break;
      case Command::Help: m_.mnuHelp_Click(); break;
      case Command::LoadPlayer: m_.mnuLoadPlayer_Click(); break;
    }
  }

 private:
  frmMain& m_;
};

}  // namespace

std::unique_ptr<app::FrameServices> frmMain::MakeServices() { return std::make_unique<MainFrameServices>(*this); }
