#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "eprom/mapping.h"

namespace {

void clear_memory() { std::memset(valeur, 0, sizeof valeur); }

// Image address and byte of a single sample, found by translating a memory
// that holds only that sample; the rest of the image must stay erased.
struct Placed { int address; int byte; };
Placed place(int index, uint8_t level)
{
    clear_memory();
    valeur[index] = level;
    translate_out();
    Placed found{-1, -1};
    for (int a = 0; a < IMAGE_SIZE; ++a) {
        if (buffer[a] != 0xFF) {
            EXPECT_EQ(found.address, -1) << "more than one byte changed";
            found = {a, buffer[a]};
        }
    }
    return found;
}

} // namespace

TEST(Mapping, AddressExamples)
{
    const std::pair<int, int> table[] = {
        {0, 0}, {1, 8}, {2, 2}, {3, 10}, {4, 1}, {8, 4}, {15, 15}, {255, 255}, {256, 256},
    };
    for (auto [index, address] : table) {
        SCOPED_TRACE(index);
        EXPECT_EQ(place(index, 0x55).address, address);
    }
}

TEST(Mapping, BlockTable)
{
    const int image_offset[16] = {0, 8, 2, 10, 1, 9, 3, 11, 4, 12, 6, 14, 5, 13, 7, 15};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(place(16 * 5 + i, 1).address, 16 * 5 + image_offset[i]);
    }
}

TEST(Mapping, LevelExamples)
{
    const std::pair<int, int> table[] = {
        {0x00, 0xFF}, {0x01, 0x7F}, {0x0F, 0x3C}, {0x55, 0x0F}, {0x7F, 0x08},
        {0x80, 0xF7}, {0xAA, 0xF0}, {0xF0, 0xC3}, {0xFF, 0x00},
    };
    for (auto [level, byte] : table) {
        SCOPED_TRACE(level);
        clear_memory();
        valeur[0] = static_cast<uint8_t>(level);
        translate_out();
        EXPECT_EQ(buffer[0], byte);
    }
}

TEST(Mapping, TranslateInExamples)
{
    // (image address, image byte) -> (logical index, level)
    struct Row { int address; uint8_t byte; int index; int level; };
    const Row table[] = {
        {1, 0x00, 4, 255}, {8, 0x01, 1, 253}, {0, 0x80, 0, 254}, {300, 0xFF, 300, 0},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.address);
        std::memset(buffer, 0xFF, sizeof buffer);
        buffer[r.address] = r.byte;
        translate_in();
        for (int i = 0; i < MEMORY_SIZE; ++i)
            ASSERT_EQ(valeur[i], i == r.index ? r.level : 0) << "index " << i;
    }
}

TEST(Mapping, ErasedAndZeroImages)
{
    clear_memory();
    translate_out();
    EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](uint8_t b) { return b == 0xFF; }));

    std::memset(valeur, 0x33, sizeof valeur);
    translate_in();  // the all-0xFF image
    EXPECT_TRUE(std::all_of(std::begin(valeur), std::end(valeur), [](uint8_t v) { return v == 0; }));

    std::memset(buffer, 0, sizeof buffer);
    translate_in();
    EXPECT_TRUE(std::all_of(std::begin(valeur), std::end(valeur), [](uint8_t v) { return v == 255; }));
}

TEST(Mapping, SingleSampleOfLevelOne)
{
    Placed p = place(1, 1);
    EXPECT_EQ(p.address, 8);
    EXPECT_EQ(p.byte, 0x7F);
}

TEST(Mapping, RoundTripsStayInTheirBlock)
{
    for (unsigned seed : {1u, 7u, 42u, 2048u, 65535u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> byte(0, 255);

        uint8_t memory[MEMORY_SIZE];
        for (auto& v : memory) v = static_cast<uint8_t>(byte(rng));
        std::memcpy(valeur, memory, sizeof valeur);
        translate_out();
        std::memset(valeur, 0, sizeof valeur);
        translate_in();
        EXPECT_EQ(std::memcmp(valeur, memory, sizeof valeur), 0);

        uint8_t image[IMAGE_SIZE];
        for (auto& b : image) b = static_cast<uint8_t>(byte(rng));
        std::memcpy(buffer, image, sizeof buffer);
        translate_in();
        std::memset(buffer, 0, sizeof buffer);
        translate_out();
        EXPECT_EQ(std::memcmp(buffer, image, sizeof buffer), 0);
    }
    // Every logical index lands in its own block of 16.
    for (int i = 0; i < MEMORY_SIZE; i += 37)
        EXPECT_EQ(place(i, 9).address / 16, i / 16) << i;
}

TEST(Mapping, ScratchWordsHoldTheLastElement)
{
    clear_memory();
    valeur[MEMORY_SIZE - 1] = 0x01;
    translate_out();
    EXPECT_EQ(addr1, 2047);
    EXPECT_EQ(addr2, 2047);
    EXPECT_EQ(dat1, 0x01);
    EXPECT_EQ(dat2, 0x7F);

    std::memset(buffer, 0xFF, sizeof buffer);
    buffer[IMAGE_SIZE - 1] = 0x80;
    translate_in();
    EXPECT_EQ(addr1, 2047);
    EXPECT_EQ(addr2, 2047);
    EXPECT_EQ(dat1, 0x80);
    EXPECT_EQ(dat2, 254);
}
