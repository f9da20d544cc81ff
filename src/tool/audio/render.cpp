#include "audio/render.h"

#include <cmath>
#include <numeric>

namespace tool {

namespace {

// The smallest denominator up to 1000 that makes `hz` a fraction, so that
// 440, 187.5 or 33.333 loop as soon as they can; else thousandths.
std::pair<uint64_t, uint64_t> Fraction(double hz)
{
    for (uint64_t per = 1; per <= 1000; ++per) {
        const double cycles = hz * static_cast<double>(per);
        if (std::fabs(cycles - std::nearbyint(cycles)) < 1e-6 * static_cast<double>(per) && cycles >= 1)
            return {static_cast<uint64_t>(std::llround(cycles)), per};
    }
    return {static_cast<uint64_t>(std::max(1LL, std::llround(hz * 1000))), 1000};
}

}  // namespace

Hold::Hold(std::vector<uint8_t> period, double hz, int rate) : Period(std::move(period))
{
    const auto [cycles, per] = Fraction(hz);
    Cycles = cycles;
    Per = per;
    Span = static_cast<uint64_t>(rate) * Per;
    // After Loop samples, Loop · Cycles / Span periods have gone by: the
    // first whole number of them.
    Loop = Span / std::gcd(Span, Cycles);
}

uint8_t Hold::LevelAt(uint64_t n) const
{
    // Every Span samples the period has started again Cycles times; within
    // them, sample n falls in period sample floor(n · Cycles · N / Span).
    const uint64_t size = Period.size();
    const uint64_t step = (n % Span) * Cycles * size / Span;
    return Period[step % size];
}

}  // namespace tool
