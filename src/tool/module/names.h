// The names, lists and bounds the audio and spectral options take: the
// command line checks them on every call, so they need none of the audio
// libraries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

enum class Bits { U8, S16, S24, F32 };
std::optional<Bits> BitsNamed(std::string_view name);  // "8", "16", "24", "32f"

enum class Resize { Bandlimit, Linear, None };
std::optional<Resize> ResizeNamed(std::string_view name);  // "bandlimit", "linear", "none"

// The longest frame of a wavetable, whether --frame-size or a file's `clm `
// chunk gives it.
constexpr int LongestFrame = 65536;

// "0,3,8-15": frame numbers in the order given. Throws Error naming the
// piece that is not a number or a range, or the number past what a frame
// number can be.
std::vector<int> FrameList(std::string_view text);

// What a spectrum's dB are against: the fundamental, or full scale (0 dBFS:
// a harmonic of 127.5 levels, the largest sine that 0…255 holds).
enum class Reference { Fundamental, FullScale };
std::optional<Reference> ReferenceNamed(std::string_view name);  // "fundamental", "fs"

enum class Filter { Lowpass, Highpass };
std::optional<Filter> FilterNamed(std::string_view name);  // "lowpass", "highpass"

// The pitches and rates a render takes.
constexpr double LowestFreq = 0.001;
constexpr double HighestFreq = 20000;
constexpr int LowestRate = 8000;
constexpr int HighestRate = 192000;

}  // namespace tool
