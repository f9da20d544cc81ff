// The audio subcommands live in a module of their own, opened
// only when a call needs them: libsndfile, FFTW, ALSA and muParser then
// cost nothing to the calls that do not (info, export to csv, …). The
// module takes the file policy, the messages and the image helpers from
// the executable, so that there is one copy of each.
#pragma once

#include <iosfwd>
#include <string>

#include "module/audio_commands.h"
#include "module/spectral_commands.h"

namespace tool {

struct AudioModule {
    const char* Version;  // the release it was built for: the tool's own
    void (*ImportAudio)(const AudioImportRequest& request, std::ostream& err);
    Samples (*AudioSamples)(const AudioImportRequest& request, std::ostream& err);
    std::string (*WavOfPeriods)(const Samples& samples, const WavOptions& request);
    void (*Render)(const RenderRequest& request, std::ostream& err);
    bool (*PlayPage)(const PlayRequest& request, std::ostream& err);
    void (*GenerateFormula)(const FormulaRequest& request, std::ostream& err);
};

// The name the module's table is found under.
#define ZANDREL_AUDIO_ENTRY "zandrel_audio_module"

// The module, opened on first use beside the executable (installed: in
// the library folder's zandrel/). Throws Error, in words for the user,
// when it is missing or does not fit.
const AudioModule& Audio();

// A module of the tool's, found as the audio module is, whose `entry`
// returns a table that starts with the release it was built for. Throws
// Error naming the module as `what` says and what cannot run without it.
const void* OpenModule(const char* file, const char* entry, const std::string& what, const std::string& without);

// The pitch module's file, beside the audio module.
extern const char* const PitchModuleFile;

}  // namespace tool
