/*
 * Loads a chip's image from an input and writes images back out, with messages for what is refused
 * or doubtful. Load runs ReadFor, which lets the input's own format do the reading, then
 * ImageFrom, which reduces the resulting ChipFile to one image; LoadSamples converts that image
 * further. The same optional chip has to go through both steps, since the first decides whether a
 * whole chip was read and the second acts on it. Refusals are thrown, while warnings go to the
 * caller's stream and loading continues.
 */
#include "formats/load.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "text/messages.h"

namespace tool {

// An empty warning prints nothing, so ImageFrom can pass on its string without testing it.
void Warn(const std::string& path, const std::string& warning, std::ostream& err)
{
    if (!warning.empty())
        err << "zandrel-tool: attention : " << Shown(path) << " : " << warning << "\n";
}

namespace {

// What a too long input is, when its size is a chip's: the refusal says
// how to read it.
std::string ChipHint(size_t size)
{
    if (size <= IMAGE_SIZE)
        return "";
    // A chip known by name is tried first, so the hint offers --size only for sizes that no name
    // covers.
    if (const auto chip = ChipOfSize(size)) {
        const std::string name(chip->Name);
        return " ; ses " + Bytes(size) + " sont ceux d'une " + name + " : lisez-le avec --chip " + name;
    }
    if (ChipOfBytes(size))
        return " ; ses " + Bytes(size) + " sont ceux d'une puce de " + Bytes(size) + " : lisez-le avec --size " +
               std::to_string(size);
    return "";
}

}  // namespace

ChipFile ChipFileOf(const std::string& path, const std::string& data, const std::optional<ChipPlace>& chip,
                    std::ostream& err)
{
    // Read as far as the largest chip whatever the size wanted: a refusal
    // then knows which chip a longer input is, from a pipe as from a file.
    ChipFile file;
    file.FileSize = data.size();
    // Naming a larger chip is not enough: an input of at most IMAGE_SIZE bytes is still read as a
    // single image.
    file.WholeChip = chip && chip->Part.Size > IMAGE_SIZE && data.size() > IMAGE_SIZE;
    const size_t size = file.WholeChip ? chip->Part.Size : IMAGE_SIZE;
    file.Bytes.assign(data.begin(), data.begin() + static_cast<long>(std::min(data.size(), size)));
    file.Bytes.resize(size);
    // The vector now has exactly `size` bytes, so the real length must be passed separately: with
    // a size of 4096 and 5000 bytes read, only 5000 shows the excess.
    if (!CompleteImage(file.Bytes, data.size()))
        throw Error(Shown(path) + " : le contenu du fichier dépasse la taille de " +
                    (file.WholeChip ? TheChip(chip->Part) : std::string("l'eprom")) + " (plus de " +
                    Bytes(size) + ")" + ChipHint(data.size()));
    if (file.FileSize != file.Bytes.size())
        err << "zandrel-tool: attention : " << Shown(path) << " fait " << Bytes(file.FileSize) << " au lieu de "
            << file.Bytes.size() << " ; la suite est lue comme effacée (0x" << Hex(ERASED_BYTE, 2) << ")\n";
    return file;
}

ChipFile ReadFor(const std::string& path, const std::optional<ChipPlace>& chip, std::ostream& err,
                 std::string_view format, const char* option)
{
    const Input input = ReadInput(path, format, option);
    return input.Format->Read(input, ReadOptions{chip, std::nullopt, ""}, err);
}

Image ImageFrom(const ChipFile& file, const std::optional<ChipPlace>& chip, const std::string& path, std::ostream& err)
{
    // `chip` is dereferenced below without a test; ChipFileOf sets WholeChip only when a chip was
    // given.
    if (!file.WholeChip)
        return CopyAt(file.Bytes, 0);
    std::string warning;
    const Image image = ImageIn(file.Bytes, *chip, Shown(path), warning);
    Warn(path, warning, err);
    return image;
}

Image Load(const std::string& path, std::ostream& err, const std::optional<ChipPlace>& chip, std::string_view format,
           const char* option)
{
    return ImageFrom(ReadFor(path, chip, err, format, option), chip, path, err);
}

Samples LoadSamples(const std::string& path, std::ostream& err, const std::optional<ChipPlace>& chip,
                    std::string_view format, const char* option)
{
    return SamplesOf(Load(path, err, chip, format, option));
}

Samples SamplesFrom(const std::string& from, std::ostream& err, const std::optional<ChipPlace>& chip)
{
    // An empty path means no source: value-initialised samples are returned and nothing is read.
    return from.empty() ? Samples{} : LoadSamples(from, err, chip);
}

void CheckBinaryOutput(const std::string& path)
{
    // Only a terminal is refused; "-" sent to a pipe or a file passes.
    if (path == "-" && ::isatty(STDOUT_FILENO))
        throw Error("la sortie standard est un terminal : un fichier binaire ne s'y écrit pas (-o FICHIER, ou "
                    "redirigez la sortie)");
}

void WriteImage(const std::string& path, const Image& image)
{
    // Checked first, so a refusal throws before anything is written.
    CheckBinaryOutput(path);
    WriteOutput(path, std::string(image.begin(), image.end()));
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

}  // namespace tool
