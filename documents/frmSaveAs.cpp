#include "documents/frmSaveAs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/audio/codecs/LameEncoderSettings.h"
#include "platform/audio/codecs/OutputFormat.h"
#include "platform/os/MousePointer.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/MultiRowTabBar.h"
#include "platform/ui/Twips.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"

namespace {

const char* const kTabCaptions[frmSaveAs::kPageCount] = {
    "ADPCM", "ALAW", "DSP", "G721", "G723", "G726", "GSM", "MP2",
    "MP3", "MP3 Ex", "Ogg Vorbis", "PCM", "RAW", "ULAW", "VOX", "WMA"};

const char* const kDescriptions[frmSaveAs::kPageCount] = {
    "Intel/DVI Adaptive Differential Pulse Code Modulation Format Sound",
    "European Telephony, Sun, CCITT",
    "Dynamic Studio Professional Module",
    "Raw CCITT G.721 1bit ADPCM ",
    "Raw CCITT G.723 3 or 5bit ADPCM",
    "Raw CCITT/ITU G.726 2, 3, 4 or 5bit ADPCM",
    "GSM 6.10 prI-ETS 300 036 13kbit/s",
    "Moving Pictures Experts Group - MPEG-1 Layer II Audio Stream",
    "Moving Pictures Experts Group - MPEG-1 Layer III Audio Stream",
    "Lame Encoding",
    "Ogg Vorbis audio file open-source music encoder",
    "Raw Pulse Code Modulation data generic audio file",
    "PCM Signed Raw Sound File (Not Real Networks RA or RAW)",
    "CCITT-ratified audio encoding for telephone compression. AKA mu-law.",
    "Dialogic Vox ADPCM File",
    "Windows Media Audio"};

const char* const kRates[] = {"96 kHz", "88 kHz", "48 kHz", "44 kHz", "32 kHz", "24 kHz",
                              "22 kHz", "16 kHz", "12 kHz", "11 kHz", "8 kHz",  "6 kHz"};
const int32_t kRateHz[] = {96000, 88200, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 6000};

const char* const kBitRates[] = {"350", "320", "256", "224", "192", "160", "128", "112", "96", "80",
                                 "64",  "56",  "48",  "40",  "32",  "24",  "16",  "8",   "0"};
const char* const kTextOrderedBitRates[] = {"112", "128", "16", "160", "192", "224", "24", "256", "32",
                                            "320", "350", "40", "48", "56",  "64",  "8",  "96",  "0"};
const char* const kBits[] = {"2", "3", "4", "5", "8", "16", "24", "32"};

void Fill(QComboBox* list, std::initializer_list<const char*> items, int selected) {
  list->clear();
  for (const char* s : items) list->addItem(QString::fromUtf8(s));
  list->setCurrentIndex(selected);
}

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
  const int v = list->currentText().trimmed().toInt(&ok);
  return ok ? v : 0;
}

int32_t Channels(const QCheckBox* box) { return box->isChecked() ? 2 : 1; }

bool Ticked(const QCheckBox* box) { return box->isChecked(); }

QComboBox* NewList(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(false);
  c->setMaxVisibleItems(12);
  return c;
}

