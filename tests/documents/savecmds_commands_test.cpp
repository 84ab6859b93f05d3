// The save commands: routing by the chosen name's ending, Save selected as, saving over the
// document's own file, and the roads on which nothing may be lost.
#include <fcntl.h>
#include <linux/fs.h>
#include <sndfile.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "documents/DocumentCommands.h"
#include "documents/frmRAW.h"
#include "documents/frmSaveProgress.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "platform/ui/MultiRowTabBar.h"
#include "tests/common/CutWhileRead.h"
#include "tests/common/FullDisk.h"
#include "tests/documents/savecmds_fixture.h"

namespace {

using audiocheck::Audio;

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList FolderEntries(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The visible tabs of frmSaveAs and its current page, as the window was shown.
struct SeenSaveAs {
  QStringList visible;
  QString current;
  QString description;
};

// ---- Routing by the ending of the chosen name ----

struct RouteRow {
  const char* name;
  const char* file;
  const char* window;   // modal window shown, "" for a direct write
  const char* page;     // the only visible page of frmSaveAs
  const char* magic;    // first bytes of the file written ("" = any)
};

const RouteRow kRoutes[] = {
    {"mp3", "a.mp3", "frmSaveAs", "MP3", ""},
    {"mp2_capitals", "a.MP2", "frmSaveAs", "MP2", ""},
    {"vox", "a.vox", "frmSaveAs", "VOX", ""},
    {"g726", "a.g726", "frmSaveAs", "G726", ""},
    {"g723", "a.g723", "frmSaveAs", "G723", ""},
    {"g721", "a.g721", "frmSaveAs", "G721", ""},
    {"wma_mixed_case", "a.Wma", "frmSaveAs", "WMA", "\x30\x26\xB2\x75"},
    {"wav_capitals", "a.WAV", "", "", "RIFF"},
    {"ogg_editor_chooses", "a.ogg", "", "", "OggS"},
    {"no_extension", "noext", "", "", "RIFF"},
    {"g72_editor_chooses", "a.g72", "", "", "RIFF"},
    {"raw", "a.raw", "frmRAW", "", ""},
    {"pcm", "a.pcm", "frmRAW", "", ""},
};

class SaveCmdsRouting : public SaveCmdsFixture, public ::testing::WithParamInterface<RouteRow> {};

TEST_P(SaveCmdsRouting, SaveAsTakesTheRoadOfTheEnding) {
  const RouteRow& row = GetParam();
  OpenSource(44100, 0.5);
  bModified = true;
  chosen = Path(QString::fromLatin1(row.file));
  SeenSaveAs seen;
  onModal = [&seen](QWidget* f) {
    if (auto* s = qobject_cast<frmSaveAs*>(f)) {
      for (int i = 0; i < s->SSTab1->count(); ++i)
        if (s->SSTab1->isTabVisible(i)) seen.visible << s->SSTab1->tabText(i);
      seen.current = s->SSTab1->tabText(s->SSTab1->currentIndex());
      seen.description = s->lblDescription->text();
      s->cmdSave_Click(s->SSTab1->currentIndex());
    } else if (auto* r = qobject_cast<frmRAW*>(f)) {
      r->cmdOK_Click();
    }
  };
  w->Documents().mnuSave_Click();

  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, QStringLiteral("Save samples as ..."));
  EXPECT_EQ(requests[0].filterIndex, 1);  // the source is a .wav
  if (*row.window) {
    EXPECT_EQ(shown, std::vector<QString>{QString::fromLatin1(row.window)});
  } else {
    EXPECT_TRUE(shown.empty());
  }
  if (*row.page) {
    EXPECT_EQ(seen.visible, QStringList{QString::fromLatin1(row.page)});
    EXPECT_EQ(seen.current, QString::fromLatin1(row.page));
    EXPECT_FALSE(seen.description.isEmpty());
  }
  EXPECT_TRUE(messages.empty());
  const QByteArray bytes = ReadAll(chosen);
  EXPECT_GT(bytes.size(), 100);
  EXPECT_TRUE(bytes.startsWith(QByteArray(row.magic)));
  EXPECT_EQ(w->txtSource->text(), chosen);
  EXPECT_FALSE(bModified);
  EXPECT_TRUE(w->mnuFileInformation->isVisible());
  // No temporary file is left beside the target.
  EXPECT_EQ(FolderEntries(dir), (QStringList{QFileInfo(chosen).fileName(), QStringLiteral("source.wav")}));
}

std::string RouteName(const ::testing::TestParamInfo<RouteRow>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Endings, SaveCmdsRouting, ::testing::ValuesIn(kRoutes), RouteName);

// The save filter opens on the entry of the document's own file; Save (custom) also when
// the file is gone, and on "All Files" without one.
TEST_F(SaveCmdsFixture, FilterFollowsTheSourceEnding) {
  OpenSource(44100, 0.2);
  struct Case {
    const char* source;
    bool exists;
    int saveAs, custom;
  } cases[] = {
      {"x.MP3", true, 2, 2}, {"x.g723", true, 5, 5}, {"x.pcm", true, 7, 7}, {"x.wma", false, 1, 8},
      {"x.flac", true, 1, 9}, {"", false, 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const QString src = *c.source ? Path(QString::fromLatin1(c.source)) : QString();
    QFile::remove(src);
    if (c.exists) QFile(src).open(QIODevice::WriteOnly);
    w->txtSource->setText(src);
    requests.clear();
    chosen.clear();  // cancel
    w->Documents().mnuSave_Click();
    w->Documents().mnuConvert_Click();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].filterIndex, c.saveAs);
    EXPECT_EQ(requests[1].filterIndex, c.custom);
    EXPECT_EQ(requests[1].fileName, src);
    EXPECT_EQ(requests[1].title, QStringLiteral("Save file as..."));
  }
}

