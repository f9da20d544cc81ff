// generate: a standard wave, a formula or harmonics into a page.
#include "cli/commands/commands.h"

#include <iostream>

#include "cli/subcommand.h"
#include "formats/load.h"
#include "image/waves.h"
#include "module/module.h"
#include "text/messages.h"

namespace tool {

namespace {

// What a --shape run needs, already checked and converted. Formulas and harmonics use
// FormulaRequest instead.
struct GenerateRequest {
    // May name the same file as From, because GenerateImage finishes reading the base before it
    // writes.
    std::string Output;
    std::string From;
    std::optional<ChipPlace> Chip;  // From's
    int Page = 0;
    Wave Form;
    bool Repeat = false;
};

// Reads the samples of the base image, replaces those of one page and writes the whole image back,
// which is how the other pages are kept.
void GenerateImage(const GenerateRequest& request, std::ostream& err)
{
    Samples samples = SamplesFrom(request.From, err, request.Chip);
    Generate(samples, request.Page, request.Form, request.Repeat);
    WriteImage(request.Output, ImageOf(samples));
}

// Two routes share the page, base, period and level options: Run builds a standard shape itself,
// while RunFormula hands --expr and --harmonics to the Audio() module.
class GenerateCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        sub.add_option("-o,--output", output, "Image écrite")->required()->type_name("IMAGE");
        base.Declare(sub);
        sub.add_option("--page", page, "Page écrite, 0 à 7")->required()->type_name("N");
        CLI::Option* form =
            sub.add_option("--shape", shape, "sine, triangle, saw, square, dc ou noise")->type_name("FORME");
        CLI::Option* formula =
            sub.add_option("--expr", expr, "Une formule de x (0 à 2π), n et N")->type_name("FORMULE");
        CLI::Option* list =
            sub.add_option("--harmonics", harmonics, "Des harmoniques k:amplitude[@phase], ex. 1:1,3:1/3")
                ->type_name("LISTE");
        // These calls cover the three pairs, as an exclusion in CLI11 holds in both directions.
        // Run and RunFormula rely on it: at most one source of the wave is typed.
        form->excludes(formula)->excludes(list);
        formula->excludes(list);
        // The option objects are kept because they tell whether the option was typed, which the
        // bound string alone cannot say for sure.
        formulaOption = formula;
        listOption = list;
        sub.add_option("--period", period, "Échantillons par période : " + PeriodChoices() + " (256)")->type_name("N");
        sub.add_option("--min", min, "Niveau bas (0)")->type_name("L");
        sub.add_option("--max", max, "Niveau haut (255)")->type_name("L");
        // Collected so that RunFormula can refuse them in one loop. An option added here for
        // shapes alone is then refused with --expr and --harmonics too.
        shapeOnly = {
            sub.add_option("--phase", phase, "Déphasage en degrés (0)")->type_name("DEG"),
            sub.add_option("--duty", duty, "square : part de la période au niveau haut, en % (50)")->type_name("PCT"),
            sub.add_option("--seed", seed, "noise : graine, la même image pour la même graine (1)")->type_name("S"),
        };
        fitOption = sub.add_flag("--fit", fit, "--expr : le minimum et le maximum de la formule vont à --min et --max");
        sub.add_flag("--repeat", repeat, "Remplit toute la page de périodes entières");
        chip.Declare(sub, "--from : toute la puce, l'image prise à sa place");
        sub.footer("Les autres pages viennent de --from, sinon de l'image que -o nomme quand elle existe : écrire\n"
                   "une page garde les sept autres ; --new les met à 0.\n"
                   "La période occupe les N derniers échantillons de la page, comme l'éditeur l'affiche ; avec\n"
                   "--repeat les échantillons d'avant portent la même onde. Pour l'échantillon k de la période,\n"
                   "t = k/N + phase/360 (modulo 1) :\n"
                   "  sine      (min+max)/2 + (max-min)/2 · sin(2πt)\n"
                   "  triangle  min + (max-min) · (1 - |2t - 1|)\n"
                   "  saw       min + (max-min) · t\n"
                   "  square    max si t < duty/100, sinon min\n"
                   "  dc        (min+max)/2\n"
                   "  noise     niveaux entiers tirés entre min et max\n"
                   "--min et --max sont des niveaux de 0 à 255, --min au plus --max ; les nombres décimaux\n"
                   "s'écrivent avec un point ou une virgule. Les niveaux sont arrondis au plus proche.\n"
                   "\n"
                   "--expr FORMULE : x parcourt la période, x = 2π·n/N, n l'échantillon (0 à N-1), N la période ;\n"
                   "nombres à point décimal, + - * / ^, comparaisons, condition ? a : b, pi, e, et les fonctions\n"
                   "sin cos tan asin acos atan sinh cosh tanh exp log (népérien) log10 log2 sqrt abs sign rint\n"
                   "floor ceil mod(a,b) min max sum avg. La valeur -1…1 va de --min à --max, comme les formes ;\n"
                   "avec --fit, le minimum et le maximum de la formule elle-même. Au-delà, les niveaux sont\n"
                   "écrêtés et le nombre d'échantillons écrêtés est dit. Une erreur donne sa colonne.\n"
                   "  --expr \"sin(x) + sin(3*x)/3\" --fit      --expr \"n < N/4 ? 1 : -1\"\n"
                   "\n"
                   "--harmonics LISTE : la somme des sinus amplitude·sin(k·x + phase) des éléments k:amplitude\n"
                   "[@phase] séparés par des virgules, l'amplitude décimale (0.5) ou en fraction (1/3), la phase en\n"
                   "degrés ; k de 1 à N/2. La somme va toujours de --min à --max.\n"
                   "  --harmonics 1:1,3:1/3,5:1/5@90");
    }

