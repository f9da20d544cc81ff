/*
 * Carries out the subcommands on a period's harmonics: each loads the samples, works on one period
 * as doubles and delivers a result. Those that change an image convert the values back to levels,
 * warn about clipped samples, put the period into its page and write the whole image. Output comes
 * last in each, so an error thrown on the way leaves nothing written.
 */
#include "spectral_commands.h"

#include <ostream>

#include "commands.h"
#include "formula.h"
#include "messages.h"
#include "morph.h"
#include "plot.h"
#include "waves.h"

namespace tool {

namespace {

void WriteImage(const std::string& path, const Samples& samples)
{
    const Image image = ImageOf(samples);
    WriteOutput(path, std::string(image.begin(), image.end()));
}

// Prints nothing for a count of 0; where tells the range the values left.
void TellClipped(int clipped, const std::string& where, std::ostream& err)
{
    if (clipped > 0)
        err << "zandrel-tool: attention : " << Counted(static_cast<size_t>(clipped), "échantillon écrêté",
                                                       "échantillons écrêtés")
            << " " << where << "\n";
}

}  // namespace

void GenerateFormula(const FormulaRequest& request, std::ostream& err)
{
    const bool harmonics = request.ByHarmonics;
    const char* option = harmonics ? "--harmonics" : "--expr";
    std::vector<double> values;
    try {
        values = harmonics ? HarmonicPeriod(HarmonicList(request.Harmonics, request.Period), request.Period)
                           : FormulaPeriod(request.Expr, request.Period);
    } catch (const FormulaError& e) {
        // A Column of 0 or less means the error has no position, and the column is then left out
        // of the message.
        throw Error(std::string(option) + (e.Column > 0 ? ", colonne " + std::to_string(e.Column) : "") + " : " +
                    e.what());
    }
    // Reading the other pages comes after the formula, which is the
    // likelier mistake.
    Samples samples = SamplesFrom(request.From, err);
    // A harmonic list is fitted to Min…Max even without Fit; a formula only when asked.
    const MappedPeriod mapped = MapPeriod(values, request.Min, request.Max, harmonics || request.Fit);
    TellClipped(mapped.Clipped, "(hors de --min…--max)", err);
    WritePeriod(samples, request.Page, mapped.Levels, request.Repeat);
    WriteImage(request.Output, samples);
}

void PrintSpectrum(const SpectrumRequest& request, std::ostream& out, std::ostream& err)
{
    const Samples samples = LoadSamples(request.Image, err);
    const PeriodSpectrum spectrum = SpectrumOf(PeriodOf(samples, request.Page, request.Period));
    out << (request.Csv ? SpectrumCsv(spectrum) : SpectrumTable(spectrum, request.Page));
}

void FilterImage(const FilterRequest& request, std::ostream& err)
{
    Samples samples = LoadSamples(request.Image, err);
    const Leveled leveled =
        ToLevels(FilterPeriod(PeriodOf(samples, request.Page, request.Period), request.How, request.K));
    TellClipped(leveled.Clipped, "(hors de 0…255)", err);
    WritePeriod(samples, request.Page, leveled.Levels, false);
    WriteImage(request.Output, samples);
}

void MorphImage(const MorphRequest& request, std::ostream& err)
{
    Samples samples = LoadSamples(request.Image, err);
    // Both ends are read before the loop, which writes only the pages strictly between them, so
    // every blend starts from the original pages.
    const std::vector<double> from = PeriodOf(samples, request.From, request.Period);
    const std::vector<double> to = PeriodOf(samples, request.To, request.Period);
    const int steps = std::abs(request.To - request.From);
    const int direction = request.To > request.From ? 1 : -1;
    int clipped = 0;
    // Going from page 0 to 4 writes pages 1, 2 and 3 with w = 0.25, 0.5 and 0.75; from 6 to 2,
    // direction is -1 and pages 5, 4 and 3 are written. Equal or neighbouring pages write none.
    for (int i = 1; i < steps; ++i) {
        const double w = static_cast<double>(i) / steps;
        const Leveled leveled = ToLevels(request.Spectral ? SpectralBlend(from, to, w) : LinearBlend(from, to, w));
        clipped += leveled.Clipped;
        WritePeriod(samples, request.From + i * direction, leveled.Levels, false);
    }
    // The count is summed over the pages, giving one warning for the whole morph.
    TellClipped(clipped, "(hors de 0…255)", err);
    WriteImage(request.Output, samples);
}

void PlotSpectrum(const std::string& image, const std::string& output, int page, int period, std::ostream& err)
{
    // "-" has no extension to choose by and gets PNG. Any other output is checked before the image
    // is loaded.
    const auto kind = output == "-" ? std::optional<Picture>(Picture::Png) : PictureOfPath(output);
    if (!kind)
        throw Error(output + " : plot écrit un PNG (.png) ou un JPEG (.jpg, .jpeg), que l'extension doit dire");
    Samples samples = LoadSamples(image, err);
    const std::array<uint8_t, PAGE_SIZE> bars = SpectrumBars(SpectrumOf(PeriodOf(samples, page, period)));
    // The bars take the page's place, all of it in the period's colour.
    std::copy(bars.begin(), bars.end(), samples.begin() + page * PAGE_SIZE);
    // Passing PAGE_SIZE as the period, whatever was analysed, is what gives the whole page one
    // colour. Only the copy in memory was changed, not the image.
    WriteOutput(output, PlotImage(samples, page, PAGE_SIZE, *kind));
}

}  // namespace tool
