/*
 * Picks the device for the shared properties window: the one last given to UseDevice, otherwise
 * the editor's recording device, or null without a main window.
 */
#include "transport/frmAdvI.h"

#include "app/FrameServices.h"
#include "platform/ui/AudioEditor2.h"

namespace {
devices::Device* g_device = nullptr;
}  // namespace

frmAdvI::frmAdvI() : AdvancedProperties(3750, 5310, 1665) { setObjectName(QStringLiteral("frmAdvI")); }

void frmAdvI::UseDevice(devices::Device* device) { g_device = device; }

devices::Device* frmAdvI::TheDevice() const {
  if (g_device) return g_device;
  app::FrameServices* frame = app::Frame();
  return frame ? frame->Editor()->RecordDevice() : nullptr;
}
