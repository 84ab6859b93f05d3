/*
 * Turns a design record into a working window and moves values between the sliders, their read-out
 * labels, the parameter variables and the settings store. The constructor runs Build(), which
 * fills sliders_ and readouts_ in step with design_.sliders, so one index i serves all three.
 * Moves by the user go through valueChanged to Scrolled(); moves by code go through SetPosition(),
 * which blocks that signal. An option choice ends in LoadSettings(), Apply in CopyToVariables()
 * and then Applied(), and a close in StoreSettings() followed by Closed(). These steps are
 * virtual, so a derived dialog can replace one and keep the rest.
 */
#include "editing/EffectDialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/kelbutton/kelButton.h"
#include "platform/os/Numeric.h"
#include "platform/ui/Twips.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"

ReadoutFormat Plain() {
  return [](int v) { return QString::number(v); };
}

// The suffix is copied into a QString held by the lambda, so the caller's pointer need only live
// through this call.
ReadoutFormat Suffix(const char* suffix) {
  const QString s = QString::fromUtf8(suffix);
  return [s](int v) { return QString::number(v) + s; };
}

// Trailing zeros drop out of the text: position 25 reads "2.5", position 20 reads "2".
ReadoutFormat Tenths() {
  return [](int v) { return QString::number(v / 10.0); };
}

// For example 90 / 57.3 = 1.57 gives 2, and 180 / 57.3 = 3.14 gives 3.
int PhaseOf(int degrees) { return static_cast<int>(std::nearbyint(degrees / 57.3)); }

ReadoutFormat PhaseReadout() {
  return [](int v) { return QString::number(PhaseOf(v)) + QStringLiteral(" rad"); };
}

// A written design text wins over the format. The format is tested before the call because calling
// an empty std::function throws.
QString EffectSlider::DesignText() const {
  if (designText) return QString::fromUtf8(designText);
  return format ? format(initial) : QString();
}

QString EffectSlider::Fallback() const { return fallback ? QString::fromUtf8(fallback) : QString::number(initial); }

void ExclusiveGroup(QObject* owner, std::initializer_list<QRadioButton*> buttons) {
  // The owner is the group's Qt parent and deletes it; the group itself does not own the buttons.
  auto* group = new QButtonGroup(owner);
  group->setExclusive(true);
  for (QRadioButton* b : buttons) group->addButton(b);
}

// The clamp comes before the cast because converting a double outside int's range is undefined.
// The limits are symmetric, so the lowest result is -2147483647. Halves go to the even neighbour:
// 2.5 gives 2, 3.5 gives 4.
int StoredWhole(const QString& text) {
  const double v = os::NumericValue(text);
  const double limit = 2147483647.0;
  return static_cast<int>(std::nearbyint(std::clamp(v, -limit, limit)));
}

// The design is kept by reference, not copied, so it must outlive the dialog.
EffectDialog::EffectDialog(const EffectDialogDesign& design, QWidget* parent) : FormWindow(parent), design_(design) {
  Build();
}

