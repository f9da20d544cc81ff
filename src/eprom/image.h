// The EPROM image as a file holds it and an EPROM programmer burns it:
// 2048 raw bytes, no header, byte k at chip address k.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

constexpr int IMAGE_SIZE = 2048;

// What an erased chip holds. The data lines are inverted, so an erased
// byte reads as level 0.
constexpr uint8_t ERASED_BYTE = 0xFF;

// Makes the image of a file whose first bytes are at the start of
// `image` (IMAGE_SIZE bytes, or a whole chip's for a tool that reads one):
// `fileBytes` is how many the file gave, counting one byte past the image
// when there was one (reading one byte more than the image is enough to
// know). A shorter file is padded with erased bytes; a file longer than
// the image is refused (false) and the image is left as read.
[[nodiscard]] bool CompleteImage(std::span<uint8_t> image, size_t fileBytes);
