#pragma once
// The screen's mouse pointer: one pointer shape for the whole program while it is busy.

namespace os {

// Codes of the windows: 0 default, 1 arrow, 2 cross, 3 I-beam, 11 hourglass,
// 13 arrow and hourglass. Other codes show the default pointer.
enum MousePointerCode : int {
  vbDefault = 0,
  vbArrow = 1,
  vbCrosshair = 2,
  vbIbeam = 3,
  vbHourglass = 11,
  vbArrowHourglass = 13,
};

void SetScreenMousePointer(int code);
int ScreenMousePointer();

}  // namespace os
