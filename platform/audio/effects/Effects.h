#pragma once
// The editor's effects: each one reads the selected range of the active channels through a
// RangeReader and writes the range that replaces it through a RangeWriter. Every function
// streams through the range in chunks (a one-hour document never sits in memory as a whole),
// uses several cores where the effect allows, reports progress (0..1) and returns kCancelled
// as soon as Progress::Report returns false. Output samples are always finite; effects that
// can raise the level limit their output to full scale (-1..1).
//
// On a document (Editor::ApplyEffect, driven by the editor control's IEditorEffects): the range
// is the selection (the whole document without one) of the enabled channels, and each call is
// one undo step. Effects that change the length (ChangeSpeed, Resample, RemoveSilence, Trim)
// run over every channel, since the channels must stay equally long. Afterwards a selection
// becomes the new range; markers and the cursor inside the range keep their place in the
// material (scaled for ChangeSpeed and Resample; for RemoveSilence and Trim a position in a
// removed stretch goes to the join, so a marker in a pause is kept); those after it move by
// the change. InsertSilence inserts at the cursor and moves what lies after it.
//
// What the values mean. Callers (menus, dialogs, the tool box, script files) may pass any
// value: the range each function uses, what a value that is not a number counts as, and why
// each range ends where it does are written once in EffectParams.h, and the functions clamp
// through it. The callers' own ranges are noted as "callers:".
//
// Amplify(percent)            gain = percent / 100, hard-limited at full scale.
//                             Callers: 1..200, 80, 120.
// Fade(from, to)              linear gain ramp from from/100 on the first frame to to/100 on
//                             the last. Callers: 0..100.
// Normalize(percent, level)   scales so that the peak reaches percent % of full scale.
//                             leveling false: one gain for all channels (keeps the balance);
//                             true: each channel is normalised on its own. Silent material is
//                             left as it is.
// Invert()                    polarity inversion (every sample negated); length unchanged.
//                             (Swapping the channels would leave a mono file unchanged, and
//                             "invert" means polarity to a sound engineer.)
// Reverse()                   the range backwards in time.
// Silence()                   every sample 0, length unchanged.
// InsertSilence(lengthMs)     writes lengthMs of silence followed by the range as it was
//                             (the editor passes the empty range at the cursor, so the result
//                             is the silence alone). Callers: 1..10000.
// Flanger(delayRate, mixDepth, feedbackGain, sweepDepth, sweepRate, sweepPhase)
//                             delayRate: longest delay in ms (the menu's 50 is taken as the
//                               longest, 20 ms);
//                             mixDepth: share of the delayed signal in the output, %
//                               (0 dry only, 50 deepest notches, 100 delayed only);
//                             feedbackGain: delayed output fed back into the delay line, %;
//                             sweepDepth: how far the delay sweeps down from delayRate, % of
//                               it;
//                             sweepRate: LFO rate in tenths of a hertz;
//                             sweepPhase: LFO phase of each further channel in RADIANS (the
//                               right channel lags the left by this much, taken modulo 2 pi).
//                               Callers: phase 0..6 rad from a 0..360 degree slider.
// Vibrato(sweepDepth, sweepFrequency, sweepPhase)
//                             a pure modulated delay (no dry signal), so the pitch wobbles:
//                             the delay sweeps between 0 and sweepDepth % of 10 ms; sweepFrequency
//                             is the LFO in Hz; sweepPhase as Flanger.
// Chorus(delayRate, mixDepth, feedbackGain, sweepDepth, sweepRate, sweepPhase)
//                             one extra voice per channel:
//                             delayRate sets the centre delay 5 + 0.25 * delayRate ms
//                               (5..30 ms, the range of a chorus; the dialog's default 50
//                               gives 17.5 ms);
//                             mixDepth, feedbackGain: as Flanger;
//                             sweepDepth: delay swing +-(sweepDepth % of 3 ms);
//                             sweepRate: LFO in hundredths of a hertz (the dialog's default
//                               100 is the usual 1 Hz);
//                             sweepPhase: LFO phase of each further channel in DEGREES
//                               (180 = left and right in opposite phase, the widest; taken
//                               modulo 360).
// Delay(delayTime, mixDepth, feedbackGain)
//                             echo: delayTime ms; mixDepth = balance between the input (0)
//                             and the echo (100), %; feedbackGain % of the echo fed back for
//                             repeats. Length unchanged (the tail beyond the range is not
//                             added). Callers: 100..500 ms, mix 20..80, feedback 1..90.
// Envelope(gains)             gains are linear multipliers (negative inverts the polarity),
//                             n + 1 values for a range of n frames: value i belongs to the
//                             boundary before frame i, and the curve is spread over the range
//                             so that the first frame takes gains[0] and the last gains[n]
//                             (linear interpolation between values; any count >= 1 is
//                             spread the same way). The output is limited to full scale. A
//                             value that is not a number leaves its frames alone: the dialog's
//                             curve for an empty selection is all NaN (0 / 0) and then reaches
//                             the whole document, which must not be silenced by it.
//                             Callers: -2..3.
// ChangeSpeed(percent)        tempo change keeping the pitch (Rubber Band): new length =
//                             length * 100 / percent (80 stretches by 25 %, 120 shrinks).
//                             Callers: 80 and 120.
// PitchShift(percent)         pitch ratio percent / 100 keeping the length (libsoxr resamples
//                             by 100 / percent, Rubber Band stretches back). Callers: 1..200.
// Resample(percent)           varispeed: the material is resampled so that the new length
//                             is length * percent / 100 at the document's unchanged rate
//                             (200 plays twice as long an octave lower; libsoxr). Speed
//                             (tempo only), PitchShift (pitch only) and Resample (both
//                             together, like a tape) are thus three distinct operations.
//                             Callers: 1..200.
// AddNoise(levelDb, type)     adds noise whose RMS level is levelDb dBFS. Type 1 Gaussian,
//                             2 white (uniform, same RMS); other types are refused with
//                             kInvalidArg. Callers: -92..0, 1 or 2.
// RemoveSilence(thresholdDb, attackMs, releaseMs)
//                             a frame is quiet when every channel is below thresholdDb dBFS.
//                             Runs of quiet frames lasting releaseMs or longer, and never
//                             shorter than 10 ms (half a cycle of 50 Hz, so that a tone of
//                             50 Hz or more whose peaks reach the threshold loses nothing),
//                             are removed; shorter quiet runs belong to the sound. A sound
//                             shorter than attackMs between two removed runs (a click) goes
//                             with them. Length shrinks; the sound on either side of each
//                             join fades out and in over 3 ms, since it is at least at the
//                             threshold level and would otherwise click. Callers: attack
//                             1..200, release 10..150.
// Trim(amplitudeDb, fadeTime, side)
//                             removes the quiet part (every channel below amplitudeDb dBFS)
//                             at the start (side 0 "left"), the end (1 "right") or both (2);
//                             up to fadeTime ms of the quiet part next to the sound is kept
//                             and faded (in at the start, out at the end), so the sound does
//                             not start with a click. A range that is quiet throughout is
//                             removed completely. Other sides are refused with kInvalidArg.
//                             Callers: -92..0 dB, 1..1000 ms, side 0..2.
// Compressor(thresholdDb, rate, rmsTimeMs)
// Expander(thresholdDb, rate, rmsTimeMs)
//                             level detector: RMS of all channels together (linked, so the
//                             stereo image stays), averaged with a time constant of
//                             rmsTimeMs. ratio = 1 + rate / 10 (the dialog's 1..100 span
//                             1.1:1 to 11:1, gentle to limiting). Compressor: above
//                             thresholdDb the output level rises 1 dB per ratio dB. Expander:
//                             below thresholdDb the level falls ratio dB per dB (downward
//                             expansion; at most -120 dB so the gain never underflows). No
//                             make-up gain.
// Notch, BandPass, LowPass, HighPass(frequencyHz, steepness)
//                             biquads (audio EQ cookbook); Q = steepness / 100 (100 = Q 1;
//                             the toolbar's 150..300 give Q 1.5..3; Q 0.707 is Butterworth;
//                             the menu's Low Pass 50 a gentle Q 0.5). Band-pass: 0 dB at the
//                             centre. The toolbar formulas may land above the highest
//                             frequency on low-rate documents, which is then used instead.
// LowShelf, HighShelf(frequencyHz, gainDb, steepness)
//                             cookbook shelves at the corner frequency (clamped as above);
//                             shelf slope S = steepness / 100, limited to the steepest slope
//                             without overshoot for that gain (S <= 1 at large gains; beyond
//                             it the formula has no real solution) and at least 0.05.
// Equalizer(gains[12], freqs[12])
//                             one peaking biquad per band, Q 1.41 (one octave, the spacing of
//                             the lower bands), gain in dB at the centre frequency; bands
//                             with 0 dB, with a centre at or above the Nyquist frequency (12
//                             and 16 kHz on a 22.05 kHz document), or at or below 0 Hz are
//                             skipped. Computed in double precision, then limited to full
//                             scale, so the largest gains never overflow. Missing bands count
//                             as flat.
// FftFilter(linearGains)      a linear-phase FIR of 1025 taps drawn from the curve: point i
//                             of the 512 sits at i / 512 of the Nyquist frequency (point 0 =
//                             DC; the Nyquist frequency takes the last point; other counts are
//                             spread the same way), linear interpolation in between. Applied
//                             with FFT overlap-save (FFTW), delay compensated, so the length
//                             and timing are unchanged.
// ConvertSampleType(rate, channels)
//                             resamples to rate Hz [1000..768000] (libsoxr, high quality) and
//                             maps the channels [1..8]: to mono = mean of all, from mono =
//                             copies, otherwise channel i takes input channel i modulo count.
//                             Outside these it is refused with kInvalidArg (the editor's
//                             document keeps one or two channels).

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/audio/EffectIO.h"
#include "platform/audio/Progress.h"
#include "platform/audio/Status.h"

