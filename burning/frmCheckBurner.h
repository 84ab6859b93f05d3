#pragma once
// A window that is only ever loaded and unloaded: loading it starts the burning library,
// whose image burner is a writer of its own, and scans for CD writers; any writer sets
// bBurnerFound.

#include <QWidget>
#include <memory>

#include "platform/disc/DiscRecord.h"
#include "platform/ui/Forms.h"

class frmCheckBurner : public ui::FormWindow<QWidget> {
  Q_OBJECT
 public:
  frmCheckBurner();
  ~frmCheckBurner() override;

  void Form_Load() override;

  disc::DiscRecord* DiscRecord1() { return DiscRecord1_.get(); }

 private:
  void DiscRecord1_DeviceFound(int index, const std::string& name);

  std::unique_ptr<disc::DiscRecord> DiscRecord1_;
};
