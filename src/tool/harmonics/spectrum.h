// What the DAC plays of a page's period in harmonics: its spectrum as a
// table, and filters that keep or remove harmonics through the FFT.
#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"
#include "module/names.h"

namespace tool {

// The period of `page` (its last `period` samples), as levels.
std::vector<double> PeriodOf(const Samples& samples, int page, int period);

struct HarmonicLine {
    int K = 0;
    double Amplitude = 0;  // peak, in levels
    double Db = 0;         // against the reference; -inf for none, NaN without a fundamental to be against
    double Phase = 0;      // degrees, of a sine: amplitude · sin(k·x + phase), as --harmonics reads it
};

struct PeriodSpectrum {
    int Period = PAGE_SIZE;
    Reference Against = Reference::Fundamental;
    double Mean = 0;                   // the DC, in levels
    std::vector<HarmonicLine> Lines;   // harmonics 1 … period / 2
    std::optional<double> Thd;         // %, none without a fundamental
    std::optional<int> HighestAbove;   // the highest harmonic above -40 dB
};

// Harmonics that rounding alone leaves (far below a level) count as none;
// a fundamental under half a level is none to measure against either.
PeriodSpectrum SpectrumOf(std::span<const double> period, Reference against = Reference::Fundamental);

// Full scale: the largest sine that levels 0…255 hold, 0 dBFS.
constexpr double FullScale = 127.5;

// For people: decimal commas, a line per harmonic, then THD and the
// highest harmonic above -40 dB.
std::string SpectrumTable(const PeriodSpectrum& spectrum, int page);
// For scripts: harmonic,amplitude,db,phase with decimal points, harmonic 0
// the mean.
std::string SpectrumCsv(const PeriodSpectrum& spectrum);

// Lowpass K keeps harmonics 0…K; highpass K removes harmonics 1…K-1 and
// keeps the mean, and highpass 0 removes the mean too, centring the wave
// on the middle level. Zero-phase: nothing moves in time.
std::vector<double> FilterPeriod(std::span<const double> period, Filter filter, int k);

// Values held in 0…255 and rounded to levels, with how many were held.
struct Leveled {
    std::vector<uint8_t> Levels;
    int Clipped = 0;
};
Leveled ToLevels(std::span<const double> values);

// "N échantillons écrêtés" on `err` after `where`, when any were.
void TellClipped(size_t clipped, const std::string& where, std::ostream& err);

}  // namespace tool
