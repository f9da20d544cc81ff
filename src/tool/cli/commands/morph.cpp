// morph: the pages between two pages, faded from one to the other.
#include "cli/commands/commands.h"

#include <cstdlib>
#include <iostream>

#include "cli/subcommand.h"
#include "module/spectral_commands.h"

namespace tool {

namespace {

// Declare binds the options to the fields by reference and the parser writes into them, so the
// object must stay in place until the parse is over, and Run must come after it.
class MorphCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        sub.add_option("-o,--output", output, "Image écrite")->required()->type_name("SORTIE");
        sub.add_option("--from-page", from, "Page de départ, 0 à 7")->required()->type_name("A");
        sub.add_option("--to-page", to, "Page d'arrivée, 0 à 7")->required()->type_name("B");
        // The field's initial value, PAGE_SIZE, is what Run finds when the option is absent; the
        // (256) in the help repeats it by hand.
        sub.add_option("--period", period, "Sur les N derniers échantillons : " + PeriodChoices() + " (256)")
            ->type_name("N");
        sub.add_flag("--spectral", spectral, "Fond les amplitudes et les phases des harmoniques");
        chip.Declare(sub, ChipHelp());
        imageFormat.Declare(sub, "Format de l'IMAGE");
        // With A = 2 and B = 5, n is 3 and pages 3 and 4 change: for a = 10 and b = 40 they get 20
        // and 30.
        sub.footer("Les pages strictement entre A et B deviennent le fondu de A vers B : la page à i pas de A, sur\n"
                   "n = |B - A| pas, vaut échantillon par échantillon a + i·(b - a)/n, a et b les niveaux des pages\n"
                   "A et B, arrondi au plus proche.\n"
                   "--spectral fond plutôt, par la FFT, l'amplitude et la phase de chaque harmonique (la phase par\n"
                   "le plus court chemin), pour des ondes de formes différentes ; les échantillons qui sortent de\n"
                   "0…255 sont écrêtés et comptés. Les pages A et B et les autres restent telles quelles.");
    }

    int Run() override
    {
        MorphRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        request.Format = imageFormat.Get();
        request.Output = output;
        // The option's name goes with the value because this command has two page options to tell
        // apart.
        request.From = Page(from, "--from-page");
        request.To = Page(to, "--to-page");
        // Equal pages need their own test: their distance is 0, which the next test lets through,
        // and n = 0 would leave the fade nothing to divide by.
        if (from == to)
            throw UsageError("--from-page et --to-page : deux pages différentes, pas deux fois " +
                             std::to_string(from));
        // The absolute distance serves both directions: 3 to 4 and 4 to 3 are refused alike, while
        // 5 to 3 passes with page 4 between.
        if (std::abs(to - from) == 1)
            throw UsageError("aucune page entre " + std::to_string(from) + " et " + std::to_string(to) +
                             " : il faut au moins une page entre --from-page et --to-page");
        request.Period = Period(period);
        request.Spectral = spectral;
        MorphImage(request, std::cerr);
        return ExitDone;
    }

private:
    std::string image, output;
    int from = 0, to = 0;
    int period = PAGE_SIZE;
    bool spectral = false;
    ChipOptions chip;
    FormatOption imageFormat;
};

}  // namespace

std::unique_ptr<Subcommand> MakeMorphCommand()
{
    return std::make_unique<MorphCommand>();
}

}  // namespace tool
