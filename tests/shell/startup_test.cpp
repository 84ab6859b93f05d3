#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sndfile.h>

#include "SonviaVersion.h"
#include "burning/frmCheckBurner.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Program.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "app/modGlobals.h"
#include "shell/modMain.h"
#include "tests/common/TestDirs.h"
#include "tests/common/Wait.h"
#include "tests/shell/silent_wav.h"

namespace {

struct CommandLineCase {
  const char* name;
  QString raw;
  QString path;
};

TEST(CommandLine, QuoteRule) {
  const CommandLineCase cases[] = {
      {"quoted path with blanks", R"("/music/take 1.wav")", "/music/take 1.wav"},
      {"unquoted path with blanks", "/music/take 1.wav", "/music/take 1.wav"},
      {"opening quote only loses the last character", R"("/a.wav)", "/a.wa"},
      {"closing quote only stays", R"(/a.wav")", R"(/a.wav")"},
      {"two quotes give nothing", R"("")", ""},
      {"one quote alone stays", R"(")", R"(")"},
      {"two quoted paths stay one path", R"("/a.wav" "/b.wav")", R"(/a.wav" "/b.wav)"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandLinePath(c.raw), c.path) << c.name;
}

TEST(CommandLine, ArgumentsJoinIntoOneText) {
  EXPECT_EQ(CommandLineText({"Sonvia4"}), "");
  EXPECT_EQ(CommandLineText({"Sonvia4", "/music/take 1.wav"}), "/music/take 1.wav");
  // A shell that split an unquoted path hands the pieces back as one path.
  EXPECT_EQ(CommandLineText({"Sonvia4", "/music/take", "1.wav"}), "/music/take 1.wav");
}

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override { splash = &ui::Load<frmSplash>(); }
  void TearDown() override {
    ui::Unload<frmSplash>();
    QApplication::processEvents();
  }
  frmSplash* splash = nullptr;
};

TEST_F(SplashTest, SizeVersionAndTimer) {
  EXPECT_EQ(splash->size(), QSize(7380 / 15, 4245 / 15));
  EXPECT_EQ(splash->lblVersion->text(), QStringLiteral("Version %1.%2.%3")
                                            .arg(SONVIA_VERSION_MAJOR)
                                            .arg(SONVIA_VERSION_MINOR)
                                            .arg(SONVIA_VERSION_REVISION));
  EXPECT_TRUE(splash->Timer1->isActive());
  EXPECT_EQ(splash->Timer1->interval(), 5000);
  // The click area covers the window but its 105-twip margin (7 pixels).
  EXPECT_EQ(splash->Label1->geometry(), QRect(7, 7, 7170 / 15, 4020 / 15));
}

TEST_F(SplashTest, TimerClosesIt) {
  // The same timer, run short: its tick unloads the splash.
  splash->Timer1->start(10);
  EXPECT_TRUE(sonvia::test::WaitFor([] { return !ui::IsFormLoaded("frmSplash"); }));
}

struct KeyCase {
  const char* name;
  int key;
  QString text;
  bool closes;
};

TEST(Splash, KeysThatProduceACharacterCloseIt) {
  const KeyCase cases[] = {
      {"letter", Qt::Key_A, "a", true},
      {"digit", Qt::Key_5, "5", true},
      {"Enter", Qt::Key_Return, "\r", true},
      {"Escape", Qt::Key_Escape, "\x1b", true},
      {"Backspace", Qt::Key_Backspace, "\b", true},
      {"space", Qt::Key_Space, " ", true},
      {"arrow", Qt::Key_Left, "", false},
      {"function key", Qt::Key_F1, "", false},
      {"shift alone", Qt::Key_Shift, "", false},
      {"delete", Qt::Key_Delete, "\x7f", false},
  };
  for (const auto& c : cases) {
    frmSplash& splash = ui::Load<frmSplash>();
    splash.show();
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
    QApplication::sendEvent(&splash, &press);
    EXPECT_EQ(!ui::IsFormLoaded("frmSplash"), c.closes) << c.name;
    ui::Unload<frmSplash>();
    QApplication::processEvents();
  }
}

TEST(Splash, ClickInsideTheMarginClosesItButNotOnTheMargin) {
  {
    frmSplash& splash = ui::Load<frmSplash>();
    splash.show();
    QTest::mouseClick(&splash, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));  // on the margin
    EXPECT_TRUE(ui::IsFormLoaded("frmSplash"));
    QTest::mouseClick(&splash, Qt::LeftButton, Qt::NoModifier, QPoint(splash.width() - 3, 100));
    EXPECT_TRUE(ui::IsFormLoaded("frmSplash"));
    // Over a text label, inside the margin: the click area lies on top of it.
    const QPoint onLabel = splash.lblCompanyProduct->geometry().center();
    EXPECT_EQ(splash.childAt(onLabel), splash.Label1);
    QTest::mouseClick(splash.Label1, Qt::LeftButton, Qt::NoModifier, splash.Label1->mapFrom(&splash, onLabel));
    EXPECT_FALSE(ui::IsFormLoaded("frmSplash"));
  }
  QApplication::processEvents();
}

