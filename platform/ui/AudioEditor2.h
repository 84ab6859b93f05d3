#pragma once
// The editor control: the document, its view and the devices, as one widget on the main
// window. Members keep the names, argument orders and result codes the windows rely on; the
// document itself is the engine's audio::Editor.
//
// Long calls (open, save, paste and mix from a file, convert) run on a worker thread while
// this thread keeps processing window events; they return when the document holds the
// result. Progress arrives meanwhile on the user-interface thread, ending with exactly 100.
// Calls that reach the control while a long call runs (from a nested event, a timer, a
// dialog) are safe: reads answer at once, Stop cancels the long call, other changes fail
// with kBusy.

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/audio/Editor.h"
#include "platform/devices/Device.h"
#include "platform/devices/RecordSettings.h"
#include "platform/devices/SoundServer.h"
#include "platform/devices/Streams.h"
#include "platform/ui/EditorEffects.h"
#include "platform/ui/EditorOutputFormat.h"
#include "platform/ui/EditorView.h"

namespace ui {

// Result codes of the control's members.
constexpr int32_t kEditorOk = audio::kOk;
constexpr int32_t kEditorUnsupportedFormat = audio::kUnsupportedFormat;
constexpr int32_t kEditorCannotOpen = audio::kCannotOpen;
constexpr int32_t kEditorFailed = audio::kFailed;
constexpr int32_t kEditorBusy = audio::kBusy;
constexpr int32_t RPC_E_DISCONNECTED = audio::kDisconnected;

class AudioEditor2;

// Selection, cursor and view of the document, in samples.
class IEditorData {
 public:
  explicit IEditorData(AudioEditor2* owner) : o_(owner) {}
  int32_t TotalSamples() const;
  bool Selected() const;
  void SetSelected(bool v);
  int32_t SelectionStart() const;
  void SetSelectionStart(int32_t v);
  int32_t SelectionEnd() const;
  void SetSelectionEnd(int32_t v);
  int32_t ViewStart() const;
  int32_t ViewEnd() const;
  int32_t Cursor() const;
  void SetCursor(int32_t v);
  int32_t MsToSamples(int32_t ms) const;
  int32_t SamplesToMs(int32_t samples) const;
  // Moves the cursor to marker `index` (1-based) and brings it into view.
  void GoToMarker(int32_t index);

 private:
  AudioEditor2* o_;
};

// The document's format and tags.
class IEditorFileInfo {
 public:
  explicit IEditorFileInfo(AudioEditor2* owner) : o_(owner) {}
  int32_t SampleRate() const;
  int32_t Channels() const;
  // The format of the loaded document; after SetWma, until the next save, that profile.
  std::string FormatDescription() const;
  bool SaveExtraInfo() const;
  void SetSaveExtraInfo(bool v);

  std::string Title() const { return Tags().title; }
  void SetTitle(const std::string& v) { Update([&](audio::Tags& t) { t.title = v; }); }
  std::string Artist() const { return Tags().artist; }
  void SetArtist(const std::string& v) { Update([&](audio::Tags& t) { t.artist = v; }); }
  std::string Album() const { return Tags().album; }
  void SetAlbum(const std::string& v) { Update([&](audio::Tags& t) { t.album = v; }); }
  std::string Copyright() const { return Tags().copyright; }
  void SetCopyright(const std::string& v) { Update([&](audio::Tags& t) { t.copyright = v; }); }
  std::string Composer() const { return Tags().composer; }
  void SetComposer(const std::string& v) { Update([&](audio::Tags& t) { t.composer = v; }); }
  std::string Comment() const { return Tags().comment; }
  void SetComment(const std::string& v) { Update([&](audio::Tags& t) { t.comment = v; }); }
  std::string EncodedBy() const { return Tags().encodedBy; }
  void SetEncodedBy(const std::string& v) { Update([&](audio::Tags& t) { t.encodedBy = v; }); }
  std::string Url() const { return Tags().url; }
  void SetUrl(const std::string& v) { Update([&](audio::Tags& t) { t.url = v; }); }
  int16_t Genre() const { return static_cast<int16_t>(Tags().genre); }
  void SetGenre(int16_t v) { Update([&](audio::Tags& t) { t.genre = v; }); }
  int32_t Year() const { return Tags().year; }
  void SetYear(int32_t v) { Update([&](audio::Tags& t) { t.year = v; }); }
  int16_t Track() const { return static_cast<int16_t>(Tags().track); }
  void SetTrack(int16_t v) { Update([&](audio::Tags& t) { t.track = v; }); }
  // Genre `index` of the ID3v1 list (0..147); empty outside.
  std::string GenreName(int16_t index) const;

 private:
  audio::Tags Tags() const;
  void Update(const std::function<void(audio::Tags&)>& change);
  AudioEditor2* o_;
};

// Markers, 1-based.
class IEditorMarkers {
 public:
  explicit IEditorMarkers(AudioEditor2* owner) : o_(owner) {}
  int32_t Count() const;
  int32_t Current() const;
  void SetCurrent(int32_t index);
  int32_t Position() const;
  int32_t Length() const;
  std::string Name() const;
  // The last six arguments carry nothing this editor keeps.
  void Add(int32_t start, int32_t length, const std::string& name, const std::string& text1 = {},
           const std::string& text2 = {}, int32_t n1 = 0, int32_t n2 = 0, int32_t n3 = 0, int32_t n4 = 0);
  void Delete();

