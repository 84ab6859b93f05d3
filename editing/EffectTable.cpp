#include "editing/EffectTable.h"

#include <QLabel>
#include <cmath>

#include "editing/EffectDialogs.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Forms.h"
#include "app/modGlobals.h"

namespace {

using ui::IEditorEffects;
using Values = std::vector<double>;

float F(const Values& v, size_t i) { return static_cast<float>(v[i]); }

// ---- Operations ----

const EffectOperation kOperations[] = {
    {"Invert", "Effect", 0, -1, [](IEditorEffects& fx, const Values&) { return fx.Invert(); }},
    {"Amplify", "Effect", 1, -1, [](IEditorEffects& fx, const Values& v) { return fx.Amplify(F(v, 0)); }, "Volume"},
    {"Normalize", "Effect", 2, 1,
     [](IEditorEffects& fx, const Values& v) { return fx.Normalize(F(v, 0), v[1] != 0); }},
    {"Flanger", "Effect", 6, -1,
     [](IEditorEffects& fx, const Values& v) {
       return fx.Flanger(F(v, 0), F(v, 1), F(v, 2), F(v, 3), F(v, 4), F(v, 5));
     }},
    {"Vibrato", "Effect", 3, -1,
     [](IEditorEffects& fx, const Values& v) { return fx.Vibrato(F(v, 0), F(v, 1), F(v, 2)); }},
    {"Delay", "Effect", 3, -1, [](IEditorEffects& fx, const Values& v) { return fx.Delay(F(v, 0), F(v, 1), F(v, 2)); }},
    {"Notch Filter", "Filter", 2, -1, [](IEditorEffects& fx, const Values& v) { return fx.Notch(F(v, 0), F(v, 1)); },
     "Notch"},
    {"Band Pass Filter", "Filter", 2, -1,
     [](IEditorEffects& fx, const Values& v) { return fx.BandPass(F(v, 0), F(v, 1)); }},
    {"High Pass Filter", "Filter", 2, -1,
     [](IEditorEffects& fx, const Values& v) { return fx.HighPass(F(v, 0), F(v, 1)); }},
    {"Low Pass Filter", "Filter", 2, -1,
     [](IEditorEffects& fx, const Values& v) { return fx.LowPass(F(v, 0), F(v, 1)); }},
    {"Low Shelf Filter", "Filter", 3, -1,
     [](IEditorEffects& fx, const Values& v) { return fx.LowShelf(F(v, 0), F(v, 1), F(v, 2)); }},
    {"High Shelf Filter", "Filter", 3, -1,
     [](IEditorEffects& fx, const Values& v) { return fx.HighShelf(F(v, 0), F(v, 1), F(v, 2)); }, "HighShelfFilter"},
    {"Pitch Shift", "Effect", 1, -1, [](IEditorEffects& fx, const Values& v) { return fx.PitchShift(F(v, 0)); }},
};

// ---- Presets and dialogs ----

// Shows a loaded dialog modally; true when it was applied.
bool Applied(QWidget* owner, QWidget& dialog) {
  ui::ShowModal(&dialog, owner);
  return !bDialogCancelled;
}

// Writes a variable's preset into the slider of the same name.
void Preset(EffectDialog& d, const char* slider, int32_t value) { d.SetSlider(QString::fromLatin1(slider), value); }

QString WholeRate(double rate) { return QString::number(static_cast<int64_t>(rate)); }

const EffectKey kKeys[] = {
    {"Invert", "Invert", nullptr, [](double) { return Values{}; }},
    {"Volume", "Amplify",
     [](QWidget* owner, double) {
       auto& d = ui::Load<frmVolume>();
       lVolumePercent = 100;
       return Applied(owner, d);
     },
     [](double) { return Values{double(lVolumePercent)}; }},
    {"Normalize", "Normalize",
     [](QWidget* owner, double) {
       lNormalizePercent = 80;
       return Applied(owner, ui::Load<frmNormalize>());
     },
     [](double) { return Values{double(lNormalizePercent), bLeveling ? 1.0 : 0.0}; }},
    {"Flanger", "Flanger",
     [](QWidget* owner, double) {
       lDelayRate = 50;
       auto& d = ui::Load<frmFlanger>();
       Preset(d, "sldDelayRate", lDelayRate);
       lMixDepth = 30;
       Preset(d, "sldMixDepth", lMixDepth);
       lFeedbackGain = 10;
       Preset(d, "sldFeedbackGain", lFeedbackGain);
       lSweepDepth = 50;
       Preset(d, "sldSweepDepth", lSweepDepth);
       lSweepRate = 5;
       Preset(d, "sldSweepRate", lSweepRate);
       lSweepPhase = 0;
       Preset(d, "sldSweepPhase", lSweepPhase);
       return Applied(owner, d);
     },
     [](double) {
       return Values{double(lDelayRate),  double(lMixDepth),  double(lFeedbackGain),
                     double(lSweepDepth), double(lSweepRate), double(lSweepPhase)};
     }},
    {"Vibrato", "Vibrato",
     [](QWidget* owner, double) {
       lSweepDepth = 25;
       lSweepFrequency = 3;
       lSweepPhase = 0;
       return Applied(owner, ui::Load<frmVibrato>());
     },
     [](double) { return Values{double(lSweepDepth), double(lSweepFrequency), double(lSweepPhase)}; }},
    {"Delay", "Delay",
     [](QWidget* owner, double) {
       lDelayTime = 120;
       lMixDepth = 50;
       lFeedbackGain = 10;
       auto& d = ui::Load<frmDelay>();
       Preset(d, "sldDelayTime", lDelayTime);
       Preset(d, "sldMixDepth", lMixDepth);
       Preset(d, "sldFeedbackGain", lFeedbackGain);
       return Applied(owner, d);
     },
     [](double) { return Values{double(lDelayTime), double(lMixDepth), double(lFeedbackGain)}; }},
    {"Notch", "Notch Filter",
     [](QWidget* owner, double) {
       lFrequencyPercent = 85;
       lSteepness = 10;
       return Applied(owner, ui::Load<frmNotch>());
     },
     [](double rate) { return Values{rate / 100 + lFrequencyPercent, double(lSteepness + 100)}; }},
    {"BandPass", "Band Pass Filter",
     [](QWidget* owner, double rate) {
       lSteepness = 100;
       auto& d = ui::Load<frmBandPass>();
       Preset(d, "sldSteepness", lSteepness);
       lFrequencyPercent = 200;
       Preset(d, "sldFrequencyPercent", lFrequencyPercent);
       d.Label2->setText(WholeRate(rate));
       d.Label(QStringLiteral("lblFrequencyPercent"))
           ->setText(QString::number(std::nearbyint(rate / d.Position(QStringLiteral("sldFrequencyPercent"))), 'f', 0));
       return Applied(owner, d);
     },
     [](double rate) { return Values{rate / lFrequencyPercent, double(lSteepness)}; }},
    {"HiPass", "High Pass Filter",
     [](QWidget* owner, double rate) {
       lSteepness = 100;
       lFrequencyPercent = 50;
       auto& d = ui::Load<frmHighPass>();
       Preset(d, "sldSteepness", 100);
       Preset(d, "sldFrequencyPercent", 50);
       d.Label2->setText(WholeRate(rate));
       return Applied(owner, d);
     },
     [](double rate) { return Values{rate / lFrequencyPercent, double(lSteepness)}; }},
    {"LowPass", "Low Pass Filter",
     [](QWidget* owner, double) {
       lSteepness = 50;
       lFrequencyPercent = 50;
       return Applied(owner, ui::Load<frmLowPass>());
     },
     [](double rate) { return Values{rate / 100 + lFrequencyPercent, double(lSteepness + 100)}; }},
    {"LowShelf", "Low Shelf Filter",
     [](QWidget* owner, double) {
       lShelfGain = 0;
       lSteepness = 100;
       lShelfFrequency = 100;
       return Applied(owner, ui::Load<frmLowShelf>());
     },
     [](double rate) { return Values{rate / 100 + lShelfFrequency, double(lShelfGain), double(lSteepness)}; }},
    {"HighShelf", "High Shelf Filter",
     [](QWidget* owner, double) {
       lSteepness = 100;
       auto& d = ui::Load<frmHighShelf>();
       Preset(d, "sldSteepness", lSteepness);
       lShelfGain = -10;
       Preset(d, "sldGain", lShelfGain);
       lShelfFrequency = 100;
       return Applied(owner, d);
     },
     [](double rate) { return Values{rate / lShelfFrequency, double(lShelfGain), double(lSteepness)}; }},
};

// The digits of a decimal cell: sign, whole part, fraction; false when the text is no such
// number.
bool SplitDecimal(const QString& text, bool& negative, QString& whole, QString& fraction) {
  const QString t = text.trimmed();
  int i = 0;
  negative = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
  const int wholeStart = i;
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
  whole = t.mid(wholeStart, i - wholeStart);
  fraction.clear();
  if (i < t.size() && t[i] == u'.') {
    const int fractionStart = ++i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
    fraction = t.mid(fractionStart, i - fractionStart);
  }
  return i == t.size() && !(whole.isEmpty() && fraction.isEmpty());
}

}  // namespace

