/*
 * Runs the disc burner window: the user puts together tracks or files, a disc::DiscRecord burns
 * them, and the window follows the burn to its end. The DiscRecord holds the compilation, and the
 * visible list is rebuilt from it after a change, with rows counted from 1. The constructor sets
 * the callbacks that Form_Load then relies on to fill the device list. Once a burn starts, a timer
 * polls the DiscRecord, whose callbacks bring back messages and the end. burning_ marks that span,
 * and EndBurn closes it.
 */
#include "burning/FrmBurn.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "burning/BurnLayout.h"
#include "burning/FrmInfoTool.h"
#include "burning/frmInsertCD.h"
#include "burning/frmMedium.h"
#include "burning/frmOpen.h"
#include "burning/modBurn.h"
#include "platform/os/CommonDialog.h"
#include "platform/os/MsgBox.h"
#include "platform/os/Numeric.h"
#include "platform/ui/TimeScale.h"
#include "platform/ui/Twips.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"
#include "app/modShared.h"

namespace {

// The Burn button's text doubles as its state: TBMain_ButtonClick compares it with kStopBurn to
// tell a stop from a start.
const QString kStartBurn = QStringLiteral("Start Burn");
const QString kStopBurn = QStringLiteral("Stop Burn");
// DiscRecord_StatusMessage recognises the closing phase by comparing message texts with this one,
// so it is taken from the DiscRecord's own constant.
const QString kClosingSession = QString::fromLatin1(disc::DiscRecord::kClosingText);
// These two texts are more than captions: optCDType_Click reads the mode in force back from
// lblCDType by comparing with kMP3Mode.
const QString kAudioMode = QStringLiteral("CD-A Audio CD");
const QString kMP3Mode = QStringLiteral("MP3 Data CD");

// Takes the desktop theme's icon when there is one and falls back to the built-in SVG resource
// otherwise.
QIcon Image(const char* theme, const char* file) {
  return QIcon::fromTheme(QString::fromLatin1(theme), QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file))));
}

// The last four characters of a path in lower case: what the burner judges a file by.
QString Tail(const QString& path) { return path.right(4).toLower(); }

// Runs pending events in the middle of a method. Click and timer handlers can therefore run before
// it returns, so callers must leave their state consistent first.
void DoEvents() { QCoreApplication::processEvents(); }

QLabel* Value(QWidget* parent, const char* name, const char* text) {
  return burnlayout::Text(parent, name, QString::fromUtf8(text));
}

QComboBox* List(QWidget* parent, const char* name, const QStringList& entries = {}) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->addItems(entries);
  c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return c;
}

}  // namespace

