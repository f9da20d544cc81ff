// A wave turned into another across the pages between two of them, as a
// wavetable steps through its frames.
#pragma once

#include <span>
#include <vector>

namespace tool {

// The blend of two periods of one size at `w` (0: all `from`, 1: all
// `to`), sample by sample.
std::vector<double> LinearBlend(std::span<const double> from, std::span<const double> to, double w);

// The blend of their harmonics instead: each harmonic's amplitude and
// phase go from one period's to the other's (the phase by the shorter way
// round, forward when both ways are half a turn), so that a wave changes
// shape without passing through the cancellations a sample-by-sample blend
// of differing shapes makes. A harmonic one side lacks (under half a level,
// or 60 dB below that side's strongest) takes the other side's phase.
std::vector<double> SpectralBlend(std::span<const double> from, std::span<const double> to, double w);

}  // namespace tool
