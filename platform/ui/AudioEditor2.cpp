/*
 * Draws a sound document as a wave form and lets the user select, edit, play and record it. Mouse,
 * keys and public calls change the audio::Editor in engine_, which reports back through Listener;
 * the Engine... methods bring those notices to the widget's thread, where they repaint and emit
 * signals. Long operations go through RunLong, which works on a second thread while a nested event
 * loop keeps the window alive. Playback reads the document through PlaySource and recording
 * appends to it through RecordSink. The transport calls share status_: 0 is idle, 1 playing, 2
 * paused and 3 recording, and several operations are refused unless it is 0.
 */
#include "platform/ui/AudioEditor2.h"

#include "platform/audio/codecs/TagIO.h"
#include "platform/audio/effects/Pipeline.h"
#include "platform/os/MsgBox.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <limits>
#include <new>
#include <thread>

namespace ui {
namespace {

// The engine counts samples in 64 bits, the interface below in 32. Clamping makes a longer
// document report 2147483647, about 13.5 hours at 44100 Hz, where a plain cast could turn
// negative.
int32_t ToI32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Each tick moves the view by a twentieth of its length, so scrolling by one full view takes 20
// ticks, about 800 ms.
constexpr int kAutoScrollMs = 40;

}  // namespace

// ------------------------------------------------------------------ engine adapters

class AudioEditor2::Listener : public audio::EditorListener {
 public:
  // These calls can arrive on RunLong's worker thread. They are passed on as they come; the
  // methods of the owner do the change of thread.
  explicit Listener(AudioEditor2* o) : o_(o) {}
  void Progress(int percent) override { o_->EngineProgress(percent); }
  void SelectionChanged() override { o_->EngineSelectionChanged(); }
  void ViewChanged() override { o_->EngineViewChanged(); }
  void DocumentChanged() override { o_->EngineDocumentChanged(); }

 private:
  AudioEditor2* o_;
};

// The document as the view sees it. Column peaks of the last view drawn are kept until the
// view or the document changes, so repaints (the play cursor moves 30 times a second) only
// draw; a new view reads the summaries, its channels on threads of their own.
class AudioEditor2::EngineSource : public WaveSource {
 public:
  explicit EngineSource(const audio::Editor& e) : e_(e) {}
  int Channels() const override { return e_.Channels(); }
  int SampleRate() const override { return e_.SampleRate(); }
  int64_t TotalSamples() const override { return e_.TotalSamples(); }

  // Makes the stored key stale without freeing the buffers, which the next Prepare resizes and
  // fills again. Needed whenever samples change, because the same range and width would otherwise
  // still match.
  void Invalidate() { ++generation_; }

  // Summarises every channel of [start, end) over `pixels` columns, ahead of drawing.
  void Prepare(int64_t start, int64_t end, int pixels) const {
    // At least one channel and one column, so that the buffers are never empty, even for a
    // document without channels.
    const int channels = std::max(1, e_.Channels());
    pixels = std::max(pixels, 1);
    if (Cached(start, end, pixels, channels)) return;
    mins_.resize(static_cast<size_t>(channels));
    maxs_.resize(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
      mins_[c].resize(static_cast<size_t>(pixels));
      maxs_[c].resize(static_cast<size_t>(pixels));
    }
    // One thread per channel: a view of any length reads a few dozen summary bins a column,
    // and more threads would only wait longer for one the system holds up.
    const int64_t frames = end - start;
    // The vectors got their final size above, and each call writes to its own channel's pair, so
    // the threads share no buffer they write to.
    audio::effects::detail::ParallelFor(channels, [&](int c) { e_.Peaks(c, start, frames, pixels, mins_[c].data(), maxs_[c].data()); });
    key_ = {start, end, pixels, channels, generation_};
  }

  void MinMax(int ch, int64_t start, int64_t end, int pixels, float* mins, float* maxs) const override {
    // The first channel asked for fills the peaks of all channels; calls for the others with the
    // same view find the key matching and merely copy.
    Prepare(start, end, pixels);
    std::copy_n(mins_[static_cast<size_t>(ch)].begin(), pixels, mins);
    std::copy_n(maxs_[static_cast<size_t>(ch)].begin(), pixels, maxs);
  }
  void Read(int64_t pos, int64_t n, float* const* dst) const override { e_.Read(pos, n, dst); }

 private:
  // The defaults match no real request: generation_ counts up from 0 while this one starts at the
  // largest value, so the first Prepare reads the document.
  struct Key {
    int64_t start = -1, end = -1;
    int pixels = 0, channels = 0;
    uint64_t generation = ~uint64_t{0};
  };
  bool Cached(int64_t start, int64_t end, int pixels, int channels) const {
    return key_.start == start && key_.end == end && key_.pixels == pixels && key_.channels == channels &&
           key_.generation == generation_;
  }

  const audio::Editor& e_;
  uint64_t generation_ = 0;
  // Mutable because drawing goes through the const MinMax, which fills the cache on demand.
  mutable Key key_;
  mutable std::vector<std::vector<float>> mins_, maxs_;
};

// Feeds playback from the document; runs on the sound server's thread.
class AudioEditor2::PlaySource : public devices::PlaybackSource {
 public:
  explicit PlaySource(const audio::Editor& e) : e_(e) {}
  size_t ReadFrames(int64_t position, float* interleaved, size_t frames) override {
    const int ch = std::max(1, e_.Channels());
    const int64_t total = e_.TotalSamples();
    // Near the end fewer frames are left than asked for: at position 900 of 1000, a request for
    // 256 gives 100. At or past the end the result is 0.
    const int64_t n = std::clamp<int64_t>(total - position, 0, static_cast<int64_t>(frames));
    if (n <= 0) return 0;
    // The editor delivers one block per channel, the device wants the channels interleaved. With 2
    // channels and n = 100, channel 1 starts at planar_[100], and its frame 3 goes from
    // planar_[103] to interleaved[7].
    planar_.resize(static_cast<size_t>(n) * ch);
    std::vector<float*> ptrs(ch);
    for (int c = 0; c < ch; ++c) ptrs[c] = planar_.data() + static_cast<size_t>(c) * n;
    e_.Read(position, n, ptrs.data());
    for (int64_t i = 0; i < n; ++i)
      for (int c = 0; c < ch; ++c) interleaved[i * ch + c] = ptrs[c][i];
    return static_cast<size_t>(n);
  }

