#pragma once
// Routines of the main window that other parts of the window provide (the command enabling
// and selection read-outs of the editing commands, the source lists of the sound devices, the
// shared file dialog). The document commands call them through these wrappers, which do
// nothing, or take the given fallback, while the window does not offer the routine.

#include <QString>
#include <concepts>

namespace docs {

template <class W>
void EnableCommands(W* w, bool hasSelection, bool isEmpty) {
  if constexpr (requires { w->EnableCommands(hasSelection, isEmpty); }) w->EnableCommands(hasSelection, isEmpty);
}

template <class W>
void ShowSelectionInfo(W* w) {
  if constexpr (requires { w->ShowSelectionInfo(); }) w->ShowSelectionInfo();
}

template <class W>
void FillInputSources(W* w) {
  if constexpr (requires { w->FillInputSources(); }) w->FillInputSources();
}

template <class W>
void FillOutputSources(W* w) {
  if constexpr (requires { w->FillOutputSources(); }) w->FillOutputSources();
}

// The file dialog in open mode: the window's shared dialog when it has one, else `fallback`.
template <class W, class F>
QString ShowFileDialogOpen(W* w, F fallback) {
  if constexpr (requires {
                  { w->ShowFileDialog(1, false) } -> std::convertible_to<QString>;
                })
    return w->ShowFileDialog(1, false);
  else
    return fallback();
}

}  // namespace docs