// Save (custom) shows every page, on the page of the ending, and leaves txtSource alone.
TEST_F(SaveCmdsFixture, CustomSaveShowsAllPagesOnThePageOfTheEnding) {
  OpenSource(44100, 0.3);
  const struct {
    const char* file;
    const char* page;
  } cases[] = {{"c.pcm", "PCM"}, {"c.raw", "RAW"}, {"c.WAV", "ADPCM"}, {"c.ogg", "Ogg Vorbis"}, {"c.g721", "G721"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    chosen = Path(QString::fromLatin1(c.file));
    int visible = 0;
    QString current, caption;
    bool editable = false;
    onModal = [&](QWidget* f) {
      auto* s = qobject_cast<frmSaveAs*>(f);
      ASSERT_NE(s, nullptr);
      for (int i = 0; i < s->SSTab1->count(); ++i) visible += s->SSTab1->isTabVisible(i) ? 1 : 0;
      current = s->SSTab1->tabText(s->SSTab1->currentIndex());
      caption = s->windowTitle();
      editable = !s->txtSaveFileName->isReadOnly();
      s->cmdCancel_Click(s->SSTab1->currentIndex());
    };
    w->Documents().mnuConvert_Click();
    EXPECT_EQ(visible, 16);
    EXPECT_EQ(current, QString::fromLatin1(c.page));
    EXPECT_EQ(caption, QStringLiteral("Save file as..."));
    EXPECT_TRUE(editable);
    EXPECT_FALSE(QFile::exists(chosen));
    EXPECT_EQ(w->txtSource->text(), source);
  }
}

// ---- Save selected as ----

TEST_F(SaveCmdsFixture, SaveSelectedWritesExactlyTheSelectedSamples) {
  OpenSource(44100, 1.0);
  bModified = true;
  w->AudioEditor1->Data()->SetSelectionStart(1000);
  w->AudioEditor1->Data()->SetSelectionEnd(5000);
  w->AudioEditor1->Data()->SetSelected(true);
  // 32-bit float WAV: the editor's samples without loss.
  w->AudioEditor1->OutputFormat()->SetDsp();
  chosen = Path(QStringLiteral("part.wav"));
  w->Documents().mnuSaveSelected_Click();
  EXPECT_EQ(requests.at(0).title, QStringLiteral("Save selected samples as ..."));

  Audio src, got;
  ASSERT_TRUE(audiocheck::DecodeSndfile(source.toStdString(), &src));
  ASSERT_TRUE(audiocheck::DecodeFfmpeg(chosen.toStdString(), &got));
  ASSERT_EQ(got.channels, 2);
  ASSERT_EQ(got.Frames(), 4000);
  for (int64_t i = 0; i < 4000 * 2; ++i)
    ASSERT_EQ(got.samples[static_cast<size_t>(i)], src.samples[static_cast<size_t>(1000 * 2 + i)]) << i;
  // The document itself was not saved.
  EXPECT_TRUE(bModified);
  EXPECT_EQ(w->txtSource->text(), source);

  // Through a format page too: only the "MP3" page, and only the selection.
  chosen = Path(QStringLiteral("part.mp3"));
  QStringList visible;
  AnswerSaveAs([&visible](frmSaveAs& s) {
    for (int i = 0; i < s.SSTab1->count(); ++i)
      if (s.SSTab1->isTabVisible(i)) visible << s.SSTab1->tabText(i);
  });
  w->Documents().mnuSaveSelected_Click();
  EXPECT_EQ(visible, QStringList{QStringLiteral("MP3")});
  ASSERT_TRUE(audiocheck::DecodeFfmpeg(chosen.toStdString(), &got));
  EXPECT_NEAR(static_cast<double>(got.Frames()), 4000.0, 1200.0);
  EXPECT_EQ(w->txtSource->text(), source);
  EXPECT_TRUE(bModified);

  // Save as with a selection: a page writes the selection and the document stays unsaved and
  // keeps its file; the direct roads write the whole document and it then belongs to the name.
  const struct {
    const char* file;
    int64_t frames;
    bool saved;
  } saveAs[] = {{"sel.mp3", 4000, false}, {"whole.wav", 44100, true}};
  for (const auto& c : saveAs) {
    SCOPED_TRACE(c.file);
    w->txtSource->setText(source);
    bModified = true;
    chosen = Path(QString::fromLatin1(c.file));
    AnswerSaveAs();
    w->Documents().mnuSave_Click();
    ASSERT_TRUE(audiocheck::DecodeFfmpeg(chosen.toStdString(), &got));
    EXPECT_NEAR(static_cast<double>(got.Frames()), static_cast<double>(c.frames), 1200.0);
    EXPECT_EQ(bModified, !c.saved);
    EXPECT_EQ(w->txtSource->text(), c.saved ? chosen : source);
  }
}

TEST_F(SaveCmdsFixture, GuardMessagesOfTheSaveCommands) {
  w->AudioEditor1->NewDocument(44100, 2);
  w->Documents().mnuSave_Click();
  w->Documents().mnuSaveSelected_Click();  // empty: silent
  w->Documents().mnuConvert_Click();       // empty: silent
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Error: The workspace is empty.")});
  EXPECT_TRUE(requests.empty());

  OpenSource(44100, 0.2);
  messages.clear();
  w->AudioEditor1->Data()->SetSelected(false);
  w->Documents().mnuSaveSelected_Click();
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Error: Please select a range of samples to be saved.")});
  EXPECT_TRUE(requests.empty());
}

// Open mode only asks for a name; other modes show nothing.
TEST_F(SaveCmdsFixture, FileDialogOpenModeAndUnknownModes) {
  OpenSource(44100, 0.2);
  bModified = true;
  chosen = source;
  EXPECT_EQ(w->Documents().ShowFileDialog(1, true), source);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, os::DialogKind::Open);
  EXPECT_EQ(requests[0].title, QStringLiteral("Open ..."));
  EXPECT_EQ(requests[0].filterIndex, 1);
  const QStringList filters = os::FilterList(requests[0].filter);
  ASSERT_EQ(filters.size(), 11);
  EXPECT_TRUE(filters[7].startsWith(QStringLiteral("RAW Files")));
  EXPECT_TRUE(requests[0].filter.contains(QStringLiteral("RAW Files (*.raw; *.pcm)|*.raw;*.pcm|")));
  chosen.clear();
  EXPECT_EQ(w->Documents().ShowFileDialog(1, false), QString());
  for (int16_t mode : {0, 3}) EXPECT_EQ(w->Documents().ShowFileDialog(mode, false), QString());
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(bModified);
  EXPECT_EQ(w->txtSource->text(), source);
}

