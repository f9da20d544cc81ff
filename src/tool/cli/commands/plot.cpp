// plot: the bars of a page, or of all 8, or a page's harmonics, as a PNG or
// a JPEG.
#include "cli/commands/commands.h"

#include <iostream>

#include "cli/subcommand.h"
#include "formats/load.h"
#include "module/spectral_commands.h"
#include "plot/plot.h"

namespace tool {

namespace {

// The output is checked before the image is read, and written last: an exception from loading or
// drawing leaves WriteOutput uncalled.
void Plot(const PlotRequest& request, std::ostream& err)
{
    CheckBinaryOutput(request.Output);
    const Samples samples = LoadSamples(request.Image, err, request.Chip, request.Format, "--format");
    WriteOutput(request.Output, PlotImage(samples, request.Page, request.Period, request.Kind));
}

// Run settles which page, which picture format and which reference apply, then takes one of two
// ways: Plot above for the bars of levels, PlotSpectrum for the harmonics. Both get the same
// request.
class PlotCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        sub.add_option("-o,--output", output, "Image écrite : PNG (.png) ou JPEG (.jpg, .jpeg)")
            ->required()
            ->type_name("SORTIE");
        CLI::Option* one = sub.add_option("--page", page, "Une page, 0 à 7 (0)")->type_name("N");
        CLI::Option* grid = sub.add_flag("--all", all, "Les 8 pages en grille, avec leurs numéros");
        // The exclusion works both ways in CLI11: --page with --all is a parse error in either
        // order.
        one->excludes(grid);
        // A spectrum is of one page, so it excludes the grid too; Run relies on this, since
        // PlotSpectrum then gets a request whose Page has been set.
        sub.add_flag("--spectrum", spectrum, "Les harmoniques de la période de la page, en barres de dB")
            ->excludes(grid);
        sub.add_option("--reference", reference, "--spectrum : les dB par rapport à la fondamentale (fundamental, par "
                                                 "défaut) ou à la pleine échelle (fs)")
            ->type_name("REF");
        sub.add_option("--period", period, "Échantillons par période : " + PeriodChoices() + " (256)")->type_name("N");
        chip.Declare(sub, ChipHelp());
        imageFormat.Declare(sub, "Format de l'IMAGE");
        sub.footer("Les couleurs de l'éditeur : barres bleues dans la période, grises avant ; aucun écran n'est\n"
                   "nécessaire.\n"
                   "--spectrum : une barre par harmonique, de 1 à N/2 de gauche à droite, numérotées dessous,\n"
                   "haute de 3 pixels par dB sur une échelle de 100 dB graduée tous les 10 dB, dont le haut\n"
                   "monte au-dessus de 0 dB quand un harmonique passe la référence.");
    }

    int Run() override
    {
        PlotRequest request;
        request.Image = image;
        request.Output = output;
        // The field page holds 0 whether or not --page was typed, so the flag decides. With --all
        // the request's Page is left as it was made, which stands for the grid of 8.
        if (!all)
            request.Page = Page(page);
        request.Period = Period(period);
        request.Chip = chip.Get();
        request.Format = imageFormat.Get();
        // Standard output has no extension to tell: it gets a PNG.
        const auto kind = output == "-" ? std::optional<Picture>(Picture::Png) : PictureOfPath(output);
        // An empty kind means that the extension names neither picture format; kind may be read
        // only after this test.
        if (!kind)
            throw UsageError(output + " : plot écrit un PNG (.png) ou un JPEG (.jpg, .jpeg), que l'extension doit dire");
        request.Kind = *kind;
        // The field is optional for this test: a default text in it would hide whether --reference
        // was typed. The default, fundamental, comes in only at value_or below.
        if (!spectrum && reference)
            throw UsageError("--reference ne vaut qu'avec --spectrum");
        if (spectrum)
            PlotSpectrum(request, ReferenceOf(reference.value_or("fundamental")), std::cerr);
        else
            Plot(request, std::cerr);
        return ExitDone;
    }

private:
    std::string image, output;
    std::optional<std::string> reference;
    int page = 0;
    int period = PAGE_SIZE;
    bool all = false, spectrum = false;
    ChipOptions chip;
    FormatOption imageFormat;
};

}  // namespace

std::unique_ptr<Subcommand> MakePlotCommand()
{
    return std::make_unique<PlotCommand>();
}

}  // namespace tool