FrmBurn::FrmBurn() : DiscRecord1_(std::make_unique<disc::DiscRecord>()) {
  setObjectName(QStringLiteral("FrmBurn"));
  setWindowTitle(QStringLiteral("Audio CD Burner"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  // The four builders come first because the layout further down places the toolbar, the list and
  // both panels that they create.
  BuildToolbar();
  BuildList();
  BuildSettings();
  BuildProgress();

  // The CD type.
  auto* typeBox = new QGroupBox(QStringLiteral("Type of CD"), this);
  optCDType[0] = new QRadioButton(QStringLiteral("CD-A"), typeBox);
  optCDType[0]->setObjectName(QStringLiteral("optCDType(0)"));
  optCDType[0]->setToolTip(QStringLiteral("Create CD-A Audio CD"));
  optCDType[1] = new QRadioButton(QStringLiteral("MP3"), typeBox);
  optCDType[1]->setObjectName(QStringLiteral("optCDType(1)"));
  optCDType[1]->setToolTip(QStringLiteral("Create MP3 Data CD"));
  optCDType[0]->setChecked(true);
  lblCDType = Value(typeBox, "lblCDType", "CD-A Audio CD");
  // The two pictures share one place; one of them shows.
  picCDA = new QLabel(typeBox);
  picCDA->setObjectName(QStringLiteral("picCDA"));
  picCDA->setPixmap(Image("media-optical-audio", "music").pixmap(ui::Px(480), ui::Px(480)));
  picMP3 = new QLabel(typeBox);
  picMP3->setObjectName(QStringLiteral("picMP3"));
  picMP3->setPixmap(Image("media-optical-data", "burn").pixmap(ui::Px(480), ui::Px(480)));
  picMP3->hide();
  auto* typeGrid = new QGridLayout(typeBox);
  typeGrid->addWidget(optCDType[0], 0, 0);
  typeGrid->addWidget(optCDType[1], 1, 0);
  // Both pictures are put in the same grid cell, spanning two rows. SetAudioMode and SetMP3Mode
  // show one and hide the other.
  typeGrid->addWidget(picCDA, 0, 1, 2, 1, Qt::AlignCenter);
  typeGrid->addWidget(picMP3, 0, 1, 2, 1, Qt::AlignCenter);
  typeGrid->addWidget(lblCDType, 2, 0, 1, 2);

  // Medium facts that the medium dialogs are handed; never shown here.
  lblType = Value(this, "lblType", "");
  lblSize = Value(this, "lblSize", "");
  lblAvailable = Value(this, "lblAvailable", "");
  // The labels serve as storage: DiscRecord_DiscStatusChanged writes them and Medium() reads them
  // back for the dialogs.
  for (QLabel* l : {lblType, lblSize, lblAvailable}) l->hide();

  TimeScale1 = new ui::TimeScale(this);
  TimeScale1->setObjectName(QStringLiteral("TimeScale"));
  TimeScale1->setMinimumSize(ui::Px(8370), ui::Px(360));

  Status = new QStatusBar(this);
  Status->setObjectName(QStringLiteral("Status"));
  Status->setSizeGripEnabled(false);
  for (size_t i = 0; i < StatusPanel.size(); ++i) {
    StatusPanel[i] = new QLabel(Status);
    StatusPanel[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
    // The third panel carries the long disc description, so it gets twice the stretch of each of
    // the others.
    Status->addWidget(StatusPanel[i], i == 2 ? 2 : 1);
  }

  TimerBurnProgress = new QTimer(this);
  TimerBurnProgress->setObjectName(QStringLiteral("TimerBurnProgress"));
  // Ten ticks a second. The timer is started only when a burn begins, and EndBurn stops it.
  TimerBurnProgress->setInterval(100);

  // Laid out by the font in force; the designed size is the least it takes.
  auto* side = new QVBoxLayout;
  side->addWidget(typeBox);
  side->addWidget(pnlWrite);
  side->addWidget(pnlProgress);
  side->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(LVFiles, 1);
  middle->addLayout(side);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(ui::Px(60));
  outer->addWidget(TBMain);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(ui::Px(120), 0, ui::Px(120), 0);
  body->addLayout(middle, 1);
  body->addWidget(TimeScale1);
  outer->addLayout(body, 1);
  outer->addWidget(Status);

  // clicked fires for the user's clicks but not for setChecked, so the mode setters can check a
  // button without coming back into optCDType_Click.
  connect(optCDType[0], &QRadioButton::clicked, this, [this] { optCDType_Click(0); });
  connect(optCDType[1], &QRadioButton::clicked, this, [this] { optCDType_Click(1); });
  connect(TimerBurnProgress, &QTimer::timeout, this, [this] { TimerBurnProgress_Timer(); });

  disc::DiscRecord* d = DiscRecord1_.get();
  // The DiscRecord calls back into this form through these functions. They have to be in place
  // before Form_Load scans for devices, since the device list is filled from DeviceFound alone,
  // apart from its image entry.
  d->DeviceFound = [this](int index, const std::string& name) { DiscRecord_DeviceFound(index, name); };
  d->WriteSpeedFound = [this](int value, const std::string& text) { DiscRecord_WriteSpeedFound(value, text); };
  d->ReadSpeedFound = [this](int value, const std::string& text) { DiscRecord_ReadSpeedFound(value, text); };
  d->StatusMessage = [this](const std::string& text, int code, int kind) { DiscRecord_StatusMessage(text, code, kind); };
  d->BurnFinished = [this] { DiscRecord_BurnFinished(); };
  d->DiscStatusChanged = [this] { DiscRecord_DiscStatusChanged(); };
  d->ImageFileRequest = [this](bool audio) { return AskImagePath(audio); };

  // The form filters its own events, which lets eventFilter catch F1 before keyPressEvent sees it.
  installEventFilter(this);
}

FrmBurn::~FrmBurn() = default;

void FrmBurn::BuildToolbar() {
  TBMain = new QToolBar(this);
  TBMain->setObjectName(QStringLiteral("TBMain"));
  TBMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  TBMain->setIconSize(QSize(ui::Px(480), ui::Px(480)));
  struct Def {
    const char *caption, *key, *tip, *theme, *file;
  };
  // The second column is the key that Button() and TBMain_ButtonClick compare with. A key changed
  // here must be changed there as well, while captions are free to change, as the Burn button's
  // does during a burn.
  static const Def defs[] = {
      {"Add Tracks", "AddAudio", "Add an audio track", "list-add", "open"},
      {"Remove Track", "RemoveAudio", "Remove and audio track", "list-remove", "delete"},
      {"Burner Info", "Info", "", "dialog-information", "properties"},
      {"Medium Info", "Medium", "", "media-optical", "fileinfo"},
      {"Start Burn", "Burn", "Burn CD", "media-optical-burn", "burn"},
      {"Eject", "Eject", "Eject", "media-eject", "close"},
      {"Exit", "Exit", "Exit", "application-exit", "exit"},
  };
  for (const Def& d : defs) {
    QAction* a = TBMain->addAction(Image(d.theme, d.file), QString::fromUtf8(d.caption));
    a->setObjectName(QString::fromLatin1(d.key));
    a->setData(QString::fromLatin1(d.key));
    // An empty tip falls back to the caption, as for Burner Info and Medium Info.
    a->setToolTip(*d.tip ? QString::fromUtf8(d.tip) : QString::fromUtf8(d.caption));
    connect(a, &QAction::triggered, this, [this, a] { TBMain_ButtonClick(a->data().toString()); });
  }
}

// Judges by the name's last four characters alone and never opens the file. That is why "mpeg"
// stands without a dot: "clip.MPEG" gives "mpeg", while "song.wav" gives ".wav".
bool FrmBurn::IsAudioFile(const QString& path) {
  static const QStringList tails{QStringLiteral(".pcm"), QStringLiteral(".wav"), QStringLiteral(".mp3"),
                                 QStringLiteral(".mp2"), QStringLiteral("mpeg"), QStringLiteral(".mpc"),
                                 QStringLiteral(".mp+"), QStringLiteral(".ogg"), QStringLiteral(".avi"),
                                 QStringLiteral(".wma")};
  return tails.contains(Tail(path));
}

// Finds a toolbar action by its key, or gives null for an unknown one. Callers in this form use
// the result unchecked, so they must pass a key from the table in BuildToolbar.
QAction* FrmBurn::Button(const QString& key) const {
  for (QAction* a : TBMain->actions())
    if (a->data().toString() == key) return a;
  return nullptr;
}

void FrmBurn::BuildList() {
  LVFiles = new QTreeWidget(this);
  LVFiles->setObjectName(QStringLiteral("LVFiles"));
  LVFiles->setColumnCount(2);
  LVFiles->setHeaderLabels({QStringLiteral("Filename"), QString()});
  LVFiles->setRootIsDecorated(false);
  LVFiles->setUniformRowHeights(true);
  LVFiles->setSelectionMode(QAbstractItemView::SingleSelection);
  // A name can be edited with the platform's edit key or by clicking a row that is already
  // selected. The rows allow it through the editable flag set when the list is refreshed.
  LVFiles->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  LVFiles->setContextMenuPolicy(Qt::CustomContextMenu);
  LVFiles->setAcceptDrops(true);
  LVFiles->viewport()->setAcceptDrops(true);
  LVFiles->setDropIndicatorShown(false);
  // Drag and drop events of an item view arrive at its viewport, so the filter is installed there
  // and not on the tree itself.
  LVFiles->viewport()->installEventFilter(this);
  // Room for a track title of a usual length next to its duration, in the font in force.
  LVFiles->setMinimumWidth(std::max(ui::Px(4200), LVFiles->fontMetrics().averageCharWidth() * 48));
  connect(LVFiles, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { LVFiles_RightClick(LVFiles->viewport()->mapToGlobal(p)); });
  connect(LVFiles, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    // Only the name column can be renamed. The index is turned into a row counted from 1, so an
    // item not found (-1) becomes 0, which LVFiles_AfterLabelEdit ignores.
    if (column == 0 && !signalsBlocked()) LVFiles_AfterLabelEdit(LVFiles->indexOfTopLevelItem(item) + 1, item->text(0));
  });

  PopupDataFile = new QMenu(this);
  PopupDataFile->setObjectName(QStringLiteral("PopupDataFile"));
  mnuAddFile = PopupDataFile->addAction(QStringLiteral("Add File..."), this, [this] { mnuAddFile_Click(); });
  mnuSep1 = PopupDataFile->addSeparator();
  mnuMoveUp = PopupDataFile->addAction(QStringLiteral("Move Up"), this, [this] { mnuMoveUp_Click(); });
  mnuMoveDown = PopupDataFile->addAction(QStringLiteral("Move Down"), this, [this] { mnuMoveDown_Click(); });
  mnuSep2 = PopupDataFile->addSeparator();
  mnuRemove = PopupDataFile->addAction(QStringLiteral("Remove"), this, [this] { mnuRemove_Click(); });
  mnuClear = PopupDataFile->addAction(QStringLiteral("Clear"), this, [this] { mnuClear_Click(); });
}

void FrmBurn::BuildSettings() {
  pnlWrite = new QGroupBox(this);
  pnlWrite->setObjectName(QStringLiteral("pnlWrite"));
  CmbDevice = List(pnlWrite, "CmbDevice");
  CmbSpeeds = List(pnlWrite, "CmbSpeeds");
  // The entries of CmbMode, CmbBuffer and CmbComm are compared by text when they are read, in
  // TBMain_ButtonClick and CmbComm_Click. Rewording "None", for instance, would turn underrun
  // protection on for that choice.
  CmbMode = List(pnlWrite, "CmbMode", {QStringLiteral("Test mode (simulated write)"), QStringLiteral("Write mode")});
  CmbBuffer = List(pnlWrite, "CmbBuffer", {QStringLiteral("None"), QStringLiteral("Burn-Proof/Justlink")});
  CmbWriteType =
      List(pnlWrite, "CmbWriteType", {QStringLiteral("TAO (Track at once)"), QStringLiteral("DAO (Disk at once)")});
  CmbComm = List(pnlWrite, "CmbComm", {QStringLiteral("SPTI"), QStringLiteral("ASPI")});
  TxtAudioPause = new QSpinBox(pnlWrite);
  TxtAudioPause->setObjectName(QStringLiteral("TxtAudioPause"));
  TxtAudioPause->setRange(0, 10);
  TxtAudioPause->setValue(2);
  TxtAudioPause->setSuffix(QString());
  burnlayout::AddFields(new QGridLayout(pnlWrite), pnlWrite, 0,
                        {{"Device:", CmbDevice},
                         {"Speed:", CmbSpeeds},
                         {"Mode:", CmbMode},
                         {"Buffer:", CmbBuffer},
                         {"Write:", CmbWriteType},
                         {"Comm:", CmbComm},
                         {"Pause between tracks:", TxtAudioPause}});
  // activated reports only the user's choice, so Form_Load has to call CmbDevice_Click itself
  // after selecting a device. CmbComm uses currentIndexChanged, which also fires when code changes
  // the index.
  connect(CmbDevice, &QComboBox::activated, this, [this] { CmbDevice_Click(); });
  connect(CmbComm, &QComboBox::currentIndexChanged, this, [this] { CmbComm_Click(); });
}

void FrmBurn::BuildProgress() {
  pnlProgress = new QGroupBox(this);
  pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
  ProgressBurn = new QProgressBar(pnlProgress);
  ProgressBurn->setObjectName(QStringLiteral("ProgressBurn"));
  ProgressBurn->setRange(0, 100);
  ProgressBurn->setTextVisible(false);
  LabelPercent = Value(pnlProgress, "LabelPercent", "0%");
  LabelBytes = Value(pnlProgress, "LabelBytes", "0 Bytes of 0 Bytes");
  LabelTime = Value(pnlProgress, "LabelTime", "0:00 of 0:00");
  LabelElapsed = Value(pnlProgress, "LabelElapsed", "0:00");
  LabelFileBuf = Value(pnlProgress, "LabelFileBuf", "0 Bytes of 0 bytes");
  LabelDriveBuffer = Value(pnlProgress, "LabelDriveBuffer", "Not scanned");
  LabelLBA = Value(pnlProgress, "LabelLBA", "0");
  LabelTrack = Value(pnlProgress, "LabelTrack", "0");
  LabelStatus = Value(pnlProgress, "LabelStatus", "Conversion not started.");
  LabelStatus->setWordWrap(true);
  auto* grid = new QGridLayout(pnlProgress);
  // The first row is built by hand because the bar and its percentage share one cell. The
  // captioned labels follow from row 1 on.
  grid->addWidget(new QLabel(QStringLiteral("Progress:"), pnlProgress), 0, 0);
  auto* bar = new QHBoxLayout;
  bar->addWidget(ProgressBurn, 1);
  bar->addWidget(LabelPercent);
  grid->addLayout(bar, 0, 1);
  burnlayout::AddFields(grid, pnlProgress, 1,
                        {{"Bytes:", LabelBytes},
                         {"Time:", LabelTime},
                         {"Elapsed:", LabelElapsed},
                         {"File Buf:", LabelFileBuf},
                         {"Drive Buf:", LabelDriveBuffer},
                         {"Cur LBA:", LabelLBA},
                         {"Cur Track:", LabelTrack},
                         {"Status:", LabelStatus}});
  grid->setColumnStretch(1, 1);
  pnlProgress->hide();
}

// ---- load and closing ----

void FrmBurn::Form_Load() {
  disc::DiscRecord* d = DiscRecord1_.get();
  // The transport is chosen before Initialize and the scan. The combo box is set to match it
  // further down.
  d->Transport = d->DefaultTransport();
  d->Initialize();
  // The current folder is a pointer into the DiscRecord's data tree, not a copy. Form_Unload
  // clears it.
  m_CurDir = d->DataRoot();

  // The image burner must be the first entry: CmbDevice_Click subtracts 1 from the index, so this
  // one becomes -1 and the first drive found becomes 0.
  CmbDevice->addItem(Image("media-floppy", "save"), QStringLiteral("Image Burner"));
  d->ScanDevices(true);
  // Prefers the first real drive. With only the image entry in the list the count is 1 and index 0
  // is chosen.
  CmbDevice->setCurrentIndex(CmbDevice->count() >= 2 ? 1 : 0);
  CmbDevice_Click();
  DiscRecord_DiscStatusChanged();
  CmbMode->setCurrentIndex(1);
  CmbBuffer->setCurrentIndex(1);
  CmbWriteType->setCurrentIndex(0);
  CmbComm->setCurrentIndex(d->Transport == 1 ? 0 : 1);
  // Called directly as well, because setting an index that is already current raises no signal and
  // Transport would not be written.
  CmbComm_Click();

  // Sized once the lists hold their texts. The panels share one place, as wide as the wider of
  // them; the settings show while no burn runs.
  ensurePolished();
  // Both panels get the same fixed width, so swapping them when a burn starts or ends does not
  // shift the list beside them.
  const int panelWidth = std::max(pnlWrite->sizeHint().width(), pnlProgress->sizeHint().width());
  pnlWrite->setFixedWidth(panelWidth);
  pnlProgress->setFixedWidth(panelWidth);
  const QSize least = sizeHint().expandedTo(minimumSizeHint());
  // A hidden widget does not count in a layout's size hint. The progress panel is shown just long
  // enough to be measured, and the fixed size below takes the larger of the two results.
  pnlProgress->show();
  const QSize withProgress = sizeHint();
  pnlProgress->hide();
  // The designed height includes the title bar. It is corrected by the difference in caption
  // height, and the frame's share is then taken off, because setFixedSize sets the inside of the
  // window.
  const int height = ui::Px(6825 + (lCaptionHeight - lDesignCaptionHeight)) - (frameGeometry().height() - this->height());
  setFixedSize(std::max({ui::Px(8685), least.width(), withProgress.width()}),
               std::max({height, least.height(), withProgress.height()}));
  // The ruler measures its bar against its own width: place everything before the first fill.
  layout()->activate();
  ui::CentreOnScreen(this);
  PopupDataFile->hide();

  TxtAudioPause->setEnabled(true);
  TimeScale1->SetAudioMode();
  LVFiles->headerItem()->setText(1, QStringLiteral("Duration"));
  // The names take what the durations leave.
  LVFiles->header()->setStretchLastSection(false);
  LVFiles->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  LVFiles->header()->setSectionResizeMode(1, QHeaderView::Interactive);
  // The duration column is at least its designed width, and wider if its heading needs more in the
  // current font.
  LVFiles->setColumnWidth(1, std::max(ui::Px(1775), LVFiles->header()->sectionSizeHint(1)));
  bIsMP3 = false;
  d->AuxiliaryFlag = false;
  LVFiles->setFocus();
}

// Closing the window normally only hides it, so the compilation and a running burn carry on. Only
// when bExiting is set does the unload go through.
void FrmBurn::Form_QueryUnload(bool& cancel, int) {
  if (!bExiting) {
    cancel = true;
    hide();
    return;
  }
  // The program ends: a burn still running is stopped (the control waits for the drive to go
  // idle before it lets the library go).
  if (burning_) {
    // The abort comes before EndBurn, which stops the timer and clears burning_. A BurnFinished
    // that arrives later is then ignored.
    DiscRecord1_->AbortBurn();
    EndBurn(QStringLiteral("The burn was stopped because the program is closing."));
  }
}

// The folder belongs to the DiscRecord, so only the pointer is dropped. RefreshDataFiles, Add and
// the rename handler each check for null.
void FrmBurn::Form_Unload(bool&) { m_CurDir = nullptr; }

void FrmBurn::keyPressEvent(QKeyEvent* e) {
  // Escape is the toolbar's Exit button; it does nothing while a burn runs.
  if (burnlayout::IsEscape(e)) {
    if (!burning_) Button(QStringLiteral("Exit"))->trigger();
    return;
  }
  ui::FormWindow<QDialog>::keyPressEvent(e);
}

// Handles F1 for the form and file drops for the list's viewport. Returning true keeps an event
// from its usual receiver, so the tree's own drag handling does not interfere.
bool FrmBurn::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    if (app::FrameServices* frame = app::Frame()) frame->Run(QStringLiteral("mnuHelp"));
    return true;
  }
  if (watched == LVFiles->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Qt derives the drag enter and drag move events from QDropEvent, so one cast serves both.
        auto* e = static_cast<QDropEvent*>(event);
        // Only drags that carry URLs are taken, and none while a burn runs, as the compilation
        // must not change then.
        if (e->mimeData()->hasUrls() && !burning_) {
          e->setDropAction(Qt::CopyAction);
          e->accept();
        } else {
          e->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        QStringList paths;
        // Links that do not point to a local file are left out. If none remain, DropPaths gets an
        // empty list and does nothing.
        for (const QUrl& url : e->mimeData()->urls())
          if (url.isLocalFile()) paths << url.toLocalFile();
        e->setDropAction(Qt::CopyAction);
        e->accept();
        // The question boxes must not run inside the drag source's loop.
        QTimer::singleShot(0, this, [this, paths] { DropPaths(paths); });
        return true;
      }
      default:
        break;
    }
  }
  return ui::FormWindow<QDialog>::eventFilter(watched, event);
}

