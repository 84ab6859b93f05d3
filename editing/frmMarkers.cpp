/*
 * Shows the editor's markers in a list and adds, deletes or jumps to them directly in the editor.
 * Form_Load fetches the marker and data interfaces that the other methods use without testing, so
 * it has to run before any of them. The list is a copy rebuilt by RefreshMarkers after each
 * change, and row n stands for marker n, which lets the 1-based SelectedRow serve as the marker's
 * index. Adding and deleting compare the marker count before and after to decide whether the
 * document was modified.
 */
#include "editing/frmMarkers.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/ui/Twips.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "platform/ui/AudioEditor2.h"

frmMarkers::frmMarkers() {
  setObjectName(QStringLiteral("frmMarkers"));
  setWindowTitle(QStringLiteral("Markers"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  ui::ResizeTwips(this, 5970, 3570);
  // Fixes the size that was just set, so the controls placed at absolute positions always fit.
  setFixedSize(size());

  Cue = new QTreeWidget(this);
  Cue->setObjectName(QStringLiteral("Cue"));
  Cue->setRootIsDecorated(false);
  Cue->setColumnCount(3);
  Cue->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Position"), QStringLiteral("Label")});
  Cue->setColumnWidth(0, ui::Px(400));
  Cue->setColumnWidth(1, ui::Px(2000));
  Cue->setColumnWidth(2, ui::Px(2000));
  Cue->setSelectionMode(QAbstractItemView::SingleSelection);
  ui::MoveTwips(Cue, 120, 120, 4380, 3240);

  // The four buttons share a column and a size, so only the name, caption and top differ.
  auto button = [this](const char* name, const QString& caption, double top) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    ui::MoveTwips(b, 4620, top, 1215, 375);
    return b;
  };
  cmdAdd = button("cmdAdd", QStringLiteral("&Add"), 120);
  cmdDelete = button("cmdDelete", QStringLiteral("&Delete"), 600);
  Command2 = button("Command2", QStringLiteral("&Go to marker"), 1080);
  Command1 = button("Command1", QStringLiteral("E&xit"), 2985);

  connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
  connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Cue, &QTreeWidget::itemDoubleClicked, this, [this] { Command2_Click(); });
  // Lets the Delete key in the list do the same as the Delete button.
  Cue->installEventFilter(this);
}

void frmMarkers::Form_Load() {
  ui::CentreOnScreen(this);
  ui::AudioEditor2* ed = app::Frame()->Editor();
  // Both pointers belong to the editor and are only borrowed here.
  m_Markers = ed->Markers();
  m_Data = ed->Data();
  RefreshMarkers();
}

void frmMarkers::RefreshMarkers() {
  Cue->clear();
  const int32_t count = m_Markers->Count();
  for (int32_t i = 1; i <= count; ++i) {
    // Position, Length and Name speak of the current marker, so each one is made current before it
    // is read. This leaves the last marker current, which is why the commands below set the
    // current marker again before they act.
    m_Markers->SetCurrent(i);
    const int32_t pos = m_Markers->Position();
    const int32_t len = m_Markers->Length();
    QString where = QString::number(pos);
    // A marker of length 0 shows its position alone; one at 1000 with length 500 reads "1000 To
    // 1500". The sum is made in 64 bits so that a marker near the top of the 32-bit range does not
    // overflow.
    if (len != 0) where += QStringLiteral(" To ") + QString::number(static_cast<int64_t>(pos) + len);
    auto* row = new QTreeWidgetItem(Cue);
    row->setText(0, QStringLiteral("[") + QString::number(i) + QStringLiteral("]"));
    row->setText(1, where);
    row->setText(2, QString::fromStdString(m_Markers->Name()));
  }
}

int frmMarkers::SelectedRow() const {
  QTreeWidgetItem* item = Cue->currentItem();
  // An item can be current in Qt without being selected. In that case the first selected item is
  // used, and value(0) gives null when there is none.
  if (!item || !item->isSelected()) item = Cue->selectedItems().value(0);
  // The tree counts from 0 and the markers from 1, which leaves 0 free to mean no row.
  return item ? Cue->indexOfTopLevelItem(item) + 1 : 0;
}

void frmMarkers::cmdAdd_Click() {
  int64_t start = m_Data->SelectionStart();
  int64_t end = m_Data->SelectionEnd();
  // Edges put in either order describe the same range.
  if (end < start) std::swap(start, end);
  // The number comes from the rows in the list, so with three markers the next is "Marker 4".
  // After a deletion a number can come up again, so the name must not be used to identify a
  // marker.
  const std::string name = "Marker " + std::to_string(Cue->topLevelItemCount() + 1);
  const int32_t before = m_Markers->Count();
  m_Markers->Add(static_cast<int32_t>(start), static_cast<int32_t>(end - start), name, "", "", 0, 0, 0, 0);
  // The list is refreshed whether or not the count changed, so it shows what the editor really
  // holds.
  MarkIfChanged(before);
  RefreshMarkers();
}

// The markers are saved with the document (a WAV file keeps them): a marker added or deleted
// is a change the user is asked about before it is abandoned.
void frmMarkers::MarkIfChanged(int32_t countBefore) {
  if (m_Markers->Count() != countBefore) bModified = true;
}

void frmMarkers::cmdDelete_Click() {
  const int row = SelectedRow();
  if (row == 0) return;
  // Delete takes the current marker, so the selected row has to be made current first.
  m_Markers->SetCurrent(row);
  const int32_t before = m_Markers->Count();
  m_Markers->Delete();
  MarkIfChanged(before);
  RefreshMarkers();
}

void frmMarkers::Command2_Click() {
  const int row = SelectedRow();
  if (row == 0) return;
  m_Markers->SetCurrent(row);
  m_Data->GoToMarker(m_Markers->Current());
}

void frmMarkers::Command1_Click() { ui::Unload(this); }

bool frmMarkers::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses meant for the list are caught, and returning true keeps the list from
  // handling the key as well.
  if (watched == Cue && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    cmdDelete_Click();
    return true;
  }
  return ui::FormWindow<QDialog>::eventFilter(watched, event);
}

// Makes Escape do the same as the Exit button.
QWidget* frmMarkers::CancelButton() { return Command1; }
