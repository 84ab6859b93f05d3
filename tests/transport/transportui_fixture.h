#pragma once
// The main window on a sound server of its own (the standard null devices), so that tests
// running side by side do not hear each other. The device lists are filled as start-up fills
// them; message boxes are answered with `answer` and their texts kept in `prompts`.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>
#include <QTest>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "transport/TransportCommands.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/Forms.h"
#include "platform/ui/VolumeKnob.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "tests/devices/Support.h"

class TransportUiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    daemon = std::make_unique<devtest::PrivateDaemon>("test-devices.pa");
    REQUIRE_SOUND(!daemon->address().empty(), "the private sound server did not start");
    setenv("PULSE_SERVER", daemon->address().c_str(), 1);
    ResetAppState();
    os::SetMsgBoxResponder([this](const os::MsgBoxCall& c) {
      prompts << c.prompt;
      return answer;
    });
    w = &ui::Load<frmMain>();
    ASSERT_TRUE(w->AudioEditor1->SoundServer().Connected());
    FillDeviceList(w->AudioEditor1->RecordDevice(), w->cmbDevInput);
    FillDeviceList(w->AudioEditor1->PlayDevice(), w->cmbDevOutput);
    ASSERT_EQ(w->AudioEditor1->NewDocument(44100, 2), 0);
  }

  void TearDown() override {
    if (w) ui::Unload(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    os::SetMsgBoxResponder({});
    ResetAppState();
    daemon.reset();
  }

  // One entry per device with two lines or more, the device index as item data.
  static void FillDeviceList(devices::Device* dev, QComboBox* list) {
    const QSignalBlocker block(list);
    list->clear();
    for (int i = 0; i < dev->LastDevice(); ++i) {
      dev->SetDevice(i);
      if (dev->Lines().LastLine() >= 1) list->addItem(QString::fromStdString(dev->DeviceName()), i);
    }
    list->setCurrentIndex(-1);
  }

  // Chooses a device by its name, as the user does in the list.
  static void Choose(QComboBox* list, const char* name) {
    const int i = list->findText(QString::fromLatin1(name));
    ASSERT_GE(i, 0) << name;
    list->setCurrentIndex(i);
  }

  // A document of stereo samples (interleaved).
  void Document(const std::vector<float>& st) {
    ASSERT_EQ(w->AudioEditor1->NewDocument(44100, 2), 0);
    audio::Editor& e = w->AudioEditor1->Engine();
    const size_t n = st.size() / 2;
    std::vector<float> l(n), r(n);
    for (size_t i = 0; i < n; ++i) {
      l[i] = st[2 * i];
      r[i] = st[2 * i + 1];
    }
    const float* planar[2] = {l.data(), r.data()};
    ASSERT_EQ(e.BeginRecording(), 0);
    ASSERT_EQ(e.AppendRecording(planar, static_cast<int64_t>(n)), 0);
    ASSERT_EQ(e.EndRecording(), 0);
    w->AudioEditor1->Data()->SetCursor(0);
  }

  // The document, interleaved.
  std::vector<float> Recorded() const {
    audio::Editor& e = w->AudioEditor1->Engine();
    const int64_t n = e.TotalSamples();
    std::vector<float> l(n), r(n), st(2 * n);
    float* planar[2] = {l.data(), r.data()};
    e.Read(0, n, planar);
    for (int64_t i = 0; i < n; ++i) {
      st[2 * i] = l[i];
      st[2 * i + 1] = r[i];
    }
    return st;
  }

  // Enabled of Play, Record, StopRecord, ResumePlay, PausePlay, StopPlay.
  std::array<bool, 6> Buttons() const {
    std::array<bool, 6> b{};
    const char* keys[] = {"Play", "Record", "StopRecord", "ResumePlay", "PausePlay", "StopPlay"};
    for (int i = 0; i < 6; ++i) b[i] = w->tbPlayAndRecord->Buttons(QString::fromLatin1(keys[i]))->isEnabled();
    return b;
  }
  std::array<bool, 6> Menus() const {
    return {w->mnuPlay->isEnabled(),       w->mnuStartRecord->isEnabled(), w->mnuStopRecord->isEnabled(),
            w->mnuResumePlay->isEnabled(), w->mnuPausePlay->isEnabled(),   w->mnuStopPlay->isEnabled()};
  }

  void Key(char c) {
    int k = c;
    w->Transport().Form_KeyPress(k);
  }

  ui::VolumeKnob* KnobOut() const { return qobject_cast<ui::VolumeKnob*>(w->VolumeButtonOut); }
  ui::VolumeKnob* KnobIn() const { return qobject_cast<ui::VolumeKnob*>(w->VolumeButtonInput); }

  // Output of pactl against this test's server.
  std::string Pactl(const std::string& args) const {
    std::string out;
    const std::string cmd = "PULSE_SERVER='" + daemon->address() + "' pactl " + args + " 2>/dev/null";
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[512];
      while (fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    return out;
  }
  // The raw volumes (0..65536) that "pactl get-sink-volume" and the like print, per channel.
  std::vector<int> Volumes(const std::string& args) const {
    const std::string out = Pactl(args);
    std::vector<int> v;
    static const std::regex re(R"(:\s*(\d+)\s*/)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it)
      v.push_back(std::stoi((*it)[1].str()));
    return v;
  }

  // The device (sink name) each stream playing on this test's server plays on.
  std::vector<std::string> SinkInputSinks() const {
    std::map<std::string, std::string> names;  // sink index -> name
    const std::string sinks = Pactl("list short sinks");
    static const std::regex sink(R"((\d+)\t(\S+))");
    for (auto it = std::sregex_iterator(sinks.begin(), sinks.end(), sink); it != std::sregex_iterator(); ++it)
      names[(*it)[1].str()] = (*it)[2].str();
    const std::string inputs = Pactl("list sink-inputs");
    static const std::regex on(R"(Sink:\s*(\d+))");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(inputs.begin(), inputs.end(), on); it != std::sregex_iterator(); ++it)
      out.push_back(names[(*it)[1].str()]);
    return out;
  }

  std::unique_ptr<devtest::PrivateDaemon> daemon;
  frmMain* w = nullptr;
  int answer = os::vbYes;
  QStringList prompts;
};
