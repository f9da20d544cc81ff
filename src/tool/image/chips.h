// The chips users burn the image into: the 2716 it was made for, and the
// larger parts that replace it now that programmers no longer give 25 V,
// with the 2 KB placed where the board's upper address lines select it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"

namespace tool {

struct Chip {
    std::string_view Name;  // as the user is told of it: "2732"; empty for a part given by --size
    size_t Size;            // bytes
};

// A part as programmers' software and chip markings name it, in any case:
// "2732", "27C256", "28c16", "AT28C64B-15PU", "M27C512-10F1", "D2732A",
// "AM27C010-150DC": a maker's prefix, the part with or without the C of
// CMOS parts, a revision, speed and package.
std::optional<Chip> ChipNamed(std::string_view name);
// Of the table's names, the one `name` most likely mistyped.
std::optional<std::string> ClosestChip(std::string_view name);
// Any other part, by its size: a power of two from 2048 bytes.
std::optional<Chip> ChipOfBytes(size_t size);
// The part a file of `size` bytes is the whole of, for a message.
std::optional<Chip> ChipOfSize(size_t size);
// "2716, 2816 (28C16), 2732, …": the parts the table knows.
std::string ChipNames();
// "la 2764", "la puce de 131072 octets": a part in a message.
std::string TheChip(const Chip& chip);
// The largest size --size takes, far above the table's: an input read
// that far is known to be the whole of a chip, or of none.
constexpr size_t LargestSize = size_t{1} << 24;
// The table's own names, one each: what a shell completes.
std::vector<std::string> ChipList();

// Where the image lies in the chip: at its bottom or its top (the rest
// erased), or repeated through it, which works whatever the board does
// with the upper lines.
enum class Place { Low, High, All };
std::optional<Place> PlaceNamed(std::string_view name);  // "low", "high", "all"

struct ChipPlace {
    Chip Part;
    Place Where = Place::All;
};

// The chip's first addresses of each copy of the image it holds.
std::vector<size_t> CopiesOf(const ChipPlace& chip);
// "0800–0FFF": the addresses of the copy that starts at `first`.
std::string RangeOf(size_t first);

// The whole chip as burned: the image at its place, the rest erased (or
// `fill`).
std::vector<uint8_t> ChipBytes(const Image& image, const ChipPlace& chip, uint8_t fill = ERASED_BYTE);
// The copy of the image at `first` in a chip's bytes.
Image CopyAt(std::span<const uint8_t> chip, size_t first);

// The image a chip's bytes hold at its place. With every copy placed they
// must all be the same: Error otherwise, naming `path`, the first two
// copies that differ and their first differing address. `warning` tells
// of bytes outside a low or high image that are not erased.
Image ImageIn(std::span<const uint8_t> chip, const ChipPlace& where, const std::string& path, std::string& warning);

}  // namespace tool
