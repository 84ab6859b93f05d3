#include "platform/os/MsgBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <algorithm>

namespace os {
namespace {

MsgBoxResponder& Responder() {
  static MsgBoxResponder responder;
  return responder;
}

MsgBoxResponder& Fallback() {
  static MsgBoxResponder fallback;
  return fallback;
}

QPointer<QWidget>& Main() {
  static QPointer<QWidget> main;
  return main;
}

struct ButtonSpec {
  QMessageBox::StandardButton button;
  int result;
};

std::vector<ButtonSpec> ButtonsOf(int style) {
  switch (style & 7) {
    case vbOKCancel: return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
      return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
      return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel: return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default: return {{QMessageBox::Ok, vbOK}};
  }
}

// The width a title bar needs to show the whole title: the title in the bold face title bars
// use, beside the window's icon and its close, minimise and maximise buttons.
int TitleBarWidth(const QString& title) {
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics fm(font);
  return fm.horizontalAdvance(title) + 6 * fm.height();
}

}  // namespace

namespace {

// A line of running text, as a text wrapped by hand for a box of fixed width has them: several
// words, no path.
bool ProseLine(QStringView line) {
  return line.size() >= 40 && line.count(u' ') >= 5 && !line.contains(u'/') && !line.contains(u'\\');
}

}  // namespace

QString FlowingPrompt(const QString& prompt) {
  QString out;
  out.reserve(prompt.size());
  qsizetype lineStart = 0;
  for (qsizetype i = 0; i < prompt.size(); ++i) {
    const qsizetype breakLength = prompt.mid(i, 2) == QLatin1String("\r\n") ? 2 : prompt[i] == u'\n' ? 1 : 0;
    if (breakLength == 0) {
      out += prompt[i];
      continue;
    }
    const QStringView line = QStringView(prompt).mid(lineStart, i - lineStart);
    const QChar after = i + breakLength < prompt.size() ? prompt[i + breakLength] : QChar();
    const bool inSentence = !line.isEmpty() && (line.back().isLetterOrNumber() || line.back() == u',') && after.isLower();
    out += inSentence && ProseLine(line) ? QStringView(u" ") : QStringView(prompt).mid(i, breakLength);
    i += breakLength - 1;
    lineStart = i + 1;
  }
  return out;
}

void SetMainWindow(QWidget* window) { Main() = window; }
QWidget* MainWindow() { return Main(); }

QWidget* DialogOwner() {
  QWidget* active = QApplication::activeWindow();
  if (active && active->isVisible()) return active;
  // Between two windows (one has just closed, and the window system has not yet activated the
  // next) none is active, or the active one is the one that closed.
  QWidget* main = Main();
  return main && main->isVisible() ? main : nullptr;
}

void SetMsgBoxResponder(MsgBoxResponder responder) { Responder() = std::move(responder); }
void SetMsgBoxFallback(MsgBoxResponder fallback) { Fallback() = std::move(fallback); }

int MsgBox(const QString& prompt, int style, const QString& title) {
  MsgBoxCall call{prompt, style, title.isEmpty() ? QString::fromUtf8(kAppTitle) : title, DialogOwner()};
  if (Responder()) return Responder()(call);
  if (Fallback()) return Fallback()(call);

  const std::unique_ptr<QMessageBox> box = MakeMsgBox(call);
  const auto buttons = ButtonsOf(style);
  // The close box answers like Cancel where there is one, else like the only button.
  const auto chosen = static_cast<QMessageBox::StandardButton>(box->exec());
  for (const auto& b : buttons)
    if (b.button == chosen) return b.result;
  for (const auto& b : buttons)
    if (b.result == vbCancel) return vbCancel;
  return buttons.size() == 1 ? buttons[0].result : vbCancel;
}

std::unique_ptr<QMessageBox> MakeMsgBox(const MsgBoxCall& call) {
  auto box = std::make_unique<QMessageBox>(call.owner);
  box->setWindowTitle(call.title);
  // A box of the program's before its main window shows (or after it has gone).
  if (!call.owner && Main()) box->setWindowIcon(Main()->windowIcon());
  box->setText(FlowingPrompt(call.prompt));
  switch (call.style & 0x70) {
    case vbCritical: box->setIcon(QMessageBox::Critical); break;
    case vbQuestion: box->setIcon(QMessageBox::Question); break;
    case vbExclamation: box->setIcon(QMessageBox::Warning); break;
    case vbInformation: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
  }
  const auto buttons = ButtonsOf(call.style);
  QMessageBox::StandardButtons set;
  for (const auto& b : buttons) set |= b.button;
  box->setStandardButtons(set);
  const size_t defaultIndex = (call.style & vbDefaultButton3) ? 2 : (call.style & vbDefaultButton2) ? 1 : 0;
  if (defaultIndex < buttons.size()) box->setDefaultButton(buttons[defaultIndex].button);
  // The box sizes itself to its text when shown; a row of the title's width below everything
  // keeps it from coming out narrower than its title bar needs.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
    grid->addItem(new QSpacerItem(std::max(0, TitleBarWidth(call.title) - margins), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  return box;
}

}  // namespace os
