// Texts shared by the commands.
#pragma once

#include <cstddef>
#include <string>

namespace tool {

// Why a system call failed, in the tool's language.
std::string SystemReason(int err);

// `value` in upper-case hex, at least `digits` wide.
std::string Hex(unsigned value, int digits);

// "1 octet", "2048 octets": French keeps 0 and 1 singular.
std::string Bytes(size_t count);

}  // namespace tool
