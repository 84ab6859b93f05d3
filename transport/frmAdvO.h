#pragma once
// Advanced properties of the playback device's current mixer line.
#include "transport/AdvancedProperties.h"

class frmAdvO : public AdvancedProperties {
  Q_OBJECT
 public:
  frmAdvO();
  // Shows this device instead of the main window's playback device (null: that one again).
  static void UseDevice(devices::Device* device);

 protected:
  devices::Device* TheDevice() const override;
};
