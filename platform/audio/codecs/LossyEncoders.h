#pragma once
// Encoders of the compressed formats: MP3 (LAME), MP2 (twolame), Ogg Vorbis (libvorbisenc),
// WMA (FFmpeg), and the header-less G.721/G.723/G.726 (spandsp).

#include <memory>

#include "platform/audio/codecs/Encoder.h"
#include "platform/audio/codecs/OutputFormat.h"

namespace audio {

// The "MP3" page: CBR at the given rate and bit rate, joint stereo or mono.
std::unique_ptr<Encoder> MakeMp3Encoder(const OutputFormat::Mpeg& mp3);
// The "MP3 Ex" page: every LAME option.
std::unique_ptr<Encoder> MakeMp3ExEncoder(const LameEncoderSettings& settings);
std::unique_ptr<Encoder> MakeMp2Encoder(const OutputFormat::Mpeg& mp2);
std::unique_ptr<Encoder> MakeOggEncoder(const OutputFormat::Ogg& ogg);
std::unique_ptr<Encoder> MakeWmaEncoder(int profile);
// G.72x files hold mono ADPCM at `rate` (0: the document's); `bits` 2..5 per sample (G.721 is
// 4, G.723 3 or 5).
std::unique_ptr<Encoder> MakeG72xEncoder(int bits, int rate);

}  // namespace audio