void EffectDialog::Build() {
  setWindowTitle(QString::fromUtf8(design_.caption));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(ui::Px(design_.width), ui::Px(design_.height));
  setFont(ui::FontPt(QStringLiteral("Sans Serif"), 8.25));

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(ui::Px(120), ui::Px(90), ui::Px(120), ui::Px(90));
  main->setSpacing(ui::Px(60));
  top_ = new QVBoxLayout;
  main->addLayout(top_);

  const int n = static_cast<int>(design_.sliders.size());
  // Both lists get one entry per slider before any row is built, since BuildSliderRow() writes by
  // index. A null left in readouts_ marks a row without a read-out.
  sliders_.assign(n, nullptr);
  readouts_.assign(n, nullptr);

  // Sliders that are always shown, and the two panels in one place.
  QWidget* area = new QWidget(this);
  QLayout* areaLayout = nullptr;
  if (design_.layout == EffectLayout::Groups)
    areaLayout = new QHBoxLayout(area);
  else
    areaLayout = new QVBoxLayout(area);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  // Rows of sliders one under the other keep apart from each other and from the window's top.
  if (design_.layout == EffectLayout::Rows) {
    areaLayout->setContentsMargins(0, ui::Px(60), 0, 0);
    areaLayout->setSpacing(ui::Px(90));
  }
  main->addWidget(area);

  // The panels exist only when some slider names a page; otherwise pages_ stays null and Page()
  // returns nullptr.
  bool paged = false;
  for (int i = 0; i < n; ++i) paged = paged || design_.sliders[i].page >= 0;
  QWidget* pageHolder = nullptr;
  if (paged) {
    pageHolder = new QWidget(this);
    auto* g = new QGridLayout(pageHolder);
    g->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < 2; ++k) {
      pages_[k] = new QFrame(pageHolder);
      pages_[k]->setFrameShape(QFrame::StyledPanel);
      new QVBoxLayout(pages_[k]);
      // Both panels share grid cell (0, 0), so switching means showing one and hiding the other.
      // Page 0 is the one visible at first.
      g->addWidget(pages_[k], 0, 0);
    }
    pages_[1]->hide();
    main->addWidget(pageHolder);
  }

  for (int i = 0; i < n; ++i) {
    const EffectSlider& s = design_.sliders[i];
    if (s.page >= 0) {
      // The page number indexes pages_ directly, so a design may use 0 and 1 but nothing higher.
      pages_[s.page]->layout()->addWidget(BuildSliderRow(s, i, pages_[s.page]));
    } else {
      areaLayout->addWidget(BuildSliderRow(s, i, area));
    }
  }

  bottom_ = new QVBoxLayout;
  main->addLayout(bottom_);
  // The stretch takes up spare height, which keeps the button bar at the lower edge.
  main->addStretch(1);

  auto* bar = new QHBoxLayout;
  optionPanel_ = new QFrame(this);
  optionPanel_->setObjectName(QStringLiteral("pnlSettings"));
  auto* ol = new QVBoxLayout(optionPanel_);
  ol->setContentsMargins(ui::Px(60), ui::Px(30), ui::Px(60), ui::Px(30));
  const char* optionTexts[2] = {"Use last settings", "Use default settings"};
  for (int k = 0; k < 2; ++k) {
    optSettings[k] = new QRadioButton(QString::fromUtf8(optionTexts[k]), optionPanel_);
    optSettings[k]->setObjectName(QStringLiteral("optSettings(%1)").arg(k));
    ol->addWidget(optSettings[k]);
  }
  ExclusiveGroup(this, {optSettings[0], optSettings[1]});
  // Checked before the signals are connected, so building the window does not run LoadSettings()
  // and the design positions stay.
  optSettings[1]->setChecked(true);
  for (int k = 0; k < 2; ++k)
    connect(optSettings[k], &QRadioButton::toggled, this, [this, k](bool on) {
      // A change of choice toggles both buttons, one off and one on; acting on the one switched on
      // loads the settings once.
      if (on) optSettings_Click(k);
    });
  // The pair is created even when the design hides it, so code may read
  // optSettings[1]->isChecked() in any dialog and finds "Use default settings" selected.
  optionPanel_->setVisible(design_.optionPair);
  bar->addWidget(optionPanel_);
  bar->addStretch(1);

  cmdApply = new kelButton(this);
  cmdApply->setObjectName(QStringLiteral("cmdApply"));
  cmdApply->SetStyle(2);
  cmdApply->SetCaption(QStringLiteral("Apply"));
  cmdApply->setFixedSize(ui::Px(1000), ui::Px(375));
  cmdExit = new kelButton(this);
  cmdExit->setObjectName(QStringLiteral("cmdExit"));
  cmdExit->SetStyle(2);
  cmdExit->SetCaption(QStringLiteral("Exit"));
  cmdExit->setFixedSize(ui::Px(1000), ui::Px(375));
  connect(cmdApply, &kelButton::Click, this, [this] { cmdApply_Click(); });
  connect(cmdExit, &kelButton::Click, this, [this] { cmdExit_Click(); });
  bar->addWidget(cmdApply, 0, Qt::AlignBottom);
  bar->addWidget(cmdExit, 0, Qt::AlignBottom);
  main->addLayout(bar);
}

namespace {

// The width a read-out needs for the longest text it shows: its design text and the text of
// every position of its slider.
int LongestReadout(const QLabel& label, const EffectSlider& s) {
  const QFontMetrics m = label.fontMetrics();
  int widest = m.horizontalAdvance(label.text());
  // Both ends of the range are not enough, since the widest text may lie between them: in tenths,
  // position 100 reads "10" but 99 reads "9.9". The format is therefore called for each position
  // while the window is built.
  if (s.format)
    for (int v = s.min; v <= s.max; ++v) widest = std::max(widest, m.horizontalAdvance(s.format(v)));
  const QMargins margins = label.contentsMargins();
  return widest + margins.left() + margins.right() + 2 * label.margin();
}

}  // namespace