// ---- the compilation ----

bool FrmBurn::CDASelected() const { return optCDType[0]->isChecked(); }

// Gives the selected row counted from 1, or 0 when nothing is selected. Item, RemoveTrack and
// Remove count the same way, so the result can be passed to them directly.
int FrmBurn::SelectedRow() const {
  const QList<QTreeWidgetItem*> sel = LVFiles->selectedItems();
  return sel.isEmpty() ? 0 : LVFiles->indexOfTopLevelItem(sel.first()) + 1;
}

void FrmBurn::SelectRow(int row) {
  // A row out of range is ignored, so callers need not check after the list has shrunk.
  if (row < 1 || row > LVFiles->topLevelItemCount()) return;
  QTreeWidgetItem* item = LVFiles->topLevelItem(row - 1);
  LVFiles->setCurrentItem(item);
  item->setSelected(true);
}

// Entry point for a file handed over from outside the window. A file whose name already appears in
// a row is skipped without a message, so opening the burner twice for one document does not list
// it twice. Rows are searched with contains, because an audio row starts with its track number.
// Folders are split at "/", so the path must use forward slashes.
void FrmBurn::AddNewTrack(const QString& sFileName) {
  const QString name = sFileName.section(QLatin1Char('/'), -1);
  for (int i = 0; i < LVFiles->topLevelItemCount(); ++i)
    if (LVFiles->topLevelItem(i)->text(0).contains(name)) return;
  Add(sFileName, CDASelected() ? Target::AudioTracks : Target::DataRoot);
}

