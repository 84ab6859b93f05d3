#pragma once
// The document editor: storage, undo, clipboard, selection, markers, decoding and saving.
//
// Storage. Every channel is a Track of pieces of immutable, reference-counted Blocks held in
// a memory-mapped work file (see SetTempDir). An edit builds a new document that shares every
// block it does not change, so cut, paste, delete, undo and redo cost in proportion to the
// pieces touched, and each undo step is only a saved list of pieces. Blocks nobody refers to
// any more give their room in the work file back for reuse.
//
// Positions and lengths are frames (samples per channel) counted from 0; samples are 32-bit
// float in -1..1 while editing.
//
// Choices where callers leave the behaviour open:
// - Length-changing edits (Cut, Paste, Delete, PasteFromFile, and the inserting part of Mix)
//   act on all channels, so the channels stay the same length. Length-keeping work (effects,
//   mixing over existing audio) acts only on the enabled channels. An effect that changes the
//   length while a channel is disabled is run over all channels. With both channels disabled
//   an effect does nothing and fails.
// - Paste inserts at the cursor, or replaces the selection when one is made; afterwards the
//   cursor stands after the pasted audio and nothing is selected.
// - Mix mixes the whole clip in from the selection start (or the cursor when nothing is
//   selected): out = document * p1/100 + clip * p2/100; the document grows when the clip
//   reaches past its end. A clip or file of another rate or channel count is converted first.
// - Effects work on the selection, or on the whole document when nothing is selected.
// - Markers move with the audio after an edit point; a marker whose start lies in removed
//   audio is removed; a range marker that overlaps removed audio is shortened, one that spans
//   an insertion point grows. An effect that changes the length of its range is no edit
//   point: markers inside the range keep their place in the material (EffectOptions).
// - UndoRedoCount 0 keeps no undo history.
// - A plain PCM or float WAV is read in place: the document refers to the file's samples
//   (kept open) instead of copying them. Saving over that file is safe, since the save
//   renames a new file over the path and the old one stays readable until released; a file
//   changed in place by another program changes the document with it.
// - With no document (after CloseFile), Paste and PasteFromFile start a document in the format
//   of what they paste; other edits fail.
//
// Threading. One thread (the caller's, usually a worker the widget runs long calls on) runs
// a mutating call at a time. While a long call (open, save, effect, paste or mix from file,
// convert, recording) runs:
// - const members are safe from any thread and see either the old or the new document, never
//   a half-changed one;
// - Stop() from any thread cancels it: it returns kCancelled and the document is unchanged;
// - any other mutating call returns kBusy (selection, cursor and view puts stay allowed).
// Listener events are raised synchronously on the thread making the change: Progress and
// DocumentChanged on the thread running the call, SelectionChanged and ViewChanged on the
// thread of the put. A listener must not call mutating members from inside an event.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/Block.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/EffectIO.h"
#include "platform/audio/Metadata.h"
#include "platform/audio/Progress.h"
#include "platform/audio/Recovery.h"
#include "platform/audio/Status.h"
#include "platform/audio/codecs/OutputFormat.h"

namespace audio {

class EditorListener {
 public:
  virtual ~EditorListener() = default;
  // Long calls report 0..99 while they run and exactly 100 once when they end (also on
  // failure or Stop). Never raised by selection changes, playback reads or recording.
  virtual void Progress(int /*percent*/) {}
  // Selected, SelectionStart, SelectionEnd or Cursor changed (once per change).
  virtual void SelectionChanged() {}
  // ViewStart or ViewEnd changed.
  virtual void ViewChanged() {}
  // Length or content of the document changed (also after open, new, close, undo, redo).
  virtual void DocumentChanged() {}
};

using EffectFunction = std::function<Status(const RangeReader&, RangeWriter&, Progress&)>;

// How an effect that changes the length of its range moves what points into the range
// (markers, cursor): `map` takes a position 0..frames within the old range and returns its
// place 0..written within the new one. It is asked only after the effect has run, so an
// effect may fill in what the map needs (the stretches it removed, say) while it runs.
using EffectTimeMap = std::function<int64_t(int64_t pos, int64_t frames, int64_t written)>;

struct EffectOptions {
  // The effect changes the length: run it over every channel at once (the channels must stay
  // equally long), instead of first over the enabled ones only.
  bool allChannels = false;
  // Empty: positions inside the range scale in proportion (right for stretching).
  EffectTimeMap map;
};

struct Peak {
  float min = 0, max = 0, rms = 0;
};

class Editor {
 public:
  Editor();
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  void SetListener(EditorListener* listener);

