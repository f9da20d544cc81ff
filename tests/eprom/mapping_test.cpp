/*
 * Pins the mapping between logical indices and levels on one side and image addresses and bytes on
 * the other, first by fixed examples, then by round trips. The single-value functions are checked
 * alone, then ImageOf and MemoryOf are checked against them on whole arrays. A mistake made alike
 * in both directions passes a round trip, so the example tables are what fix the actual values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "eprom/mapping.h"
#include "wiring_arrays.h"

namespace {

Image Filled(uint8_t byte)
{
    Image image;
    image.fill(byte);
    return image;
}

} // namespace

TEST(Mapping, AddressExamples)
{
    const std::pair<int, int> table[] = {
        {0, 0}, {1, 8}, {2, 2}, {3, 10}, {4, 1}, {8, 4}, {15, 15}, {255, 255}, {256, 256}, {2047, 2047},
    };
    for (auto [index, address] : table) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ImageAddress(index), address);
        EXPECT_EQ(LogicalIndex(address), index);
    }
    // Within any block of 16, here the sixth of page 3.
    const int image_offset[16] = {0, 8, 2, 10, 1, 9, 3, 11, 4, 12, 6, 14, 5, 13, 7, 15};
    const int block = 3 * PAGE_SIZE + 5 * 16;
    // Offset 5 (0101) goes to 9 (1001): bit 0 moves to bit 3 and bit 2 to bit 0.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ImageAddress(block + i), block + image_offset[i]) << i;
}

TEST(Mapping, LevelExamples)
{
    const std::pair<int, int> out[] = {
        {0x00, 0xFF}, {0x01, 0x7F}, {0x0F, 0x3C}, {0x55, 0x0F}, {0x7F, 0x08},
        {0x80, 0xF7}, {0xAA, 0xF0}, {0xF0, 0xC3}, {0xFF, 0x00},
    };
    for (auto [level, byte] : out)
        EXPECT_EQ(ImageByte(static_cast<uint8_t>(level)), byte) << level;
    const std::pair<int, int> in[] = {{0x00, 255}, {0x01, 253}, {0x80, 254}, {0xFF, 0}};
    for (auto [byte, level] : in)
        EXPECT_EQ(LevelOfByte(static_cast<uint8_t>(byte)), level) << byte;
}

TEST(Mapping, EveryLevelAndAddressRoundTrips)
{
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<uint8_t>(v);
        EXPECT_EQ(LevelOfByte(ImageByte(b)), v);
        EXPECT_EQ(ImageByte(LevelOfByte(b)), v);
    }
    // Both orders of composition are tried, which makes the mapping one to one over the memory.
    for (int i = 0; i < MEMORY_SIZE; ++i) {
        EXPECT_EQ(LogicalIndex(ImageAddress(i)), i);
        EXPECT_EQ(ImageAddress(LogicalIndex(i)), i);
        EXPECT_EQ(ImageAddress(i) / 16, i / 16) << "a byte left its block";
    }
}

TEST(Mapping, WholeMemoriesAndImages)
{
    EXPECT_EQ(ImageOf(Memory{}), Filled(0xFF));  // New gives an erased chip
    EXPECT_EQ(MemoryOf(Filled(0xFF)), Memory{});
    Memory top;
    top.fill(255);
    EXPECT_EQ(MemoryOf(Filled(0x00)), top);

    // Index 1 lies at address 8 and level 1 is stored as 0x7F, so one byte differs from an erased
    // image.
    Memory one{};
    one[1] = 1;
    Image expected = Filled(0xFF);
    expected[8] = 0x7F;
    EXPECT_EQ(ImageOf(one), expected);

    for (unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        const Memory m = Random<MEMORY_SIZE>(seed);
        const Image image = ImageOf(m);
        for (int i = 0; i < MEMORY_SIZE; ++i)
            ASSERT_EQ(image[static_cast<size_t>(ImageAddress(i))], ImageByte(m[static_cast<size_t>(i)])) << i;
        EXPECT_EQ(MemoryOf(image), m);
        // Arbitrary image bytes, not ones ImageOf made, must survive the way back too.
        const Image read = Random<IMAGE_SIZE>(seed + 100);
        EXPECT_EQ(ImageOf(MemoryOf(read)), read);
    }
}
