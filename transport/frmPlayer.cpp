// The player window's frame: its controls and their design places, the two layout switches,
// the transport pad, opening a file, and its settings.
#include "transport/frmPlayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSvgRenderer>
#include <QTimer>
#include <cmath>
#include <optional>

#include "controls/kelbutton/kelButton.h"
#include "documents/frmFormats.h"
#include "platform/devices/SoundServer.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/Numeric.h"
#include "platform/os/Settings.h"
#include "platform/ui/AmpBar2.h"
#include "platform/ui/AudioVisualization2.h"
#include "platform/ui/Equalizer2.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SliderA2.h"
#include "platform/ui/Twips.h"
#include "platform/ui/VolumeButtonA2.h"
#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "app/modShared.h"

namespace {

// Reading and writing share this name and section; changing either would leave the stored settings
// behind, and the defaults would apply.
const QString kApp = QStringLiteral("KelAudioTools");
const QString kSection = QStringLiteral("Init");

// The frame around the client area at design: a fixed single border of 3 pixels a side.
constexpr double kBorderTwips = 2 * 45;

// The designed twips are for a narrower font than the one in force: the whole window is
// scaled by the factor its captions need (kept on the window, 1 until it is known).
double Scale(const QWidget* w) {
  // The factor lives on the top-level window, so a control at any depth finds the same one. Until
  // FitToFont has set it, the property is invalid and the design size holds.
  const QVariant k = w->window()->property("twipScale");
  return k.isValid() ? k.toDouble() : 1.0;
}

// With 15 twips to the pixel, 240 twips are 16 pixels at a factor of 1 and 20 pixels at 1.25. Each
// value is rounded by itself.
int Px(const QWidget* w, double twips) { return static_cast<int>(std::lround(twips * Scale(w) / ui::kTwipsPerPixel)); }

void MoveTw(QWidget* w, double left, double top, double width, double height) {
  w->setGeometry(Px(w, left), Px(w, top), Px(w, width), Px(w, height));
}

template <class W>
W* Place(W* w, const char* name, double left, double top, double width, double height) {
  w->setObjectName(QString::fromLatin1(name));
  // The design rectangle is kept on the control because the factor is not known yet at this point;
  // FitToFont reads it back and places the control again. The rectangle is relative to the parent,
  // as the geometry is.
  w->setProperty("twips", QRectF(left, top, width, height));
  MoveTw(w, left, top, width, height);
  return w;
}

ui::Panel* MakePanel(QWidget* parent, const char* name, double l, double t, double w, double h) {
  return Place(new ui::Panel(parent), name, l, t, w, h);
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& caption, double l, double t, double w, bool on) {
  auto* c = Place(new QCheckBox(caption, parent), name, l, t, w, 240);
  c->setChecked(on);
  return c;
}

QRadioButton* Option(QWidget* parent, const char* name, const QString& caption, double l, double t, double w) {
  return Place(new QRadioButton(caption, parent), name, l, t, w, 240);
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, double l, double t, double w,
              double h = 195) {
  return Place(new QLabel(caption, parent), name, l, t, w, h);
}

QSlider* VSlider(QWidget* parent, const char* name, const QString& tip, double l, int min, int max, int value) {
  auto* s = Place(new QSlider(Qt::Vertical, parent), name, l, 90, 300, 1830);
  s->setRange(min, max);
  s->setValue(value);
  s->setSingleStep(1);
  s->setPageStep(5);
  s->setToolTip(tip);
  return s;
}

// These four change one measure and keep the others in pixels. They leave the stored "twips"
// rectangle alone, so running FitToFont after a layout switch would bring back the design places.
void SetWidthTwips(QWidget* w, double width) { w->resize(Px(w, width), w->height()); }
void SetHeightTwips(QWidget* w, double height) { w->resize(w->width(), Px(w, height)); }
void SetTopTwips(QWidget* w, double top) { w->move(w->x(), Px(w, top)); }
void SetLeftTwips(QWidget* w, double left) { w->move(Px(w, left), w->y()); }

// A stored whole number: the numeric value of the text rounded to the type's width; text that
// starts with no number, or a value the type cannot hold, gives the default instead.
int32_t StoredWhole(const QString& key, const QString& defaultText, int bits) {
  const QString text = os::ReadSetting(kApp, kSection, key, defaultText);
  // The pattern asks only how the text begins: a digit or a point with a digit, with or without a
  // sign, or &H with a hex digit. "12abc" and "&H0040FF40&" pass, while "abc" falls through to the
  // default.
  static const QRegularExpression number(QStringLiteral(R"(^\s*([+-]?(\d|\.\d)|&[Hh][0-9A-Fa-f]))"));
  if (number.match(text).hasMatch()) {
    if (const auto v = os::RoundToWhole(os::NumericValue(text), bits)) return *v;
  }
  return os::RoundToWhole(os::NumericValue(defaultText), bits).value_or(0);
}

// A stored band gain, in the user's decimal notation; 0 dB when it is not a number.
float StoredGain(const QString& key) {
  const QString text = os::ReadSetting(kApp, kSection, key, QStringLiteral("0"));
  const auto v = os::ParseNumber(text, os::RegionalDecimalSeparator());
  // Text that is no number, an infinity or a NaN, and a size beyond what a float can hold all give
  // 0, so the cast below stays within range.
  if (!v || !std::isfinite(*v) || std::fabs(*v) > 3.4e38) return 0.0f;
  return static_cast<float>(*v);
}

QString GainText(float gain) {
  // Seven significant digits, with the point replaced by the region's separator: -3.5 is stored as
  // "-3,5" where that is a comma. StoredGain parses with the same separator, so the two must
  // change together.
  QString text = QString::number(gain, 'g', 7);
  const QString separator = os::RegionalDecimalSeparator();
  if (separator != QLatin1String(".")) text.replace(QLatin1Char('.'), separator);
  return text;
}

void Write(const QString& key, const QString& value) { os::WriteSetting(kApp, kSection, key, value); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Transport pad pictures

PadImage::PadImage(const QString& svg, bool active, QWidget* parent)
    : QWidget(parent), svg_(new QSvgRenderer(svg, this)), active_(active) {
  // Pictures made with active false get no hand cursor and emit no signals; they merely show the
  // disabled look.
  if (active_) setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_TranslucentBackground);
}

void PadImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The drawing is scaled to the widget's rectangle, so a picture follows the window's factor
  // without a second size of the file.
  svg_->render(&p, QRectF(rect()));
}

