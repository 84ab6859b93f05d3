#pragma once
// The envelope, chorus and trim dialogs: they gather their values like the other parameter
// dialogs and then apply the effect to the main window's document themselves. Each keeps its
// values in its own section of the settings store on every close.

#include <QFrame>
#include <QLabel>
#include <array>
#include <vector>

#include "editing/EffectDialog.h"

class QRadioButton;
struct EffectDescription;

// Gains of the envelope over a range of n samples: n + 1 values, sin(i * 3.1416 / n) +
// factor. An empty range gives the single value factor.
std::vector<float> EnvelopeGains(int32_t n, double factor);
// The chorus's delay rate from its slider (0..20): 0 to 100 in steps of 5.
int ChorusDelayRate(int slider);

// Base of the three: the busy state around the editor call and the range handling.
class SelfApplyingDialog : public EffectDialog {
  Q_OBJECT
 public:
  using EffectDialog::EffectDialog;
  QLabel* lblWorking = nullptr;

 protected:
  void Applied() override;
  // The editor call; its result code.
  virtual int32_t ApplyEffect() = 0;
  // The values of the effect's record: each slider's position (converted where the slider
  // says so) as the parameter it feeds.
  std::vector<double> Positions(const EffectDescription& effect) const;
  // The selection, or the whole document selected when there is none, into lRangeStart and
  // lRangeEnd.
  void TakeRange();
  void AddWorkingLabel();
};

// The amplification factor chosen on a scale of nine labels "-2" .. "2" ("1" never).
class frmEnvelope : public SelfApplyingDialog {
  Q_OBJECT
 public:
  frmEnvelope();

  void lblVal_Click(int Index);
  // Mouse on the thumb; x in twips within the thumb.
  void imgSplitter_MouseDown();
  void imgSplitter_MouseMove(int x);
  void imgSplitter_MouseUp();

  double Factor() const { return factor_; }
  static constexpr int kLabels = 9;
  static double LabelValue(int index);
  // Left edge of label k on the scale, twips.
  static int LabelLeft(int index);
  int ThumbLeft() const { return thumbLeft_; }
  void SetThumbLeft(int twips);

  std::array<QLabel*, kLabels> lblVal{};
  QLabel* imgSplitter = nullptr;
  QFrame* picScale = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void LoadSettings(bool defaults) override;
  void StoreSettings() override;
  int32_t ApplyEffect() override;

 private:
  void Choose(int index);
  double factor_ = -1.0;
  int thumbLeft_ = 0;
  bool dragging_ = false;
};

class frmChorus : public SelfApplyingDialog {
  Q_OBJECT
 public:
  frmChorus();

 protected:
  int32_t ApplyEffect() override;
};

class frmTrim : public SelfApplyingDialog {
  Q_OBJECT
 public:
  frmTrim();
  std::array<QRadioButton*, 3> optTrimParam{};  // "Trim Left", "Trim Right", "Trim Both"

 protected:
  void LoadSettings(bool defaults) override;
  void StoreSettings() override;
  int32_t ApplyEffect() override;
};
