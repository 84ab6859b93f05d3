/*
 * Shows a tabbed save window with one page per output format, and writes the document or its
 * selection in the format of the page whose Save is clicked. The table kPages drives it:
 * BuildPages makes the controls from its fields, Form_Load fills the lists, and SavePage runs the
 * page's choose function to set the editor's output format before WriteFile passes the file type
 * to the document commands. The flags saving_ and stopAsked_ connect the Save and Cancel handlers
 * while a write is running. The format has to be set before the write starts.
 */
#include "documents/frmSaveAs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <vector>

#include "documents/DocumentCommands.h"
#include "platform/audio/codecs/LameEncoderSettings.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "platform/os/MousePointer.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/MultiRowTabBar.h"
#include "platform/ui/Twips.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"

namespace {

// Entry i must name the rate in kRateHz[i], because GetFrequency turns the selected position, not
// the text, into hertz. "22 kHz" is entry 6 and gives 22050.
const char* const kRates[] = {"96 kHz", "88 kHz", "48 kHz", "44 kHz", "32 kHz", "24 kHz",
                              "22 kHz", "16 kHz", "12 kHz", "11 kHz", "8 kHz",  "6 kHz"};
const int32_t kRateHz[] = {96000, 88200, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 6000};

// These are read back by text through Number, so the order is free but each entry must be a plain
// whole number. ShowOggRule takes "0" as no bit rate set.
const char* const kBitRates[] = {"350", "320", "256", "224", "192", "160", "128", "112", "96", "80",
                                 "64",  "56",  "48",  "40",  "32",  "24",  "16",  "8",   "0"};
// Sorted as text, with "0" last. FillTexts selects by text, so a new order needs no change in
// Form_Load.
const char* const kTextOrderedBitRates[] = {"112", "128", "16", "160", "192", "224", "24", "256", "32",
                                            "320", "350", "40", "48", "56",  "64",  "8",  "96",  "0"};
const char* const kBits[] = {"2", "3", "4", "5", "8", "16", "24", "32"};

// Selects by position, so a change in the order of the items may need a new value for selected as
// well.
void Fill(QComboBox* list, std::initializer_list<const char*> items, int selected) {
  list->clear();
  for (const char* s : items) list->addItem(QString::fromUtf8(s));
  list->setCurrentIndex(selected);
}

// Selects by text instead of position. For a text that is not among the items findText gives -1,
// which leaves nothing selected, and Number then reads 0.
template <size_t N>
void FillTexts(QComboBox* list, const char* const (&items)[N], const char* selected) {
  list->clear();
  for (const char* s : items) list->addItem(QString::fromLatin1(s));
  list->setCurrentIndex(list->findText(QString::fromLatin1(selected)));
}

// The number written in the selected entry, 0 for none or for a text that is not a number.
int32_t Number(const QComboBox* list) {
  if (list->currentIndex() < 0) return 0;
  bool ok = false;
  // The whole text has to be a number: "128" gives 128, while "3 bits per sample." gives 0. That
  // is why the G723 and G726 pages go by position instead.
  const int v = list->currentText().trimmed().toInt(&ok);
  return ok ? v : 0;
}

int32_t Channels(const QCheckBox* box) { return box->isChecked() ? 2 : 1; }

bool Ticked(const QCheckBox* box) { return box->isChecked(); }

QComboBox* NewList(QWidget* parent, const QString& name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(false);
  c->setMaxVisibleItems(12);
  return c;
}

QCheckBox* NewCheck(QWidget* parent, const QString& name, const char* caption, bool ticked) {
  auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
  c->setObjectName(name);
  c->setChecked(ticked);
  return c;
}

// A page laid out as rows of caption and control, with free room below.
class PageGrid {
 public:
  // The page owns the outer layout, and addLayout hands the grid to it, so a PageGrid can be a
  // short-lived local while its layouts live on. The outer layout holds the grid as item 0 and the
  // stretch as item 1; BuildPage relies on that order.
  explicit PageGrid(QWidget* page) : grid_(new QGridLayout()) {
    grid_->setHorizontalSpacing(ui::Px(120));
    grid_->setVerticalSpacing(ui::Px(60));
    outer_ = new QVBoxLayout(page);
    outer_->setContentsMargins(ui::Px(120), ui::Px(120), ui::Px(120), ui::Px(90));
    outer_->addLayout(grid_);
    outer_->addStretch(1);
    page_ = page;
  }
  // One column here is a pair of grid columns, caption then control: column 0 uses grid columns 0
  // and 1, column 1 uses 2 and 3. Row and Wide advance row_ but At does not, so mixing them on one
  // page can put two controls in the same cell.
  void Row(const char* caption, QWidget* control, int column = 0) {
    if (caption) grid_->addWidget(new QLabel(QString::fromLatin1(caption), page_), row_, column * 2);
    grid_->addWidget(control, row_, column * 2 + 1);
    ++row_;
  }
  void Wide(QWidget* control) { grid_->addWidget(control, row_++, 0, 1, 2); }
  // A control (with its caption, if any) at a given row and column.
  void At(int row, int column, const char* caption, QWidget* control) {
    if (caption) grid_->addWidget(new QLabel(QString::fromLatin1(caption), page_), row, column * 2);
    grid_->addWidget(control, row, column * 2 + 1);
  }
  QGridLayout* grid() const { return grid_; }
  QVBoxLayout* outer() const { return outer_; }