// ---- Saving over files ----

TEST_F(SaveCmdsFixture, SaveAsOverTheDocumentsOwnFile) {
  OpenSource(44100, 1.0);
  ASSERT_EQ(w->AudioEditor1->Effects()->Amplify(50), ui::kEditorOk);
  bModified = true;
  chosen = source;
  w->Documents().mnuSave_Click();
  ASSERT_EQ(messages, std::vector<QString>{QStringLiteral("Do you want to over-write the existing file with the current data?")});
  EXPECT_FALSE(bModified);
  Audio got;
  ASSERT_TRUE(audiocheck::DecodeFfmpeg(source.toStdString(), &got));
  ASSERT_EQ(got.Frames(), 44100);
  const Audio ref = audiocheck::MakeSignal(44100, 2, 1.0);
  for (int64_t i = 0; i < 44100 * 2; i += 97)
    ASSERT_NEAR(got.samples[static_cast<size_t>(i)], 0.5f * ref.samples[static_cast<size_t>(i)], 2e-4) << i;
  EXPECT_EQ(FolderEntries(dir), QStringList{QStringLiteral("source.wav")});
}

TEST_F(SaveCmdsFixture, OverwriteAnsweredNoWritesNothing) {
  OpenSource(44100, 0.2);
  bModified = false;
  chosen = Path(QStringLiteral("old.mp3"));
  { QFile f(chosen); f.open(QIODevice::WriteOnly); f.write("old"); }
  answers = {os::vbNo};
  w->Documents().mnuSave_Click();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(ReadAll(chosen), QByteArray("old"));
  EXPECT_EQ(w->txtSource->text(), source);
  EXPECT_TRUE(bModified);  // a save as that stored nothing leaves the document unsaved
}

