#include "audio/fft.h"

#include <fftw3.h>

#include <algorithm>
#include <memory>

namespace tool::fft {

namespace {

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
struct PlanFree {
    void operator()(fftw_plan_s* p) const { fftw_destroy_plan(p); }
};
using Reals = std::unique_ptr<double[], FftwFree>;
using Complexes = std::unique_ptr<fftw_complex[], FftwFree>;
using Plan = std::unique_ptr<fftw_plan_s, PlanFree>;

size_t Count(int n)
{
    return static_cast<size_t>(n);
}

int BinCount(int size)
{
    return size / 2 + 1;
}

// The last bin of an even size stands for a cosine that its sampling
// cannot tell from its conjugate: it counts once.
bool IsNyquist(const Spectrum& spectrum, int k)
{
    return spectrum.Size % 2 == 0 && k == spectrum.Size / 2;
}

}  // namespace

Spectrum Analyse(std::span<const double> period)
{
    const int n = static_cast<int>(period.size());
    Spectrum spectrum;
    spectrum.Size = n;
    if (n == 0)
        return spectrum;
    Reals in(fftw_alloc_real(Count(n)));
    Complexes out(fftw_alloc_complex(Count(BinCount(n))));
    // FFTW_ESTIMATE plans without touching the arrays, so the input can go
    // in afterwards.
    const Plan plan(fftw_plan_dft_r2c_1d(n, in.get(), out.get(), FFTW_ESTIMATE));
    std::copy(period.begin(), period.end(), in.get());
    fftw_execute(plan.get());
    spectrum.Bins.resize(Count(BinCount(n)));
    for (size_t k = 0; k < spectrum.Bins.size(); ++k)
        spectrum.Bins[k] = std::complex<double>(out[k][0], out[k][1]) / static_cast<double>(n);
    return spectrum;
}

namespace {

// The period at `size` samples from harmonics 0…kept. The spectrum's bin
// at its own size / 2 counted once; at a larger size it becomes a harmonic
// with a conjugate, which counts it again, so it goes in halved.
std::vector<double> Rebuild(const Spectrum& spectrum, int size, int kept)
{
    if (size <= 0)
        return {};
    Complexes in(fftw_alloc_complex(Count(BinCount(size))));
    Reals out(fftw_alloc_real(Count(size)));
    const Plan plan(fftw_plan_dft_c2r_1d(size, in.get(), out.get(), FFTW_ESTIMATE));
    for (int k = 0; k < BinCount(size); ++k) {
        std::complex<double> bin = 0;
        const bool paired = size % 2 != 0 || k != size / 2;
        if (k <= kept && !spectrum.Bins.empty())
            bin = spectrum.Bins[Count(k)] * (k > 0 && IsNyquist(spectrum, k) && paired ? 0.5 : 1.0);
        in[Count(k)][0] = bin.real();
        in[Count(k)][1] = bin.imag();
    }
    fftw_execute(plan.get());
    return std::vector<double>(out.get(), out.get() + size);
}

}  // namespace

std::vector<double> Synthesize(const Spectrum& spectrum, int size)
{
    // Harmonics below size / 2 only: the one at size / 2 would lose its
    // phase, those above would fold back as lower ones.
    return Rebuild(spectrum, size, std::min<int>((size - 1) / 2, HighestHarmonic(spectrum)));
}

std::vector<double> Inverse(const Spectrum& spectrum)
{
    return Rebuild(spectrum, spectrum.Size, HighestHarmonic(spectrum));
}

int HighestHarmonic(const Spectrum& spectrum)
{
    return static_cast<int>(spectrum.Bins.size()) - 1;
}

std::vector<double> Amplitudes(const Spectrum& spectrum)
{
    std::vector<double> amplitudes(spectrum.Bins.size());
    for (size_t k = 0; k < amplitudes.size(); ++k) {
        const int harmonic = static_cast<int>(k);
        if (k == 0)
            amplitudes[k] = spectrum.Bins[0].real();
        else
            amplitudes[k] = std::abs(spectrum.Bins[k]) * (IsNyquist(spectrum, harmonic) ? 1.0 : 2.0);
    }
    return amplitudes;
}

std::vector<double> Phases(const Spectrum& spectrum)
{
    std::vector<double> phases(spectrum.Bins.size());
    for (size_t k = 0; k < phases.size(); ++k)
        phases[k] = std::arg(spectrum.Bins[k]);
    return phases;
}

double Power(const Spectrum& spectrum, int from, int to)
{
    double power = 0;
    for (int k = std::max(from, 0); k <= std::min(to, HighestHarmonic(spectrum)); ++k) {
        const double square = std::norm(spectrum.Bins[Count(k)]);
        power += k == 0 || IsNyquist(spectrum, k) ? square : 2 * square;
    }
    return power;
}

}  // namespace tool::fft