 private:
  QWidget* page_;
  QGridLayout* grid_;
  QVBoxLayout* outer_;
  int row_ = 0;
};

// ---- The pages

// One control of a page: a list with its caption, or a check box or a text.
struct Field {
  // The kind decides which members PlaceFields reads. Rate and Stereo go by index, List and Check
  // need name and their member pointer, and Note uses only caption and name. A List without its
  // pointer would write through a null member pointer.
  enum Kind { Rate, Stereo, List, Check, Note } kind;
  const char* caption;  // beside a list; the text of a check box or a note
  const char* name = nullptr;  // object name (rate lists and Stereo boxes are named by index)
  QComboBox* frmSaveAs::*list = nullptr;
  QCheckBox* frmSaveAs::*check = nullptr;
  int index = 0;  // Rate: cboFrequency(index); Stereo: chkStereo(index)
  bool ticked = false;
  // Where: -1 takes the next row, a check box or text then across both columns.
  int row = -1, column = 0;
};

// These helpers fill Field by position, index being the sixth member and ticked the seventh. A
// member added before those two would shift the values, so add new ones at the end.
Field RateList(int index, const char* caption = "Frequency:") { return {Field::Rate, caption, nullptr, nullptr, nullptr, index}; }
Field StereoBox(int index, bool ticked) { return {Field::Stereo, "Stereo", nullptr, nullptr, nullptr, index, ticked}; }
Field ListOf(const char* caption, QComboBox* frmSaveAs::*list, const char* name) {
  return {Field::List, caption, name, list};
}
Field CheckBox(const char* caption, QCheckBox* frmSaveAs::*check, const char* name, bool ticked) {
  return {Field::Check, caption, name, nullptr, check, 0, ticked};
}
// Works on a copy of the field and returns it with a fixed cell, which makes PlaceFields use the
// grid's At instead of the next free row.
Field At(Field f, int row, int column) {
  f.row = row;
  f.column = column;
  return f;
}

// Sets the output format from the page's controls; false when nothing is to be written.
using Chooser = bool (*)(frmSaveAs&, ui::IEditorOutputFormat&);

// The position in kPages is the page number used throughout: for the tab, the description label,
// the Save and Cancel buttons and SavePage. Moving an entry means that kADPCM and kMP3Ex must
// still point at their pages.
struct FormatPage {
  const char* tab;
  const char* description;
  std::vector<Field> fields;
  int32_t fileType;
  Chooser choose;
  bool widestLastColumn = false;  // the last column takes the page's width
};

// An inner page has no file type or choose function of its own. The save of the "MP3 Ex" page
// reads the controls of all its inner pages together.
struct InnerPage {
  const char* caption;
  std::vector<Field> fields;
};

int32_t Rate(const frmSaveAs& f, int list) { return frmSaveAs::GetFrequency(f.cboFrequency[list]->currentIndex()); }

// Rounds to whole kilohertz: 22050 gives 22, 88200 gives 88 and 11025 gives 11. Nothing selected
// gives 0.
int32_t Khz(const QComboBox* list) {
  return static_cast<int32_t>(std::lround(frmSaveAs::GetFrequency(list->currentIndex()) / 1000.0));
}

// The encoder settings of the "MP3 Ex" page, in the order the page sets them.
audio::LameEncoderSettings Mp3ExSettings(const frmSaveAs& f) {
  audio::LameEncoderSettings s;
  // The method is the list position less one: "None" gives -1, "Default" 0, "Old" 1, "New" 2,
  // "MTRH" 3 and "ABR" 4. The order of that list in Form_Load is therefore part of the setting.
  const int method = f.cboMP3ExLameMethod->currentIndex() - 1;
  s.Bitrate = Number(f.cboMP3ExBitRate);
  s.SampleRate = Rate(f, 8);
  s.VbrBitrate = Number(f.cboMP3ExVBitRate);
  s.VbrMethod = method;
  s.AbrBitrate = Number(f.cboMP3ExABRVBR);
  s.AthType = Number(f.cboMP3ExATH);
  s.BitReservoir = Ticked(f.chkBitReservoir);
  s.BlockTypeControl = Ticked(f.chkBlockTypeControl);
  s.Channels = Channels(f.chkStereo[9]);
  s.Emphasis = f.cboMP3ExEmphasis->currentIndex() + 1;
  s.EncoderQuality = f.cboMP3ExEncoderQuailty->currentIndex();
  s.ErrorProtection = Ticked(f.chkErrorProtection);
  s.HighPassFrequency = Khz(f.cboMP3ExHighPassFreq);
  s.HighPassWidth = Khz(f.cboMP3ExHighPassWidth);
  s.LowPassFrequency = frmSaveAs::GetFrequency(f.cboMP3ExLowPassFreq->currentIndex());
  s.LowPassWidth = frmSaveAs::GetFrequency(f.cboMP3ExLowPassWidth->currentIndex());
  s.ShortBlocks = Ticked(f.chkShortBlocks);
  s.IsoCompliance = Ticked(f.chkISOCompliance);
  s.EnforceMinBitrate = Ticked(f.chkEnforceMinBitRate);
  s.StereoMode = f.cboStereoType->currentIndex() + 1;  // none selected: 0
  s.VbrMethod = method;
  s.VbrQuality = f.cboMP3ExVBRQual->currentIndex();
  s.VbrHeader = Ticked(f.chkWriteHeader);
  return s;
}

// Every page in tab order: its tab, its description, its controls, and its save (the
// output-format setter from its controls and the file type it writes).
const FormatPage kPages[frmSaveAs::kPageCount] = {
    {"ADPCM", "Intel/DVI Adaptive Differential Pulse Code Modulation Format Sound",
     {RateList(0), StereoBox(0, true)}, audio::kTypeWav,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       // Rate lists and Stereo boxes are numbered separately. They agree at 0 here, but the MP2
       // page pairs list 6 with box 7, so each choose function must use the indexes its own field
       // list creates; some Stereo indexes have no box at all.
       of.SetAdpcm(Rate(f, 0), Channels(f.chkStereo[0]));
       return true;
     }},
    {"ALAW", "European Telephony, Sun, CCITT", {RateList(1), StereoBox(1, false)}, audio::kTypeWav,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       of.SetALaw(Rate(f, 1), Channels(f.chkStereo[1]));
       return true;
     }},
    {"DSP", "Dynamic Studio Professional Module", {{Field::Note, "There are no DSP parameters to be set.", "lblDSP"}},
     audio::kTypeWav,
     [](frmSaveAs&, ui::IEditorOutputFormat& of) {
       of.SetDsp();
       return true;
     }},
    {"G721", "Raw CCITT G.721 1bit ADPCM ", {RateList(2)}, audio::kTypeG721,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       of.SetG721(Rate(f, 2));
       return true;
     }},
    {"G723", "Raw CCITT G.723 3 or 5bit ADPCM",
     {RateList(3), ListOf("Bits per Sample:", &frmSaveAs::cboG723BPS, "cboG723BPS")}, audio::kTypeG723,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       // Only the second entry means 5 bits; the first, or nothing selected, gives 3.
       of.SetG723(Rate(f, 3), f.cboG723BPS->currentIndex() == 1 ? 5 : 3);
       return true;
     }},
    {"G726", "Raw CCITT/ITU G.726 2, 3, 4 or 5bit ADPCM",
     {RateList(4), ListOf("Bits per Sample:", &frmSaveAs::cboG726BPS, "cboG726BPS")}, audio::kTypeG726,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       const int i = f.cboG726BPS->currentIndex();
       // The entries run from 2 to 5 bits, so position 2 gives 4. Nothing selected is position -1,
       // which falls outside the range and also gives 4.
       of.SetG726(Rate(f, 4), i >= 0 && i <= 3 ? i + 2 : 4);
       return true;
     }},
    {"GSM", "GSM 6.10 prI-ETS 300 036 13kbit/s", {RateList(5)}, audio::kTypeWav,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       of.SetGsm(Rate(f, 5));
       return true;
     }},
    {"MP2", "Moving Pictures Experts Group - MPEG-1 Layer II Audio Stream",
     {RateList(6), ListOf("Bit Rate:", &frmSaveAs::cboMP2BitRate, "cboMP2BitRate"), StereoBox(7, true),
      CheckBox("Joint Stereo", &frmSaveAs::chkJointStereo, "chkJointStereo", false)},
     audio::kTypeMp2,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       const int32_t rate = Rate(f, 6), bitrate = Number(f.cboMP2BitRate);
       // Joint Stereo wins over Stereo: with both ticked the mode is 3, with Stereo alone 2, with
       // neither 1.
       const int32_t mode = Ticked(f.chkJointStereo) ? 3 : Ticked(f.chkStereo[7]) ? 2 : 1;
       // The check names the layer: the control's own check follows the last MPEG setter,
       // which has not been called yet for this save.
       if (audio::OutputFormat::CheckMpeg(rate, bitrate, mode, audio::MpegLayer::Layer2)) of.SetMp2(rate, bitrate, mode);
       return true;
     }},
    {"MP3", "Moving Pictures Experts Group - MPEG-1 Layer III Audio Stream",
     {RateList(7), ListOf("Bit Rate:", &frmSaveAs::cboMP3BitRate, "cboMP3BitRate"), StereoBox(8, true)},
     audio::kTypeMp3,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       const int32_t rate = Rate(f, 7), bitrate = Number(f.cboMP3BitRate), channels = Channels(f.chkStereo[8]);
       if (audio::OutputFormat::CheckMpeg(rate, bitrate, channels, audio::MpegLayer::Layer3)) {
         of.SetMp3(rate, bitrate, channels);
       } else {
         os::MsgBox(QStringLiteral("Error: The codec doesn't support these parameters, saving with defaults."),
                    os::vbOKOnly);
       }
       return true;
     }},
    {"MP3 Ex", "Lame Encoding", {}, audio::kTypeWav,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       // The field list above is empty because BuildPage makes this page's controls from
       // kMp3ExPages. They have to exist before this runs, as Mp3ExSettings reads them without a
       // null check.
       of.SetMp3Ex(Mp3ExSettings(f));
       return true;
     }},
    {"Ogg Vorbis", "Ogg Vorbis audio file open-source music encoder",
     {RateList(9, "Frequency"), ListOf("Nominal Bitrate", &frmSaveAs::cboOGGNominalBR, "cboOGGNominalBR"),
      ListOf("Min Bitrate", &frmSaveAs::cboOGGMinBR, "cboOGGMinBR"),
      ListOf("Max Bitrate", &frmSaveAs::cboOGGMaxBR, "cboOGGMaxBR"),
      ListOf("Quality", &frmSaveAs::cboOGGQuality, "cboOGGQuality"), StereoBox(10, true)},
     audio::kTypeOgg,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       const int32_t rate = Rate(f, 9), channels = Channels(f.chkStereo[10]);
       const int32_t nominal = Number(f.cboOGGNominalBR), min = Number(f.cboOGGMinBR), max = Number(f.cboOGGMaxBR);
       if (of.CheckOgg(rate, channels, nominal, min, max)) {
         of.SetOgg(rate, channels, nominal, min, max, f.cboOGGQuality->currentIndex() - 1);
         return true;
       }
       // No: nothing is written; the window stays for other parameters.
       return os::MsgBox(QStringLiteral("The file cannot be saved using the selected parameters.\r\n"
                                        "Do you want to use the codec's default parameters?"),
                         os::vbYesNo) == os::vbYes;
     }},
    {"PCM", "Raw Pulse Code Modulation data generic audio file",
     {RateList(10, "Frequency"), ListOf("Bits per Sample", &frmSaveAs::cboPCDBitsPerSample, "cboPCDBitsPerSample"),
      StereoBox(11, false)},
     audio::kTypeWav,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       of.SetPcm(Rate(f, 10), Channels(f.chkStereo[11]), Number(f.cboPCDBitsPerSample));
       return true;
     }},
    {"RAW", "PCM Signed Raw Sound File (Not Real Networks RA or RAW)",
     {ListOf("Compression Type:", &frmSaveAs::cboRAWCompressionType, "cboRAWCompressionType"), RateList(11),
      ListOf("Bits per Sample:", &frmSaveAs::cboRAWBitsPerSample, "cboRAWBitsPerSample"), StereoBox(12, false)},
     audio::kTypeRaw,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       // Encodings count from 1, so "PCM" at position 0 passes 1 and "ULAW" at position 2 passes
       // 3. The order of the list filled in Form_Load must stay in step with these numbers.
       of.SetRaw(f.cboRAWCompressionType->currentIndex() + 1, Rate(f, 11), Channels(f.chkStereo[12]),
                 Number(f.cboRAWBitsPerSample));
       return true;
     }},
    {"ULAW", "CCITT-ratified audio encoding for telephone compression. AKA mu-law.",
     {RateList(12), StereoBox(13, false)}, audio::kTypeWav,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       of.SetRaw(audio::kRawULaw, Rate(f, 12), Channels(f.chkStereo[13]), 16);
       return true;
     }},
    {"VOX", "Dialogic Vox ADPCM File", {RateList(13)}, audio::kTypeVox,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       of.SetVox(Rate(f, 13));
       return true;
     }},
    {"WMA", "Windows Media Audio", {ListOf("Windows Media Profiles", &frmSaveAs::cboWMA, "cboWMA")}, audio::kTypeWma,
     [](frmSaveAs& f, ui::IEditorOutputFormat& of) {
       // FillWMAProfiles lists the profiles from number 1 without gaps, so position plus one is
       // the profile number again. An empty list has position -1 and passes 0.
       of.SetWma(f.cboWMA->currentIndex() + 1);
       return true;
     },
     true},
};

