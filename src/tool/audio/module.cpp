#include "module/module.h"

namespace {

const tool::AudioModule Table = {
    ZANDREL_VERSION,
    tool::ImportAudio,
    tool::AudioSamples,
    tool::WavOfPeriods,
    tool::Render,
    tool::PlayPage,
    tool::GenerateFormula,
    tool::PrintSpectrum,
    tool::FilterImage,
    tool::MorphImage,
    tool::PlotSpectrum,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tool::AudioModule* zandrel_audio_module()
{
    return &Table;
}
