// Every option a save page shows takes effect: the page writes the document once with its
// defaults and once with one option changed, and the second file differs as the option says
// (rate, channels, bit depth, bit rate or size), read by FFmpeg.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <cmath>

#include "documents/DocumentCommands.h"
#include "platform/ui/MultiRowTabBar.h"
#include "tests/documents/savecmds_fixture.h"

namespace {

using audiocheck::Audio;
using audiocheck::Probe;

// Has to return void, because ASSERT_GE leaves the function with a plain return. That return ends
// Select alone: when the text is missing, the box keeps its old choice, the caller carries on, and
// the test is already marked failed. findText matches the whole text with its case, so "5 bits per
// sample." needs its full stop.
void Select(QComboBox* c, const char* text) {
  const int i = c->findText(QString::fromLatin1(text));
  ASSERT_GE(i, 0) << text;
  c->setCurrentIndex(i);
}

// What one save left on disk. A header-less format gives FFmpeg nothing to read the rate or depth
// from, so for those files size is the one measure the checks can use.
struct Written {
  Probe probe;  // empty for header-less files
  qint64 size = 0;
};

// One test case: option is the single change under test, while base prepares the page the same way
// for both saves, so that it cannot account for a difference. base stands last with an empty
// default so that a row whose option works on the page's defaults can leave it out; SaveOnPage
// skips an empty function.
struct OptionRow {
  const char* name;
  int page;
  const char* ending;
  std::function<void(frmSaveAs&)> option;
  std::function<void(const Written& base, const Written& got)> check;
  std::function<void(frmSaveAs&)> base = {};  // set on both saves, where the option needs it
};

// The check factories capture their arguments by value, since the returned lambda is stored in
// kOptions and runs long after the factory has returned.
auto Rate(int rate) {
  return [rate](const Written&, const Written& got) { EXPECT_EQ(got.probe.rate, rate); };
}
// Tells mono from stereo but not one stereo mode from another. For mp2_joint it proves that two
// channels remain, and the byte comparison in the test proves that the switch did something.
auto Channels(int channels) {
  return [channels](const Written&, const Written& got) { EXPECT_EQ(got.probe.channels, channels); };
}
// The allowed gap is a share of the rate plus 1 kbit/s, which keeps low rates from failing on
// rounding. Kbps(64) accepts 64 ± 2.28; with the 0.2 used for ABR, whose rate is an average the
// encoder aims at, Kbps(64, 0.2) accepts 64 ± 13.8, about 50 to 78.
auto Kbps(int kbps, double tolerance = 0.02) {
  return [=](const Written&, const Written& got) { EXPECT_NEAR(got.probe.kbps, kbps, kbps * tolerance + 1); };
}
// For files without a header, where size follows sample rate, bits per sample and channels. Going
// from 3 to 5 bits gives 5/3, about 1.667. The 0.02 is an absolute margin on the ratio, so 2
// accepts 1.98 to 2.02 and 0.5 accepts 0.48 to 0.52.
auto SizeTimes(double ratio) {
  return [ratio](const Written& base, const Written& got) {
    EXPECT_NEAR(static_cast<double>(got.size) / static_cast<double>(base.size), ratio, 0.02);
  };
}
// Only that the file differs (checked for every row).
auto Differs() {
  return [](const Written&, const Written&) {};
}

// Expected values lean on the defaults of each page, so changing a default can break a row:
// SizeTimes(2) for 12 kHz VOX holds because the page starts at 6 kHz, and mp3ex_method_none
// expects the preset 192. A base is given where the option is idle by default: a filter width
// needs its filter on, the ATH choice and the constant bit rate need method "None", block type
// control needs "Dual Channel", and the Ogg quality needs a nominal rate of 0.
// OptionsWithoutEffectAreShownDisabled covers several of the same dependencies from the side of
// the dialog.
const OptionRow kOptions[] = {
    {"adpcm_rate", frmSaveAs::kADPCM, "wav", [](frmSaveAs& f) { Select(f.cboFrequency[0], "22 kHz"); }, Rate(22050)},
    {"adpcm_mono", frmSaveAs::kADPCM, "wav", [](frmSaveAs& f) { f.chkStereo[0]->setChecked(false); }, Channels(1)},
    {"alaw_rate", frmSaveAs::kALAW, "wav", [](frmSaveAs& f) { Select(f.cboFrequency[1], "16 kHz"); }, Rate(16000)},
    {"alaw_stereo", frmSaveAs::kALAW, "wav", [](frmSaveAs& f) { f.chkStereo[1]->setChecked(true); }, Channels(2)},
    {"g721_rate", frmSaveAs::kG721, "g721", [](frmSaveAs& f) { Select(f.cboFrequency[2], "16 kHz"); }, SizeTimes(2)},
    {"g723_rate", frmSaveAs::kG723, "g723", [](frmSaveAs& f) { Select(f.cboFrequency[3], "16 kHz"); }, SizeTimes(2)},
    {"g723_bits", frmSaveAs::kG723, "g723", [](frmSaveAs& f) { Select(f.cboG723BPS, "5 bits per sample."); },
     SizeTimes(5.0 / 3)},
    {"g726_rate", frmSaveAs::kG726, "g726", [](frmSaveAs& f) { Select(f.cboFrequency[4], "16 kHz"); }, SizeTimes(2)},
    {"g726_bits", frmSaveAs::kG726, "g726", [](frmSaveAs& f) { Select(f.cboG726BPS, "2 bits per sample."); },
     SizeTimes(0.5)},
    {"gsm_rate", frmSaveAs::kGSM, "wav", [](frmSaveAs& f) { Select(f.cboFrequency[5], "16 kHz"); }, Rate(16000)},
    {"mp2_rate", frmSaveAs::kMP2, "mp2", [](frmSaveAs& f) { Select(f.cboFrequency[6], "22 kHz"); }, Rate(22050)},
    {"mp2_bitrate", frmSaveAs::kMP2, "mp2", [](frmSaveAs& f) { Select(f.cboMP2BitRate, "192"); }, Kbps(192)},
    {"mp2_mono", frmSaveAs::kMP2, "mp2",
     [](frmSaveAs& f) { f.chkStereo[7]->setChecked(false), Select(f.cboMP2BitRate, "96"); }, Channels(1)},
    {"mp2_joint", frmSaveAs::kMP2, "mp2", [](frmSaveAs& f) { f.chkJointStereo->setChecked(true); }, Channels(2)},
    {"mp3_rate", frmSaveAs::kMP3, "mp3", [](frmSaveAs& f) { Select(f.cboFrequency[7], "22 kHz"); }, Rate(22050)},
    {"mp3_bitrate", frmSaveAs::kMP3, "mp3", [](frmSaveAs& f) { Select(f.cboMP3BitRate, "64"); }, Kbps(64)},
    {"mp3_mono", frmSaveAs::kMP3, "mp3", [](frmSaveAs& f) { f.chkStereo[8]->setChecked(false); }, Channels(1)},
    // "MP3 Ex", "Frequency"
    {"mp3ex_rate", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboFrequency[8], "32 kHz"); }, Rate(32000)},
    {"mp3ex_highpass", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExHighPassFreq, "6 kHz"); },
     Differs()},
    {"mp3ex_highpass_width", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExHighPassWidth, "6 kHz"); },
     Differs(), [](frmSaveAs& f) { Select(f.cboMP3ExHighPassFreq, "6 kHz"); }},
    {"mp3ex_lowpass", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExLowPassFreq, "6 kHz"); }, Differs()},
    {"mp3ex_lowpass_width", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExLowPassWidth, "6 kHz"); },
     Differs(), [](frmSaveAs& f) { Select(f.cboMP3ExLowPassFreq, "8 kHz"); }},
    {"mp3ex_ath", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExATH, "3"); }, Differs(),
     [](frmSaveAs& f) { Select(f.cboMP3ExLameMethod, "None"); }},
    // "Bit Stream"
    {"mp3ex_abr_rate", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExABRVBR, "64"); }, Kbps(64, 0.2),
     [](frmSaveAs& f) { Select(f.cboMP3ExLameMethod, "ABR"); }},
    {"mp3ex_cbr_rate", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExBitRate, "96"); }, Kbps(96),
     [](frmSaveAs& f) { Select(f.cboMP3ExLameMethod, "None"); }},
    {"mp3ex_vbr_min", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExVBitRate, "32"); }, Differs()},
    {"mp3ex_method_none", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExLameMethod, "None"); },
     Kbps(192)},
    {"mp3ex_method_old", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExLameMethod, "Old"); }, Differs()},
    {"mp3ex_method_abr", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExLameMethod, "ABR"); },
     Kbps(128, 0.2)},
    {"mp3ex_no_reservoir", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { f.chkBitReservoir->setChecked(false); },
     Differs()},
    {"mp3ex_block_type_cbr", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { f.chkBlockTypeControl->setChecked(true); },
     Differs(), [](frmSaveAs& f) { Select(f.cboMP3ExLameMethod, "None"), Select(f.cboStereoType, "Dual Channel"); }},
    {"mp3ex_block_type_vbr", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { f.chkBlockTypeControl->setChecked(true); },
     Differs(), [](frmSaveAs& f) { Select(f.cboStereoType, "Dual Channel"); }},
    {"mp3ex_no_vbr_header", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { f.chkWriteHeader->setChecked(false); },
     [](const Written& base, const Written& got) { EXPECT_LT(got.size, base.size); }},
    // "Other"
    {"mp3ex_emphasis", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExEmphasis, "CITT J.17"); },
     Differs()},
    {"mp3ex_encoder_quality", frmSaveAs::kMP3Ex, "mp3",
     [](frmSaveAs& f) { Select(f.cboMP3ExEncoderQuailty, "Lowest Quality, Highest Speed"); }, Differs()},
    {"mp3ex_vbr_quality", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboMP3ExVBRQual, "Best"); }, Differs()},
    {"mp3ex_mono", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { f.chkStereo[9]->setChecked(false); }, Channels(1)},
    {"mp3ex_joint", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboStereoType, "Joint Stereo"); }, Differs()},
    {"mp3ex_forced_joint", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboStereoType, "Forced Joint Stereo"); },
     Differs()},
    {"mp3ex_dual", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { Select(f.cboStereoType, "Dual Channel"); }, Differs()},
    {"mp3ex_no_short_blocks", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { f.chkShortBlocks->setChecked(false); },
     Differs()},
    {"mp3ex_iso", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { f.chkISOCompliance->setChecked(true); }, Differs()},
    {"mp3ex_enforce_min", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { f.chkEnforceMinBitRate->setChecked(true); },
     Differs()},
    {"mp3ex_no_crc", frmSaveAs::kMP3Ex, "mp3", [](frmSaveAs& f) { f.chkErrorProtection->setChecked(false); },
     Differs()},
    // "Ogg Vorbis"
    {"ogg_rate", frmSaveAs::kOggVorbis, "ogg", [](frmSaveAs& f) { Select(f.cboFrequency[9], "22 kHz"); }, Rate(22050)},
    {"ogg_mono", frmSaveAs::kOggVorbis, "ogg", [](frmSaveAs& f) { f.chkStereo[10]->setChecked(false); }, Channels(1)},
    {"ogg_nominal", frmSaveAs::kOggVorbis, "ogg", [](frmSaveAs& f) { Select(f.cboOGGNominalBR, "64"); }, Kbps(64)},
    {"ogg_min", frmSaveAs::kOggVorbis, "ogg", [](frmSaveAs& f) { Select(f.cboOGGMinBR, "112"); }, Differs()},
    {"ogg_max", frmSaveAs::kOggVorbis, "ogg", [](frmSaveAs& f) { Select(f.cboOGGMaxBR, "160"); }, Differs()},
    {"ogg_quality", frmSaveAs::kOggVorbis, "ogg", [](frmSaveAs& f) { Select(f.cboOGGQuality, "699"); },
     [](const Written& base, const Written& got) { EXPECT_GT(got.size, base.size); },
     [](frmSaveAs& f) { Select(f.cboOGGNominalBR, "0"); }},
    {"pcm_rate", frmSaveAs::kPCM, "wav", [](frmSaveAs& f) { Select(f.cboFrequency[10], "16 kHz"); }, Rate(16000)},
    {"pcm_bits", frmSaveAs::kPCM, "wav", [](frmSaveAs& f) { Select(f.cboPCDBitsPerSample, "24"); },
     [](const Written&, const Written& got) { EXPECT_EQ(got.probe.bits, 24); }},
    {"pcm_stereo", frmSaveAs::kPCM, "wav", [](frmSaveAs& f) { f.chkStereo[11]->setChecked(true); }, Channels(2)},
    {"raw_alaw", frmSaveAs::kRAW, "raw", [](frmSaveAs& f) { Select(f.cboRAWCompressionType, "ALAW"); }, SizeTimes(0.5)},
    {"raw_rate", frmSaveAs::kRAW, "raw", [](frmSaveAs& f) { Select(f.cboFrequency[11], "22 kHz"); }, SizeTimes(0.5)},
    {"raw_bits", frmSaveAs::kRAW, "raw", [](frmSaveAs& f) { Select(f.cboRAWBitsPerSample, "8"); }, SizeTimes(0.5)},
    {"raw_stereo", frmSaveAs::kRAW, "raw", [](frmSaveAs& f) { f.chkStereo[12]->setChecked(true); }, SizeTimes(2)},
    {"ulaw_rate", frmSaveAs::kULAW, "wav", [](frmSaveAs& f) { Select(f.cboFrequency[12], "8 kHz"); }, Rate(8000)},
    {"ulaw_stereo", frmSaveAs::kULAW, "wav", [](frmSaveAs& f) { f.chkStereo[13]->setChecked(true); }, Channels(2)},
    {"vox_rate", frmSaveAs::kVOX, "vox", [](frmSaveAs& f) { Select(f.cboFrequency[13], "12 kHz"); }, SizeTimes(2)},
    {"wma_profile", frmSaveAs::kWMA, "wma", [](frmSaveAs& f) { f.cboWMA->setCurrentIndex(1); }, Kbps(160)},
};

