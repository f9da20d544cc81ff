// Floors: the least work that does what the program does, written here
// from the board's tables alone, not from the program's code.
#pragma once

#include <cstdint>
#include <string>

// 2048 bytes moved within their blocks of 16 and translated through one
// 256-entry table, as translate_out does.
void TablePermutation(const uint8_t* samples, uint8_t* image);

// open + one read of 2048 bytes + close + TablePermutation; false on failure.
bool ReadImageFloor(const std::string& path, uint8_t* samples);
// TablePermutation + a new file beside `path` + one write + fsync + rename
// over `path` + fsync of the folder; false on failure.
bool SaveImageFloor(const std::string& path, const uint8_t* samples);
