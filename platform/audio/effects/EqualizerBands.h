#pragma once
// The centre frequencies of the twelve equalizer bands, band 1 first: the editor's graphic
// equalizer and the equalizers of the player windows use the same bands. Band 4 sits at
// 252 Hz, although its label reads "250".
#include <array>

namespace audio::effects {

inline constexpr int kEqualizerBands = 12;
inline constexpr std::array<float, kEqualizerBands> kEqualizerCentresHz{31,   62,   125,  252,  500,   1000,
                                                                        2000, 4000, 6000, 9000, 12000, 16000};

}  // namespace audio::effects
