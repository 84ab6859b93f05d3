/*
 * Collects a queue of effects and filters and applies it to the whole recording as one batch. Rows
 * come from the toolbar, after an effect's dialog, or from a script file, and both ways end in
 * AddOperationRow. The queue exists only as text in the list's eight columns: saving and applying
 * read the cells back, and applying turns them into numbers and checks them there. The caller
 * learns the outcome from the global bDialogCancelled, while m_Applied keeps the closing of the
 * window from overwriting it after a run.
 */
#include "editing/frmMultiOps.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "controls/kelbutton/kelButton.h"
#include "editing/EffectTable.h"
#include "editing/ToolBoxScript.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MousePointer.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/Twips.h"
#include "app/FrameControls.h"
#include "app/FrameServices.h"
#include "platform/ui/AudioEditor2.h"
#include "app/modGlobals.h"

namespace {

// A picture of the main window's image set; none without a main window.
QIcon FrameImage(const QString& key) {
  app::FrameServices* frame = app::Frame();
  return frame ? frame->FrameImage(key) : QIcon();
}

// The order is also that of a script row's cells: column 0 is the name, 1 the type, and parameter
// i, counted from 0, is in column 2 + i. Saving, loading and applying rely on it.
const char* const kColumns[8] = {"Effect/Filter Name", "Type",        "Parameter 1", "Parameter 2",
                                 "Parameter 3",        "Parameter 4", "Parameter 5", "Parameter 6"};

// Shared by the load and the save dialog, so both offer the same kind of file.
const QString kScriptFilter = QStringLiteral("Sonvia Scripts (*.snvs)|*.snvs");

kelButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new kelButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetStyle(2);
  b->SetCaption(QString::fromLatin1(caption));
  // The design width, or what the caption needs in the font in force.
  const int need = b->fontMetrics().horizontalAdvance(QString::fromLatin1(caption)) + ui::Px(240);
  b->setFixedSize(std::max(ui::Px(1215), need), std::max(ui::Px(375), b->fontMetrics().height() + ui::Px(150)));
  return b;
}

// The run's own window: which row is being applied and how far the whole run has come.
class ApplyProgress : public QWidget {
 public:
  // Has no Qt parent. It lives as a local object in cmdApply_Click and disappears at the end of
  // that block; the main window is used only to centre it.
  ApplyProgress(QWidget* over, int rows) : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("ToolBoxProgress"));
    setWindowTitle(QStringLiteral("Tool Box"));
    // Deleting on close would free an object that lives on the stack.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* l = new QVBoxLayout(this);
    label_ = new QLabel(this);
    // Ignoring the label's own width keeps a long text from widening the window through the
    // layout.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar_ = new QProgressBar(this);
    // Each row has 100 steps. With three rows the bar runs from 0 to 300, and the second row,
    // index 1, at 50 percent stands at 150.
    bar_->setRange(0, rows * 100);
    l->addWidget(label_);
    l->addWidget(bar_);
    setMinimumWidth(ui::Px(5000));
    adjustSize();
    // Moved before it is shown, so it does not appear in one place and jump to another.
    if (over) move(over->geometry().center() - rect().center());
    show();
  }
  // Starts a row's share of the bar and must be called before the row's effect runs, because
  // Percent adds to the row remembered here. The name is filled in last, so a "%1" inside it is
  // not taken for a place to fill.
  void Row(int index, int rows, const QString& name) {
    row_ = index;
    // A long name from a script is shortened rather than widening the window.
    const QString text = QStringLiteral("Applying %1 of %2: %3").arg(index + 1).arg(rows).arg(name);
    label_->setText(label_->fontMetrics().elidedText(text, Qt::ElideRight, bar_->width()));
    bar_->setValue(index * 100);
    // Lets the window repaint but holds back mouse and keyboard events, so the user cannot start
    // anything in the middle of a batch.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  // Clamped so that a stray report cannot run into the next row's share.
  void Percent(int percent) { bar_->setValue(row_ * 100 + std::clamp(percent, 0, 100)); }

 private:
  QLabel* label_;
  QProgressBar* bar_;
  int row_ = 0;
};

}  // namespace

frmMultiOps::frmMultiOps() { Build(); }

