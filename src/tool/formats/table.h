// The one table of the formats an image is read from and written to: each
// with its name (for --format), its extensions, the signature of its
// content, its reader, its writer and what it carries. Every subcommand
// reads its images through it, so that each reads every format.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/chips.h"
#include "formats/formats.h"
#include "image/image.h"
#include "module/audio_commands.h"

namespace tool {

// What a format carries: the levels of the pages (as the editor shows
// them), the image as burned (chip addresses), the pages' periods as
// audio frames, or C arrays: the image as burned, or a page's period.
enum class Carries { Levels, Burned, Periods, Arrays };

// An input's bytes, as far as its format's limit, and the format chosen.
struct FormatEntry;
struct Input {
    std::string Path;
    std::string Bytes;
    const FormatEntry* Format = nullptr;
};

// What a reader gives: the image alone, or with a chip the whole chip when
// the input holds more than the image (a file of at most 2048 bytes is
// still the image alone).
struct ChipFile {
    std::vector<uint8_t> Bytes;  // 2048, or the chip's size
    size_t FileSize = 0;
    bool WholeChip = false;
};

struct ReadOptions {
    std::optional<ChipPlace> Chip;
    std::optional<int> Page;  // levels: the only page the input holds…
    std::string From;         // … and where the others come from (else 0)
    uint32_t Offset = 0;      // records: where the image (or chip) starts
};

struct WriteOptions {
    std::optional<int> Page;        // levels: only this page; arrays: its period
    std::optional<ChipPlace> Chip;  // burned: the whole chip…
    uint8_t Fill = ERASED_BYTE;     // … and what it holds outside the image
    RecordOptions Records;          // ihex, srec: offset, record length, start
    std::string Name = "eprom";     // arrays: the array's
    int Period = PAGE_SIZE;         // arrays: the page's period
    WavOptions Periods;     // periods: pages, period, depth, rate
};

struct FormatEntry {
    std::string_view Name;
    std::initializer_list<std::string_view> Extensions;  // lower case, with the dot
    bool (*Signature)(std::string_view bytes);
    ChipFile (*Read)(const Input& input, const ReadOptions& options, std::ostream& err);
    std::string (*Write)(const Image& image, const WriteOptions& options);  // none: read only
    Carries What;
    size_t Limit;  // the longest input read
};

std::span<const FormatEntry> Formats();
// Whether what it writes is bytes that are no text (bin, audio).
bool IsBinary(const FormatEntry& format);

// By name, in any case; Error (a usage error for the caller) with the
// table's names and the closest one otherwise.
const FormatEntry* FormatNamed(std::string_view name);
std::string UnknownFormat(std::string_view name);
// By the path's extension, in any case; none for another.
const FormatEntry* FormatOfPath(const std::string& path);
// The names of the formats that carry `what` ("csv et text"), or of all
// that can be written (`written`) or read, as a sentence lists them.
std::string FormatNames(std::optional<Carries> what, const char* last = "ou");
std::string WrittenFormatNames();

// An input read in the format `format` names (--format; empty: none), else
// the one its extension says, else the one its content shows (bin for
// what no other format claims). Records in a file whose extension says bin
// could be either: they are refused (Error), naming `option` (the --format
// that would read them) when the subcommand has one, else the extension.
Input ReadInput(const std::string& path, std::string_view format = "", const char* option = nullptr);

}  // namespace tool
