// Any byte string as Intel HEX: a clear refusal or an image that writes
// back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const tool::Image image = tool::ImportIhex(std::string_view(reinterpret_cast<const char*>(data), size));
        if (tool::ImportIhex(tool::ExportIhex(image)) != image)
            std::abort();
    } catch (const tool::FormatError& e) {
        if (e.Line < 0 || e.Column < 0 || std::string_view(e.what()).empty())
            std::abort();
    }
    return 0;
}
