/*
 * Helper routines shared by the program's windows, several of which only pass the call on to the
 * os and ui layers. The others add their own logic: a wait that keeps events running, the reading
 * of shell result codes, duration rounding and pixel-to-twip conversion. ShellOpen relies on
 * ShellOpenMessage to tell failure from success, so the two must change together.
 * EnumWindowsCallback and LoadSystemMetrics leave their results in shared variables, which callers
 * read afterwards.
 */
#include "app/modShared.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>
#include <cmath>

#include "app/FrameServices.h"
#include "platform/os/MousePointer.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Shell.h"
#include "platform/os/SystemInfo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Twips.h"

QString GetSystemInfoText(const QString& key) { return os::GetSystemInfoText(key); }

void UnloadAllForms(const QString& name) { ui::UnloadAllForms(name); }

bool IsFormLoaded(const QString& name) { return ui::IsFormLoaded(name); }

void WaitSeconds(float seconds) {
  // Written as a negation so that NaN, which fails every comparison, returns here too.
  if (!(seconds > 0.0f)) return;
  // Rounds up so that a fraction of a millisecond still waits: 0.0004 s becomes 1 ms.
  const qint64 totalMs = static_cast<qint64>(std::ceil(static_cast<double>(seconds) * 1000.0));
  QElapsedTimer clock;
  clock.start();
  // Wait in a local event loop rather than spinning: events run as they come, and the loop
  // ends when the time is up.
  while (clock.elapsed() < totalMs) {
    QEventLoop loop;
    // The interval is what is left, not the full time, so a loop that ends early is followed by a
    // shorter one.
    QTimer::singleShot(static_cast<int>(totalMs - clock.elapsed()), Qt::PreciseTimer, &loop,
                       &QEventLoop::quit);
    loop.exec();
  }
}

QString ShellOpenMessage(int result) {
  const char* line = nullptr;
  switch (result) {
    case 2: line = "Windows cannot find a file that is required to complete this request."; break;
    case 3: line = "Windows cannot find the specified drive or folder."; break;
    case 5: line = "Windows has denied access to the file."; break;
    case 8: line = "Windows has returned an out of memory error."; break;
    case 26: line = "Windows has returned a sharing error."; break;
    case 27: line = "Windows reports an incomplete file association."; break;
    case 28: line = "Windows has returned an error reporting that the DDE interface has timed out."; break;
    case 29: line = "Windows has returned a DDE failure error."; break;
    case 30: line = "Windows has returned a DDE bust error."; break;
    case 32: line = "Windows cannot find a DLL that is required to complete this request."; break;
    // Result codes above 32 mean success and end up here; ShellOpen takes the empty text as
    // opened.
    default: return QString();
  }
  return QString::fromLatin1(line) +
         QStringLiteral("\r\nSee Microsoft Windows Help and Support for more information.");
}

bool ShellOpen(const QString& operation, const QString& file, const QString& parameters,
               const QString& directory, int32_t showCommand) {
  const int result = os::ShellExecute(operation, file, parameters, directory, showCommand);
  // Tested before the message lookup because this code is answered with the chooser instead of a
  // message box.
  if (result == os::SE_ERR_NOASSOC) {
    os::ShowOpenWithChooser(file);
    return false;
  }
  const QString message = ShellOpenMessage(result);
  if (!message.isEmpty()) {
    os::MsgBox(message, os::vbOKOnly);
    return false;
  }
  return true;
}

QString FormatDuration(int32_t milliseconds) {
  // A negative duration does not occur; it reads as none.
  const int64_t ms = milliseconds < 0 ? 0 : milliseconds;
  int64_t s = ms / 1000;
  const int64_t rest = ms % 1000;
  // Rounding comes before the split so that it carries: 59600 ms gives 60 s and "00 :01:00:". At
  // exactly half, 1500 ms goes up to 2 s and 2500 ms stays at 2 s.
  if (rest > 500 || (rest == 500 && (s % 2) == 1)) ++s;
  const int64_t h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
  const auto two = [](int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
  return two(h) + QStringLiteral(" :") + two(m) + u':' + two(sec) + u':';
}

WindowHandle StartAndFindWindow(const QString& command) { return os::StartAndFindWindow(command); }

WindowHandle FindProcessWindow(int32_t processId) { return os::FirstWindowOfProcess(processId); }

int32_t EnumWindowsCallback(WindowHandle windowHandle, int32_t value) {
  if (value != 58) return 0;
  ++lWindowCount;
  // The count is raised first, so from a count of 0 the first window lands at index 1 and the list
  // needs count + 1 slots.
  lWindowHandles.resize(static_cast<size_t>(lWindowCount) + 1, 0);
  lWindowHandles[static_cast<size_t>(lWindowCount)] = windowHandle;
  return 1;
}

void LoadSystemMetrics() {
  int menuPixels = 19, captionPixels = 19;
  // Widgets and styles need a QApplication; without one the 19-pixel values stand.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QMenuBar bar;
    bar.addMenu(QStringLiteral("&File"));
    menuPixels = bar.sizeHint().height();
    captionPixels = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  }
  lMenuHeight = static_cast<int32_t>(std::lround(ui::Twips(menuPixels)));
  lCaptionHeight = static_cast<int32_t>(std::lround(ui::Twips(captionPixels)));
  lDesignCaptionHeight = ui::kTwipsPerPixel * 19;
  lDesignMenuHeight = ui::kTwipsPerPixel * 19;
}

QString GetTempFolder() {
  QString path = QDir::tempPath();
  if (path.isEmpty()) return QString();
  // Avoids a doubled separator when the path already ends in one.
  if (!path.endsWith(u'/')) path += u'/';
  return path;
}

void EnableUserInput(bool enabled) {
  if (app::FrameServices* frame = app::Frame()) frame->SetBusy(!enabled);
}
