// A private X server for the benchmarks that run the programs from outside.
#pragma once

#include <optional>
#include <string>

// Xvfb on a display it picks itself, ended with this process; its name
// (":5"), or nullopt when it did not start.
std::optional<std::string> StartXvfb();