// Saving as MP3 over the document's own MP3 keeps the document's rate on the "MP3" page.
TEST_F(SaveCmdsFixture, Mp3OverItsOwnFileKeepsTheDocumentRate) {
  OpenSource(22050, 1.0);
  const QString mp3 = Path(QStringLiteral("song.mp3"));
  chosen = mp3;
  AnswerSaveAs([](frmSaveAs& s) { s.cboFrequency[7]->setCurrentIndex(s.cboFrequency[7]->findText(QStringLiteral("22 kHz"))); });
  w->Documents().mnuSave_Click();
  ASSERT_EQ(w->AudioEditor1->OpenFile(mp3), ui::kEditorOk);
  w->txtSource->setText(mp3);
  QString rate;
  AnswerSaveAs([&rate](frmSaveAs& s) { rate = s.cboFrequency[7]->currentText(); });
  w->Documents().mnuSave_Click();
  EXPECT_EQ(rate, QStringLiteral("22 kHz"));
  Audio got;
  ASSERT_TRUE(audiocheck::DecodeFfmpeg(mp3.toStdString(), &got));
  EXPECT_EQ(got.rate, 22050);
  EXPECT_NEAR(static_cast<double>(got.Frames()), 22050.0, 1200.0);
}

// ---- Failures lose nothing ----

// Makes a folder unwritable for this process, even for the super-user, while it lives.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const QString& dir) : path_(dir.toStdString()) {
    if (geteuid() != 0) {
      ok_ = ::chmod(path_.c_str(), 0555) == 0;
      return;
    }
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      ok_ = immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
  }
  ~ReadOnlyFolder() {
    if (immutable_) {
      const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    } else {
      ::chmod(path_.c_str(), 0755);
    }
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false, immutable_ = false;
};

bool StartsWithFailure(const std::vector<QString>& m, const char* reason) {
  return !m.empty() && m.back().startsWith(QStringLiteral("Error: The file could not be saved.")) &&
         m.back().contains(QString::fromLatin1(reason));
}

TEST_F(SaveCmdsFixture, FailedWritesKeepTheOldFileAndTheUnsavedState) {
  OpenSource(44100, 1.0);
  const QString sub = Path(QStringLiteral("target"));
  ASSERT_TRUE(QDir().mkpath(sub));
  const QString wav = sub + QStringLiteral("/old.wav"), mp3 = sub + QStringLiteral("/old.mp3");
  for (const QString& p : {wav, mp3}) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the old contents");
  }
  ASSERT_EQ(w->AudioEditor1->Effects()->Invert(), ui::kEditorOk);
  bModified = true;

  struct Case {
    const char* name;
    QString target;
    std::function<void()> command;
    const char* reason;
    bool ownFile = false;  // the document belongs to the target
  };
  const Case cases[] = {
      {"direct write, read-only folder", wav, [this] { w->Documents().mnuSave_Click(); }, "read-only"},
      {"page, read-only folder", mp3, [this] { w->Documents().mnuSave_Click(); }, "read-only"},
      {"save to own file, read-only folder", wav,
       [this] { w->Documents().mnuSaveNoChange_Click(); }, "read-only", true},
      {"direct write, disk full", wav, [this] { w->Documents().mnuSave_Click(); }, "not enough free space"},
      {"page, disk full", mp3, [this] { w->Documents().mnuSave_Click(); }, "not enough free space"},
      {"save to own file, disk full", wav,
       [this] { w->Documents().mnuSaveNoChange_Click(); }, "not enough free space", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->txtSource->setText(c.ownFile ? c.target : source);
    chosen = c.target;
    messages.clear();
    bool pageStayedOpen = false;
    AnswerSaveAs();
    onModal = [&pageStayedOpen](QWidget* f) {
      auto* s = qobject_cast<frmSaveAs*>(f);
      ASSERT_NE(s, nullptr);
      s->cmdSave_Click(s->SSTab1->currentIndex());
      pageStayedOpen = ui::IsFormLoaded(QStringLiteral("frmSaveAs"));
      if (pageStayedOpen) s->cmdCancel_Click(s->SSTab1->currentIndex());
    };
    const QString before = w->txtSource->text();
    {
      std::unique_ptr<ReadOnlyFolder> ro;
      std::unique_ptr<sonvia::test::FullDisk> full;
      if (QString::fromLatin1(c.reason) == QStringLiteral("read-only")) {
        ro = std::make_unique<ReadOnlyFolder>(sub);
        if (!ro->ok()) GTEST_SKIP() << "cannot make a folder read-only here";
      } else {
        full = std::make_unique<sonvia::test::FullDisk>(4 * 1024);
      }
      c.command();
    }
    EXPECT_TRUE(StartsWithFailure(messages, c.reason)) << (messages.empty() ? std::string("no message")
                                                                            : messages.back().toStdString());
    // Over the main window or the page, not a box of its own with no program's icon.
    const Owner owner = owners.empty() ? Owner{} : owners.back();
    EXPECT_TRUE(owner.shown && owner.icon == w->windowIcon().cacheKey())
        << "the message belongs to " << (owner.name.isEmpty() ? std::string("no window") : owner.name.toStdString());
    EXPECT_EQ(ReadAll(c.target), QByteArray("the old contents"));
    EXPECT_EQ(FolderEntries(sub), (QStringList{QStringLiteral("old.mp3"), QStringLiteral("old.wav")}));
    EXPECT_TRUE(bModified);
    EXPECT_EQ(w->txtSource->text(), before);
    if (c.target == mp3) {
      EXPECT_TRUE(pageStayedOpen);
    }
    EXPECT_TRUE(w->isEnabled());
  }
}

