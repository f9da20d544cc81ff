// Exchange formats: the samples as text (csv, text) and the image as
// burned in the programmers' formats (Intel HEX, Motorola S-records).
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"

namespace tool {

// A refused input and where: line from 1, column (in characters) from 1,
// or 0 when the fault is the whole line or the end of the input.
class FormatError : public std::runtime_error {
public:
    FormatError(int line, int column, const std::string& message)
        : std::runtime_error(message), Line(line), Column(column)
    {
    }
    int Line;
    int Column;
};

// What a programmer's file gives: the bytes of the chip's addresses
// (holes erased), and what the user should be told of it.
struct Burned {
    std::vector<uint8_t> Bytes;
    size_t Extent = 0;    // one past the highest address a record gave
    std::string Warning;  // empty, or why the file may be incomplete
};

// One line of 256 levels per page, all 8 pages or only `page`.
std::string ExportValues(const Samples& samples, char separator, std::optional<int> page);
// Exactly `pages` pages (8, or 1) of levels, decimal or 0x hex, separated
// by commas, semicolons, blanks or line ends; a line never holds two pages.
std::vector<uint8_t> ImportValues(std::string_view text, int pages);

// Where and how the programmers' records lay the bytes out: the address of
// the first byte, the data bytes per record, and the entry address record
// some loaders want.
struct RecordOptions {
    uint32_t Offset = 0;
    size_t RecordSize = 16;
    std::optional<uint32_t> Start;
};
// The longest data record Intel HEX, or S-records (`srec`), holds up to
// address `highest`.
size_t MostRecordBytes(bool srec, uint64_t highest);

// Data records covering every address of `bytes` from the offset on (with
// extended linear address records where the upper half changes; no record
// runs over a 64 KB boundary), the start record if asked, the end record.
std::string ExportIhex(std::span<const uint8_t> bytes, const RecordOptions& options = {});
// Any record length, extended addresses, the end record or none (a
// warning); the chip starts at address `offset`, and an address before it
// or at `size` past it is refused.
Burned ImportIhex(std::string_view text, size_t size = IMAGE_SIZE, uint32_t offset = 0);

// A header, the data records (S1 up to 64 KB, S2 up to 16 MB, S3 beyond)
// and the end record of the same width, which holds the start address
// (0 unless given).
std::string ExportSrec(std::span<const uint8_t> bytes, const RecordOptions& options = {});
// S1, S2 or S3 data; the end S7, S8 or S9, a last count S5 or S6 (checked)
// or nothing (a warning).
Burned ImportSrec(std::string_view text, size_t size = IMAGE_SIZE, uint32_t offset = 0);

// A decimal number as the user writes it, with a point or a comma; empty
// for anything else, infinities and NaN included.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace tool