// Every way of adding a file ends here. The entry goes into the DiscRecord first and the list is
// then rebuilt from it, even after a failure, so the two stay in step.
void FrmBurn::Add(const QString& path, Target target) {
  int32_t result = 0;
  if (target == Target::AudioTracks) {
    result = DiscRecord1_->AudioTracks().AddTrack(path.toStdString());
    RefreshAudioTracks();
  } else {
    disc::DataCDEntry* folder = target == Target::CurrentFolder ? m_CurDir : DiscRecord1_->DataRoot();
    // A missing folder is reported as -1, the same as a file that could not be added.
    result = folder ? folder->AddFile(path.toStdString()) : -1;
    RefreshDataFiles();
  }
  // A file that cannot be read is not added; the user is told which one.
  if (result < 0)
    os::MsgBox(QStringLiteral("The file ") + path +
                   (target == Target::AudioTracks ? QStringLiteral(" cannot be read as audio.")
                                                  : QStringLiteral(" cannot be read.")),
               os::vbOKOnly | os::vbExclamation);
}

void FrmBurn::RefreshAudioTracks() {
  // Building rows changes items, which would raise itemChanged and be taken for a rename. The
  // blocker silences the tree until the method returns.
  const QSignalBlocker quiet(LVFiles);
  LVFiles->clear();
  disc::AudioTrackList& tracks = DiscRecord1_->AudioTracks();
  const int count = tracks.Count();
  // The first pass renumbers the titles and keeps only what follows from the first bracket on. A
  // track moved from place 3 to 2 goes from "Audio Track 3 (Live)" to "Audio Track 2 (Live)". A
  // title without a bracket becomes just the number.
  for (int n = 1; n <= count; ++n) {
    disc::AudioTrack* t = tracks.Item(n);
    if (!t) continue;
    const QString title = QString::fromStdString(t->Title());
    const int paren = title.indexOf(QLatin1Char('('));
    const QString tail = paren < 0 ? QString() : title.mid(paren);
    t->SetTitle((QStringLiteral("Audio Track %1 ").arg(n) + tail).toStdString());
  }
  double total = 0;
  const QIcon icon = Image("audio-x-generic", "music");
  for (int n = 1; n <= count; ++n) {
    // The track is fetched again and checked for null, since the DoEvents at the end of each turn
    // lets other handlers run in between.
    disc::AudioTrack* t = tracks.Item(n);
    if (!t) continue;
    const double seconds = t->Duration();
    total += seconds;
    auto* row = new QTreeWidgetItem(LVFiles, {QString::fromStdString(t->Title()), FormatMinSec(seconds)});
    row->setIcon(0, icon);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    DoEvents();
  }
  // The ruler takes minutes while the durations are in seconds, so 90 seconds are passed as 1.5.
  TimeScale1->SetDuration(total / 60.0);
  DoEvents();
  StatusPanel[1]->setText(QStringLiteral("Total Duration=") + FormatMinSec(total) + QStringLiteral("  "));
}

