// The main window's start-up (device checks, lists, settings, the first empty document) and its
// close (window settings, recent files, the question about unsaved data, the end of the run).
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <utility>

#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/os/Settings.h"
#include "platform/os/Shell.h"
#include "platform/ui/Equalizer2.h"
#include "platform/ui/Twips.h"
#include "documents/DocumentCommands.h"
#include "editing/EditCommands.h"
#include "shell/frmMain.h"
#include "transport/TransportCommands.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"
#include "app/modShared.h"

namespace {

// Fills a device list with the devices that have mixer lines and selects the device in use:
// the server's default device when none was chosen, else the one before the chosen one. The
// device's selection handling runs once, for the entry selected at the end.
void FillDeviceList(devices::Device* dev, QComboBox* cmb) {
  const int current = dev->GetDevice();
  const std::string defaultName = current == -1 ? dev->ResolvedName() : std::string();
  int wanted = current - 1;
  bool defaultSeen = false;
  {
    const QSignalBlocker quiet(cmb);
    const int last = dev->LastDevice();
    for (int i = 0; i <= last; ++i) {
      dev->SetDevice(i);
      if (dev->Lines().LastLine() < 1) continue;
      cmb->addItem(QString::fromStdString(dev->DeviceName()), i);
      if (current == -1 && !defaultSeen && !defaultName.empty() && dev->CurrentName() == defaultName) {
        wanted = cmb->count() - 1;
        defaultSeen = true;
      }
    }
    // The server's default that is not listed: the first device listed.
    if (current == -1 && !defaultSeen && cmb->count() > 0) wanted = 0;
    if (cmb->count() - 1 < wanted) wanted = cmb->count() - 1;
    cmb->setCurrentIndex(-1);
  }
  // Without any listed device the server's default stays in use.
  dev->SetDevice(wanted >= 0 ? cmb->itemData(wanted).toInt() : -1);
  cmb->setCurrentIndex(wanted);
}

bool Installed(const char* program) {
  return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// The desktop's mixer program, which the mixer commands start.
bool MixerProgramInstalled() { return Installed("pavucontrol") || Installed("pavucontrol-qt"); }

}  // namespace

QStringList frmMain::SoundSettingsCommand() {
  // The configuration page, where a card's profile with an input can be chosen.
  for (const char* p : {"pavucontrol", "pavucontrol-qt"})
    if (Installed(p)) return {QString::fromLatin1(p), QStringLiteral("-t"), QStringLiteral("5")};
  if (Installed("gnome-control-center")) return {QStringLiteral("gnome-control-center"), QStringLiteral("sound")};
  return {};
}

void frmMain::Form_Load() {
  // 1-2.
  nFFTPoints = 512;
  bLargeIcons = ReadSetting(kAppSonvia, kSectionInit, kKeyLargeIcons, QStringLiteral("FALSE")) == QLatin1String("TRUE");
  bAddBar = ReadSetting(kAppSonvia, kSectionInit, kKeyAddBar, QStringLiteral("FALSE")) == QLatin1String("TRUE");
  // 3-5.
  SetMenuIcons();
  m_Documents->UpdateFavorites(QStringLiteral("display"), QString());
  LoadSystemMetrics();
  // The desktop is asked now, in the background, whether it can show the help file, so that
  // F1 need not wait for the answer.
  if (os::FileExists(HelpFilePath())) os::KnownAssociatedApplication(HelpFilePath());
  // 6-7.
  mnuBurn->setEnabled(false);
  // The Tools drop-down's Tool Box and Burn run the menu's commands: usable when those are.
  for (const auto& [item, key] : {std::pair{mnuToolbox, "ToolBox"}, std::pair{mnuBurn, "Burn"}}) {
    if (QAction* entry = tbAudioEdit->ButtonMenu(QStringLiteral("Tools"), QString::fromLatin1(key))) {
      entry->setEnabled(item->isEnabled());
      connect(item, &QAction::enabledChanged, entry, &QAction::setEnabled, Qt::UniqueConnection);
    }
  }
  for (const char* key : {"Left", "Right", "AGC"})
    if (QAction* b = tbSound->Buttons(QString::fromLatin1(key))) b->setChecked(true);
  // 8. The editor's work file and recording file.
  const QString tempDir = GetTempFolder() + QStringLiteral("Sonvia4.tmp");
  const QString tempFile = GetTempFolder() + QStringLiteral("Sonvia4.wav");
  AudioEditor1->SetTempDir(ReadSetting(kAppSonvia, kSectionSystem, kKeyTempDir, tempDir));
  AudioEditor1->SetTempFile(ReadSetting(kAppSonvia, kSectionSystem, kKeyTempFile, tempFile));

  // 9. Without a recording device the program cannot work: say so, offer the sound settings
  // and end.
  if (AudioEditor1->RecordDevice()->LastDevice() < 1) {
    os::MsgBox(QStringLiteral("Error: Can't get CAPS from the audio card.\r\n"
                              "Please correct the setting and then re-start Sonvia."),
               os::vbOKOnly | os::vbCritical);
    QStringList command = SoundSettingsCommand();
    if (!command.isEmpty()) {
      const QString program = command.takeFirst();
      os::StartDetached(program, command);
    }
    bStartupEnded = true;
    return;
  }

  // 10-12.
  AudioEditor1->SetMode(4);
  AudioEditor1->VerticalScale()->SetScaleType(3);
  FillDeviceList(AudioEditor1->RecordDevice(), cmbDevInput);

  // 13. Without a playback device the window comes up as designed, without a document.
  if (AudioEditor1->PlayDevice()->LastDevice() < 1) {
    os::MsgBox(QStringLiteral("Can't get CAPS from audio card."), os::vbOKOnly);
    return;
  }
  // 14-18.
  FillDeviceList(AudioEditor1->PlayDevice(), cmbDevOutput);
  GetFormSettings();
  lMinHeight = 7080 + (lCaptionHeight - lDesignCaptionHeight) + (lMenuHeight - lDesignMenuHeight);
  ResizeOuterTwips(9600, lMinHeight);
  SetToolBars();
  ui::CentreOnScreen(this);
  // 19-26.
  m_Transport->FillInputSources();
  m_Transport->FillOutputSources();
  m_Documents->ShowFileStatus();
  udZV->SetValue(100);
  m_Documents->NewFile();
  m_Editing->EnableCommands(false, true);
  AudioEditor1->SetMode(3);
  if (lstIndex->count() > 0) lstIndex->setCurrentRow(0);
  SetBandWidths();
  // 27-28. The Burn command of the menu needs a writer (the image burner counts as one); the
  // burner itself is built in, so its visibility follows only the burner setting
  // (GetFormSettings).
  EnableGroup(app::Enabling::Burner, bBurnerFound);
  // 29.
  if (ReadSetting(kAppSonvia, kSectionInit, kKeyHideVolume, QStringLiteral("FALSE")) == QLatin1String("TRUE")) {
    bHideVolume = true;
    imgHide_Click();
  }
  // 30. The mixer commands start the desktop's mixer program: without one they are hidden.
  if (!MixerProgramInstalled()) {
    mnuPlaybackVol->setVisible(false);
    cmdMasterVol[0]->setVisible(false);
    cmdMasterVol[1]->setVisible(false);
    mnuRecordVol->setVisible(false);
    mnuSoundDevices->setVisible(false);
  }
  // 31. After a crash or a kill the unsaved sound of the last run is offered, once the window
  // is on the screen.
  bOfferRecovery = true;
  AudioEditor1->setFocus();
}

void frmMain::FinishStartupWhenShown(const QString& commandLinePath) {
  QTimer::singleShot(0, this, [this, commandLinePath] {
    if (std::exchange(bOfferRecovery, false)) OfferRecovery();
    // A recovered sound is an unsaved document: the file does not take its place unasked.
    if (!commandLinePath.isEmpty()) m_Documents->OpenOverDocument(commandLinePath);
  });
}

void frmMain::OfferRecovery() {
  audio::Editor& engine = AudioEditor1->Engine();
  if (!engine.HasLeftoverDocument()) return;
  const int answer = os::MsgBox(QStringLiteral("Sonvia was not closed properly last time, and its sound had not been saved.\r\n"
                                               "Do you want to recover the unsaved sound?"),
                                os::vbYesNo | os::vbQuestion);
  if (answer != os::vbYes) {
    engine.DiscardLeftoverDocument();
    return;
  }
  std::vector<std::string> unreadable;
  if (const audio::Status st = engine.RecoverLeftoverDocument(&unreadable); st != audio::kOk) {
    // The leftover stays (its description damaged, or no room for the copy): it is offered again.
    QString text = QStringLiteral("The unsaved sound could not be recovered.");
    if (engine.HasLeftoverDocument()) {
      if (st == audio::kDiskFull) text += QStringLiteral(" There is not enough free space on the disk.");
      else if (st == audio::kOutOfMemory) text += QStringLiteral(" There is not enough memory.");
      text += QStringLiteral(" It is kept, and offered again at the next start.");
    }
    os::MsgBox(text, os::vbOKOnly | os::vbExclamation);
    return;
  }
  // An unsaved document, as after a recording.
  bModified = true;
  bDocumentLoaded = true;
  txtSource->setText(QString());
  tbPlayAndRecord->Buttons(QStringLiteral("Play"))->setEnabled(true);
  m_Documents->ShowFileStatus();
  // Parts read from a file that has gone since are silence now: the user hears of it before
  // saving the document as if it were whole.
  if (!unreadable.empty()) {
    QString files;
    for (const std::string& path : unreadable) files += QString::fromStdString(path) + QStringLiteral("\r\n");
    const bool one = unreadable.size() == 1;
    os::MsgBox(QStringLiteral("The unsaved sound was recovered, but part of it was read from %1, which can no "
                              "longer be read:\r\n%2"
                              "That part could not be brought back and is silent now.")
                   .arg(one ? QStringLiteral("this file") : QStringLiteral("these files"), files),
               os::vbOKOnly | os::vbExclamation);
  }
}

void frmMain::SaveFormSettings() {
  const auto writeSwitch = [](const QString& key, bool on) {
    return WriteSwitchTRUEFALSE(kAppSonvia, kSectionInit, key, on);
  };
  if (!WriteCode(kAppSonvia, kSectionInit, kKeyToolBar, QString::number(CoolBar1->Align()))) return;
  auto* eq = qobject_cast<ui::Equalizer2*>(GraphicEqualizer);
  for (int band = 1; band <= kEqualizerBands; ++band)
    if (!WriteDecimal(kAppSonvia, kSectionInit, BandKey(band), eq ? eq->Band(band) : 0.0f)) return;
  const QAction* equalizer = tbSound->Buttons(QStringLiteral("Equalizer"));
  if (!equalizer) return;
  if (!WriteSwitch10(kAppSonvia, kSectionInit, kKeyEqualizer, equalizer->isChecked())) return;
  if (!WriteDecimal(kAppSonvia, kSectionInit, kKeyHeight, static_cast<float>(ui::Twips(frameGeometry().height()))))
    return;
  if (!WriteDecimal(kAppSonvia, kSectionInit, kKeyWidth, static_cast<float>(ui::Twips(frameGeometry().width()))))
    return;
  if (!WriteWhole(kAppSonvia, kSectionInit, kKeyEqualizerRange, sldEqualizer->value())) return;
  if (!writeSwitch(kKeyAddBar, bAddBar)) return;
  if (!writeSwitch(kKeyLargeIcons, bLargeIcons)) return;
  writeSwitch(kKeyHideVolume, bHideVolume);
}

void frmMain::Form_QueryUnload(bool& cancel, int) {
  os::DeleteFileIfPresent(os::ProgramFile(QStringLiteral("\\bin\\init.txt")));
  // The settings of the close are gathered and stored in one write of the settings file: when
  // the program ends, once the window has gone; when the user stays, before the close returns.
  // Each write waits for the disk, which after a long effect is still busy with the work file.
  os::SettingsBatch settings;
  SaveFormSettings();
  m_Documents->UpdateFavorites(QStringLiteral("save"), QString());
  // A recording stopped here is the document now, and it is not saved anywhere.
  if (AudioEditor1->Status() == 3) bModified = true;
  AudioEditor1->Stop();
  if (AudioEditor1->Data()->TotalSamples() > 0 && bModified) {
    if (os::MsgBox(QStringLiteral("Do you want to exit without saving?"), os::vbYesNo) == os::vbNo) {
      cancel = true;
      return;
    }
  }
  bExiting = true;
  // The program ends: the window goes at once. Every other window goes now, and the settings
  // are stored; this one completes its own unload when this returns.
  hide();
  UnloadAllForms(QStringLiteral("frmMain"));
}

void frmMain::Form_Unload(bool&) {}
