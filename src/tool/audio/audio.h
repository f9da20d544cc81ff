// Audio files in and out of memory, with libsndfile: the samples of one
// channel, and the chunks that wavetable synthesizers and samplers read
// (`clm `, the frame size; `smpl`, a loop).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "module/names.h"

struct SF_VIRTUAL_IO;

namespace tool {

// A sample s (-1 <= s < 1) is level 128 + 128·s, rounded to nearest and
// kept in 0…255, so 8-bit unsigned files carry levels byte for byte.
uint8_t LevelOfSample(double sample);
double SampleOfLevel(int level);

struct Sound {
    int Rate = 0;
    int Channels = 0;             // in the file
    std::vector<double> Samples;  // of the channel read
    int FrameSize = 0;            // from a `clm ` chunk; 0 without one
};

// Past this many samples a file is no wave table.
constexpr size_t SoundLimit = 1 << 22;

// An audio file read a block at a time: the header when opened, then the
// samples asked for, so that a long recording is never whole in memory. A
// pipe, which cannot seek, is read whole up to `pipeLimit` bytes instead.
// Channel `channel` (from 1; 0: the file must be mono). A file that cannot
// be opened or read is an Error naming it; a refused one a FormatError
// (line and column 0) with the reason, here and from Read.
class SoundStream {
public:
    SoundStream(const std::string& path, int channel, size_t pipeLimit);
    // From the file's bytes.
    SoundStream(std::string bytes, int channel);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    int Rate() const { return SampleRate; }
    int Channels() const { return ChannelCount; }
    uint64_t Length() const { return Count; }  // samples of a channel
    int FrameSize() const { return Clm; }      // 0 without a `clm ` chunk

    // Samples first… of the channel into `out`, zeros past the end.
    void Read(uint64_t first, std::span<double> out);

private:
    void Open(SF_VIRTUAL_IO& io, void* user, std::string_view header, int channel);

    struct Source;
    std::unique_ptr<Source> In;
    int SampleRate = 0;
    int ChannelCount = 0;
    uint64_t Count = 0;
    int Clm = 0;
    size_t Which = 0;
    std::vector<double> Block;
};

// Past this many samples a file is no wave table: refused from its header,
// and when it has none.
void CheckTable(const SoundStream& sound);

// Any file libsndfile reads (WAV, AIFF, FLAC…), from its bytes: channel
// `channel` (from 1; 0: the file must be mono). Throws FormatError (line
// and column 0) with the reason.
Sound ReadSound(std::string_view bytes, int channel);

// A sampler's loop over samples First…Last (inclusive).
struct Loop {
    uint32_t First = 0;
    uint32_t Last = 0;
    double Pitch = 0;  // the note the file plays, in Hz; 0: none
};

struct WavFormat {
    int Rate = 44100;
    Bits Depth = Bits::U8;
    int FrameSize = 0;  // a `clm ` chunk announcing it; 0: none
    std::optional<Loop> Loops;
};

// A mono WAV file's bytes; each sample is rounded to the nearest step of
// its depth (levels land exactly at any depth).
std::string WriteWav(std::span<const double> samples, const WavFormat& format);

// The same for `count` samples that `source` hands over a piece at a time:
// samples first… into `out`, so that a long render needs no copy of them.
using SampleSource = std::function<void(uint64_t first, std::span<double> out)>;
std::string WriteWav(uint64_t count, const SampleSource& source, const WavFormat& format);
// And the file's bytes handed to `sink` a block at a time, never whole.
using ByteSink = std::function<void(std::string_view bytes)>;
void WriteWav(uint64_t count, const SampleSource& source, const WavFormat& format, const ByteSink& sink);

// Whether a sample is beyond what a depth holds, and is held at its end.
bool Clips(double sample, Bits depth);

// The text of a `clm ` chunk: the frame size, then the flags field that
// wavetable tools write after it (none set).
std::string ClmText(int frameSize);

// The body of the first chunk `id` of a RIFF file, if it has one.
std::optional<std::string_view> RiffChunk(std::string_view file, std::string_view id);

}  // namespace tool