void FrmBurn::RefreshDataFiles() {
  const QSignalBlocker quiet(LVFiles);
  LVFiles->clear();
  // Without a current folder the list stays empty, and the size panel and ruler keep their last
  // values.
  if (!m_CurDir) return;
  const QIcon folder = Image("folder", "open");
  const QIcon file = Image("audio-x-generic", "music");
  for (int n = 1; n <= m_CurDir->Count(); ++n) {
    disc::DataCDEntry* e = m_CurDir->Item(n);
    if (!e) continue;
    auto* row = new QTreeWidgetItem(LVFiles, {QString::fromStdString(e->Name()), FormatSize(e->Size())});
    row->setIcon(0, e->EntryType() == 1 ? folder : file);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
  }
  // The total is that of the data root, while the rows show the current folder.
  const double total = DiscRecord1_->DataRoot()->Size();
  StatusPanel[0]->setText(total != 0 ? QStringLiteral("Total Size=") + FormatSize(total) : QString());
  // The ruler takes whole units of 1024 x 1024 bytes, rounded to the nearest: 1,572,864 bytes are
  // 1.5 and become 2.
  TimeScale1->SetSize(static_cast<int32_t>(std::lround(total / 1024 / 1024)));
}

// Shows the picker, which the caller has already filled with file types, and adds what was chosen.
// Despite the parameter's name, toDataRoot adds to m_CurDir. Without it, the selected CD type
// decides between the audio tracks and the data root.
void FrmBurn::AddPickedFiles(bool toDataRoot) {
  frmOpen& picker = ui::Load<frmOpen>();
  picker.SetDataCD(bIsMP3);
  ui::ShowModal(&picker, this);
  // The picker may have been unloaded while it was shown, so it is looked up again and the old
  // reference is not used. No picker means nothing to add.
  frmOpen* chosen = ui::Loaded<frmOpen>();
  if (!chosen) return;
  const QString folder = chosen->File1Path();
  for (const QString& name : chosen->File1Selected()) {
    const QString path = QDir(folder).filePath(name);
    Add(path, toDataRoot ? Target::CurrentFolder : CDASelected() ? Target::AudioTracks : Target::DataRoot);
  }
}

// Fills the picker's type list to suit the selected CD type: the table of audio types for CD-A, or
// MP3 only. The form loaded here has to be the one AddPickedFiles shows.
void FrmBurn::AddTrackToAudioCD() {
  frmOpen& picker = ui::Load<frmOpen>();
  picker.Combo1->clear();
  if (CDASelected()) {
    for (const frmOpen::TypeEntry& t : frmOpen::kAudioTypes) picker.Combo1->addItem(QString::fromUtf8(t.text));
    picker.Combo1->setCurrentIndex(0);
    picker.SetFile1Pattern(QString::fromLatin1(frmOpen::kAudioTypes[0].pattern));
  } else {
    picker.Combo1->addItem(QString::fromLatin1(frmOpen::kMP3TrackType));
    picker.Combo1->setCurrentIndex(-1);
    picker.SetFile1Pattern(QStringLiteral("*.mp3"));
  }
  AddPickedFiles(false);
}

void FrmBurn::AddFileToDataCD() {
  frmOpen& picker = ui::Load<frmOpen>();
  picker.Combo1->clear();
  picker.Combo1->addItem(QString::fromLatin1(frmOpen::kDataCDType));
  picker.Combo1->setCurrentIndex(0);
  picker.SetFile1Pattern(QStringLiteral("*.mp3"));
  AddPickedFiles(true);
}

// Runs after the drop event has ended, so burning_ is tested again: a burn may have started
// meanwhile. A folder, a single file and several files are treated differently, and only the last
// two can lead to a question.
void FrmBurn::DropPaths(const QStringList& paths) {
  if (paths.isEmpty() || paths.first().isEmpty() || burning_) return;
  const bool cda = CDASelected();
  const auto add = [&](const QString& path) { Add(path, cda ? Target::AudioTracks : Target::DataRoot); };
  const QFileInfo first(paths.first());
  if (first.isDir()) {
    // Only the first item counts, and only the files directly in it.
    const QFileInfoList files = QDir(first.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name);
    // Unsuitable files in a folder are passed over silently. For CD-A each audio type is taken;
    // for MP3 only names ending in .mp3.
    for (const QFileInfo& f : files) {
      if (!IsAudioFile(f.fileName())) continue;
      if (cda || Tail(f.fileName()) == QLatin1String(".mp3")) add(f.absoluteFilePath());
    }
    return;
  }
  if (paths.size() == 1) {
    const QString tail = Tail(paths.first());
    QString doubt;
    if (cda && !IsAudioFile(paths.first()))
      doubt = QStringLiteral("The file you selected does not appear to be a supported audio file.\r\n"
                             "Do you want to add it anyway?");
    else if (!cda && tail != QLatin1String(".mp3"))
      doubt = QStringLiteral("The file you selected does not appear to be an MP3 audio file.\r\n"
                             "Do you want to add it anyway?");
    if (!doubt.isEmpty() && os::MsgBox(doubt, os::vbYesNo) != os::vbYes) return;
    add(paths.first());
    return;
  }
  // One question covers the whole batch: No adds nothing, and Yes adds every file, including the
  // doubtful ones.
  const bool doubtful = std::any_of(paths.begin(), paths.end(), [](const QString& p) { return !IsAudioFile(p); });
  if (doubtful && os::MsgBox(QStringLiteral("One or more files you selected does not appear to be a supported audio "
                                            "file.\r\nDo you want to add them anyway?"),
                             os::vbYesNo) != os::vbYes)
    return;
  for (const QString& p : paths) add(p);
}

void FrmBurn::LVFiles_RightClick(const QPoint& globalPos) {
  // Track order can be changed only on an audio CD, so the move entries and their separator are
  // hidden for MP3. The move handlers check the type as well.
  const bool cda = CDASelected();
  mnuMoveUp->setVisible(cda);
  mnuMoveDown->setVisible(cda);
  mnuSep2->setVisible(cda);
  PopupDataFile->popup(globalPos);
}

void FrmBurn::mnuAddFile_Click() { AddTrackToAudioCD(); }

void FrmBurn::mnuMoveUp_Click() {
  const int n = SelectedRow();
  if (!CDASelected() || n <= 1) return;
  // MoveTrack counts from 0, unlike the rows: moving row 3 up calls MoveTrack(2, 1). The refresh
  // drops the selection, so row 2 is selected afterwards and the track can be moved again at once.
  DiscRecord1_->AudioTracks().MoveTrack(n - 1, n - 2);
  RefreshAudioTracks();
  SelectRow(std::max(1, n - 1));
}

void FrmBurn::mnuMoveDown_Click() {
  const int n = SelectedRow();
  // Nothing happens without a selection or on the last row, which has no place below it.
  if (!CDASelected() || n == 0 || n >= LVFiles->topLevelItemCount()) return;
  DiscRecord1_->AudioTracks().MoveTrack(n - 1, n);
  RefreshAudioTracks();
  SelectRow(std::min(LVFiles->topLevelItemCount(), n + 1));
}

