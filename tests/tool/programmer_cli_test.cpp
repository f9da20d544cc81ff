// The programmers' files and C arrays as users move them between the tool
// and srec_cat: every layout the tool writes is read back by srec_cat, and
// what srec_cat writes is read by the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>

#include "image_files.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

// Takes the low 8 bits of each generator output. The standard fixes the sequence of mt19937 for a
// given seed, so a failing test sees the same bytes on every run and platform.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// The iterator pair keeps zero bytes, where a C string would end at the first one. RecordLengths
// and the searches in the C arrays need the whole file as text.
std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Uppercase applies to the digits alone, as the prefix is a plain string: 0x1F000 gives "0x1F000".
// With a "-" put in front, the same text also serves as the negative offset for srec_cat.
std::string HexOf(uint64_t value)
{
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << value;
    return out.str();
}

// The data bytes each data record of a file carries.
std::vector<size_t> RecordLengths(const std::string& text, bool ihex)
{
    std::vector<size_t> lengths;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // An Intel HEX record is a colon, two digits of length, four of address and two of type.
        // Only type 00 carries data; the end record ":00000001FF" has type 01 and is passed over.
        if (ihex && line.size() > 9 && line.substr(7, 2) == "00")
            lengths.push_back(std::stoul(line.substr(1, 2), nullptr, 16));
        // The S-record count covers address, data and checksum. S1, S2 and S3 have 2, 3 and 4
        // address bytes, the digit plus one, so an S1 count of 0x13 is 19 - 2 - 1 = 16 data bytes.
        // Header, count and start records fall outside the range '1' to '3'.
        if (!ihex && line.size() > 4 && line[0] == 'S' && line[1] >= '1' && line[1] <= '3')
            lengths.push_back(std::stoul(line.substr(2, 2), nullptr, 16) - static_cast<size_t>(line[1] - '0' + 1) - 1);
    }
    return lengths;
}

// GoogleTest builds a new fixture object for each test, so each test starts with its own
// TempFolder and fixed names such as image.bin can be used again.
class Programmer : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder / name; }
    TempFolder folder;
};

