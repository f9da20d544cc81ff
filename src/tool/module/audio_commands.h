// The audio subcommands, as the command line hands them over: wave tables
// in from audio files and out to WAV, a page rendered and played as the
// board plays it. Each writes its result or throws Error; warnings go to
// `err`.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "image/chips.h"
#include "image/image.h"
#include "module/names.h"

namespace tool {

// Cycles cut from a recorded note by its pitch.
struct CycleRequest {
    int Count = 8;
    std::vector<double> At;       // seconds; empty: spread over the steady part
    std::optional<double> Pitch;  // Hz, given instead of found
};

struct AudioImportRequest {
    std::vector<std::string> Inputs;  // several: one cycle each, page after page
    std::string Output;
    std::string From;  // the pages not written; else 0
    std::optional<ChipPlace> Chip;  // From's
    int Page = 0;      // the first page written
    int Period = PAGE_SIZE;
    Resize How = Resize::Bandlimit;
    int FrameSize = 0;  // 0: the `clm ` chunk's, or the whole file
    std::optional<std::vector<int>> Frames;
    int Channel = 0;  // from 1; 0: mono files only
    std::optional<CycleRequest> Cycles;  // cut from a recorded note by its pitch
    double GainDb = 0;
    bool Normalize = false;  // the pages' peak to full scale, before the gain
    const std::string* Read = nullptr;  // the one input's bytes, when already read
    // C headers instead of audio files: each array a cycle, or the one
    // named. One array of unsigned bytes the size of the image (or of the
    // chip) is the image as burned, unless PageGiven says it is a cycle.
    bool CArrays = false;
    std::optional<std::string> Array;
    bool PageGiven = false;
};
// The pages as import writes them.
Samples AudioSamples(const AudioImportRequest& request, std::ostream& err);
void ImportAudio(const AudioImportRequest& request, std::ostream& err);

// The periods of pages First…Last as frames of a WAV file.
struct WavOptions {
    int First = 0;
    int Last = PAGE_COUNT - 1;
    int Period = PAGE_SIZE;
    int FrameSize = 0;  // 0: the period's
    Bits Depth = Bits::U8;
    int Rate = 44100;
};
std::string WavOfPeriods(const Samples& samples, const WavOptions& options);

struct RenderRequest {
    std::string Image;
    std::optional<ChipPlace> Chip;
    std::string Format;             // the image's --format; empty: its extension or content
    std::string Output;
    int Page = 0;
    int Period = PAGE_SIZE;
    double Freq = 440;
    double Seconds = 1;
    int Rate = 48000;
    Bits Depth = Bits::S16;
    std::optional<double> LowpassHz;  // the board's output filter
};
void Render(const RenderRequest& request, std::ostream& err);

struct PlayRequest {
    std::string Image;
    std::optional<ChipPlace> Chip;
    std::string Format;             // the image's --format; empty: its extension or content
    int Page = 0;
    int Period = PAGE_SIZE;
    double Freq = 440;
    std::optional<double> Seconds;  // none: until Ctrl+C
    int Rate = 48000;
    std::string Device = "default";
    std::optional<double> LowpassHz;
};
// False when Ctrl+C stopped it.
bool PlayPage(const PlayRequest& request, std::ostream& err);

// The longest render: a minute, a file of at most 46 MB (192 kHz, 32
// bits), written a block at a time; its loop plays it longer.
constexpr double LongestRender = 60;

}  // namespace tool
