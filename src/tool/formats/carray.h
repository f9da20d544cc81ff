// C arrays, as firmware includes a table and as srec_cat -C-Array writes
// one: `const unsigned char NAME[N] = { … };` out, and in the arrays of
// unsigned bytes or signed 16-bit samples that single-cycle collections
// ship their waves as.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// The element types read: unsigned char / uint8_t, int16_t / short.
enum class CType { Bytes, Int16, Other };

struct CArray {
    std::string Name;
    CType Type = CType::Other;
    std::string TypeText;     // as declared, for a refusal: "const float"
    std::vector<int> Values;  // Bytes and Int16 only
    int Line = 0;             // of its name
    int Dimensions = 1;
};

// Whether `name` can name a C array: a letter or _, then letters, digits, _.
bool IsCName(std::string_view name);

// A header declaring `const unsigned char NAME[N]` holding `bytes`, twelve
// to a line in hex as srec_cat writes them.
std::string WriteCArray(std::string_view name, std::span<const uint8_t> bytes);

// Every array with an initializer in a C text; comments and preprocessor
// lines are skipped, and so are other declarations. Values of Bytes and
// Int16 arrays are checked against their type and their declared length.
// Throws FormatError (line, column) for what no compiler would take.
std::vector<CArray> ReadCArrays(std::string_view text);

// The arrays a command takes: the one named, else every one of a type it
// reads. Throws FormatError (no line) when there is none, naming those there are.
std::vector<const CArray*> ChosenArrays(const std::vector<CArray>& arrays, const std::optional<std::string>& name);

// A cycle's samples (-1 ≤ s < 1) from an array: a byte b is (b - 128) / 128,
// as the levels are, a 16-bit sample v is v / 32768. A table of 2^k + 1
// samples whose last repeats its first carries the guard point of
// interpolating players: the cycle is the 2^k before it (`guard` tells).
std::vector<double> CycleOf(const CArray& array, bool& guard);

}  // namespace tool
