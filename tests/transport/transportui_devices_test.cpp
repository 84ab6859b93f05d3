// The side panel's device and source boxes, the channel and gain-control switches and the
// "Sound Devices" command, against a real sound server with null devices.
#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>

#include "transport/TransportCommands.h"
#include "controls/kelbutton/kelButton.h"
#include "platform/os/Shell.h"
#include "platform/ui/Equalizer2.h"
#include "platform/ui/FlatSlider2.h"
#include "tests/transport/transportui_fixture.h"
#include "tests/common/Wait.h"

namespace {

class TransportUiDevices : public TransportUiFixture {
 protected:
  // The cast gives null if the form holds another class of widget, so a test checks the result
  // before it uses it.
  ui::FlatSlider2* BalanceOut() const { return qobject_cast<ui::FlatSlider2*>(w->sldrVolBalanceOut); }
  ui::FlatSlider2* BalanceIn() const { return qobject_cast<ui::FlatSlider2*>(w->sldrVolBalanceInp); }
  static QStringList Items(QComboBox* list) {
    QStringList s;
    for (int i = 0; i < list->count(); ++i) s << list->itemText(i);
    return s;
  }
};

TEST_F(TransportUiDevices, ChoosingADeviceListsItsLinesAndShowsTheFirst) {
  // The boxes are named by pointers to members, so the table can list both sides of the panel and
  // apply each row to the window later.
  struct Case {
    QComboBox* frmMain::*list;
    QComboBox* frmMain::*sources;
    const char* device;
    const char* serverName;
  };
  const Case cases[] = {
      {&frmMain::cmbDevOutput, &frmMain::cmbSrcOutput, "Sonvia Test Output B", "sonvia_out_b"},
      {&frmMain::cmbDevOutput, &frmMain::cmbSrcOutput, "Sonvia Test Output A", "sonvia_out_a"},
      {&frmMain::cmbDevInput, &frmMain::cmbSrcInput, "Sonvia Test Input Silence", "sonvia_in_silence"},
      {&frmMain::cmbDevInput, &frmMain::cmbSrcInput, "Monitor of Sonvia Test Output B", "sonvia_out_b.monitor"},
  };
  for (const Case& c : cases) {
    Choose(w->*c.list, c.device);
    // The side is worked out from the box itself: the output box means the play device, anything
    // else the record device.
    const bool play = c.list == &frmMain::cmbDevOutput;
    devices::Device* dev = play ? w->AudioEditor1->PlayDevice() : w->AudioEditor1->RecordDevice();
    EXPECT_EQ(dev->ResolvedName(), c.serverName);
    EXPECT_EQ(Items(w->*c.sources), (QStringList{QStringLiteral("Master"), QStringLiteral("Sonvia")})) << c.device;
    // The output box starts at line 0; the input box at the last selected (unmuted) line.
    EXPECT_EQ((w->*c.sources)->currentIndex(), play ? 0 : 1) << c.device;
    EXPECT_EQ(dev->Lines().Line(), play ? 0 : 1) << c.device;
    // The box shows selection, which is the opposite of mute, so a ticked box means the line can
    // be heard.
    EXPECT_TRUE((play ? w->chSelectOutput : w->chSelectInput)->isChecked()) << c.device;
    EXPECT_FALSE((play ? w->cmdAdvancedOutput : w->cmdAdvancedInput)->isHidden()) << c.device;
  }
}

// Volume, balance and selection of the current line reach the server, and a line that
// becomes current shows its own values.
TEST_F(TransportUiDevices, VolumeBalanceAndSelectionReachTheServer) {
  Choose(w->cmbDevOutput, "Sonvia Test Output B");
  ui::VolumeKnob* knob = KnobOut();
  ui::FlatSlider2* balance = BalanceOut();
  ASSERT_TRUE(knob && balance);

  // SetValue only prepares the control; the handler called next is what carries the value to the
  // server.
  knob->SetValue(32768);
  w->Transport().VolumeButtonOut_Changed();
  // The knob's 0..65535 spans the server's 0..65536.
  std::vector<int> v = Volumes("get-sink-volume sonvia_out_b");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 32768, 2);
  EXPECT_NEAR(v[1], 32768, 2);
  balance->SetValue(-100);
  w->Transport().sldrVolBalanceOut_Changed();
  v = Volumes("get-sink-volume sonvia_out_b");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0], 32768, 2);
  // Balance lowers one side and leaves the other at the knob's level: at -100 the right channel is
  // silent and the left keeps 32768.
  EXPECT_EQ(v[1], 0);
  balance->SetValue(50);
  w->Transport().sldrVolBalanceOut_Changed();
  v = Volumes("get-sink-volume sonvia_out_b");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[1], 32768, 2);
  // At 50 the left channel gets half of the knob's level, 32768 / 2 = 16384. The right one comes
  // back from 0, so the levels are worked out from the knob and not from what the channels held
  // before.
  EXPECT_NEAR(v[0], 16384, 2);

  w->chSelectOutput->setChecked(false);
  w->Transport().chSelectOutput_Click();
  // Clearing the selection box mutes the device on the server.
  EXPECT_NE(Pactl("get-sink-mute sonvia_out_b").find("yes"), std::string::npos);
  EXPECT_FALSE(w->chSelectOutput->isChecked());

  // The program's own line keeps its values apart; coming back to Master shows Master's.
  w->cmbSrcOutput->setCurrentIndex(1);
  EXPECT_EQ(w->AudioEditor1->PlayDevice()->Lines().Line(), 1);
  EXPECT_TRUE(w->chSelectOutput->isChecked());
  // Nothing was changed on this line, so it shows full volume, centred and selected, although
  // Master is now quieter and muted.
  EXPECT_EQ(knob->Value(), 65535);
  EXPECT_EQ(balance->Value(), 0);
  w->cmbSrcOutput->setCurrentIndex(0);
  EXPECT_FALSE(w->chSelectOutput->isChecked());
  // The knob shows the louder channel, 32768, and the balance of 50 matches the left channel at
  // half of it.
  EXPECT_NEAR(knob->Value(), 32768, 2);
  EXPECT_EQ(balance->Value(), 50);

  // The input box: the same on a source.
  Choose(w->cmbDevInput, "Sonvia Test Input Silence");
  w->cmbSrcInput->setCurrentIndex(0);
  KnobIn()->SetValue(20000);
  w->Transport().VolumeButtonInput_Changed();
  BalanceIn()->SetValue(100);
  w->Transport().sldrVolBalanceInp_Changed();
  v = Volumes("get-source-volume sonvia_in_silence");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], 0);
  EXPECT_NEAR(v[1], 20000, 2);
}

