// What an importer owes any byte string: a result, or a refusal that
// says where (line and column from 1, or 0) and why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/formats.h"

inline void CheckRefusal(const tool::FormatError& e)
{
    if (e.Line < 0 || e.Column < 0 || std::string_view(e.what()).empty())
        std::abort();
}

// A programmer's file, read for the image and for the largest chip: a
// clear refusal or the chip's bytes, which write back to themselves
// without a warning.
template <typename Import, typename Export>
int FuzzProgrammerFormat(const uint8_t* data, size_t size, Import import, Export write)
{
    for (const size_t chip : {size_t{IMAGE_SIZE}, size_t{65536}}) {
        try {
            const tool::Burned burned = import(std::string_view(reinterpret_cast<const char*>(data), size), chip);
            if (burned.Bytes.size() != chip)
                std::abort();
            const tool::Burned again = import(write(burned.Bytes), chip);
            if (again.Bytes != burned.Bytes || !again.Warning.empty())
                std::abort();
        } catch (const tool::FormatError& e) {
            CheckRefusal(e);
        }
    }
    return 0;
}
