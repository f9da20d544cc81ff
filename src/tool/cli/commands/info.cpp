// info: size, checksums (the image's and, with --chip, the chip's), CRC32
// and each page's levels.
#include "cli/commands/commands.h"

#include <cstdio>
#include <iostream>
#include <vector>

#include "cli/subcommand.h"
#include "formats/load.h"
#include "image/analysis.h"
#include "text/messages.h"

namespace tool {

namespace {

// Two decimals with a decimal comma, as in the French text around it: 127.5 gives "127,50".
std::string Mean(double mean)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", mean);
    std::string s = text;
    for (char& c : s) {
        if (c == '.')
            c = ',';
    }
    return s;
}

// Reads the file first and takes the image out of it, keeping both: the size and the chip's sum
// need the bytes of the file, while the other sums and the page table need the image alone.
void Info(const std::string& path, const std::string& format, std::ostream& out, std::ostream& err,
          const std::optional<ChipPlace>& chip)
{
    const ChipFile file = ReadFor(path, chip, err, format, "--format");
    const Image image = ImageFrom(file, chip, path, err);
    out << "Fichier : " << Shown(path) << "\n"
        << "Taille : " << Bytes(file.FileSize) << "\n";
    if (chip) {
        std::string places;
        // The image can sit at several places in the chip, so the ranges are joined in one text;
        // the empty test puts ", " before each range but the first.
        for (const size_t first : CopiesOf(*chip))
            places += (places.empty() ? "" : ", ") + RangeOf(first);
        // The sum a programmer shows is of the whole chip: as read, or as
        // the image would be burned.
        const std::vector<uint8_t> whole = file.WholeChip ? file.Bytes : ChipBytes(image, *chip);
        // The two tests on the name must agree: with a name the size stands in parentheses after
        // it, without one the size stands alone.
        out << "Puce : " << (chip->Part.Name.empty() ? "" : std::string(chip->Part.Name) + " (") << Bytes(chip->Part.Size)
            << (chip->Part.Name.empty() ? "" : ")") << ", image à " << places << "\n"
            << "Somme de contrôle de la puce : " << Hex(Checksum16(whole), 4) << "\n";
    }
    // Only the low 16 bits of the sum are shown: 8 pages of 256 erased bytes add up to 2048 x 255
    // = 522240, 0x7F800, printed as F800.
    out << "Somme de contrôle : " << Hex(Checksum16(image), 4) << "\n"
        << "CRC32 : " << Hex(Crc32(image), 8) << "\n";
    if (IsErased(image))
        out << "Contenu : vierge\n";
    out << "Page  Min  Max  Moyenne\n";
    const auto stats = StatsOf(SamplesOf(image));
    for (int p = 0; p < PAGE_COUNT; ++p) {
        const PageStats& s = stats[static_cast<size_t>(p)];
        char line[96];
        // The widths 4, 4, 4 and 8 with a space between them give 23 characters, the length of the
        // heading above; change both together. The mean goes in as text because it carries a
        // comma.
        std::snprintf(line, sizeof line, "%4d %4d %4d %8s", p, s.Min, s.Max, Mean(s.Mean).c_str());
        out << line << (s.AllZero ? "  nulle" : "") << "\n";
    }
}

class InfoCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image de " + Bytes(IMAGE_SIZE) + ", ou la puce entière avec --chip");
        chip.Declare(sub, ChipHelp());
        imageFormat.Declare(sub, "Format de l'IMAGE");
        sub.footer("La somme de contrôle est celle des programmateurs : la somme des " + Bytes(IMAGE_SIZE) +
                   " de l'image telle\n"
                   "qu'elle est gravée, sur 16 bits (F800 pour une EPROM effacée) ; avec --chip, aussi celle de la\n"
                   "puce entière. Un fichier plus court est lu complété par des octets effacés (0xFF), un fichier\n"
                   "plus long est refusé : une puce plus grande se lit avec --chip, l'image prise à sa place.");
    }

    int Run() override
    {
        const std::optional<ChipPlace> part = chip.Get();
        Info(image, imageFormat.Get(), std::cout, std::cerr, part);
        return ExitDone;
    }

private:
    std::string image;
    ChipOptions chip;
    FormatOption imageFormat;
};

}  // namespace

// InfoCommand is local to this file, so other files get one through here, and the caller owns it.
std::unique_ptr<Subcommand> MakeInfoCommand()
{
    return std::make_unique<InfoCommand>();
}

}  // namespace tool
