#include "audio/play.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <memory>

#include "image/image.h"
#include "text/messages.h"

namespace tool {

namespace {

volatile std::sig_atomic_t Interrupted = 0;

void OnInterrupt(int)
{
    Interrupted = 1;
}

// Ctrl+C sets a flag, and wakes a write that waits for the card; the
// previous handling comes back afterwards.
class InterruptFlag {
public:
    InterruptFlag()
    {
        Interrupted = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &Previous);
    }
    ~InterruptFlag() { sigaction(SIGINT, &Previous, nullptr); }
    InterruptFlag(const InterruptFlag&) = delete;
    InterruptFlag& operator=(const InterruptFlag&) = delete;

private:
    struct sigaction Previous {};
};

// ALSA's own English notes on stderr; our message says what failed.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

struct ClosePcm {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using Pcm = std::unique_ptr<snd_pcm_t, ClosePcm>;

}  // namespace

struct Player::Device {
    InterruptFlag Flag;  // from before the opening to after the closing
    Pcm Handle;
    std::string Name;
    int Rate = 0;
};

namespace {

std::string Reason(int err)
{
    // ALSA's own codes have no errno text.
    return -err >= SND_ERROR_BEGIN ? snd_strerror(err) : SystemReason(-err);
}

Error DeviceError(const std::string& device, int err)
{
    const std::string name = "périphérique audio « " + device + " »";
    switch (-err) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return Error(name + " introuvable");
    case EBUSY:
    case EAGAIN: return Error(name + " occupé par un autre programme");
    default: return Error(name + " inutilisable (" + Reason(err) + ")");
    }
}

Pcm Open(const std::string& device, int rate)
{
    snd_lib_error_set_handler(Quiet);
    snd_pcm_t* raw = nullptr;
    // Not blocking, so that a busy card is an answer instead of a wait.
    int err = snd_pcm_open(&raw, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    // A name that names no device ("hw:63") is as missing as an unknown one.
    if (err == -EINVAL)
        err = -ENOENT;
    if (err < 0)
        throw DeviceError(device, err);
    Pcm pcm(raw);
    if ((err = snd_pcm_nonblock(pcm.get(), 0)) < 0)
        throw DeviceError(device, err);
    if ((err = snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                  static_cast<unsigned>(rate), 1, 100000)) < 0)
        throw Error("périphérique audio « " + device + " » : " + std::to_string(rate) +
                    " Hz en 16 bits mono refusés (" + Reason(err) + ")");
    return pcm;
}

}  // namespace

Player::Player(const std::string& device, int rate) : Card(std::make_unique<Device>())
{
    Card->Handle = Open(device, rate);
    Card->Name = device;
    Card->Rate = rate;
}

Player::~Player() = default;

bool Player::Play(const BoardSound& sound, std::optional<double> seconds)
{
    snd_pcm_t* pcm = Card->Handle.get();
    const int rate = Card->Rate;
    const std::string& device = Card->Name;
    const uint64_t total = seconds ? static_cast<uint64_t>(std::llround(*seconds * rate)) : UINT64_MAX;
    std::array<int16_t, 1024> chunk;
    std::array<double, 1024> samples;
    uint64_t n = 0;
    while (n < total && !Interrupted) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(chunk.size(), total - n));
        sound.Fill(n, std::span<double>(samples.data(), count));
        for (size_t i = 0; i < count; ++i)
            chunk[i] = static_cast<int16_t>(std::clamp(std::nearbyint(samples[i] * 32768), -32768.0, 32767.0));
        size_t done = 0;
        while (done < count && !Interrupted) {
            const snd_pcm_sframes_t written =
                snd_pcm_writei(pcm, chunk.data() + done, static_cast<snd_pcm_uframes_t>(count - done));
            if (written == -EINTR)
                continue;
            if (written < 0) {
                // An underrun (the machine was busy) is recovered from: a
                // click, not the end.
                const int err = snd_pcm_recover(pcm, static_cast<int>(written), 1);
                if (err < 0)
                    throw DeviceError(device, err);
                continue;
            }
            done += static_cast<size_t>(written);
        }
        n += count;
    }
    if (!Interrupted)
        snd_pcm_drain(pcm);
    if (Interrupted) {
        snd_pcm_drop(pcm);
        return false;
    }
    return true;
}

}  // namespace tool