// The inner pages of "MP3 Ex", with their controls in the order they take the keyboard focus.
const InnerPage kMp3ExPages[] = {
    {"Frequency",
     {At(RateList(8), 0, 0), At(ListOf("High Pass Freq:", &frmSaveAs::cboMP3ExHighPassFreq, "cboMP3ExHighPassFreq"), 0, 1),
      At(ListOf("High Pass Width:", &frmSaveAs::cboMP3ExHighPassWidth, "cboMP3ExHighPassWidth"), 1, 1),
      At(ListOf("Low Pass Freq:", &frmSaveAs::cboMP3ExLowPassFreq, "cboMP3ExLowPassFreq"), 2, 1),
      At(ListOf("Low Pass Width:", &frmSaveAs::cboMP3ExLowPassWidth, "cboMP3ExLowPassWidth"), 3, 1),
      At(ListOf("ATH", &frmSaveAs::cboMP3ExATH, "cboMP3ExATH"), 1, 0)}},
    {"Bit Stream",
     {At(ListOf("ABR/VBR bitrate", &frmSaveAs::cboMP3ExABRVBR, "cboMP3ExABRVBR"), 0, 0),
      At(ListOf("Bit Rate", &frmSaveAs::cboMP3ExBitRate, "cboMP3ExBitRate"), 1, 0),
      At(ListOf("VBR Bit Rate", &frmSaveAs::cboMP3ExVBitRate, "cboMP3ExVBitRate"), 2, 0),
      At(ListOf("VBR Lame Method", &frmSaveAs::cboMP3ExLameMethod, "cboMP3ExLameMethod"), 3, 0),
      At(CheckBox("Bit Reservoir ", &frmSaveAs::chkBitReservoir, "chkBitReservoir", true), 0, 1),
      At(CheckBox("Block type control ", &frmSaveAs::chkBlockTypeControl, "chkBlockTypeControl", false), 1, 1),
      At(CheckBox("VBR Header", &frmSaveAs::chkWriteHeader, "chkWriteHeader", true), 2, 1)}},
    {"Other",
     {At(ListOf("Emphasis ", &frmSaveAs::cboMP3ExEmphasis, "cboMP3ExEmphasis"), 0, 0),
      At(ListOf("Encoder Quality", &frmSaveAs::cboMP3ExEncoderQuailty, "cboMP3ExEncoderQuailty"), 1, 0),
      At(ListOf("VBR Quality", &frmSaveAs::cboMP3ExVBRQual, "cboMP3ExVBRQual"), 2, 0),
      At(ListOf("type", &frmSaveAs::cboStereoType, "cboStereoType"), 3, 0), At(StereoBox(9, true), 0, 1),
      At(CheckBox("Short blocks", &frmSaveAs::chkShortBlocks, "chkShortBlocks", true), 1, 1),
      At(CheckBox("Enforce ISO MPEG ", &frmSaveAs::chkISOCompliance, "chkISOCompliance", false), 2, 1),
      At(CheckBox("Enforce Min Bitrate", &frmSaveAs::chkEnforceMinBitRate, "chkEnforceMinBitRate", false), 3, 1),
      At(CheckBox("Error Protection", &frmSaveAs::chkErrorProtection, "chkErrorProtection", true), 4, 1)}},
};

