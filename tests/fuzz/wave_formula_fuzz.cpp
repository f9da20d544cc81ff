// Any byte string as a wave formula and as a harmonic list: a refusal
// that says where (a column within the text, or 0) and why, or a period of
// finite values whose levels lie within the bounds.
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "audio/formula.h"

namespace {

void CheckRefusal(const tool::FormulaError& e, std::string_view text)
{
    if (e.Column < 0 || static_cast<size_t>(e.Column) > text.size() + 1 || std::string_view(e.what()).empty())
        std::abort();
}

void CheckPeriod(const std::vector<double>& values, int period, bool fit)
{
    if (values.size() != static_cast<size_t>(period))
        std::abort();
    for (const double v : values) {
        if (!std::isfinite(v))
            std::abort();
    }
    const tool::MappedPeriod mapped = tool::MapPeriod(values, 20, 200, fit);
    for (const uint8_t level : mapped.Levels) {
        if (level < 20 || level > 200)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The small period keeps each run short; the parsers do not depend on it
    // but for the highest harmonic.
    constexpr int period = 16;
    try {
        CheckPeriod(tool::FormulaPeriod(text, period), period, false);
    } catch (const tool::FormulaError& e) {
        CheckRefusal(e, text);
    }
    try {
        const std::vector<tool::Harmonic> list = tool::HarmonicList(text, period);
        for (const tool::Harmonic& h : list) {
            if (h.K < 1 || h.K > period / 2 || !std::isfinite(h.Amplitude) || !std::isfinite(h.Phase))
                std::abort();
        }
        CheckPeriod(tool::HarmonicPeriod(list, period), period, true);
    } catch (const tool::FormulaError& e) {
        CheckRefusal(e, text);
    }
    return 0;
}
