#include "commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "analysis.h"
#include "messages.h"
#include "plot.h"

namespace tool {

namespace {

// Exchange files are a few kilobytes; anything far larger is no table.
constexpr size_t ImportLimit = 1 << 20;

void Warn(const std::string& path, const std::string& warning, std::ostream& err)
{
    if (!warning.empty())
        err << "zandrel-tool: attention : " << Shown(path) << " : " << warning << "\n";
}

// What a too long input is, when its size is a chip's: the refusal says
// how to read it.
std::string ChipHint(size_t size)
{
    const auto chip = size > IMAGE_SIZE ? ChipOfSize(size) : std::nullopt;
    if (!chip)
        return "";
    const std::string name(chip->Name);
    return " ; ses " + Bytes(size) + " sont ceux d'une " + name + " : lisez-le avec --chip " + name;
}

// A file as read for a command: the image alone, or with `chip` the whole
// chip (a file of at most 2048 bytes is still the image alone). Short
// files are read as the editor reads them, padded with erased bytes, and
// the user is told.
struct ChipFile {
    std::vector<uint8_t> Bytes;  // 2048, or the chip's size
    size_t FileSize = 0;
    bool WholeChip = false;
};

ChipFile ReadFor(const std::string& path, const std::optional<ChipPlace>& chip, std::ostream& err)
{
    // As far as the largest chip whatever the size wanted: a refusal then
    // knows which chip a longer input is, from a pipe as from a file.
    const std::string data = ReadUpTo(path, LargestChip());
    ChipFile file;
    file.FileSize = data.size();
    file.WholeChip = chip && chip->Part.Size > IMAGE_SIZE && data.size() > IMAGE_SIZE;
    const size_t size = file.WholeChip ? chip->Part.Size : IMAGE_SIZE;
    file.Bytes.assign(data.begin(), data.begin() + static_cast<long>(std::min(data.size(), size)));
    file.Bytes.resize(size);
    if (!CompleteImage(file.Bytes, data.size()))
        throw Error(Shown(path) + " : le contenu du fichier dépasse la taille de " +
                    (file.WholeChip ? "la " + std::string(chip->Part.Name) : std::string("l'eprom")) + " (plus de " +
                    Bytes(size) + ")" + ChipHint(data.size()));
    if (file.FileSize != file.Bytes.size())
        err << "zandrel-tool: attention : " << Shown(path) << " fait " << Bytes(file.FileSize) << " au lieu de "
            << file.Bytes.size() << " ; la suite est lue comme effacée (0x" << Hex(ERASED_BYTE, 2) << ")\n";
    return file;
}

// The image of a file read for `chip`, taken from its place.
Image ImageFrom(const ChipFile& file, const std::optional<ChipPlace>& chip, const std::string& path, std::ostream& err)
{
    if (!file.WholeChip)
        return CopyAt(file.Bytes, 0);
    std::string warning;
    const Image image = ImageIn(file.Bytes, *chip, Shown(path), warning);
    Warn(path, warning, err);
    return image;
}

Image Load(const std::string& path, std::ostream& err, const std::optional<ChipPlace>& chip = std::nullopt)
{
    return ImageFrom(ReadFor(path, chip, err), chip, path, err);
}

}  // namespace

Samples LoadSamples(const std::string& path, std::ostream& err, const std::optional<ChipPlace>& chip)
{
    return SamplesOf(Load(path, err, chip));
}

Samples SamplesFrom(const std::string& from, std::ostream& err, const std::optional<ChipPlace>& chip)
{
    return from.empty() ? Samples{} : LoadSamples(from, err, chip);
}

void CheckBinaryOutput(const std::string& path)
{
    if (path == "-" && ::isatty(STDOUT_FILENO))
        throw Error("la sortie standard est un terminal : un fichier binaire ne s'y écrit pas (-o FICHIER, ou "
                    "redirigez la sortie)");
}

void WriteImage(const std::string& path, const Image& image)
{
    CheckBinaryOutput(path);
    WriteOutput(path, std::string(image.begin(), image.end()));
}

namespace {

// The image a programmer's file gives; its warning told first. With
// `chip` it may cover the whole chip, unless all it holds lies in the
// first 2048 addresses, as a file of the image alone does.
Image Burn(const std::string& path, const Burned& burned, const std::optional<ChipPlace>& chip, std::ostream& err)
{
    Warn(path, burned.Warning, err);
    if (!chip || burned.Extent <= IMAGE_SIZE)
        return CopyAt(burned.Bytes, 0);
    std::string warning;
    const Image image = ImageIn(burned.Bytes, *chip, Shown(path), warning);
    Warn(path, warning, err);
    return image;
}

std::string Located(const std::string& path, const FormatError& e)
{
    std::string place = Shown(path);
    if (e.Line > 0)
        place += ", ligne " + std::to_string(e.Line);
    if (e.Line > 0 && e.Column > 0)
        place += ", colonne " + std::to_string(e.Column);
    return place + " : " + e.what();
}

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

std::string DataBits(uint8_t bits)
{
    std::string s;
    for (int b = 0; b < 8; ++b) {
        if ((bits >> b) & 1)
            s += (s.empty() ? "D" : " D") + std::to_string(b);
    }
    return s;
}

}  // namespace

void Info(const std::string& path, std::ostream& out, std::ostream& err, const std::optional<ChipPlace>& chip)
{
    const ChipFile file = ReadFor(path, chip, err);
    const Image image = ImageFrom(file, chip, path, err);
    out << "Fichier : " << Shown(path) << "\n"
        << "Taille : " << Bytes(file.FileSize) << "\n";
    if (chip) {
        std::string places;
        for (const size_t first : CopiesOf(*chip))
            places += (places.empty() ? "" : ", ") + RangeOf(first);
        // The sum a programmer shows is of the whole chip: as read, or as
        // the image would be burned.
        const std::vector<uint8_t> whole = file.WholeChip ? file.Bytes : ChipBytes(image, *chip);
        out << "Puce : " << chip->Part.Name << " (" << Bytes(chip->Part.Size) << "), image à " << places << "\n"
            << "Somme de contrôle de la puce : " << Hex(Checksum16(whole), 4) << "\n";
    }
    out << "Somme de contrôle : " << Hex(Checksum16(image), 4) << "\n"
        << "CRC32 : " << Hex(Crc32(image), 8) << "\n";
    if (IsErased(image))
        out << "Contenu : vierge\n";
    out << "Page  Min  Max  Moyenne\n";
    const auto stats = StatsOf(SamplesOf(image));
    for (int p = 0; p < PAGE_COUNT; ++p) {
        const PageStats& s = stats[static_cast<size_t>(p)];
        char line[96];
        std::snprintf(line, sizeof line, "%4d %4d %4d %8s", p, s.Min, s.Max, Mean(s.Mean).c_str());
        out << line << (s.AllZero ? "  nulle" : "") << "\n";
    }
}

namespace {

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

}  // namespace

int Compare(const std::string& expectedPath, const std::string& foundPath, std::ostream& out, std::ostream& err,
            const std::optional<ChipPlace>& chip)
{
    const Image expected = Load(expectedPath, err, chip);
    const ChipFile found = ReadFor(foundPath, chip, err);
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

void Export(const ExportRequest& request, std::ostream& err)
{
    if (request.Kind == Format::Bin)
        CheckBinaryOutput(request.Output);
    const Image image = Load(request.Image, err, request.Chip);
    const std::vector<uint8_t> burned =
        request.Chip ? ChipBytes(image, *request.Chip) : std::vector<uint8_t>(image.begin(), image.end());
    std::string text;
    switch (request.Kind) {
    case Format::Csv: text = ExportValues(SamplesOf(image), ',', request.Page); break;
    case Format::Text: text = ExportValues(SamplesOf(image), ' ', request.Page); break;
    case Format::Ihex: text = ExportIhex(burned); break;
    case Format::Srec: text = ExportSrec(burned); break;
    case Format::Bin: text.assign(burned.begin(), burned.end()); break;
    }
    WriteOutput(request.Output, text);
}

void Import(const ImportRequest& request, std::ostream& err)
{
    Image image;
    if (request.Kind == Format::Bin) {
        image = Load(request.Input, err, request.Chip);
        WriteImage(request.Output, image);
        return;
    }
    const std::string text = ReadWholeFile(request.Input, ImportLimit);
    const size_t size = request.Chip ? request.Chip->Part.Size : IMAGE_SIZE;
    try {
        switch (request.Kind) {
        case Format::Csv:
        case Format::Text: {
            Samples samples = SamplesFrom(request.From, err, request.Chip);
            const std::vector<uint8_t> values = ImportValues(text, request.Page ? 1 : PAGE_COUNT);
            std::copy(values.begin(), values.end(), samples.begin() + (request.Page ? *request.Page * PAGE_SIZE : 0));
            image = ImageOf(samples);
            break;
        }
        case Format::Ihex: image = Burn(request.Input, ImportIhex(text, size), request.Chip, err); break;
        case Format::Srec: image = Burn(request.Input, ImportSrec(text, size), request.Chip, err); break;
        case Format::Bin: break;
        }
    } catch (const FormatError& e) {
        throw Error(Located(request.Input, e));
    }
    WriteImage(request.Output, image);
}

void GenerateImage(const GenerateRequest& request, std::ostream& err)
{
    Samples samples = SamplesFrom(request.From, err, request.Chip);
    Generate(samples, request.Page, request.Form, request.Repeat);
    WriteImage(request.Output, ImageOf(samples));
}

void TransformImage(const TransformRequest& request, std::ostream& err)
{
    Samples samples = LoadSamples(request.Image, err, request.Chip);
    Transform(samples, request.Page, request.Period, request.Op, request.Argument);
    WriteImage(request.Output, ImageOf(samples));
}

void Plot(const PlotRequest& request, std::ostream& err)
{
    CheckBinaryOutput(request.Output);
    const Samples samples = LoadSamples(request.Image, err, request.Chip);
    WriteOutput(request.Output, PlotImage(samples, request.Page, request.Period, request.Kind));
}

}  // namespace tool
