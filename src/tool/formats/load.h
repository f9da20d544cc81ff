// Images in and out of files for the subcommands: read as the editor reads
// them, with a whole chip's file taken from the image's place, and written
// as the editor saves them.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "image/chips.h"
#include "image/image.h"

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

// A file as read for a command: the image alone, or with `chip` the whole
// chip (a file of at most 2048 bytes is still the image alone). Short
// files are read as the editor reads them, padded with erased bytes, and
// the user is told.
struct ChipFile {
    std::vector<uint8_t> Bytes;  // 2048, or the chip's size
    size_t FileSize = 0;
    bool WholeChip = false;
};
ChipFile ReadFor(const std::string& path, const std::optional<ChipPlace>& chip, std::ostream& err);
// The image of a file read for `chip`, taken from its place.
Image ImageFrom(const ChipFile& file, const std::optional<ChipPlace>& chip, const std::string& path, std::ostream& err);
Image Load(const std::string& path, std::ostream& err, const std::optional<ChipPlace>& chip = std::nullopt);

// "zandrel-tool: attention : FILE : warning", when there is one.
void Warn(const std::string& path, const std::string& warning, std::ostream& err);
// The image a programmer's file gives; its warning told first. With
// `chip` it may cover the whole chip, unless all it holds lies in the
// first 2048 addresses, as a file of the image alone does.
Image Burn(const std::string& path, const Burned& burned, const std::optional<ChipPlace>& chip, std::ostream& err);
// "FILE, ligne L, colonne C : reason".
std::string Located(const std::string& path, const FormatError& e);

}  // namespace tool