QCheckBox* NewCheck(QWidget* parent, const char* name, const char* caption, bool ticked) {
  auto* c = new QCheckBox(QString::fromLatin1(caption), parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setChecked(ticked);
  return c;
}

// A page laid out as rows of caption and control, with free room below.
class PageGrid {
 public:
  explicit PageGrid(QWidget* page) : grid_(new QGridLayout()) {
    grid_->setHorizontalSpacing(ui::Px(120));
    grid_->setVerticalSpacing(ui::Px(60));
    outer_ = new QVBoxLayout(page);
    outer_->setContentsMargins(ui::Px(120), ui::Px(120), ui::Px(120), ui::Px(90));
    outer_->addLayout(grid_);
    outer_->addStretch(1);
    page_ = page;
  }
  void Row(const char* caption, QWidget* control, int column = 0) {
    if (caption) grid_->addWidget(new QLabel(QString::fromLatin1(caption), page_), row_, column * 2);
    grid_->addWidget(control, row_, column * 2 + 1);
    ++row_;
  }
  void Wide(QWidget* control) { grid_->addWidget(control, row_++, 0, 1, 2); }
  void Next() { ++row_; }
  int row() const { return row_; }
  void SetRow(int r) { row_ = r; }
  QGridLayout* grid() const { return grid_; }
  QVBoxLayout* outer() const { return outer_; }

 private:
  QWidget* page_;
  QGridLayout* grid_;
  QVBoxLayout* outer_;
  int row_ = 0;
};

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

  for (int i = 0; i < kPageCount; ++i) {
    Label1[i] = new QLabel(QString::fromLatin1(kDescriptions[i]), this);
    Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
    Label1[i]->hide();
  }

  SSTab1 = new ui::MultiRowTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  SSTab1->setTabsPerRow(4);
  root->addWidget(SSTab1, 1);
  BuildPages();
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
    cmdSave[i]->setAutoDefault(false);
    cmdCancel[i]->setAutoDefault(false);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(cmdSave[i]);
    buttons->addWidget(cmdCancel[i]);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(buttons);
    connect(cmdSave[i], &QPushButton::clicked, this, [this, i] { cmdSave_Click(i); });
    connect(cmdCancel[i], &QPushButton::clicked, this, [this, i] { cmdCancel_Click(i); });
    SSTab1->addTab(page, QString::fromLatin1(kTabCaptions[i]));
  }
}

