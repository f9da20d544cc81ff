// The bars of pages as the editor draws them, written as a PNG or a JPEG;
// no display and no Qt are needed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image/chips.h"
#include "image/image.h"
#include "look/look.h"

namespace tool {

// Plot geometry: the editor's bars on columns half as wide, a level of v
// a bar v pixels high above a base line with the editor's margin below.
constexpr int PlotColumn = COLUMN_WIDTH / 2;
constexpr int PlotTitle = 20;   // the page's number above its bars
constexpr int PlotMargin = 10;  // around each page
constexpr int PlotPanelWidth = PAGE_SIZE * PlotColumn + 2 * PlotMargin;
constexpr int PlotPanelHeight = PlotTitle + SAMPLE_MAX + 1 + BASELINE_MARGIN + PlotMargin;
constexpr int PlotGridColumns = 2;

// The base line of a page's panel, from the panel's top.
constexpr int PlotBase = PlotTitle + SAMPLE_MAX + 1;

enum class Picture { Png, Jpeg };
// By the output's extension: .png, or .jpg/.jpeg; none for anything else.
std::optional<Picture> PictureOfPath(const std::string& path);

// One page (`page`), or all 8 in a grid of 2 × 4 in page order when it is
// empty; samples before the last `period` (one of the signal types') are
// gray. The file's bytes.
std::string PlotImage(const Samples& samples, std::optional<int> page, int period, Picture kind = Picture::Png);

// The spectrum plot's geometry: 3 pixels a dB over 100 dB, the harmonics
// spread over 512 pixels, room for the scale on the left and the harmonic
// numbers below; the top of the scale at the axis' top.
constexpr int SpectrumDbPixels = 3, SpectrumDbRange = 100;
constexpr int SpectrumAxisLeft = 64, SpectrumAxisTop = 60, SpectrumAxisWidth = 512;

// A page's spectrum: a bar per harmonic (db[k - 1], against the
// fundamental or full scale; none where not finite) on a labelled dB scale
// that reaches above 0 for harmonics louder than the reference, the
// harmonics numbered below.
std::string PlotSpectrumImage(int page, const std::vector<double>& db, bool fullScale, Picture kind = Picture::Png);

// What plot is asked to draw, of levels or (in the audio module) of
// harmonics.
struct PlotRequest {
    std::string Image;
    std::string Output;
    std::optional<int> Page;  // none: all 8
    int Period = PAGE_SIZE;
    std::optional<ChipPlace> Chip;
    std::string Format;             // the image's --format; empty: its extension or content
    Picture Kind = Picture::Png;
};

}  // namespace tool