// The file the document is read from in place, held open for writing by another program, is
// cut short while the document is saved over an older file: the failure is told with its
// reason, the older file stays as it was and the document stays unsaved.
TEST_F(SaveCmdsFixture, ASourceCutShortWhileItIsSavedIsToldAndKeepsTheOldFile) {
  source = Path(QStringLiteral("held.wav"));
  ASSERT_TRUE(savecmds_test::WriteWav(source.toStdString(), audiocheck::MakeSignal(44100, 2, 4.0)));
  const int writer = ::open(source.toLocal8Bit().constData(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(w->AudioEditor1->OpenFile(source), ui::kEditorOk);
  w->txtSource->setText(source);
  bDocumentLoaded = true;
  bModified = true;
  // The window draws the first quarter only: its reads stay before the point the cut waits for.
  ui::IEditorData& data = *w->AudioEditor1->Data();
  data.SetSelected(true);
  data.SetSelectionStart(0);
  data.SetSelectionEnd(data.TotalSamples() / 4);
  w->AudioEditor1->ZoomIn();
  data.SetSelected(false);
  ASSERT_LE(data.ViewEnd(), data.TotalSamples() / 4 + 1);
  const QString sub = Path(QStringLiteral("target"));
  ASSERT_TRUE(QDir().mkpath(sub));
  chosen = sub + QStringLiteral("/old.wav");
  {
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the old contents");
  }
  AnswerSaveAs();
  messages.clear();
  const int64_t size = QFileInfo(source).size();
  sonvia::test::CutWhenReadPast::Arm(writer, size / 2, size / 3);
  {
    sonvia::test::ReadHookScope hook(&sonvia::test::CutWhenReadPast::Hook);
    w->Documents().mnuSave_Click();
  }
  ::close(writer);
  EXPECT_TRUE(sonvia::test::CutWhenReadPast::cut.load()) << "the file was cut while it was read";
  EXPECT_TRUE(StartsWithFailure(messages, "could not be read from the file"))
      << (messages.empty() ? std::string("no message") : messages.back().toStdString());
  EXPECT_EQ(ReadAll(chosen), QByteArray("the old contents"));
  EXPECT_EQ(FolderEntries(sub), QStringList{QStringLiteral("old.wav")});
  EXPECT_TRUE(bModified);
  EXPECT_EQ(w->txtSource->text(), source);
}

// A name that is a folder is told as such (not as a folder that cannot be written), and the
// folder and the document are left as they were.
TEST_F(SaveCmdsFixture, AFolderAsTargetIsToldAsAFolder) {
  OpenSource(8000, 0.5);
  ASSERT_EQ(w->AudioEditor1->Effects()->Invert(), ui::kEditorOk);
  bModified = true;
  struct Case {
    const char* name;
    QString target;
  };
  const Case cases[] = {{"direct write", Path(QStringLiteral("takes.wav"))}, {"page", Path(QStringLiteral("takes.mp3"))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QDir().mkpath(c.target + QStringLiteral("/inside")));
    chosen = c.target;
    messages.clear();
    onModal = [](QWidget* f) {
      auto* s = qobject_cast<frmSaveAs*>(f);
      ASSERT_NE(s, nullptr);
      s->cmdSave_Click(s->SSTab1->currentIndex());
      if (ui::IsFormLoaded(QStringLiteral("frmSaveAs"))) s->cmdCancel_Click(s->SSTab1->currentIndex());
    };
    w->Documents().mnuSave_Click();
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(StartsWithFailure(messages, "The name is that of a folder")) << messages.back().toStdString();
    EXPECT_FALSE(messages.back().contains(QStringLiteral("cannot be written"))) << messages.back().toStdString();
    EXPECT_EQ(QDir(c.target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("inside")});
    EXPECT_EQ(FolderEntries(dir), QStringList{QStringLiteral("source.wav")});
    EXPECT_TRUE(bModified);
    EXPECT_EQ(w->txtSource->text(), source);
  }
}

// Markers the file cannot hold are left out, and the save says so; the document keeps them.
TEST_F(SaveCmdsFixture, MarkersTheFileCannotHoldAreToldAfterTheSave) {
  OpenSource(8000, 2.0);
  audio::Editor& engine = w->AudioEditor1->Engine();
  for (int i = 0; i < 1001; ++i) ASSERT_EQ(engine.AddMarker(10 * i, 0, "m" + std::to_string(i)), audio::kOk);
  bModified = true;
  chosen = Path(QStringLiteral("marked.wav"));
  messages.clear();
  AnswerSaveAs();
  w->Documents().mnuSave_Click();
  ASSERT_TRUE(QFile::exists(chosen));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), QStringLiteral("The file was saved without one of the markers, which it cannot hold: a WAV "
                                            "file holds at most 1000 markers, and one past 4 GB (RF64) none. The "
                                            "document keeps them."));
  EXPECT_EQ(engine.MarkerCount(), 1001);
  // Within what the file holds, nothing is said.
  ASSERT_EQ(engine.DeleteMarker(), audio::kOk);
  ASSERT_EQ(engine.MarkerCount(), 1000);
  messages.clear();
  chosen = Path(QStringLiteral("marked2.wav"));
  w->txtSource->setText(source);
  bModified = true;
  w->Documents().mnuSave_Click();
  ASSERT_TRUE(QFile::exists(chosen));
  for (const QString& m : messages) EXPECT_FALSE(m.contains(QStringLiteral("without"))) << m.toStdString();
}

