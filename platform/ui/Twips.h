#pragma once
// Window geometry is designed in twips; the screen has 15 twips to a pixel.

#include <QFont>
#include <QRect>
#include <QString>
#include <cmath>

class QWidget;

namespace ui {

constexpr int kTwipsPerPixel = 15;

inline int Px(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }
inline double Twips(int pixels) { return static_cast<double>(pixels) * kTwipsPerPixel; }

// Places a widget from twips (left, top, width, height).
void MoveTwips(QWidget* w, double left, double top, double width, double height);
void ResizeTwips(QWidget* w, double width, double height);

// Screen size in twips (the primary screen's available size where there is one).
double ScreenWidthTwips();
double ScreenHeightTwips();

// A font whose size in points keeps its proportion to the twips geometry (20 twips to the
// point), whatever the screen's logical resolution.
QFont FontPt(const QString& family, double points, bool bold = false);

// Centres a top-level window on the screen, as the windows do at load.
void CentreOnScreen(QWidget* w);

}  // namespace ui
