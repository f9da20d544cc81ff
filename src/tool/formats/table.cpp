#include "formats/table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>

#include "formats/carray.h"
#include "formats/formats.h"
#include "formats/load.h"
#include "module/module.h"
#include "text/messages.h"
#include "text/names.h"

namespace tool {

namespace {

// Levels are a few kilobytes; anything far larger is no table. Records
// take under three characters a byte, of the largest chip --size takes.
constexpr size_t TextLimit = 1 << 20;
constexpr size_t RecordsLimit = 3 * LargestSize;
// Wavetable files run to a few megabytes; far larger is no wave table.
constexpr size_t AudioLimit = 64 << 20;

// Text as exchange files write it: printable ASCII and line ends, after
// the byte order mark some editors put first.
std::string_view TextOf(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return bytes;
}

bool IsText(std::string_view bytes)
{
    return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

// The first character after blanks and line ends.
char FirstOf(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n\f\v");
    return first == std::string_view::npos ? '\0' : text[first];
}

// Any bytes are a raw image: what no other format claims.
bool Binary(std::string_view)
{
    return true;
}

// Numbers, decimal or 0x hex, between separators, quoted or not, after a
// line of column titles as spreadsheets write them.
bool Levels(std::string_view bytes)
{
    std::string_view text = TextOf(bytes);
    if (!IsText(text))
        return false;
    const size_t first = text.find_first_not_of(" \t\r\n\f\v\"");
    if (first != std::string_view::npos && std::isalpha(static_cast<unsigned char>(text[first])))
        text.remove_prefix(std::min(text.find('\n', first), text.size()));
    size_t numbers = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = text.find_first_not_of(",; \t\r\n\f\v", pos);
        if (start == std::string_view::npos)
            break;
        const size_t end = std::min(text.find_first_of(",; \t\r\n\f\v", start), text.size());
        std::string_view token = text.substr(start, end - start);
        // "127,5" reaches here as "127 and 5": each keeps one quote.
        if (!token.empty() && token.front() == '"')
            token.remove_prefix(1);
        if (!token.empty() && token.back() == '"')
            token.remove_suffix(1);
        const char* digits = "0123456789.";
        if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
            token.remove_prefix(2);
            digits = "0123456789abcdefABCDEF";
        }
        if (token.find_first_not_of(digits) != std::string_view::npos)
            return false;
        ++numbers;
        pos = end;
    }
    return numbers > 0;
}

bool LevelsWithCommas(std::string_view bytes)
{
    return Levels(bytes) && bytes.find_first_of(",;") != std::string_view::npos;
}

bool LevelsWithBlanks(std::string_view bytes)
{
    return Levels(bytes) && bytes.find_first_of(",;") == std::string_view::npos;
}

bool HexRecords(std::string_view bytes)
{
    const std::string_view text = TextOf(bytes);
    return IsText(text) && FirstOf(text) == ':';
}

bool SRecords(std::string_view bytes)
{
    const std::string_view text = TextOf(bytes);
    if (!IsText(text) || (FirstOf(text) != 'S' && FirstOf(text) != 's'))
        return false;
    const size_t first = text.find_first_not_of(" \t\r\n\f\v");
    return first + 1 < text.size() && text[first + 1] >= '0' && text[first + 1] <= '9';
}

bool Riff(std::string_view bytes)
{
    return bytes.size() >= 12 && (bytes.substr(0, 4) == "RIFF" || bytes.substr(0, 4) == "RF64") &&
           bytes.substr(8, 4) == "WAVE";
}

bool Aiff(std::string_view bytes)
{
    return bytes.size() >= 12 && bytes.substr(0, 4) == "FORM" &&
           (bytes.substr(8, 4) == "AIFF" || bytes.substr(8, 4) == "AIFC");
}

bool Flac(std::string_view bytes)
{
    return bytes.substr(0, 4) == "fLaC";
}

// C: an array with an initializer somewhere, in text.
bool CArrays(std::string_view bytes)
{
    const std::string_view text = TextOf(bytes);
    const size_t brace = text.find('{');
    return IsText(text) && brace != std::string_view::npos && text.find('[') < brace &&
           text.find('=') < brace;
}

// Readers.

ChipFile ReadBin(const Input& input, const ReadOptions& options, std::ostream& err)
{
    return ChipFileOf(input.Path, input.Bytes, options.Chip, err);
}

ChipFile OfImage(const Input& input, const Image& image)
{
    return {std::vector<uint8_t>(image.begin(), image.end()), input.Bytes.size(), false};
}

ChipFile ReadLevels(const Input& input, const ReadOptions& options, std::ostream& err)
{
    try {
        Samples samples = SamplesFrom(options.From, err, options.Chip);
        const std::vector<uint8_t> values = ImportValues(input.Bytes, options.Page ? 1 : PAGE_COUNT);
        std::copy(values.begin(), values.end(), samples.begin() + (options.Page ? *options.Page * PAGE_SIZE : 0));
        return OfImage(input, ImageOf(samples));
    } catch (const FormatError& e) {
        throw Error(Located(input.Path, e));
    }
}

// A programmer's file: with a chip it may cover the whole chip, unless all
// it holds lies in the first 2048 addresses, as a file of the image alone
// does. Its warning is told first.
ChipFile OfBurned(const Input& input, const Burned& burned, const ReadOptions& options, std::ostream& err)
{
    Warn(input.Path, burned.Warning, err);
    ChipFile file;
    file.FileSize = input.Bytes.size();
    file.WholeChip = options.Chip && burned.Extent > IMAGE_SIZE;
    file.Bytes = burned.Bytes;
    if (!file.WholeChip)
        file.Bytes.resize(IMAGE_SIZE);
    return file;
}

ChipFile ReadIhex(const Input& input, const ReadOptions& options, std::ostream& err)
{
    try {
        return OfBurned(input,
                        ImportIhex(input.Bytes, options.Chip ? options.Chip->Part.Size : IMAGE_SIZE, options.Offset),
                        options, err);
    } catch (const FormatError& e) {
        throw Error(Located(input.Path, e));
    }
}

ChipFile ReadSrec(const Input& input, const ReadOptions& options, std::ostream& err)
{
    try {
        return OfBurned(input,
                        ImportSrec(input.Bytes, options.Chip ? options.Chip->Part.Size : IMAGE_SIZE, options.Offset),
                        options, err);
    } catch (const FormatError& e) {
        throw Error(Located(input.Path, e));
    }
}

// Each frame of the file becomes the period of a page, from page 0, as
// import takes it by default.
ChipFile ReadAudio(const Input& input, const ReadOptions&, std::ostream& err)
{
    AudioImportRequest request;
    request.Inputs = {input.Path};
    request.Read = &input.Bytes;
    return OfImage(input, ImageOf(Audio().AudioSamples(request, err)));
}

// C arrays, through the module as audio is: each array a cycle, from
// page 0, or the image srec_cat -C-Array writes of it.
ChipFile ReadArrays(const Input& input, const ReadOptions& options, std::ostream& err)
{
    AudioImportRequest request;
    request.Inputs = {input.Path};
    request.Read = &input.Bytes;
    request.CArrays = true;
    request.Chip = options.Chip;
    return OfImage(input, ImageOf(Audio().AudioSamples(request, err)));
}

// Writers.

std::vector<uint8_t> BurnedBytes(const Image& image, const WriteOptions& options)
{
    return options.Chip ? ChipBytes(image, *options.Chip, options.Fill)
                        : std::vector<uint8_t>(image.begin(), image.end());
}

std::string WriteCsv(const Image& image, const WriteOptions& options)
{
    return ExportValues(SamplesOf(image), ',', options.Page);
}

std::string WriteText(const Image& image, const WriteOptions& options)
{
    return ExportValues(SamplesOf(image), ' ', options.Page);
}

std::string WriteIhex(const Image& image, const WriteOptions& options)
{
    return ExportIhex(BurnedBytes(image, options), options.Records);
}

std::string WriteSrec(const Image& image, const WriteOptions& options)
{
    return ExportSrec(BurnedBytes(image, options), options.Records);
}

std::string WriteBin(const Image& image, const WriteOptions& options)
{
    const std::vector<uint8_t> bytes = BurnedBytes(image, options);
    return std::string(bytes.begin(), bytes.end());
}

// The image as burned, or with a page the levels of its period.
std::string WriteArray(const Image& image, const WriteOptions& options)
{
    if (!options.Page)
        return WriteCArray(options.Name, BurnedBytes(image, options));
    const Samples samples = SamplesOf(image);
    const auto end = samples.begin() + (*options.Page + 1) * PAGE_SIZE;
    return WriteCArray(options.Name, std::vector<uint8_t>(end - options.Period, end));
}

std::string WriteWav(const Image& image, const WriteOptions& options)
{
    return Audio().WavOfPeriods(SamplesOf(image), options.Periods);
}

// In the order messages list them. A content is tried against each
// signature in turn; bin, which takes any bytes, last.
const FormatEntry Table[] = {
    {"csv", {".csv"}, LevelsWithCommas, ReadLevels, WriteCsv, Carries::Levels, TextLimit},
    {"text", {".txt", ".text"}, LevelsWithBlanks, ReadLevels, WriteText, Carries::Levels, TextLimit},
    {"ihex", {".hex", ".ihex", ".ihx"}, HexRecords, ReadIhex, WriteIhex, Carries::Burned, RecordsLimit},
    {"srec", {".srec", ".s19", ".s28", ".s37", ".mot"}, SRecords, ReadSrec, WriteSrec, Carries::Burned, RecordsLimit},
    {"bin", {".bin"}, Binary, ReadBin, WriteBin, Carries::Burned, 0},
    {"c", {".h", ".c"}, CArrays, ReadArrays, WriteArray, Carries::Arrays, 4 << 20},
    {"wav", {".wav", ".wave"}, Riff, ReadAudio, WriteWav, Carries::Periods, AudioLimit},
    {"aiff", {".aif", ".aiff", ".aifc"}, Aiff, ReadAudio, nullptr, Carries::Periods, AudioLimit},
    {"flac", {".flac"}, Flac, ReadAudio, nullptr, Carries::Periods, AudioLimit},
};

const FormatEntry& Bin()
{
    return *std::find_if(std::begin(Table), std::end(Table), [](const FormatEntry& f) { return f.Name == "bin"; });
}

// How far an input of `format` is read: a raw image as far as the largest
// chip --size takes, one byte past it telling a longer file.
size_t LimitOf(const FormatEntry& format)
{
    return &format == &Bin() ? LargestSize : format.Limit;
}

std::vector<std::string> Names(bool (*keep)(const FormatEntry&))
{
    std::vector<std::string> names;
    for (const FormatEntry& format : Table) {
        if (keep(format))
            names.emplace_back(format.Name);
    }
    return names;
}

// The format a content is, by the first signature it shows, bin's last.
const FormatEntry& OfContent(std::string_view bytes)
{
    for (const FormatEntry& format : Table) {
        if (&format != &Bin() && format.Signature(bytes))
            return format;
    }
    return Bin();
}

// How the user says which format: the option when there is one, else the
// extension.
std::string Telling(const FormatEntry& format, const char* option)
{
    if (option)
        return std::string(option) + " " + std::string(format.Name);
    return "l'extension " + std::string(*format.Extensions.begin());
}

}  // namespace

