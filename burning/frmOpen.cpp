/*
 * Lets the user choose a drive, a folder and files through linked controls. A change of drive or
 * folder ends in Dir1_Change, which points the file list at dirPath_; fileModel_ then reads that
 * folder in the background and reports through directoryLoaded, whose handler sorts, sets
 * file1Ready_ and emits File1Loaded. The type list feeds SetFile1Pattern, which filters the same
 * model. Form_Load opens the stored folder and Form_Unload stores the one then listed. Code that
 * reads File1Entries needs File1Ready to be true first, or it may get a partial list.
 */
#include "burning/frmOpen.h"

#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

#include "burning/BurnLayout.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/os/Program.h"
#include "platform/ui/Twips.h"
#include "app/modSettings.h"

// The program's own pictures, which the picker falls back on.
static void InitPickerResources() { Q_INIT_RESOURCE(sonvia); }

namespace {

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  return l;
}

// The drives of this system: the root, then what the desktop mounts removable media and
// other disks under.
QStringList DriveRoots() {
  QStringList roots{QStringLiteral("/")};
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid() || !v.isReady()) continue;
    const QString root = v.rootPath();
    // Bases with a closing slash take what is mounted below them, such as /media/disc; /home has
    // none, so a volume mounted at /home itself counts too. The contains test keeps a root that is
    // mounted more than once from being listed twice.
    for (const char* base : {"/media/", "/mnt/", "/run/media/", "/home"})
      if (root.startsWith(QLatin1String(base)) && !roots.contains(root)) roots << root;
  }
  return roots;
}

// Pictures of the listed files. A sound file gets its type's picture from the desktop's theme,
// else the theme's general sound picture, else the program's own: themes lack pictures for
// several sound types (MP3 among them), whose files would otherwise show a blank page.
// Called from the file models' reading thread.
class PickerIcons : public QFileIconProvider {
 public:
  explicit PickerIcons(QStringList audioPatterns)
      : audioPatterns_(std::move(audioPatterns)), ownSound_(QStringLiteral(":/icons/music.svg")) {}

  QIcon icon(const QFileInfo& info) const override {
    // Folders and files outside the audio patterns keep the stock picture. QDir::match ignores
    // case, so SONG.MP3 counts as a sound file.
    if (!info.isFile() || !QDir::match(audioPatterns_, info.fileName())) return QFileIconProvider::icon(info);
    // Named by the file's extension: the burner takes a file by its name, whatever it holds.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    QStringList names;
    // Video types are let in because *.avi is among the patterns. An extension known as some other
    // type skips its own picture and goes straight to the general sound one.
    if (type.name().startsWith(QLatin1String("audio/")) || type.name().startsWith(QLatin1String("video/")))
      names << type.iconName() << type.genericIconName();
    names << QStringLiteral("audio-x-generic");
    for (const QString& name : names)
      if (QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
    return ownSound_;
  }
  using QFileIconProvider::icon;

 private:
  const QStringList audioPatterns_;
  const QIcon ownSound_;
};

}  // namespace

// The listed folder's files. The file model also lists, as an entry of its folder, a sub-folder
// it was once set to, and only until its filters change: folders are left out here.
class frmOpen::FilesOnly : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  // The folder whose entries are listed; the folders on the way down to it stay.
  void SetListed(const QModelIndex& folder) {
    listed_ = folder;
    // Rows judged against the previous folder have to be filtered again.
    invalidateRowsFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    // Rows elsewhere must pass: were a folder on the way down rejected, mapFromSource would give
    // an invalid index for the listed folder and File1 would show the top of the model instead.
    if (parent != listed_) return true;
    const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
    return !files->isDir(files->index(row, 0, parent));
  }

 private:
  // Persistent, because the source model's rows move as folders are read and sorted.
  QPersistentModelIndex listed_;
};

