/*
 * Plays a file from disk through its own output stream while the main window's editor can record
 * at the same time. The constructor builds and fits the controls, Form_Load creates the stream and
 * hooks its events, and Form_Unload stops both sides before releasing it. Toolbar clicks start and
 * stop the stream directly, but recording goes through the main window's commands and the shared
 * flags bEditorRecording and bModified. While a file plays, the stream's events ask for the next
 * buffer, drive the meters and slider, and report the end.
 */
#include "transport/frmAudioPlayer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include "controls/kelbutton/kelButton.h"
#include "documents/frmFormats.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/AmpBar2.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/SliderA2.h"
#include "platform/ui/Twips.h"
#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "transport/TransportCommands.h"

namespace {

// A picture of the main window's image set.
QIcon FrameImage(const QString& key) {
  // Without a main window the icon is empty and the button simply shows no picture.
  app::FrameServices* frame = app::Frame();
  return frame ? frame->FrameImage(key) : QIcon();
}

// Hands the control back with its own type, so that creating, naming and placing it fit in one
// assignment. Positions are in twips and relative to the parent, which matters for the controls
// inside fraVolume and Panel1.
template <class W>
W* Place(W* w, const QString& name, double left, double top, double width, double height) {
  w->setObjectName(name);
  ui::MoveTwips(w, left, top, width, height);
  return w;
}

// A check box drawn as a button with a picture.
QPushButton* PictureCheck(QWidget* parent, const QString& name, const QString& imageKey, const QString& text,
                          double left, double top, double width, double height) {
  // Being checkable, the button reports through its toggled signal, which also fires when code
  // changes the state and not just on a click.
  auto* b = Place(new QPushButton(text, parent), name, left, top, width, height);
  b->setCheckable(true);
  if (!imageKey.isEmpty()) b->setIcon(FrameImage(imageKey));
  return b;
}

// Runs `fn` when the user lets go of the mouse over a control.
class MouseUpFilter : public QObject {
 public:
  // The filter belongs to the window passed as parent, which deletes it and also serves as the
  // context of the delayed call below.
  MouseUpFilter(QObject* parent, std::function<void()> fn) : QObject(parent), fn_(std::move(fn)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // The filter sees the release before the slider does, so the call waits for the event loop; by
    // then the slider has its final value. With the parent as context, the call is dropped if the
    // window is destroyed first.
    if (e->type() == QEvent::MouseButtonRelease) QTimer::singleShot(0, parent(), fn_);
    return false;
  }

 private:
  std::function<void()> fn_;
};

// The order is that of sldEQ, Label48 and sngEqGains: index 5 is the 1 kHz band in all of them.
const char* const kBandNames[12] = {"31 Hz", "62 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz",
                                    "2 kHz", "4 kHz", "6 kHz",  "9 kHz",  "12 kHz", "16 kHz"};

// The open dialog's file types, in this order.
const char* const kPlayFilter =
    "Supported files (*.wav;*.mp3;*.mp2;*.mp1;*.mpeg;*.vox;*.raw;*.pcm;*.gsm;*adpcm;*.g726;*.g721;*.g723;*.ogg;*.avi;"
    "*.mpc;*.mp+;*.wma;*.dss)|*.wav;*.mp3;*.mp2;*.mp1;*.mpeg;*.vox;*.raw;*.pcm;*.gsm;*adpcm;*.g726;*.g721;*.g723;*.ogg;"
    "*.avi;*.mpc;*.mp+;*.wma;*.dss|"
    "Wav files (*.wav)|*.wav|"
    "MPEG files (*.mp3;*.mp2;*.mp1;*.mpeg)|*.mp3;*.mp2;*.mp1;*.mpeg|"
    "Dialogic ADPCM files (*.vox)|*.vox|"
    "Raw files (*.raw;*.pcm;*.gsm;*adpcm)|*.raw;*.pcm;*.gsm;*adpcm|"
    "CCUIT G726 files (*.g726)|*.g726|"
    "CCUIT G721 files (*.g721)|*.g721|"
    "CCUIT G723 files (*.g723)|*.g723|"
    "Ogg Vorbis files (*.ogg)|*.ogg|"
    "AVI files (*.avi)|*.avi|"
    "MPPlus files (*.mpc;*.mp+)|*.mpc;*.mp+|"
    "WMA files (*.wma)|*.wma|"
    "DSS files (*.dss)|*.dss|"
    "All files (*.*)|*.*|";

// Asked wherever a recording ends by a button or by the end of the file; a yes unloads the window.
const char* const kRecordingEnd = "Your recording is loaded in the editor.\r\nDo you want to exit ''Play and Record'' now?";

constexpr int kStatusTwips = 300;  // the status bar under the panels

}  // namespace

