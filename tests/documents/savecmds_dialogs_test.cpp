// The save-format dialog's pages, lists and defaults, the values each page hands to the
// editor, and the two dialogs of header-less formats.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "documents/DocumentCommands.h"
#include "documents/frmFormats.h"
#include "documents/frmRAW.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "platform/ui/MultiRowTabBar.h"
#include "tests/documents/savecmds_fixture.h"

namespace {

// The settings the next save takes.
audio::OutputFormat Output(frmMain* w) { return w->AudioEditor1->OutputFormat()->Current(); }

// Copies the entries in list order, so first() and last() can be checked. QStringList requires
// both to have an entry to return, so callers need a list that isn't empty.
QStringList Items(const QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

using SaveCmdsDialogs = SaveCmdsFixture;

TEST_F(SaveCmdsDialogs, PagesListsAndDefaults) {
  frmSaveAs& f = ui::Load<frmSaveAs>();
  const QStringList tabs = {"ADPCM", "ALAW", "DSP", "G721", "G723", "G726", "GSM", "MP2",
                            "MP3", "MP3 Ex", "Ogg Vorbis", "PCM", "RAW", "ULAW", "VOX", "WMA"};
  // Fatal, because the loop below indexes tabs up to 15 and a different page count would make each
  // later comparison meaningless.
  ASSERT_EQ(f.SSTab1->count(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(f.SSTab1->tabText(i), tabs[i]);
  f.show();
  // Pending events run before the rows are counted, so the number is that of a tab bar already
  // laid out in a shown window.
  QApplication::processEvents();
  EXPECT_EQ(f.SSTab1->tabBar()->rowCount(), 4);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Save File"));

  // Selected rate of every rate list.
  const char* rates[14] = {"44 kHz", "8 kHz", "8 kHz", "8 kHz", "8 kHz", "8 kHz", "44 kHz",
                           "44 kHz", "44 kHz", "44 kHz", "44 kHz", "44 kHz", "6 kHz", "6 kHz"};
  // These indexes aren't page numbers. There are 14 rate lists for 16 pages, and the MP2 page, for
  // one, uses cboFrequency[6] but chkStereo[7].
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.cboFrequency[i]->count(), 12);
    EXPECT_EQ(f.cboFrequency[i]->currentText(), QString::fromLatin1(rates[i]));
    EXPECT_FALSE(f.cboFrequency[i]->isEditable());
  }
  const struct {
    int index;
    bool ticked;
  } stereo[] = {{0, true}, {1, false}, {7, true}, {8, true}, {9, true}, {10, true}, {11, false}, {12, false}, {13, false}};
  for (const auto& s : stereo) EXPECT_EQ(f.chkStereo[s.index]->isChecked(), s.ticked) << s.index;

  const struct {
    QComboBox* list;
    int count;
    const char* selected;
  } lists[] = {
      {f.cboG723BPS, 2, "3 bits per sample."}, {f.cboG726BPS, 4, "4 bits per sample."}, {f.cboMP2BitRate, 19, "128"},
      {f.cboMP3BitRate, 19, "128"}, {f.cboMP3ExHighPassFreq, 12, "44 kHz"}, {f.cboMP3ExHighPassWidth, 12, "96 kHz"},
      {f.cboMP3ExLowPassFreq, 12, "96 kHz"}, {f.cboMP3ExLowPassWidth, 12, "96 kHz"}, {f.cboMP3ExATH, 4, "1"},
      {f.cboMP3ExABRVBR, 19, "128"}, {f.cboMP3ExBitRate, 18, "192"}, {f.cboMP3ExVBitRate, 18, "128"},
      {f.cboMP3ExLameMethod, 6, "Default"}, {f.cboMP3ExEmphasis, 3, "None"},
      {f.cboMP3ExEncoderQuailty, 10, "Quality 5, Speed 4"}, {f.cboMP3ExVBRQual, 9, "4"}, {f.cboStereoType, 4, "Simply"},
      {f.cboOGGNominalBR, 19, "128"}, {f.cboOGGMinBR, 19, "0"}, {f.cboOGGMaxBR, 19, "0"}, {f.cboOGGQuality, 1001, "400"},
      {f.cboPCDBitsPerSample, 8, "16"}, {f.cboRAWCompressionType, 6, "PCM"}, {f.cboRAWBitsPerSample, 8, "16"},
  };
  // The trace carries the object name, since a failure inside the loop would otherwise not tell
  // which list differs.
  for (const auto& l : lists) {
    SCOPED_TRACE(l.list->objectName().toStdString());
    EXPECT_EQ(l.list->count(), l.count);
    EXPECT_EQ(l.list->currentText(), QString::fromLatin1(l.selected));
  }
  // This list isn't in numeric order: it starts at 112, holds 16 at index 2 (checked further down
  // through the editor's Bitrate) and ends with 0. Code that selects by index depends on that
  // order.
  EXPECT_EQ(Items(f.cboMP3ExBitRate).first(), QStringLiteral("112"));
  EXPECT_EQ(Items(f.cboMP3ExBitRate).last(), QStringLiteral("0"));
  EXPECT_EQ(f.cboOGGQuality->itemText(0), QStringLiteral("Best Quality, Worst Speed"));
  EXPECT_EQ(f.cboOGGQuality->itemText(1000), QStringLiteral("Worst Quality, Best Speed"));
  EXPECT_EQ(f.SSTab2->currentIndex(), 0);

  // The Windows Media list is what the editor describes for profiles 1, 2, ...
  ASSERT_EQ(f.cboWMA->count(), audio::OutputFormat::WmaProfileCount());
  // Profiles count from 1 and list entries from 0, hence i + 1.
  for (int i = 0; i < f.cboWMA->count(); ++i)
    EXPECT_EQ(f.cboWMA->itemText(i).toStdString(), audio::OutputFormat::WmaProfileDescription(i + 1));
  EXPECT_EQ(f.cboWMA->currentIndex(), 0);

  // The description line follows the current page, trailing blank included.
  f.SSTab1->setCurrentIndex(frmSaveAs::kG721);
  EXPECT_EQ(f.lblDescription->text(), QStringLiteral("Raw CCITT G.721 1bit ADPCM "));
  f.SSTab1->setCurrentIndex(frmSaveAs::kVOX);
  EXPECT_EQ(f.lblDescription->text(), QStringLiteral("Dialogic Vox ADPCM File"));

  // A new opening starts from the defaults again.
  f.cboMP3BitRate->setCurrentIndex(0);
  f.cmdCancel_Click(frmSaveAs::kMP3);
  // A test has no running event loop to carry out deferred deletes, so they are delivered by hand.
  // From here on f refers to a destroyed form and must not be used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("frmSaveAs")));
  // Loading again has to build a new form; one kept from before would still show the entry at
  // index 0.
  EXPECT_EQ(ui::Load<frmSaveAs>().cboMP3BitRate->currentText(), QStringLiteral("128"));
}

// The labels are rounded, the table is not: index 3 is "44 kHz" in the lists and 44100 here, index
// 6 is 22050.
TEST_F(SaveCmdsDialogs, RateTable) {
  const int32_t hz[] = {96000, 88200, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 6000};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(frmSaveAs::GetFrequency(i), hz[i]);
  // QComboBox reports index -1 when nothing is selected, and the table answers 0 for it instead of
  // reading out of range.
  EXPECT_EQ(frmSaveAs::GetFrequency(-1), 0);
}

// What the pages hand to the editor with their defaults and with chosen values.
TEST_F(SaveCmdsDialogs, PagesHandTheirValuesToTheEditor) {
  OpenSource(44100, 0.2);
  // Runs one whole save through the Convert command: the modal responder gets the form, turns to
  // the page, applies the choices over the defaults and presses Save. The old output is removed
  // first, so no save meets the file of the one before.
  auto save = [this](int page, std::function<void(frmSaveAs&)> set) {
    chosen = Path(QStringLiteral("v.bin"));
    QFile::remove(chosen);
    // Captures by value, because onModal stays set after this helper has returned and its
    // parameters are gone.
    onModal = [page, set](QWidget* f) {
      auto* s = qobject_cast<frmSaveAs*>(f);
      s->SSTab1->setCurrentIndex(page);
      if (set) set(*s);
      s->cmdSave_Click(page);
    };
    w->Documents().mnuConvert_Click();
  };

  save(frmSaveAs::kMP3Ex, {});
  audio::LameEncoderSettings x = Output(w).mp3ex;
  EXPECT_EQ(Output(w).last, audio::Codec::Mp3Ex);
  EXPECT_EQ(x.SampleRate, 44100);
  EXPECT_EQ(x.Bitrate, 192);
  EXPECT_EQ(x.VbrBitrate, 128);
  EXPECT_EQ(x.AbrBitrate, 128);
  // Values are not list positions: the entry "Default" gives 0, while index 0, chosen in the next
  // save, gives -1.
  EXPECT_EQ(x.VbrMethod, 0);
  EXPECT_EQ(x.AthType, 1);
  EXPECT_EQ(x.Emphasis, 1);
  EXPECT_EQ(x.EncoderQuality, 4);
  EXPECT_EQ(x.VbrQuality, 4);
  EXPECT_EQ(x.StereoMode, 1);
  EXPECT_EQ(x.Channels, 2);
  // The two filter pairs arrive in different units. High-pass values are the number in the label,
  // so "44 kHz" gives 44; low-pass values are in hertz, so "96 kHz" gives 96000.
  EXPECT_EQ(x.HighPassFrequency, 44);
  EXPECT_EQ(x.HighPassWidth, 96);
  EXPECT_EQ(x.LowPassFrequency, 96000);
  EXPECT_EQ(x.LowPassWidth, 96000);
  EXPECT_TRUE(x.BitReservoir && x.ErrorProtection && x.ShortBlocks && x.VbrHeader);
  EXPECT_FALSE(x.BlockTypeControl || x.IsoCompliance || x.EnforceMinBitrate);

  save(frmSaveAs::kMP3Ex, [](frmSaveAs& s) {
    s.cboMP3ExLameMethod->setCurrentIndex(0);
    s.cboMP3ExEmphasis->setCurrentIndex(2);
    s.cboMP3ExLowPassFreq->setCurrentIndex(6);
    s.cboMP3ExHighPassFreq->setCurrentIndex(11);
    s.cboStereoType->setCurrentIndex(3);
    s.cboMP3ExBitRate->setCurrentIndex(2);
  });
  // x is a copy, so it has to be read again after each save. Index 6 of the low-pass list becomes
  // 22050, as in the rate table, and index 11 of the high-pass list becomes 6.
  x = Output(w).mp3ex;
  EXPECT_EQ(x.VbrMethod, -1);
  EXPECT_EQ(x.Emphasis, 3);
  EXPECT_EQ(x.LowPassFrequency, 22050);
  EXPECT_EQ(x.HighPassFrequency, 6);
  EXPECT_EQ(x.StereoMode, 4);
  EXPECT_EQ(x.Bitrate, 16);

  save(frmSaveAs::kOggVorbis, {});
  // Output() returns a copy, and binding its member to a const reference keeps that copy alive.
  // The later saves therefore don't change o.
  const auto& o = Output(w).ogg;
  EXPECT_EQ(Output(w).last, audio::Codec::Ogg);
  EXPECT_EQ(std::vector<int>({o.rate, o.channels, o.nominal, o.min, o.max, o.quality}),
            std::vector<int>({44100, 2, 128, 0, 0, 399}));
  save(frmSaveAs::kOggVorbis, [](frmSaveAs& s) { s.cboOGGQuality->setCurrentIndex(0); });
  // The quality handed over is one less than the number shown: the default "400" gave 399 above,
  // and the first entry, which shows a text, gives -1.
  EXPECT_EQ(Output(w).ogg.quality, -1);

  save(frmSaveAs::kG726, [](frmSaveAs& s) { s.cboG726BPS->setCurrentIndex(0); });
  EXPECT_EQ(Output(w).g726.bits, 2);
  save(frmSaveAs::kG723, [](frmSaveAs& s) { s.cboG723BPS->setCurrentIndex(1); });
  // The two entries stand for 3 and 5 bits, so the value can't be worked out as position plus a
  // constant, as it can for G.726.
  EXPECT_EQ(Output(w).g723.bits, 5);
  save(frmSaveAs::kRAW, [](frmSaveAs& s) { s.cboRAWCompressionType->setCurrentIndex(2); });
  EXPECT_EQ(Output(w).raw.encoding, 3);
  save(frmSaveAs::kULAW, [](frmSaveAs& s) { s.chkStereo[13]->setChecked(true); });
  // The ULAW page has no settings of its own here; it fills the raw ones. The RAW save before it
  // already left encoding 3, so it is the rate of 6000 and the two channels that show this page
  // wrote them.
  EXPECT_EQ(std::vector<int>({Output(w).raw.encoding, Output(w).raw.rate, Output(w).raw.channels, Output(w).raw.bits}),
            std::vector<int>({3, 6000, 2, 16}));
  save(frmSaveAs::kMP2, [](frmSaveAs& s) { s.chkStereo[7]->setChecked(false), s.chkJointStereo->setChecked(true); });
  // With stereo unticked the mode is 3 even though joint stereo is ticked, so the mono choice
  // wins.
  EXPECT_EQ(Output(w).mp2.mode, 3);
  save(frmSaveAs::kWMA, [](frmSaveAs& s) { s.cboWMA->setCurrentIndex(2); });
  EXPECT_EQ(Output(w).wmaProfile, 3);
  // Checked once at the end, this covers all the saves above: none of them raised a message box.
  EXPECT_TRUE(messages.empty());
}

// Every page holds its controls above its Save and Cancel buttons (the "MP3 Ex" page with its
// inner page control too), at the default font and larger.
TEST_F(SaveCmdsDialogs, EveryPageFitsAboveItsButtons) {
  // The font and the environment variable belong to the whole process, so both are put back at the
  // end. The checks between are EXPECTs, which don't leave the test early and skip that.
  const QFont savedFont = QApplication::font();
  qunsetenv("SONVIA_DESIGN_SIZES");
  for (const double scale : {1.0, 1.5}) {
    QFont font = savedFont;
    font.setPointSizeF(savedFont.pointSizeF() * scale);
    QApplication::setFont(font);
    // Loaded after the font is set, so the form is built with the scaled font.
    frmSaveAs& f = ui::Load<frmSaveAs>();
    f.show();
    for (int page = 0; page < frmSaveAs::kPageCount; ++page) {
      f.SSTab1->setCurrentIndex(page);
      QApplication::processEvents();
      QWidget* p = f.SSTab1->widget(page);
      // cmdSave and cmdCancel are indexed by page number, unlike the rate lists. The geometry is
      // relative to the button's parent, so it compares with the page's other direct children.
      const QRect save = f.cmdSave[page]->geometry();
      EXPECT_LE(save.bottom(), p->height()) << scale << "x, page " << page;
      // Maps the page's lower edge into window coordinates, which catches a page that holds its
      // buttons but is itself cut off by the window.
      EXPECT_LE(p->mapTo(&f, QPoint(0, p->height())).y(), f.height()) << scale << "x, page " << page;
      // Deeper children are left out because their geometry is relative to another parent. Hidden
      // controls are skipped too.
      for (QWidget* c : p->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (c == f.cmdSave[page] || c == f.cmdCancel[page] || !c->isVisibleTo(p)) continue;
        // QRect::bottom() is the last row inside the rectangle: a control at y 10 and 20 high ends
        // at 29, so it may touch a button that starts at 30.
        EXPECT_LT(c->geometry().bottom(), save.top())
            << scale << "x, page " << page << ": " << c->objectName().toStdString();
      }
    }
    ui::Unload(&f);
    // Destroys the form now, so the next scale gets a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  QApplication::setFont(savedFont);
  qputenv("SONVIA_DESIGN_SIZES", "1");
}

// An empty path: Save does nothing and the window stays.
TEST_F(SaveCmdsDialogs, EmptyPathDoesNothing) {
  OpenSource(44100, 0.2);
  // Set after OpenSource, which clears it. A completed save clears it as well, so finding it still
  // true shows that nothing was saved.
  bModified = true;
  frmSaveAs& f = ui::Load<frmSaveAs>();
  f.cmdSave_Click(frmSaveAs::kADPCM);
  EXPECT_TRUE(ui::IsFormLoaded(QStringLiteral("frmSaveAs")));
  EXPECT_TRUE(bModified);
  EXPECT_TRUE(messages.empty());
}

// ---- Header-less formats ----

TEST_F(SaveCmdsDialogs, RawDialogSetsTheRawFormat) {
  // The order of the cases matters: the settings carry over, and the cancelled last case expects
  // what the third one left. Button numbers don't follow the rates either: F[9] is 6000 and F[10]
  // is 12000.
  struct Case {
    std::function<void(frmRAW&)> choose;
    bool ok;
    std::vector<int> raw;  // encoding, rate, channels, bits
  } cases[] = {
      {{}, true, {1, 44100, 2, 16}},
      {[](frmRAW& r) { r.F[9]->click(), r.P[1]->click(), r.C[3]->click(); }, true, {3, 6000, 1, 16}},
      {[](frmRAW& r) { r.F[10]->click(), r.C[2]->click(); }, true, {2, 12000, 2, 16}},
      {[](frmRAW& r) { r.F[1]->click(), r.C[3]->click(); }, false, {2, 12000, 2, 16}},  // Cancel: unchanged
  };
  for (const Case& c : cases) {
    frmRAW& r = ui::Load<frmRAW>();
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Set RAW Format"));
    // Holds for each case, so the dialog opens at its defaults and not at the settings chosen
    // before.
    EXPECT_TRUE(r.F[7]->isChecked() && r.P[2]->isChecked() && r.C[1]->isChecked());
    EXPECT_EQ(r.F[5]->text(), QStringLiteral("11025 "));
    // An empty function tests as false, which leaves the defaults to be accepted; calling it would
    // throw.
    if (c.choose) c.choose(r);
    if (c.ok) r.cmdOK->click();
    else r.cmdCancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("frmRAW")));
    EXPECT_EQ(bDialogCancelled, !c.ok);
    const auto& raw = Output(w).raw;
    EXPECT_EQ(std::vector<int>({raw.encoding, raw.rate, raw.channels, raw.bits}), c.raw);
    // The same four values are kept twice, in raw and in headerless, and OK has to update both
    // while Cancel leaves both alone.
    const auto& d = Output(w).headerless;
    EXPECT_EQ(std::vector<int>({d.rawEncoding, d.rawRate, d.rawChannels, d.rawBits}), c.raw);
  }
}

TEST_F(SaveCmdsDialogs, FormatsDialogSetsEveryHeaderlessFormat) {
  // One rate serves all the formats. RType counts from 0 and the encoding from 1, so RType[5]
  // gives 6. The third case expects 4 and 3 bits again, not the second case's 2 and 5, because OK
  // stores the whole dialog, untouched groups included.
  struct Case {
    std::function<void(frmFormats&)> choose;
    bool ok;
    int rate, channels, encoding, g726, g723;
  } cases[] = {
      {{}, true, 44100, 2, 1, 4, 3},
      {[](frmFormats& f) { f.F[1]->click(), f.P[1]->click(), f.RType[5]->click(), f.G726[0]->click(), f.G723[1]->click(); },
       true, 8000, 1, 6, 2, 5},
      {[](frmFormats& f) { f.F[5]->click(), f.RType[3]->click(); }, true, 11025, 2, 4, 4, 3},
      {[](frmFormats& f) { f.F[8]->click(), f.RType[1]->click(); }, false, 11025, 2, 4, 4, 3},
  };
  for (const Case& c : cases) {
    frmFormats& f = ui::Load<frmFormats>();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Set Formats (Vox, Raw, G.726, G.723)"));
    EXPECT_TRUE(f.F[7]->isChecked() && f.P[2]->isChecked() && f.G726[2]->isChecked() && f.G723[0]->isChecked() &&
                f.RType[0]->isChecked());
    if (c.choose) c.choose(f);
    if (c.ok) f.cmdOk->click();
    else f.cmdCancel->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("frmFormats")));
    const auto& d = Output(w).headerless;
    EXPECT_EQ(d.g721Rate, c.rate);
    EXPECT_EQ(std::vector<int>({d.g723Rate, d.g723Bits}), std::vector<int>({c.rate, c.g723}));
    EXPECT_EQ(std::vector<int>({d.g726Rate, d.g726Bits}), std::vector<int>({c.rate, c.g726}));
    EXPECT_EQ(std::vector<int>({d.rawEncoding, d.rawRate, d.rawChannels, d.rawBits}),
              std::vector<int>({c.encoding, c.rate, c.channels, 16}));
    EXPECT_EQ(d.voxRate, c.rate);
  }
}