const EffectOperation* FindOperation(const QString& name) {
  for (const EffectOperation& op : kOperations)
    if (name == QLatin1String(op.name) || (op.alias && name == QLatin1String(op.alias))) return &op;
  return nullptr;
}

const EffectKey* FindEffectKey(const QString& key) {
  for (const EffectKey& k : kKeys)
    if (key == QLatin1String(k.key)) return &k;
  return nullptr;
}

int32_t RunOperation(const EffectOperation& op, IEditorEffects& fx, const std::vector<double>& values) {
  if (static_cast<int>(values.size()) < op.params) return ui::kEditorFailed;
  return op.call(fx, values);
}

QString ValueText(const EffectOperation& op, int param, double value) {
  if (param == op.truthParam) return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
  if (value == 0) return QStringLiteral("0");  // never "-0"
  return QString::number(value, 'g', 15);
}

std::optional<double> CellNumber(const QString& text) {
  bool negative = false;
  QString whole, fraction;
  if (!SplitDecimal(text, negative, whole, fraction)) return std::nullopt;
  // Leading zeros say nothing; more than ten digits cannot fit.
  while (whole.size() > 1 && whole[0] == u'0') whole.remove(0, 1);
  if (whole.size() > 10) return std::nullopt;
  int64_t n = whole.isEmpty() ? 0 : whole.toLongLong();
  if (!fraction.isEmpty()) {
    const QChar first = fraction[0];
    bool restNonZero = false;
    for (int i = 1; i < fraction.size(); ++i) restNonZero = restNonZero || fraction[i] != u'0';
    if (first > u'5' || (first == u'5' && (restNonZero || n % 2 == 1))) ++n;
  }
  if (n > 2147483648LL) return std::nullopt;
  return static_cast<double>(negative ? -n : n);
}

std::optional<bool> CellTruth(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  bool negative = false;
  QString whole, fraction;
  if (!SplitDecimal(t, negative, whole, fraction)) return std::nullopt;
  for (const QChar c : whole + fraction)
    if (c != u'0') return true;
  return false;
}