 private:
  const audio::Editor& e_;
  std::vector<float> planar_;
};

// Takes what the recording device delivers onto the end of the document.
class AudioEditor2::RecordSink : public devices::RecordSink {
 public:
  // The channel count is fixed for the whole take; Record() makes a new sink each time, with the
  // count it also gives the recorder.
  RecordSink(AudioEditor2* o, int channels) : o_(o), channels_(channels) {}
  void RecordedFrames(const void* data, size_t frames) override {
    // Once samples could not be kept, none after them are: the take stays whole up to there.
    if (failed_) return;
    // The cast relies on Record() starting the stream with SampleFormat::Float32. The interleaved
    // input is then split into one block per channel for the engine.
    const auto* in = static_cast<const float*>(data);
    planar_.resize(frames * channels_);
    std::vector<const float*> ptrs(channels_);
    for (int c = 0; c < channels_; ++c) {
      float* dst = planar_.data() + c * frames;
      for (size_t i = 0; i < frames; ++i) dst[i] = in[i * channels_ + c];
      ptrs[c] = dst;
    }
    const audio::Status st = o_->engine_->AppendRecording(ptrs.data(), static_cast<int64_t>(frames));
    if (st != audio::kOk) {
      // Set before the report is queued, so one take reports one failure. The sink's address
      // travels along merely to be compared in RecordingBroke, which by then may be looking at
      // another take.
      failed_ = true;
      // The stream is stopped once the device's event has returned.
      QTimer::singleShot(0, o_, [o = o_, sink = this, st] { o->RecordingBroke(sink, st); });
      return;
    }
    // The cached peaks lack the new samples, so they must be dropped before the redraw below.
    o_->source_->Invalidate();
    // The growing wave form, redrawn a few times a second.
    if (o_->recordVisualization_ == 2 && o_->recordRedraw_.elapsed() > 100) {
      // Counting starts again here, which keeps redraws more than 100 ms apart however small the
      // delivered blocks are. ShowWhole also stretches the view over the new end.
      o_->recordRedraw_.restart();
      o_->ShowWhole();
    }
  }
  // Stop() and RecordingBroke can finish the same recording as well; RecordingFinished lets the
  // first of them through and ignores the rest.
  void RecordingEnded(bool lost) override { o_->RecordingFinished(lost); }

