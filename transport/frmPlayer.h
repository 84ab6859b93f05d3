#pragma once
// "Kel Audio Player": a modeless window that plays one audio file at a time beside the editor,
// through a stream of its own, with an oscilloscope / spectrum display, a 12-band equalizer,
// a volume knob, the output device, balance and mute. Its transport pad is a round pad of
// picture buttons whose states SetButtonState sets. Its settings live in the store of the
// application "KelAudioTools", section "Init".

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/audio/ChannelSplitter.h"
#include "platform/ui/Forms.h"
#include "transport/StreamingCore.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSvgRenderer;
class QTimer;
class FrameClickLabel;
class PanelStatusBar;
class kelButton;
namespace devices {
class SoundServer;
}
namespace ui {
class AmpBar2;
class AudioVisualization2;
class Equalizer2;
class Panel;
class SliderA2;
class VolumeButtonA2;
}  // namespace ui

// One picture of the transport pad: drawn from an SVG file at any size; an active picture
// reports the mouse (and shows a hand pointer), a disabled one does not.
class PadImage : public QWidget {
  Q_OBJECT
 public:
  PadImage(const QString& svg, bool active, QWidget* parent);

 signals:
  void Click();
  void MouseDown();
  void MouseUp();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QSvgRenderer* svg_;
  bool active_;
};

class frmPlayer : public ui::FormWindow<QDialog> {
  Q_OBJECT
 public:
  frmPlayer();
  ~frmPlayer() override;

  void Form_Load() override;
  void Form_Unload(bool& cancel) override;

  // Frame, layouts, transport pad, opening a file.
  void SetButtonState(const QString& state);
  void chkControls_Click();
  void chkSmall_Click();
  void cmdOpen_Click();
  void lblFile_Change();
  void cmdFormats_Click();
  void ActivePlay_Click();
  void ActivePause_Click();
  void ActiveStop_Click();
  void ActiveNext_MouseDown();
  void ActiveNext_MouseUp();
  void ActivePrevious_MouseDown();
  void ActivePrevious_MouseUp();

  // Streaming (this window's copy of the players' core steps).
  void StartPlay();
  void StopPlayback();
  void TogglePause();
  void FeedNextBuffer();
  void AudioPlayer_EndArrayPlay();
  void AudioPlayer_RequestOnLoadArray();
  void AudioPlayer_EndPlay();
  void AudioPlayer_Timer(int32_t CurrentSamples, int32_t LevelLeft, int32_t LevelRight);
  void slPosition_Pressed();
  void slPosition_Released();
  void slPosition_PositionChanged(int32_t value);

  // Display and sound controls.
  void Combo3_Click();
  void Combo3_Change();
  void Option1_Click();
  void Option2_Click();
  void Option3_Click();
  void Option11_Click();
  void Option12_Click();
  void Option13_Click();
  void Combo1_Click();
  void Combo2_Click();
  void Check1_Click();
  void Check2_Click();
  void Check3_Click();
  void Slider1_Scroll();
  void Slider2_Scroll();
  void Slider3_Scroll();
  void lblAVIColorLeft_Click();
  void lblAVIColorRight_Click();
  void GraphicEqualizer_BandsChanged();
  void chEqualizer_Click();
  void lblEqualizerSwitch_Click();
  void lblResetEqualizer_Click();
  void VolumeButton_Changed();
  void slVolume_Change(int Index);
  void DeviceCombo_Click();
  void FillMixerLines();
  void slBalance_Click(int Index);
  void chMute_Click(int Index);
  // The display feed that ends each progress tick; also run between ticks so that the
  // display keeps its frame rate.
  void FeedDisplay(int32_t CurrentSamples);

  // The window's size in twips as the frame has it (caption included), and whether the stored
  // settings were read at load (they are written back at close only then).
  double WindowWidthTwips() const { return windowWidth_; }
  double WindowHeightTwips() const { return windowHeight_; }
  bool SettingsRead() const { return settingsRead_; }
  // Pixels per designed twip, over the usual 1/15: the factor by which the window is larger
  // than designed so that no caption is cut in the font in force.
  double Scale() const;

  // Each pass of the seek buttons' loops: lets pending events run, by default for 40 ms, so that
  // a held button moves the slider at a pace the eye can follow; a test replaces it.
  std::function<void()> PumpEvents;

  // Streaming state.
  transport::StreamingCore Core{1000};
  bool& flgPlay = Core.bPlaying;
  bool& bPaused = Core.bPaused;
  bool& bSliderHeld = Core.bSliderHeld;
  bool bSeekButtonHeld = false;
  double dblFileLength = 0.0;
  audio::ChannelSplitter* Splitter = nullptr;

  // Controls.
  ui::Panel *Panel1, *Panel2, *Panel3, *Panel4, *Panel5, *Panel6, *Panel7, *Panel8, *Panel9, *Panel10, *Panel11;
  QWidget* Picture1;
  PadImage *ActiveStop, *DisabledStop, *ActivePlay, *DisabledPlay, *ActivePause, *DisabledPause, *ActiveRecord,
      *DisabledRecord, *ActivePrevious, *DisabledPrevious, *ActiveNext, *DisabledNext;
  QCheckBox *chEqualizer, *chkControls, *chkSmall;
  QLabel* Label5;
  QComboBox* Combo3;
  ui::VolumeButtonA2* VolumeButton;
  std::array<QSlider*, 1> slBalance{};
  std::array<QLabel*, 1> Image1{}, Image2{};
  std::array<QCheckBox*, 1> chMute{};
  std::array<kelButton*, 1> cmdAdvanced{};
  std::array<QSlider*, 1> slVolume{};
  std::array<QLabel*, 2> Label1{};
  QComboBox* DeviceCombo;
  QLineEdit* lblFile;
  kelButton* cmdOpen;
  ui::SliderA2* slPosition;
  ui::AudioVisualization2* AV1;
  std::array<QLabel*, 2> Label4{};
  QRadioButton *Option8, *Option9, *Option10, *Option14;
  QCheckBox *Check1, *Check2, *Check3;
  QSlider *Slider1, *Slider2, *Slider3;
  FrameClickLabel *lblAVIColorLeft, *lblAVIColorRight;
  QLabel *lblLColor, *lblRColor;
  std::array<ui::AmpBar2*, 2> Meter{};
  QLabel* Label6;
  FrameClickLabel *lblEqualizerSwitch, *lblResetEqualizer;
  ui::Equalizer2* GraphicEqualizer;
  PanelStatusBar* StatusBar1;
  QGroupBox* fraVisType;
  QRadioButton *Option1, *Option2, *Option3, *Option11, *Option12, *Option13;
  QComboBox *Combo1, *Combo2;
  kelButton* cmdFormats;

 private:
  void BuildControls();
  void FitToFont();
  void ApplyLayout(bool compact);
  void ClientSize(double width, double height);
  void SendBands();
  void SetSwatch(FrameClickLabel* swatch, int32_t colour);
  void ChooseColour(FrameClickLabel* swatch, bool left);
  void Status(int panel, const QString& text);
  void Pump();
  static int64_t NowMs();

  std::unique_ptr<devices::SoundServer> server_;
  std::shared_ptr<bool> alive_;
  audio::ChannelSplitter splitter_;
  QTimer* displayTimer_ = nullptr;
  double windowWidth_ = 9600, windowHeight_ = 7110;
  bool settingsRead_ = false;
  int32_t leftColour_ = 0x0040FF40, rightColour_ = 0x0000FFFF;
  int64_t lastFeedMs_ = 0;
};
