// The sample memory and the editing state shared by the whole program.
// Plain globals, read and written directly by the handlers.
#pragma once

#include <cstdint>

constexpr int PAGE_COUNT = 8;
constexpr int PAGE_SIZE = 256;
constexpr int MEMORY_SIZE = PAGE_COUNT * PAGE_SIZE;
constexpr int SAMPLE_MAX = 255;  // a sample is one unsigned byte

extern uint8_t valeur[MEMORY_SIZE];  // sample i of page p is valeur[p * 256 + i]
extern int16_t page_active;
extern int16_t signal_type;
extern int16_t xfirst;
extern int16_t xorg;
extern int16_t xmax;
extern int16_t curx;
extern int16_t cury;
extern int16_t IsDirty;
extern int16_t IsNewFile;

// One row per signal type; every Part that needs these numbers reads them here.
struct SignalType {
    int16_t samples_per_period;
    int16_t xfirst;  // 256 minus the samples per period
    const char* option_text;
};

constexpr int SIGNAL_TYPE_COUNT = 4;
extern const SignalType signal_types[SIGNAL_TYPE_COUNT];
