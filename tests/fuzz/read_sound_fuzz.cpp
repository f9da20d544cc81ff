// Any byte string as an audio file for `import`: libsndfile reading from
// memory, then the tool's own checks (the frame size, each frame fitted to
// a period). A clear refusal, or periods of finite samples.
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "audio/audio.h"
#include "format_fuzz.h"
#include "audio/wavetable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the channel (0: mono only), as --channel would.
    if (size < 1)
        return 0;
    const int channel = data[0] % 4;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        const tool::Sound sound = tool::ReadSound(bytes, channel);
        if (sound.Samples.empty() || sound.Samples.size() > tool::SoundLimit)
            std::abort();
        const int frameSize = tool::FrameSizeOf(sound, 0);
        // A frame of a whole long file is fitted too, within the fuzzer's time.
        if (frameSize > 1 << 16)
            return 0;
        const size_t frames = std::min<size_t>(sound.Samples.size() / static_cast<size_t>(frameSize), 8);
        for (size_t f = 0; f < frames; ++f) {
            const auto first = sound.Samples.begin() + static_cast<long>(f) * frameSize;
            const std::vector<double> frame(first, first + frameSize);
            for (const tool::Resize how : {tool::Resize::Bandlimit, tool::Resize::Linear}) {
                const tool::Fitted fitted = tool::FitFrame(frame, 64, how);
                if (fitted.Samples.size() != 64)
                    std::abort();
                for (const double s : fitted.Samples) {
                    if (!std::isfinite(s))
                        std::abort();
                }
            }
        }
    } catch (const tool::FormatError& e) {
        CheckRefusal(e);
    }
    return 0;
}
