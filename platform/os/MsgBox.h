#pragma once
// Message boxes. Every message box of the program goes through MsgBox, so that a test can
// answer it (SetMsgBoxResponder) without a modal loop on the screen.

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace os {

// Buttons, icons and results, with the values and combinations the windows pass.
enum MsgBoxStyle : int {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
  vbDefaultButton2 = 256,
  vbDefaultButton3 = 512,
};

enum MsgBoxResult : int {
  vbOK = 1,
  vbCancel = 2,
  vbAbort = 3,
  vbRetry = 4,
  vbIgnore = 5,
  vbYes = 6,
  vbNo = 7,
};

// The title shown when a message box gives none of its own.
inline const char* const kAppTitle = "Sonvia Professional";

struct MsgBoxCall {
  QString prompt;
  int style = vbOKOnly;
  QString title;            // as shown (kAppTitle when the caller gave none)
  QWidget* owner = nullptr;  // the window the box belongs to (DialogOwner() when it is shown)
};

// Shows a message box and returns the button chosen. Without a responder the box is a real
// modal QMessageBox owned by DialogOwner().
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());

// The box MsgBox shows for a call, not yet shown: its title, text, icon and buttons, and wide
// enough for its whole title in the window system's title bar at the font in force. It belongs
// to the call's owner; without one it still carries the main window's icon.
std::unique_ptr<QMessageBox> MakeMsgBox(const MsgBoxCall& call);

// The program's main window, which message boxes and common dialogs belong to when no window
// of the program is active. A box that belongs to no window is kept above none of the
// program's windows and shows no program's icon in its title bar.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();
// The window a message box or common dialog belongs to: the active window, else the main
// window while it is on the screen, else none.
QWidget* DialogOwner();

// The prompt as a box shows it: a line break inside a sentence of running text (a line of
// several words, no path, broken after a word or a comma and going on with a small letter)
// becomes a space, so that the box wraps the sentence at its own width rather than at one
// fixed in the text; breaks between sentences, in lists and around paths stay.
QString FlowingPrompt(const QString& prompt);

// A test answers message boxes through this: it gets each call and returns the button.
// Pass an empty function to go back to real message boxes.
using MsgBoxResponder = std::function<int(const MsgBoxCall&)>;
void SetMsgBoxResponder(MsgBoxResponder responder);
// Answers in place of a real message box whenever no responder is set (test programs, which
// have no one to press a button).
void SetMsgBoxFallback(MsgBoxResponder fallback);

}  // namespace os
