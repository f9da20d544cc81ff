/*
 * Computes real transforms of any length n through FFTW, and UseFftw hands the pair to the
 * harmonics' code. Each call makes its own arrays and plan, which the deleters free on return, and
 * copies the caller's data in and out. Neither direction scales, so Backward after Forward gives n
 * times the input.
 */
#include "audio/fftw.h"

#include <fftw3.h>

#include <algorithm>
#include <memory>

#include "harmonics/fft.h"

namespace tool {

namespace {

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
struct PlanFree {
    void operator()(fftw_plan_s* p) const { fftw_destroy_plan(p); }
};
using Reals = std::unique_ptr<double[], FftwFree>;
using Complexes = std::unique_ptr<fftw_complex[], FftwFree>;
using Plan = std::unique_ptr<fftw_plan_s, PlanFree>;

size_t Count(int n)
{
    return static_cast<size_t>(n);
}

// FFTW_ESTIMATE plans without touching the arrays, so the input can go in
// afterwards.
void Forward(int n, const double* in, std::complex<double>* out)
{
    Reals reals(fftw_alloc_real(Count(n)));
    // A real input needs only n / 2 + 1 bins, the rest being conjugates: n = 8 gives 5.
    Complexes bins(fftw_alloc_complex(Count(n / 2 + 1)));
    const Plan plan(fftw_plan_dft_r2c_1d(n, reals.get(), bins.get(), FFTW_ESTIMATE));
    std::copy(in, in + n, reals.get());
    fftw_execute(plan.get());
    for (size_t k = 0; k < Count(n / 2 + 1); ++k)
        out[k] = {bins[k][0], bins[k][1]};
}

void Backward(int n, const std::complex<double>* in, double* out)
{
    // FFTW's c2r transform may overwrite its input, so it works on this copy.
    Complexes bins(fftw_alloc_complex(Count(n / 2 + 1)));
    Reals reals(fftw_alloc_real(Count(n)));
    const Plan plan(fftw_plan_dft_c2r_1d(n, bins.get(), reals.get(), FFTW_ESTIMATE));
    for (size_t k = 0; k < Count(n / 2 + 1); ++k) {
        bins[k][0] = in[k].real();
        bins[k][1] = in[k].imag();
    }
    fftw_execute(plan.get());
    std::copy(reals.get(), reals.get() + n, out);
}

}  // namespace

void UseFftw()
{
    fft::UseTransforms({Forward, Backward});
}

}  // namespace tool
