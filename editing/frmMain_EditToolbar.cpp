// The edit toolbar: the paste and mix commands, Remove Silence, Make Silent, and the Tools
// drop-down that opens the program's other tools.
#include <QAction>

#include "documents/frmOpensWith.h"
#include "editing/EffectDialogs.h"
#include "platform/ui/Forms.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"

// The button is recognised by its key, so its place on the bar and its caption can change freely.
// The paste and mix keys run the same handlers as the menu commands, and a key that matches no
// branch does nothing.
void frmMain::tbAudioEdit_ButtonClick(QAction* Button) {
  const QString key = KeyedToolBar::Key(Button);
  ui::IEditorData* data = AudioEditor1->Data();
  if (key == QLatin1String("PasteFromFile")) {
    mnuPasteFromFile_Click();
  } else if (key == QLatin1String("PasteFromClipboard")) {
    mnuPaste_Click();
  } else if (key == QLatin1String("MixFromFile")) {
    mnuMixFromFile_Click();
  } else if (key == QLatin1String("Mix")) {
    mnuMix_Click();
  } else if (key == QLatin1String("RemoveSilence")) {
    if (data->TotalSamples() <= 0) return;
    // Counts as cancelled until the dialog clears the flag, so a window closed any other way does
    // not run the effect.
    bDialogCancelled = true;
    // The globals carry the values both ways: they are the presets when the dialog is loaded and
    // the user's choice when it has closed. They must therefore be set before the Load below.
    lThreshold = -20;
    lAttackTime = 1;
    lReleaseTime = 10;
    ui::ShowModal(&ui::Load<frmRemoveSilence>(), this);
    if (bDialogCancelled) return;
    if (AudioEditor1->Effects()->RemoveSilence(static_cast<float>(lThreshold), static_cast<float>(lAttackTime),
                                               static_cast<float>(lReleaseTime)) == ui::kEditorOk)
      bModified = true;
  } else if (key == QLatin1String("MakeSilent")) {
    // Silence works on the selection, so both audio and a selection are required.
    if (data->TotalSamples() > 0 && data->Selected()) AudioEditor1->Effects()->Silence();
  }
}

// Entries of the drop-down arrive here with keys of their own, apart from the plain button clicks
// handled above.
void frmMain::tbAudioEdit_ButtonMenuClick(QAction* ButtonMenu) {
  const QString key = KeyedToolBar::Key(ButtonMenu);
  if (key == QLatin1String("ToolOpenWith")) {
    ui::ShowModal(&ui::Load<frmOpensWith>(), this);
  } else if (key == QLatin1String("ToolPlayAndRecord")) {
    mnuPlayAndRecord_Click();
  } else if (key == QLatin1String("Player")) {
    mnuLoadPlayer_Click();
  } else if (key == QLatin1String("ToolsSetup")) {
    mnuSetup_Click();
  } else if (key == QLatin1String("ToolsConvert")) {
    mnuConvertSampleType_Click();
  } else if (key == QLatin1String("ToolBox")) {
    // The drop-down's Tool Box is the Tools menu's command of that name.
    mnuToolbox_Click();
  } else if (key == QLatin1String("Burn")) {
    mnuBurn_Click();
  }
}
