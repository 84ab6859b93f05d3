/*
 * Adapts the table-driven dialog to single effects. Each constructor fetches its design by name
 * through DialogOf() and, where needed, adds controls to Top() and Bottom() or rearranges rows,
 * which works because the base constructor has already built them. Dialogs with check boxes or
 * radio buttons of their own override the load, copy and store hooks so that this extra state
 * travels with the slider positions. Results land in parameter variables such as lVolumePercent,
 * lNoiseType and bLeveling. Because positions set by code do not trigger Scrolled(), a dialog
 * whose read-out must follow a load calls it itself.
 */
#include "editing/EffectDialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "editing/EffectTable.h"
#include "platform/ui/Twips.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"

namespace {

// Twelve significant digits instead of Qt's default six, which would turn 12345.67 into 12345.7.
// Trailing zeros are dropped, so 1.50 reads "1.5".
QString Numeric(double v) { return QString::number(v, 'g', 12); }

// The sample-rate line of the band-pass and high-pass dialogs; the opener fills Label2.
QLabel* AddRateLine(EffectDialog* d, QVBoxLayout* into) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Currently Loaded file's frequency"), d));
  auto* label2 = new QLabel(d);
  // The name lets Label("Label2") find this label, which stays empty until its text is set.
  label2->setObjectName(QStringLiteral("Label2"));
  row->addWidget(label2);
  row->addStretch(1);
  into->addLayout(row);
  return label2;
}

// Numbers under a slider, each centred under the place the slider's handle takes for it.
class SliderScale : public QWidget {
 public:
  SliderScale(QSlider* slider, const std::vector<int>& values, QWidget* parent)
      : QWidget(parent), slider_(slider), values_(values) {
    int width = 0;
    for (int v : values_) {
      auto* l = new QLabel(QString::number(v), this);
      // The name uses the count before the label is appended, so numbering starts at lblScale(0)
      // and matches the index in values_.
      l->setObjectName(QStringLiteral("lblScale(%1)").arg(labels_.size()));
      l->setAlignment(Qt::AlignCenter);
      l->resize(l->sizeHint());
      // Adding up the label widths plus one average character each gives a minimum width at which
      // the numbers have room side by side.
      width += l->width() + fontMetrics().averageCharWidth();
      labels_.push_back(l);
    }
    setMinimumSize(width, fontMetrics().height() + 2);
    // The slider belongs to another parent and is laid out independently, so its size and position
    // changes have to be watched for the numbers to stay aligned.
    slider_->installEventFilter(this);
  }

 protected:
  void resizeEvent(QResizeEvent*) override { Place(); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == slider_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) Place();
    // The base result is passed on, so the slider still handles the events seen here.
    return QWidget::eventFilter(watched, event);
  }

 private:
  // The handle's centre for the slider's first and last value, in this widget's coordinates.
  double HandleCentre(int value) const {
    // The style option is filled by hand because QSlider keeps its own initialiser protected. This
    // also lets the handle's place be asked for any value without moving the slider.
    QStyleOptionSlider opt;
    opt.initFrom(slider_);
    opt.orientation = slider_->orientation();
    opt.minimum = slider_->minimum();
    opt.maximum = slider_->maximum();
    opt.sliderPosition = opt.sliderValue = value;
    opt.tickPosition = slider_->tickPosition();
    opt.tickInterval = slider_->tickInterval();
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider_);
    // mapTo() needs an ancestor, and the slider is not one of this widget. Mapping both to the
    // shared window and subtracting gives the position in this widget's coordinates.
    const QPoint at = slider_->mapTo(window(), handle.center()) - mapTo(window(), QPoint(0, 0));
    return at.x();
  }

  void Place() {
    const int lo = slider_->minimum(), hi = slider_->maximum();
    // An empty range would divide by zero below.
    if (hi <= lo) return;
    const double first = HandleCentre(lo), last = HandleCentre(hi);
    for (size_t i = 0; i < labels_.size(); ++i) {
      QLabel* l = labels_[i];
      // Linear between the handle's two end positions, not the widget's edges. With a range of 0
      // to 200 and centres at 10 and 210, value 50 lands at 10 + 50 * 200 / 200 = 60, and a label
      // 20 wide starts at 50.
      const double x = first + (values_[i] - lo) * (last - first) / (hi - lo);
      // The clamp keeps the outer numbers inside the widget. The inner max keeps the upper bound
      // from going below 0 when a label is wider than the widget, as std::clamp requires ordered
      // bounds.
      const int left = std::clamp(static_cast<int>(std::lround(x - l->width() / 2.0)), 0, std::max(0, width() - l->width()));
      l->move(left, 0);
    }
  }

  QSlider* slider_;
  // Runs parallel to labels_: entry i is the number shown by label i and fixes its place.
  std::vector<int> values_;
  std::vector<QLabel*> labels_;
};

}  // namespace

