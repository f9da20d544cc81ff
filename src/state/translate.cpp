/*
 * Converts whole images between valeur and buffer with the mapping functions, then sets the
 * scratch words from the last element alone.
 */
#include "state/translate.h"

#include "eprom/mapping.h"

uint8_t buffer[IMAGE_SIZE];
uint16_t addr1;
uint16_t addr2;
uint16_t dat1;
uint16_t dat2;

void translate_out()
{
    ImageOfMemory(valeur, buffer);
    // The scratch words are left as the last element leaves them.
    constexpr int last = MEMORY_SIZE - 1;
    addr1 = last;
    addr2 = static_cast<uint16_t>(ImageAddress(last));
    dat1 = valeur[last];
    dat2 = ImageByte(valeur[last]);
}

void translate_in()
{
    MemoryOfImage(buffer, valeur);
    constexpr int last = IMAGE_SIZE - 1;
    // Here addr1 is an image address and addr2 a sample index, the reverse of translate_out.
    addr1 = last;
    addr2 = static_cast<uint16_t>(LogicalIndex(last));
    dat1 = buffer[last];
    dat2 = LevelOfByte(buffer[last]);
}