 private:
  AudioEditor2* o_;
  int channels_;
  std::vector<float> planar_;
  bool failed_ = false;
};

// ------------------------------------------------------------------ sub-objects

int32_t IEditorData::TotalSamples() const { return ToI32(o_->engine_->TotalSamples()); }
bool IEditorData::Selected() const { return o_->engine_->Selected(); }
void IEditorData::SetSelected(bool v) { o_->engine_->SetSelected(v); }
int32_t IEditorData::SelectionStart() const { return ToI32(o_->engine_->SelectionStart()); }
// Positions widen to 64 bits on the way in, so clamping is needed just for the values handed out.
void IEditorData::SetSelectionStart(int32_t v) { o_->engine_->SetSelectionStart(v); }
int32_t IEditorData::SelectionEnd() const { return ToI32(o_->engine_->SelectionEnd()); }
void IEditorData::SetSelectionEnd(int32_t v) { o_->engine_->SetSelectionEnd(v); }
int32_t IEditorData::ViewStart() const { return ToI32(o_->engine_->ViewStart()); }
int32_t IEditorData::ViewEnd() const { return ToI32(o_->engine_->ViewEnd()); }
int32_t IEditorData::Cursor() const { return ToI32(o_->engine_->Cursor()); }
void IEditorData::SetCursor(int32_t v) { o_->engine_->SetCursor(v); }
int32_t IEditorData::MsToSamples(int32_t ms) const { return ToI32(o_->engine_->MsToSamples(ms)); }
int32_t IEditorData::SamplesToMs(int32_t samples) const { return ToI32(o_->engine_->SamplesToMs(samples)); }
void IEditorData::GoToMarker(int32_t index) { o_->engine_->GoToMarker(index); }

int32_t IEditorFileInfo::SampleRate() const { return o_->engine_->SampleRate(); }
int32_t IEditorFileInfo::Channels() const { return o_->engine_->Channels(); }
std::string IEditorFileInfo::FormatDescription() const {
  // A WMA profile just chosen is described, for the list of profiles.
  if (const auto chosen = o_->outputFormat_.Chosen(); chosen && chosen->last == audio::Codec::Wma)
    return chosen->Description();
  return o_->engine_->FormatDescription();
}
bool IEditorFileInfo::SaveExtraInfo() const { return o_->engine_->SaveExtraInfo(); }
void IEditorFileInfo::SetSaveExtraInfo(bool v) { o_->engine_->SetSaveExtraInfo(v); }
std::string IEditorFileInfo::GenreName(int16_t index) const { return audio::GenreName(index); }
audio::Tags IEditorFileInfo::Tags() const { return o_->engine_->GetTags(); }
// Works on a copy of the current tags and writes the whole set back, so fields that `change`
// leaves alone keep their values.
void IEditorFileInfo::Update(const std::function<void(audio::Tags&)>& change) {
  audio::Tags t = o_->engine_->GetTags();
  change(t);
  o_->engine_->SetTags(t);
}

int32_t IEditorMarkers::Count() const { return o_->engine_->MarkerCount(); }
int32_t IEditorMarkers::Current() const { return o_->engine_->MarkerCurrent(); }
void IEditorMarkers::SetCurrent(int32_t index) { o_->engine_->SetMarkerCurrent(index); }
int32_t IEditorMarkers::Position() const { return ToI32(o_->engine_->MarkerPosition()); }
int32_t IEditorMarkers::Length() const { return ToI32(o_->engine_->MarkerLength()); }
std::string IEditorMarkers::Name() const { return o_->engine_->MarkerName(); }
// Start, length and name reach the engine; the unnamed arguments are accepted and ignored.
void IEditorMarkers::Add(int32_t start, int32_t length, const std::string& name, const std::string&,
                         const std::string&, int32_t, int32_t, int32_t, int32_t) {
  o_->engine_->AddMarker(start, length, name);
  o_->update();
}
void IEditorMarkers::Delete() {
  o_->engine_->DeleteMarker();
  o_->update();
}

bool IEditorActiveChannels::Enabled() const { return o_->engine_->ChannelEnabled(channel_); }
void IEditorActiveChannels::SetEnabled(bool v) { o_->engine_->SetChannelEnabled(channel_, v); }

// ------------------------------------------------------------------ the control

AudioEditor2::AudioEditor2(QWidget* parent)
    : QWidget(parent),
      listener_(std::make_unique<Listener>(this)),
      engine_(std::make_unique<audio::Editor>()),
      source_(std::make_unique<EngineSource>(*engine_)) {
  setObjectName(QStringLiteral("AudioEditor1"));
  // Qt no longer clears the background before paintEvent, so the painting has to cover the whole
  // rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  // Without tracking, move events come only while a button is held, which is all that dragging a
  // selection needs.
  setMouseTracking(false);
  engine_->SetListener(listener_.get());
  connect(&colors_, &IEditorColors::changed, this, qOverload<>(&QWidget::update));
  connect(&hScale_, &IEditorScale::changed, this, qOverload<>(&QWidget::update));
  connect(&vScale_, &IEditorScale::changed, this, qOverload<>(&QWidget::update));
  scrollTimer_.setInterval(kAutoScrollMs);
  connect(&scrollTimer_, &QTimer::timeout, this, &AudioEditor2::AutoScroll);

  // The server comes first, because the devices, streams and watcher below are built on a
  // reference to it. Its callbacks are handed to the dispatcher, which runs them on the widget's
  // thread.
  server_ = std::make_unique<devices::SoundServer>(MakeDispatcher());
  server_->Connect();
  recordDevice_ = std::make_unique<devices::Device>(*server_, devices::Direction::Recording);
  playDevice_ = std::make_unique<devices::Device>(*server_, devices::Direction::Playback);
  playSource_ = std::make_unique<PlaySource>(*engine_);
  player_ = std::make_unique<devices::PlaybackStream>(*server_);
  recorder_ = std::make_unique<devices::RecordStream>(*server_);
  watcher_ = std::make_unique<devices::InputVolumeWatcher>(*server_, *recordDevice_,
                                                           [this](int32_t v) { emit InputVolumeChanged(v); });
  // The handlers are, in order, the levels, the normal end and the loss of playback; the last two
  // differ in the flag that decides between PlayEnded and TransportLost.
  player_->SetEvents({[this](int32_t l, int32_t r) { emit Levels(l, r); }, [this] { PlaybackFinished(false); },
                      [this] { PlaybackFinished(true); }});
  // The second handler does nothing here: the end of a recording arrives through
  // RecordSink::RecordingEnded.
  recorder_->SetEvents({[this](int32_t l, int32_t r) { emit Levels(l, r); }, [] {}});
  playTimer_.setInterval(30);
  connect(&playTimer_, &QTimer::timeout, this, &AudioEditor2::PlayTick);
}

// Stop() runs while the engine, streams and sinks still exist, since it hands over the last
// recorded frames. Clearing alive_ afterwards turns tasks that the dispatcher has already queued
// into no-ops.
AudioEditor2::~AudioEditor2() {
  // Whatever was recorded stays in the document; nothing plays on.
  Stop();
  *alive_ = false;
  // The streams go before what they were given: the recorder uses the watcher and the sink, the
  // player reads from playSource_.
  recorder_.reset();
  player_.reset();
  watcher_.reset();
  // From here on the engine can't call into a widget that is being taken apart.
  engine_->SetListener(nullptr);
}

devices::Dispatcher AudioEditor2::MakeDispatcher() {
  // A weak pointer lets a queued task find out that the widget is gone without keeping the flag
  // alive. The flag's value covers the time in between, when the destructor is running but the
  // pointer can still be locked.
  std::weak_ptr<bool> alive = alive_;
  return [this, alive](devices::Task task) {
    // Queued even when called from the widget's own thread, so a task never runs inside the call
    // that posted it.
    QMetaObject::invokeMethod(
        this,
        [alive, task = std::move(task)] {
          if (auto a = alive.lock(); a && *a) task();
        },
        Qt::QueuedConnection);
  };
}

// Compares with the thread the widget belongs to; signals and repaints must happen there.
bool AudioEditor2::IsUiThread() const { return QThread::currentThread() == thread(); }

// Runs `call` on a worker thread and returns its result once it has ended, while an event loop
// here keeps handling paint and input. The lambdas passed in may capture locals by reference,
// because the worker is joined before this returns. With reportMemory false no message is shown,
// and the caller has to tell the user about failures from the status.
audio::Status AudioEditor2::RunLong(const std::function<audio::Status()>& call, bool reportMemory) {
  // Test and set in one step. The loop below still delivers clicks and keys, so a handler can ask
  // for a second long call; it gets kBusy at once.
  if (longCall_.exchange(true)) return audio::kBusy;
  audio::Status result = audio::kFailed;
  QEventLoop loop;
  std::thread worker([&] {
    // An exception on this thread would end the program and lose the document.
    try {
      result = call();
    } catch (const std::bad_alloc&) {
      result = audio::kOutOfMemory;
    }
    // Set before the loop is told to quit, so that progress notices still waiting in the queue can
    // be recognised as late.
    callEnded_ = true;
    // Queued on purpose: a short call can end before loop.exec() has begun, and a direct quit()
    // would then be lost and the loop would never end. A posted one waits until the loop runs.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  longCall_ = false;
  // Notices the worker posted arrive before the call returns (Progress ends with 100). An
  // in-between percent that is handled once the work is over is stale, whether it comes while
  // the loop still runs or in this last delivery: a handler must not take it for a call it can
  // still stop.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  // Reset after the delivery above, since the progress notices handled there still test it.
  callEnded_ = false;
  // Catches a change whose queued notice has not been handled. If it has, the flag is already
  // clear and nothing is done twice.
  if (documentDirty_) OnDocumentChanged();
  if (result == audio::kOutOfMemory && reportMemory)
    os::MsgBox(QStringLiteral("There is not enough memory for this operation. The document was left as it was."),
               os::vbOKOnly | os::vbExclamation);
  return reportMemory ? Told(result) : result;
}

// Shows a message for a read fault and hands the status back unchanged, so that calls can be
// wrapped in it where they return.
audio::Status AudioEditor2::Told(audio::Status result) {
  if (result == audio::kReadFault)
    os::MsgBox(QStringLiteral("Part of the sound could not be read from the file it was opened from (its drive may "
                              "have been removed, or another program cut the file short). The document was left as "
                              "it was."),
               os::vbOKOnly | os::vbExclamation);
  return result;
}

audio::Status AudioEditor2::RunEffect(const audio::EffectFunction& fx) {
  // Refused while playing, paused or recording, because the transport reads from or appends to the
  // samples an effect would change.
  if (status_ != 0) return kEditorBusy;
  return RunLong([&] { return engine_->ApplyEffect(fx); });
}

audio::Status AudioEditor2::RunEffectAtCursor(const audio::EffectFunction& fx) {
  if (status_ != 0) return kEditorBusy;
  // Taken before the worker starts, so moving the cursor during the call doesn't move the effect.
  // The clamp keeps the place inside the document or exactly at its end.
  const int64_t at = std::clamp<int64_t>(engine_->Cursor(), 0, engine_->TotalSamples());
  return RunLong([&] { return engine_->ApplyEffectAt(at, 0, fx); });
}

void AudioEditor2::EngineProgress(int percent) {
  const auto p = static_cast<int16_t>(percent);
  // On the widget's own thread the signal goes out directly; from the worker it is queued.
  if (IsUiThread()) {
    emit Progress(p);
    return;
  }
  QMetaObject::invokeMethod(
      this,
      [this, p] {
        // If 97 is still queued when the work ends, it is dropped, while 100 passes and closes the
        // progress display.
        if (callEnded_.load() && p < 100) return;
        emit Progress(p);
      },
      Qt::QueuedConnection);
}

void AudioEditor2::EngineSelectionChanged() {
  if (!IsUiThread()) {
    // Posts itself to the widget's thread, where the second run passes the test and does the work.
    // EngineViewChanged does the same.
    QMetaObject::invokeMethod(this, [this] { EngineSelectionChanged(); }, Qt::QueuedConnection);
    return;
  }
  update();
  // The mouse handlers change start, end and state one after another. They set the flag meanwhile
  // and emit one signal themselves, so that listeners don't see a half-changed selection.
  if (!suppressSelectionSignal_) emit SelectionChanged();
}

void AudioEditor2::EngineViewChanged() {
  if (!IsUiThread()) {
    QMetaObject::invokeMethod(this, [this] { EngineViewChanged(); }, Qt::QueuedConnection);
    return;
  }
  update();
  emit ViewChanged();
}

void AudioEditor2::EngineDocumentChanged() {
  // Further notices are dropped while one is pending: a hundred changes in a row lead to one
  // refresh, which reads the newest state anyway.
  if (documentDirty_.exchange(true)) return;
  // During a long call the refresh is queued even from this thread, so it doesn't run in the
  // middle of the engine's call.
  if (IsUiThread() && !longCall_) {
    OnDocumentChanged();
    return;
  }
  QMetaObject::invokeMethod(this, [this] { OnDocumentChanged(); }, Qt::QueuedConnection);
}

void AudioEditor2::OnDocumentChanged() {
  // The flag is cleared before the work, so a change arriving during the refresh asks for another
  // one. Callers that need a refresh in any case set the flag first, or this would return at once.
  if (!documentDirty_.exchange(false)) return;
  // Both caches hold pictures of the old samples and must go before the repaint asked for below.
  view_.spectra.Invalidate();
  source_->Invalidate();
  const int64_t total = engine_->TotalSamples();
  const int64_t vs = engine_->ViewStart(), ve = engine_->ViewEnd();
  // A view that no longer fits, or an empty one over audio, shows the whole document.
  if (ve > total || vs >= ve || (ve - vs <= 0 && total > 0)) ShowWhole();
  update();
  // A new length changes what the selection read-outs show (the total, the shares of it), also
  // when the selection itself stayed as it was, as it does when sound comes into an empty
  // document.
  if (total != announcedTotal_) {
    // Stored before the signal, so that a handler causing another refresh doesn't get the same
    // length announced again.
    announcedTotal_ = total;
    if (!suppressSelectionSignal_) emit SelectionChanged();
  }
}

void AudioEditor2::ShowWhole() { SetViewClamped(0, engine_->TotalSamples()); }

void AudioEditor2::SetViewClamped(int64_t start, int64_t end) {
  const int64_t total = engine_->TotalSamples();
  // A view that reaches past an end is moved, not cut. With 1000 samples, -100..400 becomes 0..500
  // and 900..1400 becomes 500..1000. The length stays between 8 samples and the whole document; a
  // document shorter than 8 is shown whole, and an empty one gives 0..0.
  int64_t len = std::clamp<int64_t>(end - start, std::min<int64_t>(total, 8), total);
  start = std::clamp<int64_t>(start, 0, std::max<int64_t>(0, total - len));
  engine_->SetView(start, start + len);
  update();
}

// ---- document

int32_t AudioEditor2::OpenFile(const QString& path) {
  const std::string p = path.toStdString();
  // No messages are shown from here; failures of opening come back as the status for the caller to
  // explain.
  const audio::Status s = RunLong([&] { return engine_->OpenFile(p); }, false);
  if (s == audio::kOk) {
    // Set by hand so that the refresh runs even if the engine's own notice has already been
    // handled.
    documentDirty_ = true;
    OnDocumentChanged();
    ShowWhole();
  }
  return s;
}

int32_t AudioEditor2::NewDocument(int32_t sampleRate, int32_t channels) {
  // Runs directly on this thread, without RunLong and its event loop.
  const audio::Status s = engine_->NewDocument(sampleRate, channels);
  if (s == audio::kOk) {
    documentDirty_ = true;
    OnDocumentChanged();
    ShowWhole();
  }
  return s;
}

int32_t AudioEditor2::CloseFile() {
  const audio::Status s = engine_->CloseFile();
  // The refresh happens whatever the status, unlike after opening, where a failure leaves the
  // display alone.
  documentDirty_ = true;
  OnDocumentChanged();
  return s;
}

int32_t AudioEditor2::SaveFile(const QString& path, bool selectionOnly, int32_t fileType) {
  // Turns the numeric file type into a full SaveFormat and leaves the work to the overload below.
  return SaveFile(path, outputFormat_.ForSave(fileType), selectionOnly);
}

int32_t AudioEditor2::SaveFile(const QString& path, const audio::SaveFormat& format, bool selectionOnly) {
  const std::string p = path.toStdString();
  return RunLong([&] { return engine_->SaveFile(p, format, selectionOnly); }, false);
}

int32_t AudioEditor2::ConvertSampleType(int32_t& sampleRate, int32_t& channels) {
  // The worker gets copies; the caller's variables are read and not written to.
  const int32_t rate = sampleRate, ch = channels;
  return RunLong([&] { return engine_->ConvertSampleType(rate, ch); });
}

// ---- transport

int32_t AudioEditor2::Play() {
  // Playing or paused is allowed: calling again stops the running stream further down and starts
  // anew.
  if (status_ == 3 || longCall_) return kEditorBusy;
  const int64_t total = engine_->TotalSamples();
  if (total <= 0) return kEditorFailed;
  int64_t start, end;
  if (!engine_->SelectionRange(&start, &end)) {
    start = std::clamp<int64_t>(engine_->Cursor(), 0, total);
    end = total;
    // With the cursor at the end there would be nothing to play, so playback starts over: cursor
    // 1000 of 1000 plays 0..1000.
    if (start >= end) start = 0;
  }
  player_->Stop();
  const int32_t s = player_->Play(*playDevice_, playSource_.get(), engine_->SampleRate(),
                                  std::max(1, engine_->Channels()), start, end);
  if (s != devices::kOk) return s;
  status_ = 1;
  playTimer_.start();
  // Shows the cursor at once, without waiting for the first timer tick.
  SetPlayCursor(start);
  return kEditorOk;
}

int32_t AudioEditor2::Pause() {
  if (status_ != 1) return kEditorFailed;
  const int32_t s = player_->Pause();
  // playTimer_ keeps running, as PlayTick accepts the paused state too. If the player refuses, the
  // state stays "playing".
  if (s == devices::kOk) status_ = 2;
  return s;
}

int32_t AudioEditor2::Resume() {
  if (status_ != 2) return kEditorFailed;
  const int32_t s = player_->Resume();
  if (s == devices::kOk) {
    status_ = 1;
  } else {
    // The player could not go on (the server or the device went away while paused): it has
    // stopped, and so has the control.
    status_ = 0;
    playTimer_.stop();
    SetPlayCursor(-1);
  }
  return s;
}

int32_t AudioEditor2::Record() {
  // Unlike Play(), this needs the idle state, so a paused playback has to be stopped first.
  if (status_ != 0 || longCall_) return kEditorBusy;
  // The engine must be recording before the device starts, because frames are appended to it as
  // soon as they arrive. A failed start takes this back below.
  if (engine_->BeginRecording() != audio::kOk) return kEditorBusy;
  const int ch = std::max(1, engine_->Channels());
  recordSink_ = std::make_unique<RecordSink>(this, ch);
  watcher_->Rebase();
  // The sink measures the time to its first redraw from here.
  recordRedraw_.start();
  const int32_t s = recorder_->Start(*recordDevice_, engine_->SampleRate(), ch, devices::SampleFormat::Float32,
                                     recordSink_.get(), &recordSettings_, watcher_.get());
  if (s != devices::kOk) {
    engine_->EndRecording();
    recordSink_.reset();
    // A lost server connection is reported with the COM code for a disconnected object; other
    // device errors pass through unchanged.
    return s == devices::kDisconnected ? RPC_E_DISCONNECTED : s;
  }
  status_ = 3;
  return kEditorOk;
}

int32_t AudioEditor2::Stop() {
  engine_->Stop();
  if (status_ == 1 || status_ == 2) {
    player_->Stop();
    playTimer_.stop();
  }
  if (status_ == 3 && recorder_) recorder_->Stop();  // hands every frame over, then ends
  // Does nothing more if the recorder's Stop() has already reported the end through the sink, as
  // the engine is then no longer recording.
  if (engine_->Recording()) RecordingFinished(false);
  status_ = 0;
  // -1 stands for "no play cursor".
  SetPlayCursor(-1);
  return kEditorOk;
}

int64_t AudioEditor2::PlayPosition() const { return (status_ == 1 || status_ == 2) ? player_->Position() : -1; }

void AudioEditor2::PlayTick() {
  // A tick can come after playback has ended; the timer then switches itself off.
  if (status_ != 1 && status_ != 2) {
    playTimer_.stop();
    return;
  }
  SetPlayCursor(player_->Position());
}

void AudioEditor2::PlaybackFinished(bool lost) {
  // The end can be reported after Stop() has already set the state to idle. Such a late event must
  // not emit a second ending.
  if (status_ != 1 && status_ != 2) return;
  // The state is idle before the signals go out, so a handler of PlayEnded can call Record(),
  // which refuses anything else.
  status_ = 0;
  playTimer_.stop();
  SetPlayCursor(-1);
  if (lost) emit TransportLost(false);
  else emit PlayEnded();
}

void AudioEditor2::RecordingFinished(bool lost) {
  // Reached from the sink, from Stop() and from RecordingBroke, possibly twice for one take.
  // EndRecording() makes this test stop the later calls.
  if (!engine_->Recording()) return;
  engine_->EndRecording();
  // Remembered before the state is reset, as the loss is announced last, when the document and
  // view are up to date.
  const bool wasRecording = status_ == 3;
  status_ = 0;
  documentDirty_ = true;
  OnDocumentChanged();
  ShowWhole();
  if (lost && wasRecording) emit TransportLost(true);
}

void AudioEditor2::RecordingBroke(const RecordSink* sink, int32_t status) {
  // This arrives by a queued call. By then the take may have ended or a new one begun, whose sink
  // has another address; neither may be stopped for the old failure.
  if (sink != recordSink_.get() || !engine_->Recording()) return;
  if (status_ == 3 && recorder_) recorder_->Stop();  // ends the recording through RecordingEnded
  // Takes effect only if the recorder's Stop() did not already end the recording.
  RecordingFinished(false);
  emit RecordingFailed(status);
}

// ---- editing

int32_t AudioEditor2::Cut() { return Told(engine_->Cut()); }
int32_t AudioEditor2::Copy() { return engine_->Copy(); }
// Paste, like Cut and Delete, runs on the calling thread and announces a read fault through Told.
// Copy, Undo and Redo return their status without a message.
int32_t AudioEditor2::Paste() { return Told(engine_->Paste()); }
int32_t AudioEditor2::Delete() { return Told(engine_->Delete()); }
int32_t AudioEditor2::Undo() { return engine_->Undo(); }
int32_t AudioEditor2::Redo() { return engine_->Redo(); }
void AudioEditor2::BeginBatch() { engine_->BeginBatch(); }
void AudioEditor2::EndBatch() { engine_->EndBatch(); }

int32_t AudioEditor2::PasteFromFile(const QString& path) {
  // Converted before the worker starts, so the second thread doesn't touch the caller's QString.
  const std::string p = path.toStdString();
  return RunLong([&] { return engine_->PasteFromFile(p); });
}

int32_t AudioEditor2::Mix(float selectionPercent, float secondaryPercent) {
  return RunLong([&] { return engine_->Mix(selectionPercent, secondaryPercent); });
}

int32_t AudioEditor2::MixFromFile(float selectionPercent, const QString& path, float secondaryPercent) {
  const std::string p = path.toStdString();
  return RunLong([&] { return engine_->MixFromFile(selectionPercent, p, secondaryPercent); });
}

// ---- view

void AudioEditor2::ZoomIn() {
  int64_t lo, hi;
  // A selection takes precedence: it fills the view, and calling again with the same selection
  // changes nothing.
  if (engine_->SelectionRange(&lo, &hi)) {
    SetViewClamped(lo, hi);
    return;
  }
  const int64_t vs = engine_->ViewStart(), ve = engine_->ViewEnd();
  const int64_t len = std::max<int64_t>((ve - vs) / 2, 1);
  // A cursor outside the view counts as standing on the nearer edge. For the view 0..1000 of 1000
  // samples and the cursor at 800, half the length is 500, giving 550..1050, which SetViewClamped
  // moves to 500..1000.
  const int64_t c = std::clamp(engine_->Cursor(), vs, ve);
  SetViewClamped(c - len / 2, c - len / 2 + len);
}

void AudioEditor2::ZoomOut() {
  const int64_t vs = engine_->ViewStart(), ve = engine_->ViewEnd();
  // Doubles the length about the middle of the view, not the cursor: 400..600 becomes 300..700.
  const int64_t len = std::max<int64_t>(ve - vs, 1) * 2;
  const int64_t c = (vs + ve) / 2;
  SetViewClamped(c - len / 2, c - len / 2 + len);
}

void AudioEditor2::Zoom100() { ShowWhole(); }

void AudioEditor2::SetViewMode(int16_t mode) {
  // Any other mode is ignored and the present one stays.
  if (mode != 0 && mode != 1) return;
  viewMode_ = mode;
  update();
}

void AudioEditor2::SetPlayCursor(int64_t sample) {
  // The timer calls this about 30 times a second; an unmoved cursor costs no repaint.
  if (playCursor_ == sample) return;
  playCursor_ = sample;
  update();
}

QImage AudioEditor2::RenderView(QSize size) const {
  // At least one pixel each way, since a QImage without area can't be painted on.
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QPainter p(&img);
  PaintView(p, img.rect(), source_.get(), State(), colors_, hScale_, vScale_, &view_);
  return img;
}

int32_t AudioEditor2::SaveImage(const QString& path) {
  const QImage img = RenderView(size());
  // Written as BMP whatever the extension of the path says.
  return img.save(path, "BMP") ? kEditorOk : kEditorFailed;
}

// ---- settings

void AudioEditor2::SetTempDir(const QString& dir) { engine_->SetTempDir(dir.toStdString()); }

void AudioEditor2::SetTempFile(const QString& file) {
  tempFile_ = file;
  engine_->SetRecordFile(file.toStdString());
}
int32_t AudioEditor2::UndoRedoCount() const { return engine_->UndoRedoCount(); }
void AudioEditor2::SetUndoRedoCount(int32_t count) { engine_->SetUndoRedoCount(count); }

void AudioEditor2::SetMarkerBarEnabled(bool v) {
  markerBar_ = v;
  update();
}

void AudioEditor2::SetMarkerBackgroundEnabled(bool v) {
  markerBackground_ = v;
  update();
}

void AudioEditor2::SetRecordVisualizationType(int16_t v) {
  // With 2 RecordSink redraws the growing wave form, with 1 it does not. Other values are ignored.
  if (v == 1 || v == 2) recordVisualization_ = v;
}

// ---- drawing

ViewState AudioEditor2::State() const {
  ViewState st;
  st.viewStart = engine_->ViewStart();
  st.viewEnd = engine_->ViewEnd();
  // Fills both edges of the state directly; the result tells whether they count.
  st.selected = engine_->SelectionRange(&st.selStart, &st.selEnd);
  st.cursor = engine_->Cursor();
  st.playCursor = playCursor_;
  for (const auto& m : engine_->Markers())
    st.markers.push_back({m.position, m.length, QString::fromStdString(m.name)});
  st.markerBar = markerBar_;
  st.markerBackground = markerBackground_;
  st.viewMode = viewMode_;
  return st;
}

ViewLayout AudioEditor2::Layout() const {
  // Uses the same rectangle, scales and marker bar setting as the painting, so that clicks land on
  // what is drawn.
  return ViewLayout::Compute(rect(), std::max(1, engine_->Channels()), hScale_, vScale_, markerBar_);
}

ViewMapping AudioEditor2::Mapping(const ViewLayout& l) const {
  // The end is never before the start and the width is at least 1, so the mapping stays usable in
  // an empty document or a very narrow widget.
  return ViewMapping{engine_->ViewStart(), std::max(engine_->ViewEnd(), engine_->ViewStart()), l.wave.left(),
                     std::max(1, l.wave.width())};
}

void AudioEditor2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintView(p, rect(), source_.get(), State(), colors_, hScale_, vScale_, &view_);
}

void AudioEditor2::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  update();
}

// ---- mouse and keys

int AudioEditor2::MarkerAt(const QPoint& pos) const {
  // Returns the marker's number counted from 1, leaving 0 to mean "none", which the caller tests
  // as false.
  const ViewLayout l = Layout();
  if (l.markerBar.isEmpty() || !l.markerBar.contains(pos)) return 0;
  const ViewMapping m = Mapping(l);
  const auto markers = engine_->Markers();
  for (size_t i = 0; i < markers.size(); ++i) {
    const double x = m.XOf(markers[i].position);
    // The zone runs from 2 pixels left of the marker to 8 right of it: drawn at x = 100, it takes
    // 98 to 108. Where zones overlap, the earlier marker in the list wins.
    if (pos.x() >= x - 2 && pos.x() <= x + 8) return static_cast<int>(i) + 1;
  }
  return 0;
}

void AudioEditor2::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint pos = e->position().toPoint();
  if (const int marker = MarkerAt(pos)) {
    emit MarkerClicked(marker);
    return;
  }
  const ViewLayout l = Layout();
  if (engine_->TotalSamples() <= 0 || !(l.wave.contains(pos) || l.markerBar.contains(pos))) return;
  const int64_t s = Mapping(l).SampleAt(pos.x());
  int64_t lo, hi;
  const bool had = engine_->SelectionRange(&lo, &hi);
  // Held until the edges and the state agree; the single signal follows below.
  suppressSelectionSignal_ = true;
  if (e->modifiers() & Qt::ShiftModifier) {
    // Extend from the far end of the selection, or from the cursor.
    anchor_ = had ? (std::abs(s - lo) < std::abs(s - hi) ? hi : lo) : engine_->Cursor();
    // With 100..500 selected, a click at 450 is nearer to 500, so the anchor is 100 and the result
    // 100..450; a click at 150 gives 150..500. Sorting lets the click fall on either side of the
    // anchor.
    engine_->SetSelectionStart(std::min(anchor_, s));
    engine_->SetSelectionEnd(std::max(anchor_, s));
    engine_->SetSelected(anchor_ != s);
  } else {
    // The selection is dropped: its edges close on the clicked sample, so that whoever reads
    // them (the read-outs, a new marker) finds no range that is no longer selected.
    anchor_ = s;
    engine_->SetSelected(false);
    engine_->SetSelectionStart(s);
    engine_->SetSelectionEnd(s);
    engine_->SetCursor(s);
  }
  suppressSelectionSignal_ = false;
  emit SelectionChanged();
  // A Shift click starts a drag too, so the new edge can be moved on without releasing the button.
  dragging_ = true;
  lastDragX_ = pos.x();
}