  // ---- settings ----
  // The work file: a file path, a folder (the work file "Sonvia4.tmp" goes inside it), a bare
  // name (placed in the system temporary folder) or empty (default "Sonvia4.tmp" there). A
  // path already in use by another editor gets a numbered sibling ("....tmp.1"). Blocks made
  // before a change stay in the old file until nothing refers to them.
  Status SetTempDir(const std::string& tempDir);
  std::string WorkFilePath() const;

  // ---- after a crash ----
  // While a document differs from the file it was opened from or last saved to, the work
  // file describes it, so that a run that ends without closing leaves it behind. Setting up
  // the work file finds such a leftover of an earlier run (which has ended: a running one
  // keeps its work file locked).
  bool HasLeftoverDocument() const;
  // Makes the leftover document the current one, without undo steps and not saved anywhere,
  // and removes the leftover file. The current document is replaced. kFailed: the leftover's
  // description is damaged; that and a failure of the copy (kDiskFull, kOutOfMemory) keep
  // the leftover for a later start. Files the document was
  // partly read from that could not be read in full (a source file gone or shortened, the
  // recording file gone) are listed in *unreadable: their parts are silence now.
  Status RecoverLeftoverDocument(std::vector<std::string>* unreadable = nullptr);
  // Removes the leftover file and its document, and empties and removes the other work files
  // of that run (its recording file), which nothing refers to any more.
  void DiscardLeftoverDocument();
  // The recording file: where recorded samples are kept, named as for SetTempDir and made
  // when recording first needs it. Empty: recordings go to the work file, as does everything
  // else when the recording file cannot be made.
  void SetRecordFile(const std::string& path);
  std::string RecordFilePath() const;
  // Smoothing of edit boundaries: while on, every join that Delete, Cut, Paste and
  // PasteFromFile make is crossfaded over `ms` milliseconds (clamped to 0..1000): the audio
  // that used to follow the left side fades into the new right side, and where an insertion
  // meets the old audio after it, the insertion's end fades into the audio that used to lead
  // there. Lengths stay as without smoothing; a join with nothing on one side is left alone.
  void SetSmoothing(bool enabled, int32_t ms);
  bool SmoothingEnabled() const { return smoothEnabled_.load(); }
  int32_t SmoothingTime() const { return smoothMs_.load(); }
  // Undo steps kept, clamped to 0..10000; lowering it drops the oldest steps.
  void SetUndoRedoCount(int32_t count);
  int32_t UndoRedoCount() const;

  // ---- document ----
  // Result kOk, kFileNotFound, kAccessDenied, kUnsupportedFormat (no decoder accepts the
  // file), kCancelled, kBusy or another failure. On failure the old document stays.
  Status OpenFile(const std::string& path);
  Status NewDocument(int32_t sampleRate, int32_t channels);
  // Leaves no document (TotalSamples 0, HasDocument false).
  Status CloseFile();
  bool HasDocument() const;
  // Writes the whole document, or the selected range when selectionOnly (and a selection is
  // made), in `format`: CreateEncoder(settings, type, path). The file is written beside the
  // target under a temporary name and renamed over it at the end, so a failed save leaves the
  // old file untouched. A WAV longer than a RIFF header can describe (4 GiB) is written as
  // RF64; the WAV codecs RF64 cannot hold (ADPCM, GSM) refuse it with kFileTooLarge before
  // anything is written.
  // A save where the editor chooses the type, and a type-0 save with no WAV-family settings
  // chosen, write the document's own format instead (DirectSave); other types without chosen
  // settings use the document's own settings of that type. A save of the whole document makes
  // what it wrote the document's own format.
  Status SaveFile(const std::string& path, const SaveFormat& format, bool selectionOnly);
  // How many of the document's markers the last successful save left out because the file
  // cannot hold them (a WAV file's room for cue points, an RF64 file's lack of it); the
  // document keeps them.
  int64_t MarkersLeftOut() const { return markersLeftOut_.load(); }
  // Converts the whole document to that rate and channel count (one undo step).
  Status ConvertSampleType(int32_t sampleRate, int32_t channels);
  // Cancels the long call in progress, if any. Harmless when idle.
  void Stop();
  bool Busy() const { return busy_.load(); }

  // ---- edits ----
  Status Cut();
  Status Copy();
  Status Paste();
  Status Delete();
  Status PasteFromFile(const std::string& path);
  Status Mix(float selectionPercent, float secondaryPercent);
  Status MixFromFile(float selectionPercent, const std::string& path, float secondaryPercent);
  Status Undo();
  Status Redo();
  bool CanUndo() const;
  // Everything between the outermost BeginBatch and EndBatch is one undo step.
  void BeginBatch();
  void EndBatch();

