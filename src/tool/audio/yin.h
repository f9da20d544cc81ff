// YIN's pitch of a recording, hop after hop, from aubio: a module of its
// own (zandrel-pitch.so), since aubio brings FFmpeg and about a hundred
// libraries with it, which only cutting cycles from a recording pays for.
#pragma once

namespace tool {

struct YinModule {
    const char* Version;  // the release it was built for: the tool's own
    // A tracker of YIN over windows of `buffer` samples every `hop`; null
    // when aubio refuses them.
    void* (*Open)(unsigned buffer, unsigned hop, unsigned rate);
    // The next `hop` samples: the pitch in Hz (0: none) and how sure YIN is.
    void (*Track)(void* tracker, const float* samples, float* hz, float* confidence);
    void (*Close)(void* tracker);
};

#define ZANDREL_YIN_ENTRY "zandrel_yin_module"

}  // namespace tool
