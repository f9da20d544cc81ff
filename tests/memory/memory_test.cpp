#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "memory/memory.h"

namespace {

// The editing state as the program starts. The globals are constant-
// initialised, before any code runs; this copy is made while statics are
// initialised, before main, so no test that changes them can be seen here.
struct StartState {
    std::vector<uint8_t> Memory{std::begin(valeur), std::end(valeur)};
    int16_t PageActive = page_active;
    int16_t SignalType = signal_type;
    int16_t XFirst = xfirst;
    int16_t XOrg = xorg;
    int16_t XMax = xmax;
    int16_t CurX = curx;
    int16_t CurY = cury;
    int16_t Dirty = IsDirty;
    int16_t NewFile = IsNewFile;
};
const StartState atStart;

}  // namespace

TEST(SampleMemory, StartValues)
{
    EXPECT_TRUE(std::all_of(atStart.Memory.begin(), atStart.Memory.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(atStart.PageActive, 0);
    EXPECT_EQ(atStart.SignalType, 0);
    EXPECT_EQ(atStart.XFirst, 0);
    EXPECT_EQ(atStart.XOrg, 0);
    EXPECT_EQ(atStart.XMax, 255);
    EXPECT_EQ(atStart.CurX, 0);
    EXPECT_EQ(atStart.CurY, 0);
    EXPECT_EQ(atStart.Dirty, 0);
    EXPECT_EQ(atStart.NewFile, 0);  // 1 only once the view is constructed
}

TEST(SampleMemory, TypesAndSize)
{
    static_assert(sizeof(valeur) == 2048);
    static_assert(std::is_same_v<decltype(page_active), int16_t>);
    static_assert(std::is_same_v<decltype(IsNewFile), int16_t>);
    EXPECT_EQ(&valeur[3 * PAGE_SIZE + 10] - valeur, 778);
    EXPECT_EQ(&valeur[7 * PAGE_SIZE + 255] - valeur, MEMORY_SIZE - 1);
}

TEST(SampleMemory, SignalTypeTable)
{
    struct Row { int samples; int first; const char* text; };
    const Row expected[] = {
        {256, 0, "256 échantillons"},
        {64, 192, "64 échantillons"},
        {32, 224, "32 échantillons"},
        {16, 240, "16 échantillons"},
    };
    for (int t = 0; t < SIGNAL_TYPE_COUNT; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(signal_types[t].samples_per_period, expected[t].samples);
        EXPECT_EQ(signal_types[t].xfirst, expected[t].first);
        EXPECT_EQ(signal_types[t].xfirst, 256 - signal_types[t].samples_per_period);
        EXPECT_STREQ(signal_types[t].option_text, expected[t].text);
        EXPECT_EQ(SignalTypeOf(expected[t].samples), &signal_types[t]);
    }
    for (int samples : {0, 8, 100, 128, 255})
        EXPECT_EQ(SignalTypeOf(samples), nullptr) << samples;
}
