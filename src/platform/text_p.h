// Inside the layer: texts are UTF-8, and a text cut to fit a buffer must
// not end in half a character.
#pragma once

#include <cstddef>

// The length, at most `len`, at which the first `len` bytes of `text` end
// on a whole character.
size_t WholeCharacters(const char* text, size_t len);
