// The EPROM image and its mapping to the sample memory, as the generator
// board wires the chip: four address lines and all eight data lines are
// crossed, and the data is inverted.
#pragma once

#include <cstdint>
#include <span>

#include "eprom/image.h"
#include "memory/memory.h"

// The wiring itself, on values given and returned: no state.
// A sample's logical index (page * 256 + sample, 0 to 2047) and the chip
// address that holds it; the address lines only cross within a block of 16.
int ImageAddress(int index);
int LogicalIndex(int address);
// A sample's level and the byte the chip holds for it.
uint8_t ImageByte(uint8_t level);
uint8_t LevelOfByte(uint8_t byte);
// A whole memory and a whole image, into another array; each writes every
// element of its destination once.
void ImageOfMemory(std::span<const uint8_t, MEMORY_SIZE> memory, std::span<uint8_t, IMAGE_SIZE> image);
void MemoryOfImage(std::span<const uint8_t, IMAGE_SIZE> image, std::span<uint8_t, MEMORY_SIZE> memory);
