#include "platform/ui/Twips.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QThread>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <atomic>

namespace ui {
namespace {

// The design font: its average letter width and line height in pixels, and its size.
constexpr double kDesignLetterWidth = 5.7;
constexpr double kDesignLineHeight = 13.0;
constexpr double kDesignPoints = 8.25;
constexpr double kDesignPixels = 11.0;

struct FontMetricsInForce {
  QFont font;
  bool measured = false;
  bool designSizes = false;
  std::atomic<double> scale{1.0};
  std::atomic<int> pixels{11};
};

FontMetricsInForce& InForce() {
  static FontMetricsInForce m;
  return m;
}

// Measures the application's font when it changed; only the user-interface thread measures,
// other threads read the last result.
const FontMetricsInForce& Measure() {
  FontMetricsInForce& m = InForce();
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return m;
  const QFont font = QGuiApplication::font();
  // SONVIA_DESIGN_SIZES=1 keeps the design's sizes whatever the font (tests of the layout's
  // arithmetic).
  const bool designSizes = qEnvironmentVariableIntValue("SONVIA_DESIGN_SIZES") == 1;
  if (m.measured && m.font == font && m.designSizes == designSizes) return m;
  m.designSizes = designSizes;
  if (designSizes) {
    m.scale = 1.0;
    m.pixels = static_cast<int>(kDesignPixels);
    m.font = font;
    m.measured = true;
    return m;
  }
  static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const QFontMetricsF fm(font);
  const double width = fm.horizontalAdvance(letters) / letters.size();
  m.scale = std::max({1.0, width / kDesignLetterWidth, fm.lineSpacing() / kDesignLineHeight});
  m.pixels = std::max(1, QFontInfo(font).pixelSize());
  m.font = font;
  m.measured = true;
  return m;
}

}  // namespace

double FontScale() { return Measure().scale; }

void MoveTwips(QWidget* w, double left, double top, double width, double height) {
  w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

void ResizeTwips(QWidget* w, double width, double height) { w->resize(Px(width), Px(height)); }

QFont FontPt(const QString& family, double points, bool bold) {
  QFont f(family);
  const double pixels = std::max(kDesignPixels, static_cast<double>(Measure().pixels.load()));
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(points / kDesignPoints * pixels))));
  f.setBold(bold);
  return f;
}

static QSize ScreenSize() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->size() : QSize(1024, 768);
}

double ScreenWidthTwips() { return Twips(ScreenSize().width()); }
double ScreenHeightTwips() { return Twips(ScreenSize().height()); }

int TabPagesShortfall(QTabWidget* tabs, int bottomMargin) {
  // The pages of a hidden tab control are not laid out yet: their height is what the control
  // leaves below its tab row, inside its frame.
  const int frame = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
  const int pageHeight = tabs->height() - tabs->tabBar()->sizeHint().height() - 2 * frame;
  int shortfall = 0;
  for (int i = 0; i < tabs->count(); ++i) {
    int bottom = 0;
    for (QWidget* c : tabs->widget(i)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!c->isHidden()) bottom = std::max(bottom, c->geometry().bottom() + 1);
    shortfall = std::max(shortfall, bottom + bottomMargin - pageHeight);
  }
  return shortfall;
}

void CentreOnScreen(QWidget* w) {
  const double left = ScreenWidthTwips() / 2 - Twips(w->width()) / 2;
  const double top = ScreenHeightTwips() / 2 - Twips(w->height()) / 2;
  w->move(Px(left), Px(top));
}

}  // namespace ui