void AudioEditor2::DragTo(int x) {
  const ViewLayout l = Layout();
  const int64_t s = Mapping(l).SampleAt(x);
  const int64_t lo = std::min(anchor_, s), hi = std::max(anchor_, s);
  // AutoScroll calls this on each tick, even when the view has reached the end of the document;
  // without a change there is no signal.
  if (engine_->Selected() == (lo != hi) && engine_->SelectionStart() == lo && engine_->SelectionEnd() == hi) return;
  suppressSelectionSignal_ = true;
  engine_->SetSelectionStart(lo);
  engine_->SetSelectionEnd(hi);
  engine_->SetSelected(lo != hi);
  suppressSelectionSignal_ = false;
  emit SelectionChanged();
}

void AudioEditor2::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  // Kept for AutoScroll, because a pointer held still outside the wave sends no further move
  // events.
  lastDragX_ = e->position().toPoint().x();
  DragTo(lastDragX_);
  const ViewLayout l = Layout();
  // Past either edge the view follows the pointer.
  if (lastDragX_ < l.wave.left() || lastDragX_ > l.wave.right()) {
    // Starting a running QTimer begins its interval again, so a pointer in constant motion would
    // keep putting off the tick.
    if (!scrollTimer_.isActive()) scrollTimer_.start();
  } else {
    scrollTimer_.stop();
  }
}

