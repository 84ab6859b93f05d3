#pragma once
// The "open with" chooser: the desktop's applications (freedesktop desktop entries) that can
// open a file, those registered for the file's type first. The user picks one and it starts
// with the file; the chooser does not wait for it.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace os {

struct DesktopApplication {
  QString id;          // "org.example.Player.desktop"
  QString path;        // the desktop entry's file
  QString name;        // shown name, in the user's language where the entry has it
  QString icon;        // icon-theme name or a file path
  QString exec;        // the command template, unescaped
  QStringList mimeTypes;
};

// Applications of the desktop that take files, in the data folders' order of precedence (the
// user's own first); hidden, terminal-only and missing programs are left out.
std::vector<DesktopApplication> DesktopApplications();

// The applications offered for a file: those registered for its type (or a parent type)
// first, then every other one, each group by name.
std::vector<DesktopApplication> ApplicationsFor(const QString& file, int* registeredCount = nullptr);

// The argument list that starts `app` with `file` (field codes expanded); empty when the
// command template cannot be read. A file name never becomes text that a shell reads: in the
// command line of a shell (found through wrappers such as env, nice or setsid and through the
// shell's options, and in shells that command line starts) it is handed on as a positional
// parameter. An entry whose command would hand the name on in a way not understood is refused:
// empty, and `refusal` (where given) gets the message that names the entry.
QStringList CommandFor(const DesktopApplication& app, const QString& file, QString* refusal = nullptr);

// Tests answer the chooser: the responder gets the file and the names offered and returns the
// index chosen, or -1 for none. An empty function restores the real chooser window.
using OpenWithResponder = std::function<int(const QString& file, const QStringList& names)>;
void SetOpenWithResponder(OpenWithResponder responder);

}  // namespace os
