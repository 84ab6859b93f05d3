/*
 * Picks the device for the shared properties window: the one last given to UseDevice, otherwise
 * the editor's playback device, or null without a main window.
 */
#include "transport/frmAdvO.h"

#include "app/FrameServices.h"
#include "platform/ui/AudioEditor2.h"

namespace {
devices::Device* g_device = nullptr;
}  // namespace

frmAdvO::frmAdvO() : AdvancedProperties(3740, 5880, 1470) { setObjectName(QStringLiteral("frmAdvO")); }

void frmAdvO::UseDevice(devices::Device* device) { g_device = device; }

devices::Device* frmAdvO::TheDevice() const {
  if (g_device) return g_device;
  app::FrameServices* frame = app::Frame();
  return frame ? frame->Editor()->PlayDevice() : nullptr;
}
