/*
 * Checks what is worked out from whole chip images: checksums, page statistics, lists of
 * differences, and the French sentence that names one stuck or swapped line when it explains them
 * all. Images are built from a function of the chip address. The diagnosis cases derive the image
 * found from one random image, and count from that same image the wrong bits that some of the
 * expected sentences quote.
 */
#include <gtest/gtest.h>

#include <random>

#include "image/analysis.h"

using namespace tool;

namespace {

// Calls `byte` once for each address, in ascending order. RandomImage relies on this: its function
// ignores the address and draws the next number instead.
Image Filled(const std::function<uint8_t(int)>& byte)
{
    Image image;
    for (int a = 0; a < IMAGE_SIZE; ++a)
        image[static_cast<size_t>(a)] = byte(a);
    return image;
}

Image RandomImage(uint32_t seed)
{
    // The standard fixes the sequence of mt19937, so a seed gives the same image everywhere; the
    // cast keeps the low 8 bits of each number.
    std::mt19937 random(seed);
    return Filled([&](int) { return static_cast<uint8_t>(random()); });
}

// CRC32 values from an independent implementation (Python's binascii.crc32).
TEST(Analysis, ChecksumAndCrcOfKnownImages)
{
    // The sums keep 16 bits: 2048 * 255 = 0x7F800 gives 0xF800. The ramp is eight times 0 to 255,
    // 8 * 32640 = 0x3FC00, hence 0xFC00; the pattern has the same sum, because multiplying by the
    // odd 37 only reorders the 256 values. The last image lacks 0x80 from the erased one: 0xF780.
    const struct {
        const char* name;
        Image image;
        uint16_t sum;
        uint32_t crc;
    } cases[] = {
        {"erased", Filled([](int) { return 0xFF; }), 0xF800, 0x3F55D17F},
        {"zeros", Filled([](int) { return 0x00; }), 0x0000, 0xF1E8BA9E},
        {"ramp", Filled([](int a) { return static_cast<uint8_t>(a); }), 0xFC00, 0x9F5EDD58},
        {"pattern", Filled([](int a) { return static_cast<uint8_t>(a * 37 + 11); }), 0xFC00, 0x50DFCC83},
        {"sample 1 at level 1", Filled([](int a) { return a == 8 ? 0x7F : 0xFF; }), 0xF780, 0x42945D9A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Checksum16(c.image), c.sum);
        EXPECT_EQ(Crc32(c.image), c.crc);
    }
    EXPECT_TRUE(IsErased(cases[0].image));
    // A single bit away from erased, at address 8, must be enough for a no.
    EXPECT_FALSE(IsErased(cases[4].image));
}

TEST(Analysis, PagesAtAGlance)
{
    Samples samples{};
    for (int i = 0; i < PAGE_SIZE; ++i)
        samples[static_cast<size_t>(3 * PAGE_SIZE + i)] = static_cast<uint8_t>(i);
    samples[6 * PAGE_SIZE + 17] = 9;
    const auto stats = StatsOf(samples);
    EXPECT_TRUE(stats[0].AllZero);
    EXPECT_EQ(stats[3].Min, 0);
    EXPECT_EQ(stats[3].Max, 255);
    // The ramp's mean is (0 + 255) / 2. This and 9 / 256 below are exact in binary, so they can be
    // compared as doubles.
    EXPECT_DOUBLE_EQ(stats[3].Mean, 127.5);
    EXPECT_FALSE(stats[3].AllZero);
    EXPECT_EQ(stats[6].Max, 9);
    EXPECT_DOUBLE_EQ(stats[6].Mean, 9.0 / 256);
}

TEST(Analysis, DifferencesInPagesSamplesAndChipAddresses)
{
    Samples want{};
    want[2 * PAGE_SIZE + 1] = 128;
    want[2 * PAGE_SIZE + 4] = 1;
    Samples got = want;
    got[2 * PAGE_SIZE + 1] = 130;
    got[2 * PAGE_SIZE + 4] = 0;
    const std::vector<Difference> diffs = Differences(ImageOf(want), ImageOf(got));
    ASSERT_EQ(diffs.size(), 2u);
    // In sample order, though sample 4 lies at a lower chip address.
    EXPECT_EQ(diffs[0].Page, 2);
    EXPECT_EQ(diffs[0].Sample, 1);
    EXPECT_EQ(diffs[0].Expected, 128);
    EXPECT_EQ(diffs[0].Found, 130);
    EXPECT_EQ(diffs[0].Address, 0x208);
    // The bits that differ are those of the chip's bytes, not of the levels 128 and 130.
    EXPECT_EQ(diffs[0].Bits, ImageOf(want)[0x208] ^ ImageOf(got)[0x208]);
    EXPECT_EQ(diffs[1].Sample, 4);
    EXPECT_EQ(diffs[1].Address, 0x201);
    EXPECT_EQ(diffs[1].Bits, 0x80);  // level bit 0 is chip line D7
    EXPECT_TRUE(Differences(ImageOf(got), ImageOf(got)).empty());
}

TEST(Analysis, NamesTheFaultThatExplainsEveryDifference)
{
    const Image image = RandomImage(7);
    // Takes the address as an int and returns the byte there, so that the cases can alter either
    // with plain bit operations.
    auto at = [&](int a) { return image[static_cast<size_t>(a)]; };
    // Exchanges bits j and k of v. Equal bits need nothing; different ones are both flipped: 2
    // with j = 1 and k = 2 becomes 2 ^ 2 ^ 4 = 4.
    auto swap = [](int v, int j, int k) { return ((v >> j) & 1) == ((v >> k) & 1) ? v : v ^ (1 << j) ^ (1 << k); };
    // The bytes whose line D3 is 0: those a D3 stuck at 1 changes.
    int lowD3 = 0;
    int firstLowD3 = -1;
    for (int a = 0; a < IMAGE_SIZE; ++a) {
        // lowD3 is the exact number of differences a D3 stuck at 1 makes, and firstLowD3 the byte
        // that one case below leaves right.
        if (!(at(a) & 0x08)) {
            ++lowD3;
            if (firstLowD3 < 0)
                firstLowD3 = a;
        }
    }
    // One bit read wrong, from what it held.
    const auto Way = [](int held) { return held ? "bit lu à 0 au lieu de 1" : "bit lu à 1 au lieu de 0"; };
    const std::string none = "aucune ligne collée ni inversée n'explique toutes les différences ; bits qui diffèrent "
                             "par ligne de donnée : ";
    // Cell 100 with D4 at 0 in the expected image, read at 1.
    Image one = image;
    // Clearing the bit first fixes the direction of the error, whatever the random byte held.
    one[100] &= ~0x10;
    Image flipped = one;
    flipped[100] |= 0x10;

    // A stuck address line is modelled by reading another cell: with A4 at 0, address 0x13 returns
    // the byte of 0x03. Data faults alter the byte itself.
    const struct {
        const char* name;
        Image expected;
        Image found;
        std::string diagnosis;
    } cases[] = {
        {"D3 stuck at 1", image, Filled([&](int a) { return at(a) | 0x08; }), "bit de donnée D3 collé à 1"},
        {"D0 stuck at 0", image, Filled([&](int a) { return at(a) & 0xFE; }), "bit de donnée D0 collé à 0"},
        {"A4 stuck at 0", image, Filled([&](int a) { return at(a & ~0x10); }), "bit d'adresse A4 collé à 0"},
        {"A10 stuck at 1", image, Filled([&](int a) { return at(a | 0x400); }), "bit d'adresse A10 collé à 1"},
        {"A1 and A2 swapped", image, Filled([&](int a) { return at(swap(a, 1, 2)); }),
         "bits d'adresse A1 et A2 inversés"},
        {"D2 and D6 swapped", image, Filled([&](int a) { return static_cast<uint8_t>(swap(at(a), 2, 6)); }),
         "bits de donnée D2 et D6 inversés"},
        // One cell is no stuck line, however many bytes could have shown one.
        {"one flipped bit", one, flipped, none + "D4 : 1 bit lu à 1 au lieu de 0"},
        {"two unrelated bits", image,
         Filled([&](int a) { return a == 5 ? at(a) ^ 0x01 : a == 9 ? at(a) ^ 0x02 : at(a); }),
         none + "D0 : 1 " + Way(at(5) & 1) + " ; D1 : 1 " + Way(at(9) & 2)},
        // A line that holds but once is not stuck.
        {"D3 at 1 in all but one byte", image,
         Filled([&](int a) { return a == firstLowD3 ? at(a) : at(a) | 0x08; }),
         none + "D3 : " + std::to_string(lowD3 - 1) + " bits lus à 1 au lieu de 0"},
        // A stuck line and another fault: neither explains everything.
        {"D3 stuck at 1 and a flipped D0", image,
         Filled([&](int a) { return (at(a) | 0x08) ^ (a == 7 ? 0x01 : 0); }),
         none + "D0 : 1 " + Way(at(7) & 1) + " ; D3 : " + std::to_string(lowD3) + " bits lus à 1 au lieu de 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Diagnosis(c.expected, c.found), c.diagnosis);
    }
    EXPECT_EQ(Diagnosis(image, image), "");
}

}  // namespace
