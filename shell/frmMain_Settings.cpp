// Loading the stored settings into the main window and the editor control. Every key is read
// again on each call; a value that does not convert leaves its target as it was, and a
// missing key hands the target's own value back, since that value is the default passed.
#include <QAction>
#include <QSlider>

#include "platform/ui/Equalizer2.h"
#include "burning/BurnCommands.h"
#include "shell/frmMain.h"
#include "app/modGlobals.h"
#include "app/modSettings.h"
#include "app/modShared.h"

namespace {

constexpr int kSliderMin = 10;
constexpr int kSliderMax = 92;

// Reads a key of "Sonvia4" in its form, with the target's value as the default, and hands the
// converted value to the target; a value that does not convert sets nothing.
template <class Get, class Set>
void LoadWhole(const QString& section, const QString& key, Get get, Set set) {
  if (const auto v = ReadWhole(kAppSonvia, section, key, get())) set(*v);
}

template <class Get, class Set>
void LoadWhole16(const QString& section, const QString& key, Get get, Set set) {
  if (const auto v = ReadWhole16(kAppSonvia, section, key, get())) set(*v);
}

template <class Get, class Set>
void LoadSwitch(const QString& section, const QString& key, Get get, Set set) {
  if (const auto v = ReadSwitch10(kAppSonvia, section, key, get())) set(*v);
}

}  // namespace

