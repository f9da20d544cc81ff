// Images in and out of files for the subcommands: read in any format of
// the table as the editor reads them, with a whole chip's file taken from
// the image's place, and written as the editor saves them.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "formats/formats.h"
#include "formats/table.h"
#include "image/chips.h"
#include "image/image.h"

namespace tool {

// With `chip`, an image file may be the whole chip: its image is taken
// from its place, and with every copy placed all copies must match.
// `format` is the --format given for it (empty: its extension or content
// tells), `option` the option that names it, for a refusal.

// The samples of an image file, read as the editor reads it (a short file
// is told of on `err`).
Samples LoadSamples(const std::string& path, std::ostream& err, const std::optional<ChipPlace>& chip = std::nullopt,
                    std::string_view format = "", const char* option = nullptr);
// The pages a command does not write: those of `from`, or all zero.
Samples SamplesFrom(const std::string& from, std::ostream& err, const std::optional<ChipPlace>& chip = std::nullopt);
Image Load(const std::string& path, std::ostream& err, const std::optional<ChipPlace>& chip = std::nullopt,
           std::string_view format = "", const char* option = nullptr);

// The file as read, before the image is taken from its place.
ChipFile ReadFor(const std::string& path, const std::optional<ChipPlace>& chip, std::ostream& err,
                 std::string_view format = "", const char* option = nullptr);
// The image of a file read for `chip`, taken from its place.
Image ImageFrom(const ChipFile& file, const std::optional<ChipPlace>& chip, const std::string& path, std::ostream& err);

// The bytes of a raw image file (or chip) as read: short files are read
// as the editor reads them, padded with erased bytes, and the user is
// told; longer ones are refused.
ChipFile ChipFileOf(const std::string& path, const std::string& data, const std::optional<ChipPlace>& chip,
                    std::ostream& err);

// Bytes that are no text would garble a terminal, and be lost: "-" on a
// terminal is refused (Error).
void CheckBinaryOutput(const std::string& path);
// The image as the editor saves it, its 2048 bytes, with --chip too:
// export is what writes a whole chip. "-" is stdout.
void WriteImage(const std::string& path, const Image& image);

// "zandrel-tool: attention : FILE : warning", when there is one.
void Warn(const std::string& path, const std::string& warning, std::ostream& err);
// "FILE, ligne L, colonne C : reason".
std::string Located(const std::string& path, const FormatError& e);

}  // namespace tool
