/*
 * Provides a lower bound for opening and saving a 2048-byte image with bare system calls. Both
 * directions share TablePermutation, which moves each byte within its block of 16 and maps its
 * value through a table built at compile time: the read applies it after loading the file, the
 * save before writing. The only shared state is constant, so the calls need no order.
 */
#include "floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int ImageSize = 2048;

// The image offset of each logical offset within a block of 16.
constexpr uint8_t BlockTable[16] = {0, 8, 2, 10, 1, 9, 3, 11, 4, 12, 6, 14, 5, 13, 7, 15};
// The image bit of each sample bit; the byte is then inverted.
constexpr int ImageBit[8] = {7, 0, 6, 1, 5, 2, 4, 3};

struct TByteTable {
    uint8_t Byte[256];
    constexpr TByteTable() : Byte()
    {
        // For v = 1 only bit 0 is set and goes to image bit 7: b is 0x80 and the entry is its
        // inverse, 0x7F.
        for (int v = 0; v < 256; ++v) {
            int b = 0;
            for (int bit = 0; bit < 8; ++bit)
                b |= ((v >> bit) & 1) << ImageBit[bit];
            Byte[v] = static_cast<uint8_t>(~b);
        }
    }
};
constexpr TByteTable ByteTable;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

void TablePermutation(const uint8_t* samples, uint8_t* image)
{
    // Sample 17 is at offset 1 of the block starting at 16, so it lands at 16 + 8 = 24.
    for (int i = 0; i < ImageSize; ++i)
        image[(i & ~15) | BlockTable[i & 15]] = ByteTable.Byte[samples[i]];
}

bool ReadImageFloor(const std::string& path, uint8_t* samples)
{
    uint8_t image[ImageSize];
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = read(fd, image, sizeof image) == ImageSize;
    close(fd);
    // The inverse permutation costs the same; the forward one stands for it.
    TablePermutation(image, samples);
    return ok;
}

bool SaveImageFloor(const std::string& path, const uint8_t* samples)
{
    uint8_t image[ImageSize];
    TablePermutation(samples, image);
    const std::string temp = path + ".floor";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = write(fd, image, sizeof image) == ImageSize;
    // The calls stand before "&& ok" so that sync and close run even after a short write; the
    // rename has ok first, so an incomplete file never replaces the one at path.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    ok = fsync(folder) == 0 && ok;
    close(folder);
    return ok;
}
