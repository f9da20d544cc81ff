// Exchange formats: the samples as text (csv, text) and the image as
// burned in the programmers' formats (Intel HEX, Motorola S-records).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "image.h"

namespace tool {

enum class Format { Csv, Text, Ihex, Srec };

std::optional<Format> FormatNamed(std::string_view name);  // "csv", "text", "ihex", "srec"
std::optional<Format> FormatOfPath(const std::string& path);  // by its extension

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

// One line of 256 levels per page, all 8 pages or only `page`.
std::string ExportValues(const Samples& samples, char separator, std::optional<int> page);
// Exactly `pages` pages (8, or 1) of levels, decimal or 0x hex, separated
// by commas, spaces or line ends; a line never holds two pages.
std::vector<uint8_t> ImportValues(std::string_view text, int pages);

// 16-byte data records at 0000-07FF and the end record.
std::string ExportIhex(const Image& image);
// Holes read as erased bytes.
Image ImportIhex(std::string_view text);

// A header, 16-byte S1 records and the S9 end record.
std::string ExportSrec(const Image& image);
Image ImportSrec(std::string_view text);

}  // namespace tool