// Every offset, record length, fill and start address, in both formats:
// srec_cat reads each file back to the same bytes at the same addresses,
// and the tool reads it back to the image.
TEST_F(Programmer, SrecCatReadsBackEveryLayout)
{
    // Random content makes a swapped, shifted or lost record show up as a difference, which a
    // constant fill would hide.
    const std::vector<uint8_t> image = RandomBytes(2048, 23);
    WriteBytes(Path("image.bin"), image);
    // The larger layout is what reaches the edges: 8192 bytes from 0x1F000 cross 0x20000, from
    // 0xFFF000 they pass the 24-bit limit 0xFFFFFF, and from 0xFFFFE000 they end exactly on
    // 0xFFFFFFFF. A larger Size would push the last case out of the 32-bit range.
    const struct {
        uint64_t Offset;
        const char* Why;
    } offsets[] = {
        {0, "at 0"},
        {0x8000, "where a board maps its ROM"},
        {0x1F000, "across a 64 KB boundary"},
        {0xFFF000, "S2 addresses run out: S3"},
        {0xFFFFE000, "up to the last address"},
    };
    // Size is the number of bytes the written file must cover, and the address checks on
    // srec_info's output depend on it. It must match the chip named beside it.
    const struct {
        const char* Chip;  // empty: the image alone
        const char* Fill;
        size_t Size;
    } layouts[] = {
        {"", "", 2048},
        {"2764", "0x00", 8192},
    };
    for (const char* format : {"ihex", "srec"}) {
        const bool ihex = std::string(format) == "ihex";
        for (const auto& offset : offsets) {
            for (const auto& layout : layouts) {
                // 250 is the most that fits every case here: an S3 count of at most 255 also holds
                // 4 address bytes and a checksum.
                for (const int recordSize : {1, 16, 32, 250}) {
                    for (const bool start : {false, true}) {
                        SCOPED_TRACE(std::string(format) + " " + offset.Why + " " + layout.Chip + " record " +
                                     std::to_string(recordSize) + (start ? " start" : ""));
                        std::vector<std::string> args = {"export", Path("image.bin"), "--format", format,
                                                         "-o", Path("out"), "--offset", HexOf(offset.Offset),
                                                         "--record-size", std::to_string(recordSize)};
                        std::vector<uint8_t> want = image;
                        if (*layout.Chip) {
                            args.insert(args.end(), {"--chip", layout.Chip, "--place", "high", "--fill", layout.Fill});
                            // Replaces the copy of the image by 8192 - 2048 = 6144 fill bytes, so
                            // that the image appended next ends at the top of the chip, as
                            // "--place high" asks. The 0x00 here has to follow the Fill of the
                            // layout.
                            want.assign(layout.Size - 2048, 0x00);
                            want.insert(want.end(), image.begin(), image.end());
                        }
                        if (start)
                            args.insert(args.end(), {"--start", "0x12345"});
                        ToolResult r = RunTool(args);
                        // The file names are the same in every round, so going on after a failure
                        // would read what an earlier round left behind.
                        ASSERT_EQ(r.Status, 0) << r.Err;
                        const std::string written = Text(ReadBytes(Path("out")));
                        // Each record as long as asked, but at a 64 KB boundary or the end.
                        const std::vector<size_t> lengths = RecordLengths(written, ihex);
                        EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), static_cast<size_t>(recordSize));
                        // A 250-byte record size shows why two are allowed: of 8192 bytes from
                        // 0x1F000, cut at 0x20000, each half of 4096 is 16 full records and one of
                        // 96. Without a cut, only the last record can be short.
                        EXPECT_LE(static_cast<size_t>(std::count_if(lengths.begin(), lengths.end(), [&](size_t n) {
                                      return n != static_cast<size_t>(recordSize);
                                  })),
                                  2u);

                        // The negative offset brings the data back to address 0. Binary output
                        // counts from address 0, so without it back.bin would begin with a gap as
                        // long as the offset.
                        r = RunCommand({"srec_cat", Path("out"), ihex ? "-intel" : "-motorola", "-offset",
                                        "-" + HexOf(offset.Offset), "-o", Path("back.bin"), "-binary"});
                        ASSERT_EQ(r.Status, 0) << r.Err;
                        EXPECT_EQ(ReadBytes(Path("back.bin")), want);
                        r = RunCommand({"srec_info", Path("out"), ihex ? "-intel" : "-motorola"});
                        ASSERT_EQ(r.Status, 0) << r.Err;
                        // One range of data, the chip's addresses from the offset.
                        const size_t data = r.Out.find("Data:");
                        ASSERT_NE(data, std::string::npos) << r.Out;
                        uint64_t first = 0, last = 0;
                        // Skips the 5 characters of "Data:"; the extraction then passes over
                        // blanks and stops at the first character that is no hex digit. The end
                        // address is read in the same way, 3 characters on from the " - " that
                        // follows.
                        std::istringstream(r.Out.substr(data + 5)) >> std::hex >> first;
                        std::istringstream(r.Out.substr(r.Out.find(" - ", data) + 3)) >> std::hex >> last;
                        EXPECT_EQ(first, offset.Offset);
                        EXPECT_EQ(last, offset.Offset + layout.Size - 1);
                        // The first line break after "Data:" must also be the last character of
                        // the output. A hole in the data would add a second range on a line of its
                        // own.
                        EXPECT_EQ(r.Out.find('\n', data), r.Out.size() - 1) << r.Out;
                        // S-records always end on a start address, 0 unless given.
                        const bool told = r.Out.find("Execution Start Address: 00012345") != std::string::npos;
                        // Compared both ways: the address must be there when asked for and absent
                        // otherwise. The value is searched for, not just the label, because an
                        // S-record file has a start address in either case.
                        EXPECT_EQ(told, start) << r.Out;

                        std::vector<std::string> back = {"import", Path("out"), "--format", format, "--offset",
                                                         HexOf(offset.Offset), "-o", Path("image-back.bin")};
                        // Chip and place repeat those of the export so that the import picks out
                        // the same 2048 bytes. No --fill is passed, since the bytes outside the
                        // image are dropped.
                        if (*layout.Chip)
                            back.insert(back.end(), {"--chip", layout.Chip, "--place", "high"});
                        r = RunTool(back);
                        ASSERT_EQ(r.Status, 0) << r.Err;
                        EXPECT_EQ(ReadBytes(Path("image-back.bin")), image);
                    }
                }
            }
        }
    }
}