// The order matters: Combo1_Click uses the position in Combo1 as the index here, and the
// constructor takes the patterns for the sound pictures from entry 0. Filtering uses the pattern
// field; the copy of the pattern inside the text is not parsed.
const std::array<frmOpen::TypeEntry, 8> frmOpen::kAudioTypes{{
    {"All Audio Files (*.wav;*.pcm;*.mp3;*.mp2;*.mpeg;*.mpc;*.mp+;*.ogg;*.avi;*.wma)|*.wav;*.pcm;*.mp3;*.mp2;*.mpeg;"
     "*.mpc;*.mp+;*.ogg;*.avi;*.wma|",
     "*.wav;*.pcm;*.mp3;*.mp2;*.mpeg;*.mpc;*.mp+;*.ogg;*.avi;*.wma"},
    {"Wav Files (*.wav;*.pcm)|*.wav;*.pcm|", "*.wav;*.pcm"},
    {"MPEG Files(*.mp3;*.mp2;*.mpeg)|*.mp3;*.mp2;*.mpeg|", "*.mp3;*.mp2;*.mpeg"},
    {"MPEG Plus Files(*.mpc;*.mp+)|*.mpc;*.mp+|", "*.mpc;*.mp+"},
    {"Ogg Vorbis Files(*.ogg)|*.ogg|", "*.ogg"},
    {"AVI Files(*.avi)|*.avi|", "*.avi"},
    {"WMA Files(*.wma)|*.wma|", "*.wma"},
    {"All Files(*.*)|*.*", "*.*"},
}};
// Combo1_Click knows a data CD's list by finding exactly this text in the first entry, so it must
// be added to Combo1 unaltered.
const char* const frmOpen::kDataCDType = "MP3 Files (*.mp3)";
const char* const frmOpen::kMP3TrackType = "MPEG Layer 3 Files(*.mp3)|*.mp3";

