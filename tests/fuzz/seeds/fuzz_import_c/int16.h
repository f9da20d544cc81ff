/* 4 samples */
#include <stdint.h>
/* Both ends of the int16_t range, the lowest as negated hex: -0x8000 is -32768. */
const int16_t cycle[4] PROGMEM = { 0, 32767, -0x8000, -1 };
