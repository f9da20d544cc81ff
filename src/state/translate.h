// The editor's image, translated from and to `valeur` as it loads and
// saves, through the board's wiring (eprom/mapping.h).
#pragma once

#include <cstdint>

#include "eprom/image.h"
#include "state/state.h"

extern uint8_t buffer[IMAGE_SIZE];  // index = image address = offset in the file

// Scratch words of the translations; after one, they hold its last element.
extern uint16_t addr1;
extern uint16_t addr2;
extern uint16_t dat1;
extern uint16_t dat2;

void translate_out();  // valeur -> buffer
void translate_in();   // buffer -> valeur
