// Saving keeps what the document is: the roads that choose no format (Save, Save as by
// ending) write the document's own coding, rate, channels and depth or bit rate, whatever was
// saved before and whether or not the save-format dialog was opened; and the status bar keeps
// describing the document after a cancelled save.
#include <sndfile.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <functional>
#include <tuple>

#include "documents/DocumentCommands.h"
#include "documents/frmRAW.h"
#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "platform/ui/MultiRowTabBar.h"
#include "tests/audio/engine_Fixtures.h"
#include "tests/documents/savecmds_fixture.h"

namespace {

using audiocheck::Audio;
using audiocheck::Probe;

constexpr double kSeconds = 0.5;

bool WriteSndfile(const std::string& path, int format, int rate, int channels) {
  const Audio a = audiocheck::MakeSignal(rate, channels, kSeconds);
  return enginetest::WriteSndfile(path, format, rate, channels, a.samples);
}

bool WriteEncoded(const std::string& path, const std::function<void(audio::OutputFormat&)>& set, int type, int rate,
                  int channels) {
  audio::OutputFormat f;
  set(f);
  auto enc = audio::CreateEncoder(f, type, path);
  const Audio a = audiocheck::MakeSignal(rate, channels, kSeconds);
  audio::EncodeInput in;
  in.sampleRate = rate;
  in.channels = channels;
  in.frames = a.Frames();
  return enc && enc->Open(path, in) == audio::kOk && enc->Write(a.samples.data(), a.Frames()) == audio::kOk &&
         enc->Finish() == audio::kOk;
}

struct SourceDoc {
  const char* name;
  const char* file;
  std::function<bool(const std::string&)> write;
  const char* codec;  // as FFmpeg names it
  bool lossy;         // kept are rate, channels and bit rate; else the very samples
};

const SourceDoc kSources[] = {
    {"pcm8_8k_mono", "a.wav", [](const std::string& p) { return WriteSndfile(p, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1); },
     "pcm_u8", false},
    {"pcm16_22k_mono", "a.wav",
     [](const std::string& p) { return WriteSndfile(p, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1); }, "pcm_s16le", false},
    {"pcm24_48k", "a.wav", [](const std::string& p) { return WriteSndfile(p, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2); },
     "pcm_s24le", false},
    {"float_32k", "a.wav", [](const std::string& p) { return WriteSndfile(p, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 32000, 2); },
     "pcm_f32le", false},
    {"alaw_8k", "a.wav", [](const std::string& p) { return WriteSndfile(p, SF_FORMAT_WAV | SF_FORMAT_ALAW, 8000, 1); },
     "pcm_alaw", false},
    {"ima_adpcm_11k", "a.wav",
     [](const std::string& p) { return WriteSndfile(p, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 11025, 2); }, "adpcm_ima_wav",
     true},
    {"mp3_22k_mono_64", "a.mp3",
     [](const std::string& p) {
       return WriteEncoded(p, [](audio::OutputFormat& f) { f.SetMp3(22050, 64, 1); }, audio::kTypeMp3, 22050, 1);
     },
     "mp3", true},
    {"ogg_22k_mono", "a.ogg",
     [](const std::string& p) {
       return WriteEncoded(p, [](audio::OutputFormat& f) { f.SetOgg(22050, 1, 0, 0, 0, 399); }, audio::kTypeOgg, 22050, 1);
     },
     "vorbis", true},
    {"wma_22k_mono", "a.wma",
     [](const std::string& p) {
       return WriteEncoded(p, [](audio::OutputFormat& f) { f.SetWma(12); }, audio::kTypeWma, 22050, 1);
     },
     "wmav2", true},
};

// The roads that choose no format: Save over the document's file, and Save as by ending.
enum class Road { Save, SaveAsWav, SaveAsOgg, SaveAsNoEnding };

struct RoadRow {
  const char* name;
  Road road;
};

const RoadRow kRoads[] = {
    {"Save", Road::Save},
    {"SaveAsWav", Road::SaveAsWav},
    {"SaveAsOgg", Road::SaveAsOgg},
    {"SaveAsNoEnding", Road::SaveAsNoEnding},
};

using KeepParam = std::tuple<SourceDoc, RoadRow>;

std::string KeepName(const ::testing::TestParamInfo<KeepParam>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

class SaveKeepsTheDocument : public SaveCmdsFixture, public ::testing::WithParamInterface<KeepParam> {
 protected:
  QString Panel(int i) const { return w->StatusBar1->Panels(i)->text(); }

  // Opens `path` through the Open command.
  void OpenCommand(const QString& path) {
    chosen = path;
    w->Documents().mnuOpen_Click();
    chosen.clear();
    ASSERT_EQ(w->txtSource->text(), path);
  }
};

TEST_P(SaveKeepsTheDocument, DirectRoadsWriteTheDocumentsOwnFormat) {
  const SourceDoc& src = std::get<0>(GetParam());
  const Road road = std::get<1>(GetParam()).road;

  // History that must not leak into the save: another document saved as 8 kHz mono IMA ADPCM
  // on its page.
  OpenSource(44100, kSeconds);
  chosen = Path(QStringLiteral("earlier.wav"));
  AnswerSaveAs([](frmSaveAs& f) {
    f.SSTab1->setCurrentIndex(frmSaveAs::kADPCM);
    f.cboFrequency[0]->setCurrentIndex(f.cboFrequency[0]->findText(QStringLiteral("8 kHz")));
    f.chkStereo[0]->setChecked(false);
  });
  w->Documents().mnuConvert_Click();
  ASSERT_TRUE(QFileInfo::exists(chosen));

  const QString file = Path(QString::fromLatin1(src.file));
  ASSERT_TRUE(src.write(file.toStdString()));
  Probe before;
  ASSERT_TRUE(audiocheck::ProbeFile(file.toStdString(), &before));
  ASSERT_EQ(before.codec, src.codec);
  Audio original;
  ASSERT_TRUE(audiocheck::DecodeFfmpeg(file.toStdString(), &original));
  OpenCommand(file);
  const QString format = Panel(2);
  EXPECT_FALSE(format.isEmpty());

  // The save-format dialog opened and cancelled (it probes every WMA profile) changes neither
  // the next save nor the status bar.
  chosen = Path(QStringLiteral("cancelled.mp3"));
  onModal = [](QWidget* f) {
    if (auto* s = qobject_cast<frmSaveAs*>(f)) s->cmdCancel_Click(s->SSTab1->currentIndex());
  };
  shown.clear();
  w->Documents().mnuConvert_Click();
  EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("frmSaveAs")});
  EXPECT_EQ(Panel(1), file);
  EXPECT_EQ(Panel(2), format);
  onModal = {};

