#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "eprom/image.h"

// A file's bytes are read into the image first; the rule then pads a short
// file with erased bytes or refuses a long one, leaving what was read.
TEST(ImageRule, ShortFilesArePaddedLongOnesRefused)
{
    const struct {
        const char* name;
        size_t fileBytes;
        bool fits;
    } cases[] = {
        {"empty", 0, true},
        {"one byte", 1, true},
        {"one byte short", IMAGE_SIZE - 1, true},
        {"exact", IMAGE_SIZE, true},
        {"one byte too long", IMAGE_SIZE + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<uint8_t, IMAGE_SIZE> image;
        image.fill(0x00);
        const size_t read = std::min<size_t>(c.fileBytes, IMAGE_SIZE);
        std::fill_n(image.begin(), read, 0x42);
        ASSERT_EQ(CompleteImage(image, c.fileBytes), c.fits);
        const uint8_t past = c.fits ? 0xFF : 0x00;
        EXPECT_TRUE(std::all_of(image.begin(), image.begin() + static_cast<long>(read), [](uint8_t b) { return b == 0x42; }));
        EXPECT_TRUE(std::all_of(image.begin() + static_cast<long>(read), image.end(), [&](uint8_t b) { return b == past; }));
    }
}
