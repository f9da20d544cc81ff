// What the board's DAC plays: one period over and over, HZ times a
// second, each level held until the next (no interpolation, no
// smoothing), sampled at an audio rate.
#pragma once

#include <cstdint>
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
    std::vector<uint8_t> Period;
    uint64_t Cycles;  // the pitch is Cycles / Per Hz
    uint64_t Per;
    uint64_t Span;    // rate · Per: the samples in Per seconds
    uint64_t Loop;
};

}  // namespace tool