// Makes a page's controls and lays them out.
void PlaceFields(frmSaveAs& f, QWidget* page, PageGrid& g, const std::vector<Field>& fields) {
  // Each control is stored in the form's own member as it is made, so the choose functions and
  // Form_Load can reach it later. Qt creates the keyboard focus order from the order of creation,
  // so the order of the fields matters as well.
  for (const Field& x : fields) {
    QWidget* control = nullptr;
    switch (x.kind) {
      case Field::Rate:
        control = f.cboFrequency[x.index] = NewList(page, QStringLiteral("cboFrequency(%1)").arg(x.index));
        break;
      case Field::Stereo:
        control = f.chkStereo[x.index] = NewCheck(page, QStringLiteral("chkStereo(%1)").arg(x.index), x.caption, x.ticked);
        break;
      case Field::List: control = f.*x.list = NewList(page, QString::fromLatin1(x.name)); break;
      case Field::Check: control = f.*x.check = NewCheck(page, QString::fromLatin1(x.name), x.caption, x.ticked); break;
      case Field::Note:
        control = new QLabel(QString::fromLatin1(x.caption), page);
        control->setObjectName(QString::fromLatin1(x.name));
        break;
    }
    // Only lists get a label beside them. A check box or a note already shows the caption as its
    // own text, so passing it on would print it twice.
    const bool captioned = x.kind == Field::Rate || x.kind == Field::List;
    if (x.row >= 0) g.At(x.row, x.column, captioned ? x.caption : nullptr, control);
    else if (captioned) g.Row(x.caption, control);
    else g.Wide(control);
  }
}

}  // namespace

