// Exact waves by formula and by harmonics, a period's spectrum, the
// filters through the FFT and the blends of a morph, in process.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "harmonics/fft.h"
#include "audio/formula.h"
#include "harmonics/morph.h"
#include "harmonics/spectrum.h"
#include "image/waves.h"

using namespace tool;

namespace {

// The tests build one period of a wave as doubles, from a formula, a harmonic list or a shape, and
// compare it with the same wave reached by another route or with values worked out by hand.
// MapPeriod and ToLevels turn such periods into byte levels and count what was clipped, while
// SpectrumOf measures a period's harmonics and checks what filters and blends did. Formula and
// list errors arrive as a FormulaError carrying a column and a message. No state is shared between
// tests, so they can run in any order.
std::vector<uint8_t> ShapeLevels(Shape form, int period, double min = 0, double max = 255)
{
    Wave w;
    w.Form = form;
    w.Period = period;
    w.Min = min;
    w.Max = max;
    return PeriodLevels(w);
}

// Widens levels to the doubles that the analysis, filters and blends take. Every byte value is
// exact as a double, so this adds no error.
std::vector<double> Doubles(const std::vector<uint8_t>& levels)
{
    return std::vector<double>(levels.begin(), levels.end());
}

TEST(Formula, SineEqualsTheSineShapeWithinOneLevel)
{
    for (const int period : {256, 64, 32, 16}) {
        // The last pair has its minimum above its maximum, which turns the wave upside down. Both
        // routes must accept that and agree on it.
        for (const auto& [min, max] : {std::pair{0.0, 255.0}, std::pair{40.0, 200.0}, std::pair{255.0, 0.0}}) {
            const MappedPeriod mapped = MapPeriod(FormulaPeriod("sin(x)", period), min, max, false);
            const std::vector<uint8_t> shape = ShapeLevels(Shape::Sine, period, min, max);
            // sin(x) stays within -1 to 1, which maps exactly onto the bounds, so even its peaks
            // must not count as clipped.
            EXPECT_EQ(mapped.Clipped, 0);
            for (size_t i = 0; i < shape.size(); ++i)
                EXPECT_LE(std::abs(mapped.Levels[i] - shape[i]), 1) << period << " sample " << i;
        }
    }
}

TEST(Formula, VariablesFunctionsAndConstants)
{
    // x is 2π·n/N, so sample 32 of 64 is π. At n = 5 the mixed case is floor(1.25) + 1 + mod(-1,
    // 4) = 1 + 1 + 3: mod gives a result from 0 up, where C's fmod would give -1. The long sum is
    // -2 + 2 + 1 + 1 + 2 + 1 + 2 = 7.
    const struct {
        const char* formula;
        int period;
        std::vector<std::pair<int, double>> values;  // sample, value
    } cases[] = {
        {"n", 16, {{0, 0}, {15, 15}}},
        {"N", 32, {{0, 32}, {31, 32}}},
        {"x", 64, {{0, 0}, {32, std::numbers::pi}}},
        {"n < N/2 ? 1 : -1", 16, {{0, 1}, {7, 1}, {8, -1}}},
        {"floor(n/4) + ceil(0.5) + mod(-1, 4)", 16, {{5, 1 + 1 + 3}}},
        {"abs(-2) * sign(-3) + sqrt(4) + exp(0) + log(e) + log10(100) + min(1, 2) + max(1, 2)", 16, {{0, 7}}},
        {"2^3 - pi + pi", 16, {{0, 8}}},
    };
    for (const auto& c : cases) {
        const std::vector<double> values = FormulaPeriod(c.formula, c.period);
        ASSERT_EQ(values.size(), static_cast<size_t>(c.period)) << c.formula;
        for (const auto& [sample, value] : c.values)
            EXPECT_NEAR(values[static_cast<size_t>(sample)], value, 1e-12) << c.formula << " at " << sample;
    }
}

TEST(Formula, SyntaxErrorsNameTheirColumn)
{
    // Columns count from 1, and an error at the end of the text points just past it: "sin(x" has
    // five characters and fails at 6. A column of 0 in this table means that the column is not
    // checked. The last two formulas are well formed and fail only when they are evaluated at n =
    // 0.
    const struct {
        const char* formula;
        int column;
        const char* message;
    } cases[] = {
        {"sin(x", 6, "parenthèse fermante « ) » attendue"},
        {"2 + * x", 5, "opérateur « * » inattendu"},
        {"sin(x) + foo(x)", 10, "« foo » inconnu"},
        {"3 x", 3, "variable « x » inattendue"},
        {"x)", 2, "parenthèse « ) » inattendue"},
        {"sin(x, 1)", 0, "trop d'arguments pour « sin »"},
        {"", 1, "formule vide"},
        {"sin(x), cos(x)", 7, "virgule inattendue"},
        {"0,5*sin(x)", 2, "(les décimales s'écrivent avec un point : 0.5)"},
        {"n > 2 ? 1", 10, "« : » attendu"},
        {"x + ", 5, "fin de la formule inattendue"},
        // Columns count characters, not bytes.
        {"é + π", 1, "inconnu"},
        {"1/x", 0, "pas de valeur finie en n = 0"},
        {"sqrt(x - 1)", 0, "pas de valeur finie en n = 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        try {
            FormulaPeriod(c.formula, 64);
            // A non-fatal failure, so the remaining formulas are still tried when one is wrongly
            // accepted.
            ADD_FAILURE() << "accepted";
        } catch (const FormulaError& e) {
            if (c.column > 0) {
                EXPECT_EQ(e.Column, c.column) << e.what();
            }
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Formula, OutsideTheBoundsIsClippedAndCounted)
{
    // 1.5·sin(x) goes past ±1 where |sin(x)| > 2/3.
    const std::vector<double> values = FormulaPeriod("1.5*sin(x)", 256);
    // The expected count repeats the mapping by hand and judges after rounding. A value of 1.001
    // gives 255.13, which rounds to 255 and is not clipped; 1.1 gives 267.75 and is.
    const int beyond = static_cast<int>(std::count_if(values.begin(), values.end(), [](double v) {
        return std::lround(127.5 + 127.5 * v) > 255 || std::lround(127.5 + 127.5 * v) < 0;
    }));
    const MappedPeriod mapped = MapPeriod(values, 0, 255, false);
    EXPECT_EQ(mapped.Clipped, beyond);
    EXPECT_GT(beyond, 0);
    EXPECT_EQ(*std::max_element(mapped.Levels.begin(), mapped.Levels.end()), 255);
    // The user's bounds clip too, not only 0…255.
    const MappedPeriod narrow = MapPeriod(values, 100, 150, false);
    EXPECT_EQ(*std::min_element(narrow.Levels.begin(), narrow.Levels.end()), 100);
    EXPECT_EQ(*std::max_element(narrow.Levels.begin(), narrow.Levels.end()), 150);
    // Fitted, nothing is clipped and the bounds are reached.
    const MappedPeriod fitted = MapPeriod(values, 10, 20, true);
    EXPECT_EQ(fitted.Clipped, 0);
    EXPECT_EQ(*std::min_element(fitted.Levels.begin(), fitted.Levels.end()), 10);
    EXPECT_EQ(*std::max_element(fitted.Levels.begin(), fitted.Levels.end()), 20);
    // A flat formula, and sines that cancel but for rounding, lie in the middle.
    for (const char* flat : {"3", "sin(x) - sin(x + 2*pi)"}) {
        const MappedPeriod middle = MapPeriod(FormulaPeriod(flat, 64), 0, 100, true);
        EXPECT_EQ(middle.Levels, std::vector<uint8_t>(64, 50)) << flat;
    }
}

TEST(Harmonics, EqualTheFittedFormulaOfTheSameSum)
{
    // The last case sits at half the period, where sin(8*x) is zero at each of the 16 samples. The
    // phase of 90° makes it a cosine that alternates between 1 and -1. The third case carries a
    // negative amplitude and a degree sign.
    const struct {
        const char* list;
        const char* formula;
        int period;
    } cases[] = {
        {"1:1,3:1/3,5:1/5@90", "sin(x) + sin(3*x)/3 + sin(5*x + pi/2)/5", 256},
        {"1:1, 2:0.5@-45, 7:1/7", "sin(x) + 0.5*sin(2*x - pi/4) + sin(7*x)/7", 64},
        {"1:-1@30°", "-sin(x + pi/6)", 32},
        {"8:1@90", "cos(8*x)", 16},
    };
    for (const auto& c : cases) {
        const std::vector<Harmonic> list = HarmonicList(c.list, c.period);
        // HarmonicPeriod and FormulaPeriod both give raw sums, and the same fit to 20…230 follows,
        // so any difference in levels comes from the sums themselves.
        const MappedPeriod harmonics = MapPeriod(HarmonicPeriod(list, c.period), 20, 230, true);
        const MappedPeriod formula = MapPeriod(FormulaPeriod(c.formula, c.period), 20, 230, true);
        EXPECT_EQ(harmonics.Levels, formula.Levels) << c.list;
    }
}

TEST(Harmonics, ListsAreReadAsWritten)
{
    // One list holds what a reader must cope with: spaces around items, a fraction, an exponent
    // (-2.5e-1 is -0.25), a negative phase and an optional degree sign. Items keep the order in
    // which they are written.
    const std::vector<Harmonic> list = HarmonicList(" 1:1 , 3:1/3,5:-2.5e-1@-90.5° ", 256);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].K, 3);
    EXPECT_DOUBLE_EQ(list[1].Amplitude, 1.0 / 3);
    EXPECT_EQ(list[2].K, 5);
    EXPECT_DOUBLE_EQ(list[2].Amplitude, -0.25);
    EXPECT_DOUBLE_EQ(list[2].Phase, -90.5);
}

TEST(Harmonics, RefusalsNameTheirColumn)
{
    // The column is that of the part at fault, or one past the end when something is missing. The
    // number too long for an int must get the ordinary range message. In "1:1,2:0,5" the comma
    // ends the item 2:0, so 5 is read as a harmonic without its amplitude, and the message adds a
    // hint about decimals.
    const struct {
        const char* list;
        int period;
        int column;
        const char* message;
    } cases[] = {
        {"1:1,33:1", 64, 5, "harmonique 33 : un numéro d'harmonique de 1 à 32"},
        {"0:1", 64, 1, "harmonique 0"},
        {"1:1,99999999999999999999:1", 64, 5, "de 1 à 32"},
        {"1", 64, 2, "« : » et l'amplitude sont attendus après l'harmonique 1"},
        {"1:", 64, 3, "une amplitude est attendue"},
        {"1:x", 64, 3, "« x » : une amplitude est attendue"},
        {"1:1/0", 64, 5, "dénominateur nul"},
        {"1:1/", 64, 5, "le dénominateur de la fraction est attendu"},
        {"1:1@", 64, 5, "une phase en degrés est attendue"},
        {"1:1;2:1", 64, 4, "« , » (l'harmonique suivant)"},
        {"1:1,", 64, 5, "un harmonique est attendu après la virgule"},
        {"", 64, 1, "liste vide"},
        {"a:1", 64, 1, "« a:1 » : un numéro d'harmonique"},
        {"1:1e400", 64, 3, "nombre hors limites"},
        {"1:1,2:0,5", 64, 10, "« : » et l'amplitude sont attendus après l'harmonique 5 (les décimales s'écrivent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        try {
            HarmonicList(c.list, c.period);
            ADD_FAILURE() << "accepted";
        } catch (const FormulaError& e) {
            EXPECT_EQ(e.Column, c.column) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Spectrum, SquareHasOddHarmonicsAtTheirLevelAndNoEvenOnes)
{
    for (const int period : {256, 64, 32, 16}) {
        const PeriodSpectrum spectrum = SpectrumOf(Doubles(ShapeLevels(Shape::Square, period)));
        ASSERT_EQ(spectrum.Lines.size(), static_cast<size_t>(period / 2));
        EXPECT_DOUBLE_EQ(spectrum.Mean, 127.5);
        for (const HarmonicLine& line : spectrum.Lines) {
            if (line.K % 2 == 0) {
                EXPECT_LT(line.Db, -40) << period << " harmonic " << line.K;
            } else if (line.K <= period / 8 + 1) {
                // Sampling bends the 1/k of a square only near half the period.
                EXPECT_NEAR(line.Db, -20 * std::log10(line.K), 0.5) << period << " harmonic " << line.K;
            }
        }
        // A square's spectrum reaches the last odd harmonic.
        EXPECT_EQ(spectrum.HighestAbove, period / 2 - 1);
    }
}

TEST(Spectrum, ASineIsItsFundamentalAtItsPhase)
{
    // Every figure can be read off the formula: the phase is that of a sine, in degrees, so pi/4
    // is 45. Harmonic 3 is 20 / 100 of the fundamental, about -14 dB, and being the only overtone
    // it alone gives the distortion of 20 %.
    const std::vector<double> values = FormulaPeriod("100*sin(x + pi/4) + 120 + 20*sin(3*x - pi/2)", 64);
    const PeriodSpectrum spectrum = SpectrumOf(values);
    EXPECT_NEAR(spectrum.Mean, 120, 1e-9);
    EXPECT_NEAR(spectrum.Lines[0].Amplitude, 100, 1e-9);
    EXPECT_NEAR(spectrum.Lines[0].Phase, 45, 1e-9);
    EXPECT_NEAR(spectrum.Lines[2].Amplitude, 20, 1e-9);
    EXPECT_NEAR(spectrum.Lines[2].Phase, -90, 1e-9);
    EXPECT_NEAR(spectrum.Lines[2].Db, 20 * std::log10(0.2), 1e-9);
    EXPECT_NEAR(*spectrum.Thd, 20, 1e-9);
    EXPECT_EQ(spectrum.HighestAbove, 3);
    // Exactly minus infinity is asked for, so whatever rounding leaves in an absent harmonic has
    // to be taken as zero.
    EXPECT_EQ(spectrum.Lines[1].Db, -INFINITY);
}

TEST(Spectrum, AFlatPageHasNoFundamental)
{
    const PeriodSpectrum spectrum = SpectrumOf(std::vector<double>(32, 77));
    EXPECT_DOUBLE_EQ(spectrum.Mean, 77);
    EXPECT_FALSE(spectrum.Thd);
    EXPECT_FALSE(spectrum.HighestAbove);
    // With no fundamental there is nothing to measure from, so the dB are NaN and not minus
    // infinity. The csv writes that as an empty field, as the last check here shows.
    EXPECT_TRUE(std::isnan(spectrum.Lines[3].Db));
    const std::string table = SpectrumTable(spectrum, 2);
    EXPECT_NE(table.find("THD : — (pas de fondamentale)"), std::string::npos) << table;
    EXPECT_NE(table.find("au-dessus de -40 dB : aucun"), std::string::npos) << table;
    EXPECT_NE(SpectrumCsv(spectrum).find("\n3,0.000000,,0.000\n"), std::string::npos) << SpectrumCsv(spectrum);
}

TEST(Spectrum, TableAndCsv)
{
    const PeriodSpectrum spectrum = SpectrumOf(FormulaPeriod("100 + 50*sin(x) + 5*sin(2*x)", 16));
    const std::string table = SpectrumTable(spectrum, 4);
    // Compared as a whole up to harmonic 3, so the widths, the alignment and the decimal comma are
    // all pinned for the first rows.
    EXPECT_EQ(table.substr(0, table.find("\n         3")),
              "Page 4, période de 16 échantillons\n"
              "Continu (niveau moyen) : 100,00\n"
              "Harmonique  Amplitude        dB   Phase (°)\n"
              "         1      50,00      0,00         0,0\n"
              "         2       5,00    -20,00         0,0");
    EXPECT_NE(table.find("THD : 10,00 %\nPlus haut harmonique au-dessus de -40 dB : 2\n"), std::string::npos) << table;
    const std::string csv = SpectrumCsv(spectrum);
    // The mean has a dB figure too: 100 against a fundamental of 50 is 20·log10(2) = 6.0206.
    EXPECT_EQ(csv.substr(0, csv.find("\n3,")),
              "harmonic,amplitude,db,phase\n"
              "0,100.000000,6.0206,0.000\n"
              "1,50.000000,0.0000,0.000\n"
              "2,5.000000,-20.0000,0.000");
    // Harmonic 8 is the last one for a period of 16. It is absent while the fundamental is there,
    // hence -inf and not an empty field.
    EXPECT_NE(csv.find("\n8,0.000000,-inf,0.000\n"), std::string::npos) << csv;
}

TEST(Spectrum, AgainstFullScaleOrAFundamentalThatIsThere)
{
    // Full scale is an amplitude of 127.5, half of 0…255, so this fundamental is at 0 dBFS and a
    // tenth of it at -20.
    const std::vector<double> values = FormulaPeriod("127.5 + 127.5*sin(x) + 12.75*sin(2*x)", 64);
    const PeriodSpectrum fs = SpectrumOf(values, Reference::FullScale);
    EXPECT_NEAR(fs.Lines[0].Db, 0, 1e-9);
    EXPECT_NEAR(fs.Lines[1].Db, -20, 1e-9);
    EXPECT_NE(SpectrumTable(fs, 0).find("Harmonique  Amplitude      dBFS   Phase (°)\n"), std::string::npos);
    EXPECT_NE(SpectrumCsv(fs).find("\n1,127.500000,0.0000,"), std::string::npos) << SpectrumCsv(fs);
    // What rounding leaves of a removed fundamental is no reference.
    const PeriodSpectrum rounded = SpectrumOf(FormulaPeriod("128 + 0.3*sin(x) + 50*sin(3*x)", 64));
    EXPECT_TRUE(std::isnan(rounded.Lines[2].Db));
    EXPECT_FALSE(rounded.Thd);
    // The same wave has a sound figure against full scale, about -8.1 dB, since that reference
    // does not depend on the fundamental.
    EXPECT_NEAR(SpectrumOf(FormulaPeriod("128 + 0.3*sin(x) + 50*sin(3*x)", 64), Reference::FullScale).Lines[2].Db,
                20 * std::log10(50 / 127.5), 1e-9);
}

TEST(Filters, LowpassOfASquareLeavesItsFundamental)
{
    for (const int period : {256, 64, 16}) {
        // The bounds leave room for a fundamental of about 81, larger than the square's own 63.5,
        // so that nothing is clipped.
        const std::vector<double> square = Doubles(ShapeLevels(Shape::Square, period, 64, 191));
        const Leveled low = ToLevels(FilterPeriod(square, Filter::Lowpass, 1));
        EXPECT_EQ(low.Clipped, 0);
        const PeriodSpectrum spectrum = SpectrumOf(Doubles(low.Levels));
        EXPECT_NEAR(spectrum.Mean, 127.5, 0.5);
        // Index 1 is harmonic 2. At -40 dB a harmonic is about 0.8 of a level here, which leaves
        // room for the rounding done by ToLevels.
        for (size_t k = 1; k < spectrum.Lines.size(); ++k)
            EXPECT_LT(spectrum.Lines[k].Db, -40) << period << " harmonic " << spectrum.Lines[k].K;
    }
}

TEST(Filters, KeepAndRemoveTheirHarmonics)
{
    std::mt19937 random(5);
    std::vector<double> period(64);
    // Random levels put something into practically every harmonic, so one that is wrongly kept or
    // dropped shows up.
    for (double& v : period)
        v = static_cast<double>(random() % 256);
    const fft::Spectrum before = fft::Analyse(period);
    // The limits are tried along with the middle: 0, and 32, which is half the period. Lowpass 0
    // leaves only the mean and lowpass 32 leaves everything.
    const struct {
        Filter how;
        int k;
    } cases[] = {{Filter::Lowpass, 0}, {Filter::Lowpass, 5}, {Filter::Lowpass, 32}, {Filter::Highpass, 0},
                 {Filter::Highpass, 1}, {Filter::Highpass, 10}, {Filter::Highpass, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.how)) + " " + std::to_string(c.k));
        const fft::Spectrum after = fft::Analyse(FilterPeriod(period, c.how, c.k));
        for (size_t h = 0; h < after.Bins.size(); ++h) {
            const int k = static_cast<int>(h);
            std::complex<double> expected = before.Bins[h];
            if (c.how == Filter::Lowpass && k > c.k)
                expected = 0;
            // Highpass K keeps harmonic K itself and the mean, so K = 1 changes nothing. Only K =
            // 0 touches the mean, moving it to the middle level of 127.5.
            if (c.how == Filter::Highpass && k > 0 && k < c.k)
                expected = 0;
            if (c.how == Filter::Highpass && k == 0 && c.k == 0)
                expected = 127.5;
            // The magnitude of the complex difference catches an error in phase as well as one in
            // amplitude.
            EXPECT_NEAR(std::abs(after.Bins[h] - expected), 0, 1e-9) << "harmonic " << k;
        }
    }
    // Keeping everything gives the period back, its last harmonic too.
    const std::vector<double> all = FilterPeriod(period, Filter::Lowpass, 32);
    for (size_t i = 0; i < period.size(); ++i)
        EXPECT_NEAR(all[i], period[i], 1e-9);
}

TEST(Morph, BlendsGoFromOnePeriodToTheOther)
{
    const std::vector<double> sine = FormulaPeriod("100 + 80*sin(x)", 64);
    const std::vector<double> saw = Doubles(ShapeLevels(Shape::Saw, 64));
    // A weight of 0 must give the first period back and 1 the second, whichever blend is used. The
    // spectral one has to survive its way through the harmonics and back.
    for (const double w : {0.0, 1.0}) {
        const std::vector<double> linear = LinearBlend(sine, saw, w);
        const std::vector<double> spectral = SpectralBlend(sine, saw, w);
        const std::vector<double>& end = w == 0 ? sine : saw;
        for (size_t i = 0; i < end.size(); ++i) {
            EXPECT_NEAR(linear[i], end[i], 1e-9);
            EXPECT_NEAR(spectral[i], end[i], 1e-9);
        }
    }
    // Halfway, each harmonic's amplitude is the mean of the two.
    const PeriodSpectrum a = SpectrumOf(sine), b = SpectrumOf(saw);
    const PeriodSpectrum half = SpectrumOf(SpectralBlend(sine, saw, 0.5));
    EXPECT_NEAR(half.Mean, (a.Mean + b.Mean) / 2, 1e-9);
    // The sine has no overtones, so for each harmonic above the first this asks for half the saw's
    // amplitude.
    for (size_t k = 0; k < half.Lines.size(); ++k)
        EXPECT_NEAR(half.Lines[k].Amplitude, (a.Lines[k].Amplitude + b.Lines[k].Amplitude) / 2, 1e-9) << k + 1;
    // Two sines half a turn apart do not cancel spectrally: the amplitude
    // stays, the phase turns.
    const std::vector<double> up = FormulaPeriod("100*sin(x)", 32), down = FormulaPeriod("100*sin(x + pi)", 32);
    // Halfway between sin(x) and its opposite, the spectral blend keeps (100 + 100) / 2 = 100,
    // while adding samples gives 0 everywhere.
    EXPECT_NEAR(SpectrumOf(SpectralBlend(up, down, 0.5)).Lines[0].Amplitude, 100, 1e-9);
    EXPECT_NEAR(SpectrumOf(LinearBlend(up, down, 0.5)).Lines[0].Amplitude, 0, 1e-9);
}

}  // namespace
