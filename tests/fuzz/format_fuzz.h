// What an importer owes any byte string: a result, or a refusal that
// says where (line and column from 1, or 0) and why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats.h"

inline void CheckRefusal(const tool::FormatError& e)
{
    if (e.Line < 0 || e.Column < 0 || std::string_view(e.what()).empty())
        std::abort();
}

// A programmer's file: a clear refusal or an image that writes back to
// itself.
template <typename Import, typename Export>
int FuzzProgrammerFormat(const uint8_t* data, size_t size, Import import, Export write)
{
    try {
        const tool::Image image = import(std::string_view(reinterpret_cast<const char*>(data), size));
        if (import(write(image)) != image)
            std::abort();
    } catch (const tool::FormatError& e) {
        CheckRefusal(e);
    }
    return 0;
}