void FrmBurn::mnuRemove_Click() {
  const int n = SelectedRow();
  if (n == 0) return;
  RemoveSelectedItems();
  // The row above the removed one is selected, or row 1 if the first was removed. With an empty
  // list there is nothing to select.
  if (LVFiles->topLevelItemCount() > 0) SelectRow(std::max(1, n - 1));
}

// Shared by the toolbar and the context menu. The menu handler tests for a selection first, so the
// message appears only for the toolbar button.
void FrmBurn::RemoveSelectedItems() {
  const int n = SelectedRow();
  if (n == 0) {
    os::MsgBox(QStringLiteral("No selected track."), os::vbOKOnly);
    return;
  }
  if (CDASelected()) {
    DiscRecord1_->AudioTracks().RemoveTrack(n);
    RefreshAudioTracks();
  } else {
    DiscRecord1_->DataRoot()->Remove(n);
    RefreshDataFiles();
  }
  DoEvents();
}

void FrmBurn::mnuClear_Click() {
  // The count is taken before the loop because every removal rebuilds the list. Item 1 is removed
  // each time as the rest move up, so three rows take three removals.
  const int rows = LVFiles->topLevelItemCount();
  for (int i = 0; i < rows; ++i) {
    if (bIsMP3) {
      DiscRecord1_->DataRoot()->Remove(1);
      DoEvents();
      RefreshDataFiles();
    } else {
      DiscRecord1_->AudioTracks().RemoveTrack(1);
      DoEvents();
      RefreshAudioTracks();
    }
  }
}

// Stores the edited name in the DiscRecord and then rebuilds the list from it. An empty name is
// not stored, so the rebuild brings the old one back.
void FrmBurn::LVFiles_AfterLabelEdit(int row, const QString& newName) {
  if (row < 1) return;
  if (bIsMP3) {
    disc::DataCDEntry* e = m_CurDir ? m_CurDir->Item(row) : nullptr;
    if (e && !newName.trimmed().isEmpty()) e->SetName(newName.trimmed().toStdString());
    // The rebuild waits for the next event loop turn. It deletes every row, including the one
    // whose change is still being reported.
    QTimer::singleShot(0, this, [this] { RefreshDataFiles(); });
    return;
  }
  // A track's row shows its number and, in brackets, the name the user gave it.
  disc::AudioTrack* t = DiscRecord1_->AudioTracks().Item(row);
  // Only the bracketed part is kept as the user's name: "Live" becomes "(Live)", and "Audio Track
  // 2 (Live)" also becomes "(Live)". RefreshAudioTracks then puts the right number in front.
  QString text = newName.trimmed();
  const int paren = text.indexOf(QLatin1Char('('));
  if (paren >= 0) text = text.mid(paren);
  else if (!text.isEmpty()) text = QLatin1Char('(') + text + QLatin1Char(')');
  if (t && !text.isEmpty()) t->SetTitle(text.toStdString());
  QTimer::singleShot(0, this, [this] { RefreshAudioTracks(); });
}

void FrmBurn::SetAudioMode() {
  bIsMP3 = false;
  lblCDType->setText(kAudioMode);
  optCDType[0]->setChecked(true);
  picCDA->show();
  picMP3->hide();
}

void FrmBurn::SetMP3Mode() {
  bIsMP3 = true;
  lblCDType->setText(kMP3Mode);
  optCDType[1]->setChecked(true);
  picMP3->show();
  picCDA->hide();
}

// The clicked button is already checked on entry, so the mode still in force is read from the
// label. With an empty list or an unchanged mode there is nothing to lose and no question is
// asked.
void FrmBurn::optCDType_Click(int index) {
  const bool wantMP3 = index == 1;
  const bool inMP3 = lblCDType->text() == kMP3Mode;
  if (LVFiles->topLevelItemCount() == 0 || wantMP3 == inMP3) {
    wantMP3 ? SetMP3Mode() : SetAudioMode();
    return;
  }
  if (os::MsgBox(QStringLiteral("CDA and MP3 files cannot be mixed on the same CD.\r\n"
                                "Do you want to clear the existing entries?"),
                 os::vbYesNo) == os::vbYes) {
    // Clearing must come before the switch: mnuClear_Click follows bIsMP3, which still names the
    // old mode and so empties the right collection.
    mnuClear_Click();
    wantMP3 ? SetMP3Mode() : SetAudioMode();
  } else {
    // The user said No, so the radio button is put back to the mode the entries belong to.
    inMP3 ? SetMP3Mode() : SetAudioMode();
  }
}

// ---- the writer and the disc ----

void FrmBurn::DiscRecord_DeviceFound(int, const std::string& name) {
  CmbDevice->addItem(Image("drive-optical", "burn"), QString::fromStdString(name));
}

// ListWriteSpeeds returns nothing here; the entries arrive through DiscRecord_WriteSpeedFound. The
// last one listed is then selected.
void FrmBurn::FillSpeeds() {
  CmbSpeeds->clear();
  DiscRecord1_->ListWriteSpeeds();
  if (CmbSpeeds->count() > 0) CmbSpeeds->setCurrentIndex(CmbSpeeds->count() - 1);
}

// Runs for the user's choice and once from Form_Load. The speeds depend on the device, so they are
// listed again after the change, and the info window, if there is one, is brought up to date.
void FrmBurn::CmbDevice_Click() {
  DiscRecord1_->SetDevice(CmbDevice->currentIndex() - 1);
  FillSpeeds();
  if (info_) info_->SetForm();
}

// Transport 0 is ASPI and 1 is SPTI. Form_Load makes the same match the other way round.
void FrmBurn::CmbComm_Click() { DiscRecord1_->Transport = CmbComm->currentText() == QLatin1String("ASPI") ? 0 : 1; }

void FrmBurn::DiscRecord_WriteSpeedFound(int, const std::string& text) {
  CmbSpeeds->addItem(QString::fromStdString(text));
}

void FrmBurn::DiscRecord_ReadSpeedFound(int, const std::string& text) {
  if (info_) info_->CmbReadSpeed->addItem(QString::fromStdString(text));
}

MediumTexts FrmBurn::Medium() const {
  return {StatusPanel[2]->text(), lblType->text(), lblSize->text(), lblAvailable->text()};
}

// Turns the disc's state into the texts Medium() hands out and into lDiskStatus, which uses its
// own codes: 1 no disc, 2 not writeable, 3 empty, 4 open. The burn command and WaitForCD test
// those codes. A busy drive changes neither the texts nor the code.
void FrmBurn::DiscRecord_DiscStatusChanged() {
  disc::DiscRecord* d = DiscRecord1_.get();
  const int status = d->DiscStatus();
  const QString cap = FormatSize(d->DiscCapacity());
  const QString avail = FormatSize(d->DiscAvailable());
  const QString time = FormatMinSec(d->DiscTime());
  const auto show = [&](const QString& panel, const char* type, bool sizes, int code) {
    StatusPanel[2]->setText(panel);
    lblType->setText(QString::fromLatin1(type));
    lblSize->setText(sizes ? cap : QString());
    lblAvailable->setText(sizes ? avail : QString());
    lDiskStatus = code;
  };
  switch (status) {
    case disc::kNoDisc:
      show(QStringLiteral("No Disc"), "No Disc in drive", false, 1);
      break;
    case disc::kDiscEmpty:
      show(QStringLiteral("Empty CD [") + time + QStringLiteral(", ") + cap + QStringLiteral("]"), "Empty CD", true, 3);
      break;
    case disc::kDiscOpen:
      show(QStringLiteral("Open CD (Capacity=") + cap + QStringLiteral(", used=") + avail + QStringLiteral(")"),
           "Open CD", true, 4);
      break;
    case disc::kDiscNotWriteable:
      show(QStringLiteral("Non writeable CD [") + cap + QStringLiteral(", used=") + avail + QStringLiteral("]"),
           "Non writeable CD", true, 2);
      break;
    default:  // busy or not ready: the last texts stay
      break;
  }
  FillSpeeds();
}