frmSaveAs::frmSaveAs() {
  setObjectName(QStringLiteral("frmSaveAs"));
  setWindowTitle(QStringLiteral("Save File"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, ui::Px(60));
  root->setSpacing(ui::Px(45));

  auto* strip = new QWidget(this);
  strip->setObjectName(QStringLiteral("picFileName"));
  auto* stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(ui::Px(90), ui::Px(60), ui::Px(90), 0);
  lblFileName = new QLabel(QStringLiteral("File Name"), strip);
  lblFileName->setObjectName(QStringLiteral("lblFileName"));
  txtSaveFileName = new QLineEdit(strip);
  txtSaveFileName->setObjectName(QStringLiteral("txtSaveFileName"));
  txtSaveFileName->setFrame(false);
  txtSaveFileName->setReadOnly(true);
  txtSaveFileName->setBackgroundRole(QPalette::Button);
  {
    QPalette p = txtSaveFileName->palette();
    // A line edit paints its background with the Base colour, so the button colour is copied there
    // to make the read-only name blend into the strip around it.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    txtSaveFileName->setPalette(p);
  }
  stripLayout->addWidget(lblFileName);
  stripLayout->addWidget(txtSaveFileName, 1);
  root->addWidget(strip);

  lblDescription = new QLabel(this);
  lblDescription->setObjectName(QStringLiteral("lblDescription"));
  lblDescription->setAlignment(Qt::AlignCenter);
  lblDescription->setWordWrap(true);
  lblDescription->setMinimumHeight(ui::Px(400));
  root->addWidget(lblDescription);
  // The progress of a save, shown over the description line while a page writes its file.
  prgSave = new QProgressBar(this);
  prgSave->setObjectName(QStringLiteral("prgSave"));
  prgSave->setRange(0, 100);
  // The bar belongs to no layout, so it keeps no useful place by itself. cmdSave_Click gives it a
  // geometry over the description line each time before showing it.
  prgSave->hide();

  // These labels are never shown; they hold the description of each page, and SSTab1_Click copies
  // the text of the current one into lblDescription.
  for (int i = 0; i < kPageCount; ++i) {
    Label1[i] = new QLabel(QString::fromLatin1(kPages[i].description), this);
    Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    Label1[i]->hide();
  }

  SSTab1 = new ui::MultiRowTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  SSTab1->setTabsPerRow(4);
  root->addWidget(SSTab1, 1);
  BuildPages();
  // The page control holds its tallest page (the "MP3 Ex" page with its inner page control)
  // under its rows of tabs, at the font in force.
  int tallest = 0;
  // The pages must be built by now, since their size hints are measured here. The minimum height
  // is then the rows of tabs at the design width, plus the tallest page, plus 4 pixels.
  for (int i = 0; i < kPageCount; ++i) tallest = std::max(tallest, SSTab1->widget(i)->sizeHint().height());
  SSTab1->setMinimumHeight(SSTab1->tabBar()->heightForWidth(ui::Px(6930)) + tallest + 4);
  // Connected after BuildPages, so the change of the current tab caused by adding the first page
  // does not reach SSTab1_Click. Form_Load calls it once to show the first description. The
  // connections below also need the controls that BuildPages creates.
  connect(SSTab1, &ui::MultiRowTabWidget::currentChanged, this, [this](int) { SSTab1_Click(); });
  for (QComboBox* c : {cboOGGNominalBR, cboOGGMinBR, cboOGGMaxBR})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { ShowOggRule(); });
  for (QComboBox* c : {cboMP3ExLameMethod, cboStereoType, cboFrequency[8], cboMP3ExHighPassFreq, cboMP3ExLowPassFreq})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { ShowMp3ExRules(); });
  for (QCheckBox* c : {chkStereo[9], chkShortBlocks})
    connect(c, &QCheckBox::toggled, this, [this] { ShowMp3ExRules(); });

  ui::ResizeTwips(this, 6930, 5220);
}

void frmSaveAs::BuildPages() {
  for (int i = 0; i < kPageCount; ++i) {
    QWidget* page = BuildPage(i);
    page->setObjectName(QStringLiteral("Page(%1)").arg(i));
    // The page's own Save and Cancel, bottom right.
    cmdSave[i] = new QPushButton(QStringLiteral("Save"), page);
    cmdSave[i]->setObjectName(QStringLiteral("cmdSave(%1)").arg(i));
    cmdCancel[i] = new QPushButton(QStringLiteral("Cancel"), page);
    cmdCancel[i]->setObjectName(QStringLiteral("cmdCancel(%1)").arg(i));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then click
    // one of them. Turning this off keeps Enter in a list from starting a save or closing the
    // window.
    cmdSave[i]->setAutoDefault(false);
    cmdCancel[i]->setAutoDefault(false);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(cmdSave[i]);
    buttons->addWidget(cmdCancel[i]);
    // The cast holds because PageGrid sets a QVBoxLayout on every page. Adding the buttons after
    // BuildPage puts them below the rows, the free room and, on "MP3 Ex", the inner page control.
    static_cast<QVBoxLayout*>(page->layout())->addLayout(buttons);
    // i is captured by value, so each button keeps the number of its own page after the loop has
    // moved on.
    connect(cmdSave[i], &QPushButton::clicked, this, [this, i] { cmdSave_Click(i); });
    connect(cmdCancel[i], &QPushButton::clicked, this, [this, i] { cmdCancel_Click(i); });
    SSTab1->addTab(page, QString::fromLatin1(kPages[i].tab));
  }
}

QWidget* frmSaveAs::BuildPage(int index) {
  const FormatPage& spec = kPages[index];
  auto* page = new QWidget();
  PageGrid g(page);
  PlaceFields(*this, page, g, spec.fields);
  // Grid column 1 holds the control beside the caption, so the one list of such a page takes all
  // the spare width.
  if (spec.widestLastColumn) g.grid()->setColumnStretch(1, 1);
  if (index != kMP3Ex) return page;
  // "MP3 Ex" holds an inner page control with three pages of its own.
  SSTab2 = new ui::MultiRowTabWidget(page);
  SSTab2->setObjectName(QStringLiteral("SSTab2"));
  SSTab2->setTabsPerRow(3);
  // Tracks the tallest inner page. Its height, one row of tabs and a margin make the minimum
  // height below, which in turn enters the size hint that the constructor measures.
  int needed = 0;
  for (const InnerPage& inner : kMp3ExPages) {
    auto* p = new QWidget();
    PageGrid grid(p);
    PlaceFields(*this, p, grid, inner.fields);
    SSTab2->addTab(p, QString::fromLatin1(inner.caption));
    needed = std::max(needed, p->sizeHint().height());
  }
  // The inner page control takes the page's free room, and at least what its pages need.
  SSTab2->setMinimumHeight(needed + SSTab2->tabBar()->rowHeight() + ui::Px(120));
  SSTab2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Item 0 is the grid and item 1 the stretch. takeAt hands over ownership, hence the delete. Left
  // in place, the stretch would compete with the inner page control for the free room.
  delete g.outer()->takeAt(1);  // the free room below the rows
  g.outer()->addWidget(SSTab2, 1);
  return page;
}

