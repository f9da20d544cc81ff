/*
 * Checks the signal type table row by row, then the lookup by sample count, which must return the
 * address of the table's own entry, or null for a count without a row.
 */
#include <gtest/gtest.h>

#include "memory/memory.h"

TEST(SampleMemory, SignalTypeTable)
{
    struct Row { int samples; int first; const char* text; };
    const Row expected[] = {
        {256, 0, "256 échantillons"},
        {64, 192, "64 échantillons"},
        {32, 224, "32 échantillons"},
        {16, 240, "16 échantillons"},
    };
    // Rows are paired by index, so expected needs the table's order and length.
    for (int t = 0; t < SIGNAL_TYPE_COUNT; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(signal_types[t].samples_per_period, expected[t].samples);
        EXPECT_EQ(signal_types[t].xfirst, expected[t].first);
        // Each period ends at 256: 64 samples start at 256 - 64 = 192.
        EXPECT_EQ(signal_types[t].xfirst, 256 - signal_types[t].samples_per_period);
        EXPECT_STREQ(signal_types[t].option_text, expected[t].text);
        EXPECT_EQ(SignalTypeOf(expected[t].samples), &signal_types[t]);
    }
    for (int samples : {0, 8, 100, 128, 255})
        EXPECT_EQ(SignalTypeOf(samples), nullptr) << samples;
}
