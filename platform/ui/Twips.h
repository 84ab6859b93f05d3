#pragma once
// Window geometry is designed in twips, 15 to a pixel for the 8.25-point system font the
// layout was drawn with. The font in force is usually wider and taller: every length then
// grows in proportion (FontScale), so that captions fit and the arrangement stays the same.

#include <QFont>
#include <QRect>
#include <QString>
#include <cmath>

class QTabWidget;
class QWidget;

namespace ui {

constexpr int kTwipsPerPixel = 15;

// How much larger than the design font the application's font is, at least 1. Measured
// again whenever the application's font changes.
double FontScale();

inline int Px(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel * FontScale())); }
inline double Twips(int pixels) { return static_cast<double>(pixels) * kTwipsPerPixel / FontScale(); }

// Places a widget from twips (left, top, width, height).
void MoveTwips(QWidget* w, double left, double top, double width, double height);
void ResizeTwips(QWidget* w, double width, double height);

// Screen size in twips (the primary screen's available size where there is one).
double ScreenWidthTwips();
double ScreenHeightTwips();

// A font of the given design size in points: the application's font stands for the design's
// 8.25 points, and other sizes keep their proportion to it.
QFont FontPt(const QString& family, double points, bool bold = false);

// How many pixels the pages of a tab control lack in height to hold their controls with the
// given margin below the lowest one; 0 when they hold them.
int TabPagesShortfall(QTabWidget* tabs, int bottomMargin);

// Centres a top-level window on the screen, as the windows do at load.
void CentreOnScreen(QWidget* w);

}  // namespace ui
