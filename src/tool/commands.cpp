#include "commands.h"

#include <cstdio>
#include <ostream>

#include "analysis.h"
#include "messages.h"
#include "plot.h"

namespace tool {

namespace {

// Exchange files are a few kilobytes; anything far larger is no table.
constexpr size_t ImportLimit = 1 << 20;

// An image to work on; a short file is read as the editor reads it, and
// the user is told.
LoadedImage LoadFile(const std::string& path, std::ostream& err)
{
    LoadedImage loaded = ReadImage(path);
    if (loaded.FileSize != IMAGE_SIZE)
        err << "zandrel-tool: attention : " << path << " fait " << Bytes(loaded.FileSize)
            << " au lieu de 2048 ; la suite est lue comme effacée (0xFF)\n";
    return loaded;
}

Image Load(const std::string& path, std::ostream& err)
{
    return LoadFile(path, err).Bytes;
}

Samples LoadSamples(const std::string& path, std::ostream& err)
{
    return SamplesOf(Load(path, err));
}

// The pages a command does not write: those of `from`, or all zero.
Samples SamplesFrom(const std::string& from, std::ostream& err)
{
    return from.empty() ? Samples{} : LoadSamples(from, err);
}

void WriteImage(const std::string& path, const Image& image)
{
    WriteOutput(path, std::string(image.begin(), image.end()));
}

std::string Place(const std::string& path, const FormatError& e)
{
    std::string place = path;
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

// The image a programmer's file gives; its warning told first.
Image Burn(const std::string& path, const Burned& burned, std::ostream& err)
{
    if (!burned.Warning.empty())
        err << "zandrel-tool: attention : " << path << " : " << burned.Warning << "\n";
    Image image;
    std::copy(burned.Bytes.begin(), burned.Bytes.begin() + IMAGE_SIZE, image.begin());
    return image;
}

}  // namespace

void Info(const std::string& path, std::ostream& out, std::ostream& err)
{
    const LoadedImage loaded = LoadFile(path, err);
    const Image& image = loaded.Bytes;
    out << "Fichier : " << path << "\n"
        << "Taille : " << Bytes(loaded.FileSize) << "\n"
        << "Somme de contrôle : " << Hex(Checksum16(image), 4) << "\n"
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

int Compare(const std::string& expectedPath, const std::string& foundPath, std::ostream& out, std::ostream& err)
{
    const Image expected = Load(expectedPath, err);
    const Image found = Load(foundPath, err);
    const std::vector<Difference> diffs = Differences(expected, found);
    if (diffs.empty()) {
        out << "identique\n";
        return 0;
    }
    for (const Difference& d : diffs) {
        out << "page " << d.Page << ", échantillon " << d.Sample << " : attendu " << d.Expected << ", trouvé "
            << d.Found << ", adresse 0x" << Hex(static_cast<unsigned>(d.Address), 4) << ", "
            << (__builtin_popcount(d.Bits) == 1 ? "bit " : "bits ") << DataBits(d.Bits) << "\n";
    }
    out << diffs.size() << (diffs.size() == 1 ? " différence" : " différences") << "\n";
    const std::string diagnosis = Diagnosis(expected, found);
    if (!diagnosis.empty())
        out << diagnosis << "\n";
    return 1;
}

void Export(const ExportRequest& request, std::ostream& err)
{
    const Image image = Load(request.Image, err);
    std::string text;
    switch (request.Kind) {
    case Format::Csv: text = ExportValues(SamplesOf(image), ',', request.Page); break;
    case Format::Text: text = ExportValues(SamplesOf(image), ' ', request.Page); break;
    case Format::Ihex: text = ExportIhex(image); break;
    case Format::Srec: text = ExportSrec(image); break;
    case Format::Bin: text.assign(image.begin(), image.end()); break;
    }
    WriteOutput(request.Output, text);
}

void Import(const ImportRequest& request, std::ostream& err)
{
    const std::string text = request.Kind == Format::Bin ? std::string() : ReadWholeFile(request.Input, ImportLimit);
    Image image;
    try {
        switch (request.Kind) {
        case Format::Csv:
        case Format::Text: {
            Samples samples = SamplesFrom(request.From, err);
            const std::vector<uint8_t> values = ImportValues(text, request.Page ? 1 : PAGE_COUNT);
            std::copy(values.begin(), values.end(), samples.begin() + (request.Page ? *request.Page * PAGE_SIZE : 0));
            image = ImageOf(samples);
            break;
        }
        case Format::Ihex: image = Burn(request.Input, ImportIhex(text), err); break;
        case Format::Srec: image = Burn(request.Input, ImportSrec(text), err); break;
        case Format::Bin: image = Load(request.Input, err); break;
        }
    } catch (const FormatError& e) {
        throw Error(Place(request.Input, e));
    }
    WriteImage(request.Output, image);
}

void GenerateImage(const GenerateRequest& request, std::ostream& err)
{
    Samples samples = SamplesFrom(request.From, err);
    Generate(samples, request.Page, request.Form, request.Repeat);
    WriteImage(request.Output, ImageOf(samples));
}

void TransformImage(const TransformRequest& request, std::ostream& err)
{
    Samples samples = LoadSamples(request.Image, err);
    Transform(samples, request.Page, request.Period, request.Op, request.Argument);
    WriteImage(request.Output, ImageOf(samples));
}

void Plot(const PlotRequest& request, std::ostream& err)
{
    const Samples samples = LoadSamples(request.Image, err);
    WriteOutput(request.Output, PlotPng(samples, request.Page, request.Period));
}

}  // namespace tool
