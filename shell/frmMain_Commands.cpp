// The window's event wiring, and the two commands of the frame: Options and Tool box.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"

namespace {

// A checked menu item changes its check only through its handler: the automatic toggle of
// a click is undone before the handler runs.
template <class F>
void OnClick(frmMain* w, QAction* a, F handler) {
  QObject::connect(a, &QAction::triggered, w, [a, handler](bool) {
    if (a->isCheckable()) {
      const QSignalBlocker block(a);
      a->setChecked(!a->isChecked());
    }
    handler();
  });
}

}  // namespace

void frmMain::ConnectHandlers() {
#define SONVIA_MENU(item) OnClick(this, item, [this] { item##_Click(); })
  SONVIA_MENU(mnuNew);
  SONVIA_MENU(mnuOpen);
  SONVIA_MENU(mnuSaveNoChange);
  SONVIA_MENU(mnuSave);
  SONVIA_MENU(mnuSaveSelected);
  SONVIA_MENU(mnuConvert);
  SONVIA_MENU(mnuClose);
  SONVIA_MENU(mnuFileInformation);
  SONVIA_MENU(mnuExit);
  SONVIA_MENU(mnuCut);
  SONVIA_MENU(mnuCopy);
  SONVIA_MENU(mnuPaste);
  SONVIA_MENU(mnuDelete);
  SONVIA_MENU(mnuPasteFromFile);
  SONVIA_MENU(mnuCopyToClipboard);
  SONVIA_MENU(mnuPasteFromClipboard);
  SONVIA_MENU(mnuMix);
  SONVIA_MENU(mnuMixFromFile);
  SONVIA_MENU(mnuUndo);
  SONVIA_MENU(mnuRedo);
  SONVIA_MENU(mnuWaveForm);
  SONVIA_MENU(mnuSpectral);
  SONVIA_MENU(mnuEditorToolbar);
  SONVIA_MENU(mnutbTools);
  SONVIA_MENU(mnuProTools);
  SONVIA_MENU(mnuMarkerList);
  SONVIA_MENU(mnuAddMarker);
  SONVIA_MENU(mnuInfo);
  SONVIA_MENU(mnuTBTop);
  SONVIA_MENU(mnuTBBottom);
  SONVIA_MENU(mnuViewEqualizer);
  SONVIA_MENU(mnuFirstSample);
  SONVIA_MENU(mnuLastSample);
  SONVIA_MENU(mnuGotoSample);
  SONVIA_MENU(mnuSelect);
  SONVIA_MENU(mnuSelectAll);
  SONVIA_MENU(mnuZoomIn);
  SONVIA_MENU(mnuZoomOut);
  SONVIA_MENU(mnuZoom100);
  SONVIA_MENU(mnuPlay);
  SONVIA_MENU(mnuPausePlay);
  SONVIA_MENU(mnuStopPlay);
  SONVIA_MENU(mnuResumePlay);
  SONVIA_MENU(mnuStartRecord);
  SONVIA_MENU(mnuStopRecord);
  SONVIA_MENU(mnuAmplify);
  SONVIA_MENU(mnuDecreaseAmp);
  SONVIA_MENU(mnuFadeIn);
  SONVIA_MENU(mnuFadeOut);
  SONVIA_MENU(mnuNormalize);
  SONVIA_MENU(mnuInvert);
  SONVIA_MENU(mnuFlanger);
  SONVIA_MENU(mnuDelay);
  SONVIA_MENU(mnuVibrato);
  SONVIA_MENU(mnuStretch);
  SONVIA_MENU(mnuShrink);
  SONVIA_MENU(mnuBandPass);
  SONVIA_MENU(mnuLowPass);
  SONVIA_MENU(mnuHighPass);
  SONVIA_MENU(mnuLowShelf);
  SONVIA_MENU(mnuHighShelf);
  SONVIA_MENU(mnuOpenWith);
  SONVIA_MENU(mnuPlayAndRecord);
  SONVIA_MENU(mnuLoadPlayer);
  SONVIA_MENU(mnuSetup);
  SONVIA_MENU(mnuConvertSampleType);
  SONVIA_MENU(mnuResample);
  SONVIA_MENU(mnuSaveBitmap);
  SONVIA_MENU(mnuBurn);
  SONVIA_MENU(mnuToolbox);
  SONVIA_MENU(mnuLeft);
  SONVIA_MENU(mnuRight);
  SONVIA_MENU(mnuAGC);
  SONVIA_MENU(mnuPlaybackVol);
  SONVIA_MENU(mnuRecordVol);
  SONVIA_MENU(mnuSoundDevices);
  SONVIA_MENU(mnuHelp);
  SONVIA_MENU(mnuAbout);
#undef SONVIA_MENU
  for (int i = 0; i < static_cast<int>(mnuFavorites.size()); ++i)
    OnClick(this, mnuFavorites[i], [this, i] { mnuFavorites_Click(i); });

  connect(tbFileAndEdit, &KeyedToolBar::ButtonClick, this, &frmMain::tbFileAndEdit_ButtonClick);
  connect(tbPlayAndRecord, &KeyedToolBar::ButtonClick, this, &frmMain::tbPlayAndRecord_ButtonClick);
  connect(tbSystem, &KeyedToolBar::ButtonClick, this, &frmMain::tbSystem_ButtonClick);
  connect(tbAudioEdit, &KeyedToolBar::ButtonClick, this, &frmMain::tbAudioEdit_ButtonClick);
  connect(tbAudioEdit, &KeyedToolBar::ButtonMenuClick, this, &frmMain::tbAudioEdit_ButtonMenuClick);
  connect(tbSound, &KeyedToolBar::ButtonClick, this, &frmMain::tbSound_ButtonClick);
  connect(tbZoom, &KeyedToolBar::ButtonClick, this, &frmMain::tbZoom_ButtonClick);
  connect(tbTools, &KeyedToolBar::ButtonClick, this, &frmMain::tbTools_ButtonClick);
  connect(tbProTools, &KeyedToolBar::ButtonClick, this, &frmMain::tbProTools_ButtonClick);

  connect(txtSource, &QLineEdit::textChanged, this, [this] { txtSource_Change(); });
  connect(TimerAmpBar, &QTimer::timeout, this, [this] { TimerAmpBar_Timer(); });
  connect(lblSelectMenu, &FrameClickLabel::Click, this, [this] { lblSelectMenu_Click(); });
  connect(lblSelectAll, &FrameClickLabel::Click, this, [this] { lblSelectAll_Click(); });
  connect(Image1, &FrameClickLabel::Click, this, [this] { Image1_Click(); });
  connect(imgFirst, &FrameClickLabel::Click, this, [this] { imgFirst_Click(); });
  connect(imgLast, &FrameClickLabel::Click, this, [this] { imgLast_Click(); });
  connect(imgEqualizer, &FrameClickLabel::Click, this, [this] { imgEqualizer_Click(); });
  connect(imgHide, &FrameClickLabel::Click, this, [this] { imgHide_Click(); });
  connect(imgShow, &FrameClickLabel::Click, this, [this] { imgShow_Click(); });
  connect(imgPlayVolumeUp, &FrameClickLabel::Click, this, [this] { imgPlayVolumeUp_Click(); });
  connect(imgPlayVolumeDown, &FrameClickLabel::Click, this, [this] { imgPlayVolumeDown_Click(); });
  connect(imgRecordVolumeUp, &FrameClickLabel::Click, this, [this] { imgRecordVolumeUp_Click(); });
  connect(imgRecordVolumeDown, &FrameClickLabel::Click, this, [this] { imgRecordVolumeDown_Click(); });
  connect(imgScaleUp, &FrameClickLabel::Click, this, [this] { imgScaleUp_Click(); });
  connect(imgScaleDown, &FrameClickLabel::Click, this, [this] { imgScaleDown_Click(); });
  connect(imgBumpLeft, &FrameClickLabel::Click, this, [this] { imgBumpLeft_Click(); });
  connect(imgBumpRight, &FrameClickLabel::Click, this, [this] { imgBumpRight_Click(); });
  connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
  connect(VScroll1, &QScrollBar::sliderMoved, this, [this] { VScroll1_Scroll(); });

  connect(chVScaleGrid, &QCheckBox::clicked, this, [this] { chVScaleGrid_Click(); });
  connect(chHScaleGrid, &QCheckBox::clicked, this, [this] { chHScaleGrid_Click(); });
  for (int i = 1; i <= 3; ++i)
    connect(opVStype[i], &QRadioButton::clicked, this, [this, i] { opVStype_Click(i); });
  for (int i = 1; i <= 2; ++i) {
    connect(opVSOrien[i], &QRadioButton::clicked, this, [this, i] { opVSOrien_Click(i); });
    connect(opHStype[i], &QRadioButton::clicked, this, [this, i] { opHStype_Click(i); });
  }
  connect(chHScale, &QCheckBox::clicked, this, [this] { chHScale_Click(); });
  connect(chVScale, &QCheckBox::clicked, this, [this] { chVScale_Click(); });
  connect(chSelect, &QCheckBox::clicked, this, [this] { chSelect_Click(); });

  // Setting the list index from code runs the selection handling too.
  connect(cmbDevInput, &QComboBox::currentIndexChanged, this, [this] { cmbDevInput_Click(); });
  connect(cmbDevOutput, &QComboBox::currentIndexChanged, this, [this] { cmbDevOutput_Click(); });
  connect(cmbSrcInput, &QComboBox::currentIndexChanged, this, [this] { cmbSrcInput_Click(); });
  connect(cmbSrcOutput, &QComboBox::currentIndexChanged, this, [this] { cmbSrcOutput_Click(); });
  connect(chSelectOutput, &QCheckBox::clicked, this, [this] { chSelectOutput_Click(); });
  connect(chSelectInput, &QCheckBox::clicked, this, [this] { chSelectInput_Click(); });
  for (int i = 0; i < 2; ++i)
    connect(cmdMasterVol[i], &kelButton::Click, this, [this, i] { cmdMasterVol_Click(i); });
  connect(cmdAdvancedOutput, &QPushButton::clicked, this, [this] { cmdAdvancedOutput_Click(); });
  connect(cmdAdvancedInput, &QPushButton::clicked, this, [this] { cmdAdvancedInput_Click(); });
  connect(cmdApplyGraphic, &kelButton::Click, this, [this] { cmdApplyGraphic_Click(); });
  connect(cmdSetZero, &kelButton::Click, this, [this] { cmdSetZero_Click(); });
  connect(sldEqualizer, &QSlider::sliderReleased, this, [this] { sldEqualizer_MouseUp(); });

  // ---- editor events and controls of the editing commands ----

  connect(AudioEditor1, &ui::AudioEditor2::SelectionChanged, this, [this] { AudioEditor1_SelectionChanged(); });
  connect(AudioEditor1, &ui::AudioEditor2::ViewChanged, this, [this] { AudioEditor1_ViewChanged(); });
  connect(AudioEditor1, &ui::AudioEditor2::MarkerClicked, this, [this](int32_t i) { AudioEditor1_MarkerClicked(i); });
  connect(AudioEditor1, &ui::AudioEditor2::Progress, this, [this](int16_t p) { AudioEditor1_Progress(p); });

  // ---- effect dispatch ----


  // ---- transport, devices, meters and the equalizer panel ----
  InstallSoundControls();
  connect(AudioEditor1, &ui::AudioEditor2::PlayRequest, this, [this] { AudioEditor1_PlayRequest(); });
  connect(AudioEditor1, &ui::AudioEditor2::PauseRequest, this, &frmMain::AudioEditor1_PauseRequest);
  connect(AudioEditor1, &ui::AudioEditor2::ResumeRequest, this, &frmMain::AudioEditor1_ResumeRequest);
  connect(AudioEditor1, &ui::AudioEditor2::PlayEnded, this, [this] { AudioEditor1_PlayEnded(); });
  connect(AudioEditor1, &ui::AudioEditor2::TransportLost, this, &frmMain::AudioEditor1_TransportLost);
  connect(AudioEditor1, &ui::AudioEditor2::Levels, this, &frmMain::AudioEditor1_Levels);
  connect(AudioEditor1, &ui::AudioEditor2::InputVolumeChanged, this, &frmMain::AudioEditor1_InputVolumeChanged);


  // ---- layout ----
  // The flat "Sound Devices" button of the side panel's header.
  if (auto* devices = qobject_cast<QAbstractButton*>(cmdDevices))
    connect(devices, &QAbstractButton::clicked, this, [this] { cmdDevices_Click(); });


  // ---- documents ----

}

void frmMain::mnuSetup_Click() {
  StopTransport();
  // The options dialog is loaded and shown modally here; it applies its changes itself.
  ShowOptionsDialog();
}

void frmMain::mnuToolbox_Click() {
  StopTransport();
  const QString source = txtSource->text();
  if (source.isEmpty()) {
    os::MsgBox(QStringLiteral("Please load a source file."), os::vbOKOnly);
    return;
  }
  if (!os::FileExists(source)) {
    os::MsgBox(QStringLiteral("The source file is invalid."), os::vbOKOnly);
    return;
  }
  ShowToolBox(source);
  if (!bDialogCancelled) bModified = true;
}
