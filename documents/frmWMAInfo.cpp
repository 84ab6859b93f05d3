/*
 * Shows the tags and format facts of one Windows Media file and writes edited tags back to it.
 * Setting the hidden path box triggers LoadWMATags, which opens the file through file_ and fills
 * the boxes. Apply copies the twelve editable boxes into file_ and saves under the same path. Text
 * changes enable Apply and showing the window disables it again, so the path belongs in aFile
 * before the window is shown.
 */
#include "documents/frmWMAInfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "platform/os/MsgBox.h"
#include "platform/ui/Twips.h"

namespace {

// Puts a caption and its edit box on one row of a column, in twips. Rows are 390 apart from a top
// of 120, so row 11 starts at 4410 and its box ends at 4725, just above the buttons at 4860. A
// maxLength of 0 keeps Qt's own limit. The parent owns both widgets.
QLineEdit* Box(QWidget* parent, const char* name, const char* caption, double left, int row, double width,
               int maxLength = 0) {
  const double top = 120 + row * 390;
  ui::MoveTwips(new QLabel(QString::fromUtf8(caption), parent), left, top + 30, 1320, 255);
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  ui::MoveTwips(box, left + 1380, top, width, 315);
  if (maxLength) box->setMaxLength(maxLength);
  return box;
}

// A read-only box in the right-hand column: it starts at 5400 + 1380 = 6780 and ends at 9180,
// inside the window's 9360. Painting its base in the parent's button colour sets it apart from the
// boxes that can be edited.
QLineEdit* Fact(QWidget* parent, const char* name, const char* caption, int row) {
  QLineEdit* box = Box(parent, name, caption, 5400, row, 2400);
  box->setReadOnly(true);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, parent->palette().color(QPalette::Button));
  box->setPalette(p);
  return box;
}

}  // namespace

