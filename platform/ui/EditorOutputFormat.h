#pragma once
// The editor control's output-format object: the setters choose the encoding of the next save,
// which the control hands the engine with that save (AudioEditor2::SaveFile). A choice belongs
// to the document's format it was made on: opening, New, closing and every save start afresh
// from the document's own format. The setters of the header-less formats also choose how such
// files are read.

#include <cstdint>
#include <optional>

#include "platform/audio/codecs/LameEncoderSettings.h"
#include "platform/audio/codecs/OutputFormat.h"

namespace ui {

class AudioEditor2;

class IEditorOutputFormat {
 public:
  explicit IEditorOutputFormat(AudioEditor2* owner) : o_(owner) {}

  bool ChooseFormat() const;
  void SetAdpcm(int32_t rate, int32_t channels);
  void SetALaw(int32_t rate, int32_t channels);
  void SetDsp();
  void SetG721(int32_t rate);
  void SetG723(int32_t rate, int32_t bits);
  void SetG726(int32_t rate, int32_t bits);
  void SetGsm(int32_t rate);
  void SetMp2(int32_t rate, int32_t bitrate, int32_t mode);
  void SetMp3(int32_t rate, int32_t bitrate, int32_t channels);
  void SetMp3Ex(const audio::LameEncoderSettings& settings);
  void SetOgg(int32_t rate, int32_t channels, int32_t nominal, int32_t min, int32_t max, int32_t quality);
  void SetPcm(int32_t rate, int32_t channels, int32_t bits);
  void SetRaw(int32_t encoding, int32_t rate, int32_t channels, int32_t bits);
  void SetVox(int32_t rate);
  void SetWma(int32_t profile);
  // Asked after SetMp2 (mode 1 mono, 2 stereo, 3 joint) or SetMp3 (channels): the layer is
  // that of the last of the two setters.
  bool CheckMpeg(int32_t rate, int32_t bitrate, int32_t modeOrChannels) const;
  bool CheckOgg(int32_t rate, int32_t channels, int32_t nominal, int32_t min, int32_t max) const;

  // What the setters chose for the document's format as it is; empty when nothing was chosen.
  std::optional<audio::OutputFormat> Chosen() const;
  // Puts back what Chosen returned.
  void SetChosen(const std::optional<audio::OutputFormat>& chosen);
  // The settings a save takes: those chosen, else the document's own.
  audio::OutputFormat Current() const;
  // What a save of `fileType` hands the engine.
  audio::SaveFormat ForSave(int32_t fileType) const;

 private:
  // Applies a setter to the choice (begun from the document's own format when there is none).
  template <class Setter>
  void Choose(Setter setter);

  AudioEditor2* o_;
  std::optional<audio::OutputFormat> chosen_;
  uint64_t chosenOn_ = 0;  // the document format's change count the choice was made on
  bool lastMpegIsMp2_ = false;
};

}  // namespace ui
