/*
 * Drives the two tag windows through File > Information and checks what reaches the editor or the
 * file on disk. A test puts a path into txtSource, stores in drive what the user would do, and
 * calls ShowTags, which runs drive while the window is modally shown; drive must therefore be set
 * before ShowTags. In frmInfo, OK changes only the editor's FileInfo, so those tags reach the disk
 * with the next SaveFile. In frmWMAInfo, cmdSetInfo writes to the file at once, so these tests
 * read the file back without saving a document.
 */
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "documents/DocumentCommands.h"
#include "documents/frmInfo.h"
#include "documents/frmWMAInfo.h"
#include "platform/audio/Editor.h"
#include "tests/documents/options_tags_fixture.h"

namespace {

// Year and track are text, as typed into their boxes, while genre is an index into the genre list,
// with -1 for no choice.
struct TagValues {
  QString title, artist, album, copyright, comment, composer, encodedBy, url;
  int genre;
  QString year, track;
};

struct TagCase {
  const char* name;
  TagValues v;
};

// Each set must come back exactly as entered. That is why "empty" has "0" for year and track: a
// blank number is stored as 0 and would not return as blank. The "long" set also takes genre 147,
// the last index of the 148 entries.
std::vector<TagCase> TagCases() {
  const QString longText(2000, u'x');
  return {
      {"plain", {"Title", "Artist", "Album", "(c) 2001", "A comment", "Composer", "Encoder", "http://example.org/a", 17,
                 "1999", "7"}},
      {"non_ascii", {QString::fromUtf8("Grüße ☃"), QString::fromUtf8("Ødegård"), QString::fromUtf8("日本語のアルバム"),
                     QString::fromUtf8("© Ünïcødé"), QString::fromUtf8("Kommentar äöü"), QString::fromUtf8("Dvořák"),
                     QString::fromUtf8("Enc ß"), "http://example.org/%C3%BC", 0, "2024", "12"}},
      {"empty", {"", "", "", "", "", "", "", "", -1, "0", "0"}},
      {"long", {longText, longText, longText, longText, longText, longText, longText, "http://example.org/" + longText,
                147, "1", "999"}},
  };
}

// Changes only the boxes on the window; the editor's tags stay as they were until cmdOK_Click.
void Fill(frmInfo& f, const TagValues& v) {
  f.infoTitle->setText(v.title);
  f.infoArtist->setText(v.artist);
  f.infoAlbum->setText(v.album);
  // An index of -1 clears the selection of a combo box, which the "empty" set relies on.
  f.infoGenre->setCurrentIndex(v.genre);
  f.infoCopyright->setText(v.copyright);
  f.infoComment->setText(v.comment);
  f.infoYear->setText(v.year);
  f.infoTrack->setText(v.track);
  f.infoURL->setText(v.url);
  f.infoEncodedBy->setText(v.encodedBy);
  f.infoComposer->setText(v.composer);
}

void ExpectShows(const frmInfo& f, const TagValues& v) {
  EXPECT_EQ(f.infoTitle->text(), v.title);
  EXPECT_EQ(f.infoArtist->text(), v.artist);
  EXPECT_EQ(f.infoAlbum->text(), v.album);
  EXPECT_EQ(f.infoGenre->currentIndex(), v.genre);
  EXPECT_EQ(f.infoCopyright->text(), v.copyright);
  EXPECT_EQ(f.infoComment->text(), v.comment);
  EXPECT_EQ(f.infoYear->text(), v.year);
  EXPECT_EQ(f.infoTrack->text(), v.track);
  EXPECT_EQ(f.infoURL->text(), v.url);
  EXPECT_EQ(f.infoEncodedBy->text(), v.encodedBy);
  EXPECT_EQ(f.infoComposer->text(), v.composer);
}

// Every sample of a file as the engine decodes it.
std::vector<float> Decode(const QString& path) {
  // An editor of its own leaves the document in the main window alone. A file that does not open
  // gives an empty vector, so a caller has to rule that out first, or two failed decodes would
  // compare as equal.
  audio::Editor e;
  if (e.OpenFile(path.toStdString()) != audio::kOk) return {};
  const int ch = e.Channels();
  const int64_t n = e.TotalSamples();
  std::vector<std::vector<float>> planes(ch, std::vector<float>(n));
  std::vector<float*> ptrs;
  // The pointers are taken once planes has its final size; growing it later could move the vectors
  // they were taken from.
  for (auto& p : planes) ptrs.push_back(p.data());
  e.Read(0, n, ptrs.data());
  std::vector<float> all;
  // Channels follow one another instead of being interleaved: two channels of three samples give L
  // L L R R R.
  for (auto& p : planes) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace

// Covers an empty path, a missing file and a folder. The folder does exist, so a check for mere
// existence would not be enough. The list of shown windows is not cleared between rounds, so the
// single check at the end covers all three.
TEST_F(TagDialogTest, NoSourceFileGivesTheMessageAndNoWindow) {
  for (const QString& path : {QString(), dir + "/missing.mp3", dir}) {
    messages.clear();
    main->txtSource->setText(path);
    main->Documents().mnuInfo_Click();
    EXPECT_EQ(messages, QStringList{"There is no source file loaded. "}) << path.toStdString();
  }
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(TagDialogTest, EndingChoosesTheWindowWhateverItsCase) {
  const QString wma = MakeWma("x.wma");
  const QString wav = WriteSineWav(dir + "/y.wav", 8000, 1, 0.1);
  struct Case {
    QString path;
    const char* window;
  };
  QFile::copy(wma, dir + "/upper.WMA");
  QFile::copy(wma, dir + "/mixed.Wma");
  // The content is still that of a WAV; the name checks that an ending which merely resembles wma
  // gets the general window.
  QFile::copy(wav, dir + "/video.wmv");
  const Case cases[] = {{wma, "frmWMAInfo"},
                        {dir + "/upper.WMA", "frmWMAInfo"},
                        {dir + "/mixed.Wma", "frmWMAInfo"},
                        {dir + "/video.wmv", "frmInfo"},
                        {wav, "frmInfo"}};
  for (const Case& c : cases) {
    shown.clear();
    main->txtSource->setText(c.path);
    main->Documents().mnuInfo_Click();
    EXPECT_EQ(shown, QStringList{c.window}) << c.path.toStdString();
    // No drive is set here, so nobody presses a button on the window; it must be unloaded all the
    // same once the modal show returns.
    EXPECT_TRUE(ui::LoadedForms() == QStringList{"frmMain"});
  }
}

// The parameter is both the file name ending and the choice of format to save in.
class TagDialogRoundTrip : public TagDialogTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TagDialogRoundTrip, TagsTravelFromTheDialogIntoTheSavedFileAndBack) {
  const bool mp3 = std::string(GetParam()) == "mp3";
  for (const TagCase& c : TagCases()) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromLatin1(c.name) + "." + GetParam();
    const QString path = mp3 ? MakeMp3(name) : MakeOgg(name);
    ASSERT_EQ(ed->OpenFile(path), 0);
    main->txtSource->setText(path);
    drive = [&](QWidget* w) {
      auto* f = qobject_cast<frmInfo*>(w);
      // A fatal assertion in a lambda leaves only the lambda; the test itself carries on after
      // ShowTags.
      ASSERT_NE(f, nullptr);
      Fill(*f, c.v);
      f->cmdOK_Click();
    };
    ShowTags("frmInfo");
    EXPECT_EQ(ui::Loaded<frmInfo>(), nullptr);
    EXPECT_EQ(ed->FileInfo()->Title(), c.v.title.toStdString());
    EXPECT_EQ(ed->FileInfo()->Genre(), c.v.genre);
    EXPECT_FALSE(bModified);  // only the editor's tags changed

    // Saved with the document, and read again from the file.
    ASSERT_EQ(ed->SaveFile(path, false, mp3 ? audio::kTypeMp3 : audio::kTypeOgg), 0);
    // Another document takes the place of the tagged one before the file is opened again, so the
    // second window is filled after a fresh load.
    ASSERT_EQ(ed->NewDocument(44100, 2), 0);
    ASSERT_EQ(ed->OpenFile(path), 0);
    drive = [&](QWidget* w) {
      auto* f = qobject_cast<frmInfo*>(w);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->windowTitle(), "Audio Tag Information");
      EXPECT_EQ(f->infoGenre->count(), 148);
      EXPECT_EQ(f->infoGenre->itemText(17), "Rock");
      ExpectShows(*f, c.v);
      f->cmdCancel_Click();
    };
    ShowTags("frmInfo");
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, TagDialogRoundTrip, ::testing::Values("mp3", "ogg"));

// OK is all or nothing: one bad number keeps the window open, gives one message and leaves every
// tag as it was, including the title and a valid year next to a bad track.
TEST_F(TagDialogTest, ExitWritesNothingAndBadNumbersAreRefused) {
  const QString path = WriteSineWav(dir + "/z.wav", 8000, 1, 0.1);
  ASSERT_EQ(ed->OpenFile(path), 0);
  main->txtSource->setText(path);
  ed->FileInfo()->SetTitle("kept");
  ed->FileInfo()->SetYear(1990);
  drive = [&](QWidget* w) {
    auto* f = qobject_cast<frmInfo*>(w);
    f->infoTitle->setText("changed");
    f->cmdCancel_Click();
  };
  ShowTags("frmInfo");
  EXPECT_EQ(ed->FileInfo()->Title(), "kept");

  struct Case {
    const char* year;
    const char* track;
    bool refused;
    int32_t yearKept;
    int16_t trackKept;
  };
  // With "2000" and "x" the year stays 1990 although it is valid by itself. Blank counts as 0, a
  // leading space is accepted and "1e3" is 1000. Halves round to the even neighbour, so a track of
  // 2.5 becomes 2 and 3.5 becomes 4.
  const Case cases[] = {{"abc", "1", true, 1990, 0},   {"2000", "x", true, 1990, 0}, {" 201", "2.5", false, 201, 2},
                        {"", "", false, 0, 0},          {"1e3", "3.5", false, 1000, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.year) + "/" + c.track);
    // Known starting values for each row, since an accepted row overwrites them; the title is put
    // back at the end of the loop for the same reason.
    ed->FileInfo()->SetYear(1990);
    ed->FileInfo()->SetTrack(0);
    messages.clear();
    drive = [&](QWidget* w) {
      auto* f = qobject_cast<frmInfo*>(w);
      f->infoTitle->setText("new");
      f->infoYear->setText(c.year);
      f->infoTrack->setText(c.track);
      f->cmdOK_Click();
      EXPECT_EQ(ui::Loaded<frmInfo>() != nullptr, c.refused);
    };
    ShowTags("frmInfo");
    EXPECT_EQ(messages.size(), c.refused ? 1 : 0);
    EXPECT_EQ(ed->FileInfo()->Year(), c.yearKept);
    EXPECT_EQ(ed->FileInfo()->Track(), c.trackKept);
    EXPECT_EQ(ed->FileInfo()->Title(), c.refused ? "kept" : "new");
    ed->FileInfo()->SetTitle("kept");
  }
}