std::span<const FormatEntry> Formats()
{
    return Table;
}

bool IsBinary(const FormatEntry& format)
{
    return &format == &Bin() || format.What == Carries::Periods;
}

const FormatEntry* FormatNamed(std::string_view name)
{
    const std::string lower = Lower(name);
    const auto found = std::find_if(std::begin(Table), std::end(Table),
                                    [&](const FormatEntry& format) { return format.Name == lower; });
    return found == std::end(Table) ? nullptr : found;
}

std::string UnknownFormat(std::string_view name)
{
    const auto closest = Closest(Lower(name), Names([](const FormatEntry&) { return true; }));
    return "format inconnu " + Quote(name) + " : " + FormatNames(std::nullopt) +
           (closest ? " ; vouliez-vous dire " + *closest + " ?" : "");
}

const FormatEntry* FormatOfPath(const std::string& path)
{
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    for (const FormatEntry& format : Table) {
        if (std::find(format.Extensions.begin(), format.Extensions.end(), extension) != format.Extensions.end())
            return &format;
    }
    return nullptr;
}

std::string FormatNames(std::optional<Carries> what, const char* last)
{
    std::vector<std::string> names;
    for (const FormatEntry& format : Table) {
        if (!what || format.What == *what)
            names.emplace_back(format.Name);
    }
    return Listed(names, last);
}

