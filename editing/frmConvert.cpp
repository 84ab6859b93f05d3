/*
 * Lets the user pick a sample rate and channel count and converts the whole document to them. The
 * constructor builds the controls and connects them to the click handlers; Form_Load then fills
 * the rate list and presets both choices from the editor's document. The handlers keep the current
 * choice in lSampleRate and lChannels, which is all that OK reads. OK closes the window first and
 * converts afterwards; Cancel only closes it.
 */
#include "editing/frmConvert.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>

#include "controls/kelbutton/kelButton.h"
#include "platform/os/MsgBox.h"
#include "platform/ui/AudioEditor2.h"
#include "platform/ui/Twips.h"
#include "app/FrameServices.h"
#include "platform/ui/AudioEditor2.h"
#include "app/modGlobals.h"

frmConvert::frmConvert() {
  setObjectName(QStringLiteral("frmConvert"));
  setWindowTitle(QStringLiteral("Convert Sample Type"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ui::ResizeTwips(this, 3720, 2055);
  setFixedSize(size());

  ui::MoveTwips(new QLabel(QStringLiteral("Frequency:"), this), 120, 180, 1050, 255);
  // The list sits in a borderless box that clips its edge.
  auto* clip = new QFrame(this);
  clip->setFrameShape(QFrame::NoFrame);
  ui::MoveTwips(clip, 1200, 120, 2280, 330);
  cboFrequency = new QComboBox(clip);
  cboFrequency->setObjectName(QStringLiteral("cboFrequency"));
  cboFrequency->setFrame(false);
  // One pixel beyond the box on all four sides, so the box cuts off the list's own edge.
  cboFrequency->setGeometry(-1, -1, clip->width() + 2, clip->height() + 2);
  ui::MoveTwips(new QLabel(QStringLiteral("Channels:"), this), 120, 660, 1050, 255);
  opCh[0] = new QRadioButton(QStringLiteral("Mono"), this);
  opCh[1] = new QRadioButton(QStringLiteral("Stereo"), this);
  for (int i = 0; i < 2; ++i) {
    opCh[i]->setObjectName(QStringLiteral("opCh(%1)").arg(i));
    opCh[i]->setAutoExclusive(false);  // neither is selected until the load or the user picks one
    ui::MoveTwips(opCh[i], 1200 + i * 1140, 630, 1080, 285);
    connect(opCh[i], &QRadioButton::clicked, this, [this, i] { opCh_Click(i); });
  }
  auto button = [this](const char* name, const char* caption, double left) {
    auto* b = new kelButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(QString::fromUtf8(caption));
    ui::MoveTwips(b, left, 1320, 1095, 375);
    return b;
  };
  cmdOk = button("cmdOk", "OK", 1140);
  cmdCancel = button("cmdCancel", "Cancel", 2385);
  connect(cmdOk, &kelButton::Click, this, [this] { cmdOk_Click(); });
  connect(cmdCancel, &kelButton::Click, this, [this] { cmdCancel_Click(); });
  connect(cboFrequency, &QComboBox::currentIndexChanged, this, [this] { cboFrequency_Click(); });
}

void frmConvert::Form_Load() {
  ui::CentreOnScreen(this);
  for (int32_t rate : kRates) cboFrequency->addItem(QString::number(rate));
  ui::AudioEditor2* ed = app::Frame()->Editor();
  lSampleRate = ed->FileInfo()->SampleRate();
  lChannels = ed->FileInfo()->Channels();
  int index = 0;  // a rate not in the list is offered as the first entry
  for (int i = 1; i < static_cast<int>(kRates.size()); ++i)
    if (kRates[i] == lSampleRate) index = i;
  // Adding the first entry has already made index 0 current, and setting the same index again
  // sends no signal. The handler is therefore called directly in that case: a document at 96000
  // Hz, which is not in the list, gets index 0 and lSampleRate becomes 6000. At 44100 Hz the index
  // is 8, and the change signal runs the handler.
  if (cboFrequency->currentIndex() == index) cboFrequency_Click();
  else cboFrequency->setCurrentIndex(index);
  // With any other channel count neither button is checked, and lChannels keeps the document's own
  // count for OK.
  if (lChannels == 1 || lChannels == 2) {
    opCh[lChannels - 1]->setChecked(true);
    opCh_Click(lChannels - 1);
  }
}

void frmConvert::cboFrequency_Click() {
  const int i = cboFrequency->currentIndex();
  if (i >= 0 && i < static_cast<int>(kRates.size())) lSampleRate = kRates[i];
}

void frmConvert::opCh_Click(int Index) {
  // Without auto-exclusion a click on the checked button would uncheck it, so it is checked again
  // here and the other one is cleared by hand. setChecked does not send clicked, so this does not
  // call itself.
  opCh[Index]->setChecked(true);
  opCh[1 - Index]->setChecked(false);
  lChannels = Index == 0 ? 1 : 2;
}

void frmConvert::cmdOk_Click() {
  // Copied before the unload, so that no member of the dialog is read once it has been unloaded.
  int32_t rate = lSampleRate;
  int32_t channels = lChannels;
  ui::AudioEditor2* ed = app::Frame()->Editor();
  ui::Unload(this);
  // Made also when nothing differs: the document is converted as a whole all the same.
  const int32_t result = ed->ConvertSampleType(rate, channels);
  // A conversion the user cancelled ends silently and leaves the modified mark as it was.
  if (result == ui::kEditorOk) {
    bModified = true;
  } else if (result != audio::kCancelled) {
    os::MsgBox(QStringLiteral("The sample type could not be converted."), os::vbOKOnly | os::vbExclamation);
  }
}

void frmConvert::cmdCancel_Click() { ui::Unload(this); }

QWidget* frmConvert::CancelButton() { return cmdCancel; }