TEST(CheckBurner, ScanIsQuickCountsTheImageBurnerAndLeavesSignalsAlone) {
  ResetAppState();
  struct sigaction before[3], after[3];
  const int watched[3] = {SIGINT, SIGTERM, SIGSEGV};
  for (int i = 0; i < 3; ++i) sigaction(watched[i], nullptr, &before[i]);

  QElapsedTimer t;
  t.start();
  ui::Load<frmCheckBurner>();
  const qint64 ms = t.elapsed();
  ui::Unload<frmCheckBurner>();
  QApplication::processEvents();

  EXPECT_LT(ms, 1000);
  // No CD writer on a build machine; the image burner is one all the same.
  EXPECT_TRUE(bBurnerFound);
  for (int i = 0; i < 3; ++i) sigaction(watched[i], nullptr, &after[i]);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(before[i].sa_handler, after[i].sa_handler) << "signal " << watched[i];
  ResetAppState();
}

TEST(SingleInstance, SecondHolderSeesTheFirstAndTheLockGoesWithIt) {
  auto first = std::make_unique<os::SingleInstance>("SonviaTestGuard");
  EXPECT_FALSE(first->PreviousInstance());
  {
    os::SingleInstance second("SonviaTestGuard");
    EXPECT_TRUE(second.PreviousInstance());
  }
  first.reset();
  os::SingleInstance third("SonviaTestGuard");
  EXPECT_FALSE(third.PreviousInstance());
}

TEST(SingleInstance, AKilledHolderDoesNotBlockTheNextStart) {
  QString path;
  {
    os::SingleInstance probe("SonviaTestCrash");
    path = probe.LockPath();
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A stand-in for a running copy: take the lock and wait to be killed.
    const int fd = open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600);
    const char ok = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
    [[maybe_unused]] auto n = write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 1);
  {
    os::SingleInstance whileRunning("SonviaTestCrash");
    EXPECT_TRUE(whileRunning.PreviousInstance());
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  os::SingleInstance afterCrash("SonviaTestCrash");
  EXPECT_FALSE(afterCrash.PreviousInstance());
  close(ready[0]);
  close(ready[1]);
}

