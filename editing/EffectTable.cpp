/*
 * Finds tool box operations and menu items by scanning the list from EffectDescriptions(),
 * resolves an engine key to its record, and turns row texts into values and back. A name leads to
 * an EffectOperation, its key to an EffectParams record, and that record with its values to
 * IEditorEffects::Run. The cell readers share one digit splitter, so they agree on what counts as
 * a decimal number. Nothing here keeps state between calls.
 */
#include "editing/EffectTable.h"

#include "platform/audio/effects/EffectParams.h"
#include "platform/ui/AudioEditor2.h"

using ui::IEditorEffects;

namespace {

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
  // One side of the point may be empty but not both: "5." and ".5" pass, "." and "-" do not.
  // Anything left over, such as an exponent or a comma, fails too.
  return i == t.size() && !(whole.isEmpty() && fraction.isEmpty());
}

}  // namespace

const audio::effects::EffectParams* EngineOf(const char* effect) {
  return effect ? audio::effects::FindEffectParams(effect) : nullptr;
}

const audio::effects::EffectParams& EffectOperation::Engine() const {
  const audio::effects::EffectParams* e = EngineOf(effect);
  // qFatal ends the program, so the dereference below is reached only with a record in hand.
  if (!e) qFatal("The tool box names an effect the engine does not have: %s", effect);
  return *e;
}

int EffectOperation::Params() const { return Engine().count; }

int EffectOperation::TruthParam() const { return Engine().TruthParam(); }

const EffectOperation* FindOperation(const QString& name) {
  for (const EffectDescription& e : EffectDescriptions()) {
    const EffectOperation& op = e.toolBox;
    if (!op.name) continue;
    if (name == QLatin1String(op.name) || (op.alias && name == QLatin1String(op.alias))) return &op;
  }
  return nullptr;
}

const EffectOperation* OperationOf(const char* effect) {
  for (const EffectDescription& e : EffectDescriptions())
    if (effect && e.toolBox.name && qstrcmp(effect, e.toolBox.effect) == 0) return &e.toolBox;
  return nullptr;
}

const MenuPreset* FindMenuPreset(const char* item) {
  for (const EffectDescription& e : EffectDescriptions())
    for (const MenuPreset& m : e.menuPresets)
      if (qstrcmp(item, m.item) == 0) return &m;
  return nullptr;
}

int32_t RunOperation(const char* effect, IEditorEffects& fx, const std::vector<double>& values) {
  const audio::effects::EffectParams* e = EngineOf(effect);
  return e ? fx.Run(*e, values) : ui::kEditorFailed;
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
  // Ten digits fit easily in int64_t, so toLongLong cannot overflow; the real limit is checked
  // after rounding.
  if (whole.size() > 10) return std::nullopt;
  int64_t n = whole.isEmpty() ? 0 : whole.toLongLong();
  if (!fraction.isEmpty()) {
    const QChar first = fraction[0];
    bool restNonZero = false;
    for (int i = 1; i < fraction.size(); ++i) restNonZero = restNonZero || fraction[i] != u'0';
    // Rounds the magnitude and leaves the sign for last: "2.5" has n = 2, even, and stays 2; "3.5"
    // becomes 4; "2.51" becomes 3 through restNonZero; "-2.5" gives -2.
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
  // One nonzero digit decides, with no rounding and no range limit: "0.4" is true here although
  // CellNumber makes it 0, and "0.00" is false.
  for (const QChar c : whole + fraction)
    if (c != u'0') return true;
  return false;
}
