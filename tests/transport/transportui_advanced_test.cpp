// The advanced properties of a mixer line (frmAdvI, frmAdvO): on a fake server for devices
// with ports, and from the main window on the real one.
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

#include "transport/TransportCommands.h"
#include "platform/devices/Device.h"
#include "platform/ui/Twips.h"
#include "tests/transport/transportui_fixture.h"
#include "transport/frmAdvI.h"
#include "transport/frmAdvO.h"

namespace {

using devices::Direction;

// A server with devices that have ports; writes can be refused.
class PortsBackend : public devices::MixerBackend {
 public:
  // The direction's numeric value is the index, so the two directions must be numbered 0 and 1.
  std::vector<devices::DeviceInfo> list[2];
  // Only writes are refused; reads still answer, so a dialog can fetch the true state after a
  // failed change.
  bool refuse = false;

  // Every device starts as stereo at full volume. The active port is given by its short key, such
  // as "mic", and not by the label shown to the user.
  void Add(Direction dir, const std::string& name, std::vector<devices::PortInfo> ports, std::string active) {
    devices::DeviceInfo d;
    d.name = name;
    d.description = name;
    pa_channel_map_init_stereo(&d.map);
    pa_cvolume_set(&d.volume, 2, PA_VOLUME_NORM);
    d.ports = std::move(ports);
    d.activePort = std::move(active);
    list[static_cast<int>(dir)].push_back(d);
  }
  // An empty name means the first device in the list. The pointer leads into the vector and is
  // good only until the next Add for that direction.
  devices::DeviceInfo* Find(Direction dir, const std::string& name) {
    auto& l = list[static_cast<int>(dir)];
    for (auto& d : l)
      if (name.empty() || d.name == name) return &d;
    return nullptr;
  }
  std::vector<devices::DeviceInfo> Devices(Direction dir) override { return list[static_cast<int>(dir)]; }
  std::optional<devices::DeviceInfo> DeviceByName(Direction dir, const std::string& name) override {
    if (auto* d = Find(dir, name)) return *d;
    return std::nullopt;
  }
  // An unknown device and a refusal both return false and leave the stored state untouched; the
  // mute and port setters keep the same rule.
  bool SetDeviceVolume(Direction dir, const std::string& name, const pa_cvolume& v) override {
    auto* d = Find(dir, name);
    if (!d || refuse) return false;
    d->volume = v;
    return true;
  }
  bool SetDeviceMute(Direction dir, const std::string& name, bool mute) override {
    auto* d = Find(dir, name);
    if (!d || refuse) return false;
    d->mute = mute;
    return true;
  }
  bool SetDevicePort(Direction dir, const std::string& name, const std::string& port) override {
    auto* d = Find(dir, name);
    if (!d || refuse) return false;
    d->activePort = port;
    return true;
  }
  // One state serves both directions and every name, so a change to the recording stream also
  // shows on the playback stream.
  devices::StreamLineState stream;
  devices::StreamLineState StreamLine(Direction, const std::string&) override { return stream; }
  bool SetStreamLine(Direction, const std::string&, const devices::StreamLineState& s) override {
    if (refuse) return false;
    stream = s;
    return true;
  }
};

class TransportUiAdvanced : public ::testing::Test {
 protected:
  void SetUp() override {
    pa_channel_map_init_stereo(&backend.stream.map);
    pa_cvolume_set(&backend.stream.volume, 2, PA_VOLUME_NORM);
    backend.Add(Direction::Recording, "card.in", {{"mic", "Microphone"}, {"line", "Line In"}}, "mic");
    backend.Add(Direction::Playback, "card.out", {{"spk", "Speakers"}, {"hp", "Headphones"}}, "hp");
    // The devices can be chosen only after they were added, and the dialogs must be given theirs
    // before the first one is loaded.
    rec.SetDevice(0);
    play.SetDevice(0);
    frmAdvI::UseDevice(&rec);
    frmAdvO::UseDevice(&play);
  }
  void TearDown() override {
    ui::Unload<frmAdvI>();
    ui::Unload<frmAdvO>();
    // Qt leaves deferred deletions to the event loop, which does not run between tests. Carrying
    // them out here makes sure no dialog outlives the device it works on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmAdvI::UseDevice(nullptr);
    frmAdvO::UseDevice(nullptr);
  }
  static QStringList Items(QComboBox* list) {
    QStringList s;
    for (int i = 0; i < list->count(); ++i) s << list->itemText(i);
    return s;
  }