// Each case must exit with 2 and print exactly its message and the help line, so a change of
// wording in the tool has to be made here as well.
TEST_F(Programmer, RecordOptionsRefusedWhereTheyMeanNothing)
{
    WriteBytes(Path("image.bin"), std::vector<uint8_t>(2048, 0x5A));
    // The S-record limits follow from the one-byte count: 255 - 2 address bytes - 1 checksum =
    // 252, and 251 once 0x10000 needs a third address byte. Intel HEX counts data alone, hence
    // 255. For the overflow, 0xFFFFF801 + 2047 is 0x100000000, one past the last address.
    const struct {
        std::vector<std::string> Args;  // after export image.bin
        const char* Message;
    } cases[] = {
        {{"--format", "bin", "--offset", "0x100"},
         "--offset, --record-size et --start ne valent que pour ihex et srec"},
        {{"--format", "csv", "--record-size", "8"}, "--offset, --record-size et --start ne valent que pour ihex et srec"},
        {{"--format", "ihex", "--record-size", "0"}, "--record-size : de 1 à 255 octets par enregistrement, pas 0"},
        {{"--format", "srec", "--record-size", "253"},
         "--record-size : de 1 à 252 octets par enregistrement à ces adresses, pas 253"},
        {{"--format", "srec", "--record-size", "252", "--offset", "0x10000"},
         "--record-size : de 1 à 251 octets par enregistrement à ces adresses, pas 252"},
        {{"--format", "ihex", "--offset", "0xFFFFF801"},
         "--offset : 2048 octets à partir de 0xFFFFF801 dépassent la dernière adresse, 0xFFFFFFFF"},
        {{"--format", "ihex", "--offset", "12k"},
         "--offset : un nombre de 0 à 4294967295 (0xFFFFFFFF), en décimal ou en 0x hexadécimal, pas « 12k »"},
        {{"--format", "ihex", "--fill", "0"}, "--fill ne sert qu'avec --chip : c'est l'octet de la puce hors de l'image"},
        {{"--format", "ihex", "--chip", "2732", "--fill", "0"}, "--fill : avec --place all, l'image remplit toute la puce"},
        {{"--format", "ihex", "--chip", "2732", "--place", "low", "--fill", "256"},
         "--fill : un nombre de 0 à 255 (0xFF), en décimal ou en 0x hexadécimal, pas « 256 »"},
        {{"--format", "c", "--name", "2bad"}, "--name : un nom de C (lettres, chiffres et _, pas de chiffre en tête), pas « 2bad »"},
        {{"--format", "ihex", "--name", "x"}, "--name ne vaut que pour c"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"export", Path("image.bin")};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        SCOPED_TRACE(c.Message);
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Err, "zandrel-tool: " + std::string(c.Message) + "\nAide : zandrel-tool export --help\n");
    }
    // Checked once after all the cases: none of the refused exports may have left a file beside
    // the input.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"image.bin"});
}

