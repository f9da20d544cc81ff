// One row of the table that scripts/bench prints: a measured value beside
// its floor, measured in the same run, and the goal for their ratio.
#pragma once

#include <string>
#include <vector>

// Prints the row; true when ratio <= goal.
bool PrintRow(const std::string& metric, const std::string& value, const std::string& floor, double ratio,
              double goal);

// "12.3 us", "4.56 ms": a duration in seconds with a unit that fits it.
std::string Duration(double seconds);
// "31.8 MiB"
std::string Mebibytes(double bytes);

// The median of a non-empty list.
double Median(std::vector<double> v);
