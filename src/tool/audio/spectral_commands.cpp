/*
 * Builds one period from an expression or a list of harmonics and stores it in a page of an image.
 * The values are computed first, then turned into levels, and the image is written last, so an
 * error thrown earlier leaves the output unwritten.
 */
#include "module/spectral_commands.h"

#include <ostream>

#include "audio/formula.h"
#include "harmonics/spectrum.h"
#include "formats/load.h"
#include "image/waves.h"
#include "text/messages.h"

namespace tool {

void GenerateFormula(const FormulaRequest& request, std::ostream& err)
{
    const bool harmonics = request.ByHarmonics;
    const char* option = harmonics ? "--harmonics" : "--expr";
    std::vector<double> values;
    try {
        values = harmonics ? HarmonicPeriod(HarmonicList(request.Harmonics, request.Period), request.Period)
                           : FormulaPeriod(request.Expr, request.Period);
    } catch (const FormulaError& e) {
        // Without a positive column the message names the option alone.
        throw Error(std::string(option) + (e.Column > 0 ? ", colonne " + std::to_string(e.Column) : "") + " : " +
                    e.what());
    }
    // Reading the other pages comes after the formula, which is the
    // likelier mistake.
    Samples samples = SamplesFrom(request.From, err, request.Chip);
    // Harmonics ask for the fit even when Fit is off.
    const MappedPeriod mapped = MapPeriod(values, request.Min, request.Max, harmonics || request.Fit);
    TellClipped(static_cast<size_t>(mapped.Clipped), "(hors de --min…--max)", err);
    WritePeriod(samples, request.Page, mapped.Levels, request.Repeat);
    WriteImage(request.Output, ImageOf(samples));
}

}  // namespace tool