// Creates the widgets of row i, records them in sliders_[i] and readouts_[i], and returns the
// holder for the caller to place. The slider and caption start without a parent and are adopted
// when the holder's layout takes them.
QWidget* EffectDialog::BuildSliderRow(const EffectSlider& s, int i, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QString::fromUtf8(s.name));
  // The range must come before the value: a new QSlider spans 0 to 99 and would cut a design
  // position of 150 down to 99. Both come before the connect below, so neither counts as a scroll.
  slider->setRange(s.min, s.max);
  slider->setValue(s.initial);
  slider->setPageStep(5);
  slider->setSingleStep(1);
  slider->setTickPosition(QSlider::TicksBelow);
  // About ten ticks over the range, at least one unit apart: 0 to 200 gives 20, while 0 to 5
  // divides to 0 and is raised to 1.
  slider->setTickInterval(std::max(1, (s.max - s.min) / 10));
  sliders_[i] = slider;
  connect(slider, &QSlider::valueChanged, this, [this, i] { Scrolled(i); });

  QLabel* caption = nullptr;
  if (s.caption) caption = new QLabel(QString::fromUtf8(s.caption));
  QLabel* readout = nullptr;
  if (s.readout) {
    // Made in the window at once, so that it measures its texts in the window's font.
    readout = new QLabel(s.DesignText(), parent);
    readout->setObjectName(QString::fromUtf8(s.readout));
    readout->setMinimumWidth(LongestReadout(*readout, s));
    readouts_[i] = readout;
  }

  QWidget* holder = nullptr;
  // A slider on a page skips the framed group even in the Groups layout and falls through to the
  // plain horizontal row, because its panel already has a frame.
  if (design_.layout == EffectLayout::Groups && s.page < 0) {
    auto* box = new QGroupBox(parent);
    auto* l = new QVBoxLayout(box);
    l->addWidget(slider);
    if (caption) {
      caption->setAlignment(Qt::AlignCenter);
      l->addWidget(caption);
    }
    if (readout) {
      readout->setAlignment(Qt::AlignCenter);
      l->addWidget(readout);
    }
    holder = box;
  } else if (design_.layout == EffectLayout::Stacked) {
    holder = new QWidget(parent);
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    if (caption) l->addWidget(caption);
    l->addWidget(slider);
    if (readout) l->addWidget(readout);
  } else {
    holder = new QWidget(parent);
    auto* l = new QHBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    if (caption) {
      caption->setFixedWidth(ui::Px(1300));
      l->addWidget(caption);
    }
    l->addWidget(slider, 1);
    if (readout) {
      // A fixed width replaces the minimum set above, so the measured width is carried over here;
      // otherwise a long text would be cut off.
      readout->setFixedWidth(std::max(ui::Px(700), readout->minimumWidth()));
      readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      l->addWidget(readout);
    } else if (caption) {
      // Without a read-out the slider would run up to the window's edge.
      l->addSpacing(ui::Px(120));
    }
  }
  return holder;
}

void EffectDialog::Form_Load() {
  // The design size, or what the controls need where this system's fonts are larger.
  const QSize need = layout()->totalSizeHint();
  const QSize design = size();
  // Width and height are chosen separately: a design of 300 x 200 with a need of 320 x 180 becomes
  // 320 x 200. Centring follows because it depends on the final size. A derived dialog that
  // changes its size must do so before calling this method.
  setFixedSize(std::max(design.width(), need.width()), std::max(design.height(), need.height()));
  ui::CentreOnScreen(this);
  bDialogCancelled = true;
}

// Neither argument is used, so this handler does not refuse a close. Positions are stored before
// Closed() runs, and Closed() learns from applied_ whether Apply was clicked.
void EffectDialog::Form_QueryUnload(bool&, int) {
  StoreSettings();
  Closed(applied_);
}

// Applied() has to come last: by default it unloads the window, and the close then hands applied_
// to Closed(). Setting the flags afterwards would report a cancelled dialog.
void EffectDialog::cmdApply_Click() {
  CopyToVariables();
  bDialogCancelled = false;
  applied_ = true;
  Applied();
}

void EffectDialog::Applied() { ui::Unload(this); }

void EffectDialog::cmdExit_Click() {
  bDialogCancelled = true;
  ui::Unload(this);
}

// The index is ignored and the button's state is read instead, so the outcome follows what is
// selected.
void EffectDialog::optSettings_Click(int) { LoadSettings(optSettings[1]->isChecked()); }

