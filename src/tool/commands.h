// The subcommands, as the command line hands them over. Each writes its
// result or throws Error; warnings go to `err`.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "chips.h"
#include "formats.h"
#include "plot.h"
#include "waves.h"

namespace tool {

// The samples of an image file, read as the editor reads it (a short file
// is told of on `err`).
Samples LoadSamples(const std::string& path, std::ostream& err, const std::optional<ChipPlace>& chip = std::nullopt);
// The pages a command does not write: those of `from`, or all zero.
Samples SamplesFrom(const std::string& from, std::ostream& err, const std::optional<ChipPlace>& chip = std::nullopt);

// Bytes that are no text would garble a terminal, and be lost: "-" on a
// terminal is refused (Error).
void CheckBinaryOutput(const std::string& path);
// The image as the editor saves it, its 2048 bytes, with --chip too:
// export is what writes a whole chip. "-" is stdout.
void WriteImage(const std::string& path, const Image& image);

// With `chip`, an image file may be the whole chip: its image is taken
// from its place, and with every copy placed all copies must match.

void Info(const std::string& path, std::ostream& out, std::ostream& err,
          const std::optional<ChipPlace>& chip = std::nullopt);

// 0 when identical, 1 when they differ; a chip with every copy placed is
// compared copy by copy.
int Compare(const std::string& expected, const std::string& found, std::ostream& out, std::ostream& err,
            const std::optional<ChipPlace>& chip = std::nullopt);

struct ExportRequest {
    std::string Image;
    std::string Output = "-";
    Format Kind = Format::Csv;
    std::optional<int> Page;
    std::optional<ChipPlace> Chip;  // bin, ihex and srec: the whole chip
};
void Export(const ExportRequest& request, std::ostream& err);

struct ImportRequest {
    std::string Input;
    std::string Output;
    Format Kind = Format::Csv;
    std::optional<int> Page;
    std::string From;  // the other pages, with Page
    std::optional<ChipPlace> Chip;
};
void Import(const ImportRequest& request, std::ostream& err);

struct GenerateRequest {
    std::string Output;
    std::string From;
    std::optional<ChipPlace> Chip;  // From's
    int Page = 0;
    Wave Form;
    bool Repeat = false;
};
void GenerateImage(const GenerateRequest& request, std::ostream& err);

struct TransformRequest {
    std::string Image;
    std::optional<ChipPlace> Chip;
    std::string Output;
    int Page = 0;
    Operation Op = Operation::Invert;
    double Argument = 0;
    int Period = PAGE_SIZE;
};
void TransformImage(const TransformRequest& request, std::ostream& err);

struct PlotRequest {
    std::string Image;
    std::string Output;
    std::optional<int> Page;  // none: all 8
    int Period = PAGE_SIZE;
    std::optional<ChipPlace> Chip;
    Picture Kind = Picture::Png;
};
void Plot(const PlotRequest& request, std::ostream& err);

}  // namespace tool
