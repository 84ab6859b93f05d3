/*
 * Builds a tabbed setup dialog and links it to the running audio editor. The constructor creates
 * the controls, gives them a start state and then connects the handlers. Form_Load must run next,
 * because it fetches the colour and record settings objects that several handlers use, and copies
 * stored settings into the controls. Many handlers pass a change to the editor at once, so Apply
 * saves much of its data by reading it back from the editor. Reset Defaults writes fixed values to
 * the store and has the frame reload them, while Cancel just closes the dialog.
 */
#include "shell/frmSetup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>

#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Twips.h"
#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"
#include "app/modShared.h"
#include "burning/modBurn.h"

namespace {

// Returns the pointer it was given, with its own type, so that a control can be created, placed
// and stored in one expression. Positions are in twips, relative to the control's parent.
template <class W>
W* Place(W* w, double left, double top, double width, double height) {
  ui::MoveTwips(w, left, top, width, height);
  return w;
}

QLabel* MakeLabel(QWidget* parent, const char* text, double left, double top, double width, double height = 255) {
  return Place(new QLabel(QString::fromUtf8(text), parent), left, top, width, height);
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* text, double left, double top, double width) {
  auto* c = Place(new QCheckBox(QString::fromUtf8(text), parent), left, top, width, 255);
  c->setObjectName(QString::fromLatin1(name));
  return c;
}

QRadioButton* MakeOption(QWidget* parent, const QString& name, const char* text, double left, double top,
                         double width) {
  auto* o = Place(new QRadioButton(QString::fromUtf8(text), parent), left, top, width, 255);
  o->setObjectName(name);
  return o;
}

// Number boxes are right-aligned and start at "0", so a box that Form_Load cannot fill, such as
// the buffer boxes without a recording device, still shows a number.
QLineEdit* MakeBox(QWidget* parent, const char* name, double left, double top, double width, bool number,
                   bool readOnly = false) {
  auto* t = Place(new QLineEdit(parent), left, top, width, 285);
  t->setObjectName(QString::fromLatin1(name));
  t->setFrame(false);
  t->setReadOnly(readOnly);
  if (number) {
    t->setAlignment(Qt::AlignRight);
    t->setText(QStringLiteral("0"));
  }
  return t;
}

// The buddy box must already be placed, because the up-down takes its position and height from the
// box's geometry.
UpDown* MakeUpDown(QWidget* parent, const char* name, QLineEdit* buddy, int min, int max, int value) {
  auto* u = new UpDown(parent);
  u->setObjectName(QString::fromLatin1(name));
  const QRect g = buddy->geometry();
  // QRect::right() is the last pixel inside the box, so one more gives the first free one: a box
  // at x 100 that is 50 wide has right() 149, and the up-down starts at 150.
  u->setGeometry(g.right() + 1, g.top(), ui::Px(255), g.height());
  u->SetRange(min, max);
  u->SetBuddy(buddy);
  u->SetValue(value);
  // The box starts at "0" from MakeBox. This makes sure it shows the start value, 50 for udSmooth
  // for instance, even if the up-down has not written it there.
  if (buddy->text() != QString::number(value)) buddy->setText(QString::number(value));
  return u;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, double left, double top, double width,
                        double height = 345) {
  auto* b = Place(new QPushButton(QString::fromUtf8(text), parent), left, top, width, height);
  b->setObjectName(QString::fromLatin1(name));
  // A push button in a QDialog is an auto-default button unless told otherwise, and Enter in a
  // text box could then press it. Here Enter has to stay free for applying the box.
  b->setAutoDefault(false);
  return b;
}

QGroupBox* MakeFrame(QWidget* parent, const char* text, double left, double top, double width, double height) {
  return Place(new QGroupBox(QString::fromUtf8(text), parent), left, top, width, height);
}

// Whole number of a typed text the way number boxes take it: the store's conversions, or, for a
// number too large for 32 bits, the nearest end of the range.
std::optional<int32_t> TypedWhole(const QString& text, int32_t min, int32_t max) {
  // A value that converts is pulled into the range: with 0 to 10000, "25000" gives 10000.
  if (auto v = WholeFromText(text)) return std::clamp(*v, min, max);
  bool ok = false;
  const double d = text.trimmed().toDouble(&ok);
  if (!ok || std::isnan(d)) return std::nullopt;
  // The size no longer matters here, just the sign: "-99999999999" gives min and "99999999999"
  // gives max.
  return d < 0 ? min : max;
}

}  // namespace

