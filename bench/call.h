// One call of a program as a whole process, as users run it: what it cost
// the machine. Shared by the benchmarks that time commands from outside.
#pragma once

#include <optional>
#include <string>
#include <vector>

using Command = std::vector<std::string>;

struct Usage {
    double Cpu = 0;      // seconds
    double PeakRss = 0;  // bytes
};

// One call in `folder`, its exit status `expected`; nullopt when it gave another.
std::optional<Usage> Run(const Command& command, const std::string& folder, int expected = 0);

// The command line, its words separated by spaces.
std::string Describe(const Command& command);
