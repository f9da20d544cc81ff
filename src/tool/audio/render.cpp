#include "audio/render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <numeric>

#include "audio/audio.h"
#include "harmonics/fft.h"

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

namespace {

// Past this many samples the loop is computed sample by sample instead.
constexpr uint64_t TableLimit = 1 << 20;

std::complex<double> Butterworth2(double f, double cutoff)
{
    const std::complex<double> s(0, f / cutoff);
    return 1.0 / (1.0 + std::numbers::sqrt2 * s + s * s);
}

}  // namespace

BoardSound::BoardSound(const Hold& hold, int rate, std::optional<double> lowpassHz)
{
    const int size = static_cast<int>(hold.Period.size());
    std::vector<double> levels(hold.Period.size());
    std::transform(hold.Period.begin(), hold.Period.end(), levels.begin(), SampleOfLevel);
    const fft::Spectrum steps = fft::Analyse(levels);
    Cycles = hold.Cycles;
    Span = hold.Span;
    const uint64_t common = std::gcd(Span, Cycles);
    Loop = Span / common;
    Step = Cycles / common;
    // Harmonic k at k·Cycles/Span cycles a sample: below half of one.
    const uint64_t top = (Span - 1) / (2 * Cycles);
    const double hz = static_cast<double>(Cycles) * rate / static_cast<double>(Span);
    Harmonics.resize(static_cast<size_t>(top) + 1);
    Harmonics[0] = steps.Bins[0];
    for (uint64_t k = 1; k <= top; ++k) {
        const int j = static_cast<int>(k % static_cast<uint64_t>(size));
        // The steps' spectrum repeats every N harmonics, mirrored.
        std::complex<double> bin = j <= size / 2 ? steps.Bins[static_cast<size_t>(j)]
                                                 : std::conj(steps.Bins[static_cast<size_t>(size - j)]);
        const double x = std::numbers::pi * static_cast<double>(k) / size;
        bin *= std::sin(x) / x * std::polar(1.0, -x);
        if (lowpassHz)
            bin *= Butterworth2(hz * static_cast<double>(k), *lowpassHz);
        Harmonics[static_cast<size_t>(k)] = bin;
    }
    if (Loop > TableLimit)
        return;
    // Sample n is at phase n·Step/Loop of a period: the loop's samples are
    // one inverse DFT of Loop points, every harmonic below half of them.
    fft::Spectrum loop;
    loop.Size = static_cast<int>(Loop);
    loop.Bins.assign(static_cast<size_t>(Loop / 2 + 1), 0);
    std::copy(Harmonics.begin(), Harmonics.end(), loop.Bins.begin());
    Table = fft::Inverse(loop);
}

void BoardSound::Fill(uint64_t first, std::span<double> out) const
{
    if (!Table.empty()) {
        uint64_t at = (first % Loop) * Step % Loop;
        for (double& s : out) {
            s = Table[static_cast<size_t>(at)];
            at = (at + Step) % Loop;
        }
        return;
    }
    for (size_t i = 0; i < out.size(); ++i) {
        const uint64_t phase = ((first + i) % Span) * Cycles % Span;
        const std::complex<double> turn =
            std::polar(1.0, 2 * std::numbers::pi * static_cast<double>(phase) / static_cast<double>(Span));
        std::complex<double> z = turn;
        double s = Harmonics[0].real();
        for (size_t k = 1; k < Harmonics.size(); ++k) {
            s += 2 * (Harmonics[k] * z).real();
            z *= turn;
        }
        out[i] = s;
    }
}

}  // namespace tool
