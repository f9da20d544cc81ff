// FFTW's transforms for the harmonics' code, in the audio module only: the
// frames it fits run to millions of samples, where the plain DFT of the
// executable would take hours. The module puts them in place when opened.
#pragma once

namespace tool {

void UseFftw();

}  // namespace tool
