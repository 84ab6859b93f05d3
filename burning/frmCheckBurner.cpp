#include "burning/frmCheckBurner.h"

#include "app/modGlobals.h"

frmCheckBurner::frmCheckBurner() : DiscRecord1_(std::make_unique<disc::DiscRecord>()) {
  setWindowTitle(QStringLiteral("Form1"));
  DiscRecord1_->DeviceFound = [this](int index, const std::string& name) { DiscRecord1_DeviceFound(index, name); };
}

frmCheckBurner::~frmCheckBurner() = default;

void frmCheckBurner::Form_Load() {
  DiscRecord1_->Transport = DiscRecord1_->DefaultTransport();
  if (DiscRecord1_->Initialize() != 0) return;
  // The image burner writes .iso and .bin/.cue files wherever the burning library runs: it
  // counts as a writer, so that burning is there on a machine without a CD drive.
  bBurnerFound = true;
  DiscRecord1_->ScanDevices(true);
}

void frmCheckBurner::DiscRecord1_DeviceFound(int, const std::string&) { bBurnerFound = true; }