 private:
  AudioEditor2* o_;
};

// Which channels edits and effects act on: choose one with Channel, switch it with Enabled.
class IEditorActiveChannels {
 public:
  explicit IEditorActiveChannels(AudioEditor2* owner) : o_(owner) {}
  int32_t Channel() const { return channel_; }
  void SetChannel(int32_t channel) { channel_ = channel; }
  bool Enabled() const;
  void SetEnabled(bool v);

 private:
  AudioEditor2* o_;
  int32_t channel_ = 1;
};

class AudioEditor2 : public QWidget {
  Q_OBJECT
 public:
  explicit AudioEditor2(QWidget* parent = nullptr);
  ~AudioEditor2() override;

  // ---- document ----
  int32_t OpenFile(const QString& path);
  int32_t NewDocument(int32_t sampleRate, int32_t channels);
  int32_t CloseFile();
  int32_t SaveFile(const QString& path, bool selectionOnly, int32_t fileType = -1);
  // The same with the format as a value (the output-format object makes it for the call above).
  int32_t SaveFile(const QString& path, const audio::SaveFormat& format, bool selectionOnly);
  int32_t ConvertSampleType(int32_t& sampleRate, int32_t& channels);

  // ---- transport ----
  // Plays the selection, or from the cursor to the end without one.
  int32_t Play();
  int32_t Pause();
  int32_t Resume();
  // Ends playback, recording or the long call in progress; harmless when idle.
  int32_t Stop();
  // Records from the recording device onto the end of the document (normally a new, empty
  // one). RPC_E_DISCONNECTED when the sound server went away (the next call reconnects).
  int32_t Record();
  // 0 stopped, 1 playing, 2 paused, 3 recording.
  int32_t Status() const { return status_; }
  // The frame being heard (playing or paused), -1 otherwise.
  int64_t PlayPosition() const;

  // ---- editing ----
  int32_t Cut();
  int32_t Copy();
  int32_t Paste();
  int32_t Delete();
  int32_t PasteFromFile(const QString& path);
  int32_t Mix(float selectionPercent, float secondaryPercent);
  int32_t MixFromFile(float selectionPercent, const QString& path, float secondaryPercent);
  int32_t Undo();
  int32_t Redo();
  void BeginBatch();
  void EndBatch();

  // ---- view ----
  // Zoom in to the selection (or by half about the cursor without one).
  void ZoomIn();
  // Twice the visible range about its centre.
  void ZoomOut();
  // The whole document.
  void Zoom100();
  // A bitmap of the wave display at its current size.
  int32_t SaveImage(const QString& path);
  // 0 wave form, 1 spectral.
  int16_t ViewMode() const { return viewMode_; }
  void SetViewMode(int16_t mode);
  // The play cursor, -1 for none (the transport moves it).
  void SetPlayCursor(int64_t sample);

  // ---- settings ----
  void SetTempDir(const QString& dir);
  QString TempFile() const { return tempFile_; }
  void SetTempFile(const QString& file);
  // 4 while the main window sets up the devices, 3 afterwards: stored.
  int16_t Mode() const { return mode_; }
  void SetMode(int16_t mode) { mode_ = mode; }
  int32_t UndoRedoCount() const;
  void SetUndoRedoCount(int32_t count);
  bool MarkerBarEnabled() const { return markerBar_; }
  void SetMarkerBarEnabled(bool v);
  bool MarkerBackgroundEnabled() const { return markerBackground_; }
  void SetMarkerBackgroundEnabled(bool v);
  // 1: a level display while recording; 2: the growing wave form.
  int16_t RecordVisualizationType() const { return recordVisualization_; }
  void SetRecordVisualizationType(int16_t v);

  // ---- sub-objects (valid for the control's life) ----
  IEditorScale* HorizontalScale() { return &hScale_; }
  IEditorScale* VerticalScale() { return &vScale_; }
  IEditorColors* Colors() { return &colors_; }
  IEditorFileInfo* FileInfo() { return &fileInfo_; }
  IEditorData* Data() { return &data_; }
  IEditorMarkers* Markers() { return &markers_; }
  IEditorActiveChannels* ActiveChannels() { return &activeChannels_; }
  IEditorEffects* Effects() { return effectsReplacement_ ? effectsReplacement_ : &effects_; }
  // Sends the effect calls to another object (a recorder in tests); nullptr restores the
  // control's own.
  void SetEffects(IEditorEffects* replacement) { effectsReplacement_ = replacement; }
  IEditorOutputFormat* OutputFormat() { return &outputFormat_; }
  devices::Device* RecordDevice() { return recordDevice_.get(); }
  devices::Device* PlayDevice() { return playDevice_.get(); }
  devices::RecordSettings* RecordSettings() { return &recordSettings_; }
  // The sound server connection (for the device lists' change notices).
  devices::SoundServer& SoundServer() { return *server_; }