void frmSaveAs::Form_Load() {
  os::SetScreenMousePointer(os::vbHourglass);
  // The size is fixed at the larger of the design size and what the layout asks for, so a bigger
  // font does not cut off controls. The height also takes in the difference between the actual and
  // the design caption height.
  setFixedHeight(std::max(ui::Px(5220 + lCaptionHeight - lDesignCaptionHeight), sizeHint().height()));
  setFixedWidth(std::max(ui::Px(6930), sizeHint().width()));
  // Every rate list starts at entry 3, 44 kHz, and the lines below move those that differ, so they
  // have to come after this loop. Each element must have been made by a RateList field, or a null
  // pointer is used here.
  for (QComboBox* list : cboFrequency) FillFrequencyList(list, 3);
  SetG726Defaults();
  // Rates and switches of the pages "ADPCM" to "MP3".
  cboFrequency[0]->setCurrentIndex(3);
  cboFrequency[1]->setCurrentIndex(10);
  cboFrequency[2]->setCurrentIndex(10);
  cboFrequency[3]->setCurrentIndex(10);
  cboFrequency[5]->setCurrentIndex(10);
  cboFrequency[6]->setCurrentIndex(3);
  cboFrequency[7]->setCurrentIndex(3);
  chkStereo[0]->setChecked(true);
  chkStereo[1]->setChecked(false);
  chkStereo[8]->setChecked(true);
  Fill(cboG723BPS, {"3 bits per sample.", "5 bits per sample."}, 0);
  FillTexts(cboMP2BitRate, kBitRates, "128");
  FillTexts(cboMP3BitRate, kBitRates, "128");
  // "MP3 Ex"
  FillFrequencyList(cboMP3ExHighPassFreq, 3);
  // At the start the high-pass frequency is 44100 and the low-pass 96000. Both lie above half of
  // the 44100 MP3 rate, so ShowMp3ExRules disables both width lists.
  FillFrequencyList(cboMP3ExHighPassWidth, 0);
  FillFrequencyList(cboMP3ExLowPassFreq, 0);
  FillFrequencyList(cboMP3ExLowPassWidth, 0);
  Fill(cboMP3ExATH, {"1", "2", "3", "4"}, 0);
  FillTexts(cboMP3ExABRVBR, kBitRates, "128");
  FillTexts(cboMP3ExBitRate, kTextOrderedBitRates, "192");
  FillTexts(cboMP3ExVBitRate, kTextOrderedBitRates, "128");
  // ShowMp3ExRules compares the texts "None" and "ABR", while Mp3ExSettings uses the position.
  // Renaming or reordering these entries means changing those places too.
  Fill(cboMP3ExLameMethod, {"None", "Default", "Old", "New", "MTRH", "ABR"}, 1);
  Fill(cboMP3ExEmphasis, {"None", "0/15 microseconds", "CITT J.17"}, 0);
  Fill(cboMP3ExEncoderQuailty,
       {"Highest Quality, Slowest Speed", "Quality 8, Speed 1", "Quality 7, Speed 2", "Quality 6, Speed 3",
        "Quality 5, Speed 4", "Quality 4, Speed 5", "Quality 3, Speed 6", "Quality 2, Speed 7", "Quality 1, Speed 8",
        "Lowest Quality, Highest Speed"},
       4);
  Fill(cboMP3ExVBRQual, {"Best", "1", "2", "3", "4", "5", "6", "7", "Worst"}, 4);
  Fill(cboStereoType, {"Simply", "Joint Stereo", "Forced Joint Stereo", "Dual Channel"}, 0);
  // Filling the lists has already run this through their change signals, but while some lists were
  // still empty. This call sets the final state from the complete set.
  ShowMp3ExRules();
  // "Ogg Vorbis"
  FillTexts(cboOGGNominalBR, kBitRates, "128");
  FillTexts(cboOGGMinBR, kBitRates, "0");
  FillTexts(cboOGGMaxBR, kBitRates, "0");
  {
    QStringList q;
    q.reserve(1001);
    q << QStringLiteral("Best Quality, Worst Speed");
    // With the first text at position 0, the number n stands at position n, and the last text
    // brings the list to 1001 entries.
    for (int n = 1; n <= 999; ++n) q << QString::number(n);
    q << QStringLiteral("Worst Quality, Best Speed");
    cboOGGQuality->clear();
    cboOGGQuality->addItems(q);
    cboOGGQuality->setCurrentIndex(400);  // "400"
  }
  ShowOggRule();
  // "PCM", "RAW", "ULAW", "VOX"
  FillTexts(cboPCDBitsPerSample, kBits, "16");
  Fill(cboRAWCompressionType, {"PCM", "ALAW", "ULAW", "GSM", "IMA ADPCM", "MS ADPCM"}, 0);
  FillTexts(cboRAWBitsPerSample, kBits, "16");
  // Position 11 is the last rate, 6 kHz.
  cboFrequency[12]->setCurrentIndex(11);
  cboFrequency[13]->setCurrentIndex(11);
  FillWMAProfiles();
  // Top edge at the main window's, centred across the screen.
  const double left = (ui::ScreenWidthTwips() - ui::Twips(width())) / 2;
  double top = 0;
  if (app::FrameServices* frame = app::Frame()) top = ui::Twips(frame->Window()->y());
  move(ui::Px(left), ui::Px(top));
  SSTab2->setCurrentIndex(0);
  // Called directly because the current tab may not have changed, in which case no signal comes to
  // fill the description.
  SSTab1_Click();
  // Closing the window in any way other than a completed save leaves this true; cmdSave_Click is
  // the place that clears it.
  bDialogCancelled = true;
  os::SetScreenMousePointer(os::vbDefault);
}

void frmSaveAs::Form_QueryUnload(bool& cancel, int) {
  // The window stays while its page writes the file.
  if (saving_) cancel = true;
}

void frmSaveAs::SSTab1_Click() {
  // The position is -1 when there is no current page, and the description then stays as it is.
  const int page = SSTab1->currentIndex();
  if (page >= 0 && page < kPageCount) lblDescription->setText(Label1[page]->text());
}

// Clears the list first, so loading the form again does not double its entries. An entry of -1
// leaves nothing selected.
void frmSaveAs::FillFrequencyList(QComboBox* list, int entry) {
  list->clear();
  for (const char* r : kRates) list->addItem(QString::fromLatin1(r));
  list->setCurrentIndex(entry);
}