void PadImage::mousePressEvent(QMouseEvent* e) {
  if (active_ && e->button() == Qt::LeftButton) emit MouseDown();
}

void PadImage::mouseReleaseEvent(QMouseEvent* e) {
  if (!active_ || e->button() != Qt::LeftButton) return;
  // Hold on: the handlers may hide this picture.
  const bool inside = rect().contains(e->position().toPoint());
  emit MouseUp();
  // Qt keeps sending the mouse to the pressed widget until the button is released. A release
  // outside therefore still emits MouseUp, which ends a held seek, but gives no Click.
  if (inside) emit Click();
}

// ---------------------------------------------------------------------------------------------
// Construction

frmPlayer::frmPlayer() : alive_(std::make_shared<bool>(true)) {
  setObjectName(QStringLiteral("frmPlayer"));
  setWindowTitle(QStringLiteral("Kel Audio Player"));
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowIcon(QIcon(QStringLiteral(":/icons/player.svg")));
  // The font comes before the controls because FitToFont measures their captions with it.
  // BuildControls must in turn precede FitToFont, which walks the finished children.
  setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));
  BuildControls();
  FitToFont();
  chEqualizer_Click();  // the design state: on, with its bars and a green switch
  // The wait is a replaceable hook that the seek loops reach through Pump. This default blocks its
  // caller for about 40 ms while events, among them the release of the mouse button, are still
  // handled.
  PumpEvents = [] {
    // Events run for a short while: a held seek button moves the slider about 25 steps a
    // second, playing or not.
    QEventLoop loop;
    QTimer::singleShot(40, &loop, &QEventLoop::quit);
    loop.exec();
  };
  displayTimer_ = new QTimer(this);
  displayTimer_->setInterval(33);  // 30 frames a second
  connect(displayTimer_, &QTimer::timeout, this, [this] {
    // Between the output's progress ticks (every 50 ms) the display is fed from here.
    if (flgPlay && !bPaused && Core.AudioPlayer && NowMs() - lastFeedMs_ >= 25)
      FeedDisplay(Core.AudioPlayer->PlayedSamples());
  });
}

frmPlayer::~frmPlayer() {
  *alive_ = false;
  // The flag is cleared first, so that tasks still queued for the window do nothing. Core was
  // created on the server and has to be released before the server goes. Form_Unload releases Core
  // too, so Release must stand being called twice.
  Core.Release();
  server_.reset();
}