frmOpen::frmOpen() {
  setObjectName(QStringLiteral("frmOpen"));
  setWindowTitle(QStringLiteral("Open"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  Drive1 = new QComboBox(this);
  Drive1->setObjectName(QStringLiteral("Drive1"));
  // Filled before the signals are connected, so the first entry becoming current does not run
  // Drive1_Change on a half-built form.
  for (const QString& root : DriveRoots()) Drive1->addItem(root);

  InitPickerResources();
  QStringList audioPatterns = QString::fromLatin1(kAudioTypes[0].pattern).split(QLatin1Char(';'));
  static auto* const icons = new PickerIcons(std::move(audioPatterns));  // outlives every model's reading thread

  dirModel_ = new QFileSystemModel(this);
  dirModel_->setIconProvider(icons);
  // Hidden folders stay out of the tree, as QDir::Hidden is not given.
  dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  dirModel_->setRootPath(QStringLiteral("/"));
  Dir1 = new QTreeView(this);
  Dir1->setObjectName(QStringLiteral("Dir1"));
  Dir1->setModel(dirModel_);
  for (int c = 1; c < dirModel_->columnCount(); ++c) Dir1->hideColumn(c);
  Dir1->setHeaderHidden(true);

  // A single shot of 0 ms folds a burst of model signals into one RevealFolder, run when control
  // is back in the event loop and the model has finished its change.
  revealTimer_ = new QTimer(this);
  revealTimer_->setSingleShot(true);
  revealTimer_->setInterval(0);

  fileModel_ = new QFileSystemModel(this);
  fileModel_->setIconProvider(icons);
  fileModel_->setFilter(QDir::Files);
  // Files that fail the pattern disappear from the list instead of showing greyed.
  fileModel_->setNameFilterDisables(false);
  fileList_ = new FilesOnly(this);
  fileList_->setSourceModel(fileModel_);
  File1 = new QListView(this);
  File1->setObjectName(QStringLiteral("File1"));
  File1->setModel(fileList_);
  File1->setSelectionMode(QAbstractItemView::ExtendedSelection);

  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setReadOnly(true);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  Combo1->setMinimumContentsLength(30);
  Label1_3 = new QLabel(QStringLiteral("C:\\app path, etc."), this);
  Label1_3->setObjectName(QStringLiteral("Label1(3)"));
  Label1_3->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Command1 = burnlayout::Button(this, "Command1", QStringLiteral("OK"));
  Command2 = burnlayout::Button(this, "Command2", QStringLiteral("Cancel"));

  // Laid out by the font in force: no caption is cut whatever its size.
  auto* grid = new QGridLayout(this);
  grid->addWidget(Caption(QStringLiteral("Pick a drive, a folder and the file or files within the folder that you want "
                                         "to add to your CD."),
                          this),
                  0, 0, 1, 2);
  grid->addWidget(Caption(QStringLiteral("Drives:"), this), 1, 0);
  grid->addWidget(Drive1, 2, 0);
  grid->addWidget(Caption(QStringLiteral("Folders:"), this), 3, 0);
  grid->addWidget(Label1_3, 4, 0, 1, 2);
  grid->addWidget(Dir1, 5, 0);
  grid->addWidget(File1, 1, 1, 5, 1);
  grid->addWidget(Caption(QStringLiteral("File name:"), this), 6, 0);
  grid->addWidget(Text1, 6, 1);
  grid->addWidget(Caption(QStringLiteral("List of files type:"), this), 7, 0);
  grid->addWidget(Combo1, 7, 1);
  grid->addWidget(Caption(QStringLiteral("The type of file displayed is filtered by the selection in the File Type box."),
                          this),
                  8, 0, 1, 2);
  grid->addWidget(Caption(QStringLiteral("To select a range of files, click on the first file that you want to select, "
                                         "hold down the shift key and click the last file in the range. To select "
                                         "multiple files, hold down the control key and click on each file."),
                          this),
                  9, 0, 1, 2);
  grid->addLayout(burnlayout::ButtonRow({Command1, Command2}), 10, 0, 1, 2);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(1, 3);
  grid->setRowStretch(5, 1);
  // A fixed border: the size the captions need, at least the designed one.
  setFixedSize(std::max(minimumSizeHint().width(), ui::Px(9600)), std::max(minimumSizeHint().height(), ui::Px(7200)));

  connect(Drive1, &QComboBox::currentIndexChanged, this, [this] {
    if (!settingDrive_) Drive1_Change();
  });
  connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    if (!current.isValid()) return;
    const QString path = dirModel_->filePath(current);
    if (path == dirPath_) return;
    // Choosing another folder ends the following of the previous one. GoTo also passes through
    // here and switches it on again afterwards.
    revealing_ = false;
    dirPath_ = path;
    Dir1_Change();
  });
  // The folders on the way to the one in use are read one after the other and sorted as they
  // arrive, which moves its row: it is brought back into view after each change.
  const auto followFolder = [this] {
    if (revealing_) revealTimer_->start();
  };
  connect(dirModel_, &QFileSystemModel::directoryLoaded, this, followFolder);
  connect(dirModel_, &QAbstractItemModel::rowsInserted, this, followFolder);
  connect(dirModel_, &QAbstractItemModel::layoutChanged, this, followFolder);
  connect(revealTimer_, &QTimer::timeout, this, [this] { RevealFolder(); });
  // actionTriggered comes from use of the scroll bar and not from scrollTo, so RevealFolder does
  // not switch itself off here.
  connect(Dir1->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { revealing_ = false; });
  // Mouse presses arrive at the viewport but key presses at the view itself, so both are watched.
  Dir1->viewport()->installEventFilter(this);
  Dir1->installEventFilter(this);
  connect(fileModel_, &QFileSystemModel::directoryLoaded, this, [this](const QString& path) {
    // Reports about a folder other than the listed one, such as an earlier choice that was still
    // being read, must not mark the list as ready.
    if (QDir(path) != QDir(File1Path())) return;
    // Sorted before the signal goes out, so that a listener reading File1Entries gets the final
    // order.
    fileModel_->sort(0, Qt::AscendingOrder);
    file1Ready_ = true;
    emit File1Loaded();
  });
  connect(File1, &QListView::clicked, this, [this] { File1_Click(); });
  connect(File1, &QListView::doubleClicked, this, [this] { File1_DblClick(); });
  connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
  connect(Command1, &kelButton::Click, this, [this] { Command1_Click(); });
  connect(Command2, &kelButton::Click, this, [this] { Command2_Click(); });
}

void frmOpen::Form_Load() {
  ui::CentreOnScreen(this);
  const QString stored = ReadText(kAppSonvia, kSectionInit, kKeyOpenPath, os::ProgramFolder());
  // GoTo fails when the stored folder is gone, and the program's folder is tried instead. The
  // result is kept because SetDataCD depends on it.
  storedFolderOpened_ = GoTo(stored);
  if (!storedFolderOpened_) GoTo(os::ProgramFolder());
  ShowFolder();
  // With the focus on the file list, Enter accepts the pick at once; see keyPressEvent.
  File1->setFocus();
}