// GoogleTest accepts only letters, digits and underscores here and wants each name once, so a new
// row needs a fresh name in that form.
std::string OptionName(const ::testing::TestParamInfo<OptionRow>& info) { return info.param.name; }

class SaveOptionsTakeEffect : public SaveCmdsFixture, public ::testing::WithParamInterface<OptionRow> {
 protected:
  // Writes the document on the row's page through Save (custom).
  Written SaveOnPage(const QString& name, const std::function<void(frmSaveAs&)>& base,
                     const std::function<void(frmSaveAs&)>& option) {
    const OptionRow& row = GetParam();
    // chosen stays set after the call, and the test uses it to find the file just written.
    chosen = Path(name + QLatin1Char('.') + QLatin1String(row.ending));
    // The lambda refers to this call's arguments, so it has to run while mnuConvert_Click below is
    // still working. The order inside matters: page first, then base, then option, because the
    // option may have an effect only once base has made its choices.
    AnswerSaveAs([&](frmSaveAs& f) {
      f.SSTab1->setCurrentIndex(row.page);
      if (base) base(f);
      if (option) option(f);
    });
    w->Documents().mnuConvert_Click();
    // The text after << is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    Written out;
    // QFileInfo reports 0 for a file that does not exist.
    out.size = QFileInfo(chosen).size();
    const QString e = QLatin1String(row.ending);
    // The "g72" prefix takes in g721, g723 and g726. Together with raw and vox these carry no
    // header, so their probe stays default and their rows must check size or bytes, not rate,
    // channels or bit rate.
    if (e != QLatin1String("raw") && e != QLatin1String("vox") && !e.startsWith(QLatin1String("g72"))) {
      EXPECT_TRUE(audiocheck::ProbeFile(chosen.toStdString(), &out.probe));
    }
    return out;
  }
};

