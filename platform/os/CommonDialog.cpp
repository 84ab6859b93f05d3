/*
 * Answers each dialog request from the first source available: the responder, then the fallback,
 * then a real modal Qt dialog chosen by the request's kind. Both hooks and the folder of the last
 * accepted file live in function-local statics, so every caller shares them for the whole run. For
 * open and save, the filter string and the candidate folders are first turned into Qt's name
 * filters and one start folder. The result comes back by value, and its ok stays false on cancel.
 */
#include "platform/os/CommonDialog.h"

#include "platform/os/MsgBox.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QHeaderView>
#include <QTreeView>

namespace os {
namespace {

CommonDialogResponder& Responder() {
  static CommonDialogResponder r;
  return r;
}

CommonDialogResponder& Fallback() {
  static CommonDialogResponder f;
  return f;
}

QWidget* Owner(QWidget* owner) { return owner ? owner : DialogOwner(); }

QString& LastFolder() {
  static QString folder;
  return folder;
}

}  // namespace

void SetCommonDialogResponder(CommonDialogResponder responder) { Responder() = std::move(responder); }
void SetCommonDialogFallback(CommonDialogResponder fallback) { Fallback() = std::move(fallback); }

void FitFileDialogColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (!view || !model) return;  // the desktop's own dialog
  const auto fit = [view] {
    // Starts at 1, so the first column keeps the width it has.
    for (int column = 1; column < view->header()->count(); ++column) view->resizeColumnToContents(column);
  };
  // Once the view has taken the new rows in.
  QObject::connect(model, &QFileSystemModel::directoryLoaded, view, fit, Qt::QueuedConnection);
  // Passing the view as context ends the connection with it, so the lambda never runs on a deleted
  // view.
  QObject::connect(model, &QFileSystemModel::rowsInserted, view, fit, Qt::QueuedConnection);
  fit();
}

QStringList FilterList(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  // Steps by pairs and needs both halves: "Text|*.a|" splits into three parts, i = 0 gives an
  // entry, and i = 2 stops because the empty last part has no partner.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString desc = parts[i].trimmed();
    QString patterns = parts[i + 1].trimmed();
    if (desc.isEmpty() && patterns.isEmpty()) continue;
    // Qt wants spaces between patterns. The description is cut at its first bracket before they
    // are appended, so "Text (*.a)|*.a" gives "Text (*.a)" and not the patterns twice.
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // A description that already names its patterns is kept as it is.
    out << (desc.contains(QLatin1Char('(')) ? desc.left(desc.indexOf(QLatin1Char('('))).trimmed() : desc) +
               QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return out;
}

QString FileDialogStartFolder(const CommonDialogRequest& rq, const QString& lastFolder) {
  const auto isFolder = [](const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); };
  if (isFolder(rq.initDir)) return rq.initDir;
  // A bare name is passed over: absolutePath would resolve it against the working directory, which
  // would then win over the last used folder.
  if (rq.fileName.contains(QLatin1Char('/'))) {
    const QString folder = QFileInfo(rq.fileName).absolutePath();
    if (isFolder(folder)) return folder;
  }
  if (isFolder(lastFolder)) return lastFolder;
  return QDir::homePath();
}

CommonDialogResult ShowCommonDialog(const CommonDialogRequest& rq, QWidget* owner) {
  // Neither hook receives the owner, only the request.
  if (Responder()) return Responder()(rq);
  if (Fallback()) return Fallback()(rq);
  CommonDialogResult res;
  switch (rq.kind) {
    case DialogKind::Open:
    case DialogKind::Save: {
      QFileDialog dlg(Owner(owner), rq.title);
      dlg.setAcceptMode(rq.kind == DialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      dlg.setFileMode(rq.kind == DialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
      const QStringList filters = FilterList(rq.filter);
      if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // Clamped to 1..size, then made 0-based: with three filters, 0 selects the first and 9 the
        // third. The check for an empty list matters, since std::clamp needs its lower bound not
        // above its upper one.
        dlg.selectNameFilter(filters.value(std::clamp(rq.filterIndex, 1, static_cast<int>(filters.size())) - 1));
      }
      if (!rq.defaultExt.isEmpty()) dlg.setDefaultSuffix(rq.defaultExt);
      if (!rq.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
      QFileInfo proposed(rq.fileName);
      dlg.setDirectory(FileDialogStartFolder(rq, LastFolder()));
      // Only the name part is selected; the folder was settled by setDirectory just before.
      if (!rq.fileName.isEmpty()) dlg.selectFile(proposed.fileName());
      FitFileDialogColumns(dlg);
      if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return res;
      res.ok = true;
      res.fileName = dlg.selectedFiles().first();
      // Reached only after an accepted file dialog, so cancelling leaves the remembered folder
      // alone.
      LastFolder() = QFileInfo(res.fileName).absolutePath();
      res.fileTitle = QFileInfo(res.fileName).fileName();
      // Gives 0 when the selected filter is not in the list, as when the request had no filters.
      res.filterIndex = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
      return res;
    }
    case DialogKind::Color: {
      const QColor c = QColorDialog::getColor(rq.color, Owner(owner), rq.title);
      // Qt returns an invalid colour on cancel.
      res.ok = c.isValid();
      res.color = c;
      return res;
    }
    case DialogKind::Font: {
      bool ok = false;
      res.font = QFontDialog::getFont(&ok, rq.font, Owner(owner), rq.title);
      res.ok = ok;
      return res;
    }
    case DialogKind::Folder: {
      res.fileName = QFileDialog::getExistingDirectory(Owner(owner), rq.title, rq.initDir);
      res.ok = !res.fileName.isEmpty();
      return res;
    }
  }
  return res;
}

QString BrowseForFolder(QWidget* owner, const QString& title) {
  CommonDialogRequest rq;
  rq.kind = DialogKind::Folder;
  rq.title = title;
  const CommonDialogResult r = ShowCommonDialog(rq, owner);
  if (!r.ok) return {};
  // Stripping stops at one character so that the root "/" survives; "/data//" becomes "/data".
  QString path = r.fileName;
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

}  // namespace os
