/*
 * Drives the sample type conversion dialog and the file information form against generated sine
 * files. A test opens a document, stores a callback in `drive`, and calls a menu handler on the
 * main window; the callback receives the form while it is up, checks its fields and closes it.
 * Checks after the handler returns look at the document, `bModified` and the names collected in
 * `shown`. The callback must therefore be set before the handler is called. Converted audio is
 * judged from samples read back out of the engine, by loudness and zero crossings.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <vector>

#include "editing/EditCommands.h"
#include "controls/kelbutton/kelButton.h"
#include "editing/frmConvert.h"
#include "editing/frmFileInfo.h"
#include "tests/documents/options_tags_fixture.h"

namespace {

class ConvertDialogTest : public TagDialogTest {
 protected:
  // Channel `ch` of the whole document.
  std::vector<float> Channel(int ch) {
    // Every channel gets a buffer of the full length, because `Read` fills one pointer per
    // channel; the wanted one is picked afterwards.
    const int64_t n = ed->Engine().TotalSamples();
    std::vector<std::vector<float>> planes(ed->Engine().Channels(), std::vector<float>(n));
    std::vector<float*> ptrs;
    for (auto& p : planes) ptrs.push_back(p.data());
    ed->Engine().Read(0, n, ptrs.data());
    return planes[ch];
  }
  // Counts sign changes in the half-open range. Zero counts as positive, so -0.1, 0, 0.1 is one
  // crossing and not two.
  static int Crossings(const std::vector<float>& s, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
  }
  static double Rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    // An empty range gives 0 instead of dividing by zero.
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
  }
};

}  // namespace

TEST_F(ConvertDialogTest, OpensOnTheDocumentsRateAndChannels) {
  struct Case {
    int rate, channels;
    int index;
    int checked;  // -1: neither option
  };
  // 22000 and 96000 are not among the ten offered rates, so the list falls back to entry 0, which
  // is 6000, while the channel option still follows the document.
  const Case cases[] = {{44100, 2, 8, 1}, {8000, 1, 1, 0}, {48000, 2, 9, 1}, {22000, 1, 0, 0}, {96000, 2, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    ASSERT_EQ(ed->OpenFile(WriteSineWav(dir + "/open.wav", c.rate, c.channels, 0.1)), 0);
    drive = [&](QWidget* w) {
      auto* f = qobject_cast<frmConvert*>(w);
      // A failed ASSERT leaves just this callback; the test itself goes on after the handler.
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->windowTitle(), "Convert Sample Type");
      EXPECT_EQ(f->cboFrequency->count(), 10);
      EXPECT_EQ(f->cboFrequency->itemText(0), "6000");
      EXPECT_EQ(f->cboFrequency->currentIndex(), c.index);
      EXPECT_EQ(f->lSampleRate, frmConvert::kRates[c.index]);
      EXPECT_EQ(f->opCh[0]->isChecked(), c.checked == 0);
      EXPECT_EQ(f->opCh[1]->isChecked(), c.checked == 1);
      EXPECT_EQ(f->lChannels, c.channels);
      f->cmdCancel_Click();
    };
    // `shown` is compared as a whole list, so names from the previous case have to go first.
    shown.clear();
    main->Editing().mnuConvertSampleType_Click();
    EXPECT_EQ(shown, QStringList{"frmConvert"});
    EXPECT_EQ(ed->FileInfo()->SampleRate(), c.rate);  // Cancel converts nothing
    EXPECT_FALSE(bModified);
  }
}

TEST_F(ConvertDialogTest, ConvertsToEveryOfferedRateAndChannelCount) {
  // The file is written once and reopened on each pass, so every conversion starts from 44100 Hz
  // stereo and not from the previous result.
  const QString wav = WriteSineWav(dir + "/sine.wav", 44100, 2, 1.0);
  for (int index = 0; index < 10; ++index) {
    for (int option = 0; option < 2; ++option) {
      const int rate = frmConvert::kRates[index];
      SCOPED_TRACE(std::to_string(rate) + (option ? " stereo" : " mono"));
      ASSERT_EQ(ed->OpenFile(wav), 0);
      bModified = false;
      drive = [&](QWidget* w) {
        auto* f = qobject_cast<frmConvert*>(w);
        f->cboFrequency->setCurrentIndex(index);
        f->opCh[option]->click();
        f->cmdOk_Click();
      };
      main->Editing().mnuConvertSampleType_Click();
      EXPECT_TRUE(bModified);
      EXPECT_EQ(ed->FileInfo()->SampleRate(), rate);
      EXPECT_EQ(ed->FileInfo()->Channels(), option + 1);
      // One second stays one second, and sounds to its end.
      EXPECT_NEAR(ed->Data()->TotalSamples(), rate, rate / 500 + 2);
      const std::vector<float> left = Channel(0);
      const size_t n = left.size();
      // The last tenth must still carry sound; a result padded with silence would have the right
      // length but fail here.
      EXPECT_GT(Rms(left, n - n / 10, n), 0.1);
      if (option == 1) {
        // Resampled, not relabelled: 440 Hz crosses zero 880 times a second at every rate.
        EXPECT_NEAR(Crossings(left, 0, n), 880, 10);
        // The second channel holds a 660 Hz tone, 1320 crossings a second, so swapped or
        // duplicated channels are caught.
        EXPECT_NEAR(Crossings(Channel(1), 0, n), 1320, 14);
      }
    }
  }
}

TEST_F(ConvertDialogTest, OkConvertsEvenWhenNothingDiffers) {
  ASSERT_EQ(ed->OpenFile(WriteSineWav(dir + "/same.wav", 44100, 2, 0.2)), 0);
  ASSERT_FALSE(ed->Engine().CanUndo());
  // The dialog opens on the document's own rate and channels, so OK alone asks for 44100 Hz stereo
  // again. That still counts as an edit with its own undo step.
  drive = [](QWidget* w) { qobject_cast<frmConvert*>(w)->cmdOk_Click(); };
  main->Editing().mnuConvertSampleType_Click();
  EXPECT_TRUE(bModified);
  EXPECT_TRUE(ed->Engine().CanUndo());
  EXPECT_EQ(ed->FileInfo()->SampleRate(), 44100);
  EXPECT_EQ(ui::Loaded<frmConvert>(), nullptr);
}

TEST_F(ConvertDialogTest, EmptyWorkspaceGivesTheMessage) {
  // A new document has no samples yet, which is what the conversion command refuses.
  ASSERT_EQ(ed->NewDocument(44100, 2), 0);
  main->Editing().mnuConvertSampleType_Click();
  EXPECT_EQ(messages, QStringList{"Error: The workspace is empty."});
  EXPECT_TRUE(shown.isEmpty());
  main->Editing().mnuFileInformation_Click();  // nothing, not even a message
  EXPECT_EQ(messages.size(), 1);
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ConvertDialogTest, FileInformationReadOuts) {
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const QString wav = WriteSineWav(dir + "/minute.wav", 8000, 1, 60.0);
  ASSERT_EQ(ed->OpenFile(wav), 0);
  struct Case {
    QString source;
    bool filled, sized;
  };
  // The source text decides what is filled in: an existing file gives everything, a path with no
  // file behind it leaves out the size, and an empty source leaves the read-outs blank.
  const Case cases[] = {{wav, true, true}, {dir + "/Unsaved.wav", true, false}, {"", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.toStdString());
    main->txtSource->setText(c.source);
    drive = [&](QWidget* w) {
      auto* f = qobject_cast<frmFileInfo*>(w);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->windowTitle(), "File information");
      // 60 seconds at 8000 Hz make 480,000 samples; at two bytes each plus a 44-byte header the
      // file has 960,044 bytes.
      EXPECT_EQ(f->lblSamples->text(), c.filled ? "480,000" : "");
      EXPECT_EQ(f->lblSamplesPerSec->text(), c.filled ? "8000" : "");
      EXPECT_EQ(f->lblRunTime->text(), c.filled ? "00 :01:00:" : "");
      EXPECT_EQ(f->lblFormat->text().isEmpty(), !c.filled);
      EXPECT_EQ(f->lblFileName->text(), c.filled ? c.source : "");
      EXPECT_EQ(f->lblFileName->toolTip(), f->lblFileName->text());
      EXPECT_EQ(f->lblFileSize->text(), c.sized ? "960,044" : "");
      QTest::keyClick(f->cmdExit, Qt::Key_Return);  // Enter anywhere closes
      EXPECT_EQ(ui::Loaded<frmFileInfo>(), nullptr);
    };
    main->Editing().mnuFileInformation_Click();
    EXPECT_EQ(shown, QStringList{"frmFileInfo"});
    shown.clear();
  }
  EXPECT_EQ(frmFileInfo::ThousandsText(1200000), "1,200,000");
  // Zero comes out as empty text, not as "0".
  EXPECT_EQ(frmFileInfo::ThousandsText(0), "");
  QLocale::setDefault(QLocale::c());
}
