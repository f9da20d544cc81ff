// transform: an operation or a filter on a page's period.
#include "cli/commands/commands.h"

#include <cmath>
#include <iostream>

#include "cli/subcommand.h"
#include "formats/load.h"
#include "image/waves.h"
#include "module/spectral_commands.h"
#include "text/messages.h"

namespace tool {

namespace {

// What one run needs, gathered by TransformCommand::Run. For a filter only the shared fields are
// used: RunFilter copies them and leaves Op and Argument at their initial values.
struct TransformRequest {
    std::string Image;
    std::optional<ChipPlace> Chip;
    std::string Format;  // the image's --format; empty: its extension or content
    std::string Output;
    int Page = 0;
    Operation Op = Operation::Invert;
    // K or F; it stays 0 for the operations that take no value.
    double Argument = 0;
    int Period = PAGE_SIZE;
};

// The samples are changed in memory between the reading and the writing, so an exception from
// either of the first two steps leaves WriteImage uncalled.
void TransformImage(const TransformRequest& request, std::ostream& err)
{
    Samples samples = LoadSamples(request.Image, err, request.Chip, request.Format, "--format");
    Transform(samples, request.Page, request.Period, request.Op, request.Argument);
    WriteImage(request.Output, ImageOf(samples));
}

// One command over two families: the sample operations go through TransformImage, lowpass and
// highpass through RunFilter to FilterImage. Run fills the shared part of the request first, then
// picks the family from the operation's name.
class TransformCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        Positional(sub, "OPERATION", operation,
                   "invert, reverse, rotate K, scale F, offset K, normalize, smooth, lowpass K, highpass K");
        // Not required at the parse, since invert and others take no value; whether it must be
        // there is decided once the operation is known. Positionals are filled in the order of
        // declaration, so it has to follow OPERATION.
        sub.add_option("ARGUMENT", argument, "K ou F pour rotate, scale, offset, lowpass et highpass")->type_name("");
        sub.add_option("-o,--output", output, "Image écrite")->required()->type_name("SORTIE");
        sub.add_option("--page", page, "Page transformée, 0 à 7")->required()->type_name("N");
        sub.add_option("--period", period, "Sur les N derniers échantillons : " + PeriodChoices() + " (256)")
            ->type_name("N");
        chip.Declare(sub, ChipHelp());
        imageFormat.Declare(sub, "Format de l'IMAGE");
        // In numbers: offset 10 takes 250 to 260, limited to 255. highpass 3 removes harmonics 1
        // and 2, and highpass 1 removes none, since the range 1 to K-1 is then empty.
        sub.footer("invert : 255 - v ; reverse : l'ordre inversé ; rotate K : chaque échantillon K places plus\n"
                   "loin, en boucle ; scale F : v · F ; offset K : v + K ; normalize : étire de 0 à 255 ;\n"
                   "smooth : moyenne de chaque échantillon et de ses deux voisins (en boucle). F s'écrit avec un\n"
                   "point ou une virgule (scale 0,5).\n"
                   "lowpass K : ne garde que les harmoniques 0 à K de la période ; highpass K : retire les\n"
                   "harmoniques 1 à K-1 et garde la moyenne (highpass 0 retire la moyenne et centre l'onde sur\n"
                   "le niveau 127,5) ; par la FFT, sans déphasage, K de 0 à N/2. Les échantillons écrêtés sont\n"
                   "comptés.\n"
                   "Les niveaux sont arrondis au plus proche et limités à 0…255.");
    }

    int Run() override
    {
        TransformRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        request.Format = imageFormat.Get();
        request.Output = output;
        request.Page = Page(page);
        request.Period = Period(period);
        // The filters are looked up first because they are no Operation: without this branch
        // lowpass and highpass would end in the unknown operation error below, whose list includes
        // them.
        if (const auto filter = FilterNamed(operation))
            return RunFilter(*filter, request);
        const auto op = OperationNamed(operation);
        if (!op)
            throw UsageError("opération inconnue " + Quote(operation) +
                             " : invert, reverse, rotate, scale, offset, normalize, smooth, lowpass ou highpass");
        request.Op = *op;
        // Catches both mismatches at once: rotate without a value, and invert with one. In the
        // second case the argument is known to be there, so the message can quote it.
        if (NeedsArgument(*op) != argument.has_value())
            throw UsageError(NeedsArgument(*op) ? operation + " demande une valeur (rotate K, scale F, offset K)"
                                                : operation + " ne prend pas de valeur, pas même " + Quote(*argument));
        if (argument) {
            request.Argument = Decimal(*argument, operation);
            // Only scale takes a fraction: "0,5" is read as 0.5, and rotate refuses it because its
            // floor is 0. A negative whole number such as -3 equals its floor and passes.
            if (*op != Operation::Scale && request.Argument != std::floor(request.Argument))
                throw UsageError(operation + " : un nombre entier, pas " + Cut(*argument));
        }
        TransformImage(request, std::cerr);
        return ExitDone;
    }

private:
    // Has its own checks because the range of K depends on the period, already converted in the
    // request it is given.
    int RunFilter(Filter filter, const TransformRequest& transform)
    {
        if (!argument)
            throw UsageError(operation + " demande un harmonique K (lowpass K, highpass K)");
        // A period of N samples holds harmonics up to N/2: 128 for 256 samples.
        const int highest = transform.Period / 2;
        const double k = Decimal(*argument, operation);
        // Tested while k is still a double: the cast to int below is defined only for a value that
        // fits, and would silently cut 2.5 to 2.
        if (k != std::floor(k) || k < 0 || k > highest)
            throw UsageError(operation + " : un harmonique entier de 0 à " + std::to_string(highest) +
                             " (la moitié de la période)");
        FilterRequest request;
        request.Image = transform.Image;
        request.Chip = transform.Chip;
        request.Format = transform.Format;
        request.Output = transform.Output;
        request.Page = transform.Page;
        request.Period = transform.Period;
        request.How = filter;
        request.K = static_cast<int>(k);
        FilterImage(request, std::cerr);
        return ExitDone;
    }

    std::string image, operation, output;
    std::optional<std::string> argument;  // as typed, for a decimal comma
    int page = 0;
    int period = PAGE_SIZE;
    ChipOptions chip;
    FormatOption imageFormat;
};

}  // namespace

std::unique_ptr<Subcommand> MakeTransformCommand()
{
    return std::make_unique<TransformCommand>();
}

}  // namespace tool
