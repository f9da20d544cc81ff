#include "audio/morph.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "audio/fft.h"

namespace tool {

std::vector<double> LinearBlend(std::span<const double> from, std::span<const double> to, double w)
{
    std::vector<double> blend(from.size());
    for (size_t i = 0; i < from.size(); ++i)
        blend[i] = from[i] + (to[i] - from[i]) * w;
    return blend;
}

std::vector<double> SpectralBlend(std::span<const double> from, std::span<const double> to, double w)
{
    const fft::Spectrum a = fft::Analyse(from);
    const fft::Spectrum b = fft::Analyse(to);
    fft::Spectrum blend = a;
    const int size = a.Size;
    for (size_t k = 0; k < a.Bins.size(); ++k) {
        const std::complex<double> p = a.Bins[k], q = b.Bins[k];
        // The mean and the bin at size / 2 are real: a phase between 0 and
        // π would make them complex, which no period has.
        if (k == 0 || (size % 2 == 0 && static_cast<int>(k) == size / 2)) {
            blend.Bins[k] = p + (q - p) * w;
            continue;
        }
        const double amplitude = std::abs(p) + (std::abs(q) - std::abs(p)) * w;
        // A harmonic one side lacks has no phase of its own: it takes the
        // other's.
        const double fromPhase = std::abs(p) > 0 ? std::arg(p) : std::arg(q);
        const double toPhase = std::abs(q) > 0 ? std::arg(q) : fromPhase;
        const double turn = std::remainder(toPhase - fromPhase, 2 * std::numbers::pi);
        blend.Bins[k] = std::polar(amplitude, fromPhase + turn * w);
    }
    return fft::Inverse(blend);
}

}  // namespace tool
