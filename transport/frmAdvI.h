#pragma once
// Advanced properties of the recording device's current mixer line.
#include "transport/AdvancedProperties.h"

class frmAdvI : public AdvancedProperties {
  Q_OBJECT
 public:
  frmAdvI();
  // Shows this device instead of the main window's recording device (null: that one again).
  static void UseDevice(devices::Device* device);

 protected:
  devices::Device* TheDevice() const override;
};
