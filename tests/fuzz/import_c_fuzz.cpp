// Any byte string as a C header: a clear refusal, or arrays whose bytes
// write back to the same array.
#include "formats/carray.h"
#include "format_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        for (const tool::CArray& array : tool::ReadCArrays(std::string_view(reinterpret_cast<const char*>(data), size))) {
            if (array.Type != tool::CType::Bytes || array.Dimensions != 1)
                continue;
            const std::vector<uint8_t> bytes(array.Values.begin(), array.Values.end());
            const std::vector<tool::CArray> again = tool::ReadCArrays(tool::WriteCArray("t", bytes));
            if (again.size() != 1 || again[0].Values != array.Values)
                std::abort();
        }
    } catch (const tool::FormatError& e) {
        CheckRefusal(e);
    }
    return 0;
}