// Shows the insert dialog until lDiskStatus reaches one of the two wanted codes or the user
// cancels, and returns whether it was reached. A second status of 0 means there is no alternative.
// The dialog is given functions to read and refresh the disc facts, so it follows the disc without
// knowing this form.
bool FrmBurn::WaitForCD(int lRequiredStatus, int lSecondStatus, const QString& sTitle) {
  // The guarded pointer turns null if the dialog is destroyed while it is shown, which the loop
  // below tests before using it.
  QPointer<frmInsertCD> wait = &ui::Load<frmInsertCD>();
  wait->Follow([this] { return Medium(); }, [this] { DiscRecord_DiscStatusChanged(); });
  wait->lRequiredDiskStatus = lRequiredStatus;
  wait->lSecondDiskStatus = lSecondStatus;
  wait->Timer1->setInterval(1000);
  // Cleared before the dialog shows, or a cancel from an earlier wait would end this one at once.
  bWaitCancelled = false;
  wait->Label1->setText(sTitle.isEmpty() ? QStringLiteral("Please insert a writable CD.")
                                         : QStringLiteral("Please insert a ") + sTitle + QStringLiteral(" CD."));
  const auto reached = [&] {
    return lDiskStatus == lRequiredStatus || (lSecondStatus != 0 && lDiskStatus == lSecondStatus);
  };
  ui::ShowModal(wait, this);
  // The dialog has closed itself or was cancelled; one that vanished in another way counts as
  // cancelled, since nothing would refresh the status any more.
  while (!reached() && !bWaitCancelled) {
    if (!wait || !wait->isVisible()) break;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  WaitSeconds(2);
  ui::Unload<frmInsertCD>();
  return reached();
}

// ---- the burn ----

std::string FrmBurn::AskImagePath(bool audio) {
  os::CommonDialogRequest req;
  req.kind = os::DialogKind::Save;
  req.overwritePrompt = true;
  // An audio CD becomes a cue sheet with its .bin beside it, a data CD an ISO image.
  req.title = QStringLiteral("Save the CD image as");
  req.filter = audio ? QStringLiteral("CD Image (*.cue)|*.cue|") : QStringLiteral("ISO Image (*.iso)|*.iso|");
  req.defaultExt = audio ? QStringLiteral("cue") : QStringLiteral("iso");
  const os::CommonDialogResult res = os::ShowCommonDialog(req, this);
  imageCancelled_ = !res.ok || res.fileName.isEmpty();
  return imageCancelled_ ? std::string() : res.fileName.toStdString();
}

// Handles every toolbar button by its key. The Burn button has two roles: during a burn it stops
// it, otherwise it checks the list and the disc and starts one.
void FrmBurn::TBMain_ButtonClick(const QString& key) {
  bIsMP3 = optCDType[1]->isChecked();
  if (key == QLatin1String("AddAudio")) {
    bIsMP3 ? AddFileToDataCD() : AddTrackToAudioCD();
  } else if (key == QLatin1String("RemoveAudio")) {
    RemoveSelectedItems();
  } else if (key == QLatin1String("Medium")) {
    ui::RunDialog<frmMedium>(this, [this](frmMedium& medium) { medium.Follow([this] { return Medium(); }); });
  } else if (key == QLatin1String("Info")) {
    ui::RunDialog<FrmInfoTool>(this, [this](FrmInfoTool& info) {
      info_ = &info;
      info.Describe(DiscRecord1_.get(), [this] {
        QStringList speeds;
        for (int i = 0; i < CmbSpeeds->count(); ++i) speeds << CmbSpeeds->itemText(i);
        return speeds;
      });
    });
  } else if (key == QLatin1String("Eject")) {
    // Ejecting is refused while the Burn button reads Stop Burn.
    if (Button(QStringLiteral("Burn"))->text() != kStopBurn) DiscRecord1_->Eject(true);
  } else if (key == QLatin1String("Exit")) {
    // An enabled Eject button is the sign that no burn holds the window, since starting one
    // disables it.
    if (Button(QStringLiteral("Eject"))->isEnabled()) ui::Unload(this);
  } else if (key == QLatin1String("Burn")) {
    QAction* burn = Button(QStringLiteral("Burn"));
    if (burn->text() == kStopBurn) {
      EnableCloseButton(this, true);
      burn->setText(kStartBurn);
      DoEvents();
      // Set before the abort, because DiscRecord_BurnFinished looks at it to report a stopped burn
      // instead of a failed one.
      stopping_ = true;
      DiscRecord1_->AbortBurn();
      pnlWrite->show();
      pnlProgress->hide();
      for (QAction* a : TBMain->actions()) a->setEnabled(true);
      // A new burn waits until the control has wound this one down (BurnFinished).
      burn->setEnabled(!burning_);
      return;
    }
    if (LVFiles->topLevelItemCount() == 0) return;
    DiscRecord_DiscStatusChanged();
    DoEvents();
    // Only an empty (3) or open (4) disc can be written. For anything else the tray is ejected and
    // the user is asked for a disc; cancelling leaves the window as it was.
    if (lDiskStatus != 3 && lDiskStatus != 4) {
      DiscRecord1_->Eject(true);
      if (!WaitForCD(3, 4, QString())) return;
    }
    // Everything is disabled, Burn included, so no second click can get in through DoEvents while
    // the burn is being set up.
    for (QAction* a : TBMain->actions()) a->setEnabled(false);
    burn->setText(kStopBurn);
    EnableCloseButton(this, false);
    ProgressBurn->setRange(0, 100);
    ProgressBurn->setValue(0);
    LabelStatus->setText(QStringLiteral("Conversion not started."));
    pnlWrite->hide();
    pnlProgress->show();
    DoEvents();

    disc::DiscRecord* d = DiscRecord1_.get();
    // The settings are copied once, just before the start. Their panel stays hidden during the
    // burn.
    d->TestMode = CmbMode->currentText() == QLatin1String("Test mode (simulated write)");
    d->WriteSpeed = static_cast<int>(std::lround(os::NumericValue(CmbSpeeds->currentText())));
    d->UnderrunProtection = CmbBuffer->currentText() != QLatin1String("None");
    d->TrackPause = TxtAudioPause->value();
    d->WriteType = CmbWriteType->currentIndex() == 0 ? 0 : 1;
    d->AuxiliaryFlag = false;
    // The flags are set before the burn call because callbacks can arrive from inside it.
    // DiscRecord_BurnFinished ignores an end reported while burning_ is false.
    burning_ = true;
    stopping_ = false;
    imageCancelled_ = false;
    lastError_.clear();
    TimerBurnProgress->start();
    // The image burner asks for its file from inside, once the compilation fits.
    const int started = CDASelected() ? d->BurnAudioCD() : d->BurnDataCD();
    // A failed start must be ended exactly once. The extra tick may deliver BurnFinished, which
    // ends the burn and clears burning_; only if it is still set does the code below end it.
    if (started != 0) {
      // Refused, or no image file chosen: the control winds the burn down at once.
      if (d->Burning()) TimerBurnProgress_Timer();
      // Nothing follows; the control has said why, or we do.
      if (burning_)
        EndBurn(lastError_.isEmpty() && !imageCancelled_ ? QStringLiteral("The burn could not be started.") : QString());
      return;
    }
    // Only the Burn button, now reading Stop Burn, is enabled again. The others wait for SetIdle
    // or a stop.
    burn->setEnabled(true);
    EnableCloseButton(this, true);
  }
}

// Gives at most two decimals without trailing zeros: 1 of 3 gives " 33.33%", and 1 of 2 gives
// "50.00", cut to " 50%". The zeros stop at the point, so 100 keeps its own. Above 99.4 it reads
// 100, and a total of 0 gives " 0%".
QString FrmBurn::PercentText(double written, double total) {
  double p = total > 0 ? written / total * 100 : 0;
  if (p > 99.4) p = 100;
  QString text = QString::number(std::round(p * 100) / 100, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return QLatin1Char(' ') + text + QLatin1Char('%');
}

void FrmBurn::TimerBurnProgress_Timer() {
  // The control reports through this tick: messages, the end of the burn.
  DiscRecord1_->Poll();
  // Poll may have delivered the end of the burn, so burning_ is tested after it and not before.
  if (burning_) ShowProgress();
}

void FrmBurn::ShowProgress() {
  disc::DiscRecord* d = DiscRecord1_.get();
  const double total = d->TotalBytes();
  const double written = d->WrittenBytes();
  const double p = total > 0 ? written / total * 100 : 0;
  // The bar takes whole numbers and cuts the fraction, so 57.9 shows as 57. It jumps to 100 above
  // 99.4, in step with PercentText.
  ProgressBurn->setValue(p > 100 ? 100 : static_cast<int>(p > 99.4 ? 100 : p));
  LabelPercent->setText(PercentText(written, total));
  int32_t fill = 0, size = 0;
  d->GetFileBuffer(fill, size);
  LabelFileBuf->setText(size != 0 ? FormatSize(fill) + QStringLiteral(" of ") + FormatSize(size)
                                  : QStringLiteral("Direct Stream"));
  LabelBytes->setText(FormatSize(written) + QStringLiteral(" of ") + FormatSize(total));
  LabelLBA->setText(QString::number(d->CurrentLBA()));
  LabelTrack->setText(QString::number(d->CurrentTrack()));
  LabelElapsed->setText(FormatMinSec(d->ElapsedTime()));
  LabelTime->setText(FormatMinSec(d->CurrentTime()) + QStringLiteral(" of ") + FormatMinSec(d->TotalTime()));
  LabelDriveBuffer->setText(QStringLiteral("Not scanned"));
}

// Shows the DiscRecord's messages in the status label. Kind 2 is an error: it is shown in a box at
// once and kept in lastError_, so that the end of the burn does not add a vaguer message.
void FrmBurn::DiscRecord_StatusMessage(const std::string& message, int code, int kind) {
  const QString text = QString::fromStdString(message);
  if (kind == 2) {
    lastError_ = text;
    if (code == 22)
      os::MsgBox(QStringLiteral("ASPI is not installed. Please install it or switch to SPTI mode"), os::vbOKOnly);
    else
      os::MsgBox(text, os::vbOKOnly | os::vbCritical);
  }
  LabelStatus->setText(text);
  if (!burning_) return;
  // While the session is being closed, neither stopping nor closing the window is offered. The
  // next message with another text enables both again.
  const bool closing = text == kClosingSession;
  Button(QStringLiteral("Burn"))->setEnabled(!closing);
  EnableCloseButton(this, !closing);
}

// Works out how the burn ended and hands the sentence to EndBurn. Without burning_ the end has
// been dealt with already, so the call is ignored.
void FrmBurn::DiscRecord_BurnFinished() {
  if (!burning_) return;
  // The image's path is read before ImageFile is cleared. Clearing it keeps this burn's path out
  // of the next one.
  const QString image = QString::fromStdString(DiscRecord1_->LastImage());
  DiscRecord1_->ImageFile.clear();
  QString why;
  // The order of the cases matters. A cancelled or stopped burn comes first, whatever the result,
  // and a test run comes before the real ones so it is not reported as a written disc. An image
  // counts only if its file is not empty. After a reported error the text stays empty and no
  // second box appears.
  if (imageCancelled_) {
    // No image file chosen: nothing to say.
  } else if (stopping_)
    why = QStringLiteral("The burn was stopped.");
  else if (DiscRecord1_->LastBurnSucceeded() && DiscRecord1_->TestMode)
    why = QStringLiteral("The test burn finished without errors.");
  else if (DiscRecord1_->LastBurnSucceeded() && DiscRecord1_->Device() != disc::kImageBurner)
    why = QStringLiteral("The CD was written successfully.");
  else if (DiscRecord1_->LastBurnSucceeded() && QFileInfo(image).size() > 0)
    why = QStringLiteral("The image was written to ") + image + QStringLiteral(".");
  else if (lastError_.isEmpty() || DiscRecord1_->LastBurnSucceeded())
    // Nothing usable was written, whatever the control says.
    why = QStringLiteral("The burn did not complete.");
  // The read-out keeps the burn's last state; an error the control reported has been shown.
  ShowProgress();
  // A track may have been found shorter than listed.
  if (CDASelected()) RefreshAudioTracks();
  // EndBurn comes last because it swaps the panels and may wait in a message box.
  EndBurn(why);
}

// Puts the buttons, the close box and the panels back for choosing settings. It leaves burning_
// alone, which EndBurn clears first.
void FrmBurn::SetIdle() {
  for (QAction* a : TBMain->actions()) a->setEnabled(true);
  Button(QStringLiteral("Burn"))->setText(kStartBurn);
  EnableCloseButton(this, true);
  pnlWrite->show();
  pnlProgress->hide();
}

// The single way out of a burn, whether it finished, failed to start or was cut off by closing. An
// empty text ends it silently.
void FrmBurn::EndBurn(const QString& why) {
  // The timer is stopped and the flags are cleared before the message box, which handles events
  // while it waits. A tick or a click in that time then finds the burn already over.
  TimerBurnProgress->stop();
  burning_ = false;
  stopping_ = false;
  SetIdle();
  if (!why.isEmpty()) {
    LabelStatus->setText(why);
    os::MsgBox(why, os::vbOKOnly | os::vbInformation);
  }
}
