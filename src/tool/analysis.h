// What a user asks of an image before and after burning it: the sums the
// programmers print, the pages at a glance, and a read-back's differences.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "image.h"

namespace tool {

// The 16-bit sum of the 2048 bytes, as EPROM programmers show it.
uint16_t Checksum16(const Image& image);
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

// One chip fault that explains every difference (a data or address line
// stuck or two lines swapped), or one data bit shared by all of them;
// empty when none does.
std::string Diagnosis(const Image& expected, const Image& found);

}  // namespace tool
