// The subcommands on a period's harmonics that need no audio library: a
// page's spectrum, its filters, the morphs and the spectrum's plot, in the
// executable, so that they cost no more than reading and writing an image.
#include "module/spectral_commands.h"

#include <cstdlib>
#include <ostream>

#include "formats/load.h"
#include "harmonics/morph.h"
#include "harmonics/spectrum.h"
#include "image/waves.h"
#include "plot/plot.h"

namespace tool {

// Only reads the image. The CSV form is given no page number, so its rows do not tell which page
// they describe.
void PrintSpectrum(const SpectrumRequest& request, std::ostream& out, std::ostream& err)
{
    const Samples samples = LoadSamples(request.Image, err, request.Chip);
    const PeriodSpectrum spectrum = SpectrumOf(PeriodOf(samples, request.Page, request.Period), request.Against);
    out << (request.Csv ? SpectrumCsv(spectrum) : SpectrumTable(spectrum, request.Page));
}

void FilterImage(const FilterRequest& request, std::ostream& err)
{
    Samples samples = LoadSamples(request.Image, err, request.Chip, request.Format, "--format");
    const Leveled leveled =
        ToLevels(FilterPeriod(PeriodOf(samples, request.Page, request.Period), request.How, request.K));
    TellClipped(static_cast<size_t>(leveled.Clipped), "(hors de 0…255)", err);
    WritePeriod(samples, request.Page, leveled.Levels, false);
    WriteImage(request.Output, ImageOf(samples));
}

// Fills the pages strictly between From and To; the two end pages are read but not written. From 3
// to 7, steps is 4 and pages 4, 5 and 6 get weights 0.25, 0.5 and 0.75; from 7 to 3, direction is
// -1 and pages 6, 5 and 4 get them. With equal or adjacent pages the loop does not run and no page
// is blended.
void MorphImage(const MorphRequest& request, std::ostream& err)
{
    Samples samples = LoadSamples(request.Image, err, request.Chip, request.Format, "--format");
    // Both ends are copied out before the loop writes, so each blend starts from the two end
    // periods and not from a page already blended.
    const std::vector<double> from = PeriodOf(samples, request.From, request.Period);
    const std::vector<double> to = PeriodOf(samples, request.To, request.Period);
    const int steps = std::abs(request.To - request.From);
    const int direction = request.To > request.From ? 1 : -1;
    int clipped = 0;
    for (int i = 1; i < steps; ++i) {
        const double w = static_cast<double>(i) / steps;
        const Leveled leveled = ToLevels(request.Spectral ? SpectralBlend(from, to, w) : LinearBlend(from, to, w));
        // Summed over the pages, so that one warning covers the whole morph.
        clipped += leveled.Clipped;
        WritePeriod(samples, request.From + i * direction, leveled.Levels, false);
    }
    TellClipped(static_cast<size_t>(clipped), "(hors de 0…255)", err);
    WriteImage(request.Output, ImageOf(samples));
}

void PlotSpectrum(const PlotRequest& request, Reference against, std::ostream& err)
{
    CheckBinaryOutput(request.Output);
    Samples samples = LoadSamples(request.Image, err, request.Chip, request.Format, "--format");
    const int page = request.Page.value_or(0);
    const PeriodSpectrum spectrum = SpectrumOf(PeriodOf(samples, page, request.Period), against);
    std::vector<double> db;
    // The first entry is harmonic 1, as the mean has no line. An entry is -inf for an absent
    // harmonic, and all are NaN without a fundamental to measure against.
    for (const HarmonicLine& line : spectrum.Lines)
        db.push_back(line.Db);
    WriteOutput(request.Output, PlotSpectrumImage(page, db, against == Reference::FullScale, request.Kind));
}

}  // namespace tool
