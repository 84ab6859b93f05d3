#include "burning/modBurn.h"

#include <QEvent>
#include <QFileInfo>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cmath>

#include "platform/os/Program.h"

QString FormatSize(double bytes) {
  if (!(bytes > 0)) return QStringLiteral("0 Bytes");
  double value = bytes / 1024.0;
  QString unit = QStringLiteral("KB");
  if (value > 1024.0) {
    value /= 1024.0;
    unit = QStringLiteral("MB");
  }
  // Two decimals, halves away from zero (703.125 MB, an 80-minute disc, reads 703.13), in the
  // user's decimal sign, without thousands separators.
  const double hundredths = std::floor(value * 100.0 + 0.5);
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(hundredths / 100.0, 'f', 2) + unit;
}

QString FormatMinSec(double seconds) {
  if (!(seconds > 0)) seconds = 0;
  const long long whole = std::llrint(seconds);  // the default rounding: halves to even
  const long long minutes = whole / 60;
  const long long rest = whole - minutes * 60;
  return QString::number(minutes) + QLatin1Char(':') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

QString StripNonPrintable(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (c.unicode() >= 32 && c.unicode() <= 126) out.append(c);
  return out;
}

namespace {

// Eats close requests (close box, Alt+F4) while the Close box is greyed; unloading a window
// does not go through them.
class CloseBlocker : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Close) {
      e->ignore();
      return true;
    }
    return false;
  }
};

const char* const kBlockerName = "sonvia_close_blocker";

CloseBlocker* FindBlocker(const QWidget* w) {
  return w->findChild<CloseBlocker*>(QString::fromLatin1(kBlockerName), Qt::FindDirectChildrenOnly);
}

}  // namespace

int32_t EnableCloseButton(QWidget* window, bool enable) {
  if (!window) return -1;
  CloseBlocker* blocker = FindBlocker(window);
  if (enable) {
    if (!blocker) return 0;
    window->removeEventFilter(blocker);
    delete blocker;
  } else {
    if (blocker) return 0;
    blocker = new CloseBlocker(window);
    blocker->setObjectName(QString::fromLatin1(kBlockerName));
    window->installEventFilter(blocker);
  }
  return 0;
}

bool IsCloseButtonEnabled(const QWidget* window) { return window && !FindBlocker(window); }

bool IsBurnerProgram(const QString& path) {
  return os::FileExists(path) && QFileInfo(path).isExecutable();
}
