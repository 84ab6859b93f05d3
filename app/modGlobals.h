#pragma once
// The application state: variables that live for the whole run and that every window and
// module reads and writes by name, on the user-interface thread only. All start at zero,
// False or empty. ResetAppState() puts them back there (tests use it).

#include <QIcon>
#include <QString>
#include <cstdint>
#include <vector>

// Document and transport
inline bool bModified = false;         // the document holds unsaved changes
inline bool bDocumentLoaded = false;   // a document exists in the editor
inline bool bEditorPlaying = false;    // the editor plays
inline bool bEditorPaused = false;     // playback is paused
inline bool bEditorRecording = false;  // the editor records
inline bool bExiting = false;          // the program is closing; never returns to False
inline bool bClipboardFilled = false;  // the editor's own clipboard holds cut data
inline bool bSettingSelection = false; // Select Range is setting the selection

// Dialog results
inline bool bDialogCancelled = false;
inline int32_t lRangeStart = 0, lRangeEnd = 0;  // samples
inline int32_t lGotoSample = 0;                 // samples
inline int32_t lMixSelectionPercent = 0, lMixSecondaryPercent = 0;

// Effect parameters handed between the openers, the effect dialogs and the tool box
inline int32_t lVolumePercent = 0;
inline int32_t lFadeFrom = 0, lFadeTo = 0;
inline int32_t lNormalizePercent = 0;
inline bool bLeveling = false;
inline int32_t lDelayRate = 0;
inline int32_t lMixDepth = 0, lFeedbackGain = 0;
inline int32_t lSweepDepth = 0, lSweepRate = 0, lSweepPhase = 0, lSweepFrequency = 0;
inline int32_t lDelayTime = 0;
inline int32_t lSteepness = 0;
inline int32_t lFrequencyPercent = 0;
inline int32_t lShelfFrequency = 0, lShelfGain = 0;
inline int32_t lSilenceLength = 0;
inline int32_t lPitchPercent = 0;
inline int32_t lResamplePercent = 0;
inline int32_t lNoiseType = 0, lNoiseLevel = 0;
inline int32_t lThreshold = 0, lAttackTime = 0, lReleaseTime = 0;
inline int32_t lAmpRate = 0, lRMSTime = 0, lAmpType = 0;
inline float sngFFTLow = 0.0f, sngFFTHigh = 0.0f;
inline std::vector<float> sngFFTGains;

// Options and window metrics (twips)
inline bool bLargeIcons = false;
inline bool bAddBar = false;
inline int32_t lCaptionHeight = 0, lMenuHeight = 0;
inline int32_t lDesignCaptionHeight = 0, lDesignMenuHeight = 0;

// CD burning
inline bool bBurnerFound = false;
inline QString sBurnerMode;  // "External", "Internal" or "None"
inline QString sBurnerPath;
inline bool bWaitCancelled = false;
inline int32_t lDiskStatus = 0;  // 1 no disc, 2 not writeable, 3 empty, 4 open

// Window enumeration and mixer windows. Element 0 of lWindowHandles is never filled.
using WindowHandle = int64_t;
inline std::vector<WindowHandle> lWindowHandles;
inline int32_t lWindowCount = 0;
inline WindowHandle lPlaybackMixerWnd = 0, lRecordMixerWnd = 0;
// The processes of the mixers started last (0: none yet).
inline int64_t lPlaybackMixerPid = 0, lRecordMixerPid = 0;

// The associated program of a file the editor cannot open: only its icon is used.
struct SHFILEINFO {
  int32_t iIcon = 0;
  QIcon hIcon;
  QString szDisplayName;
  QString szTypeName;
};
inline SHFILEINFO FileIconInfo;

// The separate player window's play position, seconds
inline double dblElapsedSeconds = 0.0;

void ResetAppState();