QWidget* frmSaveAs::BuildPage(int index) {
  auto* page = new QWidget();
  PageGrid g(page);
  auto rate = [&](int i, const char* caption) {
    cboFrequency[i] = NewList(page, QStringLiteral("cboFrequency(%1)").arg(i).toLatin1().constData());
    g.Row(caption, cboFrequency[i]);
  };
  auto stereo = [&](int i, bool ticked) {
    chkStereo[i] = NewCheck(page, QStringLiteral("chkStereo(%1)").arg(i).toLatin1().constData(), "Stereo", ticked);
    g.Wide(chkStereo[i]);
  };
  switch (index) {
    case kADPCM:
      rate(0, "Frequency:");
      stereo(0, true);
      break;
    case kALAW:
      rate(1, "Frequency:");
      stereo(1, false);
      break;
    case kDSP: {
      auto* l = new QLabel(QStringLiteral("There are no DSP parameters to be set."), page);
      l->setObjectName(QStringLiteral("lblDSP"));
      g.Wide(l);
      break;
    }
    case kG721:
      rate(2, "Frequency:");
      break;
    case kG723:
      rate(3, "Frequency:");
      cboG723BPS = NewList(page, "cboG723BPS");
      g.Row("Bits per Sample:", cboG723BPS);
      break;
    case kG726:
      rate(4, "Frequency:");
      cboG726BPS = NewList(page, "cboG726BPS");
      g.Row("Bits per Sample:", cboG726BPS);
      break;
    case kGSM:
      rate(5, "Frequency:");
      break;
    case kMP2:
      rate(6, "Frequency:");
      cboMP2BitRate = NewList(page, "cboMP2BitRate");
      g.Row("Bit Rate:", cboMP2BitRate);
      stereo(7, true);
      chkJointStereo = NewCheck(page, "chkJointStereo", "Joint Stereo", false);
      g.Wide(chkJointStereo);
      break;
    case kMP3:
      rate(7, "Frequency:");
      cboMP3BitRate = NewList(page, "cboMP3BitRate");
      g.Row("Bit Rate:", cboMP3BitRate);
      stereo(8, true);
      break;
    case kMP3Ex: {
      SSTab2 = new ui::MultiRowTabWidget(page);
      SSTab2->setObjectName(QStringLiteral("SSTab2"));
      SSTab2->setTabsPerRow(3);
      // "Frequency"
      auto* freq = new QWidget();
      PageGrid f(freq);
      cboFrequency[8] = NewList(freq, "cboFrequency(8)");
      f.Row("Frequency:", cboFrequency[8]);
      cboMP3ExHighPassFreq = NewList(freq, "cboMP3ExHighPassFreq");
      cboMP3ExHighPassWidth = NewList(freq, "cboMP3ExHighPassWidth");
      cboMP3ExLowPassFreq = NewList(freq, "cboMP3ExLowPassFreq");
      cboMP3ExLowPassWidth = NewList(freq, "cboMP3ExLowPassWidth");
      cboMP3ExATH = NewList(freq, "cboMP3ExATH");
      f.Row("ATH", cboMP3ExATH);
      f.SetRow(0);
      f.Row("High Pass Freq:", cboMP3ExHighPassFreq, 1);
      f.Row("High Pass Width:", cboMP3ExHighPassWidth, 1);
      f.Row("Low Pass Freq:", cboMP3ExLowPassFreq, 1);
      f.Row("Low Pass Width:", cboMP3ExLowPassWidth, 1);
      SSTab2->addTab(freq, QStringLiteral("Frequency"));
      // "Bit Stream"
      auto* stream = new QWidget();
      PageGrid s(stream);
      cboMP3ExABRVBR = NewList(stream, "cboMP3ExABRVBR");
      s.Row("ABR/VBR bitrate", cboMP3ExABRVBR);
      cboMP3ExBitRate = NewList(stream, "cboMP3ExBitRate");
      s.Row("Bit Rate", cboMP3ExBitRate);
      cboMP3ExVBitRate = NewList(stream, "cboMP3ExVBitRate");
      s.Row("VBR Bit Rate", cboMP3ExVBitRate);
      cboMP3ExLameMethod = NewList(stream, "cboMP3ExLameMethod");
      s.Row("VBR Lame Method", cboMP3ExLameMethod);
      s.SetRow(0);
      chkBitReservoir = NewCheck(stream, "chkBitReservoir", "Bit Reservoir ", true);
      s.Row(nullptr, chkBitReservoir, 1);
      chkBlockTypeControl = NewCheck(stream, "chkBlockTypeControl", "Block type control ", false);
      s.Row(nullptr, chkBlockTypeControl, 1);
      chkWriteHeader = NewCheck(stream, "chkWriteHeader", "VBR Header", true);
      s.Row(nullptr, chkWriteHeader, 1);
      SSTab2->addTab(stream, QStringLiteral("Bit Stream"));
      // "Other"
      auto* other = new QWidget();
      PageGrid o(other);
      cboMP3ExEmphasis = NewList(other, "cboMP3ExEmphasis");
      o.Row("Emphasis ", cboMP3ExEmphasis);
      cboMP3ExEncoderQuailty = NewList(other, "cboMP3ExEncoderQuailty");
      o.Row("Encoder Quality", cboMP3ExEncoderQuailty);
      cboMP3ExVBRQual = NewList(other, "cboMP3ExVBRQual");
      o.Row("VBR Quality", cboMP3ExVBRQual);
      cboStereoType = NewList(other, "cboStereoType");
      o.Row("type", cboStereoType);
      o.SetRow(0);
      chkStereo[9] = NewCheck(other, "chkStereo(9)", "Stereo", true);
      o.Row(nullptr, chkStereo[9], 1);
      chkShortBlocks = NewCheck(other, "chkShortBlocks", "Short blocks", true);
      o.Row(nullptr, chkShortBlocks, 1);
      chkISOCompliance = NewCheck(other, "chkISOCompliance", "Enforce ISO MPEG ", false);
      o.Row(nullptr, chkISOCompliance, 1);
      chkEnforceMinBitRate = NewCheck(other, "chkEnforceMinBitRate", "Enforce Min Bitrate", false);
      o.Row(nullptr, chkEnforceMinBitRate, 1);
      chkErrorProtection = NewCheck(other, "chkErrorProtection", "Error Protection", true);
      o.Row(nullptr, chkErrorProtection, 1);
      SSTab2->addTab(other, QStringLiteral("Other"));
      // The inner page control takes the page's free room, and at least what its pages need.
      int needed = 0;
      for (QWidget* p : {freq, stream, other}) needed = std::max(needed, p->sizeHint().height());
      SSTab2->setMinimumHeight(needed + SSTab2->tabBar()->rowHeight() + ui::Px(120));
      SSTab2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
      delete g.outer()->takeAt(1);  // the free room below the rows
      g.outer()->addWidget(SSTab2, 1);
      break;
    }
    case kOggVorbis:
      rate(9, "Frequency");
      cboOGGNominalBR = NewList(page, "cboOGGNominalBR");
      g.Row("Nominal Bitrate", cboOGGNominalBR);
      cboOGGMinBR = NewList(page, "cboOGGMinBR");
      g.Row("Min Bitrate", cboOGGMinBR);
      cboOGGMaxBR = NewList(page, "cboOGGMaxBR");
      g.Row("Max Bitrate", cboOGGMaxBR);
      cboOGGQuality = NewList(page, "cboOGGQuality");
      g.Row("Quality", cboOGGQuality);
      stereo(10, true);
      break;
    case kPCM:
      rate(10, "Frequency");
      cboPCDBitsPerSample = NewList(page, "cboPCDBitsPerSample");
      g.Row("Bits per Sample", cboPCDBitsPerSample);
      stereo(11, false);
      break;
    case kRAW:
      cboRAWCompressionType = NewList(page, "cboRAWCompressionType");
      g.Row("Compression Type:", cboRAWCompressionType);
      rate(11, "Frequency:");
      cboRAWBitsPerSample = NewList(page, "cboRAWBitsPerSample");
      g.Row("Bits per Sample:", cboRAWBitsPerSample);
      stereo(12, false);
      break;
    case kULAW:
      rate(12, "Frequency:");
      stereo(13, false);
      break;
    case kVOX:
      rate(13, "Frequency:");
      break;
    case kWMA:
      cboWMA = NewList(page, "cboWMA");
      g.Row("Windows Media Profiles", cboWMA);
      g.grid()->setColumnStretch(1, 1);
      break;
    default:
      break;
  }
  return page;
}

