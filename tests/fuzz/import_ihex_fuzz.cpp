// Any byte string as Intel HEX: a clear refusal or an image that writes
// back to itself.
#include "format_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzProgrammerFormat(
        data, size, [](std::string_view text, size_t chip) { return tool::ImportIhex(text, chip); },
        [](std::span<const uint8_t> bytes) { return tool::ExportIhex(bytes); });
}