TEST_F(SaveCmdsFixture, EncoderRefusalIsReportedAndWritesNothing) {
  OpenSource(44100, 0.5);
  bModified = true;
  chosen = Path(QStringLiteral("none.wma"));
  bool stayed = false;
  onModal = [&stayed](QWidget* f) {
    auto* s = qobject_cast<frmSaveAs*>(f);
    s->cboWMA->setCurrentIndex(-1);  // no profile: SetWma(0)
    s->cmdSave_Click(frmSaveAs::kWMA);
    stayed = ui::IsFormLoaded(QStringLiteral("frmSaveAs"));
    if (stayed) s->cmdCancel_Click(frmSaveAs::kWMA);
  };
  w->Documents().mnuSave_Click();
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(StartsWithFailure(messages, "does not accept these parameters"));
  EXPECT_FALSE(QFile::exists(chosen));
  EXPECT_TRUE(bModified);
  EXPECT_EQ(w->txtSource->text(), source);
  EXPECT_EQ(FolderEntries(dir), QStringList{QStringLiteral("source.wav")});
}

TEST_F(SaveCmdsFixture, CancelledRoadsWriteNothingAndKeepTheDocumentUnsaved) {
  OpenSource(44100, 0.3);
  const struct {
    const char* file;
    bool custom;
  } cases[] = {{"c.mp3", false}, {"c.raw", false}, {"c.wma", true}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    bModified = false;
    chosen = *c.file ? Path(QString::fromLatin1(c.file)) : QString();
    onModal = [](QWidget* f) {
      if (auto* s = qobject_cast<frmSaveAs*>(f)) s->cmdCancel_Click(s->SSTab1->currentIndex());
      if (auto* r = qobject_cast<frmRAW*>(f)) r->cmdCancel_Click();
    };
    shown.clear();
    if (c.custom) w->Documents().mnuConvert_Click();
    else w->Documents().mnuSave_Click();
    EXPECT_EQ(shown.size(), *c.file ? 1u : 0u) << "the window cancelled";
    if (*c.file) {
      EXPECT_FALSE(QFile::exists(chosen));
    }
    EXPECT_EQ(w->txtSource->text(), source);
    // Save as that stored nothing marks the document unsaved; Save (custom) changes nothing.
    EXPECT_EQ(bModified, !c.custom);
  }
}

TEST_F(SaveCmdsFixture, RefusedCodecParameters) {
  OpenSource(44100, 0.5);
  // MP3: the message, then the file is written all the same.
  chosen = Path(QStringLiteral("r.mp3"));
  AnswerSaveAs([](frmSaveAs& s) { s.cboFrequency[7]->setCurrentIndex(0); });  // 96 kHz
  w->Documents().mnuSave_Click();
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Error: The codec doesn't support these parameters, saving with defaults.")});
  EXPECT_TRUE(QFile::exists(chosen));
  // Ogg: No writes nothing and leaves the page open; Yes writes with the codec's defaults.
  for (int answer : {os::vbNo, os::vbYes}) {
    SCOPED_TRACE(answer);
    messages.clear();
    bModified = true;
    chosen = Path(QStringLiteral("r%1.ogg").arg(answer));
    answers = {answer};
    bool stayed = false;
    onModal = [&stayed](QWidget* f) {
      auto* s = qobject_cast<frmSaveAs*>(f);
      s->SSTab1->setCurrentIndex(frmSaveAs::kOggVorbis);
      s->cboOGGMinBR->setCurrentIndex(s->cboOGGMinBR->findText(QStringLiteral("320")));
      s->cboOGGMaxBR->setCurrentIndex(s->cboOGGMaxBR->findText(QStringLiteral("64")));
      s->cmdSave_Click(frmSaveAs::kOggVorbis);
      stayed = ui::IsFormLoaded(QStringLiteral("frmSaveAs"));
      if (stayed) s->cmdCancel_Click(frmSaveAs::kOggVorbis);
    };
    w->Documents().mnuConvert_Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("The file cannot be saved using the selected parameters.\r\n"
                                          "Do you want to use the codec's default parameters?"));
    EXPECT_EQ(QFile::exists(chosen), answer == os::vbYes);
    EXPECT_EQ(stayed, answer == os::vbNo);
    EXPECT_EQ(bModified, answer == os::vbNo);
  }
}