void frmOpen::SetDataCD(bool dataCD) {
  // storedFolderOpened_ is false until Form_Load has run, so an earlier call has no effect.
  // Nothing here enables the list again.
  if (dataCD && storedFolderOpened_) Combo1->setEnabled(false);
}

void frmOpen::Form_Unload(bool&) { WriteText(kAppSonvia, kSectionInit, kKeyOpenPath, File1Path()); }

// The longest matching root wins: with / and /media/disc in the list, /media/disc/music gives
// /media/disc. The slash in the prefix keeps /media/disc2 from matching it, so that folder falls
// to /.
QString frmOpen::DriveOf(const QString& folder) const {
  QString best = QStringLiteral("/");
  for (int i = 0; i < Drive1->count(); ++i) {
    const QString root = Drive1->itemText(i);
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if ((folder == root || folder.startsWith(prefix)) && root.size() > best.size()) best = root;
  }
  return best;
}

bool frmOpen::GoTo(const QString& folder) {
  const QFileInfo fi(folder);
  if (folder.isEmpty() || !fi.isDir()) return false;
  // Links are resolved, so that the path can be matched against the mounted roots.
  const QString path = fi.canonicalFilePath();
  // Keeps the change of drive from running Drive1_Change, which would open the drive's root and
  // start reading it before the wanted folder.
  settingDrive_ = true;
  Drive1->setCurrentIndex(std::max(0, Drive1->findText(DriveOf(path))));
  settingDrive_ = false;
  Dir1->setRootIndex(dirModel_->index(Drive1->currentText()));
  const QModelIndex index = dirModel_->index(path);
  Dir1->setCurrentIndex(index);
  // The currentChanged handler has usually set dirPath_ by now. This covers the cases where it did
  // not run, as when the tree's current entry stayed the same.
  if (dirPath_ != path) {
    dirPath_ = path;
    Dir1_Change();
  }
  // Set only after setCurrentIndex, whose handler clears it.
  revealing_ = true;
  RevealFolder();
  return true;
}

// Called once by GoTo and again through revealTimer_ while revealing_ is set. Expanding a folder
// makes the view ask for its children; their arrival starts the timer again, so the tree opens
// step by step until the way down has been read.
void frmOpen::RevealFolder() {
  const QModelIndex index = dirModel_->index(dirPath_);
  if (!index.isValid()) return;
  for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) Dir1->expand(above);
  Dir1->expand(index);
  Dir1->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QString frmOpen::File1Path() const { return fileModel_->rootPath(); }

void frmOpen::SetFile1Path(const QString& folder) {
  // A folder that has been read completely is left alone, and its selection stays. One still being
  // read goes through the steps again.
  if (QDir(folder) == QDir(File1Path()) && file1Ready_) return;
  // Cleared before setRootPath, so File1Ready stays false until directoryLoaded reports this
  // folder.
  file1Ready_ = false;
  const QModelIndex listed = fileModel_->setRootPath(folder);
  // The filter must learn the new folder before its index is mapped. Going from /a to /a/b, the
  // old setting would still drop b as a sub-folder of /a, and the mapping would come out invalid.
  fileList_->SetListed(listed);
  File1->setRootIndex(fileList_->mapFromSource(listed));
  File1->clearSelection();
  ClearName();
}

void frmOpen::SetFile1Pattern(const QString& pattern) {
  pattern_ = pattern;
  // "*.wav;*.pcm" becomes two filters; a doubled or trailing semicolon adds none.
  QStringList filters = pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // "*.*" is every file, also those without a dot in their name.
  if (filters.contains(QStringLiteral("*.*"))) filters = QStringList{QStringLiteral("*")};
  fileModel_->setNameFilters(filters);
  // The picked files may not be listed under the new pattern, so the selection and the name box
  // start empty.
  File1->clearSelection();
  ClearName();
}

void frmOpen::ClearName() {
  Text1->clear();
  Text1->setToolTip(QString());
}

QStringList frmOpen::File1Entries() const {
  QStringList names;
  const QModelIndex root = File1->rootIndex();
  // Rows are read through the proxy, hence in the order shown and without sub-folders.
  for (int r = 0; r < fileList_->rowCount(root); ++r)
    names << fileList_->index(r, 0, root).data(QFileSystemModel::FileNameRole).toString();
  return names;
}