// The order of the steps matters: pages before their controls, boxes before their up-downs, the
// layout correction after the controls are placed, and the signal connections last. Each widget
// gets a Qt parent, which deletes it along with the dialog.
frmSetup::frmSetup() {
  setObjectName(QStringLiteral("frmSetup"));
  setWindowTitle(QStringLiteral("Setup"));
  // CustomizeWindowHint drops the default window decorations, so the title bar has just the close
  // button and no minimise or maximise.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ui::ResizeTwips(this, 6045, 4185);
  setFixedSize(size());

  SSTab1 = Place(new QTabWidget(this), 120, 120, 5805, 3255);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  // The page is created without a parent because addTab takes it over and becomes its owner.
  auto page = [this](const char* caption) {
    auto* w = new QWidget;
    SSTab1->addTab(w, QString::fromUtf8(caption));
    return w;
  };
  // The order of these calls sets the tab indexes, from 0 for "System" to 5 for "CD Burner".
  // Form_Load addresses pages through kTabSystem and kTabBurner, so a page that is moved or
  // inserted needs those constants changed as well.
  QWidget* pSystem = page("System");
  QWidget* pScales = page("Scales");
  QWidget* pColors = page("Colors");
  QWidget* pData = page("Data");
  QWidget* pRecording = page("Recording");
  QWidget* pBurner = page("CD Burner");
  // Pages get their size before the controls are placed on them.
  SSTab1->resize(SSTab1->size());

  cmdDefaults = MakeButton(this, "cmdDefaults", "Reset Defaults", 1755, 3600, 1290);
  cmdApply = MakeButton(this, "cmdApply", "Apply", 3165, 3600, 1290);
  Command2 = MakeButton(this, "Command2", "Cancel", 4575, 3600, 1290);

  // ---- "System" ----
  Frame2 = MakeFrame(pSystem, "Play/Record Buffer", 120, 60, 5520, 735);
  Label1 = MakeLabel(Frame2, "Total Buffer Size", 120, 345, 1335);
  tPR = MakeBox(Frame2, "tPR", 1455, 315, 615, true);
  Label2 = MakeLabel(Frame2, "ms, using", 2130, 345, 735);
  tPRc = MakeBox(Frame2, "tPRc", 2865, 315, 375, true);
  Label3 = MakeLabel(Frame2, "buffers, with tick", 3300, 345, 1335);
  tPRt = MakeBox(Frame2, "tPRt", 4635, 315, 450, true);
  Label7 = MakeLabel(Frame2, "ms", 5130, 345, 300);
  Frame3 = MakeFrame(pSystem, "Temporary Directory", 120, 900, 5520, 735);
  // The box is read-only, so its text comes from the store or from the folder dialog of Command1.
  // Key presses still reach the event filter, and Enter applies the folder.
  tDir = MakeBox(Frame3, "tDir", 120, 330, 4770, false, true);
  Command1 = MakeButton(Frame3, "Command1", "...", 4980, 300, 420, 345);
  Label4 = MakeLabel(pSystem, "Undo/Redo Count", 120, 1815, 1500);
  tUR = MakeBox(pSystem, "tUR", 1680, 1785, 735, true);
  udUR = MakeUpDown(pSystem, "udUR", tUR, 0, 10000, 1);
  chExtraInfo = MakeCheck(pSystem, "chExtraInfo", "Save Extra Non-Audio Information", 120, 2190, 5400);
  chkLargeIcons = MakeCheck(pSystem, "chkLargeIcons", "Use large icons when in wide screen modes", 120, 2490, 5400);
  chkAddBar = MakeCheck(pSystem, "chkAddBar", "Add Toolbar when in high resolution screen modes", 120, 2790, 5400);
  // It starts disabled because it depends on chkLargeIcons, which starts unchecked;
  // chkLargeIcons_Click keeps the two in step from then on.
  chkAddBar->setEnabled(false);

  // ---- "Scales" ----
  Frame5 = MakeFrame(pScales, "Horizontal scale", 120, 60, 2640, 1650);
  chHScale = MakeCheck(Frame5, "chHScale", "Enabled", 120, 300, 1200);
  chHScaleGrid = MakeCheck(Frame5, "chHScaleGrid", "Grid", 120, 600, 1200);
  // The index of a button is the number handed to SetScaleType and kept in the store, so it must
  // not be renumbered. Counting starts at 1, and slot 0 of the array has no button.
  opHStype[1] = MakeOption(Frame5, QStringLiteral("opHStype(1)"), "Samples", 120, 960, 1400);
  opHStype[2] = MakeOption(Frame5, QStringLiteral("opHStype(2)"), "Millisecond", 120, 1260, 1400);
  cmdFontH = MakeButton(Frame5, "cmdFontH", "Font...", 1500, 270, 1000);
  Frame4 = MakeFrame(pScales, "Vertical scale", 2880, 60, 2760, 2820);
  chVScale = MakeCheck(Frame4, "chVScale", "Enabled", 120, 300, 1200);
  chVScaleGrid = MakeCheck(Frame4, "chVScaleGrid", "Grid", 120, 600, 1200);
  opVStype[1] = MakeOption(Frame4, QStringLiteral("opVStype(1)"), "Samples", 120, 960, 1500);
  opVStype[2] = MakeOption(Frame4, QStringLiteral("opVStype(2)"), "Normal Value", 120, 1260, 1500);
  opVStype[3] = MakeOption(Frame4, QStringLiteral("opVStype(3)"), "dB Value", 120, 1560, 1500);
  // Radio buttons exclude one another within the same parent. Without this separate container,
  // choosing "Right" or "Left" would clear the choice among the scale types in Frame4.
  Picture1 = Place(new QWidget(Frame4), 60, 1920, 2600, 600);
  opVSOrien[1] = MakeOption(Picture1, QStringLiteral("opVSOrien(1)"), "Right", 60, 0, 1100);
  opVSOrien[2] = MakeOption(Picture1, QStringLiteral("opVSOrien(2)"), "Left", 60, 300, 1100);
  cmdFontV = MakeButton(Frame4, "cmdFontV", "Font...", 1620, 270, 1000);
  Frame11 = MakeFrame(pScales, "Markers", 120, 1800, 2640, 1080);
  chMB = MakeCheck(Frame11, "chMB", "Bar Enabled", 120, 330, 2400);
  chMS = MakeCheck(Frame11, "chMS", "Background Enabled", 120, 660, 2400);

  // ---- "Colors" ----
  lstColors = Place(new QListWidget(pColors), 120, 120, 3000, 2640);
  lstColors->setObjectName(QStringLiteral("lstColors"));
  // Rows follow the order of the table, while other methods find a colour with item(k.position) or
  // pass the row to m_Colors. Each entry's position therefore has to equal its place in
  // kColourKeys.
  for (const ColourKey& k : kColourKeys) lstColors->addItem(QString::fromUtf8(k.itemText));
  Color = Place(new QLabel(pColors), 3300, 120, 2280, 1200);
  Color->setObjectName(QStringLiteral("Color"));
  Color->setAutoFillBackground(true);
  Color->setFrameShape(QFrame::Box);
  Label15 = MakeLabel(pColors, "Hex", 3300, 1440, 480);
  lblColor = MakeLabel(pColors, "", 3840, 1440, 1500);
  lblColor->setObjectName(QStringLiteral("lblColor"));
  cmdColorChoice = MakeButton(pColors, "cmdColorChoice", "Change Selected Color", 3300, 2400, 2280);

  // ---- "Data" ----
  chSmooth = MakeCheck(pData, "chSmooth", "Smooth all edit boundaries by crossfading", 240, 300, 5300);
  Label5 = MakeLabel(pData, "Crossfade Time", 240, 735, 1300);
  tSmooth = MakeBox(pData, "tSmooth", 1560, 705, 555, true, true);
  udSmooth = MakeUpDown(pData, "udSmooth", tSmooth, 5, 100, 50);
  Label6 = MakeLabel(pData, "ms", 2460, 735, 400);
  // Matches the unchecked chSmooth. LoadCheck runs no handler when the stored switch is off as
  // well, so the disabled state has to be set here.
  tSmooth->setEnabled(false);
  udSmooth->setEnabled(false);

  // ---- "Recording" ----
  Frame8 = MakeFrame(pRecording, "Non-Silence Detection", 60, 60, 3660, 1980);
  chAccuEnabled = MakeCheck(Frame8, "chAccuEnabled", "Enabled", 120, 270, 2000);
  Frame9 = MakeFrame(Frame8, "Attack", 60, 600, 1740, 1260);
  Label9 = MakeLabel(Frame9, "Time:", 90, 345, 540);
  txtATime = MakeBox(Frame9, "txtATime", 660, 315, 690, true, true);
  // The record boxes on this page are read-only: the up-downs change the numbers, so their ranges
  // bound what the user can enter and no typed text has to be checked.
  udATime = MakeUpDown(Frame9, "udATime", txtATime, 10, 5000, 10);
  Label10 = MakeLabel(Frame9, "Level:", 90, 795, 540);
  txtALevel = MakeBox(Frame9, "txtALevel", 660, 765, 690, true, true);
  udALevel = MakeUpDown(Frame9, "udALevel", txtALevel, -90, 0, 0);
  Frame10 = MakeFrame(Frame8, "Release", 1860, 600, 1740, 1260);
  Label11 = MakeLabel(Frame10, "Time:", 90, 345, 540);
  txtRTime = MakeBox(Frame10, "txtRTime", 660, 315, 690, true, true);
  udRTime = MakeUpDown(Frame10, "udRTime", txtRTime, 10, 10000, 10);
  Label12 = MakeLabel(Frame10, "Level:", 90, 795, 540);
  txtRLevel = MakeBox(Frame10, "txtRLevel", 660, 765, 690, true, true);
  udRLevel = MakeUpDown(Frame10, "udRLevel", txtRLevel, -90, 0, 0);
  Frame7 = MakeFrame(pRecording, "Auto Gain Control", 3780, 60, 1920, 1980);
  Label13 = MakeLabel(Frame7, "Low Level:", 90, 375, 900);
  txtAGCLowLevel = MakeBox(Frame7, "txtAGCLowLevel", 990, 345, 570, true, true);
  udAGCLowLevel = MakeUpDown(Frame7, "udAGCLowLevel", txtAGCLowLevel, -90, 0, 0);
  Label8 = MakeLabel(Frame7, "High Level:", 90, 855, 900);
  txtAGCHighLevel = MakeBox(Frame7, "txtAGCHighLevel", 990, 825, 570, true, true);
  udAGCHighLevel = MakeUpDown(Frame7, "udAGCHighLevel", txtAGCHighLevel, -90, 0, 0);
  Label14 = MakeLabel(Frame7, "AttackTime:", 90, 1335, 900);
  txtAGCAttackTime = MakeBox(Frame7, "txtAGCAttackTime", 990, 1305, 570, true, true);
  udAGCAttackTime = MakeUpDown(Frame7, "udAGCAttackTime", txtAGCAttackTime, 0, 100, 0);
  Frame6 = MakeFrame(pRecording, "Visualization Type", 60, 2100, 5640, 690);
  opRecVisType[1] = MakeOption(Frame6, QStringLiteral("opRecVisType(1)"), "Type 1", 240, 315, 1500);
  opRecVisType[2] = MakeOption(Frame6, QStringLiteral("opRecVisType(2)"), "Type 2", 2400, 315, 1500);

  // ---- "CD Burner" ----
  optBurner[1] = MakeOption(pBurner, QStringLiteral("optBurner(1)"), "Use Integrated CD Burner", 240, 300, 5000);
  optBurner[0] = MakeOption(pBurner, QStringLiteral("optBurner(0)"), "Use External CD Burner", 240, 720, 5000);
  txtCD = MakeBox(pBurner, "txtCD", 480, 1080, 4380, false, true);
  Command3 = MakeButton(pBurner, "Command3", "...", 4920, 1050, 420, 345);
  Command4 = MakeButton(pBurner, "Command4", "Test", 480, 1500, 1290);
  optBurner[2] = MakeOption(pBurner, QStringLiteral("optBurner(2)"), "No CD Burner", 240, 2280, 5000);

  // Below the visible area.
  chAutoGainControl = MakeCheck(this, "chAutoGainControl", "Enabled", 120, 6945, 1200);
  // It lies below the window, out of the user's sight: out of the Tab order too.
  chAutoGainControl->hide();

  // The real font's tab row is taller than the design's: the pages grow by what their
  // contents lack, and the window and its buttons with them.
  if (const int grow = ui::TabPagesShortfall(SSTab1, ui::Px(60)); grow > 0) {
    // If the pages lack 20 pixels, the tab widget becomes 20 taller, the three buttons move down
    // by 20 and the window grows by 20.
    SSTab1->resize(SSTab1->width(), SSTab1->height() + grow);
    for (QWidget* b : {static_cast<QWidget*>(cmdDefaults), static_cast<QWidget*>(cmdApply),
                       static_cast<QWidget*>(Command2)})
      b->move(b->x(), b->y() + grow);
    // The size was fixed earlier in the constructor, so a plain resize would have no effect; the
    // fixed size itself has to be replaced.
    setFixedSize(width(), height() + grow);
  }

  // Design state.
  for (QCheckBox* c : {chHScale, chHScaleGrid, chVScale, chVScaleGrid}) c->setChecked(true);
  // These choices are the state that LoadCheck and LoadOption compare with: a stored value equal
  // to what is shown here runs no handler.
  opHStype[1]->setChecked(true);
  opVStype[3]->setChecked(true);
  opVSOrien[1]->setChecked(true);
  opRecVisType[1]->setChecked(true);
  optBurner[2]->setChecked(true);
  // Both belong to the external burner, and optBurner[2] is the one selected. optBurner_Click
  // enables them when optBurner[0] is chosen.
  Command3->setEnabled(false);
  Command4->setEnabled(false);
  // Matches the unchecked chAutoGainControl, whose handler switches the same six controls.
  for (QWidget* w : std::initializer_list<QWidget*>{udAGCAttackTime, txtAGCAttackTime, udAGCLowLevel, txtAGCLowLevel,
                                                    udAGCHighLevel, txtAGCHighLevel})
    w->setEnabled(false);

  // Wiring (after the design values, so that only the load and the user run handlers).
  auto click = [this](QAbstractButton* b, void (frmSetup::*h)()) {
    // The clicked signal comes from a real click and not from setChecked. That is why LoadCheck
    // and LoadOption call the handler themselves after they change a button.
    connect(b, &QAbstractButton::clicked, this, [this, h] { (this->*h)(); });
  };
  click(chHScale, &frmSetup::chHScale_Click);
  click(chVScale, &frmSetup::chVScale_Click);
  click(chHScaleGrid, &frmSetup::chHScaleGrid_Click);
  click(chVScaleGrid, &frmSetup::chVScaleGrid_Click);
  click(chExtraInfo, &frmSetup::chExtraInfo_Click);
  click(chMB, &frmSetup::chMB_Click);
  click(chMS, &frmSetup::chMS_Click);
  click(chSmooth, &frmSetup::chSmooth_Click);
  click(chAccuEnabled, &frmSetup::chAccuEnabled_Click);
  // The box is hidden, so in this dialog its handler is reached through LoadCheck in Form_Load.
  click(chAutoGainControl, &frmSetup::chAutoGainControl_Click);
  click(chkLargeIcons, &frmSetup::chkLargeIcons_Click);
  click(cmdColorChoice, &frmSetup::cmdColorChoice_Click);
  click(cmdFontH, &frmSetup::cmdFontH_Click);
  click(cmdFontV, &frmSetup::cmdFontV_Click);
  click(Command1, &frmSetup::Command1_Click);
  click(Command3, &frmSetup::Command3_Click);
  click(Command4, &frmSetup::Command4_Click);
  click(cmdApply, &frmSetup::cmdApply_Click);
  click(cmdDefaults, &frmSetup::cmdDefaults_Click);
  click(Command2, &frmSetup::Command2_Click);
  // The index is captured by value, so each button reports its own number. The first index is
  // passed in because most groups have no button in slot 0, and connecting an empty slot would
  // fail.
  auto options = [this](auto& group, int first, int last, void (frmSetup::*h)(int)) {
    for (int i = first; i <= last; ++i)
      connect(group[i], &QAbstractButton::clicked, this, [this, h, i] { (this->*h)(i); });
  };
  options(opHStype, 1, 2, &frmSetup::opHStype_Click);
  options(opVStype, 1, 3, &frmSetup::opVStype_Click);
  options(opVSOrien, 1, 2, &frmSetup::opVSOrien_Click);
  options(opRecVisType, 1, 2, &frmSetup::opRecVisType_Click);
  options(optBurner, 0, 2, &frmSetup::optBurner_Click);
  // Form_Load sets the up-downs with SetValue and calls no handler afterwards, so stored numbers
  // reach the editor through this signal.
  auto change = [this](UpDown* u, void (frmSetup::*h)()) {
    connect(u, &UpDown::Change, this, [this, h] { (this->*h)(); });
  };
  change(udATime, &frmSetup::udATime_Change);
  change(udALevel, &frmSetup::udALevel_Change);
  change(udRTime, &frmSetup::udRTime_Change);
  change(udRLevel, &frmSetup::udRLevel_Change);
  change(udAGCLowLevel, &frmSetup::udAGCLowLevel_Change);
  change(udAGCHighLevel, &frmSetup::udAGCHighLevel_Change);
  change(udAGCAttackTime, &frmSetup::udAGCAttackTime_Change);
  change(udSmooth, &frmSetup::udSmooth_Change);
  change(udUR, &frmSetup::udUR_Change);
  // A row change also covers the keyboard and setCurrentRow, while itemClicked covers a click on
  // the row that is already current. One click may raise both, which does no harm because the
  // handler just redraws the sample.
  connect(lstColors, &QListWidget::currentRowChanged, this, [this] { lstColors_Click(); });
  connect(lstColors, &QListWidget::itemClicked, this, [this] { lstColors_Click(); });
  // The first four boxes are watched for Enter, and tUR for the loss of focus. A further box that
  // should react to either needs the filter here and a branch in eventFilter.
  for (QLineEdit* t : {tPR, tPRc, tPRt, tDir, tUR}) t->installEventFilter(this);
}

