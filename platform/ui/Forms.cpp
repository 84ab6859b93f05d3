/*
 * Keeps a list of known window classes and a list of loaded windows, and runs lookup, unloading
 * and modal shows over them. Register adds a window; UnloadWidget asks its handlers, removes the
 * entry, hides the window and schedules its deletion. Handlers can load or unload other windows
 * while this runs, so code that calls them searches again or works on a copy of the list.
 */
#include "platform/ui/Forms.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <vector>

namespace ui {
namespace {

// widget and form point to the same window through different bases; form is plain and may be used
// only while widget is not null.
struct Entry {
  QString name;
  QPointer<QWidget> widget;
  Form* form;
};

std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

void Prune() {
  auto& e = Entries();
  e.erase(std::remove_if(e.begin(), e.end(), [](const Entry& x) { return x.widget.isNull(); }), e.end());
}

struct ClassEntry {
  QString (*name)();
  detail::FormLoader load;
};

// Created on first call, so RegisterClass can run during static initialisation whatever the order
// of the source files.
std::vector<ClassEntry>& Classes() {
  static std::vector<ClassEntry> classes;
  return classes;
}

ModalResponder& Responder() {
  static ModalResponder r;
  return r;
}

}  // namespace

namespace detail {

bool RegisterClass(QString (*name)(), FormLoader load) {
  Classes().push_back({name, load});
  return true;
}

// Qt clears QPointers before it emits destroyed, so the Prune connected here already finds this
// window's entry null.
void Register(const QString& name, QWidget* w, Form* f) {
  Prune();
  Entries().push_back({name, w, f});
  // A window deleted by its owner leaves the registry with it.
  QObject::connect(w, &QObject::destroyed, [] { Prune(); });
}

QWidget* Find(const QString& name) {
  for (const auto& e : Entries())
    if (e.name == name && e.widget && e.widget->property("sonvia_unloaded").isNull()) return e.widget;
  return nullptr;
}

bool UnloadWidget(QWidget* w, int unloadMode) {
  auto& entries = Entries();
  auto it = std::find_if(entries.begin(), entries.end(), [w](const Entry& e) { return e.widget == w; });
  if (it == entries.end()) {
    w->hide();
    return true;
  }
  // Copied out because a handler that loads or unloads a window changes the vector and invalidates
  // the iterator.
  Form* form = it->form;
  bool cancel = false;
  form->Form_QueryUnload(cancel, unloadMode);
  if (cancel) return false;
  form->Form_Unload(cancel);
  if (cancel) return false;
  // The handlers may have unloaded it already.
  it = std::find_if(entries.begin(), entries.end(), [w](const Entry& e) { return e.widget == w; });
  if (it == entries.end()) return true;
  entries.erase(it);
  // Set before hiding, so that a later close event is accepted at once and does not run the
  // handlers again.
  w->setProperty("sonvia_unloaded", true);
  w->hide();
  // Deferred because the call may come from the window's own close event or button handler, which
  // still needs the object.
  w->deleteLater();
  return true;
}

void CancelDialog(QWidget* dialog, QWidget* cancelButton) {
  if (cancelButton && cancelButton->isVisibleTo(dialog) && cancelButton->isEnabled()) {
    if (auto* b = qobject_cast<QAbstractButton*>(cancelButton)) {
      b->click();
      return;
    }
    // The flat button control is no QAbstractButton: it raises Click.
    if (cancelButton->metaObject()->indexOfSignal("Click()") >= 0) {
      QMetaObject::invokeMethod(cancelButton, "Click");
      return;
    }
  }
  dialog->close();
}

}  // namespace detail

bool Unload(QWidget* form, int unloadMode) { return form ? detail::UnloadWidget(form, unloadMode) : true; }

QStringList FormClasses() {
  QStringList names;
  for (const auto& c : Classes())
    if (!names.contains(c.name())) names << c.name();
  return names;
}

QWidget* LoadByName(const QString& name) {
  for (const auto& c : Classes())
    if (c.name() == name) return c.load();
  return nullptr;
}

bool IsFormLoaded(const QString& name) { return detail::Find(name) != nullptr; }

QStringList LoadedForms() {
  Prune();
  QStringList names;
  for (const auto& e : Entries()) names << e.name;
  return names;
}

// Works on a copy in reverse order: with A, B, C loaded and B excepted, it unloads C, then A. A
// window deleted meanwhile has turned null and is skipped; one that cancels stays loaded and the
// rest continue.
void UnloadAllForms(const QString& except) {
  Prune();
  std::vector<QPointer<QWidget>> order;
  for (auto it = Entries().rbegin(); it != Entries().rend(); ++it)
    if (it->name != except) order.push_back(it->widget);
  for (auto& w : order)
    if (w) detail::UnloadWidget(w, vbFormCode);
}

void SetModalResponder(ModalResponder responder) { Responder() = std::move(responder); }

void SetOwner(QWidget* form, QWidget* owner) {
  // Passing the flags with Qt::Window keeps the form a top-level window instead of embedding it in
  // the owner. setParent also hides a widget, so this comes before show and is skipped when the
  // owner is unchanged.
  if (form && owner && form->parentWidget() != owner) form->setParent(owner, form->windowFlags() | Qt::Window);
}

void ShowModal(QWidget* form, QWidget* owner) {
  if (!form) return;
  // The window may be unloaded and deleted while it is shown; the guard tells whether it can still
  // be touched afterwards.
  QPointer<QWidget> guard(form);
  SetOwner(form, owner);
  form->setWindowModality(Qt::ApplicationModal);
  if (Responder()) {
    form->show();
    Responder()(form);
    if (guard) guard->hide();
    return;
  }
  if (auto* dlg = qobject_cast<QDialog*>(form)) {
    dlg->exec();
    return;
  }
  // A plain window: run a loop until it is hidden or deleted.
  QEventLoop loop;
  struct HideWatcher : QObject {
    QEventLoop* loop;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide) loop->quit();
      return false;
    }
  } watcher;
  watcher.loop = &loop;
  form->installEventFilter(&watcher);
  // Deletion may come without a hide event, so it ends the loop as well.
  QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
  form->show();
  loop.exec();
  if (guard) guard->removeEventFilter(&watcher);
}

}  // namespace ui
