// Wave tables between audio files and pages: frames cut from a file,
// each fitted to a page's period, and the periods given back as frames.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "audio/audio.h"
#include "module/names.h"
#include "image/image.h"

namespace tool {

// The frame size of a file: `given`, what the user asked for, else its
// `clm ` chunk's, else the whole file. Throws FormatError when it does not
// divide the samples.
int FrameSizeOf(uint64_t count, int clm, int given);
inline int FrameSizeOf(const Sound& sound, int given)
{
    return FrameSizeOf(sound.Samples.size(), sound.FrameSize, given);
}

struct Fitted {
    std::vector<double> Samples;  // the period's
    // What band-limiting cut: its power, that of the fundamental, and of
    // every harmonic above the fundamental.
    double CutPower = 0;
    double FundamentalPower = 0;
    double OvertonePower = 0;
};

// One frame fitted to `period` samples: band-limited keeps only the
// harmonics below period / 2, linear interpolates round the cycle, none
// takes a frame of exactly that size. A frame of that size is kept as it
// is in every case. Throws FormatError for none and another size.
Fitted FitFrame(std::span<const double> frame, int period, Resize how);

// Whether a cut changed anything a level can show: more than half a step.
bool CutShows(const Fitted& fitted);

// Writes a fitted period into the last samples of `page`.
void PutPeriod(Samples& samples, int page, std::span<const double> period);

// The periods of pages first…last as consecutive frames, each resampled
// band-limited to `frameSize` samples (or as it is, at the period's size).
std::vector<double> PeriodFrames(const Samples& samples, int first, int last, int period, int frameSize);

}  // namespace tool
