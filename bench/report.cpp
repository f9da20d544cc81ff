/*
 * Formats measurements as text and prints them as table rows. Callers reduce their samples with
 * Median(), turn the results into text with a fitting unit, and pass both texts and the ratio to
 * PrintRow(), whose result they can combine into an exit status.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Amount(double value, const char* unit)
{
    char text[64];
    // The choice is made before rounding, so 9.996 prints as "10.00".
    std::snprintf(text, sizeof text, value < 10 ? "%.2f %s" : "%.1f %s", value, unit);
    return text;
}

}  // namespace

bool PrintRow(const std::string& metric, const std::string& value, const std::string& floor, double ratio,
              double goal)
{
    const bool met = ratio <= goal;
    std::printf("%-46s %11s %11s %7.3f   <= %-5.2f %s\n", metric.c_str(), value.c_str(), floor.c_str(), ratio, goal,
                met ? "met" : "MISSED");
    std::fflush(stdout);
    return met;
}

std::string Duration(double seconds)
{
    if (seconds >= 1.0)
        return Amount(seconds, "s");
    if (seconds >= 1e-3)
        return Amount(seconds * 1e3, "ms");
    return Amount(seconds * 1e6, "us");
}

std::string Mebibytes(double bytes)
{
    return Amount(bytes / (1024.0 * 1024.0), "MiB");
}

// Sorts its own copy, so the caller's order stays. An even count averages the middle two: 1, 2, 4,
// 8 gives 3.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
