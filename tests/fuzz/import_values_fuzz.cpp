// Any byte string as a csv or text table: a clear refusal or 8 (or 1) pages
// of levels that write back to the same values.
#include "format_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const int pages : {PAGE_COUNT, 1}) {
        try {
            const std::vector<uint8_t> values = tool::ImportValues(text, pages);
            if (values.size() != static_cast<size_t>(pages) * PAGE_SIZE)
                std::abort();
            tool::Samples samples{};
            std::copy(values.begin(), values.end(), samples.begin());
            const std::string again = tool::ExportValues(samples, ',', pages == 1 ? std::optional<int>(0) : std::nullopt);
            if (tool::ImportValues(again, pages) != values)
                std::abort();
        } catch (const tool::FormatError& e) {
            CheckRefusal(e);
        }
    }
    return 0;
}
