/*
 * Runs the envelope, chorus and trim effects straight from their own dialogs. Applied() drives
 * each run: it locks the window, calls the dialog's ApplyEffect(), marks the document modified on
 * result 0 and unloads the window. The envelope builds a gain curve from factor_, while the other
 * two read their sliders through Positions() and run their engine record by key. TakeRange() has
 * to come before lRangeStart and lRangeEnd are read, and a constructor has to call
 * AddWorkingLabel() because Applied() uses lblWorking unchecked.
 */
#include "editing/SelfApplyingDialogs.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "editing/EffectTable.h"
#include "platform/audio/effects/EffectParams.h"
#include "platform/os/MousePointer.h"
#include "platform/os/Numeric.h"
#include "platform/ui/Twips.h"
#include "platform/ui/AudioEditor2.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"

// Adds half a sine arch to factor, so the curve starts and ends near factor and peaks near factor
// + 1: n = 2 with factor 0.5 gives about 0.5, 1.5, 0.5. Both ends are included, hence n + 1
// values; n <= 0 gives a single value and avoids dividing by zero.
std::vector<float> EnvelopeGains(int32_t n, double factor) {
  if (n <= 0) return {static_cast<float>(factor)};
  std::vector<float> gains(static_cast<size_t>(n) + 1);
  for (int32_t i = 0; i <= n; ++i) gains[i] = static_cast<float>(std::sin(i * 3.1416 / n) + factor);
  return gains;
}

// Five per slider step: 7 gives 35. The rounding matters because the product may land a hair under
// the whole number, and the cast alone would then cut it to the one below.
int ChorusDelayRate(int slider) { return static_cast<int>(std::nearbyint(slider / 20.0 * 100.0)); }

// ---- Shared steps ----

void SelfApplyingDialog::AddWorkingLabel() {
  lblWorking = new QLabel(QStringLiteral("Working..."), this);
  lblWorking->setObjectName(QStringLiteral("lblWorking"));
  lblWorking->hide();
  Bottom()->addWidget(lblWorking);
}

// Without a selection the whole document becomes the selection, in the editor as well as in the
// two fields, and it is not dropped again here. Without a frame the fields keep their former
// values.
void SelfApplyingDialog::TakeRange() {
  app::FrameServices* frame = app::Frame();
  if (!frame) return;
  ui::IEditorData* data = frame->Editor()->Data();
  if (data->Selected()) {
    lRangeStart = data->SelectionStart();
    lRangeEnd = data->SelectionEnd();
  } else {
    lRangeStart = 0;
    lRangeEnd = data->TotalSamples();
    data->SetSelected(true);
    data->SetSelectionStart(0);
    data->SetSelectionEnd(data->TotalSamples());
  }
}

// Places each value by the slider's param, not by slider order. A parameter that no slider fills
// stays 0 for the caller to set, as frmTrim does; an unknown record gives an empty list.
std::vector<double> SelfApplyingDialog::Positions(const EffectDescription& effect) const {
  const audio::effects::EffectParams* e = EngineOf(effect.operation);
  std::vector<double> values(e ? e->count : 0, 0.0);
  const auto& sliders = Design().sliders;
  for (int i = 0; i < static_cast<int>(sliders.size()); ++i) {
    const EffectSlider& s = sliders[i];
    if (s.param < 0 || s.param >= static_cast<int>(values.size())) continue;
    const int position = SliderAt(i)->value();
    values[s.param] = s.convert ? s.convert(position) : position;
  }
  return values;
}

void SelfApplyingDialog::Applied() {
  os::SetScreenMousePointer(os::vbArrowHourglass);
  // Disabled so that no second Apply can start from this window should events be handled during
  // the run.
  setEnabled(false);
  lblWorking->show();
  const int32_t result = ApplyEffect();
  setEnabled(true);
  os::SetScreenMousePointer(os::vbDefault);
  lblWorking->hide();
  // The document changed: an exit now asks before the change is lost.
  if (result == 0) bModified = true;
  // The window goes whatever the result was; a failed run differs only in leaving bModified alone.
  ui::Unload(this);
}

namespace {

ui::IEditorEffects* Effects() {
  app::FrameServices* frame = app::Frame();
  return frame ? frame->Editor()->Effects() : nullptr;
}

// Nonzero, so Applied() does not mark the document modified when no effect could run.
constexpr int32_t kNoEditor = -1;

// ---- Envelope geometry, twips ----
constexpr int kScaleWidth = 3450;
constexpr int kScaleHeight = 780;
constexpr int kLabelWidth = 330;
constexpr int kLabelTop = 420;
constexpr int kLabelStep = 375;
constexpr int kFirstLabel = 120;
constexpr int kThumbWidth = 225;
constexpr int kThumbHeight = 300;
constexpr int kThumbTop = 60;
constexpr int kUnchoosable = 6;  // "1"
const char* const kLabelTexts[9] = {"-2", "-1.5", "-1", "-.5", "0", ".5", "1", "1.5", "2"};

const QColor kChosen(0xFF, 0x80, 0x80);
const QColor kOther(0x80, 0xFF, 0x80);
const QColor kGrey(0xC0, 0xC0, 0xC0);

}  // namespace