void frmSaveAs::Form_Load() {
  os::SetScreenMousePointer(os::vbHourglass);
  setFixedHeight(std::max(ui::Px(5220 + lCaptionHeight - lDesignCaptionHeight), sizeHint().height()));
  setFixedWidth(std::max(ui::Px(6930), sizeHint().width()));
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
  FillFrequencyList(cboMP3ExHighPassWidth, 0);
  FillFrequencyList(cboMP3ExLowPassFreq, 0);
  FillFrequencyList(cboMP3ExLowPassWidth, 0);
  Fill(cboMP3ExATH, {"1", "2", "3", "4"}, 0);
  FillTexts(cboMP3ExABRVBR, kBitRates, "128");
  FillTexts(cboMP3ExBitRate, kTextOrderedBitRates, "192");
  FillTexts(cboMP3ExVBitRate, kTextOrderedBitRates, "128");
  Fill(cboMP3ExLameMethod, {"None", "Default", "Old", "New", "MTRH", "ABR"}, 1);
  Fill(cboMP3ExEmphasis, {"None", "0/15 microseconds", "CITT J.17"}, 0);
  Fill(cboMP3ExEncoderQuailty,
       {"Highest Quality, Slowest Speed", "Quality 8, Speed 1", "Quality 7, Speed 2", "Quality 6, Speed 3",
        "Quality 5, Speed 4", "Quality 4, Speed 5", "Quality 3, Speed 6", "Quality 2, Speed 7", "Quality 1, Speed 8",
        "Lowest Quality, Highest Speed"},
       4);
  Fill(cboMP3ExVBRQual, {"Best", "1", "2", "3", "4", "5", "6", "7", "Worst"}, 4);
  Fill(cboStereoType, {"Simply", "Joint Stereo", "Forced Joint Stereo", "Dual Channel"}, 0);
  ShowMp3ExRules();
  // "Ogg Vorbis"
  FillTexts(cboOGGNominalBR, kBitRates, "128");
  FillTexts(cboOGGMinBR, kBitRates, "0");
  FillTexts(cboOGGMaxBR, kBitRates, "0");
  {
    QStringList q;
    q.reserve(1001);
    q << QStringLiteral("Best Quality, Worst Speed");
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
  cboFrequency[12]->setCurrentIndex(11);
  cboFrequency[13]->setCurrentIndex(11);
  FillWMAProfiles();
  // Top edge at the main window's, centred across the screen.
  const double left = (ui::ScreenWidthTwips() - ui::Twips(width())) / 2;
  double top = 0;
  if (frmMain* m = ui::Loaded<frmMain>()) top = ui::Twips(m->y());
  move(ui::Px(left), ui::Px(top));
  SSTab2->setCurrentIndex(0);
  SSTab1_Click();
  bDialogCancelled = true;
  os::SetScreenMousePointer(os::vbDefault);
}

void frmSaveAs::Form_QueryUnload(bool& cancel, int) {
  // The window stays while its page writes the file.
  if (saving_) cancel = true;
}

void frmSaveAs::SSTab1_Click() {
  const int page = SSTab1->currentIndex();
  if (page >= 0 && page < kPageCount) lblDescription->setText(Label1[page]->text());
}

void frmSaveAs::FillFrequencyList(QComboBox* list, int entry) {
  list->clear();
  for (const char* r : kRates) list->addItem(QString::fromLatin1(r));
  list->setCurrentIndex(entry);
}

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
    const audio::OutputFormat before = ed->Engine().Output();
    std::string previous;
    for (int n = 1; n <= 60; ++n) {
      ed->OutputFormat()->SetWma(n);
      const std::string d = ed->FileInfo()->FormatDescription();
      if (d.empty() || d == previous) break;
      cboWMA->addItem(QString::fromStdString(d));
      previous = d;
    }
    ed->Engine().Output() = before;
  }
  cboWMA->setCurrentIndex(cboWMA->count() > 0 ? 0 : -1);
}