// Divides the rate by the slider's value and rounds to two decimals: 44100 / 13 = 3392.307...
// reads "3392.31". Value 0 is answered before the division.
QString BandFrequencyText(const QString& rateText, int value) {
  const double rate = StoredWhole(rateText);
  if (value == 0) return QStringLiteral("0");
  return Numeric(std::nearbyint(rate / value * 100.0) / 100.0);
}

// The unit changes at 1000: 999 reads "999 ms" and 1500 reads "1.5 seconds".
QString SilenceLengthText(int ms) {
  if (ms < 1000) return QString::number(ms) + QStringLiteral(" ms");
  return Numeric(ms / 1000.0) + QStringLiteral(" seconds");
}

// ---- Volume ----

frmVolume::frmVolume() : EffectDialog(DialogOf("Volume")) {
  auto* t1 = new QLabel(QStringLiteral("Increase or decrease the volume by percentage"), this);
  auto* t2 = new QLabel(QStringLiteral("The current volume is 100%"), this);
  Top()->addWidget(t1);
  Top()->addWidget(t2);
  QSlider* slider = Slider(QStringLiteral("sldrVol"));
  // Replaces the tick interval worked out from the range, so that the ticks fall on the numbers 0,
  // 25, ... 200 drawn below.
  slider->setTickInterval(25);
  std::vector<int> marks;
  for (int v = 0; v <= 200; v += 25) marks.push_back(v);
  auto* scale = new SliderScale(slider, marks, this);
  scale->setObjectName(QStringLiteral("picScale"));
  Bottom()->addWidget(scale);
}

// Writes the variable on each move by the user instead of waiting for Apply. The base version is
// not called, so no read-out is rewritten, and SetSlider() does not come through here.
void frmVolume::Scrolled(int i) { lVolumePercent = SliderAt(i)->value(); }

// Apply leaves the variable as the opener or the last move left it.
void frmVolume::CopyToVariables() {}

// Since moves change the variable at once, closing without Apply has to put it back to 100, the
// unchanged volume.
void frmVolume::Closed(bool applied) {
  if (!applied) lVolumePercent = 100;
}

// ---- Fades, flanger, vibrato, delay ----

frmFadeIn::frmFadeIn() : EffectDialog(DialogOf("FadeIn")) {}
frmFadeOut::frmFadeOut() : EffectDialog(DialogOf("FadeOut")) {}
frmFlanger::frmFlanger() : EffectDialog(DialogOf("Flanger")) {}
frmVibrato::frmVibrato() : EffectDialog(DialogOf("Vibrato")) {}

frmDelay::frmDelay() : EffectDialog(DialogOf("Delay")) {
  // The mix slider's ends: the input on the left, the echo on the right.
  if (QWidget* group = Slider(QStringLiteral("sldMixDepth"))->parentWidget()) {
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("Input"), group));
    ends->addStretch(1);
    ends->addWidget(new QLabel(QStringLiteral("Echo"), group));
    // In a framed group the slider is item 0 of the layout, so index 1 puts the two end labels
    // directly beneath it and above the caption.
    if (auto* l = qobject_cast<QVBoxLayout*>(group->layout())) l->insertLayout(1, ends);
  }
}

