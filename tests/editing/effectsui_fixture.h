#pragma once
// The main window with a short stereo document, the editor's effect calls going to a
// recorder, an empty settings store and modal dialogs answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QSlider>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editing/EffectDialog.h"
#include "platform/os/MousePointer.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "tests/common/MainWindowTest.h"

namespace effectsui {

// Records each effect call as text, "Notch(526,150)"; arrays as their size, the arrays
// themselves kept aside. Every call answers `result`.
class RecordingEffects : public ui::IEditorEffects {
 public:
  RecordingEffects() : ui::IEditorEffects(nullptr) {}
  std::vector<std::string> calls;
  std::vector<float> lastArray, lastArray2;
  int32_t result = 0;
  // What the call saw: the main window's enabled state and the pointer.
  bool windowEnabledDuringCall = true;
  int pointerDuringCall = 0;
  std::function<void()> duringCall;

  int32_t Amplify(float a) override { return Rec("Amplify", {a}); }
  int32_t Fade(float a, float b) override { return Rec("Fade", {a, b}); }
  int32_t Normalize(float a, bool l) override { return Rec("Normalize", {a, l ? 1.0f : 0.0f}); }
  int32_t Invert() override { return Rec("Invert", {}); }
  int32_t Reverse() override { return Rec("Reverse", {}); }
  int32_t Silence() override { return Rec("Silence", {}); }
  int32_t InsertSilence(int32_t ms) override { return Rec("InsertSilence", {static_cast<float>(ms)}); }
  int32_t Flanger(float a, float b, float c, float d, float e, float f) override {
    return Rec("Flanger", {a, b, c, d, e, f});
  }
  int32_t Vibrato(float a, float b, float c) override { return Rec("Vibrato", {a, b, c}); }
  int32_t Delay(float a, float b, float c) override { return Rec("Delay", {a, b, c}); }
  int32_t Chorus(float a, float b, float c, float d, float e, float f) override {
    return Rec("Chorus", {a, b, c, d, e, f});
  }
  int32_t Envelope(const std::vector<float>& g) override {
    lastArray = g;
    return Rec("Envelope", {static_cast<float>(g.size())});
  }
  int32_t ChangeSpeed(float a) override { return Rec("ChangeSpeed", {a}); }
  int32_t PitchShift(float a) override { return Rec("PitchShift", {a}); }
  int32_t Resample(float a) override { return Rec("Resample", {a}); }
  int32_t AddNoise(float a, int32_t t) override { return Rec("AddNoise", {a, static_cast<float>(t)}); }
  int32_t RemoveSilence(float a, float b, float c) override { return Rec("RemoveSilence", {a, b, c}); }
  int32_t Trim(float a, float b, int32_t s) override { return Rec("Trim", {a, b, static_cast<float>(s)}); }
  int32_t Compressor(float a, float b, float c) override { return Rec("Compressor", {a, b, c}); }
  int32_t Expander(float a, float b, float c) override { return Rec("Expander", {a, b, c}); }
  int32_t Notch(float a, float b) override { return Rec("Notch", {a, b}); }
  int32_t BandPass(float a, float b) override { return Rec("BandPass", {a, b}); }
  int32_t LowPass(float a, float b) override { return Rec("LowPass", {a, b}); }
  int32_t HighPass(float a, float b) override { return Rec("HighPass", {a, b}); }
  int32_t LowShelf(float a, float b, float c) override { return Rec("LowShelf", {a, b, c}); }
  int32_t HighShelf(float a, float b, float c) override { return Rec("HighShelf", {a, b, c}); }
  int32_t Equalizer(const std::vector<float>& g, const std::vector<float>& f) override {
    lastArray = g;
    lastArray2 = f;
    return Rec("Equalizer", {static_cast<float>(g.size()), static_cast<float>(f.size())});
  }
  int32_t FftFilter(const std::vector<float>& g) override {
    lastArray = g;
    return Rec("FftFilter", {static_cast<float>(g.size())});
  }

 private:
  int32_t Rec(const char* name, std::initializer_list<float> args) {
    std::ostringstream s;
    s << name << "(";
    bool first = true;
    for (float a : args) {
      if (!first) s << ",";
      s << a;
      first = false;
    }
    s << ")";
    calls.push_back(s.str());
    if (frmMain* m = ui::Loaded<frmMain>()) windowEnabledDuringCall = m->isEnabled();
    pointerDuringCall = os::ScreenMousePointer();
    if (duringCall) duringCall();
    return result;
  }
};

// The main window talks to a sound server of the suite's own.
class EffectsUiTest : public sonvia::test::MainWindowTest<EffectsUiTest> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    if (HasFatalFailure()) return;
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Sonvia4")).clear();
    w = &ui::Load<frmMain>();
    w->show();
    QApplication::processEvents();
    ed = w->AudioEditor1;
  }
  void TearDown() override {
    ui::SetModalResponder({});
    if (ed) ed->SetEffects(nullptr);
    bModified = false;  // closing asks nothing
    ui::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    os::SetScreenMousePointer(os::vbDefault);
    MainWindowTest::TearDown();
  }

  // A stereo 44100 Hz document of `frames` frames: a 440 Hz tone at half scale, silent edges
  // of `quiet` frames at each end.
  void Document(int64_t frames, int64_t quiet = 0, int rate = 44100) {
    ASSERT_EQ(ed->NewDocument(rate, 2), 0);
    audio::Editor& e = ed->Engine();
    std::vector<float> l(frames), r(frames);
    for (int64_t i = quiet; i < frames - quiet; ++i)
      l[i] = r[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / rate));
    ASSERT_EQ(e.BeginRecording(), 0);
    const float* planar[2] = {l.data(), r.data()};
    ASSERT_EQ(e.AppendRecording(planar, frames), 0);
    ASSERT_EQ(e.EndRecording(), 0);
    QApplication::processEvents();
  }
  void Select(int32_t start, int32_t end) {
    ed->Data()->SetSelected(true);
    ed->Data()->SetSelectionStart(start);
    ed->Data()->SetSelectionEnd(end);
  }
  // The calls go to the recorder from now on.
  void Record() { ed->SetEffects(&fx); }

  // Every modal dialog is answered by `answer`; the windows shown are listed in `shown`.
  void Answer(std::function<void(EffectDialog&)> answer) {
    ui::SetModalResponder([this, answer](QWidget* f) {
      shown.push_back(QString::fromLatin1(f->metaObject()->className()));
      if (auto* d = qobject_cast<EffectDialog*>(f)) answer(*d);
    });
  }

  frmMain* w = nullptr;
  ui::AudioEditor2* ed = nullptr;
  RecordingEffects fx;
  std::vector<QString> shown;
};

// Answers.
inline void Apply(EffectDialog& d) { d.cmdApply_Click(); }
inline void ExitDialog(EffectDialog& d) { d.cmdExit_Click(); }
inline void CloseBox(EffectDialog& d) { d.close(); }

// A user's move of a slider (the read-out follows, unlike a position written by code).
inline void Move(EffectDialog& d, const char* slider, int value) {
  d.Slider(QString::fromLatin1(slider))->setValue(value);
}

inline std::string Last(const RecordingEffects& fx) { return fx.calls.empty() ? std::string() : fx.calls.back(); }

}  // namespace effectsui
