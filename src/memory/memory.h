// The sample memory's shape and the signal types, which both programs
// use; the editor's own memory and state are the program's (state/state.h).
#pragma once

#include <cstdint>

constexpr int PAGE_COUNT = 8;
constexpr int PAGE_SIZE = 256;
constexpr int MEMORY_SIZE = PAGE_COUNT * PAGE_SIZE;
constexpr int SAMPLE_MAX = 255;  // a sample is one unsigned byte

// One row per signal type; every part of both programs that needs these
// numbers or texts reads them here.
struct SignalType {
    int16_t samples_per_period;
    int16_t xfirst;  // 256 minus the samples per period
    const char* option_text;
};

constexpr int SIGNAL_TYPE_COUNT = 4;
inline constexpr SignalType signal_types[SIGNAL_TYPE_COUNT] = {
    {256, PAGE_SIZE - 256, "256 échantillons"},
    {64, PAGE_SIZE - 64, "64 échantillons"},
    {32, PAGE_SIZE - 32, "32 échantillons"},
    {16, PAGE_SIZE - 16, "16 échantillons"},
};

// The signal type whose period has this many samples, or null.
constexpr const SignalType* SignalTypeOf(int samplesPerPeriod)
{
    for (const SignalType& t : signal_types) {
        if (t.samples_per_period == samplesPerPeriod)
            return &t;
    }
    return nullptr;
}