// The frame is asked on each call and its result is used without a null test, so the frame must
// exist before Form_Load or a handler that needs the editor runs.
ui::AudioEditor2* frmSetup::Editor() const { return app::Frame()->Editor(); }

// Turns Enter in a watched box into a call of that box's KeyPress method. Enter in tUR is left to
// QDialog, since that box is applied when it loses focus.
bool frmSetup::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
      // 13 is the carriage return code that the KeyPress methods test for. It is a variable
      // because they take it by reference and set it to 0 once handled.
      int keyAscii = 13;
      if (watched == tPR) tPR_KeyPress(keyAscii);
      else if (watched == tPRc) tPRc_KeyPress(keyAscii);
      else if (watched == tPRt) tPRt_KeyPress(keyAscii);
      else if (watched == tDir) tDir_KeyPress(keyAscii);
      else return QDialog::eventFilter(watched, event);
      return true;  // Enter applies the box and goes no further
    }
  } else if (event->type() == QEvent::FocusOut && watched == tUR) {
    // The event is still passed on below, because the line edit needs its own focus handling, such
    // as hiding the cursor.
    tUR_LostFocus();
  }
  return QDialog::eventFilter(watched, event);
}

// Puts a stored switch into a box and runs its handler just when the box changes. The box is set
// first because the handlers read the new state from it.
void frmSetup::LoadCheck(QCheckBox* box, bool on, void (frmSetup::*handler)()) {
  if (box->isChecked() == on) return;
  box->setChecked(on);
  (this->*handler)();
}

