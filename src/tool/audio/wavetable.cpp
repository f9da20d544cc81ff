/*
 * Carries single periods between audio frames and pages of levels. Inwards, a frame length is
 * settled, each frame is brought to the period's length and its levels are stored; outwards, pages
 * are read back and resampled. Both ways a period occupies the last bytes of its page, so the
 * writing and reading sides must keep the same alignment.
 */
#include "audio/wavetable.h"

#include <algorithm>
#include <charconv>

#include "harmonics/fft.h"
#include "formats/formats.h"
#include "text/names.h"

namespace tool {

namespace {

// A level's step in the samples, 1/128: a cut below half of it rounds away.
constexpr double HalfStep = 0.5 / 128;

std::vector<double> Linear(std::span<const double> frame, int period)
{
    std::vector<double> out(static_cast<size_t>(period));
    const size_t size = frame.size();
    for (size_t j = 0; j < out.size(); ++j) {
        const double at = static_cast<double>(j) * static_cast<double>(size) / period;
        // Capped in case rounding brings the position up to size. From 4 samples to 8, j = 7 falls
        // at 3.5, halfway between frame[3] and frame[0], since the cycle closes on itself.
        const size_t i = std::min(static_cast<size_t>(at), size - 1);
        const double part = at - static_cast<double>(i);
        out[j] = frame[i] * (1 - part) + frame[(i + 1) % size] * part;
    }
    return out;
}

}  // namespace

int FrameSizeOf(uint64_t count, int clm, int given)
{
    const uint64_t size = given > 0 ? static_cast<uint64_t>(given) : clm > 0 ? static_cast<uint64_t>(clm) : count;
    // Zero is tested first because the remainder would divide by it.
    if (size == 0 || count % size != 0)
        throw FormatError(0, 0,
                          std::string(given > 0 ? "--frame-size donne" : "le bloc clm annonce") + " des trames de " +
                              std::to_string(size) + " échantillons, qui ne divisent pas les " + std::to_string(count) +
                              " du fichier");
    return static_cast<int>(size);
}

Fitted FitFrame(std::span<const double> frame, int period, Resize how)
{
    Fitted fitted;
    const int size = static_cast<int>(frame.size());
    // The powers stay 0 here, as they do for linear, so CutShows answers false.
    if (size == period) {
        fitted.Samples.assign(frame.begin(), frame.end());
        return fitted;
    }
    switch (how) {
    case Resize::None:
        throw FormatError(0, 0,
                          "trame de " + std::to_string(size) + " échantillons au lieu de " + std::to_string(period) +
                              " (--resize none)");
    case Resize::Linear: fitted.Samples = Linear(frame, period); break;
    case Resize::Bandlimit: {
        const fft::Spectrum spectrum = fft::Analyse(frame);
        fitted.Samples = fft::Synthesize(spectrum, period);
        const int top = fft::HighestHarmonic(spectrum);
        // Starts at the first harmonic not below period / 2: 128 for a period of 256 or 255.
        fitted.CutPower = fft::Power(spectrum, (period + 1) / 2, top);
        fitted.FundamentalPower = fft::Power(spectrum, 1, 1);
        fitted.OvertonePower = fft::Power(spectrum, 2, top);
        break;
    }
    }
    return fitted;
}

bool CutShows(const Fitted& fitted)
{
    // Power goes as the square of amplitude, hence the squared threshold.
    return fitted.CutPower > HalfStep * HalfStep;
}

void PutPeriod(Samples& samples, int page, std::span<const double> period)
{
    // One past the page's end. A period longer than PAGE_SIZE would run into the page before.
    uint8_t* end = samples.data() + static_cast<size_t>(page + 1) * PAGE_SIZE;
    std::transform(period.begin(), period.end(), end - period.size(), LevelOfSample);
}

std::vector<double> PeriodFrames(const Samples& samples, int first, int last, int period, int frameSize)
{
    std::vector<double> out;
    // The last page is included; first above last gives no frames.
    for (int page = first; page <= last; ++page) {
        const uint8_t* end = samples.data() + static_cast<size_t>(page + 1) * PAGE_SIZE;
        std::vector<double> levels(static_cast<size_t>(period));
        std::transform(end - period, end, levels.begin(), [](uint8_t level) { return SampleOfLevel(level); });
        if (frameSize != period)
            levels = fft::Synthesize(fft::Analyse(levels), frameSize);
        out.insert(out.end(), levels.begin(), levels.end());
    }
    return out;
}

}  // namespace tool
