/*
 * Holds the encoding picked for the next save and drops it once the document's format has moved
 * on. The setters go through Choose, which edits one stored format and stamps a new one with the
 * engine's count of document format changes. Chosen compares that stamp with the present count,
 * and Current and ForSave build on its answer, so a stale choice is never handed out.
 */
#include "platform/ui/EditorOutputFormat.h"

#include "platform/ui/AudioEditor2.h"

namespace ui {

template <class Setter>
void IEditorOutputFormat::Choose(Setter setter) {
  audio::Editor& engine = o_->Engine();
  // Setters called in a row build on the same choice. Once the count has moved, say from 4 to 5,
  // the old choice is overwritten here, so none of its settings leak into the new one.
  if (!Chosen()) {
    chosen_ = engine.DocumentFormat();
    chosenOn_ = engine.DocumentFormatChanges();
  }
  setter(*chosen_);
  // Sent after every setter, since the engine keeps its own copy for reading header-less files.
  engine.SetHeaderlessParameters(chosen_->headerless);
}

std::optional<audio::OutputFormat> IEditorOutputFormat::Chosen() const {
  // A stale choice is only hidden, not erased: chosen_ keeps it until Choose or SetChosen replaces
  // it.
  if (!chosen_ || chosenOn_ != o_->Engine().DocumentFormatChanges()) return std::nullopt;
  return chosen_;
}

void IEditorOutputFormat::SetChosen(const std::optional<audio::OutputFormat>& chosen) {
  chosen_ = chosen;
  // Stamping with the present count revives a choice taken earlier: one read at count 4 and put
  // back at 5 is valid again.
  chosenOn_ = o_->Engine().DocumentFormatChanges();
  // An empty choice leaves the engine's header-less parameters as they were.
  if (chosen_) o_->Engine().SetHeaderlessParameters(chosen_->headerless);
}

audio::OutputFormat IEditorOutputFormat::Current() const {
  if (auto chosen = Chosen()) return *chosen;
  return o_->Engine().DocumentFormat();
}

// Passes Chosen rather than Current, so an empty value still shows that nothing was chosen.
audio::SaveFormat IEditorOutputFormat::ForSave(int32_t fileType) const { return {fileType, Chosen()}; }

bool IEditorOutputFormat::ChooseFormat() const { return Current().ChooseFormat(); }

void IEditorOutputFormat::SetAdpcm(int32_t rate, int32_t channels) {
  Choose([&](audio::OutputFormat& f) { f.SetAdpcm(rate, channels); });
}
void IEditorOutputFormat::SetALaw(int32_t rate, int32_t channels) {
  Choose([&](audio::OutputFormat& f) { f.SetALaw(rate, channels); });
}
void IEditorOutputFormat::SetDsp() {
  Choose([&](audio::OutputFormat& f) { f.SetDsp(); });
}
void IEditorOutputFormat::SetG721(int32_t rate) {
  Choose([&](audio::OutputFormat& f) { f.SetG721(rate); });
}
void IEditorOutputFormat::SetG723(int32_t rate, int32_t bits) {
  Choose([&](audio::OutputFormat& f) { f.SetG723(rate, bits); });
}
void IEditorOutputFormat::SetG726(int32_t rate, int32_t bits) {
  Choose([&](audio::OutputFormat& f) { f.SetG726(rate, bits); });
}
void IEditorOutputFormat::SetGsm(int32_t rate) {
  Choose([&](audio::OutputFormat& f) { f.SetGsm(rate); });
}
void IEditorOutputFormat::SetMp2(int32_t rate, int32_t bitrate, int32_t mode) {
  Choose([&](audio::OutputFormat& f) { f.SetMp2(rate, bitrate, mode); });
  lastMpegIsMp2_ = true;
}
void IEditorOutputFormat::SetMp3(int32_t rate, int32_t bitrate, int32_t channels) {
  Choose([&](audio::OutputFormat& f) { f.SetMp3(rate, bitrate, channels); });
  lastMpegIsMp2_ = false;
}
void IEditorOutputFormat::SetMp3Ex(const audio::LameEncoderSettings& settings) {
  Choose([&](audio::OutputFormat& f) { f.SetMp3Ex(settings); });
}
void IEditorOutputFormat::SetOgg(int32_t rate, int32_t channels, int32_t nominal, int32_t min, int32_t max,
                                 int32_t quality) {
  Choose([&](audio::OutputFormat& f) { f.SetOgg(rate, channels, nominal, min, max, quality); });
}
void IEditorOutputFormat::SetPcm(int32_t rate, int32_t channels, int32_t bits) {
  Choose([&](audio::OutputFormat& f) { f.SetPcm(rate, channels, bits); });
}
void IEditorOutputFormat::SetRaw(int32_t encoding, int32_t rate, int32_t channels, int32_t bits) {
  Choose([&](audio::OutputFormat& f) { f.SetRaw(encoding, rate, channels, bits); });
}
void IEditorOutputFormat::SetVox(int32_t rate) {
  Choose([&](audio::OutputFormat& f) { f.SetVox(rate); });
}
void IEditorOutputFormat::SetWma(int32_t profile) {
  Choose([&](audio::OutputFormat& f) { f.SetWma(profile); });
}

// Until SetMp2 is first called the check is made for Layer 3.
bool IEditorOutputFormat::CheckMpeg(int32_t rate, int32_t bitrate, int32_t modeOrChannels) const {
  return audio::OutputFormat::CheckMpeg(rate, bitrate, modeOrChannels,
                                        lastMpegIsMp2_ ? audio::MpegLayer::Layer2 : audio::MpegLayer::Layer3);
}

bool IEditorOutputFormat::CheckOgg(int32_t rate, int32_t channels, int32_t nominal, int32_t min, int32_t max) const {
  return audio::OutputFormat::CheckOgg(rate, channels, nominal, min, max);
}

}  // namespace ui
