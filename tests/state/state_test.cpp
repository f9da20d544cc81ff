/*
 * Checks the editor's global state and the two functions that turn its samples into a chip image
 * and back. A copy of the globals taken before main is compared with the expected start values, so
 * the order of the tests does not matter there. The translation tests write to the same globals,
 * so their fixture saves and restores the arrays and scratch words around each of them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "eprom/mapping.h"
#include "wiring_arrays.h"
#include "state/translate.h"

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
    // all_of also holds for an empty range; the 2048 bytes asserted in TypesAndSize rule that out.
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
    // Pages lie one after the other, 256 samples each: 3 * 256 + 10 = 778.
    EXPECT_EQ(&valeur[3 * PAGE_SIZE + 10] - valeur, 778);
    EXPECT_EQ(&valeur[7 * PAGE_SIZE + 255] - valeur, MEMORY_SIZE - 1);
}

// The editor's wrappers work on the globals; each test puts them back.
class Translations : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedMemory, valeur, sizeof valeur);
        std::memcpy(savedImage, buffer, sizeof buffer);
        savedScratch = {addr1, addr2, dat1, dat2};
    }
    // googletest runs this after a failed test body as well. The indices must follow the order in
    // which SetUp lists the scratch words.
    void TearDown() override
    {
        std::memcpy(valeur, savedMemory, sizeof valeur);
        std::memcpy(buffer, savedImage, sizeof buffer);
        addr1 = savedScratch[0];
        addr2 = savedScratch[1];
        dat1 = savedScratch[2];
        dat2 = savedScratch[3];
    }

private:
    uint8_t savedMemory[MEMORY_SIZE];
    uint8_t savedImage[IMAGE_SIZE];
    std::array<uint16_t, 4> savedScratch;
};

TEST_F(Translations, AreThePureFunctionsOverTheGlobals)
{
    for (unsigned seed : {3u, 2048u, 65535u}) {
        SCOPED_TRACE(seed);
        const Memory m = Random<MEMORY_SIZE>(seed);
        std::copy(m.begin(), m.end(), valeur);
        // A byte that translate_out skipped would keep this fill and show in the comparison.
        std::memset(buffer, 0x5A, sizeof buffer);
        translate_out();
        EXPECT_TRUE(std::equal(std::begin(buffer), std::end(buffer), ImageOf(m).begin()));
        EXPECT_TRUE(std::equal(m.begin(), m.end(), valeur)) << "translate_out changed the samples";

        // A fresh random image, not the one just made, so that translate_in is checked on more
        // than what translate_out produces.
        const Image image = Random<IMAGE_SIZE>(seed + 1);
        std::copy(image.begin(), image.end(), buffer);
        std::memset(valeur, 0x5A, sizeof valeur);
        translate_in();
        EXPECT_TRUE(std::equal(std::begin(valeur), std::end(valeur), MemoryOf(image).begin()));
        EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer)) << "translate_in changed the image";
    }
}

TEST_F(Translations, ScratchWordsHoldTheLastElement)
{
    std::memset(valeur, 0, sizeof valeur);
    valeur[MEMORY_SIZE - 1] = 0x01;
    translate_out();
    EXPECT_EQ(addr1, 2047);
    EXPECT_EQ(addr2, 2047);
    EXPECT_EQ(dat1, 0x01);
    // The level's bits are reversed and inverted: 0x01 reversed is 0x80, and inverted 0x7F.
    EXPECT_EQ(dat2, 0x7F);

    std::memset(buffer, 0xFF, sizeof buffer);
    buffer[IMAGE_SIZE - 1] = 0x80;
    translate_in();
    EXPECT_EQ(addr1, 2047);
    EXPECT_EQ(addr2, 2047);
    EXPECT_EQ(dat1, 0x80);
    // The way back: 0x80 inverted is 0x7F, reversed 0xFE, which is 254.
    EXPECT_EQ(dat2, 254);
}
