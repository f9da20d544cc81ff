// One period of a wave as its harmonics and back, on the real DFT. A
// spectrum does not depend on how many samples described the period, so a
// period of any length can be rebuilt at any other, with what it cannot
// carry left out.
#pragma once

#include <complex>
#include <span>
#include <vector>

namespace tool::fft {

// Bin k is harmonic k (k cycles per period), 0 the mean, up to size / 2,
// scaled so that sample t of the period (0 <= t < 1) is
//   Bins[0] + sum over k >= 1 of 2 · Re(Bins[k] · e^(2πikt)),
// the last bin of an even size counted once instead of twice.
struct Spectrum {
    std::vector<std::complex<double>> Bins;
    int Size = 0;  // the samples it was taken from
};

// The raw transforms under everything below, unscaled as FFTW's r2c and
// c2r: bins 0…n/2 of the DFT of n reals, and the n reals of such bins (the
// imaginary parts of bin 0 and of an even n's bin n/2 ignored). The plain
// DFT until the audio module, whose frames run to millions of samples,
// puts FFTW's in its place; the periods of pages (256 samples at most)
// cost less with it than loading FFTW would.
struct Transforms {
    void (*Forward)(int n, const double* in, std::complex<double>* out);
    void (*Backward)(int n, const std::complex<double>* in, double* out);
};
void UseTransforms(const Transforms& transforms);
// The plain DFT's, in use from the start.
Transforms PlainTransforms();

// The real DFT of one period (at least one sample).
Spectrum Analyse(std::span<const double> period);

// The period again at `size` samples; harmonics from size / 2 on are left
// out, so nothing folds back. Synthesize(Analyse(x), x.size()) is x,
// rounding apart, when x has no harmonic at exactly size / 2.
std::vector<double> Synthesize(const Spectrum& spectrum, int size);

// The period again at the size it was taken from, every harmonic kept, the
// one at size / 2 too: Inverse(Analyse(x)) is x, rounding apart. Filters
// and blends change the bins and come back through it.
std::vector<double> Inverse(const Spectrum& spectrum);

// The highest harmonic whose share counts: size / 2, and at an even size
// that bin is counted once (it has no phase of its own).
int HighestHarmonic(const Spectrum& spectrum);

// Harmonic k's peak amplitude (the mean for k = 0) and its phase in
// radians as a cosine, for k = 0 … HighestHarmonic.
std::vector<double> Amplitudes(const Spectrum& spectrum);
std::vector<double> Phases(const Spectrum& spectrum);

// The mean square that harmonics from…to (inclusive) bring to the period,
// whatever the size; its sum over every harmonic is the period's.
double Power(const Spectrum& spectrum, int from, int to);

}  // namespace tool::fft
