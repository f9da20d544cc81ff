/*
 * Checks how a chip's name, size or place option is understood, and how a 2048-byte image is laid
 * into a chip's bytes and recovered from them. The first two tests call the library directly: a
 * name gives a chip, ChipBytes builds the chip's contents, and ImageIn takes the image back out or
 * throws Error. The last test makes the same round trip through the tool itself, with files in a
 * temporary folder, and uses ChipBytes as the reference for what the export wrote. Random images
 * come from fixed seeds, so a failure repeats with the same bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "image/chips.h"
#include "run_tool.h"
#include "temp_folder.h"

using namespace tool;

namespace {

// The standard fixes mt19937's sequence, so one seed gives the same image on each platform. The
// cast keeps the low 8 bits of each 32-bit draw.
Image RandomImage(uint32_t seed)
{
    std::mt19937 random(seed);
    Image image;
    for (uint8_t& b : image)
        b = static_cast<uint8_t>(random());
    return image;
}

TEST(Chips, NamesAsUsersWriteThem)
{
    // Each row gives what a user may type, the table name it must lead to and that chip's size; a
    // refused name has a null chip and size 0.
    const struct {
        const char* name;
        const char* chip;  // nullptr: refused
        size_t size;
    } cases[] = {
        {"2716", "2716", 2048},    {"27C16", "2716", 2048},   {"2816", "2816", 2048},   {"28C16", "2816", 2048},
        {"28c16", "2816", 2048},   {"2732", "2732", 4096},    {"27c32", "2732", 4096},  {"2764", "2764", 8192},
        {"27C64", "2764", 8192},   {"27128", "27128", 16384}, {"27256", "27256", 32768}, {"27C256", "27256", 32768},
        {"27512", "27512", 65536}, {"27c512", "27512", 65536}, {"27C010", "27C010", 131072},
        {"27C1001", "27C010", 131072}, {"27C020", "27C020", 262144}, {"27C040", "27C040", 524288},
        {"28C64", "28C64", 8192},  {"2864", "28C64", 8192},    {"28C256", "28C256", 32768},
        // As markings and programmers' lists write them: maker, revision,
        // speed, package.
        {"AT28C64B-15PU", "28C64", 8192}, {"at28c256-15pu", "28C256", 32768}, {"AM27C010-150DC", "27C010", 131072},
        {"M27C512-10F1", "27512", 65536}, {"ST27C256", "27256", 32768}, {"W27C512-45", "27512", 65536},
        {"TMS2732A-45JL", "2732", 4096}, {"NM27C256Q-150", "27256", 32768}, {"MBM27C256-20", "27256", 32768},
        {"HN27C256G-25", "27256", 32768}, {"D2732A", "2732", 4096}, {"CAT28C16A", "2816", 2048},
        {"SST27SF512", "27512", 65536}, {"W27E512-45", "27512", 65536}, {"AT27LV010", "27C010", 131072}, {"27C256-15", "27256", 32768}, {"27C256-20P", "27256", 32768},
        {"27C256J", "27256", 32768}, {"2716 DC", "2716", 2048}, {"M27C4001-10F1", "27C040", 524288},
        // Not a part it knows, or more than a marking holds.
        {"27C2561", nullptr, 0},   {"27CC64", nullptr, 0},    {"27C256-", nullptr, 0}, {"XYZ27C256", nullptr, 0},
        {"27C256-15-15", nullptr, 0}, {"2", nullptr, 0},       {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto chip = ChipNamed(c.name);
        // The assertion ends the test on a mismatch, so an accepted name past this point has a
        // non-null c.chip to compare with.
        ASSERT_EQ(chip.has_value(), c.chip != nullptr) << c.name;
        if (chip) {
            EXPECT_EQ(chip->Name, c.chip) << c.name;
            EXPECT_EQ(chip->Size, c.size) << c.name;
        }
    }
    EXPECT_EQ(ChipOfSize(4096)->Name, "2732");
    EXPECT_EQ(ChipOfSize(65536)->Name, "27512");
    // 8192 bytes fits both the 2764 and the 28C64; a lookup by size must settle on the 2764.
    EXPECT_EQ(ChipOfSize(8192)->Name, "2764");
    EXPECT_FALSE(ChipOfSize(3000));
    // The first element is spelled std::pair to give the braced ones after it their type.
    for (const auto& [typed, closest] : {std::pair{"27265", "27256"}, {"AT28C65B-15PU", "28C64"}, {"2733", "2732"},
                                         {"27C01", "27C010"}, {"6502", ""}})
        EXPECT_EQ(ClosestChip(typed).value_or(""), closest) << typed;
    // ChipOfBytes takes sizes no named chip has, such as 1048576. It refuses 1024 as too small,
    // 12288 (3 << 12) as no power of two, and anything above LargestSize.
    EXPECT_EQ(ChipOfBytes(1 << 20)->Size, 1u << 20);
    EXPECT_EQ(ChipOfBytes(2048)->Size, 2048u);
    EXPECT_FALSE(ChipOfBytes(1024));
    EXPECT_FALSE(ChipOfBytes(3 << 12));
    EXPECT_FALSE(ChipOfBytes(LargestSize * 2));
    EXPECT_EQ(PlaceNamed("HIGH"), Place::High);
    EXPECT_EQ(PlaceNamed("low"), Place::Low);
    EXPECT_EQ(PlaceNamed("All"), Place::All);
    EXPECT_FALSE(PlaceNamed("middle"));
}

TEST(Chips, ImagePlacedAndTakenBack)
{
    const Image image = RandomImage(3);
    const ChipPlace low{*ChipNamed("2764"), Place::Low};
    const ChipPlace high{*ChipNamed("2764"), Place::High};
    const ChipPlace all{*ChipNamed("2764"), Place::All};
    std::string warning;
    for (const ChipPlace& place : {low, high, all}) {
        const std::vector<uint8_t> chip = ChipBytes(image, place);
        ASSERT_EQ(chip.size(), 8192u);
        // The round trip must hold for each place, with the warning left empty.
        EXPECT_EQ(ImageIn(chip, place, "chip.bin", warning), image);
        EXPECT_EQ(warning, "");
    }
    const std::vector<uint8_t> bottom = ChipBytes(image, low);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), bottom.begin()));
    // The image fills 2048 of the 8192 bytes, which leaves 6144 erased: above it when low, below
    // it when high.
    EXPECT_EQ(std::count(bottom.begin() + 2048, bottom.end(), ERASED_BYTE), 6144);
    const std::vector<uint8_t> top = ChipBytes(image, high);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), top.begin() + 6144));
    EXPECT_EQ(std::count(top.begin(), top.begin() + 6144, ERASED_BYTE), 6144);
    const std::vector<uint8_t> everywhere = ChipBytes(image, all);
    for (size_t first = 0; first < 8192; first += 2048)
        EXPECT_TRUE(std::equal(image.begin(), image.end(), everywhere.begin() + static_cast<long>(first)));

    // A byte outside a low image is told of; copies that differ refused.
    std::vector<uint8_t> dirty = bottom;
    dirty[5000] = 0;
    EXPECT_EQ(ImageIn(dirty, low, "chip.bin", warning), image);
    EXPECT_EQ(warning, "1 octet hors de l'image (0000–07FF) n'est pas effacé");
    std::vector<uint8_t> broken = everywhere;
    // 4096 + 17 is 0x1011, in the copy at 1000–17FF. The first copy is the reference, so the
    // message names these two ranges.
    broken[4096 + 17] ^= 1;
    // A try block rather than EXPECT_THROW, because the text of the error is checked too.
    try {
        ImageIn(broken, all, "chip.bin", warning);
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "chip.bin : les copies 0000–07FF et 1000–17FF de la 2764 diffèrent, d'abord à "
                               "l'adresse 0x1011 : précisez --place low ou high");
    }
}

class ChipCommands : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder / name; }
    TempFolder folder;
};

TEST_F(ChipCommands, ExportThenReadBack)
{
    const Image image = RandomImage(5);
    WriteBytes(Path("image.bin"), std::vector<uint8_t>(image.begin(), image.end()));
    const ChipPlace high{*ChipNamed("27C64"), Place::High};
    for (const char* format : {"bin", "ihex", "srec"}) {
        // The output has the same name for each format, so the trace tells which one failed.
        SCOPED_TRACE(format);
        const ToolResult exported = RunTool({"export", Path("image.bin"), "-o", Path("chip.out"), "--format", format,
                                             "--chip", "27C64", "--place", "high"});
        EXPECT_EQ(exported.Status, 0);
        EXPECT_EQ(exported.Err, "");
        // Raw bytes can be compared with ChipBytes directly; the two record formats are checked by
        // importing them again.
        if (std::string(format) == "bin") {
            EXPECT_EQ(ReadBytes(Path("chip.out")), ChipBytes(image, high));
        }
        const ToolResult back = RunTool({"import", Path("chip.out"), "-o", Path("back.bin"), "--format", format,
                                         "--chip", "27C64", "--place", "high"});
        EXPECT_EQ(back.Status, 0);
        EXPECT_EQ(back.Err, "");
        EXPECT_EQ(ReadBytes(Path("back.bin")), std::vector<uint8_t>(image.begin(), image.end()));
    }
}

}  // namespace
