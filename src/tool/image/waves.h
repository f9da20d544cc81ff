// Standard waves written into a page, and the changes a user makes to a
// page's period, all as levels rounded to nearest and kept in 0…255.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/image.h"

namespace tool {

enum class Shape { Sine, Triangle, Saw, Square, Dc, Noise };
std::optional<Shape> ShapeNamed(std::string_view name);

struct Wave {
    Shape Form = Shape::Sine;
    int Period = PAGE_SIZE;  // 256, 64, 32 or 16 samples
    double Min = 0;
    double Max = 255;
    double Phase = 0;  // degrees
    double Duty = 50;  // percent of the period at Max, for square
    uint32_t Seed = 1;
};

// The periods are the signal types': 256, 64, 32 or 16 samples.
bool IsPeriod(int samples);
std::string PeriodChoices();  // "256, 64, 32 ou 16"

// The nearest level, 0…255.
uint8_t LevelOf(double value);

// The levels of one period, from its first sample.
std::vector<uint8_t> PeriodLevels(const Wave& wave);

// Writes the wave into the period of `page` (its last samples); with
// `repeat`, whole periods fill the page.
void Generate(Samples& samples, int page, const Wave& wave, bool repeat);
// The same for a period's levels already worked out (256, 64, 32 or 16).
void WritePeriod(Samples& samples, int page, std::span<const uint8_t> period, bool repeat);

enum class Operation { Invert, Reverse, Rotate, Scale, Offset, Normalize, Smooth };
std::optional<Operation> OperationNamed(std::string_view name);
bool NeedsArgument(Operation op);

// On the last `period` samples of `page` (256: the whole page).
void Transform(Samples& samples, int page, int period, Operation op, double argument);

}  // namespace tool
