/*
 * Puts the shared state back to its starting values by plain assignment; no window is told of the
 * change.
 */
#include "app/modGlobals.h"

// A variable added to the header needs a line here too, or its value carries over from one test to
// the next.
void ResetAppState() {
  bModified = bDocumentLoaded = bEditorPlaying = bEditorPaused = bEditorRecording = false;
  bExiting = bClipboardFilled = bSettingSelection = false;

  bDialogCancelled = false;
  lRangeStart = lRangeEnd = lGotoSample = 0;
  lMixSelectionPercent = lMixSecondaryPercent = 0;

  lVolumePercent = lFadeFrom = lFadeTo = lNormalizePercent = 0;
  bLeveling = false;
  lDelayRate = lMixDepth = lFeedbackGain = 0;
  lSweepDepth = lSweepRate = lSweepPhase = lSweepFrequency = 0;
  lDelayTime = lSteepness = lFrequencyPercent = lShelfFrequency = lShelfGain = 0;
  lSilenceLength = lPitchPercent = lResamplePercent = lNoiseType = lNoiseLevel = 0;
  lThreshold = lAttackTime = lReleaseTime = lAmpRate = lRMSTime = lAmpType = 0;
  sngFFTLow = sngFFTHigh = 0.0f;
  sngFFTGains.clear();

  bLargeIcons = bAddBar = false;
  lCaptionHeight = lMenuHeight = lDesignCaptionHeight = lDesignMenuHeight = 0;

  bBurnerFound = false;
  sBurnerMode.clear();
  sBurnerPath.clear();
  bWaitCancelled = false;
  lDiskStatus = 0;

  // The handles and their count are reset together so that they keep agreeing.
  lWindowHandles.clear();
  lWindowCount = 0;
  lPlaybackMixerWnd = lRecordMixerWnd = 0;
  lPlaybackMixerPid = lRecordMixerPid = 0;

  // Assigning a fresh struct drops the icon and both names along with the number.
  FileIconInfo = SHFILEINFO{};
  dblElapsedSeconds = 0.0;
}
