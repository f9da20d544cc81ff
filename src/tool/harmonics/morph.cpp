#include "harmonics/morph.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "harmonics/fft.h"

namespace tool {

std::vector<double> LinearBlend(std::span<const double> from, std::span<const double> to, double w)
{
    std::vector<double> blend(from.size());
    for (size_t i = 0; i < from.size(); ++i)
        blend[i] = from[i] + (to[i] - from[i]) * w;
    return blend;
}

namespace {

// A harmonic this far below its period's strongest, or under half a level,
// is rounding, not part of the wave: its phase is noise.
constexpr double Faint = 1e-3;  // -60 dB
constexpr double HalfLevel = 0.5;

std::vector<bool> Present(const fft::Spectrum& spectrum)
{
    const std::vector<double> amplitudes = fft::Amplitudes(spectrum);
    double strongest = 0;
    for (size_t k = 1; k < amplitudes.size(); ++k)
        strongest = std::max(strongest, amplitudes[k]);
    std::vector<bool> present(amplitudes.size());
    for (size_t k = 1; k < amplitudes.size(); ++k)
        present[k] = amplitudes[k] >= HalfLevel && amplitudes[k] >= Faint * strongest;
    return present;
}

}  // namespace

std::vector<double> SpectralBlend(std::span<const double> from, std::span<const double> to, double w)
{
    const fft::Spectrum a = fft::Analyse(from);
    const fft::Spectrum b = fft::Analyse(to);
    const std::vector<bool> inA = Present(a), inB = Present(b);
    fft::Spectrum blend = a;
    const int size = a.Size;
    constexpr double Pi = std::numbers::pi;
    for (size_t k = 0; k < a.Bins.size(); ++k) {
        const std::complex<double> p = a.Bins[k], q = b.Bins[k];
        // The mean and the bin at size / 2 are real: a phase between 0 and
        // π would make them complex, which no period has. A harmonic
        // neither side has is blended as it is, too faint to matter.
        if (k == 0 || (size % 2 == 0 && static_cast<int>(k) == size / 2) || (!inA[k] && !inB[k])) {
            blend.Bins[k] = p + (q - p) * w;
            continue;
        }
        const double amplitude = std::abs(p) + (std::abs(q) - std::abs(p)) * w;
        // A harmonic one side lacks has no phase of its own: it takes the
        // other's, and the blend is the linear one for it.
        const double fromPhase = inA[k] ? std::arg(p) : std::arg(q);
        const double toPhase = inB[k] ? std::arg(q) : fromPhase;
        double turn = std::remainder(toPhase - fromPhase, 2 * Pi);
        // Half a turn either way is the same distance: the phase goes
        // forward, whichever way round-off tipped it.
        if (std::fabs(turn) > Pi - 1e-9)
            turn = Pi;
        blend.Bins[k] = std::polar(amplitude, fromPhase + turn * w);
    }
    return fft::Inverse(blend);
}

}  // namespace tool
