#pragma once
// The common dialogs: open and save a file, choose a colour, a font or a folder. Every window
// goes through these, so that a test can answer them (SetCommonDialogResponder) without a
// modal loop on the screen.

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>

class QFileDialog;
class QWidget;

namespace os {

enum class DialogKind { Open, Save, Color, Font, Folder };

struct CommonDialogRequest {
  DialogKind kind = DialogKind::Open;
  QString title;
  // File dialogs: a filter list in the form "Description|*.a;*.b|Description 2|*.c|", the
  // 1-based filter shown first, the proposed name (may hold a folder), the folder to start
  // in, the extension added to a name typed without one (without the dot), and whether
  // an existing file is to be confirmed before it is overwritten.
  QString filter;
  int filterIndex = 1;
  QString fileName;
  QString initDir;
  QString defaultExt;
  bool overwritePrompt = false;
  // Colour dialog: the colour shown first; font dialog: the font shown first.
  QColor color;
  QFont font;
};

struct CommonDialogResult {
  bool ok = false;      // false: cancelled
  QString fileName;     // full path (file dialogs), or the folder (folder dialog)
  QString fileTitle;    // the name without its folder
  int filterIndex = 1;  // 1-based
  QColor color;
  QFont font;
};

CommonDialogResult ShowCommonDialog(const CommonDialogRequest& request, QWidget* owner = nullptr);

// Where a file dialog starts: the request's folder, else the folder of its proposed name,
// else the folder last used in a file dialog, else the home folder. Folders that do not exist
// are passed over.
QString FileDialogStartFolder(const CommonDialogRequest& request, const QString& lastFolder);

// The folder browser: the chosen folder's full path, "" when cancelled.
QString BrowseForFolder(QWidget* owner, const QString& title);

// A test answers the dialogs through this; an empty function restores the real dialogs.
using CommonDialogResponder = std::function<CommonDialogResult(const CommonDialogRequest&)>;
void SetCommonDialogResponder(CommonDialogResponder responder);
// Answers in place of a real dialog whenever no responder is set (test programs).
void SetCommonDialogFallback(CommonDialogResponder fallback);

// Keeps the detail view's Size, Type and Date columns as wide as what they show, each time a
// folder has been read (the toolkit's own widths are made for shorter texts than a size in
// KiB or a long date, and cut them).
void FitFileDialogColumns(QFileDialog& dialog);

// "Text|*.a;*.b|" -> Qt's "Text (*.a *.b)" entries, one per pair.
QStringList FilterList(const QString& filter);

}  // namespace os
