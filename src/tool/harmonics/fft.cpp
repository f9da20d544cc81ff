#include "harmonics/fft.h"

#include <algorithm>
#include <numbers>

namespace tool::fft {

namespace {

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

// e^(sign·2πij/n) for j = 0…n-1: the DFT's turns, looked up by k·t mod n.
std::vector<std::complex<double>> Turns(int n, double sign)
{
    std::vector<std::complex<double>> turns(Count(n));
    for (int j = 0; j < n; ++j)
        turns[Count(j)] = std::polar(1.0, sign * 2 * std::numbers::pi * j / n);
    return turns;
}

// The plain DFT, a multiplication per bin and sample: a page's period of
// 256 samples costs 33 000 of them, far less than loading FFTW would.
void DirectForward(int n, const double* in, std::complex<double>* out)
{
    const std::vector<std::complex<double>> turns = Turns(n, -1);
    for (int k = 0; k < BinCount(n); ++k) {
        std::complex<double> sum = 0;
        size_t at = 0;
        for (int t = 0; t < n; ++t) {
            sum += in[t] * turns[at];
            at = (at + Count(k)) % Count(n);
        }
        out[k] = sum;
    }
}

void DirectBackward(int n, const std::complex<double>* in, double* out)
{
    const std::vector<std::complex<double>> turns = Turns(n, 1);
    for (int t = 0; t < n; ++t) {
        double sum = in[0].real();
        size_t at = 0;
        for (int k = 1; k < BinCount(n); ++k) {
            at = (at + Count(t)) % Count(n);
            // The bin at n / 2 of an even size is its own conjugate.
            sum += n % 2 == 0 && k == n / 2 ? (in[k] * turns[at]).real() : 2 * (in[k] * turns[at]).real();
        }
        out[t] = sum;
    }
}

Transforms Current = {DirectForward, DirectBackward};

}  // namespace

void UseTransforms(const Transforms& transforms)
{
    Current = transforms;
}

Transforms PlainTransforms()
{
    return {DirectForward, DirectBackward};
}

Spectrum Analyse(std::span<const double> period)
{
    const int n = static_cast<int>(period.size());
    Spectrum spectrum;
    spectrum.Size = n;
    if (n == 0)
        return spectrum;
    spectrum.Bins.resize(Count(BinCount(n)));
    Current.Forward(n, period.data(), spectrum.Bins.data());
    for (std::complex<double>& bin : spectrum.Bins)
        bin /= static_cast<double>(n);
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
    std::vector<std::complex<double>> bins(Count(BinCount(size)));
    for (int k = 0; k < BinCount(size); ++k) {
        const bool paired = size % 2 != 0 || k != size / 2;
        if (k <= kept && !spectrum.Bins.empty())
            bins[Count(k)] = spectrum.Bins[Count(k)] * (k > 0 && IsNyquist(spectrum, k) && paired ? 0.5 : 1.0);
    }
    // What no real period has: a mean or a last bin with a phase.
    bins[0] = bins[0].real();
    if (size % 2 == 0)
        bins[Count(size / 2)] = bins[Count(size / 2)].real();
    std::vector<double> out(Count(size));
    Current.Backward(size, bins.data(), out.data());
    return out;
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
