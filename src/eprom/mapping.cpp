#include "mapping.h"

#include <cstddef>

namespace {

static_assert(MEMORY_SIZE == IMAGE_SIZE, "one image byte per sample");

// One wire of the board: bit `from` of the source drives bit `to` of the
// destination.
struct Wire {
    int to;
    int from;
};

// The DAC's data lines: even sample bits fill the high half from the top
// down, odd bits the low half from the bottom up.
constexpr Wire DataOut[] = {{7, 0}, {0, 1}, {6, 2}, {1, 3}, {5, 4}, {2, 5}, {4, 6}, {3, 7}};
constexpr Wire DataIn[] = {{0, 7}, {1, 0}, {2, 6}, {3, 1}, {4, 5}, {5, 2}, {6, 4}, {7, 3}};
// The four crossed address lines; A4..A15 go straight through.
constexpr Wire AddressOut[] = {{0, 2}, {1, 1}, {2, 3}, {3, 0}};
constexpr Wire AddressIn[] = {{2, 0}, {1, 1}, {3, 2}, {0, 3}};
constexpr uint16_t CrossedAddressBits = 0x000F;

template <size_t N>
constexpr uint16_t Apply(const Wire (&wires)[N], unsigned src)
{
    unsigned dst = 0;
    for (const Wire& w : wires)
        dst |= ((src >> w.from) & 1u) << w.to;
    return static_cast<uint16_t>(dst);
}

// Each wire list drives every destination bit exactly once, so nothing of
// the previous element survives in a scratch word: a translation is a pure
// function of the source element and can be looked up.
template <size_t N>
constexpr bool DrivesEachBitOnce(const Wire (&wires)[N])
{
    unsigned to = 0, from = 0;
    for (const Wire& w : wires) {
        if ((to >> w.to) & 1u || (from >> w.from) & 1u)
            return false;
        to |= 1u << w.to;
        from |= 1u << w.from;
    }
    return to == (1u << N) - 1 && from == to;
}
static_assert(DrivesEachBitOnce(DataOut) && DrivesEachBitOnce(DataIn));
static_assert(DrivesEachBitOnce(AddressOut) && DrivesEachBitOnce(AddressIn));
static_assert(CrossedAddressBits == (1u << (sizeof AddressOut / sizeof AddressOut[0])) - 1);

// What the wire lists do to every byte and every crossed address, derived
// once when the program is built.
struct TTables {
    uint8_t Byte[256];
    uint8_t LowAddress[16];
};

template <size_t D, size_t A>
constexpr TTables Derive(const Wire (&data)[D], const Wire (&address)[A])
{
    TTables t{};
    for (unsigned v = 0; v < 256; ++v)
        t.Byte[v] = static_cast<uint8_t>(255 - Apply(data, v));  // the data bus is inverted
    for (unsigned a = 0; a < 16; ++a)
        t.LowAddress[a] = static_cast<uint8_t>(Apply(address, a));
    return t;
}

constexpr TTables Out = Derive(DataOut, AddressOut);
constexpr TTables In = Derive(DataIn, AddressIn);

uint16_t Address(const TTables& t, unsigned a)
{
    return static_cast<uint16_t>((a & ~unsigned{CrossedAddressBits}) | t.LowAddress[a & CrossedAddressBits]);
}

// The crossed lines never leave an aligned block of 16 addresses.
void Translate(const TTables& t, std::span<const uint8_t, IMAGE_SIZE> src, std::span<uint8_t, IMAGE_SIZE> dst)
{
    for (size_t block = 0; block < IMAGE_SIZE; block += 16) {
        for (size_t k = 0; k < 16; ++k)
            dst[block + t.LowAddress[k]] = t.Byte[src[block + k]];
    }
}

} // namespace

int ImageAddress(int index)
{
    return Address(Out, static_cast<unsigned>(index));
}

int LogicalIndex(int address)
{
    return Address(In, static_cast<unsigned>(address));
}

uint8_t ImageByte(uint8_t level)
{
    return Out.Byte[level];
}

uint8_t LevelOfByte(uint8_t byte)
{
    return In.Byte[byte];
}

void ImageOfMemory(std::span<const uint8_t, MEMORY_SIZE> memory, std::span<uint8_t, IMAGE_SIZE> image)
{
    Translate(Out, memory, image);
}

void MemoryOfImage(std::span<const uint8_t, IMAGE_SIZE> image, std::span<uint8_t, MEMORY_SIZE> memory)
{
    Translate(In, image, memory);
}