  // The engine behind the control.
  audio::Editor& Engine() { return *engine_; }
  const audio::Editor& Engine() const { return *engine_; }
  // Runs a long engine call on a worker thread while this thread processes events.
  // `reportMemory`: an operation that ran out of memory, or could not read samples of the file
  // read in place, says so in a message box (opening and saving report their failures
  // themselves).
  audio::Status RunLong(const std::function<audio::Status()>& call, bool reportMemory = true);
  bool LongCallRunning() const { return longCall_; }
  // Runs an effect over the selection (the whole document without one) as a long call.
  audio::Status RunEffect(const audio::EffectFunction& fx);
  // Runs an effect that inserts at the cursor.
  audio::Status RunEffectAtCursor(const audio::EffectFunction& fx);

  // The wave display as a picture of the widget's size.
  QImage RenderView(QSize size) const;

 signals:
  void SelectionChanged();
  void ViewChanged();
  void MarkerClicked(int32_t index);
  void Progress(int16_t percent);
  void PlayRequest();
  void PauseRequest(int32_t a, int32_t b, int32_t c, int32_t d);
  void ResumeRequest(int32_t a, int32_t b, int32_t c, int32_t d);
  void PlayEnded();
  // Playback or recording ended because the sound server or the device went away; what was
  // recorded up to then stays in the document. Raised once, on this thread.
  void TransportLost(bool recording);
  // Recording ended because what the device delivered could not be kept (`status`: the
  // engine's, kDiskFull when the disk is full); what was recorded up to then stays. Raised
  // once, on this thread.
  void RecordingFailed(int32_t status);
  void Levels(int32_t left, int32_t right);
  void InputVolumeChanged(int32_t volume);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Says in a message box that an operation could not read samples of the file read in place
  // (and so left the document as it was), when that is what `result` tells; gives `result`.
  audio::Status Told(audio::Status result);
  friend class IEditorData;
  friend class IEditorFileInfo;
  friend class IEditorMarkers;
  friend class IEditorActiveChannels;
  friend class IEditorOutputFormat;

  // The engine's notices, raised on the thread making the change.
  class Listener;
  void EngineProgress(int percent);
  void EngineSelectionChanged();
  void EngineViewChanged();
  void EngineDocumentChanged();

  // On the user-interface thread, after the document changed.
  void OnDocumentChanged();
  void ShowWhole();
  void SetViewClamped(int64_t start, int64_t end);
  ViewState State() const;
  ViewLayout Layout() const;
  ViewMapping Mapping(const ViewLayout& l) const;
  int MarkerAt(const QPoint& pos) const;  // 1-based, 0 none
  void DragTo(int x);
  void AutoScroll();
  bool IsUiThread() const;

  class EngineSource;
  class PlaySource;
  class RecordSink;
  void PlayTick();
  void PlaybackFinished(bool lost);
  void RecordingFinished(bool lost);
  // Ends the recording of `sink`, whose samples could no longer be kept.
  void RecordingBroke(const RecordSink* sink, int32_t status);
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<audio::Editor> engine_;
  std::unique_ptr<EngineSource> source_;
  IEditorColors colors_;
  IEditorScale hScale_{false};
  IEditorScale vScale_{true};
  IEditorData data_{this};
  IEditorFileInfo fileInfo_{this};
  IEditorMarkers markers_{this};
  IEditorActiveChannels activeChannels_{this};
  IEditorEffects effects_{this};
  IEditorEffects* effectsReplacement_ = nullptr;
  IEditorOutputFormat outputFormat_{this};
  mutable ViewCache view_;

  int16_t viewMode_ = 0;
  int16_t mode_ = 3;
  int16_t recordVisualization_ = 2;
  bool markerBar_ = true;
  bool markerBackground_ = true;
  QString tempFile_;
  int32_t status_ = 0;
  int64_t playCursor_ = -1;

  std::atomic<bool> longCall_{false};
  // The worker of RunLong has finished its call; the notices still queued are being delivered.
  std::atomic<bool> callEnded_{false};
  std::atomic<bool> documentDirty_{false};
  // The document's length when the selection's watchers last heard of it.
  int64_t announcedTotal_ = 0;
  bool suppressSelectionSignal_ = false;

  // Devices and streams.
  devices::Dispatcher MakeDispatcher();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<devices::SoundServer> server_;
  std::unique_ptr<devices::Device> recordDevice_, playDevice_;
  devices::RecordSettings recordSettings_;
  std::unique_ptr<PlaySource> playSource_;
  std::unique_ptr<RecordSink> recordSink_;
  std::unique_ptr<devices::PlaybackStream> player_;
  std::unique_ptr<devices::RecordStream> recorder_;
  std::unique_ptr<devices::InputVolumeWatcher> watcher_;
  QTimer playTimer_;
  QElapsedTimer recordRedraw_;

  // Mouse selection.
  bool dragging_ = false;
  int64_t anchor_ = 0;
  int lastDragX_ = 0;
  QTimer scrollTimer_;
};

}  // namespace ui