QStringList frmOpen::File1Selected() const {
  // The list shows one column of the model: a picked file is its first column selected.
  QModelIndexList rows;
  for (const QModelIndex& i : File1->selectionModel()->selectedIndexes())
    if (i.column() == 0 && i.parent() == File1->rootIndex()) rows << i;
  // The selection model does not promise list order: picking the third file and then the first
  // still has to return the first one ahead.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList names;
  for (const QModelIndex& i : rows) names << i.data(QFileSystemModel::FileNameRole).toString();
  return names;
}

void frmOpen::ShowFolder() { Label1_3->setText(QDir::toNativeSeparators(File1Path())); }

void frmOpen::Drive1_Change() {
  const QString root = Drive1->currentText();
  Dir1->setRootIndex(dirModel_->index(root));
  // This may already run Dir1_Change through currentChanged. The explicit call below is for a root
  // that was current before, for which no signal comes.
  Dir1->setCurrentIndex(dirModel_->index(root));
  dirPath_ = root;
  Dir1_Change();
}

void frmOpen::Dir1_Change() {
  // The folder's sub-folders show below it on every visit.
  Dir1->expand(dirModel_->index(dirPath_));
  SetFile1Path(dirPath_);
  ShowFolder();
}

void frmOpen::File1_Click() {
  const QModelIndex current = File1->currentIndex();
  if (current.isValid()) {
    // The box names the current file alone, even with several selected; File1Selected gives the
    // whole pick.
    Text1->setText(current.data(QFileSystemModel::FileNameRole).toString());
    Text1->setToolTip(Text1->text());
  }
  ShowFolder();
}

void frmOpen::File1_DblClick() {
  File1_Click();
  hide();
}

// Also runs when the first entry is added to an empty Combo1, since that entry becomes current. A
// caller that wants another pattern has to set it after filling the list.
void frmOpen::Combo1_Click() {
  const int index = Combo1->currentIndex();
  // The pattern in force is kept when the index is -1 or lies beyond the table.
  QString pattern = pattern_;
  // The first entry tells the two kinds of list apart. In a data CD's list position 0 means *.mp3
  // and any other *.wav; otherwise the position picks from kAudioTypes, so 4 gives *.ogg.
  if (Combo1->count() > 0 && Combo1->itemText(0) == QLatin1String(kDataCDType)) {
    pattern = index == 0 ? QStringLiteral("*.mp3") : QStringLiteral("*.wav");
  } else if (index >= 0 && index < static_cast<int>(kAudioTypes.size())) {
    pattern = QString::fromLatin1(kAudioTypes[static_cast<size_t>(index)].pattern);
  }
  SetFile1Pattern(pattern);
}

void frmOpen::Command1_Click() { hide(); }

void frmOpen::Command2_Click() { ui::Unload(this); }

void frmOpen::keyPressEvent(QKeyEvent* e) {
  // Enter acts as OK only from the file list. kelButton is not a QPushButton, so QDialog has no
  // default button to press for it.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && File1->hasFocus()) {
    Command1_Click();
    return;
  }
  ui::FormWindow<QDialog>::keyPressEvent(e);
}

void frmOpen::showEvent(QShowEvent* e) {
  ui::FormWindow<QDialog>::showEvent(e);
  // The tree may get its final size only with the show, so the folder is scrolled into view again
  // afterwards.
  revealing_ = true;
  revealTimer_->start();
}

void frmOpen::hideEvent(QHideEvent* e) {
  // Folders that arrive while the window is hidden no longer move the tree.
  revealing_ = false;
  ui::FormWindow<QDialog>::hideEvent(e);
}

bool frmOpen::eventFilter(QObject* watched, QEvent* e) {
  // The user works the folder list: it stays where they put it.
  if ((watched == Dir1->viewport() && e->type() == QEvent::MouseButtonPress) ||
      (watched == Dir1 && e->type() == QEvent::KeyPress))
    revealing_ = false;
  // The filter only takes note; the event still goes on to the tree.
  return ui::FormWindow<QDialog>::eventFilter(watched, e);
}

QWidget* frmOpen::CancelButton() { return Command2; }
