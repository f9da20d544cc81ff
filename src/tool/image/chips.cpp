#include "image/chips.h"

#include <algorithm>
#include <vector>

#include "text/messages.h"
#include "text/names.h"

namespace tool {

namespace {

// The parts, by size; the first of a size is the one named for a file of
// that size. A part is its family (27: EPROM, 28: EEPROM) and its number,
// written with the C of CMOS parts where no part ever came without it.
struct Part {
    std::string_view Name;
    size_t Size;
    std::string_view Also;  // another name it is known by, shown beside it
};
constexpr Part Parts[] = {
    {"2716", 2048, ""},         {"2816", 2048, "28C16"},    {"2732", 4096, ""},     {"2764", 8192, ""},
    {"28C64", 8192, ""},        {"27128", 16384, ""},       {"27256", 32768, ""},   {"28C256", 32768, ""},
    {"27512", 65536, ""},       {"27C010", 131072, "27C1001"}, {"27C020", 262144, "27C2001"},
    {"27C040", 524288, "27C4001"},
};

// The letters makers put before the part: Atmel AT, AMD AM, ST M and ST,
// Winbond W, TI TMS, National NM and NMC, Fujitsu MBM, Hitachi HN, Intel D
// (ceramic) and P (plastic), Catalyst CAT, SST, Macronix MX, Toshiba TC and
// TMM, Samsung KM, Xicor X, Hyundai HY, OKI MSM, NEC UPD.
constexpr std::string_view Makers[] = {"AT", "AM", "M",  "ST", "W",  "TMS", "NM", "NMC", "MBM", "HN",  "D",
                                       "P",  "CAT", "SST", "MX", "TC", "TMM", "KM", "X",   "HY",  "MSM", "UPD"};

std::string Upper(std::string_view text)
{
    std::string upper;
    for (const char c : text) {
        if (c != ' ')
            upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return upper;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

// Between the family and the number, the technology: CMOS (27C256),
// flash (SST's 27SF512), electrically erased (Winbond's 27E512), low
// voltage (27LV010); the same pins and size.
constexpr std::string_view Technologies[] = {"SF", "LV", "C", "E"};

size_t TechnologyAt(std::string_view part)
{
    for (const std::string_view t : Technologies) {
        if (part.substr(2, t.size()) == t)
            return t.size();
    }
    return 0;
}

// "27C256" and "27256" alike: the family and the number, without the C.
std::string Plain(std::string_view part)
{
    std::string plain(part);
    if (plain.size() > 2)
        plain.erase(2, TechnologyAt(plain));
    return plain;
}

// After the number: a revision letter or two (A, B), a speed (-15, -150,
// 45) and a package and range (P, J, DC, PU, F1), each optional.
bool IsSuffix(std::string_view tail)
{
    size_t i = 0;
    auto letters = [&](size_t most) {
        const size_t start = i;
        while (i < tail.size() && i - start < most && IsLetter(tail[i]))
            ++i;
    };
    letters(2);
    if (i < tail.size() && tail[i] == '-')
        ++i;
    const size_t digits = i;
    while (i < tail.size() && i - digits < 3 && IsDigit(tail[i]))
        ++i;
    if (i > 0 && tail[i - 1] == '-')
        return false;
    letters(3);
    if (i < tail.size() && IsDigit(tail[i]) && i > 0 && IsLetter(tail[i - 1]))
        ++i;
    return i == tail.size();
}

// The part a marking names: `upper` from its family's digits on.
const Part* PartOf(std::string_view upper)
{
    if (upper.size() < 4 || !(upper.substr(0, 2) == "27" || upper.substr(0, 2) == "28"))
        return nullptr;
    size_t end = 2 + TechnologyAt(upper);
    while (end < upper.size() && IsDigit(upper[end]))
        ++end;
    const std::string plain = Plain(upper.substr(0, end));
    for (const Part& part : Parts) {
        if ((Plain(part.Name) == plain || (!part.Also.empty() && Plain(part.Also) == plain)) &&
            IsSuffix(upper.substr(end)))
            return &part;
    }
    return nullptr;
}

}  // namespace

std::optional<Chip> ChipNamed(std::string_view name)
{
    const std::string upper = Upper(name);
    const Part* part = PartOf(upper);
    for (const std::string_view maker : Makers) {
        if (!part && upper.substr(0, maker.size()) == maker)
            part = PartOf(std::string_view(upper).substr(maker.size()));
    }
    if (!part)
        return std::nullopt;
    return Chip{part->Name, part->Size};
}

std::optional<std::string> ClosestChip(std::string_view name)
{
    // The part's number alone, without maker, speed or package.
    std::string upper = Upper(name);
    for (const std::string_view maker : Makers) {
        if (upper.substr(0, maker.size()) == maker && upper.substr(maker.size(), 1) == "2") {
            upper.erase(0, maker.size());
            break;
        }
    }
    // The family, the technology and the digits of the number.
    size_t end = upper.size() > 2 ? 2 + TechnologyAt(upper) : upper.size();
    while (end < upper.size() && IsDigit(upper[end]))
        ++end;
    upper = Plain(upper.substr(0, end));
    std::vector<std::string> plain;
    for (const Part& part : Parts)
        plain.push_back(Plain(part.Name));
    const auto closest = Closest(upper, plain);
    if (!closest)
        return std::nullopt;
    return std::string(Parts[std::find(plain.begin(), plain.end(), *closest) - plain.begin()].Name);
}

std::optional<Chip> ChipOfBytes(size_t size)
{
    if (size < IMAGE_SIZE || size > LargestSize || (size & (size - 1)) != 0)
        return std::nullopt;
    return Chip{"", size};
}

std::optional<Chip> ChipOfSize(size_t size)
{
    for (const Part& part : Parts) {
        if (part.Size == size)
            return Chip{part.Name, part.Size};
    }
    return std::nullopt;
}

std::string ChipNames()
{
    std::vector<std::string> names;
    for (const Part& part : Parts)
        names.push_back(std::string(part.Name) + (part.Also.empty() ? "" : " (" + std::string(part.Also) + ")"));
    return Listed(names);
}

std::vector<std::string> ChipList()
{
    std::vector<std::string> names;
    for (const Part& part : Parts)
        names.emplace_back(part.Name);
    return names;
}

std::string TheChip(const Chip& chip)
{
    return chip.Name.empty() ? "la puce de " + Bytes(chip.Size) : "la " + std::string(chip.Name);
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

std::vector<uint8_t> ChipBytes(const Image& image, const ChipPlace& chip, uint8_t fill)
{
    std::vector<uint8_t> bytes(chip.Part.Size, fill);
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
                        " de " + TheChip(where.Part) + " diffèrent, d'abord à l'adresse 0x" +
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