void AudioEditor2::AutoScroll() {
  if (!dragging_) {
    scrollTimer_.stop();
    return;
  }
  const ViewLayout l = Layout();
  const int64_t vs = engine_->ViewStart(), ve = engine_->ViewEnd();
  // At least one sample, or a view shorter than 20 samples would stand still.
  const int64_t step = std::max<int64_t>((ve - vs) / 20, 1);
  if (lastDragX_ < l.wave.left()) SetViewClamped(vs - step, ve - step);
  else if (lastDragX_ > l.wave.right()) SetViewClamped(vs + step, ve + step);
  // Comes after the scrolling: the pointer's pixel now lies over another sample, and the selection
  // has to grow to it.
  DragTo(lastDragX_);
}

void AudioEditor2::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  dragging_ = false;
  scrollTimer_.stop();
}

void AudioEditor2::mouseDoubleClickEvent(QMouseEvent* e) {
  // The control doesn't start playback itself; it emits a request and leaves the decision to
  // whoever is connected.
  if (e->button() == Qt::LeftButton && status_ == 0 && engine_->TotalSamples() > 0) emit PlayRequest();
}

void AudioEditor2::wheelEvent(QWheelEvent* e) {
  const int64_t total = engine_->TotalSamples();
  if (total <= 0) return;
  // Qt reports 120 units for one step of an ordinary wheel; finer devices give fractions, which
  // zoom and scroll by less.
  const double notches = e->angleDelta().y() / 120.0;
  if (notches == 0) return;
  const int64_t vs = engine_->ViewStart(), ve = engine_->ViewEnd();
  const int64_t len = std::max<int64_t>(ve - vs, 1);
  if (e->modifiers() & Qt::ControlModifier) {
    // Zoom about the pointer: the sample under it stays put.
    const ViewLayout l = Layout();
    const ViewMapping m = Mapping(l);
    // For the view 1000..2000 and the pointer over 1250, one notch up halves the length to 500.
    // The pointer is a quarter of the way in, so the new start is 1250 - 125 = 1125, and 1250 is
    // again a quarter into 1125..1625.
    const int64_t pivot = m.SampleAt(static_cast<int>(e->position().x()));
    const double factor = std::pow(0.5, notches);
    // The same lower limit as in SetViewClamped. A smaller length would be widened there after the
    // start was worked out, and the pivot would shift.
    const int64_t newLen = std::max<int64_t>(static_cast<int64_t>(len * factor), 8);
    const double frac = double(pivot - vs) / len;
    const int64_t start = pivot - static_cast<int64_t>(frac * newLen);
    SetViewClamped(start, start + newLen);
  } else {
    // One notch moves the view by an eighth of its length, upwards towards the beginning: with 800
    // samples in view the step is -100.
    const int64_t step = static_cast<int64_t>(-notches * len / 8);
    SetViewClamped(vs + step, ve + step);
  }
  e->accept();
}

void AudioEditor2::keyPressEvent(QKeyEvent* e) {
  // Space asks for play, pause or resume according to the state. While recording it is taken
  // without effect, so it doesn't reach the window; with a modifier it is passed on.
  if (e->key() == Qt::Key_Space && e->modifiers() == Qt::NoModifier) {
    if (status_ == 0 && engine_->TotalSamples() > 0) emit PlayRequest();
    else if (status_ == 1) emit PauseRequest(0, 0, 0, 0);
    else if (status_ == 2) emit ResumeRequest(0, 0, 0, 0);
    return;
  }
  // Every other key belongs to the window.
  e->ignore();
}

}  // namespace ui
