/*
 * Builds a small tool window with three groups of option buttons and turns the choice into one
 * SetRaw call on the editor's output format. A click writes its value into lSampleRate, nChannels
 * or nEncoding, and cmdOK_Click reads those fields, not the buttons. Form_Load therefore has to
 * bring buttons and fields to the same state. bDialogCancelled turns false only after SetRaw has
 * been called.
 */
#include "documents/frmRAW.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "documents/HeaderlessControls.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Twips.h"
#include "app/FrameServices.h"
#include "app/modGlobals.h"

frmRAW::frmRAW() {
  setObjectName(QStringLiteral("frmRAW"));
  setWindowTitle(QStringLiteral("Set RAW Format"));
  setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  root->addLayout(top);

  fraFrequency = docs::FrequencyGroup(this, QStringLiteral("Frequency in Hertz"), 10, 5, F.data(), [this](int i) { F_Click(i); });
  top->addWidget(fraFrequency);

  auto* right = new QVBoxLayout();
  top->addLayout(right);
  fraChannels = docs::ChannelsGroup(this, P.data(), [this](int i) { P_Click(i); });
  right->addWidget(fraChannels);
  fraCompression = new QGroupBox(QStringLiteral("Compression"), this);
  auto* cg = new QVBoxLayout(fraCompression);
  C[1] = docs::OptionButton(fraCompression, QStringLiteral("C1"), QStringLiteral("16-bit PCM"));
  C[2] = docs::OptionButton(fraCompression, QStringLiteral("C2"), QStringLiteral("8-bit A-Law "));
  C[3] = docs::OptionButton(fraCompression, QStringLiteral("C3"), QStringLiteral("8-bit mu-Law "));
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
  // setChecked does not emit clicked, so no handler runs here. The fields below are set by hand
  // and must match the checked buttons, such as P[2] with nChannels 2.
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
  // Buttons count from 1 and the table from 0, so button 7 reads entry 6. An index out of range
  // keeps the previous rate.
  if (Index >= 1 && Index <= 10) lSampleRate = docs::kHeaderlessRates[Index - 1].rate;
}

void frmRAW::P_Click(int Index) {
  if (Index == 1 || Index == 2) nChannels = static_cast<int16_t>(Index);
}

void frmRAW::C_Click(int Index) {
  if (Index >= 1 && Index <= 3) nEncoding = static_cast<int16_t>(Index);
}

void frmRAW::cmdOK_Click() {
  // Without a frame no format is set, and the flag keeps the true from Form_Load, so the window
  // counts as cancelled.
  if (app::FrameServices* frame = app::Frame()) {
    frame->Editor()->OutputFormat()->SetRaw(nEncoding, lSampleRate, nChannels, 16);
    bDialogCancelled = false;
  }
  ui::Unload(this);
}

void frmRAW::cmdCancel_Click() {
  bDialogCancelled = true;
  ui::Unload(this);
}

QWidget* frmRAW::CancelButton() { return cmdCancel; }
