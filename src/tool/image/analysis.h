// What a user asks of an image before and after burning it: the sums the
// programmers print, the pages at a glance, and a read-back's differences.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "image/image.h"

namespace tool {

// The 16-bit sum of the bytes, as EPROM programmers show it.
uint16_t Checksum16(std::span<const uint8_t> bytes);
uint32_t Crc32(const Image& image);
bool IsErased(const Image& image);

struct PageStats {
    int Min = 0;
    int Max = 0;
    double Mean = 0;
    bool AllZero = false;
};
std::array<PageStats, PAGE_COUNT> StatsOf(const Samples& samples);

struct Difference {
    int Page;
    int Sample;
    int Expected;  // levels
    int Found;
    int Address;   // chip address
    uint8_t Bits;  // data lines that differ
};
// In page and sample order.
std::vector<Difference> Differences(const Image& expected, const Image& found);

// The one chip fault that explains every difference: a data or address
// line stuck at 0 or 1 (every byte that should show it at the other value
// reads it stuck, and nothing else differs) or two lines swapped. When
// none does, the bits that differ counted by data line. Empty when the
// images are identical.
std::string Diagnosis(const Image& expected, const Image& found);

}  // namespace tool
