// generate --expr and --harmonics, spectrum, lowpass and highpass, morph
// and plot --spectrum, through the binary as users run them.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <random>
#include <sstream>

#include "image/image.h"
#include "image_files.h"
#include "plot/plot.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

// Each test runs the built tool through RunTool and judges what a user would see: the exit status,
// the text on standard error and the files written. Data goes from command to command as files in
// the fixture's folder: generate or a hand-written image makes the input, transform or morph
// changes it, and spectrum or plot measures the result. The order of the runs therefore matters,
// and a failed status mostly ends the test before a later command reads a file that was not
// written. CsvLines turns the spectrum's csv into a vector indexed by harmonic, which the numeric
// checks then read.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The csv lines of spectrum, by harmonic: amplitude and dB.
std::vector<std::pair<double, double>> CsvLines(const std::string& csv)
{
    std::vector<std::pair<double, double>> lines;
    std::istringstream in(csv);
    std::string line;
    // The header is taken off before the loop, which would otherwise hand "harmonic" to std::stoi.
    // The checks in here are EXPECT and not ASSERT because gtest's fatal assertions need a
    // function returning void.
    std::getline(in, line);
    EXPECT_EQ(line, "harmonic,amplitude,db,phase");
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string k, amplitude, db;
        std::getline(fields, k, ',');
        std::getline(fields, amplitude, ',');
        std::getline(fields, db, ',');
        // The harmonic number must equal the index the line is about to get, beginning at 0 for
        // the mean level. This is what lets callers write lines[k] for harmonic k.
        EXPECT_EQ(std::stoi(k), static_cast<int>(lines.size()));
        // An empty dB field means there was no reference to measure against. It becomes NAN, for
        // which every comparison is false, so a check such as EXPECT_LT(db, -40) fails on it
        // instead of passing by accident. The text "-inf" is read by std::stod as minus infinity
        // and does pass such a check.
        lines.emplace_back(std::stod(amplitude), db.empty() ? NAN : std::stod(db));
    }
    return lines;
}

// "1:1,1:1,…" of `length` characters (ending in a comma when the length
// asks for one).
std::string LongList(size_t length)
{
    // Whole items of four characters are appended until the length is reached or passed, then the
    // surplus is cut. For 9999, 2500 items make 10000 characters and the cut drops the last comma.
    // For 10001, 2501 items make 10004 and the cut leaves a lone "1" at the end.
    std::string list;
    while (list.size() < length)
        list += "1:1,";
    list.resize(length);
    return list;
}

// gtest builds a new fixture object for each TEST_F, so each test has a TempFolder object of its
// own and file names such as square.bin can be used again from test to test.
class SpectralCli : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder / name; }
    TempFolder folder;
};