void frmSaveAs::ShowMp3ExRules() {
  // Controls the encoder does not use with the other choices are shown disabled, with the
  // reason in their tool tip.
  auto rule = [](QWidget* control, bool used, const char* why) {
    control->setEnabled(used);
    control->setToolTip(used ? QString() : QString::fromLatin1(why));
  };
  const QString method = cboMP3ExLameMethod->currentText();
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
  rule(cboMP3ExHighPassWidth, GetFrequency(cboMP3ExHighPassFreq->currentIndex()) < nyquist,
       "Used when the high-pass frequency is below half the MP3 frequency.");
  rule(cboMP3ExLowPassWidth, GetFrequency(cboMP3ExLowPassFreq->currentIndex()) < nyquist,
       "Used when the low-pass frequency is below half the MP3 frequency.");
}

void frmSaveAs::ShowOggRule() {
  // A bit rate set manages the rate; the quality applies only when all three are 0.
  const bool quality = Number(cboOGGNominalBR) == 0 && Number(cboOGGMinBR) == 0 && Number(cboOGGMaxBR) == 0;
  cboOGGQuality->setEnabled(quality);
  cboOGGQuality->setToolTip(quality ? QString()
                                    : QStringLiteral("The quality applies when Nominal, Min and Max Bitrate are all 0."));
}

