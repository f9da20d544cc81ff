#include "mapping.h"

uint8_t buffer[IMAGE_SIZE];
uint16_t addr1;
uint16_t addr2;
uint16_t dat1;
uint16_t dat2;

namespace {

// One wire of the board: bit `from` of `src` drives bit `to` of `dst`.
void wire(uint16_t& dst, int to, uint16_t src, int from)
{
    const uint16_t mask = static_cast<uint16_t>(1u << to);
    if ((src >> from) & 1u)
        dst = static_cast<uint16_t>(dst | mask);
    else
        dst = static_cast<uint16_t>(dst & ~mask);
}

// Address lines A4..A15 go straight through.
void wire_upper_address(uint16_t& dst, uint16_t src)
{
    for (int b = 4; b < 16; ++b)
        wire(dst, b, src, b);
}

} // namespace

void translate_out()
{
    for (int i = 0; i < IMAGE_SIZE; ++i) {
        dat1 = valeur[i];
        addr1 = static_cast<uint16_t>(i);

        // The DAC's data lines: even sample bits fill the high half from
        // the top down, odd bits the low half from the bottom up.
        wire(dat2, 7, dat1, 0);
        wire(dat2, 0, dat1, 1);
        wire(dat2, 6, dat1, 2);
        wire(dat2, 1, dat1, 3);
        wire(dat2, 5, dat1, 4);
        wire(dat2, 2, dat1, 5);
        wire(dat2, 4, dat1, 6);
        wire(dat2, 3, dat1, 7);
        dat2 &= 0x00FF;
        dat2 = static_cast<uint16_t>(255 - dat2);  // the data bus is inverted

        wire(addr2, 0, addr1, 2);
        wire(addr2, 1, addr1, 1);
        wire(addr2, 2, addr1, 3);
        wire(addr2, 3, addr1, 0);
        wire_upper_address(addr2, addr1);

        buffer[addr2] = static_cast<uint8_t>(dat2 & 0xFF);
    }
}

void translate_in()
{
    for (int i = 0; i < IMAGE_SIZE; ++i) {
        dat1 = buffer[i];
        addr1 = static_cast<uint16_t>(i);

        wire(dat2, 0, dat1, 7);
        wire(dat2, 1, dat1, 0);
        wire(dat2, 2, dat1, 6);
        wire(dat2, 3, dat1, 1);
        wire(dat2, 4, dat1, 5);
        wire(dat2, 5, dat1, 2);
        wire(dat2, 6, dat1, 4);
        wire(dat2, 7, dat1, 3);
        dat2 &= 0x00FF;
        dat2 = static_cast<uint16_t>(255 - dat2);

        wire(addr2, 2, addr1, 0);
        wire(addr2, 1, addr1, 1);
        wire(addr2, 3, addr1, 2);
        wire(addr2, 0, addr1, 3);
        wire_upper_address(addr2, addr1);

        valeur[addr2] = static_cast<uint8_t>(dat2 & 0xFF);
    }
}