// Selects 8 kHz and 4 bits per sample. It must run after the loop in Form_Load that sets all rate
// lists to 44 kHz, or its rate would be overwritten.
void frmSaveAs::SetG726Defaults() {
  cboFrequency[4]->setCurrentIndex(10);
  Fill(cboG726BPS, {"2 bits per sample.", "3 bits per sample.", "4 bits per sample.", "5 bits per sample."}, 2);
}

void frmSaveAs::FillWMAProfiles() {
  cboWMA->clear();
  ui::AudioEditor2* ed = Editor();
  if (ed) {
    // Probing sets profile after profile: the output format is put back afterwards, so that
    // filling the list changes nothing a later save writes.
    const auto before = ed->OutputFormat()->Chosen();
    std::string previous;
    for (int n = 1; n <= 60; ++n) {
      ed->OutputFormat()->SetWma(n);
      const std::string d = ed->FileInfo()->FormatDescription();
      // An empty description, or the same one twice in a row, is taken as the end of the profiles.
      // With descriptions A, B, B the list gets two entries and the probing stops at n = 3. The
      // limit of 60 ends the loop in any case.
      if (d.empty() || d == previous) break;
      cboWMA->addItem(QString::fromStdString(d));
      previous = d;
    }
    ed->OutputFormat()->SetChosen(before);
  }
  // Without an editor or any profile the list stays empty and the selection is -1.
  cboWMA->setCurrentIndex(cboWMA->count() > 0 ? 0 : -1);
}

void frmSaveAs::ShowMp3ExRules() {
  // Controls the encoder does not use with the other choices are shown disabled, with the
  // reason in their tool tip.
  auto rule = [](QWidget* control, bool used, const char* why) {
    // A disabled control keeps its value, and Mp3ExSettings still reads it. These rules only show
    // the user what has an effect.
    control->setEnabled(used);
    control->setToolTip(used ? QString() : QString::fromLatin1(why));
  };
  const QString method = cboMP3ExLameMethod->currentText();
  // Any text other than these two counts as a VBR method, so "Default", "Old", "New" and "MTRH"
  // all enable the three VBR controls.
  const bool cbr = method == QLatin1String("None"), abr = method == QLatin1String("ABR");
  rule(cboMP3ExABRVBR, abr, "Used with the ABR method only.");
  rule(cboMP3ExVBitRate, !cbr && !abr, "Used with the VBR methods only.");
  rule(chkEnforceMinBitRate, !cbr && !abr, "Used with the VBR methods only.");
  rule(cboMP3ExVBRQual, !cbr && !abr, "Used with the VBR methods only.");
  rule(cboMP3ExATH, cbr, "Used at a constant bit rate (VBR Lame Method \"None\") only.");
  rule(chkBlockTypeControl,
       Ticked(chkStereo[9]) && Ticked(chkShortBlocks) && cboStereoType->currentText() == QLatin1String("Dual Channel"),
       "Used with short blocks in dual-channel stereo only; the other modes keep both channels alike.");
  // A filter at or above half the MP3 rate is off, and so is its width.
  const int32_t nyquist = GetFrequency(cboFrequency[8]->currentIndex()) / 2;
  // With an MP3 rate of 44100 the half is 22050: a high-pass frequency of 16000 is below it and
  // enables the width, while 22050 is not below it and disables the width. With no rate selected
  // the half is 0 and both widths are disabled.
  rule(cboMP3ExHighPassWidth, GetFrequency(cboMP3ExHighPassFreq->currentIndex()) < nyquist,
       "Used when the high-pass frequency is below half the MP3 frequency.");
  rule(cboMP3ExLowPassWidth, GetFrequency(cboMP3ExLowPassFreq->currentIndex()) < nyquist,
       "Used when the low-pass frequency is below half the MP3 frequency.");
}

void frmSaveAs::ShowOggRule() {
  // A bit rate set manages the rate; the quality applies only when all three are 0.
  const bool quality = Number(cboOGGNominalBR) == 0 && Number(cboOGGMinBR) == 0 && Number(cboOGGMaxBR) == 0;
  // With the "128" that Form_Load selects as nominal rate, the quality list starts disabled. It
  // becomes usable once the user sets that list to 0 as well.
  cboOGGQuality->setEnabled(quality);
  cboOGGQuality->setToolTip(quality ? QString()
                                    : QStringLiteral("The quality applies when Nominal, Min and Max Bitrate are all 0."));
}

// Gives 0 for a position outside the table, including the -1 of a list with nothing selected, so
// callers can pass currentIndex unchecked. Position 3 gives 44100.
int32_t frmSaveAs::GetFrequency(int entry) {
  if (entry < 0 || entry >= static_cast<int>(std::size(kRateHz))) return 0;
  return kRateHz[entry];
}

// Null when there is no frame, so each caller has to test the result before use.
ui::AudioEditor2* frmSaveAs::Editor() const {
  app::FrameServices* frame = app::Frame();
  return frame ? frame->Editor() : nullptr;
}

void frmSaveAs::cmdCancel_Click(int) {
  // During a save this runs while cmdSave_Click is still inside SavePage, so it may not close the
  // window. It records the wish and stops the engine; cmdSave_Click then closes the window once
  // the write has returned. A second click has nothing more to do.
  if (saving_) {
    if (stopAsked_) return;
    stopAsked_ = true;
    for (QPushButton* b : cmdCancel) b->setEnabled(false);
    if (ui::AudioEditor2* ed = Editor()) ed->Engine().Stop();
    return;
  }
  ui::Unload(this);
}