// Save writes the document's own file, and does nothing without one.
TEST_F(SaveCmdsFixture, SaveWritesTheOwnFileOnly) {
  OpenSource(44100, 0.5);
  ASSERT_EQ(w->AudioEditor1->Effects()->Amplify(50), ui::kEditorOk);
  bModified = true;
  w->Documents().mnuSaveNoChange_Click();
  EXPECT_FALSE(bModified);
  EXPECT_TRUE(messages.empty());
  Audio got;
  ASSERT_TRUE(audiocheck::DecodeFfmpeg(source.toStdString(), &got));
  EXPECT_EQ(got.Frames(), 22050);

  for (const QString& src : {QString(), Path(QStringLiteral("gone.wav"))}) {
    w->txtSource->setText(src);
    bModified = true;
    w->Documents().mnuSaveNoChange_Click();
    EXPECT_TRUE(bModified);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("gone.wav"))));
  }
  EXPECT_TRUE(messages.empty());
}

// MP3, Ogg and WMA files carry the document's tags.
TEST_F(SaveCmdsFixture, TaggedFormatsCarryTheDocumentsTags) {
  OpenSource(44100, 0.5);
  w->AudioEditor1->FileInfo()->SetTitle("Night Train");
  w->AudioEditor1->FileInfo()->SetArtist("Kestrel Quartet");
  for (const char* file : {"t.mp3", "t.ogg", "t.wma"}) {
    SCOPED_TRACE(file);
    chosen = Path(QString::fromLatin1(file));
    AnswerSaveAs();  // the page of the ending
    w->Documents().mnuConvert_Click();
    EXPECT_EQ(savecmds_test::ReadTag(chosen.toStdString(), "title"), "Night Train");
    EXPECT_EQ(savecmds_test::ReadTag(chosen.toStdString(), "artist"), "Kestrel Quartet");
  }
}

// A long save shows its progress as a percentage in the "Saving" window, which takes the
// input meanwhile and carries the main window's icon; the main window keeps handling events
// and stays as it is.
TEST_F(SaveCmdsFixture, ProgressIsShownWhileSaving) {
  OpenSource(44100, 20.0);
  QStringList texts;  // the percentages shown
  bool modal = true, mainEnabled = true, mainIcon = true;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    mainEnabled = mainEnabled && w->isEnabled();
    frmSaveProgress* f = ui::Loaded<frmSaveProgress>();
    if (!f || !f->isVisible()) return;
    modal = modal && f->windowModality() == Qt::ApplicationModal;
    mainIcon = mainIcon && !f->windowIcon().isNull() && f->windowIcon().cacheKey() == w->windowIcon().cacheKey();
    if (texts.isEmpty() || texts.back() != f->prgSave->text()) texts << f->prgSave->text();
  });
  timer.start(1);
  w->AudioEditor1->OutputFormat()->SetOgg(44100, 2, 128, 0, 0, 399);
  chosen = Path(QStringLiteral("long.ogg"));
  w->Documents().mnuSave_Click();
  EXPECT_TRUE(QFile::exists(chosen));
  EXPECT_GT(ticks, 0);
  ASSERT_FALSE(texts.isEmpty()) << "no progress window was seen";
  const bool between = std::any_of(texts.begin(), texts.end(), [](const QString& t) {
    const int percent = t.chopped(1).toInt();
    return t.endsWith(QLatin1Char('%')) && percent > 0 && percent < 100;
  });
  EXPECT_TRUE(between) << texts.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(modal);
  EXPECT_TRUE(mainIcon) << "the window has an icon of its own or none";
  EXPECT_TRUE(mainEnabled) << "the main window was greyed";
  EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("frmSaveProgress")));
  EXPECT_FALSE(w->ProgressBar1->isVisible());
}

