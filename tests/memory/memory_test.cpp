#include <gtest/gtest.h>

#include <algorithm>

#include "memory/memory.h"

// Runs first in this executable: nothing has touched the globals yet.
TEST(SampleMemory, StartValues)
{
    EXPECT_TRUE(std::all_of(std::begin(valeur), std::end(valeur), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(page_active, 0);
    EXPECT_EQ(signal_type, 0);
    EXPECT_EQ(xfirst, 0);
    EXPECT_EQ(xorg, 0);
    EXPECT_EQ(xmax, 255);
    EXPECT_EQ(curx, 0);
    EXPECT_EQ(cury, 0);
    EXPECT_EQ(IsDirty, 0);
    EXPECT_EQ(IsNewFile, 0);  // 1 only once the view is constructed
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
    }
}