int32_t frmSaveAs::GetFrequency(int entry) {
  if (entry < 0 || entry >= static_cast<int>(std::size(kRateHz))) return 0;
  return kRateHz[entry];
}

ui::AudioEditor2* frmSaveAs::Editor() const {
  frmMain* m = ui::Loaded<frmMain>();
  return m ? m->AudioEditor1 : nullptr;
}

void frmSaveAs::cmdCancel_Click(int) {
  if (saving_) return;
  ui::Unload(this);
}

void frmSaveAs::cmdSave_Click(int Index) {
  if (saving_) return;
  if (txtSaveFileName->text().isEmpty()) return;
  ui::AudioEditor2* ed = Editor();
  if (!ed) return;
  saving_ = true;
  const bool selection = ed->Data()->Selected();
  for (QPushButton* b : cmdCancel) b->setEnabled(false);
  for (QPushButton* b : cmdSave) b->setEnabled(false);
  ui::IEditorOutputFormat* of = ed->OutputFormat();
  bool written = false;
  switch (Index) {
    case kADPCM: written = SaveADPCM(); break;
    case kALAW: written = SaveALaw(); break;
    case kDSP:
      of->SetDsp();
      written = WriteFile(audio::kTypeWav);
      break;
    case kG721: written = SaveG721(); break;
    case kG723: written = SaveG723(); break;
    case kG726: written = SaveG726(); break;
    case kGSM: written = SaveGSM(); break;
    case kMP2: written = SaveMP2(); break;
    case kMP3: written = SaveMP3(); break;
    case kMP3Ex: written = SaveMP3Ex(); break;
    case kOggVorbis: written = SaveOggVorbis(); break;
    case kPCM:
      of->SetPcm(GetFrequency(cboFrequency[10]->currentIndex()), Channels(chkStereo[11]), Number(cboPCDBitsPerSample));
      written = WriteFile(audio::kTypeWav);
      break;
    case kRAW:
      of->SetRaw(cboRAWCompressionType->currentIndex() + 1, GetFrequency(cboFrequency[11]->currentIndex()),
                 Channels(chkStereo[12]), Number(cboRAWBitsPerSample));
      written = WriteFile(audio::kTypeRaw);
      break;
    case kULAW:
      of->SetRaw(audio::kRawULaw, GetFrequency(cboFrequency[12]->currentIndex()), Channels(chkStereo[13]), 16);
      written = WriteFile(audio::kTypeWav);
      break;
    case kVOX:
      of->SetVox(GetFrequency(cboFrequency[13]->currentIndex()));
      written = WriteFile(audio::kTypeVox);
      break;
    case kWMA:
      of->SetWma(cboWMA->currentIndex() + 1);
      written = WriteFile(audio::kTypeWma);
      break;
    default: break;
  }
  for (QPushButton* b : cmdCancel) b->setEnabled(true);
  for (QPushButton* b : cmdSave) b->setEnabled(true);
  saving_ = false;
  // A write that failed or was declined leaves the document marked as it was and the window
  // open, so that other options can be tried or the window cancelled.
  if (!written) return;
  // Only a write of the whole document saves it; a selection leaves its changes unsaved.
  if (!selection) bModified = false;
  bDialogCancelled = false;
  ui::Unload(this);
}