template <size_t N>
void frmSetup::LoadOption(std::array<QRadioButton*, N>& group, int index, void (frmSetup::*handler)(int)) {
  // An index without a button selects nothing new: the option keeps what it shows.
  if (index < 0 || index >= static_cast<int>(N) || !group[index]) return;
  // With optBurner[2] selected at the start, a stored 2 ends here, while a stored 0 goes on to
  // select optBurner[0] and run optBurner_Click, which enables the controls for the external
  // program.
  if (group[index]->isChecked()) return;
  group[index]->setChecked(true);
  (this->*handler)(index);
}

// Fills the controls from the store, with the editor's present values as defaults in most cases.
// The handlers are already connected, so the loading itself passes changed values on to the
// editor.
void frmSetup::Form_Load() {
  ui::CentreOnScreen(this);
  SSTab1->setCurrentIndex(kTabSystem);
  ui::AudioEditor2* ed = Editor();
  // Both pointers must be set before the controls are loaded, because the up-down handlers use
  // m_RecordSettings without a null test and the colour loop reads m_Colors.
  m_Colors = ed->Colors();
  m_RecordSettings = ed->RecordSettings();

  // The large icons come first, since their handler enables chkAddBar. Just the true case needs
  // work, because both boxes start unchecked.
  if (bLargeIcons) LoadCheck(chkLargeIcons, true, &frmSetup::chkLargeIcons_Click);
  if (bAddBar) chkAddBar->setChecked(true);

  tDir->setText(ReadText(kAppSonvia, kSectionSystem, kKeyTempDir, DefaultTempDir()));
  ed->SetTempDir(tDir->text());

  for (const ColourKey& k : kColourKeys) {
    const int32_t current = m_Colors->Get(k.position);
    const int32_t value = ReadWhole(kAppSonvia, kSectionColors, QString::fromLatin1(k.key), current).value_or(current);
    // The item's UserRole data is the dialog's working copy of the colour: the sample is drawn
    // from it and cmdApply_Click saves it.
    lstColors->item(k.position)->setData(Qt::UserRole, value);
  }
  // Setting a row that is already current emits no change signal, so in that case the sample has
  // to be drawn by a direct call.
  if (lstColors->currentRow() == 0) lstColors_Click();
  else lstColors->setCurrentRow(0);

  // The three readers return an empty optional when there is no usable value, and the matching
  // control is then left as it is.
  const QString& E = kSectionEditor;
  auto whole16 = [&](const char* key, int16_t def) {
    return ReadWhole16(kAppSonvia, E, QString::fromLatin1(key), def);
  };
  auto whole = [&](const char* key, int32_t def) { return ReadWhole(kAppSonvia, E, QString::fromLatin1(key), def); };
  auto sw = [&](const char* key, bool def) { return ReadSwitch10(kAppSonvia, E, QString::fromLatin1(key), def); };
  ui::IEditorScale* hs = ed->HorizontalScale();
  ui::IEditorScale* vs = ed->VerticalScale();
  if (auto n = whole16("ScaleXType", hs->ScaleType())) LoadOption(opHStype, *n, &frmSetup::opHStype_Click);
  if (auto n = whole16("ScaleYType", vs->ScaleType())) LoadOption(opVStype, *n, &frmSetup::opVStype_Click);
  if (auto n = whole16("ScaleYOrientation", vs->Orientation())) LoadOption(opVSOrien, *n, &frmSetup::opVSOrien_Click);
  // The default comes from the object that the handler writes to, which for a grid is the other
  // scale. The key is named after the check box, and cmdApply_Click crosses the two in the same
  // way.
  if (auto v = sw("HScaleGrid", vs->Grid())) LoadCheck(chHScaleGrid, *v, &frmSetup::chHScaleGrid_Click);
  if (auto v = sw("VScaleGrid", hs->Grid())) LoadCheck(chVScaleGrid, *v, &frmSetup::chVScaleGrid_Click);
  if (auto v = sw("HScale", hs->Enabled())) LoadCheck(chHScale, *v, &frmSetup::chHScale_Click);
  if (auto v = sw("VScale", vs->Enabled())) LoadCheck(chVScale, *v, &frmSetup::chVScale_Click);

  // Without a recording device the three boxes keep their "0". Filling them changes no device;
  // that happens in ApplyBuffer when the user presses Enter.
  if (devices::Device* rec = ed->RecordDevice()) {
    tPR->setText(QString::number(whole("BufferSize", rec->BufferSize()).value_or(rec->BufferSize())));
    tPRt->setText(QString::number(whole16("TimeInterval", rec->TimeInterval()).value_or(rec->TimeInterval())));
    tPRc->setText(QString::number(whole16("BufferCount", rec->BufferCount()).value_or(rec->BufferCount())));
  }
  if (auto v = whole("UndoRedoCount", ed->UndoRedoCount())) udUR->SetValue(*v);
  if (auto v = sw("SaveExtraInfo", ed->FileInfo()->SaveExtraInfo())) LoadCheck(chExtraInfo, *v, &frmSetup::chExtraInfo_Click);
  ui::IEditorEffects* fx = ed->Effects();
  if (auto v = sw("SmoothEnabled", fx->SmoothEnabled())) LoadCheck(chSmooth, *v, &frmSetup::chSmooth_Click);
  if (auto v = whole("SmoothTime", fx->SmoothTime())) udSmooth->SetValue(*v);
  if (auto v = sw("MarkerBarEnabled", ed->MarkerBarEnabled())) LoadCheck(chMB, *v, &frmSetup::chMB_Click);
  if (auto v = sw("MarkerBackgroundEnabled", ed->MarkerBackgroundEnabled())) LoadCheck(chMS, *v, &frmSetup::chMS_Click);
  if (auto n = whole16("RecordVisualizationType", ed->RecordVisualizationType()))
    LoadOption(opRecVisType, *n, &frmSetup::opRecVisType_Click);

  devices::RecordSettings* rs = m_RecordSettings;
  // This switch has its own pair of read and write helpers, unlike the sw() switches, and both
  // sides must keep using them. A value that cannot be read counts as off instead of leaving the
  // box alone.
  const bool accu = ReadSwitchTrueFalse(kAppSonvia, E, QStringLiteral("AccuEnabled"), rs->AccuEnabled()).value_or(false);
  LoadCheck(chAccuEnabled, accu, &frmSetup::chAccuEnabled_Click);
  if (auto v = whole("AccuAttackTime", rs->AccuAttackTime())) udATime->SetValue(*v);
  if (auto v = whole("AccuReleaseTime", rs->AccuReleaseTime())) udRTime->SetValue(*v);
  if (auto v = whole("AccuAttackLevel", rs->AccuAttackLevel())) udALevel->SetValue(*v);
  if (auto v = whole("AccuReleaseLevel", rs->AccuReleaseLevel())) udRLevel->SetValue(*v);
  if (auto v = whole("AGCLowLevel", rs->AGCLowLevel())) udAGCLowLevel->SetValue(*v);
  if (auto v = whole("AGCHighLevel", rs->AGCHighLevel())) udAGCHighLevel->SetValue(*v);
  if (auto v = whole("AGCAttackTime", rs->AGCAttackTime())) udAGCAttackTime->SetValue(*v);
  if (auto v = sw("AGCEnabled", rs->AGCEnabled())) LoadCheck(chAutoGainControl, *v, &frmSetup::chAutoGainControl_Click);
  // The Attack and Release controls are created enabled, and LoadCheck runs no handler when the
  // switch stays off. This call brings them into step in either case; when the switch is on it
  // just repeats the same settings.
  chAccuEnabled_Click();

  // The program path first, so that choosing the external burner can judge it.
  txtCD->setText(ReadText(kAppSonvia, kSectionTools, kKeyBurnerPath, QString()));
  if (auto n = LeadingWhole(ReadSetting(kAppSonvia, kSectionTools, kKeyBurner, kDefaultBurner)))
    LoadOption(optBurner, *n, &frmSetup::optBurner_Click);

  // The integrated burner is part of the program, so no plug-in file decides about the page:
  // it can be used when a CD recorder was found.
  SSTab1->setTabEnabled(kTabBurner, bBurnerFound);
}

