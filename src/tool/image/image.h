// The two forms of the EPROM's content that the tool moves between: the
// image as burned (chip addresses and data lines) and the samples as the
// editor shows them (8 pages of 256 levels).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "eprom/image.h"
#include "eprom/mapping.h"
#include "memory/memory.h"

namespace files {
class Writer;
}

namespace tool {

using Image = std::array<uint8_t, IMAGE_SIZE>;     // index = chip address
using Samples = std::array<uint8_t, MEMORY_SIZE>;  // sample i of page p at p * 256 + i

// A failure reported to the user as it stands: its text already names the
// file and the place.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An input's name in a message: "-" is standard input.
std::string Shown(const std::string& path);

// Up to `limit` + 1 bytes of an input, as far as it goes: one byte past
// the limit is enough to know it is too long. Throws Error when it cannot
// be read. "-" reads standard input.
std::string ReadUpTo(const std::string& path, size_t limit);

// A whole input file, up to `limit` bytes (Error past that); "-" reads
// standard input.
std::string ReadWholeFile(const std::string& path, size_t limit);

// Through the file policy's stream mode: a file is replaced only once
// `data` is completely written beside it (on any failure it is left as it
// was and Error is thrown); a pipe or a device is written as it comes.
// "-" is stdout.
void WriteOutput(const std::string& path, const std::string& data);

// The same a piece at a time, so that a long output need not be whole in
// memory first: nothing takes the name until Commit.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    void Write(std::string_view data);
    void Commit();

private:
    [[noreturn]] void Failed() const;
    std::string Path;
    std::unique_ptr<files::Writer> Out;  // none for standard output
};

// Standard output is a pipe whose reader has gone (`… | head -1`): the
// tool ends as cat does, quietly, by the signal the write would have
// raised.
bool StandardOutputClosed();
[[noreturn]] void EndAsClosedPipe();

// Through the board's wiring.
Samples SamplesOf(const Image& image);
Image ImageOf(const Samples& samples);

}  // namespace tool
