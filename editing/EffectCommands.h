#pragma once
// The effect commands of the main window: the one-click items of the Effects and Filters
// menus, the effects toolbar and the pro-tools toolbar, the FFT filter curve and the graphic
// equalizer. Every command acts on the editor's selection; the toolbars first gather the
// values in a parameter dialog.
//
// Every call that changed the document marks it modified, so that leaving the program right
// after an effect asks before the change is lost. The window is enabled again and the
// pointer restored after every call, whether the editor reported success or failure.

#include <cstdint>

#include "app/CommandRows.h"

namespace app {
class FrameServices;
}
class KeyedToolBar;
class QAction;
class QWidget;

// The frame's widgets the effect commands read. Filled by the frame.
struct EffectWidgets {
  QWidget* GraphicEqualizer;  // the equalizer strip's twelve bands
  KeyedToolBar* tbSound;      // its "Equalizer" button shows the strip
  const int16_t* nFFTPoints;  // points of the FFT filter's curve
};

class EffectCommands {
 public:
  EffectCommands(app::FrameServices& frame, const EffectWidgets& widgets);

  // The items of the main window these commands answer.
  app::CommandRows Rows();

  void tbTools_ButtonClick(QAction* Button);
  void tbProTools_ButtonClick(QAction* Button);
  // The FFT filter dialog's curve as linear gains into sngFFTGains and through the editor's
  // FFT filter; the editor's result code.
  int32_t ApplyFFTFilter();
  // The graphic equalizer's twelve bands over the selection (the equalizer panel's Apply).
  void ApplyGraphicEqualizer();

  // One-click menu items.
  void mnuAmplify_Click();
  void mnuDecreaseAmp_Click();
  void mnuFadeIn_Click();
  void mnuFadeOut_Click();
  void mnuNormalize_Click();
  void mnuInvert_Click();
  void mnuFlanger_Click();
  void mnuDelay_Click();
  void mnuVibrato_Click();
  void mnuStretch_Click();
  void mnuShrink_Click();
  void mnuBandPass_Click();
  void mnuLowPass_Click();
  void mnuHighPass_Click();
  void mnuLowShelf_Click();
  void mnuHighShelf_Click();

 private:
  app::FrameServices& frame_;
  EffectWidgets widgets_;
};
