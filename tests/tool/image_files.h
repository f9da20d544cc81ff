// Image files in the tool's tests, by their samples.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "image/image.h"
#include "temp_folder.h"

// The samples of an image file, read as the editor reads it: a short file
// padded with erased bytes.
inline tool::Samples SamplesIn(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    tool::Image image;
    image.fill(0xFF);
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(std::min<size_t>(bytes.size(), image.size())),
              image.begin());
    return tool::SamplesOf(image);
}

inline void WriteSamples(const std::string& path, const tool::Samples& samples)
{
    const tool::Image image = tool::ImageOf(samples);
    WriteBytes(path, std::vector<uint8_t>(image.begin(), image.end()));
}
