// Texts shared by the commands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// Why a system call failed, in the tool's language, for every errno.
std::string SystemReason(int err);

// `value` in upper-case hex, at least `digits` wide.
std::string Hex(unsigned value, int digits);

// "1 page", "3 pages": French keeps 0 and 1 singular.
std::string Counted(size_t count, const char* one, const char* many);
// "1 octet", "2048 octets".
std::string Bytes(size_t count);

// A piece of the input or of the command line as a message shows it:
// printable ASCII as it is, anything else escaped, a long piece cut to a
// readable length with "…". Quote puts it between guillemets.
std::string Cut(std::string_view piece);
std::string Quote(std::string_view piece);

// "a, b ou c": names listed as a sentence does, the last after `last`.
std::string Listed(const std::vector<std::string>& names, const char* last = "ou");

// Of `known`, the one `word` most likely mistyped: at most two letters
// changed, added, dropped or swapped (a third of the word at most); none
// when nothing is that close.
std::optional<std::string> Closest(std::string_view word, const std::vector<std::string>& known);

}  // namespace tool
