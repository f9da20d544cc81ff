// Single cycles cut from a recorded note by its pitch: the fundamental
// found across the note (aubio's YIN, then refined from the phase of the
// fundamental to a fraction of a sample), cycles taken where the pitch is
// steady, each starting at the same phase of the fundamental so that pages
// cut from one note line up and morph smoothly.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "harmonics/fft.h"
#include "module/audio_commands.h"

namespace tool {

struct CutCycle {
    double Start = 0;  // seconds, where the fundamental rises through zero
    double Hz = 0;     // the pitch there
    // One period's harmonics, those the recording carries, the
    // fundamental a sine at phase 0.
    fft::Spectrum Harmonics;
};

struct CycleCut {
    double Hz = 0;           // over the steady part
    double Confidence = 0;   // 0…1, YIN's, over the steady part; 1 for a given pitch
    double From = 0, To = 0; // the steady part, in seconds
    std::vector<CutCycle> Cycles;
};

// Reads the recording a block at a time. A recording that gives no single
// steady pitch (silence, noise, a chord, a pitch that wanders more than a
// semitone) is refused with FormatError, the reason in words.
CycleCut CutCycles(SoundStream& sound, const CycleRequest& request);

// "la2 (A3) + 9 cents": the French name and octave, the international one,
// and how far from it.
std::string NoteOf(double hz);

// The longest recording cut into cycles.
constexpr double LongestRecording = 600;

}  // namespace tool