// What the header-less dialogs set is what a RAW save writes and what opening reads.
TEST_F(SaveCmdsDialogs, HeaderlessSettingsReachSavingAndOpening) {
  OpenSource(44100, 1.0);
  chosen = Path(QStringLiteral("tel.pcm"));
  onModal = [](QWidget* f) {
    auto* r = qobject_cast<frmRAW*>(f);
    // A fatal assertion leaves only this lambda. The test itself goes on and stops at the check
    // that the file exists.
    ASSERT_NE(r, nullptr);
    r->F[1]->click();  // 8000
    r->P[1]->click();  // mono
    r->C[2]->click();  // A-law
    r->cmdOK_Click();
  };
  w->Documents().mnuSave_Click();
  ASSERT_TRUE(QFile::exists(chosen));
  // One second at 8000 Hz in one channel; 16-bit samples would make it 16000 bytes.
  EXPECT_EQ(QFileInfo(chosen).size(), 8000);  // one byte a sample
  audiocheck::Audio got;
  ASSERT_TRUE(audiocheck::DecodeFfmpeg(chosen.toStdString(), &got, "alaw", {{"sample_rate", "8000"}, {"ch_layout", "mono"}}));
  EXPECT_GE(audiocheck::SnrAgainstSignal(got, 8), 30);

  // Opening reads it with the parameters the dialog set.
  ASSERT_EQ(w->AudioEditor1->OpenFile(chosen), ui::kEditorOk);
  // The file has no header, so these values can only come from the settings the dialog left
  // behind.
  EXPECT_EQ(w->AudioEditor1->FileInfo()->SampleRate(), 8000);
  EXPECT_EQ(w->AudioEditor1->FileInfo()->Channels(), 1);
  EXPECT_EQ(w->AudioEditor1->Data()->TotalSamples(), 8000);

  // frmFormats: a G.726 file of 3 bits at 16000 Hz opens at that rate and length.
  frmFormats& f = ui::Load<frmFormats>();
  f.F[2]->click();
  f.G726[1]->click();
  f.cmdOk->click();
  // Opens a fresh source, since the document is now the 8000 Hz telephone file.
  OpenSource(44100, 1.0);
  chosen = Path(QStringLiteral("tel.g726"));
  // AnswerSaveAs presses Save on whichever page the form opened at, so this relies on that being
  // the G.726 page. Index 1 is 3 bits and rate index 7 is 16000, matching what frmFormats was
  // given for reading.
  AnswerSaveAs([](frmSaveAs& s) { s.cboG726BPS->setCurrentIndex(1), s.cboFrequency[4]->setCurrentIndex(7); });
  w->Documents().mnuSave_Click();
  ASSERT_EQ(w->AudioEditor1->OpenFile(chosen), ui::kEditorOk);
  EXPECT_EQ(w->AudioEditor1->FileInfo()->SampleRate(), 16000);
  // A wrong code size would show here: 16000 samples of 3 bits fill 6000 bytes, which read as
  // 4-bit codes would give 12000 samples.
  EXPECT_NEAR(w->AudioEditor1->Data()->TotalSamples(), 16000, 10);
}

}  // namespace
