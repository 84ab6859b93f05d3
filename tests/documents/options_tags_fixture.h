#pragma once
// The main window with answers for message boxes and modal shows, and sound files made for
// the tests: a WAV written by hand, converted by the editor into the other formats.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <cmath>
#include <functional>

#include "documents/DocumentCommands.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "tests/common/TestDirs.h"

class TagDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    main = &ui::Load<frmMain>();
    ed = main->AudioEditor1;
    os::SetMsgBoxResponder([this](const os::MsgBoxCall& c) {
      messages << c.prompt;
      return int(os::vbOK);
    });
    ui::SetModalResponder([this](QWidget* form) {
      shown << form->objectName();
      if (drive) drive(form);
    });
    dir = QString::fromStdString(sonvia::test::MakeTempDir("tags"));
  }
  void TearDown() override {
    // The window closes without its exit question: the tests leave documents modified.
    bModified = false;
    ui::UnloadAllForms();
    ui::SetModalResponder({});
    os::SetMsgBoxResponder({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetAppState();
  }

  // A 16-bit WAV of two sines (440 Hz left, 660 Hz right when stereo).
  static QString WriteSineWav(const QString& path, int rate, int channels, double seconds) {
    const int frames = static_cast<int>(rate * seconds);
    QByteArray data;
    data.reserve(frames * channels * 2);
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c) {
        const double f = c == 0 ? 440.0 : 660.0;
        const auto v = static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * f * i / rate)));
        data.append(static_cast<char>(v & 0xff)).append(static_cast<char>((v >> 8) & 0xff));
      }
    QByteArray h;
    auto u32 = [&h](uint32_t v) { for (int i = 0; i < 4; ++i) h.append(static_cast<char>((v >> (8 * i)) & 0xff)); };
    auto u16 = [&h](uint16_t v) { h.append(static_cast<char>(v & 0xff)).append(static_cast<char>(v >> 8)); };
    h.append("RIFF");
    u32(36 + data.size());
    h.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(rate);
    u32(rate * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    h.append("data");
    u32(data.size());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(h + data);
    return path;
  }

  // Opens a sine WAV in the editor and saves it as `name` with the given output format.
  QString MakeFile(const QString& name, int fileType, const std::function<void(ui::IEditorOutputFormat*)>& format) {
    const QString wav = WriteSineWav(dir + "/source_" + name + ".wav", 44100, 2, 1.0);
    EXPECT_EQ(ed->OpenFile(wav), 0);
    format(ed->OutputFormat());
    const QString path = dir + "/" + name;
    EXPECT_EQ(ed->SaveFile(path, false, fileType), 0);
    return path;
  }
  QString MakeMp3(const QString& name) {
    return MakeFile(name, audio::kTypeMp3, [](ui::IEditorOutputFormat* o) { o->SetMp3(44100, 128, 2); });
  }
  QString MakeOgg(const QString& name) {
    return MakeFile(name, audio::kTypeOgg, [](ui::IEditorOutputFormat* o) { o->SetOgg(44100, 2, 0, 0, 0, 399); });
  }
  QString MakeWma(const QString& name) {
    return MakeFile(name, audio::kTypeWma, [](ui::IEditorOutputFormat* o) { o->SetWma(1); });
  }

  // Chooses File > Information: the tag window of `window` must show (and `drive` with it).
  void ShowTags(const char* window) {
    shown.clear();
    main->Documents().mnuInfo_Click();
    EXPECT_EQ(shown, QStringList{window});
  }

  frmMain* main = nullptr;
  ui::AudioEditor2* ed = nullptr;
  QString dir;
  QStringList messages, shown;
  std::function<void(QWidget*)> drive;
};
