// The EPROM image and its mapping to the sample memory, as the generator
// board wires the chip: four address lines and all eight data lines are
// crossed, and the data is inverted.
#pragma once

#include <cstdint>

#include "memory/memory.h"

constexpr int IMAGE_SIZE = 2048;

extern uint8_t buffer[IMAGE_SIZE];  // index = image address = offset in the file

// Scratch words of the translations; after one, they hold its last element.
extern uint16_t addr1;
extern uint16_t addr2;
extern uint16_t dat1;
extern uint16_t dat2;

void translate_out();  // valeur -> buffer
void translate_in();   // buffer -> valeur
