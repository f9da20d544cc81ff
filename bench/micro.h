// The in-process benchmarks: each goal names the benchmark measured and
// the benchmark that is its floor; both run interleaved in one process.
#pragma once

#include <functional>
#include <string>

// Registers a table row: the median of `value` over the median of `floor`
// must not exceed `goal`.
void AddGoal(const std::string& metric, const std::string& value, const std::string& floor, double goal);

// Runs `done` after the benchmarks, while the application still exists.
void AtEnd(std::function<void()> done);
