/*
 * Refuses an overlong file before touching the image; otherwise fills everything after fileBytes.
 */
#include "image.h"

#include <algorithm>

bool CompleteImage(std::span<uint8_t> image, size_t fileBytes)
{
    if (fileBytes > image.size())
        return false;
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(fileBytes), image.end(), ERASED_BYTE);
    return true;
}
