// Any byte string as a chip's read-back: its first byte picks the chip and
// the place, the rest are the chip's bytes (erased past their end). The
// image comes back from its place, every copy the same, or the read is
// refused with a message.
#include <cstdlib>
#include <string>
#include <vector>

#include "image/chips.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const names[] = {"2716", "28C16", "2732", "27C64", "27128", "27256", "27512"};
    const tool::ChipPlace where{*tool::ChipNamed(names[data[0] % 7]), static_cast<tool::Place>(data[0] / 7 % 3)};
    std::vector<uint8_t> chip(data + 1, data + std::min(size, where.Part.Size + 1));
    chip.resize(where.Part.Size, ERASED_BYTE);
    try {
        std::string warning;
        const tool::Image image = tool::ImageIn(chip, where, "chip.bin", warning);
        for (const size_t first : tool::CopiesOf(where)) {
            if (tool::CopyAt(chip, first) != image)
                std::abort();
        }
        if (where.Where == tool::Place::All && tool::ChipBytes(image, where) != chip)
            std::abort();
        if (where.Where != tool::Place::All && warning.empty() && tool::ChipBytes(image, where) != chip)
            std::abort();
    } catch (const tool::Error& e) {
        if (where.Where != tool::Place::All || std::string(e.what()).empty())
            std::abort();
    }
    return 0;
}