QString frmSaveAs::SaveFailureText(int32_t status, const QString& path) {
  QString why;
  switch (status) {
    case audio::kDiskFull: why = QStringLiteral("There is not enough free space on the disk."); break;
    case audio::kAccessDenied: why = QStringLiteral("The folder cannot be written to (no permission, or it is read-only)."); break;
    case audio::kFileNotFound: why = QStringLiteral("The folder does not exist."); break;
    case audio::kWriteProtected: why = QStringLiteral("The file is read-only."); break;
    case audio::kSourceChanged:
      why = QStringLiteral("Another program has changed the file the sound was read from since it was opened; "
                           "the parts not edited may now hold that program's sound. Listen to the document, "
                           "then save again to save it as it is now.");
      break;
    case audio::kInvalidArg: why = QStringLiteral("The encoder does not accept these parameters."); break;
    case audio::kBusy: why = QStringLiteral("The editor is busy with another operation."); break;
    case audio::kCancelled: why = QStringLiteral("Saving was stopped."); break;
    case audio::kOutOfMemory: why = QStringLiteral("There is not enough memory."); break;
    default: why = QStringLiteral("The encoder reported an error."); break;
  }
  return QStringLiteral("Error: The file could not be saved.\r\n%1\r\n%2\r\n"
                        "Any file of that name was left as it was.")
      .arg(path, why);
}

bool frmSaveAs::WriteFile(int32_t fileType) {
  frmMain* m = ui::Loaded<frmMain>();
  if (!m) return false;
  // The main window shows the progress and reports a failure.
  return m->SaveDocumentFile(txtSaveFileName->text(), m->AudioEditor1->Data()->Selected(), fileType) == ui::kEditorOk;
}

bool frmSaveAs::SaveADPCM() {
  if (txtSaveFileName->text().isEmpty()) return false;
  Editor()->OutputFormat()->SetAdpcm(GetFrequency(cboFrequency[0]->currentIndex()), Channels(chkStereo[0]));
  return WriteFile(audio::kTypeWav);
}

bool frmSaveAs::SaveALaw() {
  if (txtSaveFileName->text().isEmpty()) return false;
  Editor()->OutputFormat()->SetALaw(GetFrequency(cboFrequency[1]->currentIndex()), Channels(chkStereo[1]));
  return WriteFile(audio::kTypeWav);
}

bool frmSaveAs::SaveG721() {
  if (txtSaveFileName->text().isEmpty()) return false;
  Editor()->OutputFormat()->SetG721(GetFrequency(cboFrequency[2]->currentIndex()));
  return WriteFile(audio::kTypeG721);
}

bool frmSaveAs::SaveG723() {
  if (txtSaveFileName->text().isEmpty()) return false;
  const int bits = cboG723BPS->currentIndex() == 1 ? 5 : 3;
  Editor()->OutputFormat()->SetG723(GetFrequency(cboFrequency[3]->currentIndex()), bits);
  return WriteFile(audio::kTypeG723);
}

bool frmSaveAs::SaveG726() {
  if (txtSaveFileName->text().isEmpty()) return false;
  const int i = cboG726BPS->currentIndex();
  const int bits = i >= 0 && i <= 3 ? i + 2 : 4;
  Editor()->OutputFormat()->SetG726(GetFrequency(cboFrequency[4]->currentIndex()), bits);
  return WriteFile(audio::kTypeG726);
}

bool frmSaveAs::SaveGSM() {
  if (txtSaveFileName->text().isEmpty()) return false;
  Editor()->OutputFormat()->SetGsm(GetFrequency(cboFrequency[5]->currentIndex()));
  return WriteFile(audio::kTypeWav);
}

bool frmSaveAs::SaveMP2() {
  if (txtSaveFileName->text().isEmpty()) return false;
  const int32_t rate = GetFrequency(cboFrequency[6]->currentIndex());
  const int32_t bitrate = Number(cboMP2BitRate);
  int32_t mode = Ticked(chkStereo[7]) ? 2 : 1;
  if (Ticked(chkJointStereo)) mode = 3;
  // The check names the layer: the control's own check follows the last MPEG setter, which
  // has not been called yet for this save.
  if (audio::OutputFormat::CheckMpeg(rate, bitrate, mode, audio::MpegLayer::Layer2))
    Editor()->OutputFormat()->SetMp2(rate, bitrate, mode);
  return WriteFile(audio::kTypeMp2);
}

