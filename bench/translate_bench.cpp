// translate_out / translate_in against the least a permutation of 2048
// bytes can cost: one 256-entry byte table and one 16-entry address table.
#include <benchmark/benchmark.h>

#include <cstring>

#include "state/translate.h"
#include "floor.h"
#include "state/state.h"
#include "micro.h"

namespace {

// The cast keeps the low eight bits: i = 7 gives 270, stored as 14. As 37 is odd, any 256
// consecutive samples hold every byte value once.
void FillSamples()
{
    for (int i = 0; i < MEMORY_SIZE; ++i)
        valeur[i] = static_cast<uint8_t>(i * 37 + 11);
}

void BM_TranslateOut(benchmark::State& state)
{
    FillSamples();
    for (auto _ : state) {
        translate_out();
        // Makes the compiler treat the written memory as read, so that it can't drop the stores
        // being timed.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TranslateOut)->Unit(benchmark::kMicrosecond);

void BM_TranslateIn(benchmark::State& state)
{
    FillSamples();
    // Called once ahead of the loop, so its cost stays out of the timing.
    translate_out();
    for (auto _ : state) {
        translate_in();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TranslateIn)->Unit(benchmark::kMicrosecond);

void BM_TablePermutationFloor(benchmark::State& state)
{
    FillSamples();
    static uint8_t image[IMAGE_SIZE];
    for (auto _ : state) {
        TablePermutation(valeur, image);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TablePermutationFloor)->Unit(benchmark::kMicrosecond);

// The initializer runs before main. Its strings have to match the function names registered above.
const bool Registered = [] {
    AddGoal("translate_out", "BM_TranslateOut", "BM_TablePermutationFloor", 3.0);
    AddGoal("translate_in", "BM_TranslateIn", "BM_TablePermutationFloor", 3.0);
    return true;
}();

}  // namespace