// ---- Envelope ----

double frmEnvelope::LabelValue(int index) { return -2.0 + 0.5 * index; }
// Labels are 330 wide at steps of 375, which leaves gaps of 45. Label 8 starts at 120 + 8 * 375 =
// 3120 and ends at 3450, exactly kScaleWidth.
int frmEnvelope::LabelLeft(int index) { return kFirstLabel + kLabelStep * index; }

frmEnvelope::frmEnvelope() : SelfApplyingDialog(DialogOf("AudioEnvelope")) {
  picScale = new QFrame(this);
  picScale->setObjectName(QStringLiteral("picScale"));
  picScale->setFixedSize(ui::Px(kScaleWidth), ui::Px(kScaleHeight));
  Top()->addWidget(picScale);
  // The line the labels stand on.
  auto* line = new QFrame(picScale);
  line->setFrameShape(QFrame::HLine);
  ui::MoveTwips(line, kFirstLabel, kLabelTop - 60, LabelLeft(8) + kLabelWidth - kFirstLabel, 30);
  for (int k = 0; k < kLabels; ++k) {
    auto* l = new QLabel(QString::fromUtf8(kLabelTexts[k]), picScale);
    l->setObjectName(QStringLiteral("lblVal(%1)").arg(k));
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    ui::MoveTwips(l, LabelLeft(k), kLabelTop, kLabelWidth, 255);
    // QLabel has no clicked signal, so eventFilter() turns mouse releases into lblVal_Click().
    l->installEventFilter(this);
    lblVal[k] = l;
  }
  imgSplitter = new QLabel(picScale);
  imgSplitter->setObjectName(QStringLiteral("imgSplitter"));
  QPixmap thumb(ui::Px(kThumbWidth), ui::Px(kThumbHeight));
  thumb.fill(Qt::transparent);
  {
    QPainter p(&thumb);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(palette().color(QPalette::WindowText));
    const double w = thumb.width(), h = thumb.height();
    const QPointF tri[3] = {{0, 0}, {w, 0}, {w / 2, h}};
    p.drawPolygon(tri, 3);
  }
  imgSplitter->setPixmap(thumb);
  imgSplitter->setCursor(Qt::SizeHorCursor);
  imgSplitter->installEventFilter(this);
  AddWorkingLabel();
  // Has to come last: Choose() moves imgSplitter and recolours every label, so all of them must
  // exist by now.
  Choose(2);
}

void frmEnvelope::SetThumbLeft(int twips) {
  thumbLeft_ = twips;
  ui::MoveTwips(imgSplitter, thumbLeft_, kThumbTop, kThumbWidth, kThumbHeight);
}

void frmEnvelope::Choose(int index) {
  // The offset of 75 puts the thumb inside the span imgSplitter_MouseUp() tests for the same
  // label: index 2 starts at 870, the thumb goes to 945, and the next label starts at 1245. A
  // press and release without a move therefore chooses the same label again.
  SetThumbLeft(LabelLeft(index) + 75);
  factor_ = LabelValue(index);
  for (int k = 0; k < kLabels; ++k) {
    QPalette pal = lblVal[k]->palette();
    pal.setColor(QPalette::Window, k == kUnchoosable ? kGrey : (k == index ? kChosen : kOther));
    lblVal[k]->setPalette(pal);
    lblVal[k]->setFrameShape(k == index ? QFrame::Box : QFrame::NoFrame);
  }
}

void frmEnvelope::lblVal_Click(int Index) {
  if (Index < 0 || Index >= kLabels || Index == kUnchoosable) return;
  Choose(Index);
}

void frmEnvelope::imgSplitter_MouseDown() { dragging_ = true; }

void frmEnvelope::imgSplitter_MouseMove(int x) {
  if (!dragging_) return;
  // x is measured from the thumb's own left edge, so the current left is added back; 112 is half
  // the thumb's width and keeps its middle under the pointer.
  int left = thumbLeft_ - 112 + x;
  if (left < 135) left = 135;
  // The thumb is set to 3450 - (112 + 195) = 3143, still right of label 8's edge at 3120, so the
  // last label can be reached by dragging.
  if (left > kScaleWidth - 195) left = kScaleWidth - (kThumbWidth / 2 + 195);
  SetThumbLeft(left);
}

// Snaps to the label whose span holds the thumb's left edge: 1300 lies between 1245 and 1620 and
// chooses label 3, factor -0.5. Over label 6 lblVal_Click() refuses, and factor_ stays as it was.
void frmEnvelope::imgSplitter_MouseUp() {
  dragging_ = false;
  const int x = thumbLeft_;
  int chosen = -1;
  if (x > 0 && x < LabelLeft(1)) chosen = 0;
  for (int k = 1; k <= 7; ++k)
    if (x > LabelLeft(k) && x < LabelLeft(k + 1)) chosen = k;
  if (x > LabelLeft(8)) chosen = 8;
  if (chosen >= 0) lblVal_Click(chosen);
}

