#include "module/module.h"

#include "audio/fftw.h"

namespace {

const tool::AudioModule Table = {
    ZANDREL_VERSION,
    tool::ImportAudio,
    tool::AudioSamples,
    tool::WavOfPeriods,
    tool::Render,
    tool::PlayPage,
    tool::GenerateFormula,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tool::AudioModule* zandrel_audio_module()
{
    // Its frames run to millions of samples: FFTW's transforms, not the
    // executable's plain DFT.
    tool::UseFftw();
    return &Table;
}