// The list has indexes 0 to 147, so 148 is the first value past its end. Pressing OK without
// choosing a genre stores -1, which means that 148 and -5 do not survive a visit to the window.
TEST_F(TagDialogTest, GenreOutsideTheListShowsNone) {
  const QString path = WriteSineWav(dir + "/g.wav", 8000, 1, 0.1);
  ASSERT_EQ(ed->OpenFile(path), 0);
  main->txtSource->setText(path);
  for (int16_t genre : {int16_t(-1), int16_t(148), int16_t(-5)}) {
    ed->FileInfo()->SetGenre(genre);
    drive = [&](QWidget* w) {
      auto* f = qobject_cast<frmInfo*>(w);
      EXPECT_EQ(f->infoGenre->currentIndex(), -1);
      f->cmdOK_Click();
    };
    ShowTags("frmInfo");
    EXPECT_EQ(ed->FileInfo()->Genre(), -1);
  }
}

// The cases run one after another on the same file, so each write must replace the tags of the one
// before. The "empty" case comes last and has to clear values of 3000 characters.
TEST_F(TagDialogTest, WindowsMediaTagsAreWrittenIntoTheFileAndTheAudioStaysAsItWas) {
  const QString path = MakeWma("media.wma");
  const std::vector<float> before = Decode(path);
  ASSERT_FALSE(before.empty());
  main->txtSource->setText(path);
  struct Case {
    const char* name;
    QStringList tags;  // title, artist, album, genre, copyright, year, track, comment, composer, url, encoded by,
                       // original artist
  };
  const QString longText(3000, u'y');
  // Genre and track are free text in this window, hence "Mùsica" and "1/12". The year holds only
  // four characters, so the "long" case uses "1234" there.
  const Case cases[] = {
      {"plain", {"T", "A", "Al", "Jazz", "C", "1999", "3", "Co", "Cp", "http://u", "E", "O"}},
      {"non_ascii",
       {QString::fromUtf8("Grüße ☃"), QString::fromUtf8("日本"), QString::fromUtf8("Ålbum"), QString::fromUtf8("Mùsica"),
        QString::fromUtf8("©"), "2024", "1/12", QString::fromUtf8("ß"), QString::fromUtf8("Dvořák"), "http://x/ü",
        QString::fromUtf8("Ñ"), QString::fromUtf8("Øle")}},
      {"long", {longText, longText, longText, longText, longText, "1234", longText, longText, longText, longText,
                longText, longText}},
      {"empty", {"", "", "", "", "", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drive = [&](QWidget* w) {
      auto* f = qobject_cast<frmWMAInfo*>(w);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->windowTitle(), "Windows Media Tag Information");
      EXPECT_FALSE(f->cmdSetInfo->isEnabled());  // filled at load, not yet edited
      EXPECT_TRUE(f->infoFrequency->text().endsWith(" Hz"));
      EXPECT_TRUE(f->infoBitrate->text().endsWith(" bps"));
      EXPECT_TRUE(f->infoDuration->text().endsWith(" ms"));
      EXPECT_EQ(f->infoChannels->text(), "2");
      // The size is taken from the disk at this moment, because earlier cases have already
      // rewritten the file.
      EXPECT_EQ(f->infoSize->text(), QString::number(QFileInfo(path).size()));
      EXPECT_TRUE(f->infoFormatString->isReadOnly());
      // The order must match that of the tags in Case, as the two are paired by index.
      QLineEdit* boxes[] = {f->infoTitle, f->infoArtist, f->infoAlbum, f->infoGenre, f->infoCopyright, f->infoYear,
                            f->infoTrack, f->infoComment, f->infoComposer, f->infoURL, f->infoEncodedBy,
                            f->infoOriginalArtist};
      for (int i = 0; i < 12; ++i) boxes[i]->setText(c.tags[i]);
      EXPECT_TRUE(f->cmdSetInfo->isEnabled() || c.tags.join("").isEmpty());
      // A click on a disabled button does nothing, and setting a box to the text it already holds
      // is no edit. Enabling the button by hand makes sure that the write takes place in every
      // case.
      f->cmdSetInfo->setEnabled(true);
      f->cmdSetInfo->click();
      EXPECT_TRUE(f->cmdSetInfo->isEnabled());  // stays open and enabled
      f->Command1_Click();
    };
    ShowTags("frmWMAInfo");
    EXPECT_TRUE(messages.isEmpty());

    // A fresh window reads the file again.
    drive = [&](QWidget* w) {
      auto* f = qobject_cast<frmWMAInfo*>(w);
      QLineEdit* boxes[] = {f->infoTitle, f->infoArtist, f->infoAlbum, f->infoGenre, f->infoCopyright, f->infoYear,
                            f->infoTrack, f->infoComment, f->infoComposer, f->infoURL, f->infoEncodedBy,
                            f->infoOriginalArtist};
      for (int i = 0; i < 12; ++i) EXPECT_EQ(boxes[i]->text(), c.tags[i]) << i;
      f->Command1_Click();
    };
    ShowTags("frmWMAInfo");
    // Compares length and every sample exactly, with no tolerance, as writing tags must not encode
    // the sound again.
    EXPECT_EQ(Decode(path), before);
  }
}

TEST_F(TagDialogTest, WindowsMediaYearTakesFourCharactersAsText) {
  const QString path = MakeWma("year.wma");
  main->txtSource->setText(path);
  drive = [&](QWidget* w) {
    auto* f = qobject_cast<frmWMAInfo*>(w);
    // Emptied first, since text already in the box would count towards the four characters.
    f->infoYear->setText("");
    // Real key presses go through the length limit of the box: the fifth character is dropped,
    // while the letter is accepted because the year is not checked as a number.
    QTest::keyClicks(f->infoYear, "19a9x");
    EXPECT_EQ(f->infoYear->text(), "19a9");
    EXPECT_TRUE(f->cmdSetInfo->isEnabled());
    f->cmdSetInfo_Click();
    f->Command1_Click();
  };
  ShowTags("frmWMAInfo");
  // Reads the tag straight from the file, independently of the window that wrote it.
  audio::WMAFile2 file;
  ASSERT_EQ(file.Open(path.toStdString()), audio::kOk);
  EXPECT_EQ(file.Year, "19a9");
}

TEST_F(TagDialogTest, UnwritableWindowsMediaFileGivesAMessage) {
  const QString path = MakeWma("locked.wma");
  main->txtSource->setText(path);
  drive = [&](QWidget* w) {
    auto* f = qobject_cast<frmWMAInfo*>(w);
    f->infoTitle->setText("new");
    // The window has already loaded its values by now, so it is the write that fails and not the
    // opening.
    QFile::remove(path);  // gone behind the window's back
    f->cmdSetInfo_Click();
    f->Command1_Click();
  };
  ShowTags("frmWMAInfo");
  // The list was never cleared in this test, so this also shows that making the file and opening
  // the window gave no message.
  EXPECT_EQ(messages, QStringList{"The tags could not be written to the file."});
}
