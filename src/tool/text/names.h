// The words a user types for a choice, each beside the value it picks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tool {

template <typename T, size_t N>
std::optional<T> Named(const std::pair<std::string_view, T> (&table)[N], std::string_view name)
{
    for (const auto& [word, value] : table) {
        if (word == name)
            return value;
    }
    return std::nullopt;
}

// Names a user may type in any case.
inline std::string Lower(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace tool