// ---- check boxes ----

void frmSetup::chHScale_Click() { Editor()->HorizontalScale()->SetEnabled(chHScale->isChecked()); }
void frmSetup::chVScale_Click() { Editor()->VerticalScale()->SetEnabled(chVScale->isChecked()); }
// The Grid box of the horizontal scale's frame switches the grid lines drawn across it, which
// belong to the vertical scale object; and the other way round.
void frmSetup::chHScaleGrid_Click() { Editor()->VerticalScale()->SetGrid(chHScaleGrid->isChecked()); }
void frmSetup::chVScaleGrid_Click() { Editor()->HorizontalScale()->SetGrid(chVScaleGrid->isChecked()); }
void frmSetup::chExtraInfo_Click() { Editor()->FileInfo()->SetSaveExtraInfo(chExtraInfo->isChecked()); }
void frmSetup::chMB_Click() { Editor()->SetMarkerBarEnabled(chMB->isChecked()); }
void frmSetup::chMS_Click() { Editor()->SetMarkerBackgroundEnabled(chMS->isChecked()); }

// The editor's switch and the two time controls change together, so the crossfade time can be
// edited just while smoothing is on.
void frmSetup::chSmooth_Click() {
  const bool on = chSmooth->isChecked();
  Editor()->Effects()->SetSmoothEnabled(on);
  tSmooth->setEnabled(on);
  udSmooth->setEnabled(on);
}

