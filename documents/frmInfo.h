#pragma once
// The tag dialog of the loaded document: shows and changes the tags the editor holds for it
// (they are written into the file when the document is saved).

#include <QDialog>

#include "platform/ui/Forms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class kelButton;
namespace ui {
class IEditorFileInfo;
}

class frmInfo : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmInfo();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

  void cmdOK_Click();
  void cmdCancel_Click();

  QLineEdit *infoTitle, *infoArtist, *infoAlbum, *infoCopyright, *infoYear, *infoTrack, *infoComposer, *infoComment,
      *infoEncodedBy, *infoURL;
  QComboBox* infoGenre;
  kelButton *cmdOK, *cmdCancel;

 private:
  ui::IEditorFileInfo* fileInfo_ = nullptr;
};