  // ---- effects ----
  // Runs `fx` over the selection (the whole document when nothing is selected) of the enabled
  // channels and splices its output in as one undo step.
  Status ApplyEffect(const EffectFunction& fx);
  // The same, with the effect's own channel and position rules (see EffectOptions). When the
  // length changes, markers and the cursor inside the range follow the map, those after it
  // move by the change, and a selection becomes the new range.
  Status ApplyEffect(const EffectFunction& fx, const EffectOptions& options);
  // The same over frames [start, start + frames) (frames may be 0: an insertion point).
  Status ApplyEffectAt(int64_t start, int64_t frames, const EffectFunction& fx);

  // ---- recording ----
  // Appends to the end of the document (a new 44100 Hz stereo document when there is none)
  // until EndRecording; the whole recording is one undo step. The document is readable and
  // grows while recording; other mutating calls return kBusy meanwhile.
  Status BeginRecording();
  // Planar frames, one buffer per document channel.
  Status AppendRecording(const float* const* planar, int64_t frames);
  Status EndRecording();
  bool Recording() const { return recording_.load(); }

  // ---- reading (any thread) ----
  int64_t TotalSamples() const;
  int32_t SampleRate() const;
  int32_t Channels() const;
  // Frames [pos, pos + n) of every channel into dst[channel]; frames outside read as 0.
  void Read(int64_t pos, int64_t n, float* const* dst) const;
  // Min/max/RMS of `channel` per pixel for frames [start, start + frames) split evenly over
  // `pixels` (out has pixels entries); uses the block summaries at coarse zoom.
  void Summary(int channel, int64_t start, int64_t frames, int pixels, Peak* out) const;
  // The same columns' lowest and highest samples alone (mins and maxs have pixels entries
  // each), for drawing. Without the RMS, a column's edges are read only where its bins leave
  // them in doubt, and a column of at least kNearestBins summary bins (kFineStep frames each)
  // ends at the nearest bin border, so a view of any length costs about as much as its
  // number of columns.
  static constexpr int64_t kNearestBins = 64;
  void Peaks(int channel, int64_t start, int64_t frames, int pixels, float* mins, float* maxs) const;

  // ---- file information ----
  // The format of the file last opened (or of the new document), with the document's current
  // rate and channels.
  FileFormat FileInfo() const;
  // Tags of the document: read from the file on open, emptied by NewDocument and CloseFile,
  // handed to the encoder on save.
  Tags GetTags() const;
  void SetTags(const Tags& tags);
  bool SaveExtraInfo() const { return saveExtraInfo_.load(); }
  void SetSaveExtraInfo(bool v) { saveExtraInfo_ = v; }
  // Sets what header-less files are read with (HeaderlessParameters).
  void SetHeaderlessParameters(const HeaderlessFormat& headerless);
  // The document's own format: found in the file on open, 16-bit PCM at the document's rate
  // and channels for a new document, and what the last save of the whole document wrote.
  OutputFormat DocumentFormat() const;
  // Text for the status bar: the document's format.
  std::string FormatDescription() const;
  // Counts the changes of the document's own format (open, new, close, save): settings chosen
  // for the next save belong to the document format they were chosen on.
  uint64_t DocumentFormatChanges() const;

  // ---- selection, cursor, view ----
  // Start and end are kept as put (any order, any value); users of the range normalise and
  // clamp them to 0..TotalSamples.
  bool Selected() const;
  void SetSelected(bool v);
  int64_t SelectionStart() const;
  void SetSelectionStart(int64_t v);
  int64_t SelectionEnd() const;
  void SetSelectionEnd(int64_t v);
  // The normalised selection [lo, hi); false when nothing (or an empty range) is selected.
  bool SelectionRange(int64_t* lo, int64_t* hi) const;
  int64_t Cursor() const;
  void SetCursor(int64_t v);  // clamped to 0..TotalSamples
  int64_t ViewStart() const;
  int64_t ViewEnd() const;
  void SetView(int64_t start, int64_t end);  // clamped to 0..TotalSamples
  int64_t MsToSamples(int64_t ms) const;
  int64_t SamplesToMs(int64_t samples) const;
  // Puts the cursor on marker `index` (1-based), scrolling the view to it; kInvalidArg when
  // there is no such marker.
  Status GoToMarker(int32_t index);

  // ---- markers (kept sorted by position) ----
  int32_t MarkerCount() const;
  int32_t MarkerCurrent() const;  // 1-based, 0 when there are none
  void SetMarkerCurrent(int32_t index);
  int64_t MarkerPosition() const;
  int64_t MarkerLength() const;
  std::string MarkerName() const;
  std::vector<Marker> Markers() const;
  // Adds a marker (not an undo step) and makes it current.
  Status AddMarker(int64_t start, int64_t length, const std::string& name);
  Status DeleteMarker();  // the current one

