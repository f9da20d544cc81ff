#include <aubio/aubio.h>

#include <cstdlib>

#include "audio/yin.h"

namespace {

struct Tracker {
    aubio_pitch_t* Pitch;
    fvec_t* In;
    fvec_t* Out;
};

void* Open(unsigned buffer, unsigned hop, unsigned rate)
{
    // YIN "fast" works through the FFT: ten minutes take seconds, not the
    // hour that plain YIN's square of the window would.
    aubio_pitch_t* pitch = new_aubio_pitch("yinfast", buffer, hop, rate);
    if (!pitch)
        return nullptr;
    aubio_pitch_set_unit(pitch, "Hz");
    // Quiet hops are judged by their level, not left out by aubio.
    aubio_pitch_set_silence(pitch, -90);
    auto* tracker = static_cast<Tracker*>(std::malloc(sizeof(Tracker)));
    if (!tracker) {
        del_aubio_pitch(pitch);
        return nullptr;
    }
    *tracker = {pitch, new_fvec(hop), new_fvec(1)};
    return tracker;
}

void Track(void* tracker, const float* samples, float* hz, float* confidence)
{
    Tracker& t = *static_cast<Tracker*>(tracker);
    for (uint_t i = 0; i < t.In->length; ++i)
        t.In->data[i] = samples[i];
    aubio_pitch_do(t.Pitch, t.In, t.Out);
    *hz = t.Out->data[0];
    *confidence = aubio_pitch_get_confidence(t.Pitch);
}

void Close(void* tracker)
{
    Tracker* t = static_cast<Tracker*>(tracker);
    del_fvec(t->In);
    del_fvec(t->Out);
    del_aubio_pitch(t->Pitch);
    std::free(t);
}

const tool::YinModule Table = {ZANDREL_VERSION, Open, Track, Close};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tool::YinModule* zandrel_yin_module()
{
    return &Table;
}