// The lock's folder may be shared with other users: nothing they planted there is followed,
// written or emptied.
TEST(SingleInstance, PlantedFoldersAndLinksAreNotFollowed) {
  const QString base = QString::fromStdString(sonvia::test::MakeTempDir("lock"));
  const QString victim = base + "/victim";
  auto writeVictim = [&] {
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("precious");
  };
  auto victimIntact = [&] {
    QFile f(victim);
    return f.open(QIODevice::ReadOnly) && f.readAll() == "precious";
  };
  struct Case {
    const char* name;
    std::function<QString()> plant;  // returns the lock folder to use
  };
  const Case cases[] = {
      {"folder is a link to another folder", [&] {
         QDir().mkpath(base + "/elsewhere");
         QFile::link(base + "/elsewhere", base + "/linked");
         QFile::link(victim, base + "/elsewhere/Guard.lock");
         return base + "/linked";
       }},
      {"lock file is a link", [&] {
         QDir().mkpath(base + "/own");
         QFile::link(victim, base + "/own/Guard.lock");
         return base + "/own";
       }},
      {"folder open to everyone", [&] {
         QDir().mkpath(base + "/open");
         ::chmod(QFile::encodeName(base + "/open").constData(), 0777);
         QFile::link(victim, base + "/open/Guard.lock");
         return base + "/open";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeVictim();
    const QString folder = c.plant();
    os::SingleInstance guard("Guard", folder);
    EXPECT_FALSE(guard.PreviousInstance());
    EXPECT_TRUE(victimIntact());
  }
  // A folder of another user's is refused (root can give one away).
  if (geteuid() == 0) {
    QDir().mkpath(base + "/theirs");
    ASSERT_EQ(::chown(QFile::encodeName(base + "/theirs").constData(), 65534, 65534), 0);
    os::SingleInstance guard("Guard", base + "/theirs");
    EXPECT_TRUE(guard.LockPath().isEmpty());
    EXPECT_FALSE(QFile::exists(base + "/theirs/Guard.lock"));
  }
  // The ordinary case still locks, in a folder only this user may enter.
  os::SingleInstance first("Guard", base + "/mine");
  os::SingleInstance second("Guard", base + "/mine");
  EXPECT_TRUE(second.PreviousInstance());
  EXPECT_EQ(QFileInfo(base + "/mine").permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup), 0);
}

// Runs `body` on another thread while this one runs the event loop; true when it ended
// within five seconds.
bool OnAnotherThread(const std::function<void()>& body) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    body();
    done = true;
  });
  const bool ended = sonvia::test::WaitFor([&] { return done.load(); });
  t.join();
  return ended;
}

QByteArray Framed(const QByteArray& path, quint32 length) {
  QByteArray b;
  for (int i = 0; i < 4; ++i) b += static_cast<char>((length >> (8 * i)) & 0xff);
  return b + path;
}

// A later copy hands its file to the holder of the lock through the socket beside the lock;
// the socket takes an absolute path and nothing else.
TEST(SingleInstance, ALaterCopyHandsItsFileToTheHolder) {
  const QString folder = QString::fromStdString(sonvia::test::MakeTempDir("handover")) + "/run";
  auto first = std::make_unique<os::SingleInstance>("Guard", folder);
  ASSERT_FALSE(first->PreviousInstance());
  QStringList received;
  ASSERT_TRUE(first->AcceptFiles([&](const QString& p) { received << p; }));
  os::SingleInstance later("Guard", folder);
  ASSERT_TRUE(later.PreviousInstance());
  const QStringList paths = {"/music/take 2.wav", QString::fromUtf8("/musique/prise d\u2019\u00e9t\u00e9\nB.wav")};
  for (const QString& p : paths) {
    bool taken = false;
    ASSERT_TRUE(OnAnotherThread([&] { taken = later.HandOver(p); }));
    EXPECT_TRUE(taken) << p.toStdString();
  }
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return received.size() == 2; }));
  EXPECT_EQ(received, paths);

  // What is not a path a command line could name is refused; a length no path has ends the
  // connection unanswered.
  struct Raw {
    const char* name;
    QByteArray bytes;
    int answer;  // the byte answered, -1 none
  };
  const Raw raws[] = {
      {"relative path", Framed("music/take.wav", 14), 0},
      {"a command", Framed("$(touch x)", 10), 0},
      {"NUL inside", Framed(QByteArray("/a\0b", 4), 4), 0},
      {"not UTF-8", Framed("/a\xff", 3), 0},
      {"length beyond any path", Framed("/x", 1u << 30), -1},
  };
  for (const Raw& r : raws) {
    SCOPED_TRACE(r.name);
    int answer = -1;
    ASSERT_TRUE(OnAnotherThread([&] {
      QLocalSocket s;
      s.connectToServer(first->SocketPath());
      if (!s.waitForConnected(2000)) return;
      s.write(r.bytes);
      s.waitForBytesWritten(2000);
      if (s.waitForReadyRead(2000)) {
        char c = 0;
        if (s.read(&c, 1) == 1) answer = c;
      }
    }));
    EXPECT_EQ(answer, r.answer);
  }
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return received == paths; })) << received.join(", ").toStdString();

  // Once the holder is gone, nobody answers.
  first.reset();
  bool taken = true;
  ASSERT_TRUE(OnAnotherThread([&] { taken = later.HandOver("/music/take 3.wav"); }));
  EXPECT_FALSE(taken);
}

