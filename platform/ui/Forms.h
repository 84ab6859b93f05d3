#pragma once
// Windows of the program. Each window class exists once: Load<T>() creates it on first use
// (running its Form_Load) and hands out the single instance until it is unloaded. Unload
// runs Form_QueryUnload and Form_Unload, either of which may cancel, hides the window and
// deletes it. Modal shows go through ShowModal, which a test can answer without a modal loop.

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <type_traits>

namespace ui {

// Why a window is being unloaded.
enum UnloadMode : int {
  vbFormControlMenu = 0,  // the user closed it (close box)
  vbFormCode = 1,         // the program unloaded it
  vbAppWindows = 2,       // the session ends
  vbAppTaskManager = 3,
  vbFormMDIForm = 4,
  vbFormOwner = 5,
};

// What every window offers the registry.
class Form {
 public:
  virtual ~Form() = default;
  virtual void Form_Load() {}
  virtual void Form_QueryUnload(bool& /*cancel*/, int /*unloadMode*/) {}
  virtual void Form_Unload(bool& /*cancel*/) {}
  // The button that Escape clicks in a dialog: its Cancel, Exit or Close button, whose handler
  // then runs as if the user had clicked it. nullptr for a dialog without one; Escape closes
  // such a dialog as its close box does, and so it does while the button is hidden or disabled.
  virtual QWidget* CancelButton() { return nullptr; }
};

namespace detail {
void Register(const QString& name, QWidget* w, Form* f);
QWidget* Find(const QString& name);
// Runs the unload protocol on a registered window; false when it was cancelled.
bool UnloadWidget(QWidget* w, int unloadMode);
// Escape on a dialog: clicks its cancel button when that is visible and enabled, or closes
// the dialog as the close box does.
void CancelDialog(QWidget* dialog, QWidget* cancelButton);
}  // namespace detail

// Base of a window class: Base is QDialog, QWidget or QMainWindow. The close box runs the
// unload protocol; Escape cancels a dialog through the button it names (CancelButton), so that
// the dialog's handlers run, or through the close box when it names none.
template <class Base>
class FormWindow : public Base, public Form {
 public:
  using Base::Base;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (this->property("sonvia_unloaded").toBool()) {
      e->accept();
      return;
    }
    e->ignore();
    detail::UnloadWidget(this, vbFormControlMenu);
  }

  void keyPressEvent(QKeyEvent* e) override {
    if constexpr (std::is_base_of_v<QDialog, Base>) {
      if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        detail::CancelDialog(this, this->CancelButton());
        return;
      }
    }
    Base::keyPressEvent(e);
  }
};

// The registry name of a window class.
template <class T>
QString FormName() {
  return QString::fromLatin1(T::staticMetaObject.className()).section(QStringLiteral("::"), -1);
}

namespace detail {
using FormLoader = QWidget* (*)();
bool RegisterClass(QString (*name)(), FormLoader load);
template <class T>
QWidget* LoadAsWidget();
// Every window class the program loads anywhere is known from start-up on, loaded or not.
template <class T>
struct FormClass {
  static inline const bool registered = RegisterClass(&FormName<T>, &LoadAsWidget<T>);
};
}  // namespace detail

// The loaded instance of T, loading it (and running Form_Load) when needed.
template <class T>
T& Load() {
  (void)detail::FormClass<T>::registered;
  if (QWidget* w = detail::Find(FormName<T>())) return *static_cast<T*>(w);
  T* form = new T();
  detail::Register(FormName<T>(), form, form);
  form->Form_Load();
  return *form;
}

template <class T>
QWidget* detail::LoadAsWidget() {
  return &Load<T>();
}

// The names of every window class of the program, and loading one by its name (nullptr for
// an unknown name).
QStringList FormClasses();
QWidget* LoadByName(const QString& name);

// The loaded instance of T, or nullptr.
template <class T>
T* Loaded() {
  return static_cast<T*>(detail::Find(FormName<T>()));
}

// Unloads a window; false when its handlers cancelled the unload.
bool Unload(QWidget* form, int unloadMode = vbFormCode);

template <class T>
bool Unload() {
  T* f = Loaded<T>();
  return f ? Unload(f) : true;
}

bool IsFormLoaded(const QString& name);
QStringList LoadedForms();

// Unloads every loaded window except the one named (empty: all), in the reverse order of
// loading.
void UnloadAllForms(const QString& except = QString());

// Makes a window one of the owner's: the window system keeps it above the owner and shows the
// owner's icon in its title bar (unless it has one of its own). A null owner changes nothing.
void SetOwner(QWidget* form, QWidget* owner);

// Shows a window modally with an optional owner and returns when it is hidden or unloaded.
void ShowModal(QWidget* form, QWidget* owner = nullptr);

// A test takes over modal shows: the responder gets the window (already shown) and drives it;
// when the responder returns, ShowModal returns. An empty function restores real modal loops.
using ModalResponder = std::function<void(QWidget* form)>;
void SetModalResponder(ModalResponder responder);

// How a command shows a dialog that keeps nothing between openings: a loaded instance is
// unloaded first, so that this opening loads afresh; `prime` sets the loaded dialog up; it is
// shown modally with `owner` and unloaded once it has closed, unless it went already.
template <class T>
void RunDialog(QWidget* owner, const std::function<void(T&)>& prime = {}) {
  Unload<T>();
  T& dialog = Load<T>();
  if (prime) prime(dialog);
  ShowModal(&dialog, owner);
  Unload<T>();
}

}  // namespace ui
