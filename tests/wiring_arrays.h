// The wiring's whole tables as arrays, for the tests of the mapping and of
// the editor's translations over it.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "eprom/mapping.h"

using Memory = std::array<uint8_t, MEMORY_SIZE>;
using Image = std::array<uint8_t, IMAGE_SIZE>;

template <size_t N>
std::array<uint8_t, N> Random(unsigned seed)
{
    std::mt19937 rng(seed);
    std::array<uint8_t, N> bytes;
    for (auto& b : bytes)
        b = static_cast<uint8_t>(rng());
    return bytes;
}

inline Image ImageOf(const Memory& memory)
{
    Image image;
    ImageOfMemory(memory, image);
    return image;
}

inline Memory MemoryOf(const Image& image)
{
    Memory memory;
    MemoryOfImage(image, memory);
    return memory;
}