// The whole start: a second copy is refused with its message; the first shows the splash,
// then the main window, and deletes the leftover file under the program folder.
TEST(Main, RefusesASecondCopyThenStartsTheFirst) {
  ResetAppState();
  std::vector<os::MsgBoxCall> boxes;
  auto abandon = os::vbYes;  // the answer to "abandon the loaded file?"
  os::SetMsgBoxResponder([&](const os::MsgBoxCall& c) {
    boxes.push_back(c);
    return c.style == os::vbYesNo ? abandon : os::vbOK;
  });
  QStringList shownModally;
  ui::SetModalResponder([&](QWidget* w) {
    shownModally << w->objectName();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    QApplication::sendEvent(w, &key);
  });

  {
    os::SingleInstance running("Sonvia4");
    ASSERT_FALSE(running.PreviousInstance());
    EXPECT_EQ(Main(""), MainResult::EndProcess);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, "Sonvia is already running.");
    EXPECT_EQ(boxes[0].style, os::vbOKOnly);
    EXPECT_EQ(boxes[0].title, "Sonvia Professional");
    EXPECT_TRUE(ui::LoadedForms().isEmpty());
    // A file named for the second copy is not dropped without a word when the running copy
    // does not answer.
    EXPECT_EQ(Main("\"/music/take 2.wav\""), MainResult::EndProcess);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].prompt, "Sonvia is already running.\r\nIt did not answer, and the file was not opened:\r\n"
                               "/music/take 2.wav\r\nPlease open it in the running Sonvia.");
    boxes.erase(boxes.begin() + 1);
  }
  {
    // A running copy that answers takes the file, and nothing is said here. The holder runs
    // on a thread of Qt's own: its socket needs an event loop there.
    std::atomic<bool> listening{false}, done{false};
    QString got;
    std::unique_ptr<QThread> running(QThread::create([&] {
      os::SingleInstance holder("Sonvia4");
      holder.AcceptFiles([&](const QString& p) { got = p; });
      listening = true;
      QEventLoop loop;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done || !got.isEmpty()) loop.quit();
      });
      poll.start(10);
      loop.exec();
    }));
    running->start();
    while (!listening) std::this_thread::yield();
    EXPECT_EQ(Main("take 3.wav"), MainResult::EndProcess);
    done = true;
    running->wait();
    EXPECT_EQ(got, QDir::currentPath() + "/take 3.wav");
    EXPECT_EQ(boxes.size(), 1u);
  }

  const QString leftover = os::ProgramFile("\\bin\\snvini.dll");
  QDir().mkpath(QFileInfo(leftover).path());
  {
    QFile f(leftover);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(Main(""), MainResult::RunEventLoop);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(shownModally, QStringList{"frmSplash"});
  EXPECT_FALSE(ui::IsFormLoaded("frmSplash"));
  EXPECT_FALSE(ui::IsFormLoaded("frmCheckBurner"));
  frmMain* main = ui::Loaded<frmMain>();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(main->windowTitle(), "Sonvia 4");
  EXPECT_EQ(main->AudioEditor1->objectName(), "AudioEditor1");
  EXPECT_FALSE(QFile::exists(leftover));

  // A later copy's file opens in this window as from the command line; a document with
  // unsaved changes is not dropped unasked.
  const QString dir = QString::fromStdString(sonvia::test::MakeTempDir("handed"));
  const QString first = dir + "/first.wav", second = dir + "/second.wav";
  for (const QString& f : {first, second}) {
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* snd = sf_open(QFile::encodeName(f).constData(), SFM_WRITE, &info);
    ASSERT_NE(snd, nullptr);
    std::vector<short> samples(4000, 1000);
    sf_write_short(snd, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(snd);
  }
  os::SingleInstance later("Sonvia4");
  ASSERT_TRUE(later.PreviousInstance());
  bool taken = false;
  ASSERT_TRUE(OnAnotherThread([&] { taken = later.HandOver(first); }));
  EXPECT_TRUE(taken);
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return main->txtSource->text() == first; }));
  EXPECT_FALSE(bModified);
  bModified = true;
  abandon = os::vbNo;
  ASSERT_TRUE(OnAnotherThread([&] { taken = later.HandOver(second); }));
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return boxes.size() == 2; }));
  EXPECT_EQ(boxes.back().prompt, "Do you want to abandon the loaded file without saving?");
  EXPECT_EQ(main->txtSource->text(), first);
  abandon = os::vbYes;
  ASSERT_TRUE(OnAnotherThread([&] { taken = later.HandOver(second); }));
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return main->txtSource->text() == second; }));
  EXPECT_EQ(boxes.size(), 3u);
  EXPECT_FALSE(bModified);

  // Files handed over together (here while a dialog is open) do not queue a message each:
  // the last is opened (this one cannot be, and says so once), the others are named in one.
  abandon = os::vbNo;  // no other program takes up the files that cannot be opened
  QStringList junk;
  for (int i = 0; i < 12; ++i) {
    junk << dir + QStringLiteral("/junk%1.wav").arg(i);
    QFile f(junk.back());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no sound in here");
  }
  {
    QDialog holding;
    holding.setWindowModality(Qt::ApplicationModal);
    holding.show();
    for (const QString& j : junk) ASSERT_TRUE(OnAnotherThread([&] { taken = later.HandOver(j); }));
  }
  const size_t before = boxes.size();
  EXPECT_TRUE(sonvia::test::WaitFor([&] {
    return std::any_of(boxes.begin() + static_cast<std::ptrdiff_t>(before), boxes.end(),
                       [](const os::MsgBoxCall& c) { return c.prompt.startsWith("Sonvia holds one file at a time."); });
  }));
  ASSERT_EQ(boxes.size(), before + 2) << "one for the file opened, one naming the others";
  const QString& named = boxes.back().prompt;
  EXPECT_TRUE(named.contains(junk[0]) && named.contains(junk[9]));
  EXPECT_FALSE(named.contains(junk[10])) << "ten are named";
  EXPECT_TRUE(named.contains("... and 1 more."));
  EXPECT_FALSE(named.contains(junk[11])) << "the last one was the one opened";
  EXPECT_EQ(main->txtSource->text(), second);

  ui::UnloadAllForms();
  QApplication::processEvents();
  os::SetMsgBoxResponder({});
  ui::SetModalResponder({});
}