bool frmSaveAs::SaveMP3() {
  if (txtSaveFileName->text().isEmpty()) return false;
  const int32_t rate = GetFrequency(cboFrequency[7]->currentIndex());
  const int32_t bitrate = Number(cboMP3BitRate);
  const int32_t channels = Channels(chkStereo[8]);
  if (audio::OutputFormat::CheckMpeg(rate, bitrate, channels, audio::MpegLayer::Layer3)) {
    Editor()->OutputFormat()->SetMp3(rate, bitrate, channels);
  } else {
    os::MsgBox(QStringLiteral("Error: The codec doesn't support these parameters, saving with defaults."),
               os::vbOKOnly);
  }
  return WriteFile(audio::kTypeMp3);
}

bool frmSaveAs::SaveMP3Ex() {
  if (txtSaveFileName->text().isEmpty()) return false;
  auto settings = std::make_unique<audio::LameEncoderSettings>();
  audio::LameEncoderSettings& s = *settings;
  const int method = cboMP3ExLameMethod->currentIndex() - 1;
  s.Bitrate = Number(cboMP3ExBitRate);
  s.SampleRate = GetFrequency(cboFrequency[8]->currentIndex());
  s.VbrBitrate = Number(cboMP3ExVBitRate);
  s.VbrMethod = method;
  s.AbrBitrate = Number(cboMP3ExABRVBR);
  s.AthType = Number(cboMP3ExATH);
  s.BitReservoir = Ticked(chkBitReservoir);
  s.BlockTypeControl = Ticked(chkBlockTypeControl);
  s.Channels = Channels(chkStereo[9]);
  s.Emphasis = cboMP3ExEmphasis->currentIndex() + 1;
  s.EncoderQuality = cboMP3ExEncoderQuailty->currentIndex();
  s.ErrorProtection = Ticked(chkErrorProtection);
  s.HighPassFrequency = static_cast<int32_t>(std::lround(GetFrequency(cboMP3ExHighPassFreq->currentIndex()) / 1000.0));
  s.HighPassWidth = static_cast<int32_t>(std::lround(GetFrequency(cboMP3ExHighPassWidth->currentIndex()) / 1000.0));
  s.LowPassFrequency = GetFrequency(cboMP3ExLowPassFreq->currentIndex());
  s.LowPassWidth = GetFrequency(cboMP3ExLowPassWidth->currentIndex());
  s.ShortBlocks = Ticked(chkShortBlocks);
  s.IsoCompliance = Ticked(chkISOCompliance);
  s.EnforceMinBitrate = Ticked(chkEnforceMinBitRate);
  s.StereoMode = cboStereoType->currentIndex() + 1;  // none selected: 0
  s.VbrMethod = method;
  s.VbrQuality = cboMP3ExVBRQual->currentIndex();
  s.VbrHeader = Ticked(chkWriteHeader);
  Editor()->OutputFormat()->SetMp3Ex(s);
  settings.reset();
  return WriteFile(audio::kTypeWav);
}

bool frmSaveAs::SaveOggVorbis() {
  if (txtSaveFileName->text().isEmpty()) return false;
  const int32_t rate = GetFrequency(cboFrequency[9]->currentIndex());
  const int32_t channels = Channels(chkStereo[10]);
  const int32_t nominal = Number(cboOGGNominalBR), min = Number(cboOGGMinBR), max = Number(cboOGGMaxBR);
  const int32_t quality = cboOGGQuality->currentIndex() - 1;
  ui::IEditorOutputFormat* of = Editor()->OutputFormat();
  if (of->CheckOgg(rate, channels, nominal, min, max)) {
    of->SetOgg(rate, channels, nominal, min, max, quality);
  } else {
    const int answer = os::MsgBox(QStringLiteral("The file cannot be saved using the selected parameters.\r\n"
                                                 "Do you want to use the codec's default parameters?"),
                                  os::vbYesNo);
    // No: nothing is written; the window stays for other parameters.
    if (answer != os::vbYes) return false;
  }
  return WriteFile(audio::kTypeOgg);
}