void frmMultiOps::Build() {
  setObjectName(QStringLiteral("frmMultiOps"));
  setWindowTitle(QStringLiteral("Tool Box"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(ui::Px(120), ui::Px(90), ui::Px(120), ui::Px(90));
  main->setSpacing(ui::Px(90));

  // The file line and the script buttons, the toolbar to the right of them.
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* fileLine = new QHBoxLayout;
  fileLine->addWidget(new QLabel(QStringLiteral("File Name:"), this));
  txtSource = new QLineEdit(this);
  txtSource->setObjectName(QStringLiteral("txtSource"));
  // Only displays the name that the caller puts in; nothing here reads it back.
  txtSource->setReadOnly(true);
  fileLine->addWidget(txtSource, 1);
  left->addLayout(fileLine);
  auto* scripts = new QHBoxLayout;
  cmdLoad = Button(this, "cmdLoad", "Load Script");
  cmdSave = Button(this, "cmdSave", "Save Script");
  scripts->addWidget(cmdLoad);
  scripts->addWidget(cmdSave);
  scripts->addStretch(1);
  left->addLayout(scripts);
  top->addLayout(left, 1);

  tbTools = new KeyedToolBar(QStringLiteral("tbTools"), this);
  // A button for each effect the tool box can queue, in the effects toolbar's order.
  for (const EffectDescription& e : EffectDescriptions()) {
    // An effect without a tool box tip cannot be queued and gets no button.
    if (!e.toolBoxTip) continue;
    QAction* a = tbTools->AddButton(QString::fromLatin1(e.key), QString::fromLatin1(e.toolBoxTip));
    // An effect without an image name of its own uses its key as the image name.
    a->setIcon(FrameImage(QString::fromLatin1(e.image ? e.image : e.key)));
  }
  tbTools->setIconSize(QSize(16, 16));
  top->addWidget(tbTools, 0, Qt::AlignTop);
  main->addLayout(top);

  // The panel with its label, the list, and the buttons under it.
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Frame1"));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* pl = new QVBoxLayout(panel);
  Label1 = new QLabel(QStringLiteral("Add multiple effects and filters then apply them as a batch to the loaded file."),
                      panel);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  pl->addWidget(Label1);
  ListView = new QTreeWidget(panel);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setRootIsDecorated(false);
  ListView->setColumnCount(8);
  QStringList captions;
  for (const char* c : kColumns) captions << QString::fromLatin1(c);
  ListView->setHeaderLabels(captions);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->setAllColumnsShowFocus(true);
  ListView->header()->setStretchLastSection(false);
  // Each column gets its design width or the room its caption needs, whichever is larger; the
  // first is wider because it holds the names.
  for (int i = 0; i < 8; ++i)
    ListView->setColumnWidth(i, std::max(ui::Px(i == 0 ? 1800 : 1000),
                                         ListView->header()->fontMetrics().horizontalAdvance(captions[i]) + ui::Px(240)));
  // Mouse presses on an item view arrive at its viewport, not at the view itself, so the filter
  // has to sit there.
  ListView->viewport()->installEventFilter(this);
  pl->addWidget(ListView, 1);
  main->addWidget(panel, 1);

  auto* bar = new QHBoxLayout;
  cmdRemove = Button(this, "cmdRemove", "Remove Item");
  cmdApply = Button(this, "cmdApply", "Apply");
  cmdExit = Button(this, "cmdExit", "Exit");
  bar->addWidget(cmdRemove);
  bar->addStretch(1);
  bar->addWidget(cmdApply);
  bar->addWidget(cmdExit);
  main->addLayout(bar);

  // The right button's menu, not in any menu bar.
  mnuHiden = new QMenu(this);
  mnuHiden->setObjectName(QStringLiteral("mnuHiden"));
  mnuRemove = mnuHiden->addAction(QStringLiteral("Remove"));
  mnuRemove->setObjectName(QStringLiteral("mnuRemove"));

  connect(tbTools, &KeyedToolBar::ButtonClick, this, [this](QAction* b) { tbTools_ButtonClick(b); });
  connect(cmdLoad, &kelButton::Click, this, [this] { cmdLoad_Click(); });
  connect(cmdSave, &kelButton::Click, this, [this] { cmdSave_Click(); });
  connect(cmdRemove, &kelButton::Click, this, [this] { cmdRemove_Click(); });
  connect(cmdApply, &kelButton::Click, this, [this] { cmdApply_Click(); });
  connect(cmdExit, &kelButton::Click, this, [this] { cmdExit_Click(); });
  connect(mnuRemove, &QAction::triggered, this, [this] { mnuRemove_Click(); });

  // The design size, or what the controls need where this system's fonts are larger.
  const QSize need = main->totalSizeHint();
  setFixedSize(std::max(ui::Px(8595), need.width()), std::max(ui::Px(5565), need.height()));
}

void frmMultiOps::Form_Load() {
  // Centred across the screen, its title bar level with the main window's.
  int top = 0;
  if (app::FrameServices* frame = app::Frame()) top = frame->Window()->frameGeometry().top();
  move(ui::Px(ui::ScreenWidthTwips() / 2 - ui::Twips(width()) / 2), top);
  // Counts as cancelled until cmdApply_Click says otherwise, so each way out without a run gives
  // the caller the same answer.
  bDialogCancelled = true;
}

void frmMultiOps::Form_QueryUnload(bool&, int) {
  // This also runs when cmdApply_Click unloads the window. Without the test a finished run would
  // be reported as cancelled.
  if (!m_Applied) bDialogCancelled = true;
}

void frmMultiOps::AddOperationRow(const QString& name, const QString& type, const QString& p1, const QString& p2,
                                  const QString& p3, const QString& p4, const QString& p5, const QString& p6) {
  // Giving the list as parent appends the row at the end, and the rows are applied in that order.
  auto* row = new QTreeWidgetItem(ListView, QStringList{name, type, p1, p2, p3, p4, p5, p6});
  // Case is ignored because the type can come from a script file. Any other type is kept as it is
  // and simply gets no picture.
  if (type.compare(QLatin1String("effect"), Qt::CaseInsensitive) == 0)
    row->setIcon(0, FrameImage(QStringLiteral("Flanger")));
  else if (type.compare(QLatin1String("filter"), Qt::CaseInsensitive) == 0)
    row->setIcon(0, FrameImage(QStringLiteral("BandPass")));
}

void frmMultiOps::RemoveSelectedRow() {
  const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
  if (selected.isEmpty()) return;
  // Deleting a tree item also takes it out of its list.
  delete selected.first();
}

void frmMultiOps::tbTools_ButtonClick(QAction* Button) {
  // A button is turned into an effect key and then into the operation it stands for. If either is
  // not found, no row is added.
  const EffectDescription* key = FindEffectKey(KeyedToolBar::Key(Button));
  if (!key) return;
  const EffectOperation* op = OperationOf(key->operation);
  if (!op) return;
  ui::AudioEditor2* ed = app::Frame()->Editor();
  // An effect without a dialog is queued at once; a cancelled dialog adds no row.
  if (key->load && !AskEffect(*key, this, ed->FileInfo()->SampleRate())) return;
  // The filters' frequencies come from the sample rate, read once the dialog has closed.
  const std::vector<double> values = EffectValues(*key, ed->FileInfo()->SampleRate());
  // Cells for parameters the operation does not have stay empty.
  QString p[6];
  // At most six values fit the columns. They are stored as text in the form the operation calls
  // for, since the cells are all that applying and saving will see.
  for (int i = 0; i < 6 && i < static_cast<int>(values.size()); ++i) p[i] = ValueText(*op, i, values[i]);
  AddOperationRow(QString::fromLatin1(op->name), QString::fromLatin1(op->type), p[0], p[1], p[2], p[3], p[4], p[5]);
}

void frmMultiOps::cmdRemove_Click() { RemoveSelectedRow(); }

void frmMultiOps::mnuRemove_Click() { RemoveSelectedRow(); }

void frmMultiOps::ListView_MouseDown(int Button, const QPoint& globalPos) {
  // 2 stands for the right button, as passed by eventFilter below.
  if (Button == 2) mnuHiden->popup(globalPos);
}

bool frmMultiOps::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::RightButton) {
      // The row under the pointer is the one Remove takes.
      if (QTreeWidgetItem* item = ListView->itemAt(e->position().toPoint())) ListView->setCurrentItem(item);
      // Opened after the row under the pointer has become current, so the menu's Remove acts on
      // the row that was clicked.
      ListView_MouseDown(2, e->globalPosition().toPoint());
      // The press is used up here, so the list does not handle it a second time.
      return true;
    }
  }
  return FormWindow::eventFilter(watched, event);
}

