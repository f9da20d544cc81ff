/*
 * Computes one period of a wave as levels and writes it into a page, or changes the period already
 * there. Generate passes PeriodLevels' result to WritePeriod; Transform works in place on the
 * page's last samples. Computed values become bytes through LevelOf, which rounds and limits them.
 * Pages and periods are not checked here, so callers must pass a page inside Samples and a period
 * that divides 256.
 */
#include "image/waves.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "text/names.h"

namespace tool {

namespace {

// Where sample k of a period falls in the wave's cycle, 0 <= t < 1.
double CyclePosition(int k, const Wave& wave)
{
    // Taking off the floor also wraps negative phases: at k = 0, a phase of -90 gives -0.25 - (-1)
    // = 0.75.
    const double x = static_cast<double>(k) / wave.Period + wave.Phase / 360.0;
    const double t = x - std::floor(x);
    // For a tiny negative x the subtraction can round to exactly 1.0, which is the start of the
    // cycle again.
    return t < 1.0 ? t : 0.0;
}

uint8_t* PageStart(Samples& samples, int page)
{
    return samples.data() + static_cast<size_t>(page) * PAGE_SIZE;
}

}  // namespace

std::optional<Shape> ShapeNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Shape> names[] = {
        {"sine", Shape::Sine},
        {"triangle", Shape::Triangle},
        {"saw", Shape::Saw},
        {"square", Shape::Square},
        {"dc", Shape::Dc},
        {"noise", Shape::Noise},
    };
    return Named(names, name);
}

bool IsPeriod(int samples)
{
    return SignalTypeOf(samples) != nullptr;
}

std::string PeriodChoices()
{
    std::string text;
    for (int t = 0; t < SIGNAL_TYPE_COUNT; ++t) {
        // The last choice is joined by " ou ", the ones between by a comma.
        if (t > 0)
            text += t + 1 < SIGNAL_TYPE_COUNT ? ", " : " ou ";
        text += std::to_string(signal_types[t].samples_per_period);
    }
    return text;
}

uint8_t LevelOf(double value)
{
    // clamp lets a NaN through, and lround has no defined result for one.
    if (std::isnan(value))
        return 0;
    // Clamping comes before rounding so that the result fits the byte; halves round up, 127.5 to
    // 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

std::vector<uint8_t> PeriodLevels(const Wave& wave)
{
    std::vector<uint8_t> levels(static_cast<size_t>(wave.Period));
    const double mid = (wave.Min + wave.Max) / 2;
    // With Min above Max the span is negative, which turns the sine, triangle and saw upside down.
    const double span = wave.Max - wave.Min;
    // Noise draws whole levels between the two bounds; mt19937 is the same
    // sequence everywhere, so a seed gives the same image on any machine.
    std::mt19937 random(wave.Seed);
    // Sorting the bounds keeps high - low + 1 at 1 or more for the noise, whichever way round they
    // were given.
    const int low = std::min(LevelOf(wave.Min), LevelOf(wave.Max));
    const int high = std::max(LevelOf(wave.Min), LevelOf(wave.Max));
    for (int k = 0; k < wave.Period; ++k) {
        const double t = CyclePosition(k, wave);
        double v = 0;
        switch (wave.Form) {
        case Shape::Sine: v = mid + span / 2 * std::sin(2 * std::numbers::pi * t); break;
        // Starts at Min, reaches Max at t = 0.5 and comes back down.
        case Shape::Triangle: v = wave.Min + span * (1 - std::fabs(2 * t - 1)); break;
        // t stays below 1, so Max itself is not reached: 0 to 255 over 16 samples ends at 255 * 15
        // / 16, level 239.
        case Shape::Saw: v = wave.Min + span * t; break;
        case Shape::Square: v = t < wave.Duty / 100 ? wave.Max : wave.Min; break;
        case Shape::Dc: v = mid; break;
        case Shape::Noise:
            // Scales a 32-bit draw to the number of levels; the product needs 64 bits. From 10 to
            // 13 there are 4 levels, so a draw of 0x80000000 gives 10 + 2 = 12. A standard
            // distribution could give other values with another library.
            v = low + static_cast<double>((static_cast<uint64_t>(random()) * static_cast<uint64_t>(high - low + 1)) >> 32);
            break;
        }
        levels[static_cast<size_t>(k)] = LevelOf(v);
    }
    return levels;
}

void Generate(Samples& samples, int page, const Wave& wave, bool repeat)
{
    WritePeriod(samples, page, PeriodLevels(wave), repeat);
}

void WritePeriod(Samples& samples, int page, std::span<const uint8_t> period, bool repeat)
{
    const int size = static_cast<int>(period.size());
    uint8_t* start = PageStart(samples, page);
    // Without `repeat` the samples before the period stay as they were: a period of 64 starts at
    // sample 192, and 192 % 64 = 0 is its first level.
    const int first = repeat ? 0 : PAGE_SIZE - size;
    // The period ends the page and 256 is a whole number of periods, so
    // sample i is always sample i mod N of a period.
    for (int i = first; i < PAGE_SIZE; ++i)
        start[i] = period[static_cast<size_t>(i % size)];
}

std::optional<Operation> OperationNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Operation> names[] = {
        {"invert", Operation::Invert},
        {"reverse", Operation::Reverse},
        {"rotate", Operation::Rotate},
        {"scale", Operation::Scale},
        {"offset", Operation::Offset},
        {"normalize", Operation::Normalize},
        {"smooth", Operation::Smooth},
    };
    return Named(names, name);
}

bool NeedsArgument(Operation op)
{
    return op == Operation::Rotate || op == Operation::Scale || op == Operation::Offset;
}

void Transform(Samples& samples, int page, int period, Operation op, double argument)
{
    uint8_t* range = PageStart(samples, page) + (PAGE_SIZE - period);
    // Reverse, rotate and smooth read samples other than the one being written, so they need the
    // levels from before the loop.
    const std::vector<uint8_t> old(range, range + period);
    const auto [lowIt, highIt] = std::minmax_element(old.begin(), old.end());
    const int low = *lowIt;
    const int high = *highIt;
    // Rotate: K places later, wrapping round the period.
    const long shift = (std::lround(std::fmod(argument, period)) % period + period) % period;
    for (int i = 0; i < period; ++i) {
        const double v = old[static_cast<size_t>(i)];
        switch (op) {
        case Operation::Invert: range[i] = static_cast<uint8_t>(255 - old[static_cast<size_t>(i)]); break;
        case Operation::Reverse: range[i] = old[static_cast<size_t>(period - 1 - i)]; break;
        // The shift is already brought into 0…period - 1, negative ones too: -3 in a period of 16
        // becomes 13, and sample 3 lands at 16 % 16 = 0.
        case Operation::Rotate: range[(i + shift) % period] = old[static_cast<size_t>(i)]; break;
        case Operation::Scale: range[i] = LevelOf(v * argument); break;
        case Operation::Offset: range[i] = LevelOf(v + argument); break;
        case Operation::Normalize:
            // A flat period has no range to stretch and would divide by zero, so it is left
            // unchanged. With levels from 50 to 100, 75 becomes 127.5, then 128.
            if (high > low)
                range[i] = LevelOf((v - low) * 255.0 / (high - low));
            break;
        case Operation::Smooth: {
            // The period repeats, so its ends are neighbours.
            const int before = old[static_cast<size_t>((i + period - 1) % period)];
            const int after = old[static_cast<size_t>((i + 1) % period)];
            range[i] = LevelOf((before + v + after) / 3.0);
            break;
        }
        }
    }
}

}  // namespace tool