void frmSaveAs::cmdSave_Click(int Index) {
  // The window stays responsive during a write, so a further call could arrive before the first
  // has finished. Without an output name or an editor the click has no effect, and saving_ is not
  // yet set at that point.
  if (saving_) return;
  if (txtSaveFileName->text().isEmpty()) return;
  ui::AudioEditor2* ed = Editor();
  if (!ed) return;
  saving_ = true;
  stopAsked_ = false;
  // Taken before the write, so that the decision about bModified at the end rests on the state in
  // which the save began.
  const bool selection = ed->Data()->Selected();
  // Cancel stays: it stops the write.
  for (QPushButton* b : cmdSave) b->setEnabled(false);
  // The window keeps painting while the file is written, with the save's progress over the
  // description line.
  const QRect line = lblDescription->geometry();
  // The bar is no taller than the description line and is centred in it. Its width leaves 240
  // twips free at each side, hence the 480 taken off.
  const int height = std::min(line.height(), prgSave->sizeHint().height());
  prgSave->setGeometry(line.x() + ui::Px(240), line.y() + (line.height() - height) / 2, line.width() - ui::Px(480),
                       height);
  prgSave->setValue(0);
  prgSave->show();
  prgSave->raise();
  // The connection lasts for this save only. The clamp keeps a value outside 0 to 100 from
  // reaching the bar, since QProgressBar ignores values out of its range.
  const auto link = connect(ed, &ui::AudioEditor2::Progress, prgSave, [this](int16_t percent) {
    prgSave->setValue(std::clamp<int>(percent, 0, 100));
  });
  // The range is tested here because SavePage uses the page number as an index into kPages without
  // a check of its own.
  const bool written = Index >= 0 && Index < kPageCount && SavePage(Index);
  disconnect(link);
  prgSave->hide();
  for (QPushButton* b : cmdCancel) b->setEnabled(true);
  for (QPushButton* b : cmdSave) b->setEnabled(true);
  // Must be cleared before either Unload below, because Form_QueryUnload keeps the window open
  // while it is set. The Cancel buttons are enabled again above, as a stop request disables all of
  // them.
  saving_ = false;
  // A stopped write cancels the window: nothing was stored.
  if (stopAsked_ && !written) {
    ui::Unload(this);
    return;
  }
  // A write that failed or was declined leaves the document marked as it was and the window
  // open, so that other options can be tried or the window cancelled.
  if (!written) return;
  // Only a write of the whole document saves it; a selection leaves its changes unsaved.
  if (!selection) bModified = false;
  // Also reached when a stop was asked for but the write had already succeeded: the file exists,
  // so the window reports a save and not a cancel.
  bDialogCancelled = false;
  ui::Unload(this);
}

// Turns a status code into the full message for the user: the path, the reason, and the note that
// an existing file was kept. A status without a case of its own gets the general encoder text, so
// a new code still gives a complete message.
QString frmSaveAs::SaveFailureText(int32_t status, const QString& path) {
  QString why;
  switch (status) {
    case audio::kDiskFull: why = QStringLiteral("There is not enough free space on the disk."); break;
    case audio::kFileTooLarge:
      why = QStringLiteral("The sound is too long for this format, whose header can describe at most 4 GB. "
                           "Save it as PCM WAV, or save a shorter selection.");
      break;
    case audio::kAccessDenied: why = QStringLiteral("The folder cannot be written to (no permission, or it is read-only)."); break;
    case audio::kFileNotFound: why = QStringLiteral("The folder does not exist."); break;
    case audio::kIsFolder: why = QStringLiteral("The name is that of a folder, not a file. Save under another name."); break;
    case audio::kWriteProtected: why = QStringLiteral("The file is read-only."); break;
    case audio::kSourceChanged:
      why = QStringLiteral("Another program has changed the file the sound was read from since it was opened; "
                           "the parts not edited may now hold that program's sound. Listen to the document, "
                           "then save again to save it as it is now.");
      break;
    case audio::kReadFault:
      why = QStringLiteral("Part of the sound could not be read from the file it was opened from (its drive may have "
                           "been removed); the saved file would have had silence in its place.");
      break;
    case audio::kWorkFileName:
      why = QStringLiteral("The name is that of the editor's work file or recording file, which goes when the "
                           "program ends. Save under another name.");
      break;
    case audio::kInvalidArg: why = QStringLiteral("The encoder does not accept these parameters."); break;
    case audio::kBusy: why = QStringLiteral("The editor is busy with another operation."); break;
    case audio::kCancelled: why = QStringLiteral("Saving was stopped."); break;
    case audio::kOutOfMemory: why = QStringLiteral("There is not enough memory."); break;
    case audio::kUntrustedLink:
      why = QStringLiteral("The name is, or leads through, a link that another user made in a shared folder; it is "
                           "not followed. "
                           "Save under another name.");
      break;
    default: why = QStringLiteral("The encoder reported an error."); break;
  }
  // Both values go in with one arg call, which replaces them in a single pass. With two chained
  // calls, a path that contains "%2" would have the reason inserted into it.
  return QStringLiteral("Error: The file could not be saved.\r\n%1\r\n%2\r\n"
                        "Any file of that name was left as it was.")
      .arg(path, why);
}

// True only when the document commands report kEditorOk. A missing opener_ or editor gives false,
// which cmdSave_Click treats like a failed write and leaves the window open. The selection flag
// decides whether the whole document or only the selected part is written.
bool frmSaveAs::WriteFile(int32_t fileType) {
  ui::AudioEditor2* ed = Editor();
  if (!opener_ || !ed) return false;
  // The document commands show the progress and report a failure.
  return opener_->SaveDocumentFile(txtSaveFileName->text(), ed->Data()->Selected(), fileType,
                                   DocumentCommands::SaveProgress::Bar) == ui::kEditorOk;
}

bool frmSaveAs::SavePage(int page) {
  // Tested again although cmdSave_Click has done so, because SaveADPCM comes here directly.
  if (txtSaveFileName->text().isEmpty()) return false;
  ui::AudioEditor2* ed = Editor();
  if (!ed) return false;
  // The choose function sets the output format that the write then uses, so the order of these two
  // steps is fixed. When it returns false, as when the user answers No on the Ogg page, no file is
  // written.
  if (!kPages[page].choose(*this, *ed->OutputFormat())) return false;
  return WriteFile(kPages[page].fileType);
}

// Saves with the current controls of the ADPCM page but without the work of cmdSave_Click:
// saving_, the progress bar, bModified and bDialogCancelled are left alone, and the window is not
// closed.
bool frmSaveAs::SaveADPCM() { return SavePage(kADPCM); }

// Each page has its own Cancel: the one of the page shown.
QWidget* frmSaveAs::CancelButton() {
  // With no current page there is no button to click, and the result is null.
  const int page = SSTab1->currentIndex();
  return page >= 0 && page < kPageCount ? cmdCancel[page] : nullptr;
}
