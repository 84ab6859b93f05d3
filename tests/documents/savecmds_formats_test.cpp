// Every page of the save-format dialog writes a file that another decoder reads back with
// the expected rate, channels and length and a clean signal.
#include <sndfile.h>

#include <QCheckBox>
#include <QComboBox>
#include <cstdlib>
#include <iostream>
#include <tuple>

#include "documents/DocumentCommands.h"
#include "platform/ui/MultiRowTabBar.h"
#include "tests/documents/savecmds_fixture.h"

namespace {

using audiocheck::Audio;

// Ffmpeg and Sndfile work out the format from the file itself. The other readers are for
// header-less files and have to be told the codec and its parameters.
enum class Reader { Ffmpeg, Sndfile, FfmpegG726, FfmpegPcm, FfmpegALaw, SndfileVox };

// The rows are filled by position, so a new field belongs at the end, with a default, or the
// existing rows shift.
struct FormatRow {
  const char* name;
  int page;
  std::function<void(frmSaveAs&)> options;  // from the defaults
  const char* ending;
  Reader reader;
  int rate, channels;
  double minSnr;
  // Widens only the upper limit on the length; the lower limit is the same for all rows.
  int64_t extra = 0;   // frames the format may add at the end
  int64_t maxLag = 0;  // decoder delay searched
  int codeSize = 0;    // G.72x bits, for FFmpeg's reader
};

// Selects by exact text, so a reworded entry fails here instead of silently picking a neighbour.
// The assertion leaves only this helper: the list keeps its old selection and the test runs on,
// already marked as failed.
void Select(QComboBox* c, const char* text) {
  const int i = c->findText(QString::fromLatin1(text));
  ASSERT_GE(i, 0) << text;
  c->setCurrentIndex(i);
}

// A row changes only what it names, and the rest stays at the page's defaults. "g726_2bit" keeps
// the 8 kHz default, so it expects 8000 Hz mono with a code size of 2, and its SNR floor is 5
// where the 4-bit row has 15.
const FormatRow kRows[] = {
    {"adpcm_defaults", frmSaveAs::kADPCM, {}, "wav", Reader::Ffmpeg, 44100, 2, 25, 2048},
    {"adpcm_22k_mono", frmSaveAs::kADPCM,
     [](frmSaveAs& f) { Select(f.cboFrequency[0], "22 kHz"), f.chkStereo[0]->setChecked(false); }, "wav",
     Reader::Ffmpeg, 22050, 1, 20, 2048, 20},
    {"alaw_defaults", frmSaveAs::kALAW, {}, "wav", Reader::Ffmpeg, 8000, 1, 30, 0, 8},
    {"alaw_stereo_16k", frmSaveAs::kALAW,
     [](frmSaveAs& f) { Select(f.cboFrequency[1], "16 kHz"), f.chkStereo[1]->setChecked(true); }, "wav",
     Reader::Ffmpeg, 16000, 2, 30, 0, 8},
    {"dsp", frmSaveAs::kDSP, {}, "wav", Reader::Ffmpeg, 44100, 2, 80},
    {"g721_defaults", frmSaveAs::kG721, {}, "g721", Reader::FfmpegG726, 8000, 1, 20, 0, 8, 4},
    {"g723_3bit", frmSaveAs::kG723, {}, "g723", Reader::FfmpegG726, 8000, 1, 12, 0, 8, 3},
    {"g726_2bit", frmSaveAs::kG726, [](frmSaveAs& f) { Select(f.cboG726BPS, "2 bits per sample."); }, "g726",
     Reader::FfmpegG726, 8000, 1, 5, 0, 8, 2},
    {"g726_defaults", frmSaveAs::kG726, {}, "g726", Reader::FfmpegG726, 8000, 1, 15, 0, 8, 4},
    {"gsm_defaults", frmSaveAs::kGSM, {}, "wav", Reader::Ffmpeg, 8000, 1, 5, 320, 200},
    {"mp2_defaults", frmSaveAs::kMP2, {}, "mp2", Reader::Ffmpeg, 44100, 2, 25, 1152 + 481, 600},
    {"mp2_joint_22k_64", frmSaveAs::kMP2,
     [](frmSaveAs& f) {
       // The rate list and the stereo box of one page can have different indexes: here it is
       // cboFrequency[6], while the mono row below unticks chkStereo[7].
       Select(f.cboFrequency[6], "22 kHz"), Select(f.cboMP2BitRate, "64"), f.chkJointStereo->setChecked(true);
     },
     "mp2", Reader::Ffmpeg, 22050, 2, 15, 1152 + 481, 600},
    {"mp2_mono_48k_96", frmSaveAs::kMP2,
     [](frmSaveAs& f) {
       Select(f.cboFrequency[6], "48 kHz"), Select(f.cboMP2BitRate, "96"), f.chkStereo[7]->setChecked(false);
     },
     "mp2", Reader::Ffmpeg, 48000, 1, 20, 1152 + 481, 600},
    {"mp3_defaults", frmSaveAs::kMP3, {}, "mp3", Reader::Ffmpeg, 44100, 2, 15, 0, 1200},
    {"mp3_mono_22k_64", frmSaveAs::kMP3,
     [](frmSaveAs& f) {
       Select(f.cboFrequency[7], "22 kHz"), Select(f.cboMP3BitRate, "64"), f.chkStereo[8]->setChecked(false);
     },
     "mp3", Reader::Ffmpeg, 22050, 1, 15, 0, 1200},
    {"mp3ex_defaults", frmSaveAs::kMP3Ex, {}, "mp3", Reader::Ffmpeg, 44100, 2, 15, 0, 1200},
    {"mp3ex_cbr_joint_32k", frmSaveAs::kMP3Ex,
     [](frmSaveAs& f) {
       Select(f.cboMP3ExLameMethod, "None"), Select(f.cboMP3ExBitRate, "128"), Select(f.cboStereoType, "Joint Stereo");
       Select(f.cboFrequency[8], "32 kHz");
     },
     "mp3", Reader::Ffmpeg, 32000, 2, 15, 0, 1200},
    {"ogg_defaults", frmSaveAs::kOggVorbis, {}, "ogg", Reader::Ffmpeg, 44100, 2, 20, 0, 100},
    {"ogg_quality_mono", frmSaveAs::kOggVorbis,
     [](frmSaveAs& f) {
       // The one row read through Reader::Sndfile, so Ogg output is checked with two decoders.
       Select(f.cboOGGNominalBR, "0"), Select(f.cboOGGQuality, "599"), f.chkStereo[10]->setChecked(false);
       Select(f.cboFrequency[9], "22 kHz");
     },
     "ogg", Reader::Sndfile, 22050, 1, 20, 0, 100},
    {"pcm_stereo_16", frmSaveAs::kPCM, [](frmSaveAs& f) { f.chkStereo[11]->setChecked(true); }, "wav", Reader::Ffmpeg,
     44100, 2, 80},
    {"pcm_mono_8bit_16k", frmSaveAs::kPCM,
     [](frmSaveAs& f) { Select(f.cboPCDBitsPerSample, "8"), Select(f.cboFrequency[10], "16 kHz"); }, "wav",
     Reader::Ffmpeg, 16000, 1, 30, 2, 8},
    {"raw_defaults", frmSaveAs::kRAW, {}, "raw", Reader::FfmpegPcm, 44100, 1, 80},
    {"raw_alaw_8k", frmSaveAs::kRAW,
     [](frmSaveAs& f) { Select(f.cboRAWCompressionType, "ALAW"), Select(f.cboFrequency[11], "8 kHz"); }, "raw",
     Reader::FfmpegALaw, 8000, 1, 30, 2, 8},
    {"ulaw_defaults", frmSaveAs::kULAW, {}, "wav", Reader::Ffmpeg, 6000, 1, 30, 2, 8},
    {"vox_defaults", frmSaveAs::kVOX, {}, "vox", Reader::SndfileVox, 6000, 1, 12, 2, 8},
    {"wma_first_profile", frmSaveAs::kWMA, {}, "wma", Reader::Ffmpeg, 44100, 2, 20, 4096, 2048},
};

// Pages resample: a document of a low or a high rate writes the page's rate as well.
const int kSourceRates[] = {44100, 8000, 96000};

using FormatParam = std::tuple<FormatRow, int>;

// Gives names such as "mp2_defaults_from_8000". GoogleTest accepts only letters, digits and
// underscores and needs unique names, which row names must respect.
std::string FormatName(const ::testing::TestParamInfo<FormatParam>& info) {
  return std::string(std::get<0>(info.param).name) + "_from_" + std::to_string(std::get<1>(info.param));
}

class SaveCmdsFormats : public SaveCmdsFixture, public ::testing::WithParamInterface<FormatParam> {};

TEST_P(SaveCmdsFormats, PageWritesWhatAnotherDecoderReads) {
  // A copy, because the DSP case below overwrites the expected rate.
  FormatRow row = std::get<0>(GetParam());
  const int sourceRate = std::get<1>(GetParam());
  // "DSP" keeps the document's own rate.
  if (row.page == frmSaveAs::kDSP) row.rate = sourceRate;
  // The low rate runs longer: an encoder that resamples up writes more than it is given.
  const int seconds = sourceRate < 44100 ? 3 : 1;
  OpenSource(sourceRate, seconds);
  // Has to follow OpenSource, which clears the flag; the save is then expected to clear it again.
  bModified = true;
  chosen = Path(QStringLiteral("out.") + QLatin1String(row.ending));
  onModal = [row](QWidget* f) {
    auto* s = qobject_cast<frmSaveAs*>(f);
    ASSERT_NE(s, nullptr);
    // The page is selected before the options are applied, as a user would do it, and Save is
    // pressed for that same page.
    s->SSTab1->setCurrentIndex(row.page);
    if (row.options) row.options(*s);
    s->cmdSave_Click(row.page);
  };
  w->Documents().mnuConvert_Click();
  ASSERT_EQ(shown, std::vector<QString>{QStringLiteral("frmSaveAs")});
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  EXPECT_FALSE(bModified);
  EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("frmSaveAs")));

  const std::string path = chosen.toStdString();
  const std::string bits = std::to_string(row.codeSize);
  const char* layout = row.channels == 1 ? "mono" : "stereo";
  const std::string rate = std::to_string(row.rate);
  Audio got;
  bool decoded = false;
  switch (row.reader) {
    case Reader::Ffmpeg: decoded = audiocheck::DecodeFfmpeg(path, &got); break;
    case Reader::Sndfile: decoded = audiocheck::DecodeSndfile(path, &got); break;
    case Reader::FfmpegG726:
      // One reader serves the G.721, G.723 and G.726 rows, told apart by the code size alone. No
      // channel layout is passed; these rows are mono.
      decoded = audiocheck::DecodeFfmpeg(path, &got, "g726le", {{"code_size", bits}, {"sample_rate", rate}});
      break;
    case Reader::FfmpegPcm:
      decoded = audiocheck::DecodeFfmpeg(path, &got, "s16le", {{"sample_rate", rate}, {"ch_layout", layout}});
      break;
    case Reader::FfmpegALaw:
      decoded = audiocheck::DecodeFfmpeg(path, &got, "alaw", {{"sample_rate", rate}, {"ch_layout", layout}});
      break;
    case Reader::SndfileVox:
      decoded = audiocheck::DecodeSndfile(path, &got, SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM, row.rate, row.channels);
      break;
  }
  ASSERT_TRUE(decoded);
  // For the header-less readers the rate and channels were supplied from the row, so these two
  // checks say little there. A wrong rate in the file shows in the frame count and the SNR
  // instead.
  EXPECT_EQ(got.rate, row.rate);
  EXPECT_EQ(got.channels, row.channels);
  // Two frames may be missing, for rounding when resampling. For "mp2_joint_22k_64" from 8000 Hz,
  // 3 seconds at 22050 are 66150 frames, so 66148 to 67783 pass, the upper limit including the
  // row's extra 1633.
  EXPECT_GE(got.Frames(), int64_t{row.rate} * seconds - 2);
  EXPECT_LE(got.Frames(), int64_t{row.rate} * seconds + row.extra);
  const double snr = audiocheck::SnrAgainstSignal(got, row.maxLag);
  // Prints the measured figures for passing rows too, which helps when choosing a row's minimum.
  if (std::getenv("SAVECMDS_VERBOSE")) std::cout << row.name << ": frames " << got.Frames() << " snr " << snr << "\n";
  EXPECT_GE(snr, row.minSnr);
}

// Pairs each row with each source rate: 26 rows and 3 rates make 78 tests, so a new row adds
// three.
INSTANTIATE_TEST_SUITE_P(Pages, SaveCmdsFormats, ::testing::Combine(::testing::ValuesIn(kRows), ::testing::ValuesIn(kSourceRates)),
                         FormatName);

}  // namespace