void frmPlayer::BuildControls() {
  // Left column: transport pad, switches and display format, volume.
  Panel3 = MakePanel(this, "Panel3", 45, 75, 1725, 6270);
  Panel6 = MakePanel(Panel3, "Panel6", 75, 60, 1575, 1665);
  Picture1 = Place(new PadImage(QStringLiteral(":/pad/background.svg"), false, Panel6), "Picture1", 37, 82, 1500, 1500);
  // Each picture by its whole resource path, so that a search of the sources finds it.
  const auto pad = [this](const char* name, const char* file, bool active) {
    // All pad pictures start in the same corner; the "Init" state of SetButtonState gives them
    // their real places. Those places are not stored in "twips", so FitToFont has to run before
    // that state is set.
    auto* img = new PadImage(QString::fromLatin1(file), active, Picture1);
    return Place(img, name, 0, 0, 240, 240);
  };
  ActiveStop = pad("ActiveStop", ":/pad/activestop.svg", true);
  DisabledStop = pad("DisabledStop", ":/pad/disabledstop.svg", false);
  ActivePlay = pad("ActivePlay", ":/pad/activeplay.svg", true);
  DisabledPlay = pad("DisabledPlay", ":/pad/disabledplay.svg", false);
  ActivePause = pad("ActivePause", ":/pad/activepause.svg", true);
  DisabledPause = pad("DisabledPause", ":/pad/disabledpause.svg", false);
  ActiveRecord = pad("ActiveRecord", ":/pad/activerecord.svg", true);
  DisabledRecord = pad("DisabledRecord", ":/pad/disabledrecord.svg", false);
  ActivePrevious = pad("ActivePrevious", ":/pad/activeprevious.svg", true);
  DisabledPrevious = pad("DisabledPrevious", ":/pad/disabledprevious.svg", false);
  ActiveNext = pad("ActiveNext", ":/pad/activenext.svg", true);
  DisabledNext = pad("DisabledNext", ":/pad/disablednext.svg", false);
  ActiveStop->setToolTip(QStringLiteral("Stop"));
  ActivePlay->setToolTip(QStringLiteral("Play"));
  ActivePause->setToolTip(QStringLiteral("Pause"));
  ActivePrevious->setToolTip(QStringLiteral("Rewind (hold)"));
  ActiveNext->setToolTip(QStringLiteral("Forward (hold)"));

  Panel10 = MakePanel(Panel3, "Panel10", 75, 1755, 1575, 1515);
  chEqualizer = Check(Panel10, "chEqualizer", QStringLiteral("Use Equalizer"), 105, 120, 1400, true);
  chkControls = Check(Panel10, "chkControls", QStringLiteral("Show Controls"), 105, 360, 1400, true);
  chkSmall = Check(Panel10, "chkSmall", QStringLiteral("Compact View"), 105, 600, 1400, false);
  Label5 = Label(Panel10, "Label5", QStringLiteral("Display Format"), 255, 870, 1250, 225);
  Combo3 = Place(new QComboBox(Panel10), "Combo3", 105, 1110, 1365, 315);
  Combo3->setEditable(true);
  Combo3->setInsertPolicy(QComboBox::NoInsert);
  Combo3->addItems({QStringLiteral("Analog"), QStringLiteral("Linear"), QStringLiteral("Normal"), QStringLiteral("Flame"),
                    QStringLiteral("Ice")});
  // Adding items to an empty list selects the first one, so the selection is dropped before the
  // text is set. No handler is connected yet, and none runs here.
  Combo3->setCurrentIndex(-1);
  Combo3->setEditText(QStringLiteral("Normal"));
  Combo3->setToolTip(QStringLiteral("Display Format"));

  Panel5 = MakePanel(Panel3, "Panel5", 75, 3315, 1575, 2895);
  VolumeButton = Place(new ui::VolumeButtonA2(Panel5), "VolumeButton", 45, 105, 1500, 1500);
  Image2[0] = Label(Panel5, "Image2(0)", QString(), 180, 1740, 240, 240);
  Image2[0]->setPixmap(QIcon(QStringLiteral(":/icons/small-speakerleft.svg")).pixmap(ui::Px(240), ui::Px(240)));
  slBalance[0] = Place(new QSlider(Qt::Horizontal, Panel5), "slBalance(0)", 420, 1695, 690, 435);
  slBalance[0]->setRange(-50, 50);
  slBalance[0]->setSingleStep(5);
  slBalance[0]->setPageStep(10);
  slBalance[0]->setTickInterval(50);
  slBalance[0]->setTickPosition(QSlider::TicksBelow);
  slBalance[0]->setToolTip(QStringLiteral("Balance"));
  Image1[0] = Label(Panel5, "Image1(0)", QString(), 1125, 1740, 240, 240);
  Image1[0]->setPixmap(QIcon(QStringLiteral(":/icons/small-speakerright.svg")).pixmap(ui::Px(240), ui::Px(240)));
  chMute[0] = Check(Panel5, "chMute(0)", QStringLiteral("Mute"), 240, 2190, 1200, false);
  cmdAdvanced[0] = Place(new kelButton(Panel5), "cmdAdvanced(0)", 255, 2535, 1095, 285);
  cmdAdvanced[0]->SetCaption(QStringLiteral("Advanced"));
  // This hidden slider holds the volume upside down: 65535 is silence and 0 is full volume, the
  // inverse of the knob. The "Volume" setting stores the slider's value, not the knob's.
  slVolume[0] = Place(new QSlider(Qt::Vertical, Panel5), "slVolume(0)", 0, 0, 240, 1000);
  slVolume[0]->setRange(0, 65535);
  slVolume[0]->setValue(65535);
  slVolume[0]->hide();

  // Top: device, file, position.
  Panel1 = MakePanel(this, "Panel1", 1800, 75, 7620, 1125);
  Label1[1] = Label(Panel1, "Label1(1)", QStringLiteral("Device:"), 75, 195, 600);
  DeviceCombo = Place(new QComboBox(Panel1), "DeviceCombo", 675, 150, 6795, 315);
  Label1[0] = Label(Panel1, "Label1(0)", QStringLiteral("File:"), 60, 600, 600);
  lblFile = Place(new QLineEdit(Panel1), "lblFile", 675, 540, 6375, 300);
  lblFile->setReadOnly(true);
  lblFile->setBackgroundRole(QPalette::Button);
  lblFile->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
  cmdOpen = Place(new kelButton(Panel1), "cmdOpen", 7125, 555, 330, 285);
  cmdOpen->SetCaption(QString());
  cmdOpen->setToolTip(QStringLiteral("Load a file to be played"));
  auto* openIcon = Place(new PadImage(QStringLiteral(":/icons/open.svg"), false, cmdOpen), "cmdOpenPicture", 75, 52, 180, 180);
  // The picture lies on top of the button, so it must let the mouse through or clicks on it would
  // not reach cmdOpen.
  openIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
  slPosition = Place(new ui::SliderA2(Panel1), "slPosition", 105, 900, 7350, 150);

  // The display and its controls.
  AV1 = Place(new ui::AudioVisualization2(this), "AV1", 1800, 1260, 5025, 2670);
  Panel8 = MakePanel(this, "Panel8", 6870, 1245, 1155, 1410);
  Label4[0] = Label(Panel8, "Label4(0)", QStringLiteral("Channel"), 90, 60, 1000);
  // Qt makes radio buttons with the same parent exclude each other, so the choice in this panel is
  // independent of the display type in fraVisType.
  Option8 = Option(Panel8, "Option8", QStringLiteral("Left"), 90, 300, 1000);
  Option9 = Option(Panel8, "Option9", QStringLiteral("Right"), 90, 555, 1000);
  Option10 = Option(Panel8, "Option10", QStringLiteral("Mix"), 90, 810, 1000);
  Option14 = Option(Panel8, "Option14", QStringLiteral("Both"), 90, 1065, 1000);
  Option14->setChecked(true);
  Panel9 = MakePanel(this, "Panel9", 6870, 2685, 1155, 1245);
  Label4[1] = Label(Panel9, "Label4(1)", QStringLiteral("Axis"), 90, 60, 1000);
  Check1 = Check(Panel9, "Check1", QStringLiteral("Grid"), 90, 300, 1000, true);
  Check2 = Check(Panel9, "Check2", QStringLiteral("X"), 90, 555, 1000, true);
  Check3 = Check(Panel9, "Check3", QStringLiteral("Y"), 90, 810, 1000, true);
  Panel2 = MakePanel(this, "Panel2", 8085, 1260, 1320, 2670);
  Slider1 = VSlider(Panel2, "Slider1", QStringLiteral("Grid Y Start (%)"), 60, -10, 200, 0);
  Slider2 = VSlider(Panel2, "Slider2", QStringLiteral("Grid Y End  (%)"), 480, -10, 200, 100);
  Slider3 = VSlider(Panel2, "Slider3", QStringLiteral("Scroll"), 900, 0, 120, 10);
  lblAVIColorRight = Place(new FrameClickLabel(Panel2), "lblAVIColorRight", 90, 2010, 255, 225);
  lblRColor = Label(Panel2, "lblRColor", QStringLiteral("R Color"), 405, 2025, 870);
  lblAVIColorLeft = Place(new FrameClickLabel(Panel2), "lblAVIColorLeft", 90, 2325, 255, 225);
  lblLColor = Label(Panel2, "lblLColor", QStringLiteral("L Color"), 405, 2340, 870);
  for (FrameClickLabel* swatch : {lblAVIColorLeft, lblAVIColorRight}) {
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    swatch->setCursor(Qt::PointingHandCursor);
  }
  SetSwatch(lblAVIColorLeft, 0x0040FF40);
  SetSwatch(lblAVIColorRight, 0x0000FFFF);

  // Bottom: level bars and the equalizer.
  Panel4 = MakePanel(this, "Panel4", 1800, 4005, 465, 2340);
  // The dark backing is made before the two meters because later siblings are stacked on top of
  // earlier ones.
  Label6 = Label(Panel4, "Label6", QString(), 45, 90, 360, 1665);
  Label6->setAutoFillBackground(true);
  Label6->setStyleSheet(QStringLiteral("background: #101418;"));
  Meter[0] = Place(new ui::AmpBar2(Panel4), "Meter(0)", 60, 120, 150, 1635);
  Meter[1] = Place(new ui::AmpBar2(Panel4), "Meter(1)", 255, 120, 150, 1635);
  Panel11 = MakePanel(Panel4, "Panel11", 45, 1785, 360, 240);
  lblEqualizerSwitch = Place(new FrameClickLabel(Panel11), "lblEqualizerSwitch", 45, 45, 270, 150);
  lblEqualizerSwitch->setAutoFillBackground(true);
  lblEqualizerSwitch->setToolTip(QStringLiteral("Use Equalizer"));
  lblEqualizerSwitch->setCursor(Qt::PointingHandCursor);
  Panel7 = MakePanel(Panel4, "Panel7", 45, 2040, 360, 270);
  lblResetEqualizer = Place(new FrameClickLabel(QStringLiteral("0"), Panel7), "lblResetEqualizer", 15, 15, 330, 240);
  lblResetEqualizer->setAlignment(Qt::AlignCenter);
  lblResetEqualizer->setToolTip(QStringLiteral("Reset all to zero"));
  lblResetEqualizer->setCursor(Qt::PointingHandCursor);
  GraphicEqualizer = Place(new ui::Equalizer2(this), "GraphicEqualizer", 2325, 4020, 7050, 2325);
  SetSwatch(lblEqualizerSwitch, 0x000000FF);

  // The status bar has no design rectangle and is left out by FitToFont; ClientSize gives it its
  // place. Its panels count from 1.
  StatusBar1 = new PanelStatusBar({QString(), QString(), QString()}, this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->Panels(1)->setMinimumWidth(ui::Px(300));
  StatusBar1->Panels(1)->setMaximumWidth(ui::Px(600));
  // Room for the widest expected time is reserved, so that the panel does not change its width as
  // the digits grow.
  StatusBar1->Panels(3)->setMinimumWidth(StatusBar1->Panels(3)->fontMetrics().horizontalAdvance(
                                             QStringLiteral("Elapsed Time: 00000.000")) + 10);

  // Never shown by a layout: the display type holders, the FFT lists and the format button.
  fraVisType = Place(new QGroupBox(QStringLiteral("VisType"), this), "fraVisType", 9720, 1260, 1800, 1800);
  Option1 = Option(fraVisType, "Option1", QStringLiteral("vtAnalog"), 90, 240, 1600);
  Option2 = Option(fraVisType, "Option2", QStringLiteral("vtFFTLinear"), 90, 480, 1600);
  Option3 = Option(fraVisType, "Option3", QStringLiteral("vtFFTNormal"), 90, 720, 1600);
  Option11 = Option(fraVisType, "Option11", QStringLiteral("vtFFTFire"), 90, 960, 1600);
  Option12 = Option(fraVisType, "Option12", QStringLiteral("vtFFTGlass"), 90, 1200, 1600);
  Option13 = Option(fraVisType, "Option13", QStringLiteral("vtFFTKryptonite"), 90, 1440, 1600);
  Option3->setChecked(true);
  Combo1 = Place(new QComboBox(this), "Combo1", 9720, 3150, 1200, 315);
  Combo1->addItems({QStringLiteral("64"), QStringLiteral("256"), QStringLiteral("1024"), QStringLiteral("4096"),
                    QStringLiteral("16384")});
  Combo1->setCurrentIndex(-1);
  Combo2 = Place(new QComboBox(this), "Combo2", 9720, 3540, 1200, 315);
  Combo2->addItems({QStringLiteral("None"), QStringLiteral("Welch"), QStringLiteral("Barlett"), QStringLiteral("Hanning"),
                    QStringLiteral("Hamming")});
  // With no selection here, choosing entry 0 in Form_Load counts as a change and runs
  // Combo2_Click. Left at the automatic first entry, that call would emit nothing.
  Combo2->setCurrentIndex(-1);
  cmdFormats = Place(new kelButton(this), "cmdFormats", 9720, 3930, 1200, 375);
  cmdFormats->SetCaption(QStringLiteral("Set Formats"));
  for (QWidget* w : std::initializer_list<QWidget*>{fraVisType, Combo1, Combo2, cmdFormats}) w->hide();

  // Handlers.
  connect(chkControls, &QCheckBox::toggled, this, [this] { chkControls_Click(); });
  // The connections are made after the starting values are set, so building the window runs none
  // of these handlers.
  connect(chkSmall, &QCheckBox::toggled, this, [this] { chkSmall_Click(); });
  connect(cmdOpen, &kelButton::Click, this, [this] { cmdOpen_Click(); });
  connect(lblFile, &QLineEdit::textChanged, this, [this] { lblFile_Change(); });
  connect(cmdFormats, &kelButton::Click, this, [this] { cmdFormats_Click(); });
  connect(ActivePlay, &PadImage::Click, this, [this] { ActivePlay_Click(); });
  connect(ActivePause, &PadImage::Click, this, [this] { ActivePause_Click(); });
  connect(ActiveStop, &PadImage::Click, this, [this] { ActiveStop_Click(); });
  connect(ActiveNext, &PadImage::MouseDown, this, [this] { ActiveNext_MouseDown(); });
  connect(ActiveNext, &PadImage::MouseUp, this, [this] { ActiveNext_MouseUp(); });
  connect(ActivePrevious, &PadImage::MouseDown, this, [this] { ActivePrevious_MouseDown(); });
  connect(ActivePrevious, &PadImage::MouseUp, this, [this] { ActivePrevious_MouseUp(); });
  connect(slPosition, &ui::SliderA2::Pressed, this, [this] { slPosition_Pressed(); });
  connect(slPosition, &ui::SliderA2::Released, this, [this] { slPosition_Released(); });
  connect(slPosition, &ui::SliderA2::PositionChanged, this, [this](int32_t v) { slPosition_PositionChanged(v); });

  // textActivated reports a choice the user makes in the list, while editTextChanged also reports
  // typing and text set by code.
  connect(Combo3, &QComboBox::textActivated, this, [this] { Combo3_Click(); });
  connect(Combo3, &QComboBox::editTextChanged, this, [this] { Combo3_Change(); });
  const auto option = [this](QRadioButton* o, void (frmPlayer::*handler)()) {
    connect(o, &QRadioButton::toggled, this, [this, handler](bool on) {
      // A change of choice toggles two buttons, the one going off and the one coming on; the
      // handler runs for the latter.
      if (on) (this->*handler)();
    });
  };
  option(Option1, &frmPlayer::Option1_Click);
  option(Option2, &frmPlayer::Option2_Click);
  option(Option3, &frmPlayer::Option3_Click);
  option(Option11, &frmPlayer::Option11_Click);
  option(Option12, &frmPlayer::Option12_Click);
  option(Option13, &frmPlayer::Option13_Click);
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
  connect(Combo2, &QComboBox::currentIndexChanged, this, [this] { Combo2_Click(); });
  connect(Check1, &QCheckBox::toggled, this, [this] { Check1_Click(); });
  connect(Check2, &QCheckBox::toggled, this, [this] { Check2_Click(); });
  connect(Check3, &QCheckBox::toggled, this, [this] { Check3_Click(); });
  // The Y-range handlers answer the user's moves only; the window's own puts are silent.
  connect(Slider1, &QSlider::valueChanged, this, [this] { Slider1_Scroll(); });
  connect(Slider2, &QSlider::valueChanged, this, [this] { Slider2_Scroll(); });
  connect(Slider3, &QSlider::valueChanged, this, [this] { Slider3_Scroll(); });
  connect(lblAVIColorLeft, &FrameClickLabel::Click, this, [this] { lblAVIColorLeft_Click(); });
  connect(lblAVIColorRight, &FrameClickLabel::Click, this, [this] { lblAVIColorRight_Click(); });
  connect(GraphicEqualizer, &ui::Equalizer2::BandsChanged, this, [this] { GraphicEqualizer_BandsChanged(); });
  connect(chEqualizer, &QCheckBox::toggled, this, [this] { chEqualizer_Click(); });
  connect(lblEqualizerSwitch, &FrameClickLabel::Click, this, [this] { lblEqualizerSwitch_Click(); });
  connect(lblResetEqualizer, &FrameClickLabel::Click, this, [this] {
    if (lblResetEqualizer->isEnabled()) lblResetEqualizer_Click();
  });
  connect(VolumeButton, &ui::VolumeKnob::Changed, this, [this] { VolumeButton_Changed(); });
  connect(slVolume[0], &QSlider::valueChanged, this, [this] { slVolume_Change(0); });
  connect(DeviceCombo, &QComboBox::currentIndexChanged, this, [this] { DeviceCombo_Click(); });
  connect(slBalance[0], &QSlider::valueChanged, this, [this] { slBalance_Click(0); });
  connect(chMute[0], &QCheckBox::toggled, this, [this] { chMute_Click(0); });
}

void frmPlayer::FitToFont() {
  // The widest need of a caption over the room its design gives it.
  double k = 1.0;
  for (QWidget* c : findChildren<QWidget*>()) {
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(c)) text = b->text();
    else if (auto* l = qobject_cast<QLabel*>(c)) text = l->text();
    // A control without width would mean a division by zero, and one without a caption needs no
    // room.
    if (text.isEmpty() || c->width() <= 0) continue;
    // A caption that needs 110 pixels in a place of 88 asks for a factor of 1.25; the largest such
    // factor serves the whole window. Starting from 1 means the window never shrinks. The widths
    // must still be the unscaled design widths here, which holds because the factor is set further
    // down.
    k = std::max(k, static_cast<double>(c->sizeHint().width()) / c->width());
  }
  // The cap keeps one long caption from growing the window beyond twice its design size.
  k = std::min(k, 2.0);
  // The factor has to be stored before the loop, since MoveTw reads it from the window through
  // Scale.
  setProperty("twipScale", k);
  for (QWidget* c : findChildren<QWidget*>()) {
    const QVariant tw = c->property("twips");
    // Children that were not made by Place, such as the status bar and the inner widgets of Qt
    // controls, carry no rectangle and are left where they are.
    if (tw.isValid()) {
      const QRectF r = tw.toRectF();
      MoveTw(c, r.left(), r.top(), r.width(), r.height());
    }
  }
}