void frmMultiOps::cmdExit_Click() {
  bDialogCancelled = true;
  ui::Unload(this);
}

// ---- Scripts ----

void frmMultiOps::cmdSave_Click() {
  const int count = ListView->topLevelItemCount();
  // With no rows there is nothing to write, so the file dialog is not shown.
  if (count == 0) return;
  os::CommonDialogRequest request;
  request.kind = os::DialogKind::Save;
  request.filter = kScriptFilter;
  request.defaultExt = QStringLiteral("snvs");
  // The last script chosen, for loading or saving, is suggested again.
  request.fileName = m_ScriptFile;
  request.overwritePrompt = true;
  const os::CommonDialogResult chosen = os::ShowCommonDialog(request, this);
  if (!chosen.ok || chosen.fileName.isEmpty()) return;
  // Remembered before the file is written, so the next attempt offers the same name even if this
  // one fails.
  m_ScriptFile = chosen.fileName;
  // Copies the cells as they are, without checking them; a bad value is noticed only when the
  // queue is applied.
  std::vector<ScriptRow> rows(static_cast<size_t>(count));
  for (int r = 0; r < count; ++r)
    for (int c = 0; c < 8; ++c) rows[r][c] = ListView->topLevelItem(r)->text(c);
  QString reason;
  // WriteScript puts the cause into reason when it fails, and the message shows it under the path.
  if (!WriteScript(chosen.fileName, rows, reason))
    os::MsgBox(QStringLiteral("The script could not be saved to\r\n%1\r\n%2").arg(chosen.fileName, reason),
               os::vbOKOnly | os::vbExclamation);
}

