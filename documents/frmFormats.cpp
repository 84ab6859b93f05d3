/*
 * Collects one set of parameters for several header-less formats and passes it to the editor's
 * output format on OK. The option buttons merely trigger handlers that store a value in a field,
 * and cmdOk_Click reads those fields, not the buttons. Form_Load therefore has to set the checked
 * buttons and the fields to the same defaults. Cancel unloads the window without passing anything
 * on.
 */
#include "documents/frmFormats.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "documents/HeaderlessControls.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Twips.h"
#include "app/FrameServices.h"

frmFormats::frmFormats() {
  setObjectName(QStringLiteral("frmFormats"));
  setWindowTitle(QStringLiteral("Set Formats (Vox, Raw, G.726, G.723)"));
  setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* root = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  root->addLayout(grid);

  // The group fills F[1] to F[8], which is why F has nine slots and slot 0 stays null. Eight rates
  // at four to a column give two columns; the last two rates of the shared table are not offered
  // here.
  fraFrequency = docs::FrequencyGroup(this, QStringLiteral("Frequency (kHz)"), 8, 4, F.data(), [this](int i) { F_Click(i); });
  grid->addWidget(fraFrequency, 0, 0);

  fraChannels = docs::ChannelsGroup(this, P.data(), [this](int i) { P_Click(i); });
  grid->addWidget(fraChannels, 0, 1);

  fraG726 = new QGroupBox(QStringLiteral("CCUIT G.726"), this);
  auto* g6 = new QVBoxLayout(fraG726);
  const char* const g726[] = {"2 bps", "3 bps", "4 bps", "5 bps"};
  // This group and the two below count from 0, unlike F and P, and their click handlers expect
  // that.
  for (int i = 0; i < 4; ++i) {
    G726[i] = docs::OptionButton(fraG726, QStringLiteral("G726(%1)").arg(i), QString::fromLatin1(g726[i]));
    g6->addWidget(G726[i]);
    connect(G726[i], &QRadioButton::clicked, this, [this, i] { G726_Click(i); });
  }
  grid->addWidget(fraG726, 1, 0);

  fraG723 = new QGroupBox(QStringLiteral("CCUIT G.723"), this);
  auto* g3 = new QVBoxLayout(fraG723);
  const char* const g723[] = {"3 bps", "5 bps"};
  for (int i = 0; i < 2; ++i) {
    G723[i] = docs::OptionButton(fraG723, QStringLiteral("G723(%1)").arg(i), QString::fromLatin1(g723[i]));
    g3->addWidget(G723[i]);
    connect(G723[i], &QRadioButton::clicked, this, [this, i] { G723_Click(i); });
  }
  grid->addWidget(fraG723, 1, 1);

  fraRAW = new QGroupBox(QStringLiteral("RAW"), this);
  auto* rg = new QVBoxLayout(fraRAW);
  const char* const raw[] = {"16-bit PCM", "8-bit A-LAW", "8-bit U-LAW ", "GSM 6.10", "IMA ADPCM", "Microsoft ADPCM"};
  for (int i = 0; i < 6; ++i) {
    RType[i] = docs::OptionButton(fraRAW, QStringLiteral("RType(%1)").arg(i), QString::fromLatin1(raw[i]));
    rg->addWidget(RType[i]);
    connect(RType[i], &QRadioButton::clicked, this, [this, i] { RType_Click(i); });
  }
  grid->addWidget(fraRAW, 0, 2, 2, 1);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  cmdOk = new QPushButton(QStringLiteral("OK"), this);
  cmdOk->setObjectName(QStringLiteral("cmdOk"));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  buttons->addWidget(cmdOk);
  buttons->addWidget(cmdCancel);
  root->addLayout(buttons);
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmFormats::Form_Load() {
  // setChecked does not emit clicked, so none of the handlers run here and the fields are set
  // separately below. F[7] stands for 44100, the seventh rate in the table.
  F[7]->setChecked(true);
  P[2]->setChecked(true);
  G726[2]->setChecked(true);
  G723[0]->setChecked(true);
  RType[0]->setChecked(true);
  // The size is fixed before centring, because the position depends on it.
  setFixedSize(sizeHint());
  ui::CentreOnScreen(this);
  nChannels = 2;
  lG723Bits = 3;
  nEncoding = 1;
  lSampleRate = 44100;
  nG726Bits = 4;
}

void frmFormats::F_Click(int Index) {
  // The table starts at 0 and the buttons at 1: button 5 reads entry 4, which is 11025. An index
  // out of range leaves the last choice standing.
  if (Index >= 1 && Index <= 8) lSampleRate = docs::kHeaderlessRates[Index - 1].rate;
}

void frmFormats::P_Click(int Index) {
  if (Index == 1 || Index == 2) nChannels = static_cast<int16_t>(Index);
}

void frmFormats::RType_Click(int Index) {
  // Encodings count from 1, in the order of the captions: button 2, "8-bit U-LAW ", stores 3.
  if (Index >= 0 && Index <= 5) nEncoding = static_cast<int16_t>(Index + 1);
}

void frmFormats::G726_Click(int Index) {
  // The caption starts at 2 bits for button 0, so button 2 stores 4, the default set in Form_Load.
  if (Index >= 0 && Index <= 3) nG726Bits = static_cast<int16_t>(Index + 2);
}

void frmFormats::G723_Click(int Index) {
  // The two choices are 3 and 5, so the value cannot be worked out by adding an offset to the
  // index.
  if (Index == 0) lG723Bits = 3;
  else if (Index == 1) lG723Bits = 5;
}

void frmFormats::cmdOk_Click() {
  // The one chosen rate goes to all five formats, while the channel count goes to RAW alone.
  // Without a frame nothing is passed on, but the window still closes.
  if (app::FrameServices* frame = app::Frame()) {
    ui::IEditorOutputFormat* of = frame->Editor()->OutputFormat();
    of->SetG721(lSampleRate);
    of->SetG723(lSampleRate, lG723Bits);
    of->SetG726(lSampleRate, nG726Bits);
    of->SetRaw(nEncoding, lSampleRate, nChannels, 16);
    of->SetVox(lSampleRate);
  }
  ui::Unload(this);
}

void frmFormats::cmdCancel_Click() { ui::Unload(this); }

QWidget* frmFormats::CancelButton() { return cmdCancel; }
