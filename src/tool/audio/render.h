// What the board's DAC plays: one period over and over, HZ times a
// second, each level held until the next (no interpolation, no
// smoothing), sampled at an audio rate.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <optional>
#include <vector>

#include "module/names.h"

namespace tool {

// Within the pitches and rates of module/names.h the arithmetic below is
// exact in 64 bits.
class Hold {
public:
    // `hz` is taken to the nearest thousandth of a hertz.
    Hold(std::vector<uint8_t> period, double hz, int rate);

    // The level the DAC holds at audio sample n.
    uint8_t LevelAt(uint64_t n) const;

    // The shortest run of samples after which the same samples come again:
    // a whole number of periods.
    uint64_t LoopLength() const { return Loop; }

private:
    friend class BoardSound;
    std::vector<uint8_t> Period;
    uint64_t Cycles;  // the pitch is Cycles / Per Hz
    uint64_t Per;
    uint64_t Span;    // rate · Per: the samples in Per seconds
    uint64_t Loop;
};

// What the board's output sounds like once the DAC's steps are heard:
// exactly the harmonics of the held period below half the audio rate, each
// weighted and delayed as holding a level for 1/(f·N) s weights it,
// sin(πk/N)/(πk/N), and, given a cut-off, through the board's output
// low-pass, taken as a second-order Butterworth. Nothing else: the steps'
// images above half the rate, which sampling the held levels would fold
// back as inharmonic tones, are left out. Samples are -1…1 as levels are,
// and may overshoot where the steps ring.
class BoardSound {
public:
    BoardSound(const Hold& hold, int rate, std::optional<double> lowpassHz);

    // Samples first… into `out`.
    void Fill(uint64_t first, std::span<double> out) const;
    uint64_t LoopLength() const { return Loop; }

private:
    std::vector<std::complex<double>> Harmonics;  // 0 … the highest below rate / 2
    // Every sample the loop holds, when it is short enough to keep: sample
    // n is Table[n · Step mod Loop].
    std::vector<double> Table;
    uint64_t Loop;
    uint64_t Step;
    uint64_t Cycles, Span;
};

}  // namespace tool
