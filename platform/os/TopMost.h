#pragma once
// Keeping a window above the others, or returning it to the normal order, without closing it:
// a modal dialog stays in its modal loop.

class QWidget;

namespace os {

void SetWindowTopMost(QWidget* window, bool topMost);
bool IsWindowTopMost(const QWidget* window);

}  // namespace os