// Cancel (or Escape) in the "Saving" window stops the save: a file of that name stays as it
// was, nothing else is left in the folder, the document keeps its name and its changes, and
// nothing is reported.
TEST_F(SaveCmdsFixture, CancellingASaveKeepsTheOldFileAndTheDocument) {
  struct Case {
    const char* name;
    const char* file;
    bool existing;  // a file of that name is there before
    bool inPlace;   // the document's own file, with Save
    bool escape;    // Escape instead of the button
  };
  const Case cases[] = {
      {"new file", "new.ogg", false, false, false},
      {"over another file", "other.ogg", true, false, true},
      {"in place", "source.ogg", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenSource(22050, 20.0, QStringLiteral("source-%1.wav").arg(c.name).replace(u' ', u'-'));
    w->AudioEditor1->OutputFormat()->SetOgg(22050, 2, 96, 0, 0, 399);
    const QString target = Path(QString::fromLatin1(c.file));
    if (c.inPlace) {
      // The document's own file is an Ogg Vorbis file of its own making.
      chosen = target;
      w->Documents().mnuSave_Click();
      ASSERT_TRUE(QFile::exists(target));
      ASSERT_EQ(w->txtSource->text(), target);
    } else if (c.existing) {
      QFile f(target);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("the old contents");
    }
    const QByteArray before = ReadAll(target);
    const QStringList entries = FolderEntries(dir);
    const QString source = w->txtSource->text();
    const int64_t samples = w->AudioEditor1->Data()->TotalSamples();
    bModified = true;
    messages.clear();
    // At the first progress, while the file is being written, the user cancels.
    bool cancelled = false;
    const auto link = QObject::connect(w->AudioEditor1, &ui::AudioEditor2::Progress, w, [&](int16_t percent) {
      frmSaveProgress* f = ui::Loaded<frmSaveProgress>();
      if (cancelled || percent >= 100 || !f) return;
      cancelled = true;
      EXPECT_TRUE(f->cmdCancel->isEnabled());
      if (c.escape) QTest::keyClick(f, Qt::Key_Escape);
      else f->cmdCancel->click();
    });
    chosen = target;
    if (c.inPlace) w->Documents().mnuSaveNoChange_Click();
    else w->Documents().mnuSave_Click();
    QObject::disconnect(link);
    ASSERT_TRUE(cancelled) << "the save ended before it could be cancelled";
    EXPECT_EQ(ReadAll(target), before);
    EXPECT_EQ(FolderEntries(dir), entries);
    EXPECT_EQ(w->txtSource->text(), source);
    EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), samples);
    EXPECT_TRUE(bModified);
    for (const QString& m : messages) EXPECT_FALSE(m.startsWith(QStringLiteral("Error"))) << m.toStdString();
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("frmSaveProgress")));
    // The next save is not stopped by the earlier Cancel.
    chosen = target;
    w->Documents().mnuSave_Click();
    EXPECT_NE(ReadAll(target), before);
  }
}

// The Cancel of a save-format page stays usable while its page writes: it stops the write and
// closes the window, and the file is not made.
TEST_F(SaveCmdsFixture, CancelOfAPageStopsItsSave) {
  OpenSource(44100, 20.0);
  bModified = true;
  chosen = Path(QStringLiteral("long.mp3"));
  bool cancelled = false, closed = false;
  AnswerSaveAs([&](frmSaveAs& f) {
    QObject::connect(w->AudioEditor1, &ui::AudioEditor2::Progress, &f, [&f, &cancelled](int16_t percent) {
      if (cancelled || percent >= 100) return;
      cancelled = true;
      QPushButton* cancel = f.cmdCancel[frmSaveAs::kMP3];
      EXPECT_TRUE(cancel->isEnabled());
      cancel->click();
    });
  });
  onModal = [&closed, next = onModal](QWidget* f) {
    next(f);
    closed = !ui::IsFormLoaded(QStringLiteral("frmSaveAs"));
  };
  w->Documents().mnuSave_Click();
  EXPECT_TRUE(cancelled) << "the save ended before it could be cancelled";
  EXPECT_TRUE(closed);
  EXPECT_FALSE(QFile::exists(chosen));
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_TRUE(bModified);
}

// A page's save shows its progress in the save-format window, which keeps painting meanwhile.
TEST_F(SaveCmdsFixture, PageSaveShowsItsProgressInTheDialog) {
  OpenSource(44100, 20.0);
  std::vector<int> values;
  bool shownWhileSaving = false;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  chosen = Path(QStringLiteral("long.ogg"));
  AnswerSaveAs([&](frmSaveAs& f) {
    QProgressBar* bar = f.prgSave;
    QObject::connect(bar, &QProgressBar::valueChanged, [&values, &shownWhileSaving, bar](int v) {
      values.push_back(v);
      shownWhileSaving = shownWhileSaving || !bar->isHidden();
    });
    timer.start(1);
  });
  w->Documents().mnuConvert_Click();
  EXPECT_TRUE(QFile::exists(chosen));
  EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("frmSaveAs")});
  EXPECT_GT(ticks, 0);
  EXPECT_TRUE(shownWhileSaving);
  EXPECT_NE(std::find(values.begin(), values.end(), 100), values.end());
}

}  // namespace