frmWMAInfo::frmWMAInfo() {
  setObjectName(QStringLiteral("frmWMAInfo"));
  setWindowTitle(QStringLiteral("Windows Media Tag Information"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ui::ResizeTwips(this, 9360, 5580);
  setFixedSize(size());
  infoTitle = Box(this, "infoTitle", "Title:", 120, 0, 3720);
  infoArtist = Box(this, "infoArtist", "Artist:", 120, 1, 3720);
  infoAlbum = Box(this, "infoAlbum", "Album:", 120, 2, 3720);
  infoGenre = Box(this, "infoGenre", "Genre:", 120, 3, 3720);
  infoCopyright = Box(this, "infoCopyright", "Copyright:", 120, 4, 3720);
  infoYear = Box(this, "infoYear", "Year:", 120, 5, 900, 4);
  infoTrack = Box(this, "infoTrack", "Track:", 120, 6, 900);
  infoComment = Box(this, "infoComment", "Comment:", 120, 7, 3720);
  infoComposer = Box(this, "infoComposer", "Composer:", 120, 8, 3720);
  infoURL = Box(this, "infoURL", "URL:", 120, 9, 3720);
  infoEncodedBy = Box(this, "infoEncodedBy", "Encoded By:", 120, 10, 3720);
  infoOriginalArtist = Box(this, "infoOriginalArtist", "Original Artist:", 120, 11, 3720);
  infoFormatString = Fact(this, "infoFormatString", "Format String:", 0);
  infoFrequency = Fact(this, "infoFrequency", "Frequency:", 1);
  infoBitrate = Fact(this, "infoBitrate", "Bitrate:", 2);
  infoDuration = Fact(this, "infoDuration", "Duration:", 3);
  infoChannels = Fact(this, "infoChannels", "Channels:", 4);
  infoSamples = Fact(this, "infoSamples", "Samples:", 5);
  infoSize = Fact(this, "infoSize", "Size:", 6);
  infoBitsPerSample = Fact(this, "infoBitsPerSample", "Bits Per Sample:", 7);

  cmdSetInfo = new QPushButton(QStringLiteral("Apply"), this);
  cmdSetInfo->setObjectName(QStringLiteral("cmdSetInfo"));
  ui::MoveTwips(cmdSetInfo, 6600, 4860, 1215, 375);
  cmdSetInfo->setEnabled(false);
  Command1 = new QPushButton(QStringLiteral("Exit"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  ui::MoveTwips(Command1, 7980, 4860, 1215, 375);
  // Without auto-default, Qt does not pick either button as the target of Enter in a text box.
  for (QPushButton* b : {cmdSetInfo, Command1}) b->setAutoDefault(false);
  aFile = new QLineEdit(QStringLiteral("Enter Audio File"), this);
  aFile->setObjectName(QStringLiteral("aFile"));
  aFile->hide();

  connect(cmdSetInfo, &QPushButton::clicked, this, [this] { cmdSetInfo_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  // Connected after the placeholder text is set, so that text does not cause a read. The signal
  // fires on a change of text, so setting the same path again does not reread the file.
  connect(aFile, &QLineEdit::textChanged, this, [this] { LoadWMATags(); });
  for (QLineEdit* b : {infoTitle, infoArtist, infoAlbum, infoGenre, infoCopyright, infoYear, infoTrack, infoComment,
                       infoComposer, infoURL, infoEncodedBy, infoOriginalArtist, infoFormatString})
    connect(b, &QLineEdit::textChanged, this, [this] { cmdSetInfo->setEnabled(true); });
}

void frmWMAInfo::Form_Load() {
  ui::CentreOnScreen(this);
  // Each loading of the window starts with a fresh object; one made earlier by LoadWMATags is
  // dropped with what it had read.
  file_ = std::make_unique<audio::WMAFile2>();
}

// LoadWMATags and cmdSetInfo_Click test for the null left here and make a new object when they
// need one.
void frmWMAInfo::Form_Unload(bool&) { file_.reset(); }

// Apply waits for an edit made after the window came up: filling the boxes does not count.
void frmWMAInfo::Form_Activate() { cmdSetInfo->setEnabled(false); }

void frmWMAInfo::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Skipping them keeps Apply enabled for edits still waiting.
  if (!e->spontaneous()) Form_Activate();
}

void frmWMAInfo::LoadWMATags() {
  if (!file_) file_ = std::make_unique<audio::WMAFile2>();
  // A file that cannot be read leaves the boxes as they are.
  if (file_->Open(aFile->text().toStdString()) != audio::kOk) return;
  const audio::WMAFile2& f = *file_;
  auto put = [](QLineEdit* box, const std::string& v) { box->setText(QString::fromStdString(v)); };
  put(infoTitle, f.Title);
  put(infoArtist, f.Artist);
  put(infoAlbum, f.Album);
  put(infoGenre, f.Genre);
  put(infoCopyright, f.Copyright);
  put(infoComment, f.Comment);
  // The box holds four characters, so a longer date is cut to its start: "2004-05-01" shows as
  // 2004. An empty or shorter value is fine, because substr accepts position 0 in a string of any
  // length.
  put(infoYear, f.Year.substr(0, 4));
  put(infoTrack, f.Track);
  put(infoComposer, f.Composer);
  put(infoURL, f.URL);
  put(infoEncodedBy, f.EncodedBy);
  put(infoOriginalArtist, f.OriginalArtist);
  put(infoFormatString, f.FormatString());
  infoFrequency->setText(QString::number(f.Frequency()) + QStringLiteral(" Hz"));
  infoBitrate->setText(QString::number(f.Bitrate()) + QStringLiteral(" bps"));
  infoDuration->setText(QString::number(f.Duration()) + QStringLiteral(" ms"));
  infoChannels->setText(QString::number(f.Channels()));
  infoSamples->setText(QString::number(f.Samples()));
  infoSize->setText(QString::number(f.Size()));
  infoBitsPerSample->setText(QString::number(f.BitsPerSample()));
}

// Passes on every tag box, changed or not, so a box the user emptied goes out as empty text. The
// window stays open after a success as well as after a failure.
void frmWMAInfo::cmdSetInfo_Click() {
  if (!file_) file_ = std::make_unique<audio::WMAFile2>();
  audio::WMAFile2& f = *file_;
  auto text = [](QLineEdit* box) { return box->text().toStdString(); };
  f.Title = text(infoTitle);
  f.Artist = text(infoArtist);
  f.Album = text(infoAlbum);
  f.Genre = text(infoGenre);
  f.Copyright = text(infoCopyright);
  f.Comment = text(infoComment);
  f.Year = text(infoYear);
  f.Track = text(infoTrack);
  f.URL = text(infoURL);
  f.Composer = text(infoComposer);
  f.EncodedBy = text(infoEncodedBy);
  f.OriginalArtist = text(infoOriginalArtist);
  if (f.Save(aFile->text().toStdString()) != audio::kOk)
    os::MsgBox(QStringLiteral("The tags could not be written to the file."), os::vbOKOnly | os::vbExclamation);
}

void frmWMAInfo::Command1_Click() { ui::Unload(this); }

QWidget* frmWMAInfo::CancelButton() { return Command1; }