bool frmEnvelope::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgSplitter) {
    // The pointer is used only in the mouse cases below, where the event really is a QMouseEvent.
    auto* me = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (me->button() == Qt::LeftButton) imgSplitter_MouseDown();
        return true;
      case QEvent::MouseMove:
        imgSplitter_MouseMove(static_cast<int>(ui::Twips(static_cast<int>(me->position().x()))));
        return true;
      case QEvent::MouseButtonRelease:
        if (me->button() == Qt::LeftButton) imgSplitter_MouseUp();
        return true;
      default:
        break;
    }
  } else if (event->type() == QEvent::MouseButtonRelease) {
    for (int k = 0; k < kLabels; ++k)
      if (watched == lblVal[k]) {
        lblVal_Click(k);
        return true;
      }
  }
  return SelfApplyingDialog::eventFilter(watched, event);
}

void frmEnvelope::LoadSettings(bool defaults) {
  int index = 2;
  if (!defaults) {
    const double stored = os::NumericValue(
        ReadSetting(kAppSonvia, QStringLiteral("Envelope"), QStringLiteral("EnvelopeAmpFactor"), QStringLiteral("-1")));
    // Exact comparison works because multiples of 0.5 have exact binary forms and StoreSettings()
    // writes them as short decimals. A stored value that matches no choosable label, 1 included,
    // leaves index 2, which is -1.
    for (int k = 0; k < kLabels; ++k)
      if (k != kUnchoosable && LabelValue(k) == stored) index = k;
  }
  Choose(index);
}

void frmEnvelope::StoreSettings() {
  WriteSetting(kAppSonvia, QStringLiteral("Envelope"), QStringLiteral("EnvelopeAmpFactor"), QString::number(factor_));
}

int32_t frmEnvelope::ApplyEffect() {
  ui::IEditorEffects* fx = Effects();
  if (!fx) return kNoEditor;
  // Sets the range the next line measures; it runs only once an editor is known, so a failed call
  // leaves the selection untouched.
  TakeRange();
  return fx->Envelope(EnvelopeGains(lRangeEnd - lRangeStart, factor_));
}

// ---- Chorus ----

frmChorus::frmChorus() : SelfApplyingDialog(DialogOf("Chorus")) { AddWorkingLabel(); }

int32_t frmChorus::ApplyEffect() {
  ui::IEditorEffects* fx = Effects();
  if (!fx) return kNoEditor;
  // Called for its effect on the selection; the range fields are not read here.
  TakeRange();
  const EffectDescription& chorus = *FindEffectKey(QStringLiteral("Chorus"));
  return RunOperation(chorus.operation, *fx, Positions(chorus));
}

// ---- Trim ----

frmTrim::frmTrim() : SelfApplyingDialog(DialogOf("Trim")) {
  auto* row = new QHBoxLayout;
  const char* texts[3] = {"Trim Left", "Trim Right", "Trim Both"};
  for (int k = 0; k < 3; ++k) {
    optTrimParam[k] = new QRadioButton(QString::fromUtf8(texts[k]), this);
    optTrimParam[k]->setObjectName(QStringLiteral("optTrimParam(%1)").arg(k));
    row->addWidget(optTrimParam[k]);
  }
  ExclusiveGroup(this, {optTrimParam[0], optTrimParam[1], optTrimParam[2]});
  optTrimParam[2]->setChecked(true);
  Bottom()->addLayout(row);
  AddWorkingLabel();
}

void frmTrim::LoadSettings(bool defaults) {
  EffectDialog::LoadSettings(defaults);
  int option = 2;
  if (!defaults)
    option = StoredWhole(ReadSetting(kAppSonvia, QStringLiteral("Trim"), QStringLiteral("Option"), QStringLiteral("2")));
  // Checked before it is used as an index, since the stored setting may hold any number.
  if (option < 0 || option > 2) option = 2;
  optTrimParam[option]->setChecked(true);
}

// Writes the index of the checked button under the key LoadSettings() reads; 2 stands in if none
// is checked.
void frmTrim::StoreSettings() {
  EffectDialog::StoreSettings();
  int option = 2;
  for (int k = 0; k < 3; ++k)
    if (optTrimParam[k]->isChecked()) option = k;
  WriteSetting(kAppSonvia, QStringLiteral("Trim"), QStringLiteral("Option"), QString::number(option));
}

int32_t frmTrim::ApplyEffect() {
  ui::IEditorEffects* fx = Effects();
  if (!fx) return kNoEditor;
  const EffectDescription& trim = *FindEffectKey(QStringLiteral("Trim"));
  std::vector<double> values = Positions(trim);
  // The third value comes from the option buttons, not a slider: "Trim Left" gives 0, "Trim Right"
  // 1, "Trim Both" 2. The record must therefore take at least three parameters, as Positions()
  // sizes the list by its count.
  values[2] = 2;
  for (int k = 0; k < 3; ++k)
    if (optTrimParam[k]->isChecked()) values[2] = k;
  return RunOperation(trim.operation, *fx, values);
}