// The input box preselects the last line that reports itself selected.
TEST_F(TransportUiDevices, TheInputBoxPreselectsTheLastSelectedLine) {
  Choose(w->cmbDevInput, "Sonvia Test Input Silence");
  ASSERT_EQ(w->cmbSrcInput->currentIndex(), 1);
  // Deselecting the program's line leaves Master as the last selected one.
  w->chSelectInput->setChecked(false);
  // The handler works on the current line, which is the program's own at this point.
  w->Transport().chSelectInput_Click();
  EXPECT_FALSE(w->chSelectInput->isChecked());
  // Filling the list again repeats the preselection, now with only Master left selected.
  w->Transport().FillInputSources();
  EXPECT_EQ(w->cmbSrcInput->currentIndex(), 0);
  EXPECT_EQ(w->AudioEditor1->RecordDevice()->Lines().Line(), 0);
  // With neither line selected, the line that was current stays.
  w->chSelectInput->setChecked(false);
  w->Transport().chSelectInput_Click();
  w->cmbSrcInput->setCurrentIndex(1);
  w->Transport().FillInputSources();
  EXPECT_EQ(w->cmbSrcInput->currentIndex(), 1);
  EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(TransportUiDevices, ChannelButtonsAndMenuItemsSwitchTheEditorsChannels) {
  // The two flags are the state expected after the step, with everything the earlier steps did
  // included.
  struct Step {
    const char* what;
    std::function<void(frmMain*)> run;
    bool left, right;
  };
  // This builds one click per key. The toolbar handler reads the state the button already has,
  // while the menu handlers flip the state themselves, so only the toolbar steps toggle first.
  auto click = [](const char* key) {
    return [key](frmMain* m) {
      QAction* b = m->tbSound->Buttons(QString::fromLatin1(key));
      b->setChecked(!b->isChecked());  // the toolbar toggles before it reports the click
      m->Transport().tbSound_ButtonClick(b);
    };
  };
  // The steps follow on from both channels being on, so their order matters. Both channels may be
  // off at once, as after the second step.
  const Step steps[] = {
      {"Left button off", click("Left"), false, true},
      {"Right button off", click("Right"), false, false},
      {"Left Track menu", [](frmMain* m) { m->Transport().mnuLeft_Click(); }, true, false},
      {"Right Track menu", [](frmMain* m) { m->Transport().mnuRight_Click(); }, true, true},
      {"Right Track menu again", [](frmMain* m) { m->Transport().mnuRight_Click(); }, true, false},
      {"Right button on", click("Right"), true, true},
  };
  // Start-up presses both buttons.
  w->tbSound->Buttons(QStringLiteral("Left"))->setChecked(true);
  w->tbSound->Buttons(QStringLiteral("Right"))->setChecked(true);
  for (const Step& s : steps) {
    s.run(w);
    EXPECT_EQ(w->tbSound->Buttons(QStringLiteral("Left"))->isChecked(), s.left) << s.what;
    EXPECT_EQ(w->tbSound->Buttons(QStringLiteral("Right"))->isChecked(), s.right) << s.what;
    EXPECT_EQ(w->mnuLeft->isChecked(), s.left) << s.what;
    EXPECT_EQ(w->mnuRight->isChecked(), s.right) << s.what;
    // The button, the menu item and the engine are compared after every step; the engine counts
    // channels from 1, with left as 1 and right as 2.
    EXPECT_EQ(w->AudioEditor1->Engine().ChannelEnabled(1), s.left) << s.what;
    EXPECT_EQ(w->AudioEditor1->Engine().ChannelEnabled(2), s.right) << s.what;
  }
}

TEST_F(TransportUiDevices, GainControlFromMenuAndToolbarStaysInStep) {
  QAction* agc = w->tbSound->Buttons(QStringLiteral("AGC"));
  // Both marks are set directly and no handler runs, which gives the menu command a known state to
  // flip.
  agc->setChecked(true);
  w->mnuAGC->setChecked(true);
  w->Transport().mnuAGC_Click();
  EXPECT_FALSE(agc->isChecked());
  EXPECT_FALSE(w->mnuAGC->isChecked());
  EXPECT_FALSE(w->AudioEditor1->RecordSettings()->AGCEnabled());
  // For the toolbar the button carries the new state and the handler passes it on to the menu item
  // and the settings.
  agc->setChecked(true);
  w->Transport().tbSound_ButtonClick(agc);
  EXPECT_TRUE(w->mnuAGC->isChecked());
  EXPECT_TRUE(w->AudioEditor1->RecordSettings()->AGCEnabled());
  w->Transport().mnuAGC_Click();
  EXPECT_FALSE(agc->isChecked());
  EXPECT_FALSE(w->AudioEditor1->RecordSettings()->AGCEnabled());
  w->Transport().mnuAGC_Click();
  EXPECT_TRUE(agc->isChecked());
  EXPECT_TRUE(w->mnuAGC->isChecked());
  EXPECT_TRUE(w->AudioEditor1->RecordSettings()->AGCEnabled());
}

// While recording with the gain control on, the input knob follows the volume it sets.
TEST_F(TransportUiDevices, TheInputKnobFollowsTheRecordingVolume) {
  Choose(w->cmbDevInput, "Sonvia Test Input Silence");
  w->cmbSrcInput->setCurrentIndex(0);
  w->Transport().mnuStartRecord_Click();
  // The knob follows the source only while recording runs, so going on without it would just wait
  // in vain.
  ASSERT_TRUE(bEditorRecording);
  // Another program changes the source's volume; the knob follows, nothing is written back.
  Pactl("set-source-volume sonvia_in_silence 12345");
  // The server reports the change asynchronously, so the knob is polled and not read once.
  EXPECT_TRUE(sonvia::test::WaitFor([&] { return std::abs(KnobIn()->Value() - 12345) <= 2; })) << KnobIn()->Value();
  w->Transport().mnuStopRecord_Click();
}

TEST_F(TransportUiDevices, SoundDevicesStartsTheDesktopsSoundSettings) {
  QStringList started;
  os::SetProgramStarter([&](const QString& program, const QStringList& args, const QString&) {
    started << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    return int64_t{4242};
  });
  w->Transport().mnuSoundDevices_Click();
  w->Transport().cmdDevices_Click();
  // A click on the button starts one program, not one per connection.
  auto* button = qobject_cast<QAbstractButton*>(w->cmdDevices);
  ASSERT_NE(button, nullptr);
  // Unlike the two handler calls above, this goes through the button's signal. A second connection
  // would add a fourth entry to the list.
  button->click();
  os::SetProgramStarter({});
  EXPECT_EQ(started, QStringList(3, QStringLiteral("pavucontrol -t 5")));
}

TEST_F(TransportUiDevices, EqualizerRangeAndZero) {
  auto* eq = qobject_cast<ui::Equalizer2*>(w->GraphicEqualizer);
  ASSERT_NE(eq, nullptr);
  for (int range : {10, 92, 20}) {
    w->sldEqualizer->setValue(range);
    // The range is applied when the slider is released. One value sets both ends, so 92 gives -92
    // to 92.
    w->Transport().sldEqualizer_MouseUp();
    EXPECT_EQ(eq->RangeMax(), range);
    EXPECT_EQ(eq->RangeMin(), -range);
  }
  // The bands alternate between 6.0 and -4.5, both within the range of 20 left by the loop, so
  // none is at zero beforehand.
  for (int b = 1; b <= 12; ++b) eq->SetBand(b, b % 2 ? 6.0 : -4.5);
  w->Transport().cmdSetZero_Click();
  for (int b = 1; b <= 12; ++b) EXPECT_EQ(eq->Band(b), 0.0f) << b;
}

// The equalizer strip's and the side panel's buttons are flat buttons: a click on one runs its
// command.
TEST_F(TransportUiDevices, FlatButtonsOfTheStripAndThePanelRunTheirCommands) {
  auto* eq = qobject_cast<ui::Equalizer2*>(w->GraphicEqualizer);
  ASSERT_NE(eq, nullptr);
  QStringList started;
  // The command lines pile up over the rows, but each Mixer button opens a different tab, 3 or 4,
  // so one button's entry cannot satisfy the other's check.
  os::SetProgramStarter([&](const QString& program, const QStringList& args, const QString&) {
    started << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    return int64_t{-1};  // nothing starts: every click asks again
  });
  answer = os::vbOK;
  struct Case {
    kelButton* button;
    QString caption;
    std::function<bool()> done;
  };
  const Case cases[] = {
      {w->cmdSetZero, QStringLiteral("Zero"), [&] { return eq->Band(3) == 0.0f; }},
      {w->cmdMasterVol[0], QStringLiteral("Mixer"), [&] { return started.contains(QStringLiteral("pavucontrol -t 3")); }},
      {w->cmdMasterVol[1], QStringLiteral("Mixer"), [&] { return started.contains(QStringLiteral("pavucontrol -t 4")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button->objectName().toStdString());
    EXPECT_EQ(c.button->Caption(), c.caption);
    // The band is raised before every click so that Zero has something to reset.
    eq->SetBand(3, 6.0);
    // Sending the signal tests that the button is connected to its command, which a direct call of
    // the handler would not show.
    emit c.button->Click();
    EXPECT_TRUE(c.done());
  }
  os::SetProgramStarter({});
  EXPECT_EQ(w->cmdApplyGraphic->Caption(), QStringLiteral("Apply"));
}

TEST_F(TransportUiDevices, EqualizerPanelFromMenuAndToolbarStaysInStep) {
  QAction* button = w->tbSound->Buttons(QStringLiteral("Equalizer"));
  // The starting state is read and not assumed, so all checks are relative to it. The menu command
  // flips it once and the toolbar click flips it back.
  const bool shown = w->mnuViewEqualizer->isChecked();
  w->Transport().mnuViewEqualizer_Click();
  EXPECT_EQ(w->mnuViewEqualizer->isChecked(), !shown);
  EXPECT_EQ(button->isChecked(), !shown);
  EXPECT_EQ(w->picEqualizer->isHidden(), shown);
  // The tip names what the next click would do, so it is the opposite of what is shown.
  EXPECT_EQ(button->toolTip(), shown ? QStringLiteral("Show equalizer") : QStringLiteral("Hide equalizer"));
  // The button gets its new state before the handler is called, since the handler follows the
  // button and does not flip it.
  button->setChecked(shown);
  w->Transport().tbSound_ButtonClick(button);
  EXPECT_EQ(w->mnuViewEqualizer->isChecked(), shown);
  EXPECT_EQ(w->picEqualizer->isHidden(), !shown);
  EXPECT_EQ(button->toolTip(), shown ? QStringLiteral("Hide equalizer") : QStringLiteral("Show equalizer"));
}

}  // namespace
