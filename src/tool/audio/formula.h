// Exact waves typed by the user: a formula of one period, or the
// amplitudes and phases of its harmonics, turned into a period's levels.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"

namespace tool {

// A formula or a list that cannot be read, and where: the column (in
// characters, from 1) of what is wrong, or 0 when it is the whole text.
class FormulaError : public Error {
public:
    FormulaError(int column, const std::string& message) : Error(message), Column(column) {}
    int Column;
};

// The formula's value at each of the `period` samples, with x = 2π·n/N,
// n the sample (0…N-1) and N the period. Throws FormulaError for a syntax
// error, and for a sample where the formula has no finite value.
std::vector<double> FormulaPeriod(std::string_view formula, int period);

// One item of a harmonic list: amplitude · sin(k·x + phase).
struct Harmonic {
    int K = 1;
    double Amplitude = 1;
    double Phase = 0;  // degrees
};

// "1:1,3:1/3,5:1/5@90": k:amplitude[@phase] items separated by commas,
// the amplitude a decimal or a fraction, the phase in degrees (a trailing
// ° allowed). Each k from 1 to period / 2. Throws FormulaError.
std::vector<Harmonic> HarmonicList(std::string_view text, int period);

// The sum of the harmonics' sines at each of the `period` samples; throws
// FormulaError when amplitudes so large leave it no finite value.
std::vector<double> HarmonicPeriod(std::span<const Harmonic> harmonics, int period);

struct MappedPeriod {
    std::vector<uint8_t> Levels;
    int Clipped = 0;  // samples whose level was held at a bound
};

// Values of -1…1 to levels of `min`…`max`, as the shapes map them; with
// `fit`, the values' own lowest and highest instead (a flat period lies
// in the middle). Beyond the bounds (and 0…255) levels are clipped.
MappedPeriod MapPeriod(std::span<const double> values, double min, double max, bool fit);

}  // namespace tool