namespace audio::effects {

Status Amplify(const RangeReader& in, RangeWriter& out, Progress& progress, float percent);
Status Fade(const RangeReader& in, RangeWriter& out, Progress& progress, float fromPercent,
            float toPercent);
Status Normalize(const RangeReader& in, RangeWriter& out, Progress& progress, float percent,
                 bool leveling);
Status Invert(const RangeReader& in, RangeWriter& out, Progress& progress);
Status Reverse(const RangeReader& in, RangeWriter& out, Progress& progress);
Status Silence(const RangeReader& in, RangeWriter& out, Progress& progress);
Status InsertSilence(const RangeReader& in, RangeWriter& out, Progress& progress,
                     int32_t lengthMs);
Status Envelope(const RangeReader& in, RangeWriter& out, Progress& progress,
                const std::vector<float>& gains);
Status AddNoise(const RangeReader& in, RangeWriter& out, Progress& progress, float levelDb,
                int32_t noiseType);

Status Flanger(const RangeReader& in, RangeWriter& out, Progress& progress, float delayRate,
               float mixDepth, float feedbackGain, float sweepDepth, float sweepRate,
               float sweepPhase);
Status Vibrato(const RangeReader& in, RangeWriter& out, Progress& progress, float sweepDepth,
               float sweepFrequency, float sweepPhase);
Status Chorus(const RangeReader& in, RangeWriter& out, Progress& progress, float delayRate,
              float mixDepth, float feedbackGain, float sweepDepth, float sweepRate,
              float sweepPhase);
Status Delay(const RangeReader& in, RangeWriter& out, Progress& progress, float delayTime,
             float mixDepth, float feedbackGain);

Status ChangeSpeed(const RangeReader& in, RangeWriter& out, Progress& progress, float percent);
Status PitchShift(const RangeReader& in, RangeWriter& out, Progress& progress, float percent);
Status Resample(const RangeReader& in, RangeWriter& out, Progress& progress, float percent);

// Frames [first, second) of the range that an effect left out of its output, in order.
using Cuts = std::vector<std::pair<int64_t, int64_t>>;
// Where position pos (0..frames of the old range) lies in the output once the cuts are gone;
// a position inside a cut goes to the join.
int64_t PositionAfterCuts(const Cuts& cuts, int64_t pos);

// Both fill `cuts` (when given) with the stretches they removed.
Status RemoveSilence(const RangeReader& in, RangeWriter& out, Progress& progress,
                     float thresholdDb, float attackMs, float releaseMs, Cuts* cuts = nullptr);
Status Trim(const RangeReader& in, RangeWriter& out, Progress& progress, float amplitudeDb,
            float fadeTime, int32_t side, Cuts* cuts = nullptr);

Status Compressor(const RangeReader& in, RangeWriter& out, Progress& progress,
                  float thresholdDb, float rate, float rmsTimeMs);
Status Expander(const RangeReader& in, RangeWriter& out, Progress& progress, float thresholdDb,
                float rate, float rmsTimeMs);

Status Notch(const RangeReader& in, RangeWriter& out, Progress& progress, float frequencyHz,
             float steepness);
Status BandPass(const RangeReader& in, RangeWriter& out, Progress& progress, float frequencyHz,
                float steepness);
Status LowPass(const RangeReader& in, RangeWriter& out, Progress& progress, float frequencyHz,
               float steepness);
Status HighPass(const RangeReader& in, RangeWriter& out, Progress& progress, float frequencyHz,
                float steepness);
Status LowShelf(const RangeReader& in, RangeWriter& out, Progress& progress, float frequencyHz,
                float gainDb, float steepness);
Status HighShelf(const RangeReader& in, RangeWriter& out, Progress& progress,
                 float frequencyHz, float gainDb, float steepness);
Status Equalizer(const RangeReader& in, RangeWriter& out, Progress& progress,
                 const float gains[12], const float freqs[12]);
Status FftFilter(const RangeReader& in, RangeWriter& out, Progress& progress,
                 const std::vector<float>& linearGains);

// The whole range at a new rate and channel count; the writer receives `channels` channels.
Status ConvertSampleType(const RangeReader& in, RangeWriter& out, Progress& progress,
                         int32_t rate, int32_t channels);

namespace detail {
// ChangeSpeed and PitchShift in one: the output is timeRatio times as long and pitchScale
// times as high, made on several cores in segments of segmentSeconds of output (0: chosen
// from the length and the cores).
Status StretchInSegments(const RangeReader& in, RangeWriter& out, Progress& progress,
                         double timeRatio, double pitchScale, double segmentSeconds);
}  // namespace detail

}  // namespace audio::effects