// Sliders without a key keep their position, even when the defaults are chosen. Read-outs are not
// rewritten here, because SetPosition() blocks the signal; a dialog that wants them to follow
// calls Scrolled().
void EffectDialog::LoadSettings(bool defaults) {
  for (int i = 0; i < static_cast<int>(design_.sliders.size()); ++i) {
    const EffectSlider& s = design_.sliders[i];
    if (!s.key) continue;
    SetPosition(i, defaults ? s.Default() : ReadStored(s));
  }
  if (design_.copyOnOption) CopyToVariables();
}

// Needs a target on every slider, as the pointer is used without a test. The variable takes the
// value as read and the slider clamps its own copy: a stored 150 on a 0 to 100 slider leaves 150
// in the variable until CopyToVariables() writes 100.
void EffectDialog::LoadIntoVariables(bool defaults) {
  for (int i = 0; i < static_cast<int>(design_.sliders.size()); ++i) {
    const EffectSlider& s = design_.sliders[i];
    *s.target = defaults ? s.Default() : ReadStored(s);
    SetPosition(i, *s.target);
  }
}

void EffectDialog::CopyToVariables() {
  for (int i = 0; i < static_cast<int>(design_.sliders.size()); ++i) {
    const EffectSlider& s = design_.sliders[i];
    // A slider without a target is skipped; its position still reaches the store if it has a key.
    if (!s.target) continue;
    const int v = sliders_[i]->value();
    *s.target = s.convert ? s.convert(v) : v;
  }
}

// Stores raw positions, not the results of convert, so that ReadStored() gets back something a
// slider can be set to.
void EffectDialog::StoreSettings() {
  for (int i = 0; i < static_cast<int>(design_.sliders.size()); ++i) {
    const EffectSlider& s = design_.sliders[i];
    if (s.key) Store(s, QString::number(sliders_[i]->value()));
  }
}

// A read-out without a format keeps its design text however the slider moves.
void EffectDialog::Scrolled(int i) {
  const EffectSlider& s = design_.sliders[i];
  if (readouts_[i] && s.format) readouts_[i]->setText(s.format(sliders_[i]->value()));
}

// Exact, case-sensitive match on the design's names; -1 when there is none, which callers must
// test before indexing.
int EffectDialog::SliderIndex(const QString& name) const {
  for (int i = 0; i < static_cast<int>(design_.sliders.size()); ++i)
    if (name == QLatin1String(design_.sliders[i].name)) return i;
  return -1;
}

QSlider* EffectDialog::Slider(const QString& name) const {
  const int i = SliderIndex(name);
  return i < 0 ? nullptr : sliders_[i];
}

// The search covers all descendants, so it also finds labels that derived dialogs add or move to
// another parent. The result is nullptr for an unknown name.
QLabel* EffectDialog::Label(const QString& name) const { return findChild<QLabel*>(name); }

// An unknown name gives 0, which cannot be told from a slider standing at 0.
int EffectDialog::Position(const QString& name) const {
  const QSlider* s = Slider(name);
  return s ? s->value() : 0;
}

void EffectDialog::SetSlider(const QString& name, int value) {
  const int i = SliderIndex(name);
  if (i >= 0) SetPosition(i, value);
}

// Goes through the virtual Scrolled(), so whatever an override does besides the read-out happens
// here too.
void EffectDialog::ShowPosition(const QString& name) {
  const int i = SliderIndex(name);
  if (i >= 0) Scrolled(i);
}

void EffectDialog::SetPosition(int i, int value) {
  QSlider* s = sliders_[i];
  // The blocker lasts until the method returns and keeps valueChanged from reaching Scrolled().
  // Without it, loading settings would act like a user's move.
  const QSignalBlocker block(s);
  s->setValue(std::clamp(value, s->minimum(), s->maximum()));
}

// The slider's own section comes first, then the dialog's. With neither the result is empty, which
// Store() takes as a sign to write nothing.
QString EffectDialog::SectionOf(const EffectSlider& s) const {
  return QString::fromUtf8(s.section ? s.section : (design_.section ? design_.section : ""));
}

// A missing key yields the fallback text, which passes through the same number parsing as a stored
// one. The result is not yet held to the slider's range; SetPosition() does that.
int EffectDialog::ReadStored(const EffectSlider& s) const {
  return StoredWhole(ReadSetting(kAppSonvia, SectionOf(s), QString::fromUtf8(s.key), s.Fallback()));
}

void EffectDialog::Store(const EffectSlider& s, const QString& text) const {
  const QString section = SectionOf(s);
  if (!section.isEmpty()) WriteSetting(kAppSonvia, section, QString::fromUtf8(s.key), text);
}

QWidget* EffectDialog::CancelButton() { return cmdExit; }
