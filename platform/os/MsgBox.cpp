#include "platform/os/MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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

}  // namespace

void SetMsgBoxResponder(MsgBoxResponder responder) { Responder() = std::move(responder); }
void SetMsgBoxFallback(MsgBoxResponder fallback) { Fallback() = std::move(fallback); }

int MsgBox(const QString& prompt, int style, const QString& title) {
  MsgBoxCall call{prompt, style, title.isEmpty() ? QString::fromUtf8(kAppTitle) : title};
  if (Responder()) return Responder()(call);
  if (Fallback()) return Fallback()(call);

  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(call.title);
  box.setText(prompt);
  switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  const auto buttons = ButtonsOf(style);
  QMessageBox::StandardButtons set;
  for (const auto& b : buttons) set |= b.button;
  box.setStandardButtons(set);
  const size_t defaultIndex = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
  if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex].button);
  // The close box answers like Cancel where there is one, else like the only button.
  const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const auto& b : buttons)
    if (b.button == chosen) return b.result;
  for (const auto& b : buttons)
    if (b.result == vbCancel) return vbCancel;
  return buttons.size() == 1 ? buttons[0].result : vbCancel;
}

}  // namespace os
