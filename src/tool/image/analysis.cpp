/*
 * Sums up an image, describes its pages and explains how a read-back differs from what was
 * expected. Checksums, differences and diagnosis work on the bytes at their chip addresses, while
 * the page statistics work on samples, in page order; Differences ties the two orders together
 * through ImageAddress. Diagnosis tries simple line faults one after another, each as a function
 * from address to byte that Explains compares with the whole read-back, and falls back on counting
 * wrong bits.
 */
#include "image/analysis.h"
#include "text/messages.h"

#include <array>
#include <functional>

namespace tool {

namespace {

// Eleven lines reach 2^11 = 2048 addresses, the size of an image. The two must agree: with one
// line more, the stuck-at-1 test would index past the end of the expected image.
constexpr int AddressLines = 11;
constexpr int DataLines = 8;

// Serves for data bytes and for addresses alike. Equal bits need no change; differing ones trade
// places when both are flipped: value 1 with bits 0 and 2 swapped gives 4.
int SwapBits(int value, int j, int k)
{
    const int bj = (value >> j) & 1;
    const int bk = (value >> k) & 1;
    if (bj == bk)
        return value;
    return value ^ (1 << j) ^ (1 << k);
}

// Whether `found` is `expected` read through `fault`: for every address,
// the byte the faulty chip gives.
bool Explains(const Image& found, const std::function<int(int)>& fault)
{
    // One wrong byte rules the fault out, so a fault is accepted only if it accounts for the equal
    // bytes as well as the differing ones.
    for (int a = 0; a < IMAGE_SIZE; ++a) {
        if (found[static_cast<size_t>(a)] != fault(a))
            return false;
    }
    return true;
}

std::string Line(char kind, int n)
{
    std::string line(1, kind);
    line += std::to_string(n);
    return line;
}

}  // namespace

// Keeps the sum modulo 65536: 2048 bytes of 0xFF add up to 0x7F800 and give 0xF800.
uint16_t Checksum16(std::span<const uint8_t> bytes)
{
    unsigned sum = 0;
    for (const uint8_t b : bytes)
        sum += b;
    return static_cast<uint16_t>(sum & 0xFFFF);
}

// The CRC-32 of zip and PNG (reflected, polynomial 0xEDB88320), by a table
// made at compile time: zlib for 2 KB would be one library more to load on
// every call.
uint32_t Crc32(const Image& image)
{
    // Entry n holds what eight single-bit steps make of byte n, so that the loop below needs one
    // lookup per byte.
    static constexpr std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const uint8_t b : image)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool IsErased(const Image& image)
{
    for (const uint8_t b : image) {
        if (b != ERASED_BYTE)
            return false;
    }
    return true;
}

std::array<PageStats, PAGE_COUNT> StatsOf(const Samples& samples)
{
    std::array<PageStats, PAGE_COUNT> stats;
    for (int p = 0; p < PAGE_COUNT; ++p) {
        PageStats& s = stats[static_cast<size_t>(p)];
        // Min has to start at the top, as its default of 0 would never be replaced; Max can start
        // from its default of 0.
        s.Min = 255;
        long sum = 0;
        for (int i = 0; i < PAGE_SIZE; ++i) {
            const int v = samples[static_cast<size_t>(p * PAGE_SIZE + i)];
            s.Min = std::min(s.Min, v);
            s.Max = std::max(s.Max, v);
            sum += v;
        }
        s.Mean = static_cast<double>(sum) / PAGE_SIZE;
        s.AllZero = s.Max == 0;
    }
    return stats;
}

// Walks the memory in page order but compares the raw bytes at the matching chip address. Expected
// and Found are levels, whereas Bits comes from the raw bytes: 0x41 read as 0x43 gives 0x02, data
// line D1.
std::vector<Difference> Differences(const Image& expected, const Image& found)
{
    const Samples want = SamplesOf(expected);
    const Samples got = SamplesOf(found);
    std::vector<Difference> diffs;
    for (int index = 0; index < MEMORY_SIZE; ++index) {
        const int a = ImageAddress(index);
        const uint8_t e = expected[static_cast<size_t>(a)];
        const uint8_t f = found[static_cast<size_t>(a)];
        if (e == f)
            continue;
        diffs.push_back({index / PAGE_SIZE, index % PAGE_SIZE, want[static_cast<size_t>(index)],
                         got[static_cast<size_t>(index)], a, static_cast<uint8_t>(e ^ f)});
    }
    return diffs;
}

std::string Diagnosis(const Image& expected, const Image& found)
{
    // Must come first: on identical images, a line stuck at a value its bit already has everywhere
    // would pass as an explanation.
    if (expected == found)
        return "";
    auto at = [&](int a) { return static_cast<int>(expected[static_cast<size_t>(a)]); };

    // The first fault that fits is returned, so the order of the tests decides when several would.
    // With D3 stuck at 1, m is 8 and an expected 0x41 must read 0x49.
    for (int k = 0; k < DataLines; ++k) {
        const int m = 1 << k;
        if (Explains(found, [&](int a) { return at(a) | m; }))
            return "bit de donnée " + Line('D', k) + " collé à 1";
        if (Explains(found, [&](int a) { return at(a) & ~m; }))
            return "bit de donnée " + Line('D', k) + " collé à 0";
    }
    // A stuck address line makes the chip answer with another cell's byte: with A10 stuck at 0,
    // address 1024 reads what address 0 holds, and the upper half repeats the lower.
    for (int k = 0; k < AddressLines; ++k) {
        const int m = 1 << k;
        if (Explains(found, [&](int a) { return at(a | m); }))
            return "bit d'adresse " + Line('A', k) + " collé à 1";
        if (Explains(found, [&](int a) { return at(a & ~m); }))
            return "bit d'adresse " + Line('A', k) + " collé à 0";
    }
    // Starting k above j tries each pair once and never a line with itself.
    for (int j = 0; j < DataLines; ++j) {
        for (int k = j + 1; k < DataLines; ++k) {
            if (Explains(found, [&](int a) { return SwapBits(at(a), j, k); }))
                return "bits de donnée " + Line('D', j) + " et " + Line('D', k) + " inversés";
        }
    }
    // Here the address is swapped and not the byte: with A0 and A1 swapped, address 1 reads the
    // byte expected at address 2, and address 3 reads its own.
    for (int j = 0; j < AddressLines; ++j) {
        for (int k = j + 1; k < AddressLines; ++k) {
            if (Explains(found, [&](int a) { return at(SwapBits(a, j, k)); }))
                return "bits d'adresse " + Line('A', j) + " et " + Line('A', k) + " inversés";
        }
    }

    // No line fault explains them all: how many bits each data line got
    // wrong and which way, so that a few flipped cells look like what they
    // are and a line that fails now and then stands out.
    std::string counts;
    // Each line is counted by direction: 0x0F read as 0x0D adds one to D1's toZero. Lines without
    // errors are left out, but at least one is listed, since the images differ.
    for (int k = 0; k < DataLines; ++k) {
        int toOne = 0;
        int toZero = 0;
        for (int a = 0; a < IMAGE_SIZE; ++a) {
            const int e = (at(a) >> k) & 1;
            const int f = (found[static_cast<size_t>(a)] >> k) & 1;
            toOne += e == 0 && f == 1;
            toZero += e == 1 && f == 0;
        }
        if (toOne + toZero == 0)
            continue;
        std::string ways;
        if (toOne > 0)
            ways += std::to_string(toOne) + (toOne == 1 ? " bit lu à 1 au lieu de 0" : " bits lus à 1 au lieu de 0");
        if (toZero > 0)
            ways += (ways.empty() ? "" : ", ") + std::to_string(toZero) +
                    (toZero == 1 ? " bit lu à 0 au lieu de 1" : " bits lus à 0 au lieu de 1");
        counts += (counts.empty() ? "" : " ; ") + Line('D', k) + " : " + ways;
    }
    return "aucune ligne collée ni inversée n'explique toutes les différences ; bits qui diffèrent par ligne de "
           "donnée : " + counts;
}

}  // namespace tool
