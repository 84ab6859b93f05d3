#pragma once
// The burner's file picker: a drive, a folder and several files of that folder. The caller
// fills the type list, sets the file pattern and shows it modally; OK only hides the window,
// so the caller finds it still loaded and reads the folder and the selected files. Cancel
// unloads it. The folder in use is kept in the settings store for the next load.

#include <QDialog>
#include <QStringList>
#include <array>

#include "platform/ui/Forms.h"

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListView;
class QTimer;
class QTreeView;
class kelButton;

class frmOpen : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmOpen();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;

  // The type lists callers put in Combo1: each entry as shown and the pattern it selects.
  struct TypeEntry {
    const char* text;
    const char* pattern;
  };
  static const std::array<TypeEntry, 8> kAudioTypes;
  static const char* const kDataCDType;    // the data CD's one entry, pattern "*.mp3"
  static const char* const kMP3TrackType;  // the MP3 track list's one entry
  void Form_Unload(bool& cancel) override;
  // The burner hands over, before showing, whether it picks the files of a data CD: then the
  // type list stays as the burner filled it once the stored folder opened.
  void SetDataCD(bool dataCD);

  QComboBox* Drive1;
  QTreeView* Dir1;
  QListView* File1;
  QLineEdit* Text1;  // read-only: the last clicked file's name
  QComboBox* Combo1;
  QLabel* Label1_3;  // the file list's folder
  kelButton *Command1, *Command2;

  // The file list: its folder, its pattern ("*.wav;*.pcm"), its entries in list order and
  // the names of the selected ones in list order.
  QString File1Path() const;
  void SetFile1Path(const QString& folder);
  QString File1Pattern() const { return pattern_; }
  void SetFile1Pattern(const QString& pattern);
  QStringList File1Entries() const;
  QStringList File1Selected() const;
  // True while the file list's folder has been read completely.
  bool File1Ready() const { return file1Ready_; }
  // The folder list's folder.
  QString Dir1Path() const { return dirPath_; }

  void Drive1_Change();
  void Dir1_Change();
  void File1_Click();
  void File1_DblClick();
  void Combo1_Click();
  void Command1_Click();
  void Command2_Click();

 signals:
  // The file list has read its folder.
  void File1Loaded();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  class FilesOnly;

  // Sets the drive list and then the folder list to a folder; false when it does not exist.
  bool GoTo(const QString& folder);
  QString DriveOf(const QString& folder) const;
  void ShowFolder();
  // Expands the folder list down to the folder in use and scrolls it into view.
  void RevealFolder();
  // Empties the name box, as when the pick it named is gone.
  void ClearName();

  QFileSystemModel* dirModel_;
  QFileSystemModel* fileModel_;
  FilesOnly* fileList_;
  QTimer* revealTimer_;
  QString dirPath_;
  QString pattern_ = QStringLiteral("*.*");
  bool file1Ready_ = false;
  bool settingDrive_ = false;
  // The folder list follows the folder in use into view while the folders on the way are
  // still being read, until the user works the list.
  bool revealing_ = false;
  bool storedFolderOpened_ = false;
};
