/*
 * Keeps the single pointer that Frame() hands out; SetFrame stores it without taking ownership.
 */
#include "app/FrameServices.h"

namespace app {
namespace {
FrameServices* g_frame = nullptr;
}

FrameServices* Frame() { return g_frame; }

void SetFrame(FrameServices* frame) { g_frame = frame; }

}  // namespace app
