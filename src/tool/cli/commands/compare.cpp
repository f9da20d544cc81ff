// compare: a chip read back against its image, every difference and the
// fault that explains them.
#include "cli/commands/commands.h"

#include <iostream>
#include <vector>

#include "cli/subcommand.h"
#include "formats/load.h"
#include "image/analysis.h"
#include "text/messages.h"

namespace tool {

namespace {

std::string DataBits(uint8_t bits)
{
    std::string s;
    for (int b = 0; b < 8; ++b) {
        if ((bits >> b) & 1)
            s += (s.empty() ? "D" : " D") + std::to_string(b);
    }
    return s;
}

// Every difference of one copy, at its chip addresses; true when any.
bool CompareCopy(const Image& expected, const Image& found, size_t first, std::ostream& out)
{
    const std::vector<Difference> diffs = Differences(expected, found);
    for (const Difference& d : diffs) {
        out << "page " << d.Page << ", échantillon " << d.Sample << " : attendu " << d.Expected << ", trouvé "
            << d.Found << ", adresse 0x" << Hex(static_cast<unsigned>(first + static_cast<size_t>(d.Address)), 4)
            << ", " << (__builtin_popcount(d.Bits) == 1 ? "bit " : "bits ") << DataBits(d.Bits) << "\n";
    }
    if (diffs.empty())
        return false;
    out << Counted(diffs.size(), "différence", "différences") << "\n";
    const std::string diagnosis = Diagnosis(expected, found);
    if (!diagnosis.empty())
        out << diagnosis << "\n";
    return true;
}

int Compare(const std::string& expectedPath, const std::string& foundPath, const std::string& format, std::ostream& out,
            std::ostream& err, const std::optional<ChipPlace>& chip)
{
    const Image expected = Load(expectedPath, err, chip);
    const ChipFile found = ReadFor(foundPath, chip, err, format, "--format");
    const std::vector<size_t> firsts = found.WholeChip ? CopiesOf(*chip) : std::vector<size_t>{0};
    if (firsts.size() == 1) {
        const Image image = ImageFrom(found, chip, foundPath, err);
        if (!CompareCopy(expected, image, firsts[0], out)) {
            out << "identique\n";
            return 0;
        }
        return 1;
    }
    // Each copy of a chip that holds the image everywhere, on its own: a
    // copy that differs is a fault of its own cells or upper lines.
    bool differs = false;
    for (const size_t first : firsts) {
        const Image copy = CopyAt(found.Bytes, first);
        if (copy == expected) {
            out << "copie " << RangeOf(first) << " : identique\n";
            continue;
        }
        out << "copie " << RangeOf(first) << " :\n";
        differs = CompareCopy(expected, copy, first, out) || differs;
    }
    if (!differs)
        out << "identique\n";
    return differs ? 1 : 0;
}

class CompareCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "ATTENDU", expected, "Image attendue");
        Positional(sub, "RELU", found, "Image relue de l'EPROM, ou la puce entière avec --chip");
        chip.Declare(sub, ChipHelp());
        imageFormat.Declare(sub, "Format de RELU");
        sub.footer("Affiche « identique », ou chaque différence (page, échantillon, niveau attendu, niveau trouvé,\n"
                   "adresse de la puce, bits de donnée qui diffèrent) et le défaut qui les explique toutes quand\n"
                   "il y en a un (bit de donnée ou d'adresse collé, deux lignes inversées) ; sinon, le compte des\n"
                   "bits qui diffèrent sur chaque ligne de donnée. Avec --place all, chaque copie est comparée.\n"
                   "Code de sortie : 0 identique, 1 différent, 2 erreur.");
    }

    int Run() override
    {
        OnceFromStandardInput({expected, found});
        const std::optional<ChipPlace> part = chip.Get();
        return Compare(expected, found, imageFormat.Get(), std::cout, std::cerr, part);
    }
    size_t Inputs() const override { return 2; }

private:
    std::string expected, found;
    ChipOptions chip;
    FormatOption imageFormat;
};

}  // namespace

std::unique_ptr<Subcommand> MakeCompareCommand()
{
    return std::make_unique<CompareCommand>();
}

}  // namespace tool
