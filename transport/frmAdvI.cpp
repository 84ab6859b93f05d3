#include "transport/frmAdvI.h"

#include "shell/frmMain.h"

namespace {
devices::Device* g_device = nullptr;
}  // namespace

frmAdvI::frmAdvI() : AdvancedProperties(3750, 5310, 1665) { setObjectName(QStringLiteral("frmAdvI")); }

void frmAdvI::UseDevice(devices::Device* device) { g_device = device; }

devices::Device* frmAdvI::TheDevice() const {
  if (g_device) return g_device;
  frmMain* main = ui::Loaded<frmMain>();
  return main ? main->AudioEditor1->RecordDevice() : nullptr;
}