void frmMain::GetFormSettings() {
  ui::AudioEditor2* ed = AudioEditor1;

  // Cool bar position; the source strip takes the opposite edge.
  if (const auto align = ReadWhole16(kAppSonvia, kSectionInit, kKeyToolBar, 1)) CoolBar1->SetAlign(*align);
  if (CoolBar1->Align() == ui::CoolBar::vbAlignTop) {
    mnuTBTop->setChecked(true);
    mnuTBBottom->setChecked(false);
  } else {
    mnuTBTop->setChecked(false);
    mnuTBBottom->setChecked(true);
  }
  AlignEdgeControls();

  // Graphic equalizer: the range comes back from the slider, so it stays within its bounds.
  if (const auto range = ReadWhole(kAppSonvia, kSectionInit, kKeyEqualizerRange, kDefaultEqualizerRange)) {
    // The slider refuses a value outside its bounds; it then keeps the one it has.
    if (*range >= kSliderMin && *range <= kSliderMax) sldEqualizer->setValue(*range);
  }
  auto* eq = qobject_cast<ui::Equalizer2*>(GraphicEqualizer);
  if (eq) {
    eq->SetRangeMax(static_cast<int16_t>(sldEqualizer->value()));
    eq->SetRangeMin(static_cast<int16_t>(-sldEqualizer->value()));
    for (int n = 1; n <= kEqualizerBands; ++n)
      if (const auto gain = ReadDecimal(kAppSonvia, kSectionInit, BandKey(n), 0.0f)) eq->SetBand(n, *gain);
  }
  QAction* eqButton = tbSound->Buttons(QStringLiteral("Equalizer"));
  if (!LeadingNumberSwitch(ReadSetting(kAppSonvia, kSectionInit, kKeyEqualizer, QStringLiteral("0")))) {
    mnuViewEqualizer->setChecked(false);
    picEqualizer->hide();
    eqButton->setChecked(false);
    eqButton->setToolTip(QStringLiteral("Show equalizer"));
  } else {
    mnuViewEqualizer->setChecked(true);
    picEqualizer->show();
    eqButton->setChecked(true);
    eqButton->setToolTip(QStringLiteral("Hide equalizer"));
  }
  // The editor takes the room the strip leaves it.
  PlaceEditorBlock();

  // The editor's work file.
  ed->SetTempDir(ReadText(kAppSonvia, kSectionSystem, kKeyTempDir, GetTempFolder() + QStringLiteral("Sonvia4.tmp")));

  // Colours, in the order of the editor's colour list.
  ui::IEditorColors* colors = ed->Colors();
  for (const ColourKey& c : kColourKeys) {
    const int i = c.position;
    LoadWhole(kSectionColors, QString::fromLatin1(c.key), [&] { return colors->Get(i); },
              [&](int32_t v) { colors->Put(i, v); });
  }

  // Scales. "HScaleGrid" is the grid of the vertical scale object and "VScaleGrid" that of
  // the horizontal one, as the options dialog stores them.
  ui::IEditorScale* hs = ed->HorizontalScale();
  ui::IEditorScale* vs = ed->VerticalScale();
  const QString& E = kSectionEditor;
  LoadWhole16(E, QStringLiteral("ScaleXType"), [&] { return hs->ScaleType(); }, [&](int16_t v) { hs->SetScaleType(v); });
  LoadWhole16(E, QStringLiteral("ScaleYType"), [&] { return vs->ScaleType(); }, [&](int16_t v) { vs->SetScaleType(v); });
  LoadWhole16(E, QStringLiteral("ScaleYOrientation"), [&] { return vs->Orientation(); },
              [&](int16_t v) { vs->SetOrientation(v); });
  LoadSwitch(E, QStringLiteral("HScaleGrid"), [&] { return vs->Grid(); }, [&](bool v) { vs->SetGrid(v); });
  LoadSwitch(E, QStringLiteral("VScaleGrid"), [&] { return hs->Grid(); }, [&](bool v) { hs->SetGrid(v); });
  LoadSwitch(E, QStringLiteral("HScale"), [&] { return hs->Enabled(); }, [&](bool v) { hs->SetEnabled(v); });
  LoadSwitch(E, QStringLiteral("VScale"), [&] { return vs->Enabled(); }, [&](bool v) { vs->SetEnabled(v); });

  // Recording device, undo, crossfading and markers.
  if (devices::Device* rec = ed->RecordDevice()) {
    LoadWhole(E, QStringLiteral("BufferSize"), [&] { return rec->BufferSize(); },
              [&](int32_t v) { rec->SetBufferSize(v); });
    LoadWhole16(E, QStringLiteral("TimeInterval"), [&] { return rec->TimeInterval(); },
                [&](int16_t v) { rec->SetTimeInterval(v); });
    LoadWhole16(E, QStringLiteral("BufferCount"), [&] { return rec->BufferCount(); },
                [&](int16_t v) { rec->SetBufferCount(v); });
  }
  LoadWhole(E, QStringLiteral("UndoRedoCount"), [&] { return ed->UndoRedoCount(); },
            [&](int32_t v) { ed->SetUndoRedoCount(v); });
  LoadSwitch(E, QStringLiteral("SaveExtraInfo"), [&] { return ed->FileInfo()->SaveExtraInfo(); },
             [&](bool v) { ed->FileInfo()->SetSaveExtraInfo(v); });
  LoadSwitch(E, QStringLiteral("SmoothEnabled"), [&] { return ed->Effects()->SmoothEnabled(); },
             [&](bool v) { ed->Effects()->SetSmoothEnabled(v); });
  LoadWhole(E, QStringLiteral("SmoothTime"), [&] { return ed->Effects()->SmoothTime(); },
            [&](int32_t v) { ed->Effects()->SetSmoothTime(v); });
  LoadSwitch(E, QStringLiteral("MarkerBarEnabled"), [&] { return ed->MarkerBarEnabled(); },
             [&](bool v) { ed->SetMarkerBarEnabled(v); });
  LoadSwitch(E, QStringLiteral("MarkerBackgroundEnabled"), [&] { return ed->MarkerBackgroundEnabled(); },
             [&](bool v) { ed->SetMarkerBackgroundEnabled(v); });
  LoadWhole16(E, QStringLiteral("RecordVisualizationType"), [&] { return ed->RecordVisualizationType(); },
              [&](int16_t v) { ed->SetRecordVisualizationType(v); });

  // Non-silence detection and automatic gain control.
  devices::RecordSettings* rs = ed->RecordSettings();
  if (const auto on = ReadSwitchTrueFalse(kAppSonvia, E, QStringLiteral("AccuEnabled"), rs->AccuEnabled()))
    rs->SetAccuEnabled(*on);
  LoadWhole(E, QStringLiteral("AccuAttackTime"), [&] { return rs->AccuAttackTime(); },
            [&](int32_t v) { rs->SetAccuAttackTime(v); });
  LoadWhole(E, QStringLiteral("AccuReleaseTime"), [&] { return rs->AccuReleaseTime(); },
            [&](int32_t v) { rs->SetAccuReleaseTime(v); });
  LoadWhole(E, QStringLiteral("AccuAttackLevel"), [&] { return rs->AccuAttackLevel(); },
            [&](int32_t v) { rs->SetAccuAttackLevel(v); });
  LoadWhole(E, QStringLiteral("AccuReleaseLevel"), [&] { return rs->AccuReleaseLevel(); },
            [&](int32_t v) { rs->SetAccuReleaseLevel(v); });
  LoadWhole(E, QStringLiteral("AGCLowLevel"), [&] { return rs->AGCLowLevel(); },
            [&](int32_t v) { rs->SetAGCLowLevel(v); });
  LoadWhole(E, QStringLiteral("AGCHighLevel"), [&] { return rs->AGCHighLevel(); },
            [&](int32_t v) { rs->SetAGCHighLevel(v); });
  LoadWhole(E, QStringLiteral("AGCAttackTime"), [&] { return rs->AGCAttackTime(); },
            [&](int32_t v) { rs->SetAGCAttackTime(v); });
  LoadSwitch(E, QStringLiteral("AGCEnabled"), [&] { return rs->AGCEnabled(); },
             [&](bool v) { rs->SetAGCEnabled(v); });

  // CD burner: only the menu item follows the mode; the drop-down item shows in every mode.
  sBurnerMode = BurnerModeFromCode(ReadCode(kAppSonvia, kSectionTools, kKeyBurner, kDefaultBurner));
  m_Burning->ShowBurnerMode();
  sBurnerPath = ReadText(kAppSonvia, kSectionTools, kKeyBurnerPath, QString());
}