  QString target = file;
  switch (road) {
    case Road::Save: w->Documents().mnuSaveNoChange_Click(); break;
    case Road::SaveAsWav: target = Path(QStringLiteral("out.wav")); break;
    case Road::SaveAsOgg: target = Path(QStringLiteral("out.ogg")); break;
    case Road::SaveAsNoEnding: target = Path(QStringLiteral("out")); break;
  }
  if (road != Road::Save) {
    chosen = target;
    w->Documents().mnuSave_Click();
  }
  ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_FALSE(bModified);
  EXPECT_EQ(w->txtSource->text(), target);
  EXPECT_EQ(Panel(1), target);
  EXPECT_FALSE(Panel(2).isEmpty());

  Probe after;
  ASSERT_TRUE(audiocheck::ProbeFile(target.toStdString(), &after));
  EXPECT_EQ(after.rate, before.rate);
  EXPECT_EQ(after.channels, before.channels);
  const bool wavFamily = !src.lossy || std::string(src.codec).rfind("adpcm", 0) == 0;
  if (road == Road::SaveAsOgg) {
    EXPECT_EQ(after.codec, "vorbis");
    if (std::string(src.codec) == "vorbis") {
      EXPECT_NEAR(after.kbps, before.kbps, before.kbps * 0.15);
    }
  } else if (road == Road::Save || wavFamily) {
    // The same coding; a lossless one gives back the very samples.
    EXPECT_EQ(after.codec, before.codec);
    EXPECT_EQ(after.bits, before.bits);
    if (src.lossy) {
      EXPECT_NEAR(after.kbps, before.kbps, before.kbps * 0.15);
    } else {
      Audio saved;
      ASSERT_TRUE(audiocheck::DecodeFfmpeg(target.toStdString(), &saved));
      EXPECT_EQ(saved.samples, original.samples);
    }
  } else {
    // A compressed document written as WAV: plain 16-bit PCM.
    EXPECT_EQ(after.codec, "pcm_s16le");
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, SaveKeepsTheDocument,
                         ::testing::Combine(::testing::ValuesIn(kSources), ::testing::ValuesIn(kRoads)), KeepName);

// A page that writes the whole document makes it that file: a later Save writes the page's
// format again; and the document keeps its WAV coding for the WAV roads meanwhile.
TEST_F(SaveCmdsFixture, APageSaveOfTheWholeDocumentMakesItThatFile) {
  auto probe = [](const QString& path) {
    Probe p;
    EXPECT_TRUE(audiocheck::ProbeFile(path.toStdString(), &p)) << path.toStdString();
    return p;
  };
  const QString file = Path(QStringLiteral("a.wav"));
  ASSERT_TRUE(WriteSndfile(file.toStdString(), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2));
  chosen = file;
  w->Documents().mnuOpen_Click();

  chosen = Path(QStringLiteral("x.mp3"));
  AnswerSaveAs([](frmSaveAs& f) {
    f.cboFrequency[7]->setCurrentIndex(f.cboFrequency[7]->findText(QStringLiteral("22 kHz")));
    f.cboMP3BitRate->setCurrentIndex(f.cboMP3BitRate->findText(QStringLiteral("64")));
    f.chkStereo[8]->setChecked(false);
  });
  w->Documents().mnuSave_Click();
  ASSERT_EQ(w->txtSource->text(), chosen);
  // Save writes only over a file that is there (a removed one is left removed): emptied, the
  // file shows what Save wrote.
  ASSERT_TRUE(QFile::resize(chosen, 0));
  w->Documents().mnuSaveNoChange_Click();
  Probe p = probe(chosen);
  EXPECT_EQ(std::make_tuple(p.codec, p.rate, p.channels, p.kbps), std::make_tuple(std::string("mp3"), 22050, 1, 64));

  // "MP3 Ex" through Save (custom): the document's file stays, and so does its WAV coding.
  chosen = Path(QStringLiteral("y"));
  w->Documents().mnuSave_Click();
  AnswerSaveAs([](frmSaveAs& f) { f.SSTab1->setCurrentIndex(frmSaveAs::kMP3Ex); });
  chosen = Path(QStringLiteral("z.mp3"));
  w->Documents().mnuConvert_Click();
  EXPECT_EQ(probe(chosen).codec, "mp3");
  EXPECT_EQ(w->txtSource->text(), Path(QStringLiteral("y")));
  ASSERT_TRUE(QFile::resize(Path(QStringLiteral("y")), 0));
  w->Documents().mnuSaveNoChange_Click();
  p = probe(Path(QStringLiteral("y")));
  EXPECT_EQ(std::make_tuple(p.codec, p.rate, p.channels, p.bits), std::make_tuple(std::string("pcm_s24le"), 48000, 2, 24));
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
}

// Every way a save command can end without writing leaves the status bar on the document: its
// file in panel 1, its format in panel 2.
TEST_F(SaveCmdsFixture, StatusBarDescribesTheDocumentAfterEveryCancel) {
  enum class Command { SaveAs, SaveSelected, Custom };
  enum class Cancel { Dialog, OverwriteNo, Page };
  struct Case {
    const char* name;
    Command command;
    Cancel cancel;
    const char* target;
  };
  const Case cases[] = {
      {"save as, dialog", Command::SaveAs, Cancel::Dialog, ""},
      {"save as, overwrite no", Command::SaveAs, Cancel::OverwriteNo, "existing.wav"},
      {"save as, mp3 page", Command::SaveAs, Cancel::Page, "a.mp3"},
      {"save as, wma page", Command::SaveAs, Cancel::Page, "a.wma"},
      {"save as, raw format", Command::SaveAs, Cancel::Page, "a.raw"},
      {"save selected, dialog", Command::SaveSelected, Cancel::Dialog, ""},
      {"save selected, page", Command::SaveSelected, Cancel::Page, "a.mp2"},
      {"custom, dialog", Command::Custom, Cancel::Dialog, ""},
      {"custom, overwrite no", Command::Custom, Cancel::OverwriteNo, "existing.wav"},
      {"custom, page", Command::Custom, Cancel::Page, "a.ogg"},
  };
  const QString file = Path(QStringLiteral("mono8k.wav"));
  ASSERT_TRUE(WriteSndfile(file.toStdString(), SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1));
  ASSERT_TRUE(WriteSndfile(Path(QStringLiteral("existing.wav")).toStdString(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2));
  chosen = file;
  w->Documents().mnuOpen_Click();
  ASSERT_EQ(w->txtSource->text(), file);
  const QString format = w->StatusBar1->Panels(2)->text();
  ASSERT_FALSE(format.isEmpty());
  onModal = [](QWidget* f) {
    if (auto* s = qobject_cast<frmSaveAs*>(f)) s->cmdCancel_Click(s->SSTab1->currentIndex());
    if (auto* r = qobject_cast<frmRAW*>(f)) r->cmdCancel_Click();
  };
  for (const Case& c : cases) {
    w->StatusBar1->Panels(1)->setText(QStringLiteral("stale"));
    w->StatusBar1->Panels(2)->setText(QStringLiteral("stale"));
    chosen = *c.target ? Path(QString::fromLatin1(c.target)) : QString();
    if (c.cancel == Cancel::OverwriteNo) answers = {os::vbNo};
    shown.clear();
    w->AudioEditor1->Data()->SetSelected(c.command == Command::SaveSelected);
    if (c.command == Command::SaveSelected) {
      w->AudioEditor1->Data()->SetSelectionStart(100);
      w->AudioEditor1->Data()->SetSelectionEnd(2000);
    }
    switch (c.command) {
      case Command::SaveAs: w->Documents().mnuSave_Click(); break;
      case Command::SaveSelected: w->Documents().mnuSaveSelected_Click(); break;
      case Command::Custom: w->Documents().mnuConvert_Click(); break;
    }
    EXPECT_EQ(w->StatusBar1->Panels(1)->text(), file) << c.name;
    EXPECT_EQ(w->StatusBar1->Panels(2)->text(), format) << c.name;
    EXPECT_EQ(QString::fromStdString(w->AudioEditor1->FileInfo()->FormatDescription()), format) << c.name;
    EXPECT_EQ(w->txtSource->text(), file) << c.name;
    EXPECT_EQ(shown.size(), c.cancel == Cancel::Page ? 1u : 0u) << c.name << ": the window cancelled";
    answers.clear();
  }
}

}  // namespace
