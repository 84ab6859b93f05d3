#include "editing/EffectTable.h"

#include "platform/audio/effects/EffectParams.h"
#include "platform/ui/AudioEditor2.h"

namespace {

using ui::IEditorEffects;
using Values = std::vector<double>;

float F(const Values& v, size_t i) { return static_cast<float>(v[i]); }

// ---- Operations ----

namespace ep = audio::effects::params;

const EffectOperation kOperations[] = {
    {"Invert", "Effect", &ep::kInvert, [](IEditorEffects& fx, const Values&) { return fx.Invert(); }},
    {"Amplify", "Effect", &ep::kAmplify, [](IEditorEffects& fx, const Values& v) { return fx.Amplify(F(v, 0)); },
     "Volume"},
    {"Normalize", "Effect", &ep::kNormalize,
     [](IEditorEffects& fx, const Values& v) { return fx.Normalize(F(v, 0), v[1] != 0); }},
    {"Flanger", "Effect", &ep::kFlanger,
     [](IEditorEffects& fx, const Values& v) {
       return fx.Flanger(F(v, 0), F(v, 1), F(v, 2), F(v, 3), F(v, 4), F(v, 5));
     }},
    {"Vibrato", "Effect", &ep::kVibrato,
     [](IEditorEffects& fx, const Values& v) { return fx.Vibrato(F(v, 0), F(v, 1), F(v, 2)); }},
    {"Delay", "Effect", &ep::kDelay,
     [](IEditorEffects& fx, const Values& v) { return fx.Delay(F(v, 0), F(v, 1), F(v, 2)); }},
    {"Notch Filter", "Filter", &ep::kNotch,
     [](IEditorEffects& fx, const Values& v) { return fx.Notch(F(v, 0), F(v, 1)); }, "Notch"},
    {"Band Pass Filter", "Filter", &ep::kBandPass,
     [](IEditorEffects& fx, const Values& v) { return fx.BandPass(F(v, 0), F(v, 1)); }},
    {"High Pass Filter", "Filter", &ep::kHighPass,
     [](IEditorEffects& fx, const Values& v) { return fx.HighPass(F(v, 0), F(v, 1)); }},
    {"Low Pass Filter", "Filter", &ep::kLowPass,
     [](IEditorEffects& fx, const Values& v) { return fx.LowPass(F(v, 0), F(v, 1)); }},
    {"Low Shelf Filter", "Filter", &ep::kLowShelf,
     [](IEditorEffects& fx, const Values& v) { return fx.LowShelf(F(v, 0), F(v, 1), F(v, 2)); }},
    {"High Shelf Filter", "Filter", &ep::kHighShelf,
     [](IEditorEffects& fx, const Values& v) { return fx.HighShelf(F(v, 0), F(v, 1), F(v, 2)); },
     "HighShelfFilter"},
    {"Pitch Shift", "Effect", &ep::kPitchShift,
     [](IEditorEffects& fx, const Values& v) { return fx.PitchShift(F(v, 0)); }},
    // Run by the menus and toolbars only.
    {"Fade", nullptr, &ep::kFade, [](IEditorEffects& fx, const Values& v) { return fx.Fade(F(v, 0), F(v, 1)); }},
    {"Silence", nullptr, &ep::kSilence, [](IEditorEffects& fx, const Values&) { return fx.Silence(); }},
    {"Insert Silence", nullptr, &ep::kInsertSilence,
     [](IEditorEffects& fx, const Values& v) { return fx.InsertSilence(static_cast<int32_t>(v[0])); }},
    {"Reverse", nullptr, &ep::kReverse, [](IEditorEffects& fx, const Values&) { return fx.Reverse(); }},
    {"Change Speed", nullptr, &ep::kChangeSpeed,
     [](IEditorEffects& fx, const Values& v) { return fx.ChangeSpeed(F(v, 0)); }},
    {"Resample", nullptr, &ep::kResample, [](IEditorEffects& fx, const Values& v) { return fx.Resample(F(v, 0)); }},
    {"Add Noise", nullptr, &ep::kAddNoise,
     [](IEditorEffects& fx, const Values& v) { return fx.AddNoise(F(v, 0), static_cast<int32_t>(v[1])); }},
    {"Remove Silence", nullptr, &ep::kRemoveSilence,
     [](IEditorEffects& fx, const Values& v) { return fx.RemoveSilence(F(v, 0), F(v, 1), F(v, 2)); }},
    {"Chorus", nullptr, &ep::kChorus,
     [](IEditorEffects& fx, const Values& v) {
       return fx.Chorus(F(v, 0), F(v, 1), F(v, 2), F(v, 3), F(v, 4), F(v, 5));
     }},
    {"Trim", nullptr, &ep::kTrim,
     [](IEditorEffects& fx, const Values& v) { return fx.Trim(F(v, 0), F(v, 1), static_cast<int32_t>(v[2])); }},
    {"Compressor", nullptr, &ep::kCompressor,
     [](IEditorEffects& fx, const Values& v) { return fx.Compressor(F(v, 0), F(v, 1), F(v, 2)); }},
    {"Expander", nullptr, &ep::kExpander,
     [](IEditorEffects& fx, const Values& v) { return fx.Expander(F(v, 0), F(v, 1), F(v, 2)); }},
};

// ---- One-click menu items ----

const MenuPreset kMenuPresets[] = {
    {"mnuAmplify", "Amplify", [](double) { return Values{120}; }},
    {"mnuDecreaseAmp", "Amplify", [](double) { return Values{80}; }},
    {"mnuFadeIn", "Fade", [](double) { return Values{0, 100}; }},
    {"mnuFadeOut", "Fade", [](double) { return Values{100, 0}; }},
    {"mnuNormalize", "Normalize", [](double) { return Values{90, 1}; }},
    {"mnuInvert", "Invert", [](double) { return Values{}; }},
    {"mnuFlanger", "Flanger", [](double) { return Values{50, 30, 10, 50, 5, 0}; }},
    {"mnuDelay", "Delay", [](double) { return Values{120, 50, 10}; }},
    {"mnuVibrato", "Vibrato", [](double) { return Values{25, 3, 0}; }},
    {"mnuStretch", "Change Speed", [](double) { return Values{80}; }},
    {"mnuShrink", "Change Speed", [](double) { return Values{120}; }},
    {"mnuBandPass", "Band Pass Filter", [](double rate) { return Values{rate / 200, 100}; }},
    {"mnuLowPass", "Low Pass Filter", [](double rate) { return Values{rate / 100, 50}; }},
    {"mnuHighPass", "High Pass Filter", [](double rate) { return Values{rate / 50, 100}; }},
    {"mnuLowShelf", "Low Shelf Filter", [](double rate) { return Values{rate / 400, -10, 100}; }},
    {"mnuHighShelf", "High Shelf Filter", [](double rate) { return Values{rate / 50, -10, 100}; }},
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

int EffectOperation::Params() const { return engine->count; }

int EffectOperation::TruthParam() const { return engine->TruthParam(); }

const EffectOperation* FindAnyOperation(const QString& name) {
  for (const EffectOperation& op : kOperations)
    if (name == QLatin1String(op.name) || (op.alias && name == QLatin1String(op.alias))) return &op;
  return nullptr;
}

const EffectOperation* FindOperation(const QString& name) {
  const EffectOperation* op = FindAnyOperation(name);
  return op && op->type ? op : nullptr;
}

const MenuPreset* FindMenuPreset(const char* item) {
  for (const MenuPreset& m : kMenuPresets)
    if (qstrcmp(item, m.item) == 0) return &m;
  return nullptr;
}

int32_t RunOperation(const EffectOperation& op, IEditorEffects& fx, const std::vector<double>& values) {
  if (static_cast<int>(values.size()) < op.Params()) return ui::kEditorFailed;
  return op.call(fx, values);
}

int32_t RunOperation(const char* name, IEditorEffects& fx, const std::vector<double>& values) {
  const EffectOperation* op = FindAnyOperation(QString::fromLatin1(name));
  return op ? RunOperation(*op, fx, values) : ui::kEditorFailed;
}

QString ValueText(const EffectOperation& op, int param, double value) {
  if (param == op.TruthParam()) return value != 0 ? QStringLiteral("True") : QStringLiteral("False");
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

bool CellIsDecimal(const QString& text) {
  bool negative = false;
  QString whole, fraction;
  return SplitDecimal(text, negative, whole, fraction);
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
