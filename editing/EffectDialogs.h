#pragma once
// The effect, filter and dynamics dialogs: each is the shared parameter dialog built from its
// effect's description (editing/EffectTable.h), plus the few steps in which it departs from
// the common protocol.

#include <QString>
#include <array>

#include "editing/EffectDialog.h"

class QCheckBox;
class QRadioButton;

// ---- Effects ----

// One slider 1..200 that hands its value on at each move; no option pair, nothing stored;
// a close without Apply leaves lVolumePercent at 100.
class frmVolume : public EffectDialog {
  Q_OBJECT
 public:
  frmVolume();

 protected:
  void Scrolled(int i) override;
  void CopyToVariables() override;
  void Closed(bool applied) override;
};

class frmFadeIn : public EffectDialog {
  Q_OBJECT
 public:
  frmFadeIn();
};

class frmFadeOut : public EffectDialog {
  Q_OBJECT
 public:
  frmFadeOut();
};

// With the "Leveling" check box (checked when the window opens).
class frmNormalize : public EffectDialog {
  Q_OBJECT
 public:
  frmNormalize();
  QCheckBox* chkLeveling = nullptr;

 protected:
  void LoadSettings(bool defaults) override;
  void CopyToVariables() override;
  void StoreSettings() override;
};

class frmFlanger : public EffectDialog {
  Q_OBJECT
 public:
  frmFlanger();
};

class frmVibrato : public EffectDialog {
  Q_OBJECT
 public:
  frmVibrato();
};

class frmDelay : public EffectDialog {
  Q_OBJECT
 public:
  frmDelay();
};

// ---- Filters ----

class frmNotch : public EffectDialog {
  Q_OBJECT
 public:
  frmNotch();
};

// The band frequency read-out divides the sample rate the opener wrote into Label2 by the
// slider's value. The option handler sets the variables first and the sliders from them;
// loading runs it once with the defaults; every close copies the sliders into the variables
// and stores the variables.
class frmBandPass : public EffectDialog {
  Q_OBJECT
 public:
  frmBandPass();
  void Form_Load() override;
  QLabel* Label2 = nullptr;

 protected:
  void Scrolled(int i) override;
  void LoadSettings(bool defaults) override;
  void StoreSettings() override;
};

class frmLowPass : public EffectDialog {
  Q_OBJECT
 public:
  frmLowPass();
};

class frmHighPass : public EffectDialog {
  Q_OBJECT
 public:
  frmHighPass();
  QLabel* Label2 = nullptr;
};

class frmLowShelf : public EffectDialog {
  Q_OBJECT
 public:
  frmLowShelf();
};

class frmHighShelf : public EffectDialog {
  Q_OBJECT
 public:
  frmHighShelf();
};

// ---- Dynamics and the rest ----

// Compressor or expander: two slider panels in one place, one for each mode.
class frmAmplifier : public EffectDialog {
  Q_OBJECT
 public:
  frmAmplifier();
  void Form_Load() override;
  void optAmp_Click(int Index);
  void LoadAmplifierSettings();
  std::array<QRadioButton*, 2> optAmp{};  // 0 "Compressor", 1 "Expander"
  QFrame* pnlCompExp = nullptr;
  QFrame* pnlCompress = nullptr;
  QFrame* pnlExpander = nullptr;

 protected:
  void LoadSettings(bool defaults) override;
  void CopyToVariables() override;
  void StoreSettings() override;
};

class frmNoise : public EffectDialog {
  Q_OBJECT
 public:
  frmNoise();
  std::array<QRadioButton*, 2> optNoise{};  // 0 "Gaussian noise", 1 "White noise"

 protected:
  void LoadSettings(bool defaults) override;
  void CopyToVariables() override;
  void StoreSettings() override;
};

class frmRemoveSilence : public EffectDialog {
  Q_OBJECT
 public:
  frmRemoveSilence();

 protected:
  void LoadSettings(bool defaults) override;
};

// The slider's panel is hidden until the opener shows it.
class frmSilence : public EffectDialog {
  Q_OBJECT
 public:
  frmSilence();
  QFrame* pnlInsSilence = nullptr;

 protected:
  void LoadSettings(bool defaults) override;
};

class frmMix : public EffectDialog {
  Q_OBJECT
 public:
  frmMix();

 protected:
  void Scrolled(int i) override;
  void CopyToVariables() override;
};

class frmPitch : public EffectDialog {
  Q_OBJECT
 public:
  frmPitch();
};

class frmResample : public EffectDialog {
  Q_OBJECT
 public:
  frmResample();
};

// Read-out texts of single dialogs.
QString BandFrequencyText(const QString& rateText, int value);  // rate / value, two decimals
QString SilenceLengthText(int ms);                               // "343 ms", "1.5 seconds"
