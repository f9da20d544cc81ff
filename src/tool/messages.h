// Texts shared by the commands.
#pragma once

#include <string>

namespace tool {

// Why a system call failed, in the tool's language.
std::string SystemReason(int err);

// `value` in upper-case hex, at least `digits` wide.
std::string Hex(unsigned value, int digits);

}  // namespace tool