frmAudioPlayer::frmAudioPlayer() {
  setWindowTitle(QStringLiteral("Play and Record"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  images_ = std::make_unique<KeyedImageList>(16);

  for (int i = 0; i < 2; ++i) {
    Meter[i] = Place(new ui::AmpBar2(this), QStringLiteral("Meter(%1)").arg(i), 120 + i * 330, 120, 255, 2400);
    lblMeter[i] = Place(new QLabel(i == 0 ? QStringLiteral("Left") : QStringLiteral("Right"), this),
                        QStringLiteral("lblMeter(%1)").arg(i), 60 + i * 390, 2580, 420, 240);
  }
  Label7[0] = Place(new QLabel(QStringLiteral("Playback Device:"), this), QStringLiteral("Label7(0)"), 960, 165, 1380, 240);
  DeviceCombo = Place(new QComboBox(this), QStringLiteral("DeviceCombo"), 2400, 120, 2700, 315);
  Label7[1] = Place(new QLabel(QStringLiteral("Recording Device:"), this), QStringLiteral("Label7(1)"), 5250, 165, 1500, 240);
  lblRecordingDevice = Place(new QLabel(this), QStringLiteral("lblRecordingDevice"), 6780, 165, 2220, 240);
  Label8 = Place(new QLabel(QStringLiteral("File Name:"), this), QStringLiteral("Label8"), 960, 600, 1380, 240);
  txtFileName = Place(new QLineEdit(this), QStringLiteral("txtFileName"), 2400, 570, 5400, 300);
  txtFileName->setReadOnly(true);
  txtFileName->setFrame(false);
  cmdBrowse = Place(new kelButton(this), QStringLiteral("cmdBrowse"), 7920, 540, 1080, 360);
  cmdBrowse->SetCaption(QStringLiteral("Browse"));

  fraVolume = Place(new QGroupBox(QStringLiteral("Playback Volume Control"), this), QStringLiteral("fraVolume"), 960,
                    990, 5040, 870);
  sldVol = Place(new QSlider(Qt::Horizontal, fraVolume), QStringLiteral("sldVol"), 120, 330, 4200, 420);
  sldVol->setRange(0, 65535);
  sldVol->setSingleStep(10);
  sldVol->setPageStep(100);
  sldVol->setTickInterval(5000);
  sldVol->setTickPosition(QSlider::TicksBelow);
  chkMute = PictureCheck(fraVolume, QStringLiteral("chkMute"), QStringLiteral("Volume"), QString(), 4440, 300, 480, 450);
  chkMute->setToolTip(QStringLiteral("Mute"));
  for (int i = 0; i < 2; ++i) {
    cmdMasterVol[i] = Place(new kelButton(this), QStringLiteral("cmdMasterVol(%1)").arg(i), 6120, 1050 + i * 420, 2880, 375);
    cmdMasterVol[i]->SetCaption(i == 0 ? QStringLiteral("Playback Mixer") : QStringLiteral("Recording Mixer"));
  }

  chEqualizer = PictureCheck(this, QStringLiteral("chEqualizer"), QStringLiteral("Equalizer"), QString(), 960, 1980, 480, 450);
  chEqualizer->setToolTip(QStringLiteral("Enable/Disable Playback Equalizer"));
  cmdSetZero = Place(new QPushButton(QStringLiteral("Zero"), this), QStringLiteral("cmdSetZero"), 1500, 1980, 720, 450);
  cmdSetZero->setEnabled(false);
  Toolbar1 = new KeyedToolBar(QStringLiteral("Toolbar1"), this);
  // A null key makes a separator and a null tip an empty tooltip. The keys are what SetButton and
  // Toolbar1_ButtonClick look for, so a key changed here must change there too.
  const struct {
    const char* key;
    const char* image;
    const char* tip;
    int style;
  } buttons[] = {{"PlayRecord", "PlayAndRecord", "Simultaneously Start Play and Record", KeyedToolBar::tbrCheck},
                 {nullptr, nullptr, nullptr, KeyedToolBar::tbrSeparator},
                 {"Play", "Play", "Start Playing", KeyedToolBar::tbrDefault},
                 {"Pause", "Pause", "Pause Play", KeyedToolBar::tbrDefault},
                 {"Resume", "Resume", "Resume Play", KeyedToolBar::tbrDefault},
                 {"StopPlay", "Stop", nullptr, KeyedToolBar::tbrDefault},
                 {nullptr, nullptr, nullptr, KeyedToolBar::tbrSeparator},
                 {"Record", "Record", nullptr, KeyedToolBar::tbrDefault},
                 {"StopRecord", "StopRecord", nullptr, KeyedToolBar::tbrDefault}};
  for (const auto& b : buttons) {
    images_->Add(QString::fromLatin1(b.key ? b.key : ""), b.image ? FrameImage(QString::fromLatin1(b.image)) : QIcon());
    if (!b.key) {
      Toolbar1->AddSeparator();
      continue;
    }
    Toolbar1->AddButton(QString::fromLatin1(b.key), b.tip ? QString::fromLatin1(b.tip) : QString(), b.style);
  }
  Toolbar1->SetImageList(images_.get());
  // Nothing runs yet, so only PlayRecord, Play and Record can be pressed.
  for (const char* key : {"Pause", "Resume", "StopPlay", "StopRecord"}) SetButton(key, false);
  Place(Toolbar1, QStringLiteral("Toolbar1"), 2340, 1980, 4140, 450);
  chkAccuEnabled = PictureCheck(this, QStringLiteral("chkAccuEnabled"), QString(), QStringLiteral("Detect Silence"),
                                6600, 1980, 2400, 450);
  slPosition = Place(new ui::SliderA2(this), QStringLiteral("slPosition"), 960, 2580, 8040, 300);

  // The equalizer panel, below the main panel, hidden until the equalizer is switched on.
  Panel1 = Place(new QFrame(this), QStringLiteral("Panel1"), 0, kHeight - 285 - kStatusTwips, 9120 - 90, 2070);
  Panel1->setFrameShape(QFrame::StyledPanel);
  lblEqualizerTitle = Place(new QLabel(QStringLiteral("Playback Equalizer"), Panel1), QStringLiteral("lblEqualizerTitle"),
                            120, 60, 2400, 240);
  // The labels run from top to bottom, 20 dB first, to agree with the inverted sliders.
  const char* const scale[3] = {"20 dB ", "0 dB", "-20 dB"};
  for (int i = 0; i < 3; ++i) {
    Label58[i] = Place(new QLabel(QString::fromLatin1(scale[i]), Panel1), QStringLiteral("Label58(%1)").arg(i), 120,
                       330 + i * 600, 780, 240);
    Label58[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  for (int i = 0; i < 12; ++i) {
    sldEQ[i] = Place(new QSlider(Qt::Vertical, Panel1), QStringLiteral("sldEQ(%1)").arg(i), 1080 + i * 660, 300, 375, 1380);
    sldEQ[i]->setRange(-20, 20);
    sldEQ[i]->setSingleStep(1);
    sldEQ[i]->setPageStep(5);
    sldEQ[i]->setTickInterval(5);
    sldEQ[i]->setTickPosition(QSlider::TicksRight);
    sldEQ[i]->setInvertedAppearance(true);  // -20 at the top: the gain is the value's negative
    Label48[i] = Place(new QLabel(QString::fromLatin1(kBandNames[i]), Panel1), QStringLiteral("Label48(%1)").arg(i),
                       930 + i * 660, 1740, 660, 240);
    Label48[i]->setAlignment(Qt::AlignCenter);
    // The gain is sent when the mouse button is let go, not at each step of the drag. The index is
    // captured by value because the loop variable is gone by the time the filter runs.
    sldEQ[i]->installEventFilter(new MouseUpFilter(this, [this, i] { sldEQ_MouseUp(i); }));
  }
  Panel1->hide();

  // Outside the window's visible width.
  cmdFormat = Place(new QPushButton(this), QStringLiteral("cmdFormat"), 11160, 1980, 480, 450);
  cmdFormat->setIcon(FrameImage(QStringLiteral("Properties")));
  cmdFormat->setToolTip(QStringLiteral("Audio Format"));
  // It lies beyond the window's right edge, where no one sees it: hidden, so that the
  // keyboard never lands on it either.
  cmdFormat->hide();

  // The panels are counted from 1: the second shows the file's format and the third the seconds
  // played.
  StatusBar1 = new PanelStatusBar({QString(), QString(), QString()}, this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);

  // FitCaptions works out width_, which SetHeightTwips then uses for the fixed size, so the order
  // matters. Both come after the status bar exists, because its size hint goes into the height.
  FitCaptions();
  SetHeightTwips(kHeight);

  // The signals are connected last, so that filling in ranges and captions above calls no handler.
  // An index of -1 means that nothing is chosen, as when the list is emptied, and is passed over.
  connect(DeviceCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) DeviceCombo_Click();
  });
  sldVol->installEventFilter(new MouseUpFilter(this, [this] { sldVol_MouseUp(); }));
  connect(chkMute, &QPushButton::toggled, this, [this] { chkMute_Click(); });
  for (int i = 0; i < 2; ++i) connect(cmdMasterVol[i], &kelButton::Click, this, [this, i] { cmdMasterVol_Click(i); });
  connect(chEqualizer, &QPushButton::toggled, this, [this] { chEqualizer_Click(); });
  connect(cmdSetZero, &QPushButton::clicked, this, [this] { cmdSetZero_Click(); });
  connect(cmdBrowse, &kelButton::Click, this, [this] { cmdBrowse_Click(); });
  connect(cmdFormat, &QPushButton::clicked, this, [this] { cmdFormat_Click(); });
  connect(Toolbar1, &KeyedToolBar::ButtonClick, this, [this](QAction* b) { Toolbar1_ButtonClick(b); });
  connect(slPosition, &ui::SliderA2::Pressed, this, [this] { slPosition_Pressed(); });
  connect(slPosition, &ui::SliderA2::Released, this, [this] { slPosition_Released(); });
}

frmAudioPlayer::~frmAudioPlayer() = default;

// Widens a caption's control where the font in force needs more room than the design gave.
void frmAudioPlayer::FitCaptions() {
  // Controls are only ever widened here, so a narrow font keeps the designed layout.
  const auto fit = [](QWidget* w) {
    const int need = w->sizeHint().width();
    if (need > w->width()) w->resize(need, w->height());
  };
  for (QWidget* w : std::initializer_list<QWidget*>{Label7[0], Label7[1], Label8, lblMeter[0], lblMeter[1], cmdSetZero,
                                                    chkAccuEnabled, lblEqualizerTitle, Label58[0], Label58[1], Label58[2]})
    fit(w);
  // The tool row from the left, each control after the one before it.
  int x = chEqualizer->geometry().right() + 4;
  cmdSetZero->move(x, cmdSetZero->y());
  x = cmdSetZero->geometry().right() + 6;
  Toolbar1->setGeometry(x, Toolbar1->y(), Toolbar1->ButtonsWidth() + 8, Toolbar1->height());
  x = Toolbar1->geometry().right() + 6;
  // The check box moves only when the tool row has grown into it; otherwise it keeps its designed
  // place.
  if (chkAccuEnabled->x() < x) chkAccuEnabled->move(x, chkAccuEnabled->y());
  // The bands step by the widest band name.
  int pitch = ui::Px(660);
  // One pitch serves all bands so that they stay evenly spaced. With a pitch of 50, a first
  // position of 80 and sliders 24 wide, band 3 starts at 80 + 150 = 230, its centre is 242, and
  // its label runs from 217 for 50 pixels.
  for (QLabel* l : Label48) pitch = std::max(pitch, l->sizeHint().width() + 4);
  const int first = std::max(ui::Px(1080), Label58[2]->geometry().right() + 8);
  for (int i = 0; i < 12; ++i) {
    const int centre = first + i * pitch + sldEQ[i]->width() / 2;
    sldEQ[i]->move(centre - sldEQ[i]->width() / 2, sldEQ[i]->y());
    Label48[i]->setGeometry(centre - pitch / 2, Label48[i]->y(), pitch, Label48[i]->height());
  }
  // The window takes the widest of three needs: the designed width, the twelve bands, and the row
  // that ends with chkAccuEnabled. The panel then keeps the same margin on both sides.
  width_ = std::max({ui::Px(9120) - 6, first + 12 * pitch + 6, chkAccuEnabled->geometry().right() + 8});
  Panel1->resize(width_ - 2 * Panel1->x(), Panel1->height());
  // Fields to the right of a label that grew move along.
  const int labelEnd = std::max(Label7[0]->geometry().right(), Label8->geometry().right()) + 6;
  // A field that has to make room gives up width on its left, so its right edge stays in line with
  // the rest. It never becomes narrower than 40 pixels.
  for (QWidget* field : std::initializer_list<QWidget*>{DeviceCombo, txtFileName}) {
    if (field->x() < labelEnd) {
      const int right = field->geometry().right();
      field->setGeometry(labelEnd, field->y(), std::max(40, right - labelEnd), field->height());
    }
  }
  if (lblRecordingDevice->x() < Label7[1]->geometry().right() + 6) {
    const int right = lblRecordingDevice->geometry().right();
    const int left = Label7[1]->geometry().right() + 6;
    lblRecordingDevice->setGeometry(left, lblRecordingDevice->y(), std::max(40, right - left), lblRecordingDevice->height());
  }
  // The group box title is not covered by the fitting above, so its text is measured here, with 30
  // pixels to spare for the frame.
  const int groupNeed = fraVolume->fontMetrics().horizontalAdvance(fraVolume->title()) + 30;
  if (groupNeed > fraVolume->width()) fraVolume->resize(groupNeed, fraVolume->height());
}

// Sets the client size for a height given in design twips, caption included. A status bar that
// needs more than its designed strip makes the window taller instead of covering the controls: if
// the strip comes to 20 pixels and the bar wants 26, the client area grows by 6. The size is
// fixed, so showing or hiding the equalizer has to come through here.
void frmAudioPlayer::SetHeightTwips(int twips) {
  // The designed height counts the caption of the design; the client area is the rest.
  const int design = lDesignCaptionHeight > 0 ? lDesignCaptionHeight : 19 * ui::kTwipsPerPixel;
  const int statusHeight = std::max(ui::Px(kStatusTwips), StatusBar1->sizeHint().height());
  const int client = ui::Px(twips - design) + std::max(0, statusHeight - ui::Px(kStatusTwips));
  setFixedSize(width_, client);
}

void frmAudioPlayer::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // The height must be worked out as in SetHeightTwips, or the bar would cover controls or leave a
  // gap. The equalizer panel is placed from the bottom up, directly on the bar, even while it is
  // hidden.
  const int statusHeight = std::max(ui::Px(kStatusTwips), StatusBar1->sizeHint().height());
  StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
  Panel1->move(Panel1->x(), height() - statusHeight - Panel1->height());
}

void frmAudioPlayer::SetButton(const char* key, bool enabled) {
  // A key that the toolbar does not have is ignored.
  if (QAction* b = Toolbar1->Buttons(QString::fromLatin1(key))) b->setEnabled(enabled);
}

// ---- loading and closing

void frmAudioPlayer::Form_Load() {
  // Without a main window the form still opens, but no stream is created; the device, volume, mute
  // and equalizer handlers therefore test Stream.AudioPlayer before they use it.
  app::FrameServices* frame = app::Frame();
  // 1-2.
  if (frame) lblRecordingDevice->setText(frame->RecordDeviceName());
  SetHeightTwips(kHeight);
  if (frame) {
    const QRect m = frame->Window()->frameGeometry();
    // Centred across the main window and level with its top: for a main window at 100 with a width
    // of 1000 and this one 600 wide, the left edge is 100 + 500 - 300 = 300.
    move(m.left() + m.width() / 2 - frameGeometry().width() / 2, m.top());
  }
  // 3.
  if (!frame) return;
  Stream.Create(frame->Editor()->SoundServer(), "PlayAndRecord", transport::HeaderlessOf(frame->Editor()));
  devices::AudioPlayer2& player = *Stream.AudioPlayer;
  // The events are hooked up once, before anything can play. The callbacks hold this window, so
  // the stream must be released before the window goes, which Form_Unload does.
  player.SetEvents({[this] { AudioPlayer_EndArrayPlay(); }, [this] { AudioPlayer_RequestOnLoadArray(); },
                    [this] { AudioPlayer_EndPlay(); },
                    [this](int32_t c, int32_t l, int32_t r) { AudioPlayer_Timer(c, l, r); }});
  // 4.
  if (player.DeviceCount() < 1) return;
  // 5, 6. The device list, and the player's device chosen in it.
  transport::FillDeviceList(DeviceCombo, player);
  // 7-11.
  bPlaying = false;
  bPaused = false;
  // If this changes the button, the toggled signal runs chEqualizer_Click at once.
  chEqualizer->setChecked(player.EqualizerEnabled());
  Stream.AudioFile->SetReadFlag(true);
  Stream.AudioFile->SetReadMode(2);
  // Moving the slider from code sends nothing to the player, because the volume is set only when
  // the mouse is released over it.
  sldVol->setValue(player.Volume());
  for (QLabel* l : Label58) l->setEnabled(false);
  for (QSlider* s : sldEQ) s->setEnabled(false);
  for (QLabel* l : Label48) l->setEnabled(false);
}

// The order matters: playing and recording stop first, then the events already waiting are handled
// while the player still exists, and only then is the stream released. Both stop calls are made
// whether or not anything is running.
void frmAudioPlayer::Form_Unload(bool& /*cancel*/) {
  StopPlaying();
  StopEditorRecording();
  QCoreApplication::processEvents();
  Stream.Release();
}

// ---- device, volume, mute, mixers

void frmAudioPlayer::DeviceCombo_Click() {
  if (!Stream.AudioPlayer || DeviceCombo->currentIndex() < 0) return;
  // The entry's data holds the device number, which need not equal its place in the list. The
  // volume is read back after the switch so that the slider shows the value for the new device.
  Stream.AudioPlayer->SetDevice(DeviceCombo->currentData().toInt());
  sldVol->setValue(Stream.AudioPlayer->Volume());
}

void frmAudioPlayer::sldVol_MouseUp() {
  if (Stream.AudioPlayer) Stream.AudioPlayer->SetVolume(sldVol->value());
}

void frmAudioPlayer::chkMute_Click() {
  if (Stream.AudioPlayer) Stream.AudioPlayer->SetLineMute(chkMute->isChecked());
}

void frmAudioPlayer::cmdMasterVol_Click(int Index) {
  if (!app::Frame()) return;
  if (Index == 0) TransportCommands::OpenPlaybackMixer();
  else TransportCommands::OpenRecordMixer();
}

// ---- equalizer

void frmAudioPlayer::chEqualizer_Click() {
  // Switching on enables the sliders, shows the panel and makes the window taller; switching off
  // reverses all of it. The slider positions are kept while the equalizer is off, so the same
  // gains return when it is switched on again.
  const bool on = chEqualizer->isChecked();
  if (Stream.AudioPlayer) Stream.AudioPlayer->SetEqualizerEnabled(on);
  for (QLabel* l : Label58) l->setEnabled(on);
  for (QSlider* s : sldEQ) s->setEnabled(on);
  for (QLabel* l : Label48) l->setEnabled(on);
  cmdSetZero->setEnabled(on);
  ApplyEqualizerGains();
  Panel1->setVisible(on);
  SetHeightTwips(on ? kHeightWithEqualizer : kHeight);
}

// Sends all twelve gains at once. A slider value of -20, at the top, gives +20, and a value of 5
// gives -5; with the equalizer off, each gain is 0 whatever the sliders show.
void frmAudioPlayer::ApplyEqualizerGains() {
  const bool on = chEqualizer->isChecked();
  for (int i = 0; i < 12; ++i) sngEqGains[i] = on ? -static_cast<float>(sldEQ[i]->value()) : 0.0f;
  if (Stream.AudioPlayer) Stream.AudioPlayer->SetEqualizer(std::vector<float>(sngEqGains.begin(), sngEqGains.end()));
}

// The index is not needed, because the player takes the whole set of gains and not a single band.
void frmAudioPlayer::sldEQ_MouseUp(int /*Index*/) {
  for (int i = 0; i < 12; ++i) sngEqGains[i] = -static_cast<float>(sldEQ[i]->value());
  if (Stream.AudioPlayer) Stream.AudioPlayer->SetEqualizer(std::vector<float>(sngEqGains.begin(), sngEqGains.end()));
}

void frmAudioPlayer::cmdSetZero_Click() {
  // setValue does not go through the mouse filter, so the new gains have to be sent explicitly
  // afterwards.
  for (QSlider* s : sldEQ) s->setValue(0);
  ApplyEqualizerGains();
}

// ---- file

void frmAudioPlayer::cmdBrowse_Click() {
  // Both sides stop before the dialog opens, even if the user then cancels. Cancelling also
  // empties the file name, so the next Play asks for a file again.
  StopEditorRecording();
  StopPlaying();
  txtFileName->setText(ChooseFileToPlay(QStringLiteral("Play")));
}

void frmAudioPlayer::cmdFormat_Click() {
  StopPlaying();
  StopEditorRecording();
  // The format window is modal to this one, so the call returns only after it is closed.
  frmFormats& formats = ui::Load<frmFormats>();
  ui::CentreOnScreen(&formats);
  ui::ShowModal(&formats, this);
}

// An empty result means that the dialog was cancelled; StartPlaying relies on this to give up
// quietly.
QString frmAudioPlayer::ChooseFileToPlay(const QString& title) {
  os::CommonDialogRequest request;
  request.kind = os::DialogKind::Open;
  request.title = title;
  request.fileName = QString();
  request.filter = QString::fromLatin1(kPlayFilter);
  const os::CommonDialogResult r = os::ShowCommonDialog(request, this);
  return r.ok ? r.fileName : QString();
}

// ---- toolbar

void frmAudioPlayer::StopEditorRecording() {
  // The main window's own command ends the recording, so the editor follows the same path as from
  // its menu. The buttons and the flag are then reset here even if nothing was being recorded.
  if (app::FrameServices* frame = app::Frame()) frame->Run(QStringLiteral("mnuStopRecord"));
  SetButton("StopRecord", false);
  SetButton("Record", true);
  bEditorRecording = false;
}

// Each branch does its work first and changes the buttons only once that has succeeded, so a
// refused or failed action leaves the row as it was. The file is checked on disk at every click,
// since it may have gone since it was chosen.
void frmAudioPlayer::Toolbar1_ButtonClick(QAction* Button) {
  const QString key = KeyedToolBar::Key(Button);
  const QString path = txtFileName->text();
  const bool filePresent = !path.isEmpty() && QFileInfo(path).isFile();
  app::FrameServices* frame = app::Frame();
  // The editor's clip may be given up for a new recording.
  const auto abandonClip = [&](int icon) {
    // An unmodified clip needs no question. The result is false only when the user wants to keep
    // the clip, and the caller must then stop; an icon of 0 shows the question without a picture.
    if (!bModified) return true;
    if (os::MsgBox(QStringLiteral("Do you want to abandon the unsaved clip in the editor?"), os::vbYesNo | icon) !=
        os::vbYes)
      return false;
    bModified = false;
    if (frame) {
      frame->NewFile();
      frame->SetStatusText(2, QString());
    }
    return true;
  };

  if (key == QLatin1String("PlayRecord")) {
    // The button has already changed to pressed when the click arrives, so each refusal in this
    // branch has to release it again.
    if (!filePresent) {
      os::MsgBox(QStringLiteral("Please select a file to play before using ''Play and Record''."), os::vbOKOnly);
      Button->setChecked(false);
      return;
    }
    // A button that is now up means this was the second press, which ends both playing and
    // recording. Unloading comes last, with nothing of the window used after it.
    if (!Button->isChecked()) {
      StopPlaying();
      StopEditorRecording();
      if (os::MsgBox(QString::fromLatin1(kRecordingEnd), os::vbYesNo | os::vbQuestion) == os::vbYes) ui::Unload(this);
      return;
    }
    if (!abandonClip(os::vbQuestion)) {
      Button->setChecked(false);
      return;
    }
    // Playing starts before recording, so a file that cannot be opened or a cancelled choice
    // leaves the editor untouched by the record command.
    if (!StartPlaying()) {
      Button->setChecked(false);
      return;
    }
    if (frame) frame->Run(QStringLiteral("mnuStartRecord"));
    // While both run, PlayRecord is the only button left, so the two can only be stopped together.
    for (const char* k : {"Play", "Pause", "StopPlay", "Resume", "Record", "StopRecord"}) SetButton(k, false);
  } else if (key == QLatin1String("Play")) {
    // PlayRecord is switched off during plain playing, since it would start the same file a second
    // time.
    if (!StartPlaying()) return;
    SetButton("PlayRecord", false);
    SetButton("Play", false);
    SetButton("Pause", true);
    SetButton("StopPlay", true);
    SetButton("Resume", false);
  } else if (key == QLatin1String("Pause")) {
    // Resume and StopPlay are the two ways on from a pause.
    PausePlaying();
    SetButton("PlayRecord", false);
    SetButton("Pause", false);
    SetButton("Play", false);
    SetButton("StopPlay", true);
    SetButton("Resume", true);
  } else if (key == QLatin1String("Resume")) {
    // If the stream does not resume, the buttons stay as they were for the pause.
    if (!Stream.Resume()) return;
    SetButton("Pause", true);
    SetButton("Play", false);
    SetButton("StopPlay", true);
    SetButton("Resume", false);
    SetButton("PlayRecord", false);
  } else if (key == QLatin1String("StopPlay")) {
    StopPlaying();
    SetButton("Pause", false);
    SetButton("Play", true);
    SetButton("StopPlay", false);
    SetButton("Resume", false);
    SetButton("PlayRecord", true);
  } else if (key == QLatin1String("Record")) {
    if (!abandonClip(0)) return;
    if (frame) frame->Run(QStringLiteral("mnuStartRecord"));
    // Only a recording that started changes the buttons.
    if (!bEditorRecording) return;
    SetButton("StopRecord", true);
    SetButton("Record", false);
    SetButton("PlayRecord", false);
  } else if (key == QLatin1String("StopRecord")) {
    StopEditorRecording();
    if (os::MsgBox(QString::fromLatin1(kRecordingEnd), os::vbYesNo) == os::vbYes) ui::Unload(this);
  }
}

// ---- streaming

bool frmAudioPlayer::StartPlaying() {
  // Returns true only when output has really started; the callers set their buttons by it. A file
  // already playing is stopped first, and an empty name brings up the file dialog.
  if (bPlaying) StopPlaying();
  QString path = txtFileName->text();
  if (path.isEmpty()) {
    path = ChooseFileToPlay(QStringLiteral("Play"));
    if (path.isEmpty()) return false;
    txtFileName->setText(path);
  }
  const audio::Status opened = Stream.OpenFile(path);
  // A file that cannot be opened at all has its own message; any other failure adds the reader's
  // description of the cause.
  if (opened == audio::kCannotOpen) {
    os::MsgBox(QStringLiteral("The file is locked or copy protected and cannot be opened."), os::vbOKOnly | os::vbCritical);
    return false;
  }
  if (opened != audio::kOk) {
    const QString why = Stream.AudioFile ? QString::fromStdString(Stream.AudioFile->ErrorDescription()) : QString();
    os::MsgBox(QStringLiteral("The file cannot be opened.\r\n") + why, os::vbOKOnly | os::vbExclamation);
    return false;
  }
  // A refusal ends the attempt without a message from this method.
  if (Stream.Refused()) return false;
  if (QLabel* p = StatusBar1->Panels(2)) p->setText(QString::fromStdString(Stream.AudioFile->FormatText()));
  if (!Stream.StartOutput()) return false;
  // The gains are sent again after each start, so the new output follows the panel's present
  // setting.
  ApplyEqualizerGains();
  return true;
}

void frmAudioPlayer::FeedNextBuffer() { Stream.FeedNextBuffer(); }

void frmAudioPlayer::PausePlaying() {
  // When the stream does not pause, the meters are left to the timer event.
  if (!Stream.Pause()) return;
  // Nothing is heard while paused.
  Meter[0]->SetLevel(0);
  Meter[1]->SetLevel(0);
}

// Brings the window back to its idle state, and may be called when nothing plays, as Form_Unload
// and cmdBrowse_Click do. The format text stays in the second panel as long as a file object
// exists, while the time and the position are cleared.
void frmAudioPlayer::StopPlaying() {
  Stream.Stop();
  StatusBar1->Panels(3)->clear();
  StatusBar1->Panels(1)->clear();
  StatusBar1->Panels(2)->setText(Stream.AudioFile ? QString::fromStdString(Stream.AudioFile->FormatText()) : QString());
  Meter[0]->SetLevel(0);
  Meter[1]->SetLevel(0);
  slPosition->SetValue(0);
  SetButton("Pause", false);
  SetButton("Play", true);
  SetButton("StopPlay", false);
  SetButton("Resume", false);
  SetButton("PlayRecord", true);
}

// The end of a buffer and the player's request for data are answered alike: the stream puts in the
// next piece.
void frmAudioPlayer::AudioPlayer_EndArrayPlay() { FeedNextBuffer(); }

void frmAudioPlayer::AudioPlayer_RequestOnLoadArray() { FeedNextBuffer(); }

void frmAudioPlayer::AudioPlayer_EndPlay() {
  // When the file ends during a recording, the recording ends with it and the user is asked
  // whether to leave. Without a recording, the window just returns to idle.
  if (bPlaying && bEditorRecording) {
    StopEditorRecording();
    // Closing releases the output object that raised this event: it waits for the event to
    // have returned.
    if (os::MsgBox(QString::fromLatin1(kRecordingEnd), os::vbYesNo | os::vbQuestion) == os::vbYes)
      QTimer::singleShot(0, this, [this] { ui::Unload(this); });
    return;
  }
  StopPlaying();
}

// Called by the player while it runs, with the sample count and the two levels. The same count
// gives both the seconds shown and the slider position.
void frmAudioPlayer::AudioPlayer_Timer(int32_t CurrentSamples, int32_t LevelLeft, int32_t LevelRight) {
  Meter[0]->SetLevel(transport::StreamingCore::MeterValue(LevelLeft));
  Meter[1]->SetLevel(transport::StreamingCore::MeterValue(LevelRight));
  StatusBar1->Panels(3)->setText(QStringLiteral("Seconds: ") +
                                 transport::StreamingCore::SecondsText(Stream.ElapsedMs(CurrentSamples)));
  const int32_t percent = Stream.PositionPercent(CurrentSamples);
  // A negative result means there is no position to show, and the slider is then left where it is.
  if (percent >= 0) slPosition->SetValue(percent);
}

// Press and release belong together: the stream is told when the user takes hold of the slider and
// receives the chosen place only on release. That value is on the same percent scale that
// AudioPlayer_Timer writes, so 50 stands for the middle of the file.
void frmAudioPlayer::slPosition_Pressed() { Stream.SliderPressed(); }

void frmAudioPlayer::slPosition_Released() { Stream.SliderReleased(slPosition->Value()); }