// Saves the same source twice, once with the row's base alone and once with the option added, and
// then compares the two files. The byte comparison applies to every row, and the row's own check
// then says in which way the file must have changed.
TEST_P(SaveOptionsTakeEffect, TheFileChangesAsTheOptionSays) {
  const OptionRow& row = GetParam();
  // Two tones with a click every 100 ms, so that block switching has something to do, then
  // 100 ms of near-silence (where the hearing threshold decides) and 100 ms of silence (where
  // only an enforced minimum bit rate keeps the frames large).
  Audio a = audiocheck::MakeSignal(44100, 2, 1.0);
  // Clicks start at frames 4410, 8820 and so on up to 30870, seven in all. Each lasts 64 frames,
  // about 1.5 ms, and flips sign at every frame. Index (i + k) * 2 touches the left channel alone,
  // so the clicks also make the two channels differ, which gives the stereo modes something to
  // treat differently.
  for (int64_t i = 4410; i < 35280; i += 4410)
    for (int k = 0; k < 64; ++k) a.samples[static_cast<size_t>((i + k) * 2)] += k % 2 ? 0.5f : -0.5f;
  // The signal has 44100 frames: 35280 to 39689 are scaled down to 0.0005, and 39690 to the end
  // become exact zeros. In the 16-bit source file a sample of 1.0 scaled this way is still about
  // 16 steps, so the quiet part does not vanish as a whole.
  for (int64_t i = 35280; i < a.Frames(); ++i)
    for (int c = 0; c < 2; ++c) a.samples[static_cast<size_t>(i * 2 + c)] *= i < 39690 ? 0.0005f : 0.0f;
  source = Path(QStringLiteral("source.wav"));
  ASSERT_TRUE(savecmds_test::WriteWav(source.toStdString(), a));
  ASSERT_EQ(w->AudioEditor1->OpenFile(source), ui::kEditorOk);
  // The file was opened directly in the editor, not through the Open command, so the path box is
  // filled in by hand.
  w->txtSource->setText(source);

  // The empty option makes this the reference save, holding the page's defaults plus whatever the
  // row's base sets.
  const Written base = SaveOnPage(QStringLiteral("base"), row.base, {});
  // Read now, while chosen still names the base file; the next SaveOnPage points it at the option
  // file.
  const QByteArray baseBytes = [&] {
    QFile f(chosen);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  const Written got = SaveOnPage(QStringLiteral("option"), row.base, row.option);
  QFile f(chosen);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_NE(f.readAll(), baseBytes) << "the option changed nothing in the file";
  // Runs even when the byte comparison above has failed, since EXPECT_NE does not stop the test,
  // so a failing row reports both results.
  row.check(base, got);
}

// ValuesIn copies the table, which is initialised by then because it is defined earlier in the
// same source file.
INSTANTIATE_TEST_SUITE_P(Options, SaveOptionsTakeEffect, ::testing::ValuesIn(kOptions), OptionName);

// What the encoder leaves unused under the other choices is shown disabled, with the reason.
TEST_F(SaveCmdsFixture, OptionsWithoutEffectAreShownDisabled) {
  // An empty choose leaves the form as it loads, so those cases also pin down the defaults: simple
  // stereo, a VBR method, the high-pass filter off and a nominal Ogg rate set.
  struct Case {
    const char* name;
    std::function<void(frmSaveAs&)> choose;
    std::function<QWidget*(frmSaveAs&)> control;
    bool enabled;
  };
  // Several controls appear in both states, so neither a control that is always disabled nor one
  // that is always enabled would pass. The Ogg quality counts only with no bit rate set: a nominal
  // rate of 0 enables it, and a maximum of 160 on top disables it again.
  const Case cases[] = {
      {"ogg quality with a nominal rate", {}, [](frmSaveAs& f) { return f.cboOGGQuality; }, false},
      {"ogg quality without bit rates",
       [](frmSaveAs& f) { Select(f.cboOGGNominalBR, "0"); }, [](frmSaveAs& f) { return f.cboOGGQuality; }, true},
      {"ogg quality with a maximum",
       [](frmSaveAs& f) { Select(f.cboOGGNominalBR, "0"), Select(f.cboOGGMaxBR, "160"); },
       [](frmSaveAs& f) { return f.cboOGGQuality; }, false},
      {"block type in simple stereo", {}, [](frmSaveAs& f) { return f.chkBlockTypeControl; }, false},
      {"block type in dual channel", [](frmSaveAs& f) { Select(f.cboStereoType, "Dual Channel"); },
       [](frmSaveAs& f) { return f.chkBlockTypeControl; }, true},
      {"block type without short blocks",
       [](frmSaveAs& f) { Select(f.cboStereoType, "Dual Channel"), f.chkShortBlocks->setChecked(false); },
       [](frmSaveAs& f) { return f.chkBlockTypeControl; }, false},
      {"abr rate in vbr", {}, [](frmSaveAs& f) { return f.cboMP3ExABRVBR; }, false},
      {"abr rate in abr", [](frmSaveAs& f) { Select(f.cboMP3ExLameMethod, "ABR"); },
       [](frmSaveAs& f) { return f.cboMP3ExABRVBR; }, true},
      {"vbr quality in cbr", [](frmSaveAs& f) { Select(f.cboMP3ExLameMethod, "None"); },
       [](frmSaveAs& f) { return f.cboMP3ExVBRQual; }, false},
      {"vbr minimum in abr", [](frmSaveAs& f) { Select(f.cboMP3ExLameMethod, "ABR"); },
       [](frmSaveAs& f) { return f.cboMP3ExVBitRate; }, false},
      {"ath in vbr", {}, [](frmSaveAs& f) { return f.cboMP3ExATH; }, false},
      {"high-pass width with the filter off", {}, [](frmSaveAs& f) { return f.cboMP3ExHighPassWidth; }, false},
      {"low-pass width with the filter on", [](frmSaveAs& f) { Select(f.cboMP3ExLowPassFreq, "8 kHz"); },
       [](frmSaveAs& f) { return f.cboMP3ExLowPassWidth; }, true},
  };
  // The form is loaded and unloaded for each case, so that choices made for one are not carried
  // into the next.
  for (const Case& c : cases) {
    frmSaveAs& f = ui::Load<frmSaveAs>();
    if (c.choose) c.choose(f);
    QWidget* control = c.control(f);
    EXPECT_EQ(control->isEnabled(), c.enabled) << c.name;
    // Checks both directions: a disabled control must give its reason as a tooltip, and an enabled
    // one must have none.
    EXPECT_EQ(control->toolTip().isEmpty(), c.enabled) << c.name;
    ui::Unload<frmSaveAs>();
  }
}

}  // namespace
