/*
 * Turns a page's period into harmonics and back. PeriodOf cuts the period out of the samples and
 * SpectrumOf analyses it into a PeriodSpectrum, which the table and the CSV then format.
 * FilterPeriod goes through the same FFT, clears bins and transforms back to fractional values,
 * which ToLevels rounds to levels while counting those out of range for TellClipped. In a
 * spectrum, a dB of NaN means no reference and -inf an absent harmonic; both formatters rely on
 * that difference.
 */
#include "harmonics/spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <ostream>

#include "harmonics/fft.h"
#include "text/messages.h"
#include "text/names.h"
#include "image/waves.h"

namespace tool {

namespace {

// Levels are whole numbers: what the DFT's rounding leaves of a harmonic
// that is not there lies far below this.
constexpr double Nothing = 1e-9;
// A fundamental weaker than this is no reference for dB or THD, though it is still listed with its
// amplitude.
constexpr double HalfLevel = 0.5;

// Wraps any angle into -180 (excluded) … 180 (included), so that half a turn is written one way
// only: 270 gives -90, and -180 gives 180.
double Degrees(double radians)
{
    double d = radians * 180 / std::numbers::pi;
    d = std::remainder(d, 360.0);  // -180 … 180
    return d <= -180 ? d + 360 : d;
}

// Infinities are spelled here, but NaN is left to the callers, which show it in their own ways.
// The sign is dropped only when every digit left is zero: -0.004 at two decimals prints as 0 and
// not as a negative zero, while -0.01 keeps its sign.
std::string Number(double value, int decimals, char point)
{
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-')
        s.erase(0, 1);  // no "-0,00"
    std::replace(s.begin(), s.end(), '.', point);
    return s;
}

}  // namespace

// The period sits at the end of its page, so the start is skipped by PAGE_SIZE - period samples.
// Nothing is checked here: the page must exist and the period must lie in 0 … PAGE_SIZE.
std::vector<double> PeriodOf(const Samples& samples, int page, int period)
{
    const auto first = samples.begin() + page * PAGE_SIZE + (PAGE_SIZE - period);
    return std::vector<double>(first, first + period);
}

PeriodSpectrum SpectrumOf(std::span<const double> period, Reference against)
{
    const fft::Spectrum dft = fft::Analyse(period);
    const std::vector<double> amplitudes = fft::Amplitudes(dft);
    const std::vector<double> phases = fft::Phases(dft);
    PeriodSpectrum result;
    result.Period = static_cast<int>(period.size());
    result.Against = against;
    result.Mean = amplitudes.empty() ? 0 : amplitudes[0];
    // What rounding to levels leaves of a removed fundamental is no
    // reference: every harmonic would read tens of dB above it.
    const double fundamental = amplitudes.size() > 1 && amplitudes[1] >= HalfLevel ? amplitudes[1] : 0;
    // Against full scale, an amplitude of 12.75 reads 20·log10(12.75 / 127.5) = -20 dB. A zero
    // here means no usable fundamental, and every line's dB becomes NaN.
    const double reference = against == Reference::FullScale ? FullScale : fundamental;
    double overtones = 0;
    for (size_t k = 1; k < amplitudes.size(); ++k) {
        HarmonicLine line;
        line.K = static_cast<int>(k);
        const bool present = amplitudes[k] > Nothing;
        line.Amplitude = present ? amplitudes[k] : 0;
        // A cosine at phase p is a sine at p + 90°.
        line.Phase = present ? Degrees(phases[k] + std::numbers::pi / 2) : 0;
        if (reference == 0)
            line.Db = std::numeric_limits<double>::quiet_NaN();
        else
            line.Db = present ? 20 * std::log10(line.Amplitude / reference) : -std::numeric_limits<double>::infinity();
        if (k >= 2)
            overtones += line.Amplitude * line.Amplitude;
        // Lines come in rising order, so the last one to pass is the highest. NaN and -inf both
        // fail the comparison, which leaves the value empty when nothing qualifies.
        if (line.Db > -40)
            result.HighestAbove = line.K;
        result.Lines.push_back(line);
    }
    // THD is measured against the fundamental even when the dB are against full scale. A
    // fundamental of 50 with overtones of 3 and 4 gives 100·√(9 + 16) / 50 = 10 %.
    if (fundamental > 0)
        result.Thd = 100 * std::sqrt(overtones) / fundamental;
    return result;
}

std::string SpectrumTable(const PeriodSpectrum& spectrum, int page)
{
    std::string out = "Page " + std::to_string(page) + ", période de " + std::to_string(spectrum.Period) +
                      " échantillons\n";
    out += "Continu (niveau moyen) : " + Number(spectrum.Mean, 2, ',') + "\n";
    out += spectrum.Against == Reference::FullScale ? "Harmonique  Amplitude      dBFS   Phase (°)\n"
                                                    : "Harmonique  Amplitude        dB   Phase (°)\n";
    for (const HarmonicLine& line : spectrum.Lines) {
        char text[96];
        const std::string db = std::isnan(line.Db) ? "—" : Number(line.Db, 2, ',');
        // The dash is one character in three bytes.
        const int dbWidth = std::isnan(line.Db) ? 11 : 9;
        std::snprintf(text, sizeof text, "%10d %10s %*s %11s\n", line.K, Number(line.Amplitude, 2, ',').c_str(),
                      dbWidth, db.c_str(), Number(line.Phase, 1, ',').c_str());
        out += text;
    }
    out += "THD : " + (spectrum.Thd ? Number(*spectrum.Thd, 2, ',') + " %" : std::string("— (pas de fondamentale)")) +
           "\n";
    out += std::string("Plus haut harmonique au-dessus de -40 ") +
           (spectrum.Against == Reference::FullScale ? "dBFS : " : "dB : ") +
           (spectrum.HighestAbove ? std::to_string(*spectrum.HighestAbove) : std::string("aucun")) + "\n";
    return out;
}

// The spectrum does not store its reference, so it is recovered for the mean's row: the first
// harmonic's amplitude, or 0 when that line's dB is NaN, unless full scale replaces it.
std::string SpectrumCsv(const PeriodSpectrum& spectrum)
{
    std::string out = "harmonic,amplitude,db,phase\n";
    // The mean against the same reference, so that every line has a dB.
    double reference = spectrum.Lines.empty() || std::isnan(spectrum.Lines[0].Db) ? 0 : spectrum.Lines[0].Amplitude;
    if (spectrum.Against == Reference::FullScale)
        reference = FullScale;
    double meanDb = std::numeric_limits<double>::quiet_NaN();
    if (reference > 0)
        meanDb = spectrum.Mean > Nothing ? 20 * std::log10(spectrum.Mean / reference)
                                         : -std::numeric_limits<double>::infinity();
    const auto row = [&](int k, double amplitude, double db, double phase) {
        // A missing dB is an empty field, so that each row keeps four columns; an absent harmonic
        // prints -inf instead.
        out += std::to_string(k) + "," + Number(amplitude, 6, '.') + "," + (std::isnan(db) ? "" : Number(db, 4, '.')) +
               "," + Number(phase, 3, '.') + "\n";
    };
    row(0, spectrum.Mean, meanDb, 0);
    for (const HarmonicLine& line : spectrum.Lines)
        row(line.K, line.Amplitude, line.Db, line.Phase);
    return out;
}

// A bin is either kept whole or zeroed, so the harmonics that stay keep their phase. Highpass 3
// clears bins 0, 1 and 2, then puts the mean back; lowpass 0 leaves a flat line at the mean.
std::vector<double> FilterPeriod(std::span<const double> period, Filter filter, int k)
{
    fft::Spectrum dft = fft::Analyse(period);
    // Read before the loop, which clears bin 0 for a highpass of 1 or more.
    const double mean = dft.Bins.empty() ? 0 : dft.Bins[0].real();
    for (int h = 0; h <= fft::HighestHarmonic(dft); ++h) {
        const bool kept = filter == Filter::Lowpass ? h <= k : h >= k;
        if (!kept)
            dft.Bins[static_cast<size_t>(h)] = 0;
    }
    // Highpass 0 and highpass 1 both keep all the harmonics; they differ only here, in the middle
    // level or the period's own mean.
    if (!dft.Bins.empty() && filter == Filter::Highpass)
        dft.Bins[0] = k == 0 ? 127.5 : mean;
    return fft::Inverse(dft);
}

Leveled ToLevels(std::span<const double> values)
{
    Leveled leveled;
    for (const double v : values) {
        // Only values that rounding cannot bring into 0…255 count: -0.3 is not clipped, as it
        // rounds to 0, but 255.5 is.
        if (v < -0.5 || v >= 255.5)
            ++leveled.Clipped;
        leveled.Levels.push_back(LevelOf(v));
    }
    return leveled;
}

void TellClipped(size_t clipped, const std::string& where, std::ostream& err)
{
    if (clipped > 0)
        err << "zandrel-tool: attention : " << Counted(clipped, "échantillon écrêté", "échantillons écrêtés") << " "
            << where << "\n";
}

}  // namespace tool
