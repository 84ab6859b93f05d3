/*
 * Shows the tags of the loaded document and writes the edited values back to the editor's file
 * information. Form_Load borrows that object from the frame and fills the fields, and Form_Unload
 * lets go of it without deleting it. cmdOK_Click checks the year and the track before its first
 * setter call, so refused input leaves all tags unchanged.
 */
#include "documents/frmInfo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "controls/kelbutton/kelButton.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Twips.h"
#include "app/FrameServices.h"
#include "app/modSettings.h"

namespace {

// Genre numbers run from 0 to 147 and double as positions in the combo box, so the list must stay
// in this order and must not be sorted.
constexpr int kGenreCount = 148;

// Places a label and its text box on a grid measured in twips, 390 to a row: row 5 starts at 120 +
// 5 * 390 = 2070. A maximum length of 0 sets no limit and gives the wide box; any other value also
// makes the box narrow.
QLineEdit* Row(QWidget* parent, const char* name, const char* caption, int row, int maxLength = 0) {
  const double top = 120 + row * 390;
  ui::MoveTwips(new QLabel(QString::fromUtf8(caption), parent), 120, top + 30, 1200, 255);
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  ui::MoveTwips(box, 1380, top, maxLength ? 900 : 4500, 315);
  if (maxLength) box->setMaxLength(maxLength);
  return box;
}

}  // namespace

frmInfo::frmInfo() {
  setObjectName(QStringLiteral("frmInfo"));
  setWindowTitle(QStringLiteral("Audio Tag Information"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ui::ResizeTwips(this, 6060, 5100);
  setFixedSize(size());
  infoTitle = Row(this, "infoTitle", "Title:", 0);
  infoArtist = Row(this, "infoArtist", "Artists:", 1);
  infoAlbum = Row(this, "infoAlbum", "Album:", 2);
  // Row 3 is laid out by hand because it holds a combo box; it follows the same arithmetic as Row
  // and starts at 1290.
  ui::MoveTwips(new QLabel(QStringLiteral("Genre:"), this), 120, 120 + 3 * 390 + 30, 1200, 255);
  infoGenre = new QComboBox(this);
  infoGenre->setObjectName(QStringLiteral("infoGenre"));
  // Without free text the selection is either a position in the list or -1.
  infoGenre->setEditable(false);
  ui::MoveTwips(infoGenre, 1380, 120 + 3 * 390, 3000, 315);
  infoCopyright = Row(this, "infoCopyright", "Copyright:", 4);
  infoYear = Row(this, "infoYear", "Year:", 5, 4);
  infoTrack = Row(this, "infoTrack", "Track:", 6, 4);
  infoComposer = Row(this, "infoComposer", "Composer:", 7);
  infoComment = Row(this, "infoComment", "Comment:", 8);
  infoEncodedBy = Row(this, "infoEncodedBy", "Encoded By:", 9);
  infoURL = Row(this, "infoURL", "URL:", 10);

  // The buttons stand at 4500, just below the last row, which starts at 4020 and ends at 4335.
  auto button = [this](const char* name, const char* caption, double left) {
    auto* b = new kelButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(QString::fromUtf8(caption));
    ui::MoveTwips(b, left, 4500, 1215, 375);
    return b;
  };
  cmdOK = button("cmdOK", "Apply", 3300);
  cmdCancel = button("cmdCancel", "Exit", 4665);
  connect(cmdOK, &kelButton::Click, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &kelButton::Click, this, [this] { cmdCancel_Click(); });
}

void frmInfo::Form_Load() {
  ui::CentreOnScreen(this);
  app::FrameServices* frame = app::Frame();
  // Without a frame the fields stay empty and fileInfo_ stays null, which makes cmdOK_Click return
  // at once.
  if (!frame) return;
  fileInfo_ = frame->Editor()->FileInfo();
  for (int i = 0; i < kGenreCount; ++i)
    infoGenre->addItem(QString::fromStdString(fileInfo_->GenreName(static_cast<int16_t>(i))));
  infoTitle->setText(QString::fromStdString(fileInfo_->Title()));
  infoArtist->setText(QString::fromStdString(fileInfo_->Artist()));
  infoAlbum->setText(QString::fromStdString(fileInfo_->Album()));
  // A genre outside the list shows none.
  const int genre = fileInfo_->Genre();
  // The range check keeps the combo box from being given a position it does not have: genre 255
  // selects nothing.
  infoGenre->setCurrentIndex(genre >= 0 && genre < kGenreCount ? genre : -1);
  infoCopyright->setText(QString::fromStdString(fileInfo_->Copyright()));
  infoComment->setText(QString::fromStdString(fileInfo_->Comment()));
  infoYear->setText(QString::number(fileInfo_->Year()));
  infoTrack->setText(QString::number(fileInfo_->Track()));
  infoURL->setText(QString::fromStdString(fileInfo_->Url()));
  infoEncodedBy->setText(QString::fromStdString(fileInfo_->EncodedBy()));
  infoComposer->setText(QString::fromStdString(fileInfo_->Composer()));
}

void frmInfo::Form_Unload(bool&) { fileInfo_ = nullptr; }

void frmInfo::cmdOK_Click() {
  if (!fileInfo_) return;
  // An empty year or track means none; other text that is no whole number is refused before
  // anything is changed.
  auto number = [](QLineEdit* box) -> std::optional<int32_t> {
    // A box holding just spaces counts as empty too and gives 0.
    if (box->text().trimmed().isEmpty()) return 0;
    return WholeFromText(box->text());
  };
  const std::optional<int32_t> year = number(infoYear);
  std::optional<int32_t> track = number(infoTrack);
  // The setter takes 16 bits. A value such as 40000 is turned into a missing one here and refused
  // like bad text, so the cast further down cannot change it.
  if (track && (*track < INT16_MIN || *track > INT16_MAX)) track.reset();
  if (!year || !track) {
    // The window stays open with all entries kept. If both numbers are wrong, the year gets the
    // focus first.
    os::MsgBox(QStringLiteral("The year and the track must be whole numbers."), os::vbOKOnly | os::vbExclamation);
    (year ? infoTrack : infoYear)->setFocus();
    return;
  }
  // Converts to UTF-8, the counterpart of fromStdString in Form_Load, so letters beyond ASCII
  // survive the round trip.
  auto text = [](QLineEdit* box) { return box->text().toStdString(); };
  fileInfo_->SetTitle(text(infoTitle));
  fileInfo_->SetArtist(text(infoArtist));
  fileInfo_->SetAlbum(text(infoAlbum));
  fileInfo_->SetGenre(static_cast<int16_t>(infoGenre->currentIndex()));
  fileInfo_->SetCopyright(text(infoCopyright));
  fileInfo_->SetComment(text(infoComment));
  fileInfo_->SetYear(*year);
  fileInfo_->SetTrack(static_cast<int16_t>(*track));
  fileInfo_->SetUrl(text(infoURL));
  fileInfo_->SetEncodedBy(text(infoEncodedBy));
  fileInfo_->SetComposer(text(infoComposer));
  ui::Unload(this);
}

void frmInfo::cmdCancel_Click() { ui::Unload(this); }

QWidget* frmInfo::CancelButton() { return cmdCancel; }