// Two comparisons of different strictness. The shape and the formula are separate ways to a sine
// and may round one level apart, while the fitted sum and the harmonic list must agree sample for
// sample.
TEST_F(SpectralCli, ExprSineIsTheSineShapeAndHarmonicsTheFittedSum)
{
    ToolResult r = RunTool({"generate", "-o", Path("shape.bin"), "--page", "2", "--shape", "sine", "--period", "64",
                            "--repeat"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"generate", "-o", Path("expr.bin"), "--page", "2", "--expr", "sin(x)", "--period", "64", "--repeat"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    // Whole images are read, not only page 2, so the samples outside the generated page have to
    // agree as well.
    const tool::Samples shape = SamplesIn(Path("shape.bin")), expr = SamplesIn(Path("expr.bin"));
    for (size_t i = 0; i < shape.size(); ++i)
        ASSERT_LE(std::abs(shape[i] - expr[i]), 1) << "sample " << i;

    // The list below is the same wave in other words: 1/3 is the factor of sin(3*x), and @90 is in
    // degrees what + pi/2 is in radians. Only the formula is given --fit, so the equality also
    // shows that a list is fitted without being asked.
    r = RunTool({"generate", "-o", Path("sum.bin"), "--page", "5", "--min", "16", "--max", "240", "--fit", "--expr",
                 "sin(x) + sin(3*x)/3 + sin(5*x + pi/2)/5"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"generate", "-o", Path("list.bin"), "--page", "5", "--min", "16", "--max", "240", "--harmonics",
                 "1:1,3:1/3,5:1/5@90"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(SamplesIn(Path("sum.bin")), SamplesIn(Path("list.bin")));
    const tool::Samples list = SamplesIn(Path("list.bin"));
    // Page 5 is samples 1280 to 1535. Reaching both 16 and 240 there proves the fit; equality
    // alone would hold for two waves that were both left unfitted.
    EXPECT_EQ(*std::min_element(list.begin() + 5 * 256, list.begin() + 6 * 256), 16);
    EXPECT_EQ(*std::max_element(list.begin() + 5 * 256, list.begin() + 6 * 256), 240);
}

// A formula's -1 to 1 is what maps onto --min to --max, so 2*sin(x) overshoots on both sides. That
// is a warning and not a refusal: the status stays 0. The count stands between the two texts
// looked for and is not pinned.
TEST_F(SpectralCli, ClippedSamplesAreTold)
{
    const ToolResult r = RunTool({"generate", "-o", Path("out.bin"), "--page", "0", "--expr", "2*sin(x)"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "zandrel-tool: attention : ")) << r.Err;
    EXPECT_TRUE(Contains(r.Err, " échantillons écrêtés (hors de --min…--max)\n")) << r.Err;
}

TEST_F(SpectralCli, SpectrumOfASquare)
{
    ToolResult r = RunTool({"generate", "-o", Path("square.bin"), "--page", "3", "--shape", "square"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"spectrum", Path("square.bin"), "--page", "3", "--format", "csv"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto lines = CsvLines(r.Out);
    // A page of 256 samples has harmonics 1 to 128, and the mean level at 0 makes 129 lines.
    ASSERT_EQ(lines.size(), 129u);
    // Half the samples are 0 and half are 255, hence a mean of 127.5.
    EXPECT_NEAR(lines[0].first, 127.5, 1e-6);
    for (int k = 1; k <= 128; ++k) {
        if (k % 2 == 0) {
            EXPECT_LT(lines[static_cast<size_t>(k)].second, -40) << k;
        } else if (k <= 33) {
            // An ideal square's odd harmonics fall as 1/k, so harmonic 3 is expected at
            // -20·log10(3) = -9.54 dB. A sampled square departs from that as k nears 128, so the
            // odd harmonics above 33 are not checked.
            EXPECT_NEAR(lines[static_cast<size_t>(k)].second, -20 * std::log10(k), 0.5) << k;
        }
    }
    // The last 16 samples of that square are its low half.
    r = RunTool({"spectrum", Path("square.bin"), "--page", "3", "--period", "16"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // A period of 16 takes the end of the page, where the level is 0 throughout. The mean is
    // therefore 0 and there is no fundamental, which the table shows as a dash for the dB and
    // "aucun" for the highest harmonic. The text form writes decimals with a comma, the csv with a
    // point.
    EXPECT_TRUE(Contains(r.Out, "Page 3, période de 16 échantillons\nContinu (niveau moyen) : 0,00\n")) << r.Out;
    EXPECT_TRUE(Contains(r.Out, "\n         1       0,00         —         0,0\n")) << r.Out;
    EXPECT_TRUE(Contains(r.Out, "Plus haut harmonique au-dessus de -40 dB : aucun\n")) << r.Out;
}

TEST_F(SpectralCli, LowpassOfASquareLeavesTheFundamentalAndHighpassTheRest)
{
    // The bounds leave room on purpose. A square swinging 63.5 around 127.5 has a fundamental of
    // about 4/π · 63.5 ≈ 81, so the filtered wave stays between about 46 and 209 and nothing is
    // clipped. The empty standard error after lowpass depends on it.
    ToolResult r = RunTool({"generate", "-o", Path("square.bin"), "--page", "1", "--shape", "square", "--period", "64",
                            "--min", "64", "--max", "191"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"transform", Path("square.bin"), "-o", Path("low.bin"), "--page", "1", "--period", "64", "lowpass",
                 "1"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    r = RunTool({"spectrum", Path("low.bin"), "--page", "1", "--period", "64", "--format", "csv"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto low = CsvLines(r.Out);
    EXPECT_NEAR(low[0].first, 127.5, 0.5);
    // Index 0 is the mean and 1 the fundamental that is kept, so the check starts at 2. What
    // remains there comes from rounding the filtered wave to whole levels.
    for (size_t k = 2; k < low.size(); ++k)
        EXPECT_LT(low[k].second, -40) << k;

    r = RunTool({"transform", Path("square.bin"), "-o", Path("high.bin"), "--page", "1", "--period", "64",
                 "highpass", "2"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"spectrum", Path("high.bin"), "--page", "1", "--period", "64", "--format", "csv"});
    const auto high = CsvLines(r.Out);
    // Highpass 2 removes harmonic 1 but keeps the mean, or the wave would no longer lie around the
    // middle level.
    EXPECT_NEAR(high[0].first, 127.5, 0.5);
    // These two look at amplitudes and not at dB, since the fundamental that dB are measured from
    // has just been removed. Harmonic 3 of this square is about 81 / 3 = 27, comfortably above 20.
    EXPECT_LT(high[1].first, 0.5);
    EXPECT_GT(high[3].first, 20);

    // A full-scale square's fundamental is larger than the square: clipped.
    r = RunTool({"generate", "-o", Path("full.bin"), "--page", "0", "--shape", "square"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"transform", Path("full.bin"), "-o", Path("clip.bin"), "--page", "0", "lowpass", "1"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Here the fundamental is about 4/π · 127.5 ≈ 162 around 127.5, well past both ends. The
    // message names 0…255 as the limits, where generate names --min…--max.
    EXPECT_TRUE(Contains(r.Err, " échantillons écrêtés (hors de 0…255)\n")) << r.Err;
}

TEST_F(SpectralCli, LinearMorphIsExactAtEveryPage)
{
    // A fixed seed gives the same image on every run, so a failure can be repeated.
    std::mt19937 random(11);
    tool::Samples samples;
    for (uint8_t& s : samples)
        s = static_cast<uint8_t>(random());
    WriteSamples(Path("in.bin"), samples);
    // One morph upwards over seven steps and one downwards over five. The second also leaves pages
    // 0 and 7 outside the range, which must come through unchanged.
    for (const auto& [a, b] : {std::pair{0, 7}, std::pair{6, 1}}) {
        SCOPED_TRACE(std::to_string(a) + " to " + std::to_string(b));
        const ToolResult r = RunTool({"morph", Path("in.bin"), "-o", Path("out.bin"), "--from-page",
                                      std::to_string(a), "--to-page", std::to_string(b)});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        const tool::Samples out = SamplesIn(Path("out.bin"));
        const int steps = std::abs(b - a), direction = b > a ? 1 : -1;
        for (int p = 0; p < 8; ++p) {
            // The number of steps from page a in the direction of the morph. Going from 6 to 1,
            // page 4 is step 2, page 7 is step -1 and page 0 is step 6, so only steps 1 to 4 are
            // blended and the rest must equal the input.
            const int i = (p - a) * direction;
            for (int s = 0; s < 256; ++s) {
                const double from = samples[static_cast<size_t>(a * 256 + s)];
                const double to = samples[static_cast<size_t>(b * 256 + s)];
                // Step 2 of 5 from level 200 to level 10 is 200 + 2 · (-190) / 5 = 124. The blend
                // is rounded once, from the two end pages, and not from page to page, where
                // rounding errors would add up.
                const int expected = i > 0 && i < steps ? static_cast<int>(std::lround(from + i * (to - from) / steps))
                                                        : samples[static_cast<size_t>(p * 256 + s)];
                ASSERT_EQ(out[static_cast<size_t>(p * 256 + s)], expected) << "page " << p << " sample " << s;
            }
        }
    }
    // A ramp of levels: every page on its step exactly.
    tool::Samples ramp{};
    std::fill(ramp.begin() + 7 * 256, ramp.end(), 70);
    WriteSamples(Path("ramp.bin"), ramp);
    // Input and output are the same file here, so the image has to be read in full before the
    // output replaces it.
    ToolResult r = RunTool({"morph", Path("ramp.bin"), "-o", Path("ramp.bin"), "--from-page", "0", "--to-page", "7"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const tool::Samples steps = SamplesIn(Path("ramp.bin"));
    // Each page is flat, so one sample stands for it: page 3 is 3/7 of the way from 0 to 70, which
    // is 30.
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(steps[static_cast<size_t>(p * 256 + 100)], 10 * p);

    // Spectral: a sine turning into its opposite keeps its amplitude.
    r = RunTool({"generate", "-o", Path("s.bin"), "--page", "0", "--expr", "sin(x)", "--min", "28", "--max", "228"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // --from starts from the image just written, so page 0 keeps its sine while page 4 gets the
    // opposite one. Leaving it out would lose the morph's first end.
    r = RunTool({"generate", "-o", Path("s.bin"), "--from", Path("s.bin"), "--page", "4", "--expr", "-sin(x)",
                 "--min", "28", "--max", "228"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"morph", Path("s.bin"), "-o", Path("m.bin"), "--from-page", "0", "--to-page", "4", "--spectral"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"spectrum", Path("m.bin"), "--page", "2", "--format", "csv"});
    // Page 2 is halfway. Both ends have an amplitude of (228 - 28) / 2 = 100, and a linear blend
    // would cancel to nothing there.
    EXPECT_NEAR(CsvLines(r.Out)[1].first, 100, 1);
}

TEST_F(SpectralCli, SineToSquareMorphsAsSmoothlySpectrallyAsLinearly)
{
    // The sine's harmonic 3 is rounding, 76 dB down, with a phase of its
    // own that the morph must not follow.
    ToolResult r = RunTool({"generate", "-o", Path("w.bin"), "--page", "0", "--shape", "sine", "--min", "28", "--max",
                            "228"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"generate", "-o", Path("w.bin"), "--from", Path("w.bin"), "--page", "7", "--shape", "square", "--min",
                 "28", "--max", "228"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const auto harmonics = [&](const std::string& image, int page) {
        const ToolResult s = RunTool({"spectrum", image, "--page", std::to_string(page), "--format", "csv"});
        EXPECT_EQ(s.Status, 0) << s.Err;
        return CsvLines(s.Out);
    };
    // The two ends are measured on the input, so the linear and the spectral run are held to the
    // same references.
    const auto sine = harmonics(Path("w.bin"), 0), square = harmonics(Path("w.bin"), 7);
    for (const char* how : {"linear", "spectral"}) {
        SCOPED_TRACE(how);
        std::vector<std::string> args = {"morph", Path("w.bin"), "-o", Path("m.bin"), "--from-page", "0", "--to-page",
                                         "7"};
        if (std::string(how) == "spectral")
            args.push_back("--spectral");
        r = RunTool(args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");  // nothing clipped
        std::vector<std::vector<std::pair<double, double>>> pages;
        for (int page = 0; page < 8; ++page)
            pages.push_back(harmonics(Path("m.bin"), page));
        // Every harmonic that counts goes from one end to the other without
        // turning back (a level's rounding apart).
        for (size_t k = 1; k < 40; ++k) {
            // The direction comes from the ends, with equal ends counted as rising. Harmonic 3
            // goes from nearly 0 to about 127 / 3 ≈ 42, so from page to page it may rise freely
            // but fall by no more than half a level.
            const bool up = square[k].first >= sine[k].first;
            for (int page = 1; page < 8; ++page) {
                const double step = pages[static_cast<size_t>(page)][k].first - pages[static_cast<size_t>(page - 1)][k].first;
                EXPECT_GE(up ? step : -step, -0.5) << "harmonic " << k << ", page " << page;
                // The range is checked as well, because an overshoot that came back in steps
                // smaller than half a level would pass the check on steps.
                EXPECT_GE(pages[static_cast<size_t>(page)][k].first, std::min(sine[k].first, square[k].first) - 0.5);
                EXPECT_LE(pages[static_cast<size_t>(page)][k].first, std::max(sine[k].first, square[k].first) + 0.5);
            }
        }
    }
}

TEST_F(SpectralCli, PlotOfASpectrum)
{
    // Harmonic 3 ten times the fundamental: the scale reaches +20 dB.
    ToolResult r = RunTool({"generate", "-o", Path("s.bin"), "--page", "6", "--harmonics", "1:0.1,3:1", "--period",
                            "16", "--min", "28", "--max", "228"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Both heights are distances down from the top of the scale. By default dB are relative to the
    // fundamental, so harmonic 3 touches the +20 dB top and the fundamental lies 20 below it.
    // Against full scale the top is 0 dBFS, so they lie about 2.1 and 22.1 below.
    const struct {
        std::vector<std::string> Reference;
        double Fundamental;  // dB below the scale's top
        double Third;
    } cases[] = {
        {{}, 20, 0},
        // 100 levels: -2,1 dBFS; the fundamental a tenth of it.
        {{"--reference", "fs"}, 20 * std::log10(127.5 / 100) + 20, 20 * std::log10(127.5 / 100)},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"plot", Path("s.bin"), "--page", "6", "--period", "16", "--spectrum", "-o",
                                         Path("s.png")};
        args.insert(args.end(), c.Reference.begin(), c.Reference.end());
        r = RunTool(args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        // The conversion gives one known pixel format, so the exact colour comparisons below do
        // not depend on how the file stores its pixels.
        const QImage png = QImage(QString::fromStdString(Path("s.png"))).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(png.isNull());
        // 8 harmonics, 64 pixels each, the bars in the middle of theirs.
        const auto column = [](int k) { return tool::SpectrumAxisLeft + (k - 1) * 64 + 32; };
        // A level in dB below the top becomes a pixel row, growing downwards, so row(0) is the top
        // of the axis and row(SpectrumDbRange) the bottom.
        const auto row = [](double db) {
            return tool::SpectrumAxisTop + static_cast<int>(std::lround(db * tool::SpectrumDbPixels));
        };
        const QColor blue(0, 0, 255), white(255, 255, 255);
        const int bottom = row(tool::SpectrumDbRange);
        // Two pixels below the expected top must be bar and two pixels above must not, which pins
        // the bar's height while leaving its very edge free.
        EXPECT_EQ(png.pixelColor(column(3), row(c.Third) + 2), blue);
        EXPECT_NE(png.pixelColor(column(3), row(c.Third) - 2), blue);
        EXPECT_EQ(png.pixelColor(column(1), row(c.Fundamental) + 2), blue);
        EXPECT_NE(png.pixelColor(column(1), row(c.Fundamental) - 2), blue);
        // Harmonic 2 is absent, so its column must be bare even just above the bottom line.
        EXPECT_EQ(png.pixelColor(column(2), bottom - 2), white);
        // The scale's numbers left of the axis, the harmonics' below it.
        const auto inked = [&](int left, int top, int width, int height) {
            for (int y = top; y < top + height; ++y)
                for (int x = left; x < left + width; ++x)
                    if (png.pixelColor(x, y) == QColor(0, 0, 0))
                        return true;
            return false;
        };
        EXPECT_TRUE(inked(0, row(0) - 8, tool::SpectrumAxisLeft - 8, 16));
        EXPECT_TRUE(inked(column(1) - 8, bottom + 6, 16, 20));
        EXPECT_TRUE(inked(column(8) - 8, bottom + 6, 16, 20));
    }
}

// As long as a formula may be, a list is read at once: the same harmonic
// 2500 times is that harmonic, fitted.
TEST_F(SpectralCli, AListAsLongAsAFormulaMayBeIsRead)
{
    const std::string list = LongList(9999);
    // A cut that left a trailing comma would make the list invalid and the run below a refusal for
    // another reason.
    ASSERT_EQ(list.back(), '1');
    ToolResult r = RunTool({"generate", "-o", Path("long.bin"), "--page", "0", "--harmonics", list});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"generate", "-o", Path("one.bin"), "--page", "0", "--harmonics", "1:1"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(Path("long.bin")), ReadBytes(Path("one.bin")));
}

// The table pairs each refused command line with a piece of its message. Columns count from 1: in
// "sin(x) +* 2" the stray operator is at 9, and in "1:1,17:1" the item at fault begins at 5, as 17
// is above 32 / 2.
TEST_F(SpectralCli, RefusalsHaveTheirMessageAndLeaveTheOutput)
{
    // Eight pages of 256 samples, an image the commands accept, so that the option under test is
    // what gets refused.
    WriteBytes(Path("in.bin"), std::vector<uint8_t>(2048, 0x40));
    const std::vector<uint8_t> old = {1, 2, 3};
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"syntax", {"generate", "-o", "OUT", "--page", "0", "--expr", "sin(x) +* 2"},
         "--expr, colonne 9 : opérateur « * » inattendu : un nombre, une variable ou une fonction est attendu"},
        {"unknown name", {"generate", "-o", "OUT", "--page", "0", "--expr", "sinus(x)"},
         "--expr, colonne 1 : « sinus » inconnu"},
        {"empty formula", {"generate", "-o", "OUT", "--page", "0", "--expr", ""},
         "--expr, colonne 1 : formule vide : une expression de x est attendue"},
        {"empty list", {"generate", "-o", "OUT", "--page", "0", "--harmonics", " "}, "--harmonics, colonne 2 : liste vide"},
        {"assignment", {"generate", "-o", "OUT", "--page", "0", "--expr", "x=3"},
         "--expr, colonne 2 : affectation inattendue : la formule donne une valeur, elle ne change pas x, n ou N "
         "(une égalité s'écrit « == »)"},
        {"assignment by an operator", {"generate", "-o", "OUT", "--page", "0", "--expr", "sin(x) + (n *= 2)"},
         "--expr, colonne 13 : affectation inattendue"},
        {"list longer than a formula may be", {"generate", "-o", "OUT", "--page", "0", "--harmonics", LongList(10001)},
         "--harmonics : liste trop longue (plus de 10000 caractères)"},
        {"no value", {"generate", "-o", "OUT", "--page", "0", "--expr", "log(x)"},
         "--expr : la formule n'a pas de valeur finie en n = 0 (x = 0)"},
        {"harmonic above N/2", {"generate", "-o", "OUT", "--page", "0", "--period", "32", "--harmonics", "1:1,17:1"},
         "--harmonics, colonne 5 : harmonique 17 : un numéro d'harmonique de 1 à 16 (la moitié de la période de 32) "
         "est attendu"},
        {"two waves", {"generate", "-o", "OUT", "--page", "0", "--shape", "sine", "--expr", "sin(x)"}, "s'excluent"},
        {"no wave", {"generate", "-o", "OUT", "--page", "0"},
         "generate demande une onde : --shape, --expr ou --harmonics"},
        {"fit a shape", {"generate", "-o", "OUT", "--page", "0", "--shape", "sine", "--fit"},
         "--fit ne vaut que pour --expr"},
        {"duty of a formula", {"generate", "-o", "OUT", "--page", "0", "--expr", "x", "--duty", "20"},
         "--duty ne vaut que pour --shape"},
        {"lowpass above N/2", {"transform", "IN", "-o", "OUT", "--page", "0", "--period", "16", "lowpass", "9"},
         "lowpass : un harmonique entier de 0 à 8 (la moitié de la période)"},
        {"highpass without K", {"transform", "IN", "-o", "OUT", "--page", "0", "highpass"},
         "highpass demande un harmonique K"},
        {"spectrum page", {"spectrum", "IN", "--page", "8"}, "--page : une page de 0 à 7, pas 8"},
        {"spectrum format", {"spectrum", "IN", "--page", "1", "--format", "json"}, "--format : text ou csv"},
        {"morph same page", {"morph", "IN", "-o", "OUT", "--from-page", "3", "--to-page", "3"},
         "--from-page et --to-page : deux pages différentes, pas deux fois 3"},
        {"morph page out of range", {"morph", "IN", "-o", "OUT", "--from-page", "0", "--to-page", "8"},
         "--to-page : une page de 0 à 7, pas 8"},
        {"morph negative page", {"morph", "IN", "-o", "OUT", "--from-page", "-1", "--to-page", "3"},
         "--from-page : une page de 0 à 7, pas -1"},
        {"morph neighbours", {"morph", "IN", "-o", "OUT", "--from-page", "4", "--to-page", "5"},
         "aucune page entre 4 et 5"},
        {"plot spectrum of all", {"plot", "IN", "-o", "OUT.png", "--all", "--spectrum"}, "s'excluent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs are put back before each case, so a case that did overwrite one cannot make
        // later cases fail. Three bytes are too few for an image, so a written result would show.
        WriteBytes(Path("out"), old);
        WriteBytes(Path("out.png"), old);
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            // Placeholders are replaced only when they are the whole argument, because the real
            // paths are known only once the fixture has its folder.
            if (a == "OUT" || a == "OUT.png")
                a = Path(a == "OUT" ? "out" : "out.png");
            else if (a == "IN")
                a = Path("in.bin");
        }
        const ToolResult r = RunTool(args);
        // Status 2 is a refusal by the tool itself. RunCommand gives -1 when the program could not
        // be started and 128 + n when a signal ended it, so neither can pass for a refusal.
        EXPECT_EQ(r.Status, 2);
        EXPECT_TRUE(Contains(r.Err, c.message)) << r.Err;
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(ReadBytes(Path("out")), old);
        EXPECT_EQ(ReadBytes(Path("out.png")), old);
    }
}

}  // namespace