std::string WrittenFormatNames()
{
    return Listed(Names([](const FormatEntry& format) { return format.Write != nullptr; }));
}

Input ReadInput(const std::string& path, std::string_view name, const char* option)
{
    Input input{path, "", nullptr};
    if (!name.empty() && !(input.Format = FormatNamed(name)))
        throw Error(UnknownFormat(name));
    if (!input.Format)
        input.Format = FormatOfPath(path);
    if (input.Format) {
        input.Bytes = input.Format == &Bin() ? ReadUpTo(path, LimitOf(*input.Format))
                                             : ReadWholeFile(path, LimitOf(*input.Format));
        // A file of records is never taken as raw bytes.
        const FormatEntry* content = name.empty() && input.Format == &Bin() ? &OfContent(input.Bytes) : nullptr;
        if (content && content->What == Carries::Burned && content != input.Format)
            throw Error(Shown(path) + " : l'extension dit " + std::string(input.Format->Name) + ", le contenu " +
                        std::string(content->Name) + " : précisez-le avec " + Telling(*content, option) +
                        (option ? ", ou " + Telling(Bin(), option) + " pour ses octets tels quels" : ""));
        return input;
    }
    const FormatEntry& longest = *std::max_element(std::begin(Table), std::end(Table),
                                                   [](const auto& a, const auto& b) { return LimitOf(a) < LimitOf(b); });
    input.Bytes = ReadUpTo(path, LimitOf(longest));
    input.Format = &OfContent(input.Bytes);
    const size_t limit = LimitOf(*input.Format);
    if (input.Bytes.size() > limit) {
        if (input.Format != &Bin())
            throw Error(Shown(path) + " : fichier trop grand (plus de " + std::to_string(limit) + " octets)");
        input.Bytes.resize(limit + 1);
    }
    return input;
}

}  // namespace tool