void frmSetup::chAccuEnabled_Click() {
  // The children are listed beside their frames because a Qt child that was disabled by itself
  // stays disabled when its parent is enabled again. Using the same list for on and off avoids
  // that.
  const bool on = chAccuEnabled->isChecked();
  if (m_RecordSettings) m_RecordSettings->SetAccuEnabled(on);
  for (QWidget* w : std::initializer_list<QWidget*>{Frame9, Frame10, txtATime, txtRTime, txtALevel, txtRLevel, udATime,
                                                    udRTime, udALevel, udRLevel, Label9, Label10, Label11, Label12})
    w->setEnabled(on);
}

void frmSetup::chAutoGainControl_Click() {
  const bool on = chAutoGainControl->isChecked();
  if (m_RecordSettings) m_RecordSettings->SetAGCEnabled(on);
  for (QWidget* w : std::initializer_list<QWidget*>{udAGCAttackTime, txtAGCAttackTime, udAGCLowLevel, txtAGCLowLevel,
                                                    udAGCHighLevel, txtAGCHighLevel})
    w->setEnabled(on);
  // The frame has to follow as well, because it shows or hides its own auto gain control to match.
  if (app::FrameServices* frame = app::Frame()) frame->ShowAutoGainControl(on);
}

void frmSetup::chkLargeIcons_Click() {
  if (chkLargeIcons->isChecked()) {
    chkAddBar->setEnabled(true);
  } else {
    chkAddBar->setEnabled(false);
    // Clearing the box, and not just greying it, makes Apply store "off" for the extra toolbar
    // once large icons are off.
    chkAddBar->setChecked(false);
  }
}

// ---- option groups ----

void frmSetup::opHStype_Click(int Index) { Editor()->HorizontalScale()->SetScaleType(static_cast<int16_t>(Index)); }
void frmSetup::opVStype_Click(int Index) { Editor()->VerticalScale()->SetScaleType(static_cast<int16_t>(Index)); }
void frmSetup::opVSOrien_Click(int Index) { Editor()->VerticalScale()->SetOrientation(static_cast<int16_t>(Index)); }
void frmSetup::opRecVisType_Click(int Index) { Editor()->SetRecordVisualizationType(static_cast<int16_t>(Index)); }

void frmSetup::optBurner_Click(int) {
  // The clicked index is ignored and the buttons are asked instead, so any of the three leads to
  // the same result. When the external burner is not selected, both of its buttons are off.
  if (!optBurner[0]->isChecked()) {
    Command3->setEnabled(false);
    Command4->setEnabled(false);
    return;
  }
  Command3->setEnabled(true);
  // Test becomes available just when the path passes the check at this moment, whereas choosing a
  // program with Command3 is possible with any path, even an empty one.
  Command4->setEnabled(IsBurnerProgram(txtCD->text()));
}

// The result doubles as the code that cmdApply_Click stores. With no button checked it is -1, and
// Apply then leaves the stored burner code alone.
int frmSetup::SelectedBurner() const {
  for (int i = 0; i < 3; ++i)
    if (optBurner[i]->isChecked()) return i;
  return -1;
}

// ---- up-downs ----

void frmSetup::udATime_Change() { m_RecordSettings->SetAccuAttackTime(udATime->Value()); }
// These handlers rely on the pointer from Form_Load. The start values set in the constructor
// cannot reach them, because the connections are made afterwards.
void frmSetup::udALevel_Change() { m_RecordSettings->SetAccuAttackLevel(udALevel->Value()); }
void frmSetup::udRTime_Change() { m_RecordSettings->SetAccuReleaseTime(udRTime->Value()); }
void frmSetup::udRLevel_Change() { m_RecordSettings->SetAccuReleaseLevel(udRLevel->Value()); }
void frmSetup::udAGCLowLevel_Change() { m_RecordSettings->SetAGCLowLevel(udAGCLowLevel->Value()); }
void frmSetup::udAGCHighLevel_Change() { m_RecordSettings->SetAGCHighLevel(udAGCHighLevel->Value()); }
void frmSetup::udAGCAttackTime_Change() { m_RecordSettings->SetAGCAttackTime(udAGCAttackTime->Value()); }
void frmSetup::udSmooth_Change() {
  Editor()->Effects()->SetSmoothTime(udSmooth->Value());
}
void frmSetup::udUR_Change() { Editor()->SetUndoRedoCount(udUR->Value()); }

// ---- typed boxes ----