// ---- Normalize ----

frmNormalize::frmNormalize() : EffectDialog(DialogOf("Normalize")) {
  chkLeveling = new QCheckBox(QStringLiteral("Leveling"), this);
  chkLeveling->setObjectName(QStringLiteral("chkLeveling"));
  chkLeveling->setChecked(true);
  Bottom()->addWidget(chkLeveling);
}

// The check box is not part of the slider table, so it is loaded separately: any stored number but
// 0 ticks it, and a missing key or the defaults clear it.
void frmNormalize::LoadSettings(bool defaults) {
  EffectDialog::LoadSettings(defaults);
  const int leveling =
      defaults ? 0 : StoredWhole(ReadSetting(kAppSonvia, QStringLiteral("Normalize"), QStringLiteral("Leveling"),
                                             QStringLiteral("0")));
  chkLeveling->setChecked(leveling != 0);
}

void frmNormalize::CopyToVariables() {
  EffectDialog::CopyToVariables();
  bLeveling = chkLeveling->isChecked();
}

// Runs on every close, also after Exit, and writes the "1" or "0" that LoadSettings() reads back.
void frmNormalize::StoreSettings() {
  EffectDialog::StoreSettings();
  WriteSetting(kAppSonvia, QStringLiteral("Normalize"), QStringLiteral("Leveling"),
               chkLeveling->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- Filters ----

frmNotch::frmNotch() : EffectDialog(DialogOf("Notch")) {}
frmLowPass::frmLowPass() : EffectDialog(DialogOf("LowPass")) {}
frmLowShelf::frmLowShelf() : EffectDialog(DialogOf("LowShelf")) {}
frmHighShelf::frmHighShelf() : EffectDialog(DialogOf("HighShelf")) {}

frmHighPass::frmHighPass() : EffectDialog(DialogOf("HiPass")) { Label2 = AddRateLine(this, Top()); }

frmBandPass::frmBandPass() : EffectDialog(DialogOf("BandPass")) { Label2 = AddRateLine(this, Top()); }

// Opening also puts the defaults into the variables, since LoadSettings() here goes through
// LoadIntoVariables(). The read-outs are left as they are.
void frmBandPass::Form_Load() {
  EffectDialog::Form_Load();
  LoadSettings(true);
}

void frmBandPass::Scrolled(int i) {
  // The first read-out depends on the rate shown in Label2 as well as the position, and a
  // ReadoutFormat receives just the position, so it is computed here.
  if (i == 0)
    ReadoutAt(0)->setText(BandFrequencyText(Label2->text(), SliderAt(0)->value()));
  else
    EffectDialog::Scrolled(i);
}

void frmBandPass::LoadSettings(bool defaults) { LoadIntoVariables(defaults); }

// Copies the positions into the variables on every close, so they follow the sliders after Exit as
// well as after Apply.
void frmBandPass::StoreSettings() {
  CopyToVariables();
  EffectDialog::StoreSettings();
}

// ---- Amplifier ----

frmAmplifier::frmAmplifier() : EffectDialog(DialogOf("Amplify")) {
  pnlCompExp = new QFrame(this);
  pnlCompExp->setObjectName(QStringLiteral("pnlCompExp"));
  pnlCompExp->setFrameShape(QFrame::StyledPanel);
  auto* l = new QVBoxLayout(pnlCompExp);
  l->addWidget(new QLabel(QStringLiteral("Amplifier type"), pnlCompExp));
  auto* row = new QHBoxLayout;
  const char* texts[2] = {"Compressor", "Expander"};
  for (int k = 0; k < 2; ++k) {
    optAmp[k] = new QRadioButton(QString::fromUtf8(texts[k]), pnlCompExp);
    optAmp[k]->setObjectName(QStringLiteral("optAmp(%1)").arg(k));
    row->addWidget(optAmp[k]);
  }
  l->addLayout(row);
  ExclusiveGroup(this, {optAmp[0], optAmp[1]});
  // Checked before the connect, because optAmp_Click() uses pnlCompress and pnlExpander, which are
  // not set until the end of this constructor.
  optAmp[0]->setChecked(true);
  for (int k = 0; k < 2; ++k)
    connect(optAmp[k], &QRadioButton::toggled, this, [this, k](bool on) {
      if (on) optAmp_Click(k);
    });
  Top()->addWidget(pnlCompExp);
  pnlCompress = Page(0);
  pnlExpander = Page(1);
  pnlCompress->setObjectName(QStringLiteral("pnlCompress"));
  pnlExpander->setObjectName(QStringLiteral("pnlExpander"));
}

void frmAmplifier::Form_Load() {
  // Must precede the base call, which reads the current size as the design size and may enlarge
  // it.
  setFixedHeight(ui::Px(4400 + (lCaptionHeight - lDesignCaptionHeight)));
  EffectDialog::Form_Load();
  // The constructor left button 0 checked, so this toggles the pair and runs
  // LoadAmplifierSettings(), which brings up the expander panel with its positions.
  optAmp[1]->setChecked(true);
}

void frmAmplifier::optAmp_Click(int) { LoadAmplifierSettings(); }

void frmAmplifier::LoadSettings(bool) { LoadAmplifierSettings(); }

// Both radio pairs lead here, because the outcome depends on both. The defaults are set for the
// visible panel's sliders alone, while the stored positions are loaded for both panels.
void frmAmplifier::LoadAmplifierSettings() {
  const int mode = optAmp[1]->isChecked() ? 1 : 0;
  pnlExpander->setVisible(mode == 1);
  pnlCompress->setVisible(mode == 0);
  const auto& s = Design().sliders;
  const int n = static_cast<int>(s.size());
  if (optSettings[1]->isChecked()) {
    for (int i = 0; i < n; ++i)
      if (s[i].page == mode) SetPosition(i, s[i].Default());
  } else {
    for (int page : {1, 0})
      for (int i = 0; i < n; ++i)
        if (s[i].page == page) SetPosition(i, ReadStored(s[i]));
  }
}

// Writes the variables of the chosen type's sliders; those of the other type keep their values.
// Each slider on a page needs a target, as it is not tested.
void frmAmplifier::CopyToVariables() {
  const int mode = optAmp[0]->isChecked() ? 0 : 1;
  lAmpType = mode;
  const auto& s = Design().sliders;
  for (int i = 0; i < static_cast<int>(s.size()); ++i)
    if (s[i].page == mode) *s[i].target = SliderAt(i)->value();
}

// Unlike Apply, this stores both panels whichever is visible, so each slider on a page needs a
// key.
void frmAmplifier::StoreSettings() {
  const auto& s = Design().sliders;
  for (int page : {1, 0})
    for (int i = 0; i < static_cast<int>(s.size()); ++i)
      if (s[i].page == page) Store(s[i], QString::number(SliderAt(i)->value()));
}

// ---- Noise ----

frmNoise::frmNoise() : EffectDialog(DialogOf("AddNoise")) {
  auto* row = new QHBoxLayout;
  auto* col = new QVBoxLayout;
  const char* texts[2] = {"Gaussian noise", "White noise"};
  for (int k = 0; k < 2; ++k) {
    optNoise[k] = new QRadioButton(QString::fromUtf8(texts[k]), this);
    optNoise[k]->setObjectName(QStringLiteral("optNoise(%1)").arg(k));
    col->addWidget(optNoise[k]);
  }
  ExclusiveGroup(this, {optNoise[0], optNoise[1]});
  optNoise[0]->setChecked(true);
  // The noise types stand left of the slider with its caption.
  QWidget* slider = Slider(QStringLiteral("sldNoise"))->parentWidget();
  QWidget* area = slider->parentWidget();
  // The slider's holder leaves the area's layout before it joins the new row, so that it is not
  // managed by two layouts at once.
  area->layout()->removeWidget(slider);
  col->addStretch(1);
  row->addLayout(col);
  row->addSpacing(ui::Px(120));
  row->addWidget(slider, 1);
  // The cast holds because Build() gives the area either a QHBoxLayout or a QVBoxLayout, both of
  // them QBoxLayouts.
  static_cast<QBoxLayout*>(area->layout())->addLayout(row);
}

void frmNoise::LoadSettings(bool defaults) {
  const EffectSlider& s = Design().sliders[0];
  SetPosition(0, defaults ? s.Default() : ReadStored(s));
  lNoiseType = defaults ? 1
                        : StoredWhole(ReadSetting(kAppSonvia, QStringLiteral("Noise"), QStringLiteral("NoiseType"),
                                                  QStringLiteral("1")));
  // Calls the base version on purpose: this class's override would set lNoiseType from radio
  // buttons that are not yet updated. With 2 just read and button 0 still checked, it would go
  // back to 1.
  EffectDialog::CopyToVariables();
  // Type 1 selects button 0, and any other number selects button 1.
  optNoise[lNoiseType == 1 ? 0 : 1]->setChecked(true);
}

void frmNoise::CopyToVariables() {
  EffectDialog::CopyToVariables();
  lNoiseType = optNoise[0]->isChecked() ? 1 : 2;
}

void frmNoise::StoreSettings() {
  EffectDialog::StoreSettings();
  // Writes the variable, not the radio buttons, so a type picked on screen is stored once Apply
  // has copied it.
  WriteSetting(kAppSonvia, QStringLiteral("Noise"), QStringLiteral("NoiseType"), QString::number(lNoiseType));
}

// ---- Remove silence, insert silence, mix, pitch, resample ----

frmRemoveSilence::frmRemoveSilence() : EffectDialog(DialogOf("RemoveSilence")) {}

void frmRemoveSilence::LoadSettings(bool defaults) { LoadIntoVariables(defaults); }

frmSilence::frmSilence() : EffectDialog(DialogOf("InsSilence")) {
  pnlInsSilence = Page(0);
  pnlInsSilence->setObjectName(QStringLiteral("pnlInsSilence"));
  pnlInsSilence->hide();
}

void frmSilence::LoadSettings(bool defaults) {
  EffectDialog::LoadSettings(defaults);
  // Loading moves the slider with its signal blocked, so the read-out is brought up to date here.
  Scrolled(0);
}

frmMix::frmMix() : EffectDialog(DialogOf("Mix")) {
  auto* row = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("Percentage of Selection"), this));
  // Each share's read-out under its caption, the selection's on the left.
  QLabel* selected = ReadoutAt(0);
  if (QLayout* holder = selected->parentWidget()->layout()) holder->removeWidget(selected);
  // The label changes parent but remains the object in ReadoutAt(0), so the base Scrolled() goes
  // on updating it in its new place.
  selected->setParent(this);
  left->addWidget(selected);
  right->addWidget(new QLabel(QStringLiteral("Percentage of Secondary"), this));
  auto* secondary = new QLabel(QStringLiteral("50 %"), this);
  secondary->setObjectName(QStringLiteral("lblSecondary"));
  right->addWidget(secondary);
  row->addLayout(left);
  row->addStretch(1);
  row->addLayout(right);
  Bottom()->addLayout(row);
}

// The two shares add up to 100, so position 30 shows 70 for the secondary.
void frmMix::Scrolled(int i) {
  EffectDialog::Scrolled(i);
  Label(QStringLiteral("lblSecondary"))->setText(QString::number(100 - SliderAt(0)->value()));
}

void frmMix::CopyToVariables() {
  EffectDialog::CopyToVariables();
  // Taken after the base copy, so that the difference uses the variable as Apply leaves it: 30
  // gives 70.
  lMixSecondaryPercent = 100 - lMixSelectionPercent;
}

frmPitch::frmPitch() : EffectDialog(DialogOf("Pitch")) {}
frmResample::frmResample() : EffectDialog(DialogOf("Resample")) {}
