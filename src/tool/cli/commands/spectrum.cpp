// spectrum: the harmonics of a page's period.
#include "cli/commands/commands.h"

#include <iostream>

#include "cli/subcommand.h"
#include "module/spectral_commands.h"
#include "text/names.h"

namespace tool {

namespace {

// Unlike the other commands here that read an image, this one has no FormatOption: --format names
// the form of the result, so Run sets no image format in the request.
class SpectrumCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        sub.add_option("--page", page, "Page analysée, 0 à 7")->required()->type_name("N");
        sub.add_option("--period", period, "Sur les N derniers échantillons : " + PeriodChoices() + " (256)")
            ->type_name("N");
        sub.add_option("--format", format, "text (un tableau, par défaut) ou csv")->type_name("FORMAT");
        sub.add_option("--reference", reference, "Les dB par rapport à la fondamentale (fundamental, par défaut) ou à "
                                                 "la pleine échelle (fs)")
            ->type_name("REF");
        chip.Declare(sub, ChipHelp());
        // On the fs scale 127.5 levels of peak are 0 dB, half of the span 0 to 255, so a harmonic
        // with a peak of 12.75 levels reads -20 dBFS.
        sub.footer("La transformée de Fourier de la période, telle que le CNA la joue en boucle : le continu (le\n"
                   "niveau moyen), puis pour chaque harmonique k de 1 à N/2 son amplitude de crête en niveaux, en\n"
                   "dB par rapport à la fondamentale (ou en dBFS avec --reference fs : 0 dBFS est le plus grand\n"
                   "sinus que les niveaux 0…255 tiennent, 127,5 niveaux de crête), et sa phase en degrés, celle du\n"
                   "sinus\n"
                   "amplitude·sin(k·x + phase) comme --harmonics la lit ; enfin le THD (la racine de la somme des\n"
                   "carrés des harmoniques 2 et au-delà, en % de la fondamentale) et le plus haut harmonique\n"
                   "au-dessus de -40 dB. Un harmonique absent vaut -inf dB ; une fondamentale de moins d'un\n"
                   "demi-niveau n'est pas une référence (dB « — »).\n"
                   "csv : harmonic,amplitude,db,phase, l'harmonique 0 étant le continu, avec des points\n"
                   "décimaux.");
    }

    int Run() override
    {
        SpectrumRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        request.Page = Page(page);
        request.Period = Period(period);
        // Lowered for the comparison only, so "CSV" is accepted; the message quotes the option as
        // it was typed.
        const std::string kind = Lower(format);
        // The field format starts empty, so an empty kind is the usual case of no --format and
        // must pass; like "text" it leaves Csv false.
        if (kind != "csv" && kind != "text" && !kind.empty())
            throw UsageError("--format : text ou csv, pas « " + format + " »");
        request.Csv = kind == "csv";
        request.Against = ReferenceOf(reference);
        // The result and the messages get separate streams, so a csv sent to a file or a pipe can
        // be kept apart from what goes to standard error.
        PrintSpectrum(request, std::cout, std::cerr);
        return ExitDone;
    }

private:
    // A plain text is enough for the reference, where plot needs an optional one: here it applies
    // to each run, so nobody has to know whether it was typed.
    std::string image, format, reference = "fundamental";
    int page = 0;
    int period = PAGE_SIZE;
    ChipOptions chip;
};

}  // namespace

std::unique_ptr<Subcommand> MakeSpectrumCommand()
{
    return std::make_unique<SpectrumCommand>();
}

}  // namespace tool