  // The backend is declared before the two devices because they refer to it: members are built in
  // this order and destroyed in reverse.
  PortsBackend backend;
  devices::Device rec{backend, Direction::Recording};
  devices::Device play{backend, Direction::Playback};
};

// Each dialog on a port line: the caption, the controls, the check box for the on/off
// control and the slider for the levels, with the dialog's width following.
TEST_F(TransportUiAdvanced, PortLineControlsShowWithTheirOwnEditor) {
  struct Case {
    devices::Device* dev;
    // The two dialogs are different types, so each row brings its own loader and hands back the
    // common base.
    std::function<AdvancedProperties*()> load;
    int line;
    const char* caption;
    int checkWidth;
    Direction dir;
    const char* name;
  };
  const Case cases[] = {
      {&rec, [] { return &ui::Load<frmAdvI>(); }, 3, "Line In: Advanced Properties", 3750, Direction::Recording,
       "card.in"},
      {&play, [] { return &ui::Load<frmAdvO>(); }, 2, "Speakers: Advanced Properties", 3740, Direction::Playback,
       "card.out"},
  };
  for (const Case& c : cases) {
    // The dialog takes its caption and controls from the line that is current when it loads, so
    // the line is set first.
    ASSERT_TRUE(c.dev->Lines().SetLine(c.line));
    AdvancedProperties* f = c.load();
    EXPECT_EQ(f->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(Items(f->cmbAdvanced), (QStringList{QStringLiteral("Mute"), QStringLiteral("Left"), QStringLiteral("Right")}));
    ASSERT_EQ(f->cmbAdvanced->currentIndex(), 0);
    EXPECT_FALSE(f->Check1->isHidden());
    EXPECT_TRUE(f->Slider1->isHidden());
    EXPECT_EQ(f->width(), ui::Px(c.checkWidth)) << c.caption;
    EXPECT_FALSE(f->Check1->isChecked());

    // Mute on, written at once.
    f->Check1->setChecked(true);
    // In Qt setChecked does not send a click, so the handler is called by hand after the box has
    // its new state, as with a real click.
    f->Check1_Click();
    // The line is a port, yet the mute lands on the device that owns it.
    EXPECT_TRUE(backend.Find(c.dir, c.name)->mute) << c.caption;
    EXPECT_TRUE(f->Check1->isChecked());
    // A refused change puts the box back.
    backend.refuse = true;
    f->Check1->setChecked(false);
    f->Check1_Click();
    // The device is still muted because the write failed, and the box returns to that state.
    EXPECT_TRUE(f->Check1->isChecked()) << c.caption;
    backend.refuse = false;

    // The right channel's level on the slider.
    f->cmbAdvanced->setCurrentIndex(2);
    EXPECT_TRUE(f->Check1->isHidden());
    EXPECT_FALSE(f->Slider1->isHidden());
    EXPECT_EQ(f->width(), ui::Px(5520));
    // The slider's top of 65535 stands for the server's normal volume of 65536, hence the
    // conversion in the check below: 30000 becomes about 30000.5.
    EXPECT_EQ(f->Slider1->value(), 65535);
    f->Slider1->setValue(30000);  // a click on the track
    const pa_cvolume& v = backend.Find(c.dir, c.name)->volume;
    EXPECT_NEAR(static_cast<double>(v.values[1]), 30000.0 * PA_VOLUME_NORM / 65535, 2.0) << c.caption;
    // Index 0 is the left channel; moving the right one must not disturb it.
    EXPECT_EQ(v.values[0], PA_VOLUME_NORM);
    EXPECT_NEAR(f->Slider1->value(), 30000, 1);
    // Back to the on/off control: the check box and the narrow width again.
    f->cmbAdvanced->setCurrentIndex(0);
    EXPECT_FALSE(f->Check1->isHidden());
    EXPECT_EQ(f->width(), ui::Px(c.checkWidth));
    f->cmdExit_Click();
    EXPECT_FALSE(ui::IsFormLoaded(f->objectName()));
  }
}

TEST_F(TransportUiAdvanced, ReopeningAfterAnotherLineShowsThatLine) {
  rec.Lines().SetLine(2);
  EXPECT_EQ(ui::Load<frmAdvI>().windowTitle(), QStringLiteral("Microphone: Advanced Properties"));
  // Unloading makes the next Load build the dialog afresh from the line that is current by then.
  ui::Unload<frmAdvI>();
  rec.Lines().SetLine(0);
  EXPECT_EQ(ui::Load<frmAdvI>().windowTitle(), QStringLiteral("Master: Advanced Properties"));
}

// From the main window: "Advanced" shows the dialog modally on the current line of the
// chosen device.
class TransportUiAdvancedWindow : public TransportUiFixture {};

TEST_F(TransportUiAdvancedWindow, AdvancedOpensOnTheCurrentLine) {
  Choose(w->cmbDevOutput, "Sonvia Test Output B");
  Choose(w->cmbDevInput, "Sonvia Test Input Silence");
  // The output stays on its first line and the input goes to its second, so the two dialogs are
  // tested on different kinds of line.
  w->cmbSrcInput->setCurrentIndex(1);
  QStringList shown;
  // The responder runs where the program would otherwise wait in the modal dialog, so each of the
  // two commands below returns once the dialog has been left.
  ui::SetModalResponder([&](QWidget* form) {
    shown << form->objectName() + QLatin1Char('|') + form->windowTitle();
    auto* adv = static_cast<AdvancedProperties*>(form);
    // Mute the line from the dialog.
    adv->Check1->setChecked(true);
    adv->Check1_Click();
    adv->cmdExit_Click();
  });
  w->Transport().cmdAdvancedOutput_Click();
  w->Transport().cmdAdvancedInput_Click();
  // The responder holds a reference to a local list and must be removed before the test returns.
  ui::SetModalResponder({});
  EXPECT_EQ(shown, (QStringList{QStringLiteral("frmAdvO|Master: Advanced Properties"),
                                QStringLiteral("frmAdvI|Sonvia: Advanced Properties")}));
  // Muting Master mutes the device itself, which the server reports. The input was muted on the
  // program's own line, so there the check asks the line: a muted line counts as not selected.
  EXPECT_NE(Pactl("get-sink-mute sonvia_out_b").find("yes"), std::string::npos);
  EXPECT_FALSE(w->AudioEditor1->RecordDevice()->Lines().LineSelected());
}

}  // namespace
