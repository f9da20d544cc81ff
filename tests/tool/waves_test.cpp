/*
 * Checks the waveform code on three levels: the level values computed for a single period, the
 * placing of that period in a page of sample memory, and the operations that rewrite a period
 * already there. Expected levels are fixed numbers in tables, while the placement test takes its
 * expected bytes from PeriodLevels and so relies on the formula test. The tests that write to
 * memory also compare the bytes outside the target with an earlier copy.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "image/waves.h"

using namespace tool;

namespace {

// Defaults give a full-range wave with no phase shift and a 50 % duty. Phase is in degrees and
// duty in percent. Seed is not set here, so a noise test has to set it on the result.
Wave Make(Shape form, int period, double min = 0, double max = 255, double phase = 0, double duty = 50)
{
    Wave w;
    w.Form = form;
    w.Period = period;
    w.Min = min;
    w.Max = max;
    w.Phase = phase;
    w.Duty = duty;
    return w;
}

// Levels worked out by hand from each shape's formula, rounded to nearest.
TEST(Waves, LevelsFollowTheirFormulas)
{
    // A ramp divides by the period, not by the period less one, so saw 256 ends at 255 * 255 / 256
    // = 254 and never reaches its maximum. Min may exceed Max, which makes the saw fall: 255 - 255
    // * 8 / 16 = 127.5, rounded to 128. Limiting to 0..255 comes after the formula: the sine from
    // -100 to 355 gives 127.5 + 227.5 * sin(22.5°) = 215 at sample 4, but 255 at its peak.
    const struct {
        const char* name;
        Wave wave;
        std::vector<std::pair<int, int>> levels;  // sample of the period, level
    } cases[] = {
        {"sine 64", Make(Shape::Sine, 64), {{0, 128}, {8, 218}, {16, 255}, {32, 128}, {40, 37}, {48, 0}, {63, 115}}},
        {"sine 256", Make(Shape::Sine, 256), {{0, 128}, {64, 255}, {128, 128}, {192, 0}}},
        {"sine 16 at 90°", Make(Shape::Sine, 16, 0, 255, 90), {{0, 255}, {4, 128}, {8, 0}, {12, 128}}},
        {"sine 32 at -90°", Make(Shape::Sine, 32, 0, 255, -90), {{0, 0}, {16, 255}}},
        {"sine clamped", Make(Shape::Sine, 64, -100, 355), {{0, 128}, {16, 255}, {48, 0}, {4, 215}}},
        {"triangle 32", Make(Shape::Triangle, 32), {{0, 0}, {8, 128}, {16, 255}, {24, 128}, {31, 16}}},
        {"triangle 16, 20 to 220", Make(Shape::Triangle, 16, 20, 220), {{0, 20}, {4, 120}, {8, 220}, {15, 45}}},
        {"saw 256", Make(Shape::Saw, 256), {{0, 0}, {1, 1}, {128, 128}, {255, 254}}},
        {"saw 16 falling", Make(Shape::Saw, 16, 255, 0), {{0, 255}, {8, 128}, {15, 16}}},
        {"saw 64 at 180°", Make(Shape::Saw, 64, 0, 64, 180), {{0, 32}, {31, 63}, {32, 0}}},
        {"square 16, 25 %", Make(Shape::Square, 16, 10, 200, 0, 25), {{0, 200}, {3, 200}, {4, 10}, {15, 10}}},
        {"square 64, 50 %", Make(Shape::Square, 64), {{31, 255}, {32, 0}}},
        {"square 32, 0 %", Make(Shape::Square, 32, 0, 255, 0, 0), {{0, 0}, {31, 0}}},
        {"square 32, 100 %", Make(Shape::Square, 32, 0, 255, 0, 100), {{0, 255}, {31, 255}}},
        {"dc 100.5", Make(Shape::Dc, 16, 100, 101), {{0, 101}, {15, 101}}},
        {"dc 42", Make(Shape::Dc, 256, 42, 42), {{0, 42}, {255, 42}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> period = PeriodLevels(c.wave);
        // Stops here on a wrong size, since the loop below indexes the vector unchecked.
        ASSERT_EQ(period.size(), static_cast<size_t>(c.wave.Period));
        for (const auto& [k, level] : c.levels)
            EXPECT_EQ(period[static_cast<size_t>(k)], level) << "sample " << k;
    }
}

TEST(Waves, NoiseIsRepeatableAndStaysInItsBounds)
{
    Wave w = Make(Shape::Noise, 256, 10, 20);
    w.Seed = 7;
    const std::vector<uint8_t> a = PeriodLevels(w);
    EXPECT_EQ(PeriodLevels(w), a);
    // The set is sorted, so its ends are the lowest and highest level; with 11 distinct values
    // between 10 and 20, each level in the bounds occurs, both ends included.
    const std::set<uint8_t> seen(a.begin(), a.end());
    EXPECT_EQ(*seen.begin(), 10);
    EXPECT_EQ(*seen.rbegin(), 20);
    EXPECT_EQ(seen.size(), 11u);
    w.Seed = 8;
    EXPECT_NE(PeriodLevels(w), a);
}

TEST(Waves, PeriodsAreTheSignalTypes)
{
    for (const int n : {256, 64, 32, 16})
        EXPECT_TRUE(IsPeriod(n)) << n;
    // 128 is refused although it divides a page evenly.
    for (const int n : {0, 8, 100, 128, 512, -16})
        EXPECT_FALSE(IsPeriod(n)) << n;
    EXPECT_EQ(PeriodChoices(), "256, 64, 32 ou 16");
}

TEST(Waves, ThePeriodEndsThePageAndRepeatFillsIt)
{
    // A fixed seed gives the same background on each run, and varied bytes make a stray write
    // likely to show.
    std::mt19937 random(3);
    Samples base;
    for (uint8_t& s : base)
        s = static_cast<uint8_t>(random());
    for (const int n : {256, 64, 32, 16}) {
        SCOPED_TRACE(n);
        const Wave w = Make(Shape::Saw, n);
        const std::vector<uint8_t> period = PeriodLevels(w);
        Samples once = base;
        Generate(once, 2, w, false);
        Samples repeated = base;
        Generate(repeated, 2, w, true);
        for (int i = 0; i < MEMORY_SIZE; ++i) {
            const size_t at = static_cast<size_t>(i);
            const int p = i / PAGE_SIZE;
            const int s = i % PAGE_SIZE;
            if (p != 2) {
                ASSERT_EQ(once[at], base[at]);
                ASSERT_EQ(repeated[at], base[at]);
                continue;
            }
            // Without repeat only the last n samples change: for n = 16, sample 240 takes
            // period[0] and sample 239 keeps its old byte.
            ASSERT_EQ(once[at], s >= PAGE_SIZE - n ? period[static_cast<size_t>(s - (PAGE_SIZE - n))] : base[at]) << s;
            // Each n divides the page, so the repeated copies also end exactly at the page's end.
            ASSERT_EQ(repeated[at], period[static_cast<size_t>(s % n)]) << s;
        }
    }
}

TEST(Waves, TransformsOnThePeriodOnly)
{
    Samples samples;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(i * 7);
    // The last 16 samples of page 5: 0, 10, ..., 150.
    for (int k = 0; k < 16; ++k)
        samples[static_cast<size_t>(5 * PAGE_SIZE + 240 + k)] = static_cast<uint8_t>(10 * k);
    // The period is treated as a ring: smooth averages three neighbours, so its first sample is
    // (150 + 0 + 10) / 3 = 53, and rotate 17 equals rotate 1. Positive rotation moves samples
    // later. Scale 0.25 rounds 2.5 up to 3, and normalize stretches 0..150 to 0..255, turning 10
    // into 17.
    const struct {
        const char* name;
        Operation op;
        double argument;
        std::vector<int> first;  // the period's first samples afterwards
        int last;
    } cases[] = {
        {"invert", Operation::Invert, 0, {255, 245, 235}, 105},
        {"reverse", Operation::Reverse, 0, {150, 140, 130}, 0},
        {"rotate 1", Operation::Rotate, 1, {150, 0, 10}, 140},
        {"rotate -1", Operation::Rotate, -1, {10, 20, 30}, 0},
        {"rotate 17", Operation::Rotate, 17, {150, 0, 10}, 140},
        {"scale 2", Operation::Scale, 2, {0, 20, 40}, 255},
        {"scale 0.25", Operation::Scale, 0.25, {0, 3, 5}, 38},
        {"offset -15", Operation::Offset, -15, {0, 0, 5}, 135},
        {"offset 200", Operation::Offset, 200, {200, 210, 220}, 255},
        {"normalize", Operation::Normalize, 0, {0, 17, 34}, 255},
        {"smooth", Operation::Smooth, 0, {53, 10, 20}, 97},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps one operation's result out of the next.
        Samples changed = samples;
        Transform(changed, 5, 16, c.op, c.argument);
        for (size_t k = 0; k < c.first.size(); ++k)
            EXPECT_EQ(changed[5 * PAGE_SIZE + 240 + k], c.first[k]) << k;
        EXPECT_EQ(changed[5 * PAGE_SIZE + 255], c.last);
        for (int i = 0; i < MEMORY_SIZE; ++i) {
            // Everything but the last 16 samples of page 5 must be untouched.
            if (i / PAGE_SIZE != 5 || i % PAGE_SIZE < 240) {
                ASSERT_EQ(changed[static_cast<size_t>(i)], samples[static_cast<size_t>(i)]) << i;
            }
        }
    }
    // The whole page when no period is given.
    Samples page = samples;
    Transform(page, 5, 256, Operation::Reverse, 0);
    EXPECT_EQ(page[5 * PAGE_SIZE + 0], 150);
    EXPECT_EQ(page[5 * PAGE_SIZE + 255], samples[5 * PAGE_SIZE + 0]);
    // A flat period stays as it is under normalize.
    Samples flat{};
    Transform(flat, 0, 64, Operation::Normalize, 0);
    EXPECT_EQ(flat, Samples{});
}

}  // namespace
