// compare: a chip read back against its image, the verdict and the fault
// that explains the differences first, then the first of them.
#include "cli/commands/commands.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <vector>

#include "cli/subcommand.h"
#include "formats/load.h"
#include "image/analysis.h"
#include "image/verdict.h"
#include "text/messages.h"

namespace tool {

namespace {

// 0 when identical, 1 when they differ; a chip with every copy placed is
// compared copy by copy. The report lists the first `shown` differences.
int Compare(const std::string& expectedPath, const std::string& foundPath, const std::string& format, std::ostream& out,
            std::ostream& err, const std::optional<ChipPlace>& chip, size_t shown)
{
    const Image expected = Load(expectedPath, err, chip);
    const ChipFile found = ReadFor(foundPath, chip, err, format, "--format");
    std::vector<CopyVerdict> copies;
    if (!found.WholeChip || CopiesOf(*chip).size() == 1) {
        const size_t first = found.WholeChip ? CopiesOf(*chip)[0] : 0;
        copies.push_back(VerdictOf(expected, ImageFrom(found, chip, foundPath, err), first));
    } else {
        // Each copy of a chip that holds the image everywhere, on its own:
        // a copy that differs is a fault of its own cells or upper lines.
        for (const size_t first : CopiesOf(*chip))
            copies.push_back(VerdictOf(expected, CopyAt(found.Bytes, first), first));
    }
    WriteVerdict(copies, shown, out);
    return std::any_of(copies.begin(), copies.end(), [](const CopyVerdict& c) { return !c.Diffs.empty(); }) ? 1 : 0;
}

class CompareCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "ATTENDU", expected, "Image attendue");
        Positional(sub, "RELU", found, "Image relue de l'EPROM, ou la puce entière avec --chip");
        chip.Declare(sub, ChipHelp());
        imageFormat.Declare(sub, "Format de RELU");
        CLI::Option* every = sub.add_flag("--all", all, "Liste toutes les différences, pas seulement les 20 premières");
        sub.add_flag("-s,--quiet", quiet, "N'affiche rien : seul le code de sortie répond, comme cmp -s")
            ->excludes(every);
        sub.footer("Affiche d'abord le verdict : « identique », ou le nombre de différences et le défaut qui les\n"
                   "explique toutes quand il y en a un (bit de donnée ou d'adresse collé, deux lignes inversées) ;\n"
                   "sinon, par ligne de donnée, les bits lus à l'envers (« D0 : 1 bit lu à 0 au lieu de 1 »). Avec\n"
                   "--place all, chaque copie a son verdict, les copies semblables sur une ligne. Puis les 20\n"
                   "premières différences (page, échantillon, niveau attendu, niveau trouvé, adresse de la puce,\n"
                   "bits de donnée qui diffèrent) et « … et n autres » ; --all les liste toutes.\n"
                   "Code de sortie : 0 identique, 1 différent, 2 erreur ; avec -s aussi, comme cmp -s, le message\n"
                   "d'une erreur restant affiché.");
    }

    int Run() override
    {
        OnceFromStandardInput({expected, found});
        const std::optional<ChipPlace> part = chip.Get();
        if (quiet) {
            std::ostringstream nothing;
            return Compare(expected, found, imageFormat.Get(), nothing, nothing, part, 0);
        }
        return Compare(expected, found, imageFormat.Get(), std::cout, std::cerr, part,
                       all ? SIZE_MAX : DifferencesShown);
    }
    size_t Inputs() const override { return 2; }

private:
    std::string expected, found;
    bool all = false, quiet = false;
    ChipOptions chip;
    FormatOption imageFormat;
};

}  // namespace

std::unique_ptr<Subcommand> MakeCompareCommand()
{
    return std::make_unique<CompareCommand>();
}

}  // namespace tool