  // ---- active channels (1 left, 2 right) ----
  void SetChannelEnabled(int channel, bool enabled);
  bool ChannelEnabled(int channel) const;

  // Bytes of the work file used by live blocks (for tests and measurements).
  int64_t WorkBytesInUse() const;

  struct Doc;
  struct Clip;

  // What header-less files are read with: the output format's setters chose them.
  HeaderlessFormat HeaderlessParameters() const;

 private:
  struct SelState {
    bool selected = false;
    int64_t start = 0, end = 0, cursor = 0;
    bool operator==(const SelState&) const = default;
  };
  struct UndoEntry;
  class ProgressSink;
  class BusyScope;
  class RangeReaderImpl;
  class RangeWriterImpl;

  std::shared_ptr<const Doc> Snapshot() const;
  std::shared_ptr<WorkFile> File();
  std::shared_ptr<WorkFile> RecordFile();
  // Replaces the document (and selection) under the lock, keeping an undo step when asked,
  // then raises the events.
  void Commit(std::shared_ptr<const Doc> doc, const SelState& sel, bool undoStep, bool wholeView = false);
  void RaiseSelectionIfChanged(const SelState& before);
  Status StepHistory(std::vector<std::shared_ptr<UndoEntry>>& from, std::vector<std::shared_ptr<UndoEntry>>& to);
  // Changes the selection state under the lock, then raises SelectionChanged if it changed.
  template <class Change>
  void ChangeSelection(Change change) {
    SelState before;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      before = sel_;
      change(sel_);
    }
    RaiseSelectionIfChanged(before);
  }
  // The current marker, or nullptr when there is none (lock held).
  const Marker* CurrentMarkerLocked() const;
  bool ClampView();
  Status InsertTracks(std::vector<Track> tracks, int rate, int channels, ProgressSink& progress);
  Status MixTracks(float p1, std::vector<Track> tracks, int rate, int channels, ProgressSink& progress);
  Status ApplyEffectLocked(int64_t start, int64_t frames, const EffectFunction& fx, ProgressSink& progress,
                           const EffectOptions& options = {});
  Status WriteDocument(const std::string& path, bool selectionOnly, const OutputFormat& format, int fileType);
  // The document's own format becomes `format` (lock held); the output format follows it.
  void SetDocumentFormatLocked(const OutputFormat& format);
  Status DecodeForPaste(const std::string& path, ProgressSink& progress, std::vector<Track>* tracks, int* rate, int* channels);
  void TrimUndo();
  // Describes `doc` in the work file for a later recovery, or clears the description when
  // the document is empty or the one last opened or saved.
  void KeepForRecovery(const std::shared_ptr<const Doc>& doc);
  std::mutex recoveryMutex_;
  std::weak_ptr<const Doc> savedDoc_;  // the document as opened or last saved
  RecoveryJournal journal_;

  mutable std::mutex mutex_;
  std::shared_ptr<const Doc> doc_;  // null: no document
  SelState sel_;
  int64_t viewStart_ = 0, viewEnd_ = 0;
  int32_t markerCurrent_ = 0;
  std::vector<std::shared_ptr<UndoEntry>> undo_, redo_;
  int32_t undoLimit_ = 999;
  int batchDepth_ = 0;
  bool batchStepTaken_ = false;
  std::shared_ptr<const Clip> clip_;
  FileFormat fileFormat_;
  Tags tags_;
  bool enabled_[2] = {true, true};
  std::shared_ptr<WorkFile> file_;
  std::shared_ptr<WorkFile> leftover_;  // an earlier run's work file holding a document
  std::string tempDir_;
  bool tempDirSet_ = false;
  std::shared_ptr<WorkFile> recordFile_;
  std::string recordFileName_;
  bool recordFileFailed_ = false;
  OutputFormat docFormat_ = OutputFormat::ForDocument();
  uint64_t docFormatChanges_ = 0;
  HeaderlessFormat headerless_;
  std::atomic<bool> saveExtraInfo_{true};
  std::atomic<int64_t> markersLeftOut_{0};
  std::atomic<bool> smoothEnabled_{false};
  std::atomic<int32_t> smoothMs_{10};
  // Crossfades the joins of `result`, which is `orig` with [lo, hi) replaced by `insert`.
  Status SmoothJoins(const Track& orig, int64_t lo, int64_t hi, const Track& insert, int rate, Track* result);

  std::atomic<bool> busy_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> recording_{false};
  EditorListener* listener_ = nullptr;

  // Recording state (touched by the recording thread only).
  std::shared_ptr<const Doc> recordBase_;
  SelState recordSel_;
  std::vector<Track> recorded_;
  std::vector<std::shared_ptr<Block>> recordBlocks_;
};

}  // namespace audio