void frmSetup::ApplyBuffer(QLineEdit* box, int which) {
  // The second argument selects the quantity: 0 is the buffer size, 1 the number of buffers, 2 the
  // tick interval. Without a recording device nothing is applied and the typed text stays.
  ui::AudioEditor2* ed = Editor();
  devices::Device* rec = ed->RecordDevice();
  devices::Device* play = ed->PlayDevice();
  if (!rec) return;
  const auto shown = [&] {
    return which == 0 ? rec->BufferSize() : which == 1 ? rec->BufferCount() : rec->TimeInterval();
  };
  std::optional<int32_t> v;
  // The size goes through the 32-bit conversion, count and interval through the 16-bit one, just
  // as Form_Load reads them from the store.
  if (which == 0) v = WholeFromText(box->text());
  else if (auto v16 = Whole16FromText(box->text())) v = *v16;
  // Nothing has been changed yet at this point, so the box can go back to the value the recording
  // device is using.
  if (!v) {
    os::MsgBox(QStringLiteral("Please type a whole number."), os::vbOKOnly | os::vbExclamation);
    box->setText(QString::number(shown()));
    return;
  }
  // Recording and playback get the same value. The playback device may be missing and is then
  // skipped; the recording device was tested above and is the one whose value is shown afterwards.
  for (devices::Device* d : {rec, play}) {
    if (!d) continue;
    if (which == 0) d->SetBufferSize(*v);
    else if (which == 1) d->SetBufferCount(*v);
    else d->SetTimeInterval(*v);
  }
  // The devices keep what the sound server can use: the box shows what was kept.
  box->setText(QString::number(shown()));
}

void frmSetup::tPR_KeyPress(int& KeyAscii) {
  if (KeyAscii != 13) return;
  KeyAscii = 0;
  ApplyBuffer(tPR, 0);
}

void frmSetup::tPRc_KeyPress(int& KeyAscii) {
  if (KeyAscii != 13) return;
  KeyAscii = 0;
  ApplyBuffer(tPRc, 1);
}

void frmSetup::tPRt_KeyPress(int& KeyAscii) {
  if (KeyAscii != 13) return;
  KeyAscii = 0;
  ApplyBuffer(tPRt, 2);
}

// Calls the engine directly because its status tells whether the folder was accepted. The user has
// been told about a failure before false is returned, so callers need no message of their own.
bool frmSetup::ApplyTempDir() {
  if (Editor()->Engine().SetTempDir(tDir->text().toStdString()) == audio::kOk) return true;
  // The editor keeps its work file where it was.
  os::MsgBox(QStringLiteral("The work file cannot be created in this folder:") + QLatin1Char('\n') + tDir->text(),
             os::vbOKOnly | os::vbExclamation);
  return false;
}

void frmSetup::tDir_KeyPress(int& KeyAscii) {
  if (KeyAscii != 13) return;
  KeyAscii = 0;
  // The result can be ignored here, while cmdApply_Click needs it to stop before anything is
  // saved.
  ApplyTempDir();
}

void frmSetup::tUR_LostFocus() {
  // The present count is the fallback for text that is not a number. A typed "0" becomes 1,
  // "25000" becomes 10000, and "abc" leaves the count unchanged.
  int value = udUR->Value();
  if (auto v = TypedWhole(tUR->text(), 0, 10000)) value = *v;
  value = std::max(value, 1);
  {
    // The count reaches the editor once, already bounded.
    const QSignalBlocker block(udUR);
    udUR->SetValue(value);
  }
  // Written even if the count did not change, so that rejected text such as "abc" is replaced by
  // the number in force.
  tUR->setText(QString::number(udUR->Value()));
  Editor()->SetUndoRedoCount(udUR->Value());
}

// ---- colours and fonts ----

void frmSetup::lstColors_Click() {
  QListWidgetItem* item = lstColors->currentItem();
  // A list without a current row has no item, and the sample then stays as it was.
  if (!item) return;
  const int32_t value = item->data(Qt::UserRole).toInt();
  QPalette p = Color->palette();
  p.setColor(QPalette::Window, ColourFromValue(value));
  Color->setPalette(p);
  // The cast to unsigned keeps a negative value from being printed with a minus sign: -1 is shown
  // as FFFFFFFF and 255 as FF, without leading zeros.
  lblColor->setText(QString::number(static_cast<uint32_t>(value), 16).toUpper());
}

void frmSetup::cmdColorChoice_Click() {
  const int row = lstColors->currentRow();
  if (row < 0) return;
  QListWidgetItem* item = lstColors->item(row);
  os::CommonDialogRequest req;
  req.kind = os::DialogKind::Color;
  req.title = QStringLiteral("Choice Color");
  req.color = ColourFromValue(item->data(Qt::UserRole).toInt());
  const os::CommonDialogResult res = os::ShowCommonDialog(req, this);
  // After a cancelled dialog the old value is used again, so the lines below run in both cases and
  // then write back what was there.
  const int32_t value = res.ok && res.color.isValid() ? ColourValue(res.color) : item->data(Qt::UserRole).toInt();
  item->setData(Qt::UserRole, value);
  QPalette p = Color->palette();
  p.setColor(QPalette::Window, ColourFromValue(value));
  Color->setPalette(p);
  // The row serves as the colour's position. The colour object is changed right away, before
  // Apply, which just saves the item's value to the store.
  m_Colors->Put(row, value);
}

namespace {

// Shared by both scales. The dialog opens with the scale's present font, and after a cancel that
// same font is set again.
void ChooseScaleFont(QWidget* owner, ui::IEditorScale* scale) {
  os::CommonDialogRequest req;
  req.kind = os::DialogKind::Font;
  req.title = QStringLiteral("Choice Font");
  req.font = scale->Font();
  const os::CommonDialogResult res = os::ShowCommonDialog(req, owner);
  scale->SetFont(res.ok ? res.font : req.font);
}

}  // namespace

void frmSetup::cmdFontH_Click() { ChooseScaleFont(this, Editor()->HorizontalScale()); }
void frmSetup::cmdFontV_Click() { ChooseScaleFont(this, Editor()->VerticalScale()); }

// ---- folder and burner program ----

void frmSetup::Command1_Click() {
  const QString folder = os::BrowseForFolder(this, QStringLiteral("Temp Folder"));
  // An empty result leaves the folder as it was. A chosen one just fills the box; the engine gets
  // it on Enter in the box or on Apply.
  if (!folder.isEmpty()) tDir->setText(folder);
}

void frmSetup::Command3_Click() {
  os::CommonDialogRequest req;
  req.kind = os::DialogKind::Open;
  const os::CommonDialogResult res = os::ShowCommonDialog(req, this);
  if (res.ok && !res.fileName.isEmpty()) txtCD->setText(res.fileName);
}

