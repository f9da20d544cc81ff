/*
 * Defines the shared editing state; all but xmax start at zero.
 */
#include "state/state.h"

uint8_t valeur[MEMORY_SIZE];
int16_t page_active;
int16_t signal_type;
int16_t xfirst;
int16_t xorg;
int16_t xmax = 255;
int16_t curx;
int16_t cury;
int16_t IsDirty;
int16_t IsNewFile;

