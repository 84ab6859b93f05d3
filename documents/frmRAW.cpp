#include "documents/frmRAW.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Twips.h"
#include "shell/frmMain.h"
#include "shell/modGlobals.h"

namespace {

struct RateButton {
  const char* caption;
  int32_t rate;
};
const RateButton kRates[] = {{"8000", 8000},   {"16000", 16000}, {"24000", 24000}, {"32000", 32000}, {"11025 ", 11025},
                             {"22050", 22050}, {"44100", 44100}, {"48000", 48000}, {"6000", 6000},   {"12000", 12000}};

QRadioButton* Option(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QRadioButton(caption, parent);
  b->setObjectName(name);
  return b;
}

}  // namespace

frmRAW::frmRAW() {
  setObjectName(QStringLiteral("frmRAW"));
  setWindowTitle(QStringLiteral("Set RAW Format"));
  setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  root->addLayout(top);

  fraFrequency = new QGroupBox(QStringLiteral("Frequency in Hertz"), this);
  auto* fg = new QGridLayout(fraFrequency);
  for (int i = 1; i <= 10; ++i) {
    F[i] = Option(fraFrequency, QStringLiteral("F%1").arg(i), QString::fromLatin1(kRates[i - 1].caption));
    fg->addWidget(F[i], (i - 1) % 5, (i - 1) / 5);
    connect(F[i], &QRadioButton::clicked, this, [this, i] { F_Click(i); });
  }
  top->addWidget(fraFrequency);

  auto* right = new QVBoxLayout();
  top->addLayout(right);
  fraChannels = new QGroupBox(QStringLiteral("Channels"), this);
  auto* pg = new QVBoxLayout(fraChannels);
  P[1] = Option(fraChannels, QStringLiteral("P1"), QStringLiteral("Mono"));
  P[2] = Option(fraChannels, QStringLiteral("P2"), QStringLiteral("Stereo"));
  for (int i = 1; i <= 2; ++i) {
    pg->addWidget(P[i]);
    connect(P[i], &QRadioButton::clicked, this, [this, i] { P_Click(i); });
  }
  right->addWidget(fraChannels);
  fraCompression = new QGroupBox(QStringLiteral("Compression"), this);
  auto* cg = new QVBoxLayout(fraCompression);
  C[1] = Option(fraCompression, QStringLiteral("C1"), QStringLiteral("16-bit PCM"));
  C[2] = Option(fraCompression, QStringLiteral("C2"), QStringLiteral("8-bit A-Law "));
  C[3] = Option(fraCompression, QStringLiteral("C3"), QStringLiteral("8-bit mu-Law "));
  for (int i = 1; i <= 3; ++i) {
    cg->addWidget(C[i]);
    connect(C[i], &QRadioButton::clicked, this, [this, i] { C_Click(i); });
  }
  right->addWidget(fraCompression);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  cmdOK = new QPushButton(QStringLiteral("Ok"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  root->addLayout(buttons);
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmRAW::Form_Load() {
  F[7]->setChecked(true);
  P[2]->setChecked(true);
  C[1]->setChecked(true);
  lSampleRate = 44100;
  nChannels = 2;
  nEncoding = 1;
  bDialogCancelled = true;
  setFixedSize(sizeHint());
}

void frmRAW::F_Click(int Index) {
  if (Index >= 1 && Index <= 10) lSampleRate = kRates[Index - 1].rate;
}

void frmRAW::P_Click(int Index) {
  if (Index == 1 || Index == 2) nChannels = static_cast<int16_t>(Index);
}

void frmRAW::C_Click(int Index) {
  if (Index >= 1 && Index <= 3) nEncoding = static_cast<int16_t>(Index);
}

void frmRAW::cmdOK_Click() {
  if (frmMain* m = ui::Loaded<frmMain>()) {
    m->AudioEditor1->OutputFormat()->SetRaw(nEncoding, lSampleRate, nChannels, 16);
    bDialogCancelled = false;
  }
  ui::Unload(this);
}

void frmRAW::cmdCancel_Click() {
  bDialogCancelled = true;
  ui::Unload(this);
}