void frmSetup::Command4_Click() {
  const QString path = txtCD->text();
  // An empty path and a missing file each have their own message. A file that exists but fails
  // IsBurnerProgram ends the test without one.
  if (path.isEmpty()) {
    os::MsgBox(QStringLiteral("There is nothing to test."), os::vbOKOnly);
    return;
  }
  if (!os::FileExists(path)) {
    os::MsgBox(QStringLiteral("The external CD burner is not a valid Windows EXE."), os::vbOKOnly);
    return;
  }
  if (!IsBurnerProgram(path)) return;
  // The whole text names the program: quoted, a path with blanks stays one argument.
  StartAndFindWindow(QLatin1Char('"') + path + QLatin1Char('"'));
}

// ---- Apply, Reset Defaults, Cancel ----

void frmSetup::cmdApply_Click() {
  ui::AudioEditor2* ed = Editor();
  // A folder that cannot hold the work file is not stored: the next start would fail on it.
  if (!ApplyTempDir()) return;
  // The writes are joined with &= and not &&, because && would skip the later writes after the
  // first failure. This way each setting gets its attempt and one message at the end covers them
  // together.
  bool ok = true;
  ok &= WriteText(kAppSonvia, kSectionSystem, kKeyTempDir, tDir->text());
  for (const ColourKey& k : kColourKeys)
    ok &= WriteWhole(kAppSonvia, kSectionColors, QString::fromLatin1(k.key),
                     lstColors->item(k.position)->data(Qt::UserRole).toInt());

  const QString& E = kSectionEditor;
  auto whole = [&](const char* key, int32_t v) { ok &= WriteWhole(kAppSonvia, E, QString::fromLatin1(key), v); };
  auto sw = [&](const char* key, bool v) { ok &= WriteSwitch10(kAppSonvia, E, QString::fromLatin1(key), v); };
  // The values come from the editor and not from the controls, since the handlers have already
  // passed them on. What is saved is therefore what the editor or device kept, and not text in a
  // buffer box that was never confirmed with Enter.
  ui::IEditorScale* hs = ed->HorizontalScale();
  ui::IEditorScale* vs = ed->VerticalScale();
  whole("ScaleXType", hs->ScaleType());
  whole("ScaleYType", vs->ScaleType());
  whole("ScaleYOrientation", vs->Orientation());
  // Crossed over in the same way as in Form_Load: the key carries the name of the check box, the
  // value comes from the other scale. Changing one side alone would swap the two grids at the next
  // load.
  sw("HScaleGrid", vs->Grid());
  sw("VScaleGrid", hs->Grid());
  sw("HScale", hs->Enabled());
  sw("VScale", vs->Enabled());
  // Without a recording device the stored buffer values are left untouched.
  if (devices::Device* rec = ed->RecordDevice()) {
    whole("BufferSize", rec->BufferSize());
    whole("TimeInterval", rec->TimeInterval());
    whole("BufferCount", rec->BufferCount());
  }
  whole("UndoRedoCount", ed->UndoRedoCount());
  sw("SaveExtraInfo", ed->FileInfo()->SaveExtraInfo());
  sw("SmoothEnabled", ed->Effects()->SmoothEnabled());
  whole("SmoothTime", ed->Effects()->SmoothTime());
  sw("MarkerBarEnabled", ed->MarkerBarEnabled());
  sw("MarkerBackgroundEnabled", ed->MarkerBackgroundEnabled());
  whole("RecordVisualizationType", ed->RecordVisualizationType());
  const devices::RecordSettings* rs = m_RecordSettings;
  ok &= WriteSwitchTrueFalse(kAppSonvia, E, QStringLiteral("AccuEnabled"), rs->AccuEnabled());
  whole("AccuAttackTime", rs->AccuAttackTime());
  whole("AccuReleaseTime", rs->AccuReleaseTime());
  whole("AccuAttackLevel", rs->AccuAttackLevel());
  whole("AccuReleaseLevel", rs->AccuReleaseLevel());
  whole("AGCLowLevel", rs->AGCLowLevel());
  whole("AGCHighLevel", rs->AGCHighLevel());
  whole("AGCAttackTime", rs->AGCAttackTime());
  sw("AGCEnabled", rs->AGCEnabled());

  // The global is changed before the write, so the choice holds for the running program even when
  // saving fails.
  bLargeIcons = chkLargeIcons->isChecked();
  ok &= WriteSwitchTRUEFALSE(kAppSonvia, kSectionInit, kKeyLargeIcons, bLargeIcons);
  bAddBar = chkAddBar->isChecked();
  ok &= WriteSwitchTRUEFALSE(kAppSonvia, kSectionInit, kKeyAddBar, bAddBar);

  const int burner = SelectedBurner();
  if (burner >= 0) {
    const QString code = QString::number(burner);
    ok &= WriteCode(kAppSonvia, kSectionTools, kKeyBurner, code);
    // The mode is derived from the same code that was just written, so the running program and the
    // store agree, and the frame is then told to show it.
    sBurnerMode = BurnerModeFromCode(code);
    if (app::FrameServices* frame = app::Frame()) frame->ShowBurnerMode();
  }
  ok &= WriteText(kAppSonvia, kSectionTools, kKeyBurnerPath, txtCD->text());

  if (!ok) {
    // Nothing is lost: the options stay in force and the dialog stays open for another try.
    os::MsgBox(QStringLiteral("The options could not be saved."), os::vbOKOnly | os::vbExclamation);
    return;
  }
  QCoreApplication::processEvents();
  ui::Unload(this);
}

void frmSetup::cmdDefaults_Click() {
  bool ok = WriteText(kAppSonvia, kSectionSystem, kKeyTempDir, kResetTempDir);
  Editor()->SetTempDir(tDir->text());
  for (const ColourKey& k : kColourKeys)
    ok &= WriteWhole(kAppSonvia, kSectionColors, QString::fromLatin1(k.key), k.resetValue);
  // A key without a reset value is passed over and keeps what the store has for it.
  for (const EditorKey& k : kEditorKeys)
    if (k.resetValue)
      ok &= WriteSetting(kAppSonvia, kSectionEditor, QString::fromLatin1(k.key), QString::fromLatin1(k.resetValue));
  bAddBar = false;
  bLargeIcons = false;
  // This has to come after the writes, because the frame takes over the defaults by reading the
  // settings again.
  if (app::FrameServices* frame = app::Frame()) frame->ReloadSettings();
  if (!ok) os::MsgBox(QStringLiteral("The default options could not be saved."), os::vbOKOnly | os::vbExclamation);
}

// Writes nothing to the store. Changes that the handlers have already passed to the editor are not
// taken back here.
void frmSetup::Command2_Click() { ui::Unload(this); }

QWidget* frmSetup::CancelButton() { return Command2; }