// The leading :: is needed: inside the class the plain name finds this member, not the function
// above.
double frmPlayer::Scale() const { return ::Scale(this); }

// ---------------------------------------------------------------------------------------------
// Loading and closing

void frmPlayer::ClientSize(double width, double height) {
  // The size of the whole window, border and caption included, is kept in twips for centring it in
  // Form_Load.
  windowWidth_ = width;
  windowHeight_ = height;
  // The frame's border and caption are the window system's: the client area is what is left
  // of the designed size.
  const double clientWidth = width - kBorderTwips;
  // Callers add this system's caption height to the designed height and it is taken off again
  // here, so the client area comes out the same whatever the caption measures. For the full layout
  // the client width is 9600 - 90 = 9510 twips.
  const double clientHeight = height - lCaptionHeight - kBorderTwips;
  setFixedSize(Px(this, clientWidth), Px(this, clientHeight));
  // The top is the difference of the two rounded heights, so the bar ends exactly on the window's
  // lower edge.
  StatusBar1->setGeometry(0, Px(this, clientHeight) - Px(this, 285), Px(this, clientWidth), Px(this, 285));
}

void frmPlayer::Form_Load() {
  // 1. Size, with the caption of this system in place of the designed one.
  LoadSystemMetrics();
  // ClientSize and the centring below depend on lCaptionHeight, so the system's measures are
  // loaded first.
  ClientSize(9600, 7110 + lCaptionHeight - lDesignCaptionHeight);
  // 2. Everything disabled.
  SetButtonState(QStringLiteral("Init"));
  // 3. The stream objects, on a connection of the window's own.
  std::weak_ptr<bool> alive = alive_;
  // The server hands its work over as tasks, which are queued to run from the window's own event
  // loop. A task holds a weak reference to the flag, so one that is still waiting when the window
  // is destroyed finds it false or gone and does nothing.
  server_ = std::make_unique<devices::SoundServer>([this, alive](devices::Task task) {
    QMetaObject::invokeMethod(
        this,
        [alive, task = std::move(task)] {
          if (auto a = alive.lock(); a && *a) task();
        },
        Qt::QueuedConnection);
  });
  server_->Connect();
  // Files without a header are read as the main window's editor reads them.
  app::FrameServices* frame = app::Frame();
  // The frame may be absent; a null editor is then passed on. The server has to exist and be
  // connected before the stream objects are created on it.
  Core.Create(*server_, "player", transport::HeaderlessOf(frame ? frame->Editor() : nullptr));
  Splitter = &splitter_;
  Core.AudioPlayer->SetEvents({[this] { AudioPlayer_EndArrayPlay(); }, [this] { AudioPlayer_RequestOnLoadArray(); },
                               [this] { AudioPlayer_EndPlay(); },
                               [this](int32_t cs, int32_t l, int32_t r) { AudioPlayer_Timer(cs, l, r); }});
  devices::AudioPlayer2& player = *Core.AudioPlayer;
  // 4. Without an output device the window keeps its design values.
  if (player.DeviceCount() < 1) {
    Status(2, QStringLiteral("No output device"));
    // This return skips the centring as well as the settings, so the window stays where the window
    // system puts it.
    return;
  }
  // 5, 6. The device list, and the player's device chosen in it.
  transport::FillDeviceList(DeviceCombo, player);
  // 7-9.
  flgPlay = false;
  bPaused = false;
  chEqualizer->setChecked(player.EqualizerEnabled());
  Core.AudioFile->SetReadFlag(true);
  Core.AudioFile->SetReadMode(2);
  // 10. The knob is the inverse of the hidden volume slider.
  VolumeButton->SetMax(slVolume[0]->maximum());
  VolumeButton->SetMin(slVolume[0]->minimum());
  // Max and min are set before the value so that the value falls into the right range. With the
  // slider still at 65535 the knob starts at 0.
  VolumeButton->SetValue(slVolume[0]->maximum() - slVolume[0]->value());
  // 11, 12. The display's range, FFT size and window.
  AV1->SetGridYStart(Slider1->value());
  AV1->SetGridYEnd(Slider2->value());
  // Entry 3 is "4096" and entry 0 below is "None". Both lists had no selection, so each call runs
  // its handler.
  Combo1->setCurrentIndex(3);
  Combo2->setCurrentIndex(0);
  // 13-16. The stored settings.
  settingsRead_ = true;
  // Bands and their keys count from 1, "Band1" upwards; Form_Unload writes the same keys.
  for (int band = 1; band <= ui::Equalizer2::kBands; ++band)
    GraphicEqualizer->SetBand(band, StoredGain(QStringLiteral("Band%1").arg(band)));
  // The stored gains reach the player whether or not the switch below changes.
  SendBands();
  chEqualizer->setChecked(StoredWhole(QStringLiteral("Equalizer"), QStringLiteral("0"), 16) != 0);
  chkSmall->setChecked(StoredWhole(QStringLiteral("CompactView"), QStringLiteral("0"), 16) != 0);
  chkControls->setChecked(StoredWhole(QStringLiteral("ShowControls"), QStringLiteral("1"), 16) != 0);
  // The switch's look and the player follow the box even where loading left it unchanged.
  chEqualizer_Click();
  // The default is hex text, while Form_Unload writes the colours as decimal numbers; StoredWhole
  // reads both forms.
  SetSwatch(lblAVIColorLeft, StoredWhole(QStringLiteral("LeftColor"), QStringLiteral("&H0040FF40&"), 32));
  SetSwatch(lblAVIColorRight, StoredWhole(QStringLiteral("RightColor"), QStringLiteral("&H0000FFFF&"), 32));
  AV1->SetLeftColor(leftColour_);
  AV1->SetRightColor(rightColour_);
  const int32_t volume = StoredWhole(QStringLiteral("Volume"), QStringLiteral("0"), 32);
  // A stored value outside the slider's range is dropped, not clamped, and the slider keeps its
  // place. With nothing stored the default of 0 applies, which is full volume.
  if (volume >= slVolume[0]->minimum() && volume <= slVolume[0]->maximum()) slVolume[0]->setValue(volume);
  player.SetLine(0);
  // The volume is sent explicitly because the slider emits nothing when the stored value equals
  // its present one. A slider at 0 gives line volume 65535, one at 65535 gives 0. SetLine comes
  // first to pick the line.
  player.SetLineVolume(65535 - slVolume[0]->value());
  VolumeButton->SetValue(slVolume[0]->maximum() - slVolume[0]->value());
  // 17. Centred on the screen. The window's pixels carry its own scale, the screen's twips
  // the font's: both are compared in the screen's measure.
  const double left = ui::ScreenWidthTwips() / 2 - ui::Twips(Px(this, windowWidth_)) / 2;
  const double top = ui::ScreenHeightTwips() / 2 - ui::Twips(Px(this, windowHeight_)) / 2;
  move(ui::Px(left), ui::Px(top));
}

