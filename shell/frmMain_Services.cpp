// The main window's services to the window folders.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>

#include "app/FrameServices.h"
#include "burning/BurnCommands.h"
#include "documents/DocumentCommands.h"
#include "editing/EditCommands.h"
#include "editing/EffectCommands.h"
#include "platform/os/MousePointer.h"
#include "shell/frmMain.h"
#include "transport/TransportCommands.h"

namespace {

// Lets code that knows only app::FrameServices work with the main window. Most calls go straight
// to the frame, its controls or its Documents, Editing, Transport and Burning objects; a few
// combine several steps, such as the busy state, the progress bar and the full refresh. The object
// keeps no state besides its reference to the frame.
class MainFrameServices final : public app::FrameServices {
 public:
  explicit MainFrameServices(frmMain& main) : main_(main) {}

  // ---- The frame ----
  QWidget* Window() override { return &main_; }
  ui::AudioEditor2* Editor() override { return main_.AudioEditor1; }
  void StopTransport() override { main_.StopTransport(); }
  // Calls are not counted: a single SetBusy(false) ends the busy state however many SetBusy(true)
  // came before. The window is enabled first because a disabled widget cannot take the focus.
  void SetBusy(bool busy) override {
    main_.setEnabled(!busy);
    // Disabling the window took the keyboard focus away: the editing keys belong to the editor.
    if (!busy) main_.AudioEditor1->setFocus();
    os::SetScreenMousePointer(busy ? os::vbHourglass : os::vbDefault);
  }
  // Any value below 100 leaves the bar visible, so a task must finish with 100 or more to remove
  // it. -5 shows 0; 130 sets 100 and hides the bar.
  void ShowProgress(int percent) override {
    main_.ProgressBar1->show();
    main_.ProgressBar1->setValue(std::clamp(percent, 0, 100));
    if (percent >= 100) main_.ProgressBar1->hide();
  }
  QString SourceName() override { return main_.txtSource->text(); }
  void SetSourceName(const QString& path) override { main_.txtSource->setText(path); }
  void Relayout() override { main_.Form_Resize(); }
  // Form_Resize comes last so that the layout is worked out after the side panels and toolbars
  // have been arranged.
  void RefreshFrame() override {
    main_.repaint();
    main_.CoolBar1->Refresh();
    main_.ArrangeSidePanels();
    main_.SetToolBars();
    main_.Form_Resize();
  }
  void ReloadSettings() override { main_.GetFormSettings(); }
  // The frmMain:: is needed: the bare name would find this override, which would call itself
  // without end.
  QIcon FrameImage(const QString& key) override { return frmMain::FrameImage(key); }
  void SetStatusText(int panel, const QString& text) override {
    // A panel number without a label is ignored and its text dropped.
    if (QLabel* p = main_.StatusBar1->Panels(panel)) p->setText(text);
  }
  void EnableGroup(app::Enabling group, bool enabled) override { main_.EnableGroup(group, enabled); }

  // ---- The document ----
  bool NewFile() override {
    main_.Documents().NewFile();
    // The outcome comes from a flag on the documents object, so it has to be read after the call.
    return main_.Documents().bNewFileDone;
  }
  void ShowFileStatus() override { main_.Documents().ShowFileStatus(); }
  QString ShowFileDialog(int16_t mode, bool selectionOnly) override {
    return main_.Documents().ShowFileDialog(mode, selectionOnly);
  }

  // ---- Editing ----
  void ShowSelectionInfo() override { main_.Editing().ShowSelectionInfo(); }
  void EnableCommands(bool hasSelection, bool isEmpty) override { main_.Editing().EnableCommands(hasSelection, isEmpty); }

  // ---- The transport ----
  void TransportKeyPress(int& KeyAscii) override { main_.Transport().Form_KeyPress(KeyAscii); }
  QString RecordDeviceName() override { return main_.cmbDevInput->currentText(); }
  void ShowAutoGainControl(bool on) override { main_.Transport().ShowAutoGainControl(on); }

  // ---- Burning ----
  void ShowBurnerMode() override { main_.Burning().ShowBurnerMode(); }

  // ---- Commands across folders ----
  bool Run(const QString& item) override { return main_.Run(item); }

 private:
  // Not owned: the frame must outlive this object.
  frmMain& main_;
};

}  // namespace

// The caller owns the result and sees only the interface, as the class is local to this file.
std::unique_ptr<app::FrameServices> frmMain::MakeServices() { return std::make_unique<MainFrameServices>(*this); }
