// The subcommands on a period's harmonics, as the command line hands them
// over: exact waves by formula or by harmonics, a page's spectrum,
// filters, morphing across the pages and the spectrum's plot. Each writes
// its result or throws Error; warnings go to `err`.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "image/chips.h"
#include "image/image.h"
#include "module/names.h"
#include "plot/plot.h"

namespace tool {

struct FormulaRequest {
    std::string Output;
    std::string From;
    std::optional<ChipPlace> Chip;  // From's
    int Page = 0;
    int Period = PAGE_SIZE;
    double Min = 0;
    double Max = 255;
    std::string Expr;       // a formula of x, n and N …
    std::string Harmonics;  // … or a harmonic list, always fitted
    bool ByHarmonics = false;
    bool Fit = false;
    bool Repeat = false;
};
// A refused formula or list is an Error whose text names its column.
void GenerateFormula(const FormulaRequest& request, std::ostream& err);

struct SpectrumRequest {
    std::string Image;
    std::optional<ChipPlace> Chip;
    int Page = 0;
    int Period = PAGE_SIZE;
    bool Csv = false;
    Reference Against = Reference::Fundamental;
};
void PrintSpectrum(const SpectrumRequest& request, std::ostream& out, std::ostream& err);

struct FilterRequest {
    std::string Image;
    std::optional<ChipPlace> Chip;
    std::string Format;             // the image's --format; empty: its extension or content
    std::string Output;
    int Page = 0;
    int Period = PAGE_SIZE;
    Filter How = Filter::Lowpass;
    int K = 0;  // 0 … period / 2
};
void FilterImage(const FilterRequest& request, std::ostream& err);

struct MorphRequest {
    std::string Image;
    std::optional<ChipPlace> Chip;
    std::string Format;             // the image's --format; empty: its extension or content
    std::string Output;
    int From = 0;  // pages, different and not neighbours
    int To = PAGE_COUNT - 1;
    int Period = PAGE_SIZE;
    bool Spectral = false;
};
void MorphImage(const MorphRequest& request, std::ostream& err);

// The harmonics of one page's period as bars in dB, on labelled axes.
void PlotSpectrum(const PlotRequest& request, Reference against, std::ostream& err);

}  // namespace tool