// A file named on the command line opens on the main window: the window shows at once and
// stays alive while the file opens, with the open's progress on it.
TEST(Main, ShowsTheWindowAtOnceThenOpensTheNamedFileOnIt) {
  ResetAppState();
  os::SetMsgBoxResponder([](const os::MsgBoxCall&) { return os::vbOK; });
  ui::SetModalResponder([](QWidget* w) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    QApplication::sendEvent(w, &key);
  });
  const QString path = QString::fromStdString(sonvia::test::MakeTempDir("cmd")) + "/take 1.wav";
  WriteSilentWav(path, 3000000, 8000);

  ASSERT_EQ(Main("\"" + path + "\""), MainResult::RunEventLoop);
  frmMain* main = ui::Loaded<frmMain>();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(main->txtSource->text().isEmpty()) << "the file opens from the event loop, on the shown window";
  int notices = 0, whileHidden = 0;
  QObject::connect(main->AudioEditor1, &ui::AudioEditor2::Progress, main, [&](int16_t) {
    ++notices;
    if (!main->isVisible()) ++whileHidden;
  });
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return main->txtSource->text() == path; }));
  EXPECT_EQ(main->AudioEditor1->Data()->TotalSamples(), 3000000);
  EXPECT_GT(notices, 0);
  EXPECT_EQ(whileHidden, 0);

  ui::UnloadAllForms();
  QApplication::processEvents();
  os::SetMsgBoxResponder({});
  ui::SetModalResponder({});
}

}  // namespace