// The image (or the chip) as srec_cat writes a C array of it, and ours as
// srec_cat would read the same bytes; a page's period alone as levels.
TEST_F(Programmer, CArraysOfTheImageBothWays)
{
    const std::vector<uint8_t> image = RandomBytes(2048, 29);
    WriteBytes(Path("image.bin"), image);
    ToolResult r = RunCommand({"srec_cat", Path("image.bin"), "-binary", "-o", Path("image.h"), "-C-Array", "rom"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"import", Path("image.h"), "-o", Path("back.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(Path("back.bin")), image);

    // A whole chip, the image at its top.
    std::vector<uint8_t> chip(2048, 0xFF);
    // Makes 4096 bytes with the image in the upper half. The lower half is all 0xFF, so an import
    // that took the wrong half could not match.
    chip.insert(chip.end(), image.begin(), image.end());
    WriteBytes(Path("chip.bin"), chip);
    r = RunCommand({"srec_cat", Path("chip.bin"), "-binary", "-o", Path("chip.h"), "-C-Array", "rom"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"import", Path("chip.h"), "--chip", "2732", "--place", "high", "-o", Path("back.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(Path("back.bin")), image);

    // Ours: the array srec_cat writes of the same bytes, but for its comment and companions.
    r = RunTool({"export", Path("chip.bin"), "--chip", "2732", "--place", "high", "-o", Path("ours.h")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The array is named eprom because the export it is compared with gets no --name and must come
    // up with that name itself.
    r = RunCommand({"srec_cat", Path("image.bin"), "-binary", "-o", Path("theirs.h"), "-C-Array", "eprom"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string theirs = Text(ReadBytes(Path("theirs.h")));
    // Cuts from the declaration through the closing "};" and its line break, 3 characters, leaving
    // out the comment before it and the constants srec_cat adds after it.
    const std::string array = theirs.substr(theirs.find("const unsigned char"), theirs.find("};\n") + 3 -
                                                                                    theirs.find("const unsigned char"));
    r = RunTool({"export", Path("image.bin"), "--format", "c"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    std::string ours = r.Out;
    // The tool states the array's size and srec_cat leaves the brackets empty, so the 6 characters
    // of "[2048]" are reduced to "[]" before the comparison. If the size were not written, replace
    // would throw instead of comparing.
    ours.replace(ours.find("[2048]"), 6, "[]");
    EXPECT_EQ(ours, array);

    // One page's period, its levels.
    r = RunTool({"export", Path("image.bin"), "--format", "c", "--page", "5", "--period", "16"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.substr(0, r.Out.find('\n')), "const unsigned char page5[16] =");
    WriteBytes(Path("page5.h"), std::vector<uint8_t>(r.Out.begin(), r.Out.end()));
    // The file holds only 16 levels, so the other 2032 bytes must come from --from. Levels put
    // back at any other place would overwrite random bytes and break the equality.
    r = RunTool({"import", Path("page5.h"), "--page", "5", "--period", "16", "--from", Path("image.bin"), "-o",
                 Path("again.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(Path("again.bin")), image);
}

// Single cycles as collections ship them: 16-bit samples with the guard
// point of interpolating players, bytes of levels as srec_cat writes any
// binary, several arrays to consecutive pages or the one named.
TEST_F(Programmer, CArraysOfCycles)
{
    std::string header = "/* one cycle, its first sample repeated last */\n#include <stdint.h>\n"
                         "const int16_t sine[257] = {\n";
    std::vector<int> values;
    // The modulo makes value 256 equal to value 0, which is the guard point. The amplitude of
    // 30000 stays within int16_t.
    for (int i = 0; i <= 256; ++i)
        values.push_back(static_cast<int>(std::lround(30000 * std::sin(2 * M_PI * (i % 256) / 256))));
    for (const int v : values)
        header += "    " + std::to_string(v) + ",\n";
    header += "};\n";
    WriteBytes(Path("sine.h"), std::vector<uint8_t>(header.begin(), header.end()));
    ToolResult r = RunTool({"import", Path("sine.h"), "--page", "3", "-o", Path("sine.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "zandrel-tool: " + Path("sine.h") +
                         ", tableau sine : 257 échantillons dont le dernier répète le premier : un cycle de 256\n");
    const tool::Samples samples = SamplesIn(Path("sine.bin"));
    // Stops at 256, so the guard point is not looked for in the page. Worked values: 0 gives 128,
    // the crest 30000 gives 128 + 117.19, so 245, and the trough -30000 gives 10.81, so 11.
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        // 128 + 128·v/32768, rounded: the 256 samples come in as they are.
        EXPECT_EQ(samples[static_cast<size_t>(3 * 256 + i)], std::clamp<long>(std::lround(128 + values[i] / 256.0), 0, 255));
    }

    // A cycle of 64 levels, written by srec_cat from their bytes.
    std::vector<uint8_t> levels(64);
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = static_cast<uint8_t>(i * 4);
    WriteBytes(Path("saw.raw"), levels);
    r = RunCommand({"srec_cat", Path("saw.raw"), "-binary", "-o", Path("saw.h"), "-C-Array", "saw"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"import", Path("saw.h"), "--page", "1", "--period", "64", "--from", Path("sine.bin"), "-o",
                 Path("both.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // No sample is repeated at the end of this array, so there is no guard point to report and
    // stderr stays empty.
    EXPECT_EQ(r.Err, "");
    const tool::Samples both = SamplesIn(Path("both.bin"));
    // A period shorter than the page sits at the page's end: page 1 starts at 256, and 64 levels
    // take its last quarter, from 256 + 192 = 448 to 511.
    EXPECT_TRUE(std::equal(levels.begin(), levels.end(), both.begin() + 256 + 192));
    // Page 3 was not imported this time; it has to come through unchanged from the file given to
    // --from.
    EXPECT_TRUE(std::equal(samples.begin() + 768, samples.begin() + 1024, both.begin() + 768));

    // Several arrays: a page each, or the one named.
    WriteBytes(Path("two.h"), std::vector<uint8_t>(header.begin(), header.end()));
    const std::string two = header + "const unsigned char flat[4] = {200, 200, 200, 200};\n";
    WriteBytes(Path("two.h"), std::vector<uint8_t>(two.begin(), two.end()));
    r = RunTool({"import", Path("two.h"), "--page", "6", "-o", Path("two.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    tool::Samples got = SamplesIn(Path("two.bin"));
    EXPECT_TRUE(std::equal(samples.begin() + 768, samples.begin() + 1024, got.begin() + 6 * 256));
    // The second array goes to the page after the first. Its cycle of 4 samples is repeated over
    // the whole page, hence 256 values of 200.
    EXPECT_EQ(std::count(got.begin() + 7 * 256, got.end(), 200), 256);
    r = RunTool({"import", Path("two.h"), "--array", "flat", "-o", Path("flat.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    got = SamplesIn(Path("flat.bin"));
    EXPECT_EQ(std::count(got.begin(), got.begin() + 256, 200), 256);
    // Without --page the chosen array lands on page 0, and without --from the other seven pages
    // are 0.
    EXPECT_EQ(std::count(got.begin() + 256, got.end(), 0), 7 * 256);

    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } refusals[] = {
        {{"--page", "7"}, "trop de tableaux : à partir de la page 7, les pages jusqu'à la 7 n'en prennent que 1 ; "
                          "--array NOM choisit le tableau"},
        {{"--array", "flta"}, Path("two.h") + " : aucun tableau « flta » (il y a : sine, flat) ; vouliez-vous dire flat ?"},
        {{"--frames", "0"}, "--frame-size, --frames, --channel, --cycles, --at, --pitch, --gain et --normalize ne "
                            "valent que pour l'audio : en c, chaque tableau est un cycle (--array NOM pour n'en lire "
                            "qu'un)"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.Message);
        std::vector<std::string> args = {"import", Path("two.h"), "-o", Path("refused.bin")};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        r = RunTool(args);
        EXPECT_EQ(r.Status, 2);
        // Only the first line is compared, so what follows the message on later lines is left open
        // here.
        EXPECT_EQ(r.Err.substr(0, r.Err.find('\n')), "zandrel-tool: " + c.Message);
    }
    // 40000 is above 32767, the largest int16_t. Columns count from 1: the brace is at 24, the 0
    // at 25 and the first digit of 40000 at 28.
    const std::string broken = "const int16_t wave[] = {0, 40000};\n";
    WriteBytes(Path("broken.h"), std::vector<uint8_t>(broken.begin(), broken.end()));
    r = RunTool({"import", Path("broken.h"), "-o", Path("refused.bin")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "zandrel-tool: " + Path("broken.h") +
                         ", ligne 1, colonne 28 : valeur 40000 hors de -32768…32767 (int16_t)\n");
    // Every refused import above was given this same output name, so one check at the end covers
    // them all.
    EXPECT_FALSE(std::filesystem::exists(Path("refused.bin")));
}

}  // namespace