void frmPlayer::Form_Unload(bool& /*cancel*/) {
  // 1. The settings, unless they were never read (no output device): the stored ones stay.
  if (settingsRead_) {
    // The gains go out through GainText, which StoredGain can read back under the same regional
    // separator. The cancel argument is left untouched, so this handler does not keep the window
    // open.
    for (int band = 1; band <= ui::Equalizer2::kBands; ++band)
      Write(QStringLiteral("Band%1").arg(band), GainText(GraphicEqualizer->Band(band)));
    Write(QStringLiteral("Equalizer"), chEqualizer->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    Write(QStringLiteral("ShowControls"), chkControls->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    Write(QStringLiteral("LeftColor"), QString::number(leftColour_));
    Write(QStringLiteral("RightColor"), QString::number(rightColour_));
    Write(QStringLiteral("CompactView"), chkSmall->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    Write(QStringLiteral("Volume"), QString::number(slVolume[0]->value()));
  }
  // 2, 3.
  if (flgPlay) {
    StopPlayback();
    // Events that stopping has queued are handled now, while the stream objects still exist.
    QCoreApplication::processEvents();
  }
  // The timer's handler uses Core.AudioPlayer, so the timer stops before Core is released.
  displayTimer_->stop();
  Core.Release();
  // Splitter points at a member of this window and must not outlive it.
  Splitter = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Layouts

void frmPlayer::chkControls_Click() {
  const bool on = chkControls->isChecked();
  for (QWidget* p : std::initializer_list<QWidget*>{Panel8, Panel9, Panel2}) p->setVisible(on);
  if (on) {
    SetLeftTwips(Panel8, 6870);
    SetLeftTwips(Panel9, 6870);
    SetLeftTwips(Panel2, 8085);
    SetWidthTwips(AV1, 5025);
  } else {
    // The display takes over the room of the hidden panels: 1800 + 7605 = 9405, which is where
    // Panel2 ends (8085 + 1320).
    SetWidthTwips(AV1, 7605);
  }
}

void frmPlayer::ApplyLayout(bool compact) {
  // The two columns must end level. In compact view Panel3 ends at 75 + 5085 = 5160, Panel4 at
  // 3375 + 1785 and the equalizer at 3390 + 1770, both also 5160. In the full view the three end
  // at 6345. Change one number and its partners have to follow.
  SetHeightTwips(Panel3, compact ? 5085 : 6270);
  SetHeightTwips(AV1, compact ? 2070 : 2670);
  // The full view sets no width here, since it depends on whether the controls are shown;
  // chkControls_Click settles it.
  if (compact) SetWidthTwips(AV1, 5025);
  SetTopTwips(Panel4, compact ? 3375 : 4005);
  SetTopTwips(GraphicEqualizer, compact ? 3390 : 4020);
  SetHeightTwips(GraphicEqualizer, compact ? 1770 : 2325);
  SetWidthTwips(GraphicEqualizer, compact ? 4500 : 7050);
  for (ui::AmpBar2* m : Meter) SetHeightTwips(m, compact ? 900 : 1635);
  SetHeightTwips(Label6, compact ? 975 : 1665);
  SetTopTwips(Panel11, compact ? 1095 : 1785);
  SetTopTwips(Panel7, compact ? 1395 : 2040);
  SetHeightTwips(Panel4, compact ? 1785 : 2340);
  SetWidthTwips(Panel1, compact ? 5010 : 7620);
  SetWidthTwips(DeviceCombo, compact ? 4185 : 6795);
  SetWidthTwips(lblFile, compact ? 3810 : 6420);
  SetWidthTwips(slPosition, compact ? 4740 : 7350);
  SetLeftTwips(cmdOpen, compact ? 4515 : 7125);
}

void frmPlayer::chkSmall_Click() {
  const double captionCorrection = lCaptionHeight - lDesignCaptionHeight;
  if (chkSmall->isChecked()) {
    // Unchecking hides the side panels and widens the display to 7605, so it has to come before
    // ApplyLayout, which brings the width back to 5025.
    chkControls->setChecked(false);
    QCoreApplication::processEvents();
    chkControls->hide();
    // At this height Panel5 ends below the knob (105 + 1500 = 1605) and cuts off the children that
    // start at 1695 or lower: balance, mute and the Advanced button.
    SetHeightTwips(Panel5, 1680);
    ApplyLayout(true);
    ClientSize(7020, 5910 + captionCorrection);
  } else {
    SetHeightTwips(Panel5, 2895);
    chkControls->show();
    ApplyLayout(false);
    ClientSize(9600, 7110 + captionCorrection);
    // Show Controls as it was stored at the last close, not as it was before compact view.
    chkControls->setChecked(StoredWhole(QStringLiteral("ShowControls"), QStringLiteral("1"), 16) != 0);
    // setChecked emits nothing if the box already has that state. When compact view left it off
    // and the stored value is off too, this call is what widens the display from the compact 5025
    // to 7605.
    chkControls_Click();
  }
}

// ---------------------------------------------------------------------------------------------
// Transport pad

void frmPlayer::SetButtonState(const QString& state) {
  // kNone hides both pictures of a pair. Play needs it because Pause takes the same spot on the
  // pad.
  enum Look { kActive, kDisabled, kNone };
  const auto set = [](PadImage* active, PadImage* disabled, Look look) {
    active->setVisible(look == kActive);
    disabled->setVisible(look == kDisabled);
  };
  const auto pause = [this](bool shown) {
    ActivePause->setVisible(shown);
    // The disabled pause picture is not used by any state: where pausing is impossible, a Play
    // picture stands there instead.
    DisabledPause->hide();
  };
  // "Init" is the state that gives the pictures their places, so it has to come before the others.
  // It is also the one that sets Record, which then stays disabled. A name not listed here changes
  // nothing.
  if (state == QLatin1String("Init")) {
    const auto place = [](PadImage* a, PadImage* d, double left, double top) {
      MoveTw(a, left, top, 240, 240);
      MoveTw(d, left, top, 240, 240);
    };
    place(ActiveStop, DisabledStop, 645, 105);
    place(ActivePlay, DisabledPlay, 645, 645);
    // Play and Pause share one place, so each state has to show just one of them.
    place(ActivePause, DisabledPause, 645, 645);
    place(ActiveRecord, DisabledRecord, 645, 1170);
    place(ActivePrevious, DisabledPrevious, 90, 645);
    place(ActiveNext, DisabledNext, 1170, 645);
    set(ActiveStop, DisabledStop, kDisabled);
    set(ActivePlay, DisabledPlay, kDisabled);
    pause(false);
    set(ActivePrevious, DisabledPrevious, kDisabled);
    set(ActiveNext, DisabledNext, kDisabled);
    set(ActiveRecord, DisabledRecord, kDisabled);
  } else if (state == QLatin1String("StartPlay")) {
    set(ActiveStop, DisabledStop, kActive);
    set(ActivePlay, DisabledPlay, kNone);
    pause(true);
    set(ActivePrevious, DisabledPrevious, kActive);
    set(ActiveNext, DisabledNext, kActive);
  } else if (state == QLatin1String("StopPlay")) {
    set(ActiveStop, DisabledStop, kDisabled);
    set(ActivePlay, DisabledPlay, kActive);
    pause(false);
    set(ActivePrevious, DisabledPrevious, kDisabled);
    set(ActiveNext, DisabledNext, kDisabled);
  } else if (state == QLatin1String("EnablePlay")) {
    set(ActivePlay, DisabledPlay, kActive);
    // Unlike "StopPlay", this state leaves the Stop picture as it was; "EnablePause" does the
    // same.
    pause(false);
    set(ActivePrevious, DisabledPrevious, kDisabled);
    set(ActiveNext, DisabledNext, kDisabled);
  } else if (state == QLatin1String("EnablePause")) {
    set(ActivePlay, DisabledPlay, kNone);
    pause(true);
    set(ActivePrevious, DisabledPrevious, kActive);
    set(ActiveNext, DisabledNext, kActive);
  } else if (state == QLatin1String("EnableStop")) {
    set(ActiveStop, DisabledStop, kActive);
  } else if (state == QLatin1String("DisableStop")) {
    set(ActiveStop, DisabledStop, kDisabled);
  } else if (state == QLatin1String("EnablePrevious")) {
    set(ActivePrevious, DisabledPrevious, kActive);
  } else if (state == QLatin1String("DisablePrevious")) {
    set(ActivePrevious, DisabledPrevious, kDisabled);
  } else if (state == QLatin1String("EnableNext")) {
    set(ActiveNext, DisabledNext, kActive);
  } else if (state == QLatin1String("DisableNext")) {
    set(ActiveNext, DisabledNext, kDisabled);
  }
}

void frmPlayer::ActivePlay_Click() {
  const QString path = lblFile->text();
  // Only the last three characters are compared, without regard to case, so "Track01.CDA" is
  // caught too.
  if (path.right(3).toLower() == QLatin1String("cda")) {
    // Audio-CD track entries are no files that can be read: nothing plays.
    Status(2, QStringLiteral("Unsupported file type"));
    return;
  }
  StartPlay();
  // The playing look only when something plays (a refused file has set the stopped look).
  if (flgPlay) SetButtonState(QStringLiteral("StartPlay"));
}

void frmPlayer::ActivePause_Click() { TogglePause(); }

void frmPlayer::ActiveStop_Click() {
  SetButtonState(QStringLiteral("StopPlay"));
  StopPlayback();
}

void frmPlayer::Pump() {
  if (PumpEvents) PumpEvents();
}

void frmPlayer::ActiveNext_MouseDown() {
  bSeekButtonHeld = true;
  bSliderHeld = true;
  const QPointer<frmPlayer> self(this);
  // This loop runs inside the mouse-down handler. The release arrives during Pump, where
  // ActiveNext_MouseUp clears the flag and finishes the seek, so the loop then just returns. At
  // about 40 ms a step, going from 0 to 100 takes some four seconds.
  for (;;) {
    Pump();
    // The window may have been destroyed while events ran, so self is tested before a member is
    // touched.
    if (!self || !bSeekButtonHeld) return;
    // From 98 the slider goes to 99; the next round finds 100 < 100 false, sets 100 and ends the
    // seek itself without waiting for the release. Both flags are cleared before
    // slPosition_Released runs.
    if (slPosition->Value() + 1 < 100) {
      slPosition->SetValue(slPosition->Value() + 1);
    } else {
      slPosition->SetValue(100);
      bSeekButtonHeld = false;
      bSliderHeld = false;
      slPosition_Released();
      return;
    }
  }
}

void frmPlayer::ActivePrevious_MouseDown() {
  bSeekButtonHeld = true;
  bSliderHeld = true;
  const QPointer<frmPlayer> self(this);
  // Events run before the first step, so a click released within this wait leaves the slider's
  // position alone.
  Pump();
  while (self && bSeekButtonHeld) {
    // The mirror of the forward loop: 2 becomes 1, then 1 - 1 > 0 is false and the slider is set
    // to 0, which ends the seek.
    if (slPosition->Value() - 1 > 0) {
      slPosition->SetValue(slPosition->Value() - 1);
      Pump();
    } else {
      slPosition->SetValue(0);
      bSeekButtonHeld = false;
      bSliderHeld = false;
      slPosition_Released();
      break;
    }
  }
}

void frmPlayer::ActiveNext_MouseUp() {
  // Clearing the flag is what stops the loop that is waiting in Pump. The same steps end a rewind.
  bSeekButtonHeld = false;
  bSliderHeld = false;
  slPosition_Released();
}

void frmPlayer::ActivePrevious_MouseUp() { ActiveNext_MouseUp(); }

// ---------------------------------------------------------------------------------------------
// Opening a file

void frmPlayer::cmdOpen_Click() {
  // Playback stops before the dialog opens, so it stays stopped if the user cancels; the file name
  // shown is kept.
  if (flgPlay) ActiveStop_Click();
  QCoreApplication::processEvents();
  os::CommonDialogRequest request;
  request.kind = os::DialogKind::Open;
  request.title = QStringLiteral("Open Audio File");
  request.filter = QStringLiteral(
      "All Audio Files (*.wav;*.pcm;*.mp3;*.mp2;*.mpeg;*.mpc;*.mp+;*.ogg;*.avi;*.wma;*.dss;*.raw)|"
      "*.wav;*.pcm;*.mp3;*.mp2;*.mpeg;*.mpc;*.mp+;*.ogg;*.avi;*.wma;*.dss;*.raw|"
      "Wav Files (*.wav;*.pcm)|*.wav;*.pcm|"
      "MPEG Files(*.mp3;*.mp2;*.mpeg)|*.mp3;*.mp2;*.mpeg|"
      "MPEG Plus Files(*.mpc;*.mp+)|*.mpc;*.mp+|"
      "Ogg Vorbis Files(*.ogg)|*.ogg|"
      "AVI Files(*.avi)|*.avi|"
      "WMA Files(*.wma)|*.wma|"
      "DSS files (*.dss)|*.dss|"
      "RAW files (*.raw)|*.raw|"
      "All Files(*.*)|*.*");
  const os::CommonDialogResult answer = os::ShowCommonDialog(request, this);
  if (!answer.ok || answer.fileName.isEmpty()) return;
  const QString path = answer.fileName;
  // There is no reader before Form_Load has created the stream objects.
  if (!Core.AudioFile) return;
  // The file is opened here to test it and to read its format. Failures other than kCannotOpen
  // show up as a negative format code below.
  const audio::Status st = Core.OpenFile(path);
  if (st == audio::kCannotOpen) {
    Status(2, QStringLiteral("Access denied. File may be copy protected."));
    return;
  }
  if (Core.AudioFile->FormatCode() < 0) {
    Status(2, QStringLiteral("Unsupported file type"));
    return;
  }
  Status(2, QString::fromStdString(Core.AudioFile->FormatText()));
  // The format text is taken from the open reader, so closing comes after it.
  Core.AudioFile->Close();
  // ActivePlay_Click takes its path from this box, so the box must be filled before that call.
  lblFile->setText(path);
  // Play is offered first; the playing look follows only if playback starts, so after a failed
  // start the user can try again.
  SetButtonState(QStringLiteral("EnablePlay"));
  ActivePlay_Click();
}

// The tool tip gives the whole path when the box is too narrow for it, as it can be in compact
// view.
void frmPlayer::lblFile_Change() { lblFile->setToolTip(lblFile->text()); }

void frmPlayer::cmdFormats_Click() {
  frmFormats& f = ui::Load<frmFormats>();
  // Without a frame the dialog is shown with no owner.
  ui::ShowModal(&f, app::Frame() ? app::Frame()->Window() : nullptr);
}

void frmPlayer::Status(int panel, const QString& text) {
  // Panels count from 1, and a number that has no panel is ignored.
  if (QLabel* l = StatusBar1->Panels(panel)) l->setText(text);
}