void frmMultiOps::cmdLoad_Click() {
  os::CommonDialogRequest request;
  request.kind = os::DialogKind::Open;
  request.filter = kScriptFilter;
  request.defaultExt = QStringLiteral("snvs");
  request.fileName = m_ScriptFile;
  const os::CommonDialogResult chosen = os::ShowCommonDialog(request, this);
  if (!chosen.ok || chosen.fileName.isEmpty()) return;
  m_ScriptFile = chosen.fileName;
  std::vector<ScriptRow> rows;
  QString reason;
  const QString& path = chosen.fileName;
  // Each result except Ok returns before a row is added, so a file that cannot be used leaves the
  // queue as it was.
  switch (ReadScript(path, rows, reason)) {
    // A file that does not exist ends the command without a message.
    case ScriptRead::Missing:
      return;
    case ScriptRead::Unreadable:
      os::MsgBox(QStringLiteral("The script could not be read:\r\n%1\r\n%2").arg(path, reason),
                 os::vbOKOnly | os::vbExclamation);
      return;
    case ScriptRead::TooLarge:
      // The limit is kept in bytes and shown in whole megabytes. The path is filled in last, so a
      // percent sign in it is not taken for a place to fill.
      os::MsgBox(QStringLiteral("The file is too large for a tool box script (at most %1 MB):\r\n%2")
                     .arg(kMaxScriptBytes / (1024 * 1024))
                     .arg(path),
                 os::vbOKOnly | os::vbExclamation);
      return;
    case ScriptRead::TooLong:
      os::MsgBox(QStringLiteral("The file has too many lines for a tool box script (at most %1 lines):\r\n%2")
                     .arg(kMaxScriptRows)
                     .arg(path),
                 os::vbOKOnly | os::vbExclamation);
      return;
    case ScriptRead::NotText:
      os::MsgBox(QStringLiteral("The file is not a tool box script (it holds binary data):\r\n%1").arg(path),
                 os::vbOKOnly | os::vbExclamation);
      return;
    case ScriptRead::NotScript:
      os::MsgBox(QStringLiteral("The file is not a tool box script (none of its lines names an operation):\r\n%1")
                     .arg(path),
                 os::vbOKOnly | os::vbExclamation);
      return;
    case ScriptRead::Ok:
      break;
  }
  // The rows are added behind those already in the list, so loading two scripts one after the
  // other queues both.
  for (const ScriptRow& r : rows) AddOperationRow(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
}

// ---- Apply ----

void frmMultiOps::cmdApply_Click() {
  const int count = ListView->topLevelItemCount();
  if (count == 0) return;
  // The cells are copied before the window is hidden, so the run works from a fixed set of rows
  // and not from the list.
  std::vector<ScriptRow> rows(static_cast<size_t>(count));
  for (int r = 0; r < count; ++r)
    for (int c = 0; c < 8; ++c) rows[r][c] = ListView->topLevelItem(r)->text(c);

  QWidget& m = *app::Frame()->Window();
  ui::AudioEditor2* ed = app::Frame()->Editor();
  hide();
  // Draws the area the tool box covered at once, because the effects will then hold this thread.
  m.repaint();
  // The main window and the pointer are restored near the end of this function. A return added in
  // between would leave the program disabled under an hourglass, so the loop below leaves only by
  // continue and break.
  m.setEnabled(false);
  os::SetScreenMousePointer(os::vbArrowHourglass);

  ui::IEditorData* data = ed->Data();
  // The batch works on the whole recording, whatever was selected before.
  data->SetSelected(true);
  data->SetSelectionStart(0);
  data->SetSelectionEnd(data->TotalSamples());

  QStringList notApplied;
  auto rowName = [&](int r) { return QStringLiteral("Row %1 (\"%2\")").arg(r + 1).arg(rows[r][0]); };
  {
    // The block removes the progress window before the closing message is shown.
    ApplyProgress progress(&m, count);
    const QMetaObject::Connection percent =
        connect(ed, &ui::AudioEditor2::Progress, &progress, [&progress](int16_t p) { progress.Percent(p); });
    // The rows are run as one batch. EndBatch must be reached on each path out of the loop, which
    // is why a failure breaks out instead of returning.
    ed->BeginBatch();
    for (int r = 0; r < count; ++r) {
      const EffectOperation* op = FindOperation(rows[r][0]);
      // A name the table does not know, possible in a script, costs only its own row; the rows
      // after it still run.
      if (!op) {
        notApplied << rowName(r) + QStringLiteral(": no such operation; the row was skipped.");
        continue;
      }
      std::vector<double> values;
      QString badCell;
      // Stops at the first bad cell, so the message names one parameter per row. An operation can
      // have at most six parameters, the number of columns from 2 on.
      for (int i = 0; i < op->Params() && badCell.isEmpty(); ++i) {
        const QString& cell = rows[r][2 + i];
        // One parameter of an operation may be a truth value. It is passed as 1.0 or 0.0, because
        // the engine takes a single list of doubles.
        if (i == op->TruthParam()) {
          if (const std::optional<bool> t = CellTruth(cell))
            values.push_back(*t ? 1.0 : 0.0);
          else
            badCell = QStringLiteral("Parameter %1 is not True or False").arg(i + 1);
        } else if (const std::optional<double> v = CellNumber(cell)) {
          values.push_back(*v);
        } else if (CellIsDecimal(cell)) {
          // The text is a decimal number but gave no usable value, so the message speaks of its
          // range and not of its form.
          badCell = QStringLiteral("Parameter %1 is out of range").arg(i + 1);
        } else {
          badCell = QStringLiteral("Parameter %1 is not a number").arg(i + 1);
        }
      }
      // The row is dropped before the effect is called, so no effect runs with only part of its
      // values.
      if (!badCell.isEmpty()) {
        notApplied << rowName(r) + QStringLiteral(": ") + badCell + u'.';
        continue;
      }
      // Comes before the run, so that the percentages reported during it are added to this row's
      // share of the bar.
      progress.Row(r, count, rows[r][0]);
      if (ed->Effects()->Run(op->Engine(), values) != ui::kEditorOk) {
        notApplied << rowName(r) + QStringLiteral(": the effect failed.");
        // Tells which rows were left out. With five rows, a failure in row 2 gives "Rows 3 to 5
        // were not run." and one in row 4 gives "Row 5 was not run."; a failure in the last row
        // adds nothing.
        if (r + 1 < count)
          notApplied << (r + 2 == count ? QStringLiteral("Row %1 was not run.").arg(count)
                                        : QStringLiteral("Rows %1 to %2 were not run.").arg(r + 2).arg(count));
        // Each effect works on the result of the ones before it, so after a failure the rest is
        // not run. A row skipped for a bad cell does not stop the batch.
        break;
      }
    }
    ed->EndBatch();
    // Ends the percentage reports while the progress window they refer to still exists.
    disconnect(percent);
  }

  // Set even when rows were skipped or failed, since earlier rows may have changed the audio. Both
  // flags must be in place before the Unload below, which passes through Form_QueryUnload.
  bDialogCancelled = false;
  m_Applied = true;
  // The window and the pointer are restored before the message, so the user does not answer it
  // under an hourglass.
  m.setEnabled(true);
  os::SetScreenMousePointer(os::vbDefault);
  if (!notApplied.isEmpty())
    os::MsgBox(QStringLiteral("Not everything in the tool box was applied:\r\n\r\n") + notApplied.join(QStringLiteral("\r\n")) +
                   QStringLiteral("\r\n\r\nUndo takes back what was applied."),
               os::vbOKOnly | os::vbExclamation, QStringLiteral("Tool Box"));
  ui::Unload(this);
}

// Makes Escape take the same path as Exit, so it counts as cancelled.
QWidget* frmMultiOps::CancelButton() { return cmdExit; }
