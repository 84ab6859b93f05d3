#include "transport/frmAdvO.h"

#include "shell/frmMain.h"

namespace {
devices::Device* g_device = nullptr;
}  // namespace

frmAdvO::frmAdvO() : AdvancedProperties(3740, 5880, 1470) { setObjectName(QStringLiteral("frmAdvO")); }

void frmAdvO::UseDevice(devices::Device* device) { g_device = device; }

devices::Device* frmAdvO::TheDevice() const {
  if (g_device) return g_device;
  frmMain* main = ui::Loaded<frmMain>();
  return main ? main->AudioEditor1->PlayDevice() : nullptr;
}
