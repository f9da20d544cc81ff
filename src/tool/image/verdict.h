// compare's report, verdict first: a read-back of a whole chip may differ
// in tens of thousands of places for one stuck line, and the user must see
// what is wrong on one screen.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "image/analysis.h"

namespace tool {

// How many differences the report lists unless all are asked for.
constexpr size_t DifferencesShown = 20;

// One copy of the image in what was read, at chip address `First`.
struct CopyVerdict {
    size_t First = 0;
    std::vector<Difference> Diffs;
    std::string Diagnosis;  // the fault that explains them, or the counts by line
};

CopyVerdict VerdictOf(const Image& expected, const Image& found, size_t first);

// The verdict ("identique", or how many differences) and the diagnosis;
// with several copies, each run of copies alike on one line; then the
// first `shown` differences, copy by copy in page and sample order, and
// how many more there are.
void WriteVerdict(const std::vector<CopyVerdict>& copies, size_t shown, std::ostream& out);

}  // namespace tool
