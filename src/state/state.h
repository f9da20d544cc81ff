// The editing state shared by the whole program: plain globals, read and
// written directly by the handlers. The sample memory's size and the
// signal types are the core's (memory/memory.h), shared with the tool.
#pragma once

#include <cstdint>

#include "memory/memory.h"

extern uint8_t valeur[MEMORY_SIZE];  // sample i of page p is valeur[p * 256 + i]
extern int16_t page_active;
extern int16_t signal_type;
extern int16_t xfirst;
extern int16_t xorg;
extern int16_t xmax;
extern int16_t curx;
extern int16_t cury;
extern int16_t IsDirty;
extern int16_t IsNewFile;
