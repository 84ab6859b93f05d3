#pragma once
// The tag window of Windows Media files: reads the tags and format facts of the file named in
// aFile and writes changed tags back into that file.

#include <QDialog>
#include <memory>

#include "platform/audio/codecs/WMAFile2.h"
#include "platform/ui/Forms.h"

class QLineEdit;
class QPushButton;

class frmWMAInfo : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmWMAInfo();
  // The button that Escape clicks.
  QWidget* CancelButton() override;
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  void Form_Activate();

  // Reads the file named in aFile into the boxes.
  void LoadWMATags();
  void cmdSetInfo_Click();
  void Command1_Click();

  // Tags, in the window's order.
  QLineEdit *infoTitle, *infoArtist, *infoAlbum, *infoGenre, *infoCopyright, *infoYear, *infoTrack, *infoComment,
      *infoComposer, *infoURL, *infoEncodedBy, *infoOriginalArtist;
  // Facts, read-only.
  QLineEdit *infoFormatString, *infoFrequency, *infoBitrate, *infoDuration, *infoChannels, *infoSamples, *infoSize,
      *infoBitsPerSample;
  QPushButton *cmdSetInfo, *Command1;
  // Hidden: the path of the file shown; writing it reads the file.
  QLineEdit* aFile;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::unique_ptr<audio::WMAFile2> file_;
};