    int Run() override
    {
        // Used by the shape route only; RunFormula fills a request of its own. The chip is
        // resolved before the base, because base.Get needs it.
        GenerateRequest request;
        request.Output = output;
        request.Chip = chip.Get();
        request.From = base.Get(output, request.Chip);
        request.Page = Page(page);
        // Must come before the test for an empty shape, since --expr and --harmonics exclude
        // --shape and so leave it empty.
        if (*formulaOption || *listOption)
            return RunFormula();
        if (shape.empty())
            throw UsageError("generate demande une onde : --shape, --expr ou --harmonics");
        // Only the shape route gets this far, so --fit has no formula to act on.
        if (*fitOption)
            throw UsageError("--fit ne vaut que pour --expr (--harmonics est toujours ajustée)");
        // An empty result means the name is unknown, and the message then lists the accepted ones.
        const auto form = ShapeNamed(shape);
        if (!form)
            throw UsageError("--shape : sine, triangle, saw, square, dc ou noise, pas " + Quote(shape));
        request.Form.Form = *form;
        request.Form.Period = Period(period);
        request.Form.Min = Level(min, "--min");
        request.Form.Max = Level(max, "--max");
        // Compared after conversion, as the text would sort wrongly: "90" comes after "100". Equal
        // levels are accepted and leave the wave no height.
        if (request.Form.Min > request.Form.Max)
            throw UsageError("--min " + Cut(min) + " est au-dessus de --max " + Cut(max));
        // No range is tested, since a phase is an angle and wraps: 450 degrees is 90 degrees after
        // one full turn.
        request.Form.Phase = Decimal(phase, "--phase");
        request.Form.Duty = Decimal(duty, "--duty");
        // Both ends are valid. By the rule in the help text, high while t < duty/100, 0 gives a
        // page period that stays low and 100 one that stays high.
        if (request.Form.Duty < 0 || request.Form.Duty > 100)
            throw UsageError("--duty : un pourcentage de 0 à 100, pas " + Cut(duty));
        request.Form.Seed = seed;
        request.Repeat = repeat;
        GenerateImage(request, std::cerr);
        return ExitDone;
    }
    // No positional argument is declared: the one image this command may read is named through the
    // base options.
    size_t Inputs() const override { return 0; }

private:
    // Serves both --expr and --harmonics. It checks what the shape route checks for page, period
    // and levels, then leaves the computing and the writing to the Audio() module.
    int RunFormula()
    {
        // Tests whether the option was typed, not its value, so --duty 50 is refused here even
        // though 50 is the default. The first one found is named in the message.
        for (const CLI::Option* option : shapeOnly) {
            if (*option)
                throw UsageError(option->get_name() + " ne vaut que pour --shape");
        }
        FormulaRequest request;
        request.Output = output;
        request.Chip = chip.Get();
        request.From = base.Get(output, request.Chip);
        request.Page = Page(page);
        request.Period = Period(period);
        request.Min = Level(min, "--min");
        request.Max = Level(max, "--max");
        if (request.Min > request.Max)
            throw UsageError("--min " + Cut(min) + " est au-dessus de --max " + Cut(max));
        request.Expr = expr;
        request.Harmonics = harmonics;
        // Says which of the two texts to use. Both are copied, but the exclusions in Declare mean
        // that just one of them was typed.
        request.ByHarmonics = static_cast<bool>(*listOption);
        request.Fit = fit;
        request.Repeat = repeat;
        Audio().GenerateFormula(request, std::cerr);
        return ExitDone;
    }

    std::string output, shape, expr, harmonics;
    BaseOptions base;
    // This default is not seen by a run, because --page is required.
    int page = 0;
    int period = PAGE_SIZE;
    // As typed, for a decimal comma.
    std::string min = "0", max = "255", phase = "0", duty = "50";
    uint32_t seed = 1;
    bool repeat = false, fit = false;
    // These pointers, like the three below, refer to options owned by the CLI::App given to
    // Declare, so they are valid only while it lives.
    std::vector<const CLI::Option*> shapeOnly;
    // Null until Declare has run. Run dereferences these pointers without a test, so Declare has
    // to be called first.
    const CLI::Option* fitOption = nullptr;
    const CLI::Option* formulaOption = nullptr;
    const CLI::Option* listOption = nullptr;
    ChipOptions chip;
};

}  // namespace

// Hands ownership to the caller, who sees the command through the Subcommand interface alone.
std::unique_ptr<Subcommand> MakeGenerateCommand()
{
    return std::make_unique<GenerateCommand>();
}

}  // namespace tool
