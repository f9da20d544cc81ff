/*
 * Compares copies of the image with the expected one and prints the result in French. VerdictOf
 * gathers one copy's differences and diagnosis; WriteVerdict takes those of all copies, prints the
 * totals, folds neighbouring copies that read alike into one line, then lists single differences
 * up to a limit.
 */
#include "image/verdict.h"

#include <ostream>

#include "image/chips.h"
#include "text/messages.h"

namespace tool {

namespace {

std::string DataBits(uint8_t bits)
{
    // Lowest line first: 0x81 gives "D0 D7", and 0 gives an empty string.
    std::string s;
    for (int b = 0; b < 8; ++b) {
        if ((bits >> b) & 1)
            s += (s.empty() ? "D" : " D") + std::to_string(b);
    }
    return s;
}

void WriteDifference(const Difference& d, size_t first, std::ostream& out)
{
    // The difference's address counts from the start of its copy, so `first` turns it into the
    // chip's: 0x0012 in the copy at 0x0800 prints as 0x0812.
    out << "page " << d.Page << ", échantillon " << d.Sample << " : attendu " << d.Expected << ", trouvé " << d.Found
        << ", adresse 0x" << Hex(static_cast<unsigned>(first + static_cast<size_t>(d.Address)), 4) << ", "
        << (__builtin_popcount(d.Bits) == 1 ? "bit " : "bits ") << DataBits(d.Bits) << "\n";
}

bool Alike(const CopyVerdict& a, const CopyVerdict& b)
{
    // Only the number of differences and the diagnosis count, the two things WriteRun prints;
    // copies in one run may still differ at different addresses.
    return a.Diffs.size() == b.Diffs.size() && a.Diagnosis == b.Diagnosis;
}

// "copie 0800–0FFF : 3 différences ; bit de donnée D7 collé à 1", or for a
// run of copies alike "copies 0000–07FF à 7800–7FFF (16) : identiques".
void WriteRun(const CopyVerdict& first, const CopyVerdict& last, size_t count, std::ostream& out)
{
    out << (count == 1 ? "copie " + RangeOf(first.First)
                       : "copies " + RangeOf(first.First) + " à " + RangeOf(last.First) + " (" +
                             std::to_string(count) + ")")
        << " : ";
    if (first.Diffs.empty()) {
        out << (count == 1 ? "identique" : "identiques") << "\n";
        return;
    }
    out << Counted(first.Diffs.size(), "différence", "différences") << (count == 1 ? "" : " chacune") << " ; "
        << first.Diagnosis << "\n";
}

}  // namespace

CopyVerdict VerdictOf(const Image& expected, const Image& found, size_t first)
{
    return {first, Differences(expected, found), Diagnosis(expected, found)};
}

void WriteVerdict(const std::vector<CopyVerdict>& copies, size_t shown, std::ostream& out)
{
    size_t total = 0, differing = 0;
    for (const CopyVerdict& copy : copies) {
        total += copy.Diffs.size();
        differing += !copy.Diffs.empty();
    }
    // No copies at all also gives a total of 0, so copies[0] below is read only when it exists.
    if (total == 0)
        out << "identique\n";
    else if (copies.size() == 1)
        out << Counted(total, "différence", "différences") << "\n" << copies[0].Diagnosis << "\n";
    else
        out << Counted(total, "différence", "différences") << " dans " << differing << " copie"
            << (differing > 1 ? "s" : "") << " sur " << copies.size() << "\n";
    if (copies.size() > 1) {
        for (size_t i = 0; i < copies.size();) {
            size_t j = i + 1;
            // Each copy is held against the run's first. As j starts at i + 1, a run has at least
            // one copy and the outer loop moves on.
            while (j < copies.size() && Alike(copies[i], copies[j]))
                ++j;
            WriteRun(copies[i], copies[j - 1], j - i, out);
            i = j;
        }
    }
    size_t written = 0;
    for (const CopyVerdict& copy : copies) {
        for (const Difference& d : copy.Diffs) {
            // The count runs on across copies, so `shown` limits the whole list and not each
            // copy's part.
            if (written++ < shown)
                WriteDifference(d, copy.First, out);
        }
    }
    // The test also keeps the unsigned subtraction from wrapping: 25 differences with 20 shown
    // leave 5.
    if (total > shown)
        out << "… et " << Counted(total - shown, "autre", "autres") << "\n";
}

}  // namespace tool
