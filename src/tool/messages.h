// Texts shared by the commands.
#pragma once

#include <string>

namespace tool {

// Why a system call failed, in the tool's language.
std::string SystemReason(int err);

}  // namespace tool
