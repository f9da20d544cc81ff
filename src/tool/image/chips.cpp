#include "image/chips.h"

#include <algorithm>

#include "text/messages.h"
#include "text/names.h"

namespace tool {

namespace {

// By size; the first of a size is the one named for a file of that size.
constexpr Chip Chips[] = {
    {"2716", 2048},   {"2816", 2048},   {"2732", 4096}, {"2764", 8192},
    {"27128", 16384}, {"27256", 32768}, {"27512", 65536},
};

}  // namespace

std::optional<Chip> ChipNamed(std::string_view name)
{
    std::string plain = Lower(name);
    // 27C256 is the CMOS 27256, 28C16 the 2816: same pins, same size.
    if (plain.size() > 2 && plain[2] == 'c')
        plain.erase(2, 1);
    for (const Chip& chip : Chips) {
        if (chip.Name == plain)
            return chip;
    }
    return std::nullopt;
}

std::optional<Chip> ChipOfSize(size_t size)
{
    for (const Chip& chip : Chips) {
        if (chip.Size == size)
            return chip;
    }
    return std::nullopt;
}

std::string ChipNames()
{
    return "2716, 2816 (28C16), 2732, 2764, 27128, 27256 ou 27512";
}

size_t LargestChip()
{
    return std::max_element(std::begin(Chips), std::end(Chips), [](const Chip& a, const Chip& b) {
               return a.Size < b.Size;
           })->Size;
}

std::optional<Place> PlaceNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Place> names[] = {
        {"low", Place::Low},
        {"high", Place::High},
        {"all", Place::All},
    };
    return Named(names, Lower(name));
}

std::vector<size_t> CopiesOf(const ChipPlace& chip)
{
    const size_t size = chip.Part.Size;
    switch (chip.Where) {
    case Place::Low: return {0};
    case Place::High: return {size - IMAGE_SIZE};
    case Place::All: break;
    }
    std::vector<size_t> firsts;
    for (size_t first = 0; first < size; first += IMAGE_SIZE)
        firsts.push_back(first);
    return firsts;
}

std::string RangeOf(size_t first)
{
    return Hex(static_cast<unsigned>(first), 4) + "–" + Hex(static_cast<unsigned>(first + IMAGE_SIZE - 1), 4);
}

std::vector<uint8_t> ChipBytes(const Image& image, const ChipPlace& chip)
{
    std::vector<uint8_t> bytes(chip.Part.Size, ERASED_BYTE);
    for (const size_t first : CopiesOf(chip))
        std::copy(image.begin(), image.end(), bytes.begin() + static_cast<long>(first));
    return bytes;
}

Image CopyAt(std::span<const uint8_t> chip, size_t first)
{
    Image image;
    std::copy_n(chip.begin() + static_cast<long>(first), IMAGE_SIZE, image.begin());
    return image;
}

Image ImageIn(std::span<const uint8_t> chip, const ChipPlace& where, const std::string& path, std::string& warning)
{
    const std::vector<size_t> firsts = CopiesOf(where);
    const Image image = CopyAt(chip, firsts[0]);
    for (size_t i = 1; i < firsts.size(); ++i) {
        const Image copy = CopyAt(chip, firsts[i]);
        const auto [a, b] = std::mismatch(image.begin(), image.end(), copy.begin());
        if (a != image.end())
            throw Error(path + " : les copies " + RangeOf(firsts[0]) + " et " + RangeOf(firsts[i]) +
                        " de la " + std::string(where.Part.Name) + " diffèrent, d'abord à l'adresse 0x" +
                        Hex(static_cast<unsigned>(firsts[i] + static_cast<size_t>(a - image.begin())), 4) +
                        " : précisez --place low ou high");
    }
    warning.clear();
    if (where.Where != Place::All) {
        const size_t unerased = chip.size() - IMAGE_SIZE -
                                static_cast<size_t>(std::count(chip.begin(), chip.end(), ERASED_BYTE) -
                                                    std::count(image.begin(), image.end(), ERASED_BYTE));
        if (unerased > 0)
            warning = Bytes(unerased) + " hors de l'image (" + RangeOf(firsts[0]) +
                      (unerased == 1 ? ") n'est pas effacé" : ") ne sont pas effacés");
    }
    return image;
}

}  // namespace tool
