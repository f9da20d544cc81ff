// The binary as users run it: what it prints, its exit status, and the
// files it leaves.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <QImage>
#include <algorithm>
#include <random>
#include <tuple>

#include "image/image.h"
#include "image_files.h"
#include "plot/plot.h"
#include "run_tool.h"
#include "temp_folder.h"
#include "wav_bytes.h"

namespace {

// Bytes that look random but repeat from run to run. Tests that need two unlike images pass
// different seeds.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// Copies by length, not up to a zero byte, so binary files such as PNG can be compared as strings
// too.
std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Writes the characters as they are, with no newline added; that also makes it fit for a WAV held
// in a string.
void WriteText(const std::string& path, const std::string& text)
{
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// googletest builds a new fixture object for each test, so each test starts with a folder of its
// own and can reuse names such as image.bin without meeting another test's files.
class ToolCli : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder / name; }

    // The folder holds exactly these names afterwards: no temporary file.
    void ExpectOnly(std::vector<std::string> names) const
    {
        // A folder lists its names in no set order, so both lists are sorted before they are
        // compared. The names come in by value for that reason. An extra file fails the check just
        // as a missing one does.
        std::vector<std::string> have = folder.Names();
        std::sort(have.begin(), have.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(have, names);
    }

    TempFolder folder;
};

TEST_F(ToolCli, InfoOfAnErasedImage)
{
    WriteBytes(Path("erased.bin"), std::vector<uint8_t>(2048, 0xFF));
    const ToolResult r = RunTool({"info", Path("erased.bin")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(Contains(r.Out, "Taille : 2048 octets\n"));
    // 2048 bytes of 0xFF add up to 2048 * 255 = 522240, which is 0x7F800; the checksum shown is
    // the low 16 bits, F800.
    EXPECT_TRUE(Contains(r.Out, "Somme de contrôle : F800\n"));
    EXPECT_TRUE(Contains(r.Out, "CRC32 : 3F55D17F\n"));
    EXPECT_TRUE(Contains(r.Out, "Contenu : vierge\n"));
    // An erased byte stands for level 0, so the last page is listed with zeros and the word nulle.
    // The figures use the French decimal comma.
    EXPECT_TRUE(Contains(r.Out, "   7    0    0     0,00  nulle\n")) << r.Out;
}

TEST_F(ToolCli, InfoReadsShortFilesAsTheEditorAndRefusesLongOnes)
{
    // 8 bytes 0xFF then 0x7F: sample 1 of page 0 at level 1, the rest erased.
    std::vector<uint8_t> bytes(9, 0xFF);
    // One cleared bit is enough to make the image no longer blank.
    bytes[8] = 0x7F;
    WriteBytes(Path("short.bin"), bytes);
    ToolResult r = RunTool({"info", Path("short.bin")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "attention : " + Path("short.bin") + " fait 9 octets au lieu de 2048")) << r.Err;
    EXPECT_TRUE(Contains(r.Out, "Taille : 9 octets\n"));
    // The checksum covers the image after it is padded with 0xFF to 2048 bytes: F800 less the 0x80
    // cleared in byte 8 gives F780. The nine bytes alone would add up to 0x0877. The size line
    // still gives the file's own 9 bytes.
    EXPECT_TRUE(Contains(r.Out, "Somme de contrôle : F780\n"));
    EXPECT_TRUE(Contains(r.Out, "CRC32 : 42945D9A\n"));
    EXPECT_FALSE(Contains(r.Out, "vierge"));
    // The expected line ends right after 0,00, so this also checks that the word nulle is not put
    // on a page with a level of 1.
    EXPECT_TRUE(Contains(r.Out, "   0    0    1     0,00\n")) << r.Out;
    // French keeps 0 and 1 singular.
    for (const auto& [count, size] : {std::pair{0, "Taille : 0 octet\n"}, std::pair{1, "Taille : 1 octet\n"}}) {
        // Written over on each pass. An empty file and a file of one byte are both accepted as
        // short images.
        WriteBytes(Path("tiny.bin"), std::vector<uint8_t>(static_cast<size_t>(count), 0xFF));
        r = RunTool({"info", Path("tiny.bin")});
        EXPECT_TRUE(Contains(r.Out, size)) << r.Out;
    }

    // 2049 is the first length past the image's 2048 bytes. Nothing may reach standard output when
    // the file is refused, so that a script never takes half a report for an answer.
    WriteBytes(Path("long.bin"), std::vector<uint8_t>(2049, 0xFF));
    r = RunTool({"info", Path("long.bin")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(Contains(r.Err, Path("long.bin") + " : le contenu du fichier dépasse la taille de l'eprom")) << r.Err;

    // A missing file is named along with the reason, in French, and gives the same status 2 as a
    // file that is too long.
    r = RunTool({"info", Path("none.bin")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, Path("none.bin") + " : impossible d'ouvrir le fichier (fichier introuvable)"))
        << r.Err;
}

// Pins down the three exit statuses: 0 for identical, 1 for different and 2 for an error, so that
// a script can tell a bad chip from a comparison that did not take place.
TEST_F(ToolCli, CompareTellsIdenticalDifferentAndError)
{
    const std::vector<uint8_t> image = RandomBytes(2048, 3);
    std::vector<uint8_t> stuck = image;
    // Forces data line D3 to 1 in each byte, as a stuck line on a reader would. Bytes that had the
    // bit set already stay equal to the original.
    for (uint8_t& b : stuck)
        b |= 0x08;
    WriteBytes(Path("a.bin"), image);
    WriteBytes(Path("b.bin"), image);
    WriteBytes(Path("stuck.bin"), stuck);

    ToolResult r = RunTool({"compare", Path("a.bin"), Path("b.bin")});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "identique\n");

    // The verdict and the diagnosis first, then the first 20 differences
    // and how many more; --all lists them all.
    r = RunTool({"compare", Path("a.bin"), Path("stuck.bin")});
    EXPECT_EQ(r.Status, 1);
    // Only bytes whose bit 3 was 0 are changed by the |= above, so counting them in the original
    // gives the number of differences to expect.
    const size_t count = static_cast<size_t>(std::count_if(image.begin(), image.end(), [](uint8_t b) { return !(b & 8); }));
    // Cutting at the first line that starts with page leaves the count and the diagnosis, whatever
    // the differences listed below them are.
    EXPECT_EQ(r.Out.substr(0, r.Out.find("\npage ")), std::to_string(count) + " différences\nbit de donnée D3 collé à 1")
        << r.Out;
    EXPECT_TRUE(Contains(r.Out, "\n… et " + std::to_string(count - 20) + " autres\n")) << r.Out;
    // Two heading lines, 20 differences and the line that says how many more: 23 newlines.
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 2 + 20 + 1);
    const ToolResult all = RunTool({"compare", Path("a.bin"), Path("stuck.bin"), "--all"});
    EXPECT_EQ(all.Status, 1);
    // With --all there is no closing line, so the output has the two heading lines plus one line
    // for each difference.
    EXPECT_EQ(static_cast<size_t>(std::count(all.Out.begin(), all.Out.end(), '\n')), 2 + count);
    // Both outputs are cut where the short one says how many more there are. Up to that point
    // --all must print the very same text: it adds to the report and does not reorder it.
    EXPECT_EQ(all.Out.substr(0, r.Out.find("… et")), r.Out.substr(0, r.Out.find("… et")));

    // One level changed: its page, sample, levels, chip address and line.
    std::vector<uint8_t> one = image;
    // 0x208 is 2 * 256 + 8: byte 8 of page 2, the same place within its page as the byte
    // InfoReadsShortFilesAsTheEditorAndRefusesLongOnes clears in page 0.
    one[0x208] ^= 0x80;  // page 2, sample 1, level bit 0
    WriteBytes(Path("one.bin"), one);
    r = RunTool({"compare", Path("a.bin"), Path("one.bin")});
    EXPECT_EQ(r.Status, 1);
    const tool::Samples want = SamplesIn(Path("a.bin"));
    // Samples are indexed by page * 256 + sample. The flipped bit is bit 0 of the level, so the
    // level found must be level ^ 1, for example 201 where 200 was expected.
    const int level = want[2 * 256 + 1];
    // One flipped cell is named as what it is, not as a stuck line.
    EXPECT_EQ(r.Out, std::string("1 différence\naucune ligne collée ni inversée n'explique toutes les "
                                 "différences ; bits qui diffèrent par ligne de donnée : D7 : 1 bit lu à ") +
                         ((one[0x208] & 0x80) ? "1 au lieu de 0" : "0 au lieu de 1") + "\npage 2, échantillon 1 : attendu " +
                         std::to_string(level) + ", trouvé " + std::to_string(level ^ 1) + ", adresse 0x0208, bit D7\n");

    // A verdict that could not be written is an error, not a verdict.
    for (const char* other : {"b.bin", "stuck.bin"}) {
        // Writing to /dev/full fails as on a full disk. The shell gets the tool as $0 and the two
        // files as $1 and $2, and exec puts the tool in the shell's place, so the status seen is
        // the tool's own. Without the write error these two runs would end with 0 and 1; both must
        // give 2.
        r = RunCommand({"sh", "-c", "exec \"$0\" compare \"$1\" \"$2\" >/dev/full", ZANDREL_TOOL, Path("a.bin"),
                        Path(other)});
        EXPECT_EQ(r.Status, 2) << other;
        EXPECT_TRUE(Contains(r.Err, "sortie standard")) << r.Err;
    }

    // Errors on the second file name that file, and a file left out altogether is reported by the
    // name its argument has in the help, RELU.
    r = RunTool({"compare", Path("a.bin"), Path("missing.bin")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, Path("missing.bin")));
    r = RunTool({"compare", Path("a.bin")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, "RELU est obligatoire")) << r.Err;
}

// A whole 27C512 read back with one data line stuck: every copy differs
// in a thousand places, and the report still fits on one screen.
TEST_F(ToolCli, CompareOfAWholeChipFitsOnOneScreen)
{
    const std::vector<uint8_t> image = RandomBytes(2048, 5);
    WriteBytes(Path("a.bin"), image);
    std::vector<uint8_t> chip;
    // 32 copies of 2048 bytes make the 65536 bytes of a 27C512.
    for (int copy = 0; copy < 32; ++copy) {
        // Clearing bit 0 imitates data line D0 stuck at 0.
        for (const uint8_t b : image)
            chip.push_back(b & 0xFE);
    }
    WriteBytes(Path("chip.bin"), chip);
    // Bytes with bit 0 set are the ones that change, and the change is the same in each copy; the
    // whole chip therefore holds 32 times this count.
    const size_t each = static_cast<size_t>(std::count_if(image.begin(), image.end(), [](uint8_t b) { return b & 1; }));
    // No --place is given, so the image is expected in all 32 copies.
    const ToolResult r = RunTool({"compare", Path("a.bin"), Path("chip.bin"), "--chip", "27C512"});
    EXPECT_EQ(r.Status, 1);
    // Copies that differ in the same way are told of in one line, with their range and their
    // number, instead of in 32 lines. That is what keeps the heading at two lines here, as for a
    // single image.
    EXPECT_EQ(r.Out.substr(0, r.Out.find("\npage ")),
              std::to_string(32 * each) + " différences dans 32 copies sur 32\ncopies 0000–07FF à F800–FFFF (32) : " +
                  std::to_string(each) + " différences chacune ; bit de donnée D0 collé à 0")
        << r.Out;
    // The limit of 20 differences holds for the whole chip and not for each copy: two heading
    // lines, 20 differences and one closing line.
    EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 2 + 20 + 1);
    EXPECT_TRUE(Contains(r.Out, "\n… et " + std::to_string(32 * each - 20) + " autres\n")) << r.Out;
}

// -s answers by its exit status alone, as cmp -s does, for the cases where
// the two agree on what differs; a file that cannot be read still says so.
TEST_F(ToolCli, QuietCompareAnswersAsCmpDoes)
{
    const std::vector<uint8_t> image = RandomBytes(2048, 7);
    std::vector<uint8_t> other = image;
    // Flips bit 2 of a single byte, the smallest difference there is.
    other[100] ^= 4;
    WriteBytes(Path("a.bin"), image);
    WriteBytes(Path("same.bin"), image);
    WriteBytes(Path("other.bin"), other);
    std::vector<uint8_t> chip(image);
    // The image followed by the changed one: 4096 bytes, a 2732 whose first copy is right and
    // whose second is not.
    chip.insert(chip.end(), other.begin(), other.end());
    WriteBytes(Path("chip.bin"), chip);
    std::vector<uint8_t> twice(image);
    twice.insert(twice.end(), image.begin(), image.end());
    WriteBytes(Path("twice.bin"), twice);
    // cmp knows nothing of chips or copies. For a chip file the peer is therefore a 2048-byte file
    // that stands in the same relation to a.bin: same.bin when both copies match, other.bin when
    // one of them differs.
    const struct {
        const char* Name;
        std::vector<std::string> Tool;  // after "compare -s a.bin"
        std::string Peer;               // what cmp reads against a.bin
        int Status;
    } cases[] = {
        {"identical", {"same.bin"}, "same.bin", 0},
        {"one bit", {"other.bin"}, "other.bin", 1},
        {"missing", {"none.bin"}, "none.bin", 2},
        {"a folder", {"."}, ".", 2},
        {"every copy alike", {"twice.bin", "--chip", "2732"}, "same.bin", 0},
        {"the second copy differs", {"chip.bin", "--chip", "2732"}, "other.bin", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char* quiet : {"-s", "--quiet"}) {
            // The dot stands for the test's own folder, a path that exists but cannot be read as a
            // file.
            const auto file = [&](const std::string& name) { return name == "." ? folder.Path : Path(name); };
            std::vector<std::string> args = {"compare", quiet, Path("a.bin"), file(c.Tool[0])};
            // The first entry of c.Tool is the file, already turned into a path; what follows it
            // are options and goes in unchanged.
            args.insert(args.end(), c.Tool.begin() + 1, c.Tool.end());
            const ToolResult r = RunTool(args);
            const ToolResult cmp = RunCommand({"cmp", "-s", Path("a.bin"), file(c.Peer)});
            // The status in the table is checked against cmp itself first, so that a wrong row
            // shows up here and not as a fault of the tool.
            EXPECT_EQ(cmp.Status, c.Status);
            EXPECT_EQ(r.Status, cmp.Status) << r.Err;
            EXPECT_EQ(r.Out, "");
            // Standard error must hold something exactly when the status is 2: a difference is
            // silent, a failure to read is not.
            EXPECT_EQ(r.Err.empty(), c.Status != 2) << r.Err;
        }
    }
    // Nothing to write, so a full standard output changes nothing.
    const ToolResult r = RunCommand({"sh", "-c", "exec \"$0\" compare -s \"$1\" \"$2\" >/dev/full", ZANDREL_TOOL,
                                     Path("a.bin"), Path("other.bin")});
    // The same full device that turns a plain compare into an error leaves the verdict at 1 here.
    EXPECT_EQ(r.Status, 1) << r.Err;
    // Asking for silence and for the full list at once is refused, even though these two files are
    // identical.
    EXPECT_EQ(RunTool({"compare", "-s", "--all", Path("a.bin"), Path("same.bin")}).Status, 2);
}

// Takes an image through each exchange format and back without loss, then checks that the format
// can be left out when the file names tell it.
TEST_F(ToolCli, ExportAndImportGiveBackTheImage)
{
    const std::vector<uint8_t> image = RandomBytes(2048, 11);
    WriteBytes(Path("image.bin"), image);
    for (const char* format : {"ihex", "srec", "csv", "text"}) {
        SCOPED_TRACE(format);
        // The name ends in the format's own word, as in image.ihex. Both commands get --format as
        // well, so this part does not depend on the extension. The image.csv made here is used
        // again after the loop.
        const std::string exchanged = Path(std::string("image.") + format);
        ToolResult r = RunTool({"export", Path("image.bin"), "--format", format, "-o", exchanged});
        // An assertion, because the import that follows would have nothing valid to read if the
        // export had failed.
        ASSERT_EQ(r.Status, 0) << r.Err;
        r = RunTool({"import", exchanged, "--format", format, "-o", Path("back.bin")});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(ReadBytes(Path("back.bin")), image);
    }
    // csv to an image and back: the same text; the format from the names.
    const std::string csv = Text(ReadBytes(Path("image.csv")));
    // Neither this import nor the export after it has --format: .csv and .bin must be enough.
    ToolResult r = RunTool({"import", Path("image.csv"), "-o", Path("fromcsv.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    r = RunTool({"export", Path("fromcsv.bin"), "-o", Path("again.csv")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Comparing the text, and not just the image, shows that the csv writer always lays the same
    // image out in the same way.
    EXPECT_EQ(Text(ReadBytes(Path("again.csv"))), csv);
    // To stdout; one page.
    r = RunTool({"export", Path("image.bin"), "--format", "text", "--page", "7"});
    EXPECT_EQ(r.Status, 0);
    // Takes the last line of the csv, which is page 7. The search starts at size() - 2 to step
    // over the final newline: in "a\nb\n", of size 4, it starts at index 2, finds the newline at
    // index 1, and the + 1 leaves "b\n".
    std::string last = csv.substr(csv.rfind('\n', csv.size() - 2) + 1);
    // The text format differs from csv in its separator alone, so the csv line with spaces for
    // commas is the output to expect.
    std::replace(last.begin(), last.end(), ',', ' ');
    EXPECT_EQ(r.Out, last);
}

// The converter's default S-records from a binary end with a count and no
// end record; its data-only files have neither, and the user is warned.
TEST_F(ToolCli, ImportReadsTheConvertersFiles)
{
    const std::vector<uint8_t> image = RandomBytes(2048, 13);
    WriteBytes(Path("image.bin"), image);
    // Each row has the file name, the srec_cat options that shape it, and whether the import
    // should warn. The first row is spelled as a tuple to give the others their type.
    for (const auto& [name, options, warned] :
         {std::tuple{"chip.s19", std::vector<std::string>{"-motorola"}, false},
          {"chip.s28", {"-motorola", "--address-length=3", "-data-only"}, true},
          {"chip.hex", {"-intel", "-data-only"}, true}}) {
        SCOPED_TRACE(name);
        std::vector<std::string> command = {"srec_cat", Path("image.bin"), "-binary", "-o", Path(name)};
        command.insert(command.end(), options.begin(), options.end());
        // srec_cat has to be installed. Using another program's files keeps the import from being
        // tested only against what the tool itself writes.
        ASSERT_EQ(RunCommand(command).Status, 0);
        const ToolResult r = RunTool({"import", Path(name), "-o", Path("back.bin")});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(ReadBytes(Path("back.bin")), image);
        // A file with no end record may have been cut short, but its data can still be whole: the
        // import succeeds with status 0 and warns. The record the message names depends on the
        // family, the Intel one for .hex and S7, S8 or S9 for the others.
        if (warned)
            EXPECT_EQ(r.Err, "zandrel-tool: attention : " + Path(name) +
                                 " : pas d'enregistrement de fin (" +
                                 (Contains(name, "hex") ? ":00000001FF" : "S7, S8 ou S9") +
                                 ") : le fichier est lu tel quel, vérifiez qu'il est complet\n");
        else
            EXPECT_EQ(r.Err, "");
    }
}

// The system's reasons are given in French, even those a file tool rarely
// meets: a socket opened as a file, a closed standard output.
TEST_F(ToolCli, SystemErrorsInFrench)
{
    // Binding a UNIX socket to a path leaves a special file there. Opening it with open() fails
    // with ENXIO, an error that ordinary files do not give.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string where = Path("socket.csv");
    // sun_path is a small fixed array. The strict comparison leaves room for the final zero, which
    // is already there because address starts out zeroed. If the temporary folder's path were too
    // long, the test would stop here instead of copying past the array.
    ASSERT_LT(where.size(), sizeof address.sun_path);
    std::copy(where.begin(), where.end(), address.sun_path);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ToolResult r = RunTool({"import", where, "-o", Path("out.bin")});
    // Closed only after the tool has run. The name stays in the folder after the close and goes
    // away with the folder.
    close(sock);
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "zandrel-tool: " + where +
                         " : impossible d'ouvrir le fichier (périphérique ou adresse introuvable)\n");

    WriteBytes(Path("image.bin"), RandomBytes(2048, 8));
    // >&- starts the tool with no standard output at all, so its writes meet a closed descriptor.
    r = RunCommand({"sh", "-c", "exec \"$0\" export \"$1\" --format csv >&-", ZANDREL_TOOL, Path("image.bin")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, "(descripteur de fichier fermé ou invalide)")) << r.Err;
}

// Gives the low 16 bits as four upper-case digits, the way info prints a checksum: 0x7F800 becomes
// F800. The mask keeps the text to four digits, well inside the buffer.
std::string Hex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

// The 2 KB placed in a 2764 (8 KB), written whole by the tool and read by
// srec_cat, and read back by every command that takes --chip.
TEST_F(ToolCli, ChipsWrittenWholeAndReadBack)
{
    const std::vector<uint8_t> image = RandomBytes(2048, 17);
    WriteBytes(Path("image.bin"), image);
    // A 2764 holds four times the image, so it can start at 0, 2048, 4096 or 6144. The low place
    // uses the first of these, high the last and all the four of them; the text shown gives the
    // same ranges in hexadecimal.
    const struct {
        const char* place;
        std::vector<size_t> copies;  // where the image lies in the chip
        std::string shown;
    } cases[] = {
        {"low", {0}, "image à 0000–07FF"},
        {"high", {6144}, "image à 1800–1FFF"},
        {"all", {0, 2048, 4096, 6144}, "image à 0000–07FF, 0800–0FFF, 1000–17FF, 1800–1FFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        // The contents are built by hand, from erased bytes and plain copies, so that the tool's
        // output is compared with something it had no part in.
        std::vector<uint8_t> chip(8192, 0xFF);
        for (const size_t first : c.copies)
            std::copy(image.begin(), image.end(), chip.begin() + static_cast<long>(first));
        const std::vector<std::string> where = {"--chip", "27C64", "--place", c.place};
        // Adds the chip and the place to the arguments, so that each command in this pass is told
        // of the same layout.
        auto tool = [&](std::vector<std::string> args) {
            args.insert(args.end(), where.begin(), where.end());
            return RunTool(args);
        };

        ToolResult r = tool({"export", Path("image.bin"), "-o", Path("chip.hex")});
        ASSERT_EQ(r.Status, 0) << r.Err;
        // srec_cat turns the HEX file back into bytes. Its output starts at the lowest address
        // present, so matching the whole chip also shows that the erased bytes were written out
        // and not skipped.
        r = RunCommand({"srec_cat", Path("chip.hex"), "-intel", "-o", Path("srec.bin"), "-binary"});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(ReadBytes(Path("srec.bin")), chip);
        // The format's name is given in capitals on purpose: its case must not matter.
        r = tool({"export", Path("image.bin"), "--format", "BIN", "-o", Path("chip.bin")});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(ReadBytes(Path("chip.bin")), chip);
        r = tool({"export", Path("image.bin"), "-o", Path("chip.s19")});
        ASSERT_EQ(r.Status, 0) << r.Err;

        // The sum runs over the whole chip, erased bytes included. At most it is 8192 * 255 =
        // 2088960, so it cannot overflow, and Hex4 keeps the low 16 bits as the tool does.
        unsigned sum = 0;
        for (const uint8_t b : chip)
            sum += b;
        r = tool({"info", Path("chip.bin")});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        EXPECT_TRUE(Contains(r.Out, "Taille : 8192 octets\nPuce : 2764 (8192 octets), " + c.shown +
                                        "\nSomme de contrôle de la puce : " + Hex4(sum) + "\n"))
            << r.Out;
        // The image alone, as the editor saved it, gives the chip's sum too.
        r = tool({"info", Path("image.bin")});
        // Only the size line differs from the previous report: the file has 2048 bytes, but the
        // sum is that of the chip as it would be programmed at this place.
        EXPECT_TRUE(Contains(r.Out, "Taille : 2048 octets\nPuce : 2764 (8192 octets), " + c.shown +
                                        "\nSomme de contrôle de la puce : " + Hex4(sum) + "\n"))
            << r.Out;

        for (const char* file : {"chip.bin", "chip.hex", "chip.s19", "srec.bin"}) {
            SCOPED_TRACE(file);
            // Removed first, so that a back.bin left by an earlier pass cannot pass for the result
            // of this import.
            std::filesystem::remove(Path("back.bin"));
            r = tool({"import", Path(file), "-o", Path("back.bin")});
            ASSERT_EQ(r.Status, 0) << r.Err;
            EXPECT_EQ(r.Err, "");
            EXPECT_EQ(ReadBytes(Path("back.bin")), image);
            // chip.bin is compared as the tool wrote it. For the three other names the file
            // compared is srec.bin, the bytes srec_cat decoded from the HEX file.
            r = tool({"compare", Path("image.bin"), Path(file == std::string("chip.bin") ? "chip.bin" : "srec.bin")});
            EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
        }
        // plot has to take the chip options too. The status is what counts here;
        // GenerateTransformAndPlot looks at the picture.
        r = tool({"plot", Path("chip.bin"), "-o", Path("chip.png")});
        EXPECT_EQ(r.Status, 0) << r.Err;
    }

    // Without --chip a chip's file is refused, with the --chip that reads it.
    WriteBytes(Path("2732.bin"), std::vector<uint8_t>(4096, 0xFF));
    // chip.bin is the 8192-byte file the last pass above left behind, and 2732.bin holds nothing
    // but erased bytes. The hint comes from the file's length, not from what is in it.
    for (const auto& [file, chip] : {std::pair{"chip.bin", "2764"}, {"2732.bin", "2732"}}) {
        const ToolResult r = RunTool({"info", Path(file)});
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Err, "zandrel-tool: " + Path(file) +
                             " : le contenu du fichier dépasse la taille de l'eprom (plus de 2048 octets) ; ses " +
                             std::to_string(std::string(chip) == "2764" ? 8192 : 4096) + " octets sont ceux d'une " +
                             chip + " : lisez-le avec --chip " + chip + "\n");
    }
    // A chip was named, but too small a one. The limit in the message is then the 2732's 4096
    // bytes instead of the eprom's 2048, and the advice still names the chip that fits the file.
    ToolResult r = RunTool({"info", Path("chip.bin"), "--chip", "2732"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, " : le contenu du fichier dépasse la taille de la 2732 (plus de 4096 octets) ; ses "
                                "8192 octets sont ceux d'une 2764")) << r.Err;
    // HEX records carry addresses, so here it is an address beyond 07FF that is refused and not a
    // file length. No particular chip is named in the advice, just --chip.
    r = RunTool({"import", Path("chip.hex"), "-o", Path("back.bin")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, "hors de l'eprom (0000–07FF) ; une puce plus grande se lit avec --chip")) << r.Err;
    // A short chip file is read padded, and the user told.
    r = RunTool({"info", Path("2732.bin"), "--chip", "2764", "--place", "low"});
    // The erased file has half the bytes of a 2764. It is accepted with a warning, as a short
    // image is without a chip.
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "attention : " + Path("2732.bin") + " fait 4096 octets au lieu de 8192")) << r.Err;
}

// The larger parts by the names their markings give, and any other by its
// size: written whole, read back by srec_cat and by the tool.
TEST_F(ToolCli, LargerChipsByTheirMarkingOrTheirSize)
{
    const std::vector<uint8_t> image = RandomBytes(2048, 43);
    WriteBytes(Path("image.bin"), image);
    // Two markings with maker, speed and package, one of them in lower case, and one bare size
    // that no named part has. What info shows is the table's name for the first two and only the
    // number of bytes for the third.
    const struct {
        std::vector<std::string> chip;
        size_t size;
        std::string shown;
    } cases[] = {
        {{"--chip", "AM27C010-150DC"}, 131072, "Puce : 27C010 (131072 octets)"},
        {{"--chip", "at28c256-15pu"}, 32768, "Puce : 28C256 (32768 octets)"},
        {{"--size", "1048576"}, 1048576, "Puce : 1048576 octets"},
    };
    for (const auto& c : cases) {
        // The second word is the marking or the size, which tells the cases apart in a failure.
        SCOPED_TRACE(c.chip[1]);
        // Each command gets the case's chip and --place high, so the image is looked for at the
        // chip's very end.
        auto tool = [&](std::vector<std::string> args) {
            args.insert(args.end(), c.chip.begin(), c.chip.end());
            args.insert(args.end(), {"--place", "high"});
            return RunTool(args);
        };
        ToolResult r = tool({"export", Path("image.bin"), "-o", Path("chip.hex")});
        ASSERT_EQ(r.Status, 0) << r.Err;
        ASSERT_EQ(RunCommand({"srec_cat", Path("chip.hex"), "-intel", "-o", Path("chip.bin"), "-binary"}).Status, 0);
        std::vector<uint8_t> chip(c.size, 0xFF);
        // The high place is the last 2048 bytes whatever the size: from 0x1F800 in the chip of
        // 131072 bytes. Addresses above 0xFFFF also make the HEX writer use extended addresses,
        // which srec_cat must then follow.
        std::copy(image.begin(), image.end(), chip.end() - 2048);
        EXPECT_EQ(ReadBytes(Path("chip.bin")), chip);
        r = tool({"info", Path("chip.bin")});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_TRUE(Contains(r.Out, c.shown + ", image à ")) << r.Out;
        // The raw file comes from srec_cat and the HEX file from the tool, so compare is tried on
        // both.
        for (const char* file : {"chip.bin", "chip.hex"}) {
            r = tool({"compare", Path("image.bin"), Path(file)});
            EXPECT_EQ(r.Status, 0) << r.Out << r.Err;
            EXPECT_EQ(r.Out, "identique\n");
        }
    }
    // Without a chip, a file of a size no part of the table has is read
    // with --size.
    ToolResult r = RunTool({"info", Path("chip.bin")});
    // chip.bin is still the file of 1048576 bytes from the last case. No name in the table has
    // that size, so the advice turns to --size.
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, "; ses 1048576 octets sont ceux d'une puce de 1048576 octets : lisez-le avec --size "
                                "1048576\n")) << r.Err;
    // The messages are checked by their endings. A name close to a known one gets a suggestion,
    // 27C265 leading to 27256, while 6502 is close to none and gets just the way out by --size.
    // Sizes are plain byte counts: 3000 is no power of two, and 8k is not read as 8192.
    const struct {
        std::vector<std::string> options;
        std::string message;
    } refusals[] = {
        {{"--chip", "27C265"}, "--chip : 2716, 2816 (28C16), 2732, 2764, 28C64, 27128, 27256, 28C256, 27512, 27C010 "
                               "(27C1001), 27C020 (27C2001) ou 27C040 (27C4001), pas « 27C265 » ; vouliez-vous dire "
                               "27256 ? Toute autre puce : --size OCTETS\n"},
        {{"--chip", "6502"}, "pas « 6502 » ; toute autre puce : --size OCTETS\n"},
        {{"--size", "3000"}, "--size : une puissance de deux de 2048 à 16777216 octets, pas « 3000 »\n"},
        {{"--size", "8k"}, "--size : une puissance de deux de 2048 à 16777216 octets, pas « 8k »\n"},
        {{"--chip", "2764", "--size", "8192"}, "--chip et --size s'excluent\n"},
        {{"--place", "high"}, "--place ne sert qu'avec --chip ou --size\n"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.options[1]);
        std::vector<std::string> args = {"info", Path("image.bin")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // image.bin is a valid image in each of these runs, so the refusal can only come from the
        // options.
        r = RunTool(args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_TRUE(Contains(r.Err, c.message)) << r.Err;
    }
}

// A chip with the image in every copy: each copy must match to be read,
// and compare tells which copy differs.
TEST_F(ToolCli, EveryCopyOfTheImageChecked)
{
    const std::vector<uint8_t> image = RandomBytes(2048, 19);
    WriteBytes(Path("image.bin"), image);
    std::vector<uint8_t> chip;
    for (int copy = 0; copy < 2; ++copy)
        chip.insert(chip.end(), image.begin(), image.end());
    // The address in the chip is 2048 + 0x208 = 0x0A08, the one the messages below must give,
    // while page and sample are counted within the copy.
    chip[2048 + 0x208] ^= 0x80;  // page 2, sample 1 of the second copy
    WriteBytes(Path("read.bin"), chip);

    ToolResult r = RunTool({"compare", Path("image.bin"), Path("read.bin"), "--chip", "2732"});
    EXPECT_EQ(r.Status, 1) << r.Err;
    // The expected level is read from the untouched image; the level found differs from it in bit
    // 0 alone.
    const int level = SamplesIn(Path("image.bin"))[2 * 256 + 1];
    // The condition looks at the original byte, not at the changed one as in
    // CompareTellsIdenticalDifferentAndError, so the two texts stand in the opposite order: a bit
    // that was 1 is now read as 0.
    EXPECT_EQ(r.Out, "1 différence dans 1 copie sur 2\ncopie 0000–07FF : identique\ncopie 0800–0FFF : 1 différence ; "
                     "aucune ligne collée ni inversée n'explique toutes les différences ; bits qui diffèrent par ligne "
                     "de donnée : D7 : 1 bit lu à " +
                         std::string((image[0x208] & 0x80) ? "0 au lieu de 1" : "1 au lieu de 0") +
                         "\npage 2, échantillon 1 : attendu " + std::to_string(level) + ", trouvé " +
                         std::to_string(level ^ 1) + ", adresse 0x0A08, bit D7\n");
    // The low copy alone is what the board reads with A11 at 0.
    r = RunTool({"compare", Path("image.bin"), Path("read.bin"), "--chip", "2732", "--place", "low"});
    // With --place low the second copy is no longer part of the comparison, so the verdict is
    // identical. Its bytes are not erased, though, and the warning counts them.
    EXPECT_EQ(r.Status, 0) << r.Out;
    // Random data may hold 0xFF by chance, so the bytes that are not erased are counted and not
    // taken to be 2048.
    const long unerased = std::count_if(chip.begin() + 2048, chip.end(), [](uint8_t b) { return b != 0xFF; });
    EXPECT_TRUE(Contains(r.Err, "attention : " + Path("read.bin") + " : " + std::to_string(unerased) +
                                    " octets hors de l'image (0000–07FF) ne sont pas effacés"))
        << r.Err;

    // With a chip and no place, both copies must agree before an image can be read. compare could
    // report on each copy; info has to settle on one image, so it refuses and points to --place.
    r = RunTool({"info", Path("read.bin"), "--chip", "2732"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "zandrel-tool: " + Path("read.bin") +
                         " : les copies 0000–07FF et 0800–0FFF de la 2732 diffèrent, d'abord à l'adresse 0x0A08 : "
                         "précisez --place low ou high\n");
    r = RunTool({"import", Path("read.bin"), "--chip", "2732", "--format", "bin", "-o", Path("out.bin")});
    EXPECT_EQ(r.Status, 2);
    // The refused import must leave neither out.bin nor a temporary file.
    ExpectOnly({"image.bin", "read.bin"});
}

// The audio and spectral subcommands, transform and generate read a whole
// chip as info and compare do: from a chip srec_cat made, the same result
// as from the image alone (an image written stays the 2048 bytes); without
// --chip, the refusal that names it, and nothing written.
TEST_F(ToolCli, EveryCommandThatReadsAnImageTakesTheWholeChip)
{
    WriteBytes(Path("image.bin"), RandomBytes(2048, 29));
    // 256 samples make one page's worth, so the WAV can be imported into a single page.
    std::vector<int16_t> cycle(256);
    std::mt19937 random(31);
    for (int16_t& s : cycle)
        s = static_cast<int16_t>(random());
    // The WAV is binary but comes as a string; WriteText copies it byte for byte, zeros included.
    WriteText(Path("cycle.wav"), Pcm16Wav(cycle));
    // The first chip has the image at 0x1800, the last 2 KB of 0x2000, with the rest filled with
    // 0xFF. The second has it twice, at 0 and at 0x800, which is the all layout of a 2732.
    const struct {
        const char* chip;
        const char* place;
        std::vector<std::string> srec;  // srec_cat's inputs and filters
        std::string hint;               // without --chip
    } chips[] = {
        {"27C64", "high", {Path("image.bin"), "-binary", "-offset", "0x1800", "-fill", "0xFF", "0", "0x2000"},
         "ses 8192 octets sont ceux d'une 2764 : lisez-le avec --chip 2764\n"},
        {"2732", "all", {Path("image.bin"), "-binary", Path("image.bin"), "-binary", "-offset", "0x800"},
         "ses 4096 octets sont ceux d'une 2732 : lisez-le avec --chip 2732\n"},
    };
    // IMAGE is the file read, OUT the output; none: standard output.
    const std::vector<std::string> commands[] = {
        {"export", "IMAGE", "--format", "wav", "-o", "OUT"},
        {"render", "IMAGE", "--page", "1", "--freq", "440", "--seconds", "0.01", "-o", "OUT"},
        {"play", "IMAGE", "--page", "1", "--freq", "440", "--seconds", "0.01", "--device", "null"},
        {"spectrum", "IMAGE", "--page", "1"},
        {"transform", "IMAGE", "lowpass", "3", "--page", "1", "-o", "OUT"},
        {"transform", "IMAGE", "invert", "--page", "1", "-o", "OUT"},
        {"morph", "IMAGE", "--from-page", "0", "--to-page", "3", "-o", "OUT"},
        {"plot", "IMAGE", "--spectrum", "--page", "1", "-o", "OUT"},
        {"import", Path("cycle.wav"), "--page", "2", "--from", "IMAGE", "-o", "OUT"},
        {"generate", "--page", "2", "--shape", "saw", "--from", "IMAGE", "-o", "OUT"},
        {"generate", "--page", "2", "--expr", "sin(x)", "--from", "IMAGE", "-o", "OUT"},
    };
    for (const auto& c : chips) {
        SCOPED_TRACE(c.chip);
        std::vector<std::string> srec = {"srec_cat"};
        srec.insert(srec.end(), c.srec.begin(), c.srec.end());
        srec.insert(srec.end(), {"-o", Path("chip.bin"), "-binary"});
        ASSERT_EQ(RunCommand(srec).Status, 0);
        for (const std::vector<std::string>& command : commands) {
            // Three words of the command go into the trace, so an entry in the list above needs at
            // least three.
            SCOPED_TRACE(command[0] + " " + command[1] + " " + command[2]);
            // plot takes its picture format from the extension, hence .png. The other commands
            // here either name their format or write an image.
            const std::string out =
                Path(command[0] == "plot" ? "out.png" : command[0] == "render" ? "out.wav" : "out.bin");
            // What it gives from `image`, its status and stderr first.
            auto run = [&](const std::string& image, std::vector<std::string> chip) {
                // The file's existence decides below which output is compared, so one left by an
                // earlier run would be taken for this run's result.
                std::filesystem::remove(out);
                std::vector<std::string> args;
                // Replaces the two placeholders wherever they stand in the command: for import and
                // generate, IMAGE is the value of --from and not the first file.
                for (const std::string& arg : command)
                    args.push_back(arg == "IMAGE" ? image : arg == "OUT" ? out : arg);
                args.insert(args.end(), chip.begin(), chip.end());
                const ToolResult r = RunTool(args);
                // Commands with an output file are judged by that file, the others by standard
                // output. Keeping the status and the messages in the same tuple lets one
                // comparison cover the three.
                return std::tuple{r.Status, r.Err, std::filesystem::exists(out) ? Text(ReadBytes(out)) : r.Out};
            };
            const auto alone = run(Path("image.bin"), {});
            ASSERT_EQ(std::get<0>(alone), 0) << std::get<1>(alone);
            // The whole tuple must be equal, so a warning printed for the chip but not for the
            // image alone would fail as well.
            EXPECT_EQ(run(Path("chip.bin"), {"--chip", c.chip, "--place", c.place}), alone);
            // The same file without --chip must be refused by each command with one and the same
            // message, and no output file may appear.
            const auto refused = run(Path("chip.bin"), {});
            EXPECT_EQ(std::get<0>(refused), 2);
            EXPECT_EQ(std::get<1>(refused), "zandrel-tool: " + Path("chip.bin") +
                                                " : le contenu du fichier dépasse la taille de l'eprom (plus de 2048 "
                                                "octets) ; " + c.hint);
            EXPECT_FALSE(std::filesystem::exists(out));
        }
    }
}

// Every subcommand that reads an image reads it from every format the tool
// writes (the programmers' ones made by srec_cat), told by the extension,
// else by the content (a file without a telling name, standard input),
// and gives what it gives from the image itself.
TEST_F(ToolCli, EveryCommandReadsEveryFormat)
{
    WriteBytes(Path("image.bin"), RandomBytes(2048, 37));
    // The HEX file, the S-records and the C array come from srec_cat; the csv, text and WAV files
    // below are the tool's own exports.
    for (const auto& [name, format] : {std::pair{"image.hex", "-intel"}, {"image.s19", "-motorola"}})
        ASSERT_EQ(RunCommand({"srec_cat", Path("image.bin"), "-binary", "-o", Path(name), format}).Status, 0);
    // rom is the name srec_cat gives the array in the C source.
    ASSERT_EQ(RunCommand({"srec_cat", Path("image.bin"), "-binary", "-o", Path("image.h"), "-C-Array", "rom"}).Status, 0);
    for (const char* name : {"image.csv", "image.txt", "image.wav"})
        ASSERT_EQ(RunTool({"export", Path("image.bin"), "-o", Path(name)}).Status, 0);
    // IMAGE is the file read, OUT the output; none: standard output.
    const std::vector<std::string> commands[] = {
        {"info", "IMAGE"},
        {"compare", Path("image.bin"), "IMAGE"},
        {"compare", "IMAGE", Path("image.bin")},
        {"export", "IMAGE", "--format", "bin", "-o", "OUT"},
        {"export", "IMAGE", "--format", "csv", "--page", "3"},
        {"plot", "IMAGE", "--all", "-o", "OUT"},
        {"transform", "IMAGE", "invert", "--page", "1", "-o", "OUT"},
        {"spectrum", "IMAGE", "--page", "1"},
        {"morph", "IMAGE", "--from-page", "0", "--to-page", "3", "-o", "OUT"},
        {"render", "IMAGE", "--page", "1", "--freq", "440", "--seconds", "0.01", "-o", "OUT"},
        {"play", "IMAGE", "--page", "1", "--freq", "440", "--seconds", "0.01", "--device", "null"},
    };
    // Status, stderr and output, without info's first lines (the file's
    // name and size).
    auto run = [&](const std::vector<std::string>& command, const std::string& image, bool fromStandardInput) {
        // The name depends on the command, as in EveryCommandThatReadsAnImageTakesTheWholeChip:
        // the extension has to suit what is written.
        const std::string out =
            Path(command[0] == "plot" ? "out.png" : command[0] == "render" ? "out.wav" : "out.bin");
        std::filesystem::remove(out);
        // The script's first argument is a file to use as standard input, or an empty one for
        // none. shift drops it, and "$@" is then the tool with its arguments. The sh before it
        // only fills $0. Both branches use exec, so the status is the tool's.
        std::vector<std::string> args = {"sh", "-c", "f=$1; shift; if [ -n \"$f\" ]; then exec \"$@\" <\"$f\"; fi; exec \"$@\"",
                                         "sh", fromStandardInput ? image : "", ZANDREL_TOOL};
        // With standard input the tool is given a dash for IMAGE, and the shell opens the file for
        // it; otherwise the path goes in as it is.
        for (const std::string& arg : command)
            args.push_back(arg == "IMAGE" ? (fromStandardInput ? "-" : image) : arg == "OUT" ? out : arg);
        const ToolResult r = RunCommand(args);
        std::string output = std::filesystem::exists(out) ? Text(ReadBytes(out)) : r.Out;
        // The inner find gives the end of the first line, the outer one the end of the second, and
        // + 1 starts after it. For "a\nb\nc" the two are at 1 and 3, and "c" is left.
        if (command[0] == "info")
            output = output.substr(output.find('\n', output.find('\n') + 1) + 1);
        return std::tuple{r.Status, r.Err, output};
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        // The binary image gives the reference for each command. The assertion stops the test if
        // that run fails, since other runs failing in the same way would then look right.
        const auto alone = run(command, Path("image.bin"), false);
        ASSERT_EQ(std::get<0>(alone), 0) << std::get<1>(alone);
        for (const char* name : {"image.hex", "image.s19", "image.h", "image.csv", "image.txt", "image.wav"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(run(command, Path(name), false), alone);
            // The copy has no extension, so the format must be found from the content.
            std::filesystem::copy_file(Path(name), Path("unnamed"));
            EXPECT_EQ(run(command, Path("unnamed"), false), alone);
            // copy_file throws when its target exists, so the copy has to go before the next
            // format.
            std::filesystem::remove(Path("unnamed"));
            // compare takes two files, and its reading from a dash is covered by
            // StandardInputAndOutput.
            if (command[0] != "compare") {
                EXPECT_EQ(run(command, Path(name), true), alone);
            }
        }
    }
}

// HEX records are never taken for the bytes of an image: in a file whose
// extension says bin they are refused with the --format that reads them.
TEST_F(ToolCli, RecordsInABinFileAreRefusedWithTheFormatThatReadsThem)
{
    WriteBytes(Path("image.bin"), RandomBytes(2048, 41));
    // Writes Intel HEX text under a name that ends in .bin, as a programmer's software might.
    ASSERT_EQ(RunCommand({"srec_cat", Path("image.bin"), "-binary", "-o", Path("readback.bin"), "-intel"}).Status, 0);
    // Name and content disagree, and the tool picks neither: the message offers both ways to go
    // on.
    ToolResult r = RunTool({"compare", Path("image.bin"), Path("readback.bin")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "zandrel-tool: " + Path("readback.bin") +
                         " : l'extension dit bin, le contenu ihex : précisez-le avec --format ihex, ou --format bin "
                         "pour ses octets tels quels\n");
    // --format applies to the second file, the one read back, and settles the matter for it.
    r = RunTool({"compare", Path("image.bin"), Path("readback.bin"), "--format", "ihex"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "identique\n");
    // The expected image has no --format: its extension tells.
    r = RunTool({"compare", Path("readback.bin"), Path("image.bin")});
    // Here the records are in the first file, which --format does not reach, so the advice is to
    // change the extension.
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, "précisez-le avec l'extension .hex\n")) << r.Err;
    // Taken as raw bytes, the HEX text is too long for an image: two digits for each of 2048 bytes
    // make over 4096 characters.
    r = RunTool({"info", Path("readback.bin"), "--format", "bin"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, "dépasse la taille de l'eprom")) << r.Err;
    // A mistyped format is answered with the list and the nearest name, even though image.bin
    // could be read without any option.
    r = RunTool({"info", Path("image.bin"), "--format", "ihx"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Err, "zandrel-tool: format inconnu « ihx » : csv, text, ihex, srec, bin, c, wav, aiff ou flac ; "
                     "vouliez-vous dire ihex ?\nAide : zandrel-tool info --help\n");
}

// "-" is standard input wherever a file is read, standard output wherever
// one is written; binary bytes are refused on a terminal.
TEST_F(ToolCli, StandardInputAndOutput)
{
    const std::vector<uint8_t> image = RandomBytes(2048, 23);
    WriteBytes(Path("image.bin"), image);
    // Runs a line of shell with the tool and the folder as arguments, so that neither path has to
    // be quoted inside the line.
    auto shell = [&](const std::string& line) {
        return RunCommand({"sh", "-c", line, ZANDREL_TOOL, folder.Path});
    };
    // $0 is the tool, $1 the folder.
    ToolResult r = shell("cd \"$1\" && \"$0\" export image.bin --format csv | \"$0\" import - --format CSV -o - >back.bin");
    // The status of a pipeline is that of its last command, here the import. A failed export would
    // show up as an import with bad input or as different bytes below.
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(Path("back.bin")), image);
    r = shell("cd \"$1\" && \"$0\" info - <image.bin");
    EXPECT_EQ(r.Status, 0) << r.Err;
    // A dash has no file name to show, so the report says entrée standard.
    EXPECT_TRUE(Contains(r.Out, "Fichier : entrée standard\nTaille : 2048 octets\n")) << r.Out;
    r = shell("cd \"$1\" && \"$0\" compare image.bin - <back.bin");
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "identique\n");
    // Both sides of the pipe use a dash: generate writes the image to standard output, and plot
    // reads it and writes its picture there. head keeps the 8 bytes of the PNG signature, so the
    // binary picture never enters the comparison.
    r = shell("cd \"$1\" && \"$0\" generate -o - --page 0 --shape saw | \"$0\" plot - -o - | head -c 8");
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "\x89PNG\r\n\x1A\n");
    // Too long, it is refused as a file is, with the --chip that reads it.
    for (const auto& [line, refusal] : {
             // Each line sends zeros of a chosen length. 2049 and 65537 are one byte over the
             // limit and match no chip, so no advice follows; 8192 is the length of a 2764 and
             // gets some, even when a 2732 was named.
             std::pair{"head -c 2049 /dev/zero | \"$0\" info -", "de l'eprom (plus de 2048 octets)"},
             {"head -c 8192 /dev/zero | \"$0\" info -",
              "de l'eprom (plus de 2048 octets) ; ses 8192 octets sont ceux d'une 2764 : lisez-le avec --chip 2764"},
             {"head -c 8192 /dev/zero | \"$0\" spectrum - --page 0 --chip 2732",
              "de la 2732 (plus de 4096 octets) ; ses 8192 octets sont ceux d'une 2764 : lisez-le avec --chip 2764"},
             {"head -c 65537 /dev/zero | \"$0\" info - --chip 27512", "de la 27512 (plus de 65536 octets)"},
         }) {
        r = shell(line);
        EXPECT_EQ(r.Status, 2);
        // The whole message is compared, so the advice must be absent where the row gives none.
        EXPECT_EQ(r.Err, std::string("zandrel-tool: entrée standard : le contenu du fichier dépasse la taille ") +
                             refusal + "\n");
    }
    r = shell("cd \"$1\" && printf '1,2\\n' | \"$0\" import - --format csv -o out.bin");
    // Two values are not a page of 256. The error gives a line number in standard input just as it
    // would in a file.
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, "zandrel-tool: entrée standard, ligne 1 : page 0 incomplète : 2 valeurs sur 256"))
        << r.Err;

    // On a terminal, as script gives one, text comes out and binary is refused.
    for (const auto& [line, refused] :
         {std::pair{"export image.bin --format bin", true}, {"export image.bin --format text", false},
          {"generate -o - --page 0 --shape saw", true}, {"plot image.bin -o -", true},
          {"import image.bin --format bin -o -", true}, {"export image.bin --format wav", true},
          {"generate -o - --page 0 --expr 'sin(x)'", true}, {"transform image.bin lowpass 3 --page 0 -o -", true},
          {"morph image.bin --from-page 0 --to-page 2 -o -", true}, {"plot image.bin --spectrum -o -", true},
          {"render image.bin --page 0 --freq 440 --seconds 0.01 -o -", true}, {"spectrum image.bin --page 0", false}}) {
        SCOPED_TRACE(line);
        // script runs the command on a terminal of its own; -e passes on the command's status, -q
        // drops script's own messages, and /dev/null takes the record it would keep. Standard
        // output and standard error share that terminal, which is why the refusal is looked for in
        // r.Out.
        r = RunCommand({"script", "-qec", std::string("cd ") + folder.Path + " && " + ZANDREL_TOOL + " " + line,
                        "/dev/null"});
        EXPECT_EQ(r.Status, refused ? 2 : 0) << r.Out;
        // Checked both ways: the message must appear for binary output and must not for text.
        EXPECT_EQ(Contains(r.Out, "la sortie standard est un terminal : un fichier binaire ne s'y écrit pas"), refused)
            << r.Out;
    }
}

TEST_F(ToolCli, ImportOfOnePageKeepsTheOthers)
{
    std::string page;
    // Writes the levels 255 down to 0, with a new line after each 16 values. A page may thus run
    // over 16 lines of csv.
    for (int i = 0; i < 256; ++i)
        page += std::to_string(255 - i) + (i % 16 == 15 ? "\n" : ",");
    WriteText(Path("page.csv"), page);
    const std::vector<uint8_t> base = RandomBytes(2048, 5);
    WriteBytes(Path("base.bin"), base);
    const ToolResult r = RunTool({"import", Path("page.csv"), "--page", "4", "--from", Path("base.bin"), "-o", Path("out.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const tool::Samples samples = SamplesIn(Path("out.bin"));
    const tool::Samples before = SamplesIn(Path("base.bin"));
    for (int i = 0; i < 2048; ++i) {
        const int p = i / 256;
        // In page 4 the level is 255 less the position: index 1027 is sample 3 and must hold 252.
        // The other pages must match the base. The assertion stops at the first wrong sample,
        // where an expectation could print 2048 of them.
        ASSERT_EQ(samples[static_cast<size_t>(i)], p == 4 ? 255 - i % 256 : before[static_cast<size_t>(i)]) << i;
    }
}

// Writing one page of an image the user already has keeps the other
// seven: -o is the base when it exists and no --from is given; --new
// starts from an empty memory. Every command that writes some pages alone.
TEST_F(ToolCli, WritingAPageKeepsTheOthersOfTheImageWritten)
{
    std::string page;
    for (int i = 0; i < 256; ++i)
        page += std::to_string(255 - i) + (i % 16 == 15 ? "\n" : ",");
    WriteText(Path("page.csv"), page);
    std::vector<int16_t> cycle;
    // The samples rise from -128 * 256 = -32768 to 127 * 256 = 32512, a ramp that just fits 16
    // bits.
    for (int i = 0; i < 256; ++i)
        cycle.push_back(static_cast<int16_t>((i - 128) * 256));
    const std::string wav = Pcm16Wav(cycle, 1, 44100);
    WriteBytes(Path("cycle.wav"), std::vector<uint8_t>(wav.begin(), wav.end()));
    // A C array of four values, far fewer than a page has; the import must still write page 3 and
    // leave the others alone.
    WriteText(Path("cycle.h"), "const unsigned char saw[4] = {0, 64, 128, 192};\n");
    // Each command writes page 3 alone, which is what the loop over the pages below relies on.
    const std::vector<std::string> commands[] = {
        {"generate", "-o", "OUT", "--page", "3", "--shape", "triangle"},
        {"generate", "-o", "OUT", "--page", "3", "--expr", "sin(x)"},
        {"import", Path("page.csv"), "--page", "3", "-o", "OUT"},
        {"import", Path("cycle.wav"), "--page", "3", "-o", "OUT"},
        {"import", Path("cycle.h"), "--page", "3", "-o", "OUT"},
    };
    const std::vector<uint8_t> kept = RandomBytes(2048, 43);
    WriteBytes(Path("was.bin"), kept);
    const tool::Samples was = SamplesIn(Path("was.bin"));
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1] + " " + command.back());
        for (const bool fresh : {false, true}) {
            // Written afresh for each run, since the run before has changed page 3, and with --new
            // the other pages as well.
            WriteBytes(Path("keep.bin"), kept);
            std::vector<std::string> args;
            for (const std::string& a : command)
                args.push_back(a == "OUT" ? Path("keep.bin") : a);
            if (fresh)
                args.push_back("--new");
            const ToolResult r = RunTool(args);
            ASSERT_EQ(r.Status, 0) << r.Err;
            const tool::Samples after = SamplesIn(Path("keep.bin"));
            for (int p = 0; p < 8; ++p) {
                // Page 3 is what the command writes and differs from one command to the next; this
                // test is about the pages around it.
                if (p == 3)
                    continue;
                const auto first = static_cast<long>(p * 256);
                // Without --new a page must keep its 256 levels; with it the page must be at level
                // 0, which is what erased memory reads as.
                EXPECT_EQ(std::vector<uint8_t>(after.begin() + first, after.begin() + first + 256),
                          fresh ? std::vector<uint8_t>(256, 0)
                                : std::vector<uint8_t>(was.begin() + first, was.begin() + first + 256))
                    << "page " << p << (fresh ? " with --new" : "");
            }
        }
    }
    // A file -o names that is no image is not replaced on a guess.
    WriteBytes(Path("big.bin"), std::vector<uint8_t>(4096, 0x11));
    // 4096 bytes is too long for an image, so the seven pages to keep cannot be read from it. The
    // command stops and names the two ways to say what is wanted.
    ToolResult r = RunTool({"generate", "-o", Path("big.bin"), "--page", "3", "--shape", "sine"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, " ; ses autres pages seraient gardées : --new part d'une mémoire vide, --from d'une "
                                "autre image\n"))
        << r.Err;
    EXPECT_EQ(ReadBytes(Path("big.bin")), std::vector<uint8_t>(4096, 0x11));
    // --new needs nothing from the old file, so the same command now goes through and replaces it.
    r = RunTool({"generate", "-o", Path("big.bin"), "--page", "3", "--shape", "sine", "--new"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The two options give different starting points for the other pages, so they cannot be used
    // together.
    r = RunTool({"generate", "-o", Path("big.bin"), "--page", "3", "--shape", "sine", "--new", "--from", Path("was.bin")});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, "--from et --new s'excluent")) << r.Err;
}

TEST_F(ToolCli, RefusalsLeaveTheOutputUntouched)
{
    // One line of 256 values, with a comma before each but the first. The levels stay below 200,
    // so the rows that use it fail for the reason they name and not for a level out of range.
    std::string page;
    for (int i = 0; i < 256; ++i)
        page += (i ? "," : "") + std::to_string(i % 200);
    page += "\n";
    std::string pages;
    for (int p = 0; p < 8; ++p)
        pages += page;
    // Each input has one fault. In the first, the second record's bytes 01, 00, 01, 00 and 42 add
    // up to 0x44, so its checksum should be 0x100 - 0x44 = 0xBC and not BB. In the second, 04, 08,
    // 00 and BB add up to 0xC7, whose complement is the 38 given: that record is valid, and just
    // its address lies outside.
    const struct {
        const char* name;
        const char* input;  // a file name in the folder
        std::string content;
        std::vector<std::string> options;
        // A part of the message is enough. For a fault inside a file it starts with the file's
        // name and the line, so the position is checked too: in 1,256 the bad level begins at the
        // third character.
        std::string message;
    } cases[] = {
        {"bad record checksum", "in.hex", ":0100000042BD\n:0100010042BB\n:00000001FF\n", {},
         "in.hex, ligne 2 : somme de contrôle fausse : 0xBB au lieu de 0xBC"},
        {"address 0x800", "in.s19", "S0030000FC\nS1040800BB38\nS9030000FC\n", {},
         "in.s19, ligne 2 : adresse 0x0800 hors de l'eprom (0000–07FF)"},
        {"odd hex digit count", "in.hex", ":0100000042B\n", {}, "in.hex, ligne 1 : nombre impair de chiffres hexadécimaux"},
        {"value 256", "in.csv", "1,256\n", {}, "in.csv, ligne 1, colonne 3 : niveau 256 hors de 0…255"},
        {"257 values on a line", "in.csv", page.substr(0, page.size() - 1) + ",9\n" + pages, {},
         "in.csv, ligne 1, colonne "},
        {"missing page", "in.txt", pages.substr(page.size()), {}, "in.txt, ligne 7 : page manquante : 7 pages sur 8"},
        {"empty file", "in.csv", "", {}, "in.csv : aucune valeur (fichier vide)"},
        {"empty hex", "in.hex", "", {}, "in.hex : aucun enregistrement (fichier vide)"},
        {"unknown format", "in.csv", pages, {"--format", "dat"}, "format inconnu « dat »"},
        {"records in a .bin", "in.bin", ":00000001FF\n", {},
         "in.bin : l'extension dit bin, le contenu ihex : précisez-le avec --format ihex, ou --format bin"},
        {"page out of range", "in.csv", page, {"--page", "8"}, "--page : une page de 0 à 7, pas 8"},
        {"negative page", "in.csv", pages, {"--page", "-1"}, "--page : une page de 0 à 7, pas -1"},
        {"page for hex", "in.hex", ":00000001FF\n", {"--page", "1"}, "--page, --from et --new ne valent que pour csv et text"},
    };
    const std::vector<uint8_t> old = RandomBytes(2048, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(Path(c.input), c.content);
        // Put back before each case, so that a case that did overwrite it cannot affect the next
        // one.
        WriteBytes(Path("out.bin"), old);
        std::vector<std::string> args = {"import", Path(c.input), "-o", Path("out.bin")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_TRUE(Contains(r.Err, "zandrel-tool: ")) << r.Err;
        EXPECT_TRUE(Contains(r.Err, c.message)) << r.Err;
        // The old bytes must still be there: a refused import may not empty or replace its output.
        EXPECT_EQ(ReadBytes(Path("out.bin")), old);
        ExpectOnly({c.input, "out.bin"});
        // The cases use input files of different names, and ExpectOnly allows just the current
        // one.
        std::filesystem::remove(Path(c.input));
    }
}

// A new file must take the old one's place only once it is complete. Here the write breaks off
// part of the way, and later the folder does not even exist.
TEST_F(ToolCli, AFailedWriteLeavesTheOldFile)
{
    const std::vector<uint8_t> old = RandomBytes(2048, 2);
    WriteBytes(Path("image.bin"), RandomBytes(2048, 4));
    // The old file has 2048 bytes, under the limit of 3000 set below. HEX text for 2048 bytes
    // needs over 4096 characters, so the export is sure to hit the limit.
    WriteBytes(Path("out.hex"), old);
    // A file-size limit below the new file's size: the write fails.
    const ToolResult r = RunCommand({"prlimit", "--fsize=3000", ZANDREL_TOOL, "export", Path("image.bin"), "-o",
                                     Path("out.hex")});
    // Passing the limit also raises SIGXFSZ, which by default kills the process. Status 2 and a
    // message show that the tool lived on to report the error.
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, Path("out.hex") + " : erreur lors de l'écriture dans le fichier (fichier trop grand)"))
        << r.Err;
    EXPECT_EQ(ReadBytes(Path("out.hex")), old);
    // The part already written must be removed as well, not left under a temporary name.
    ExpectOnly({"image.bin", "out.hex"});

    // The folder is missing, so creating the file fails before anything is written; the message
    // speaks of creating and not of writing.
    const ToolResult noFolder = RunTool({"export", Path("image.bin"), "-o", Path("no/such/out.hex")});
    EXPECT_EQ(noFolder.Status, 2);
    EXPECT_TRUE(Contains(noFolder.Err, Path("no/such/out.hex") + " : impossible de créer le fichier")) << noFolder.Err;
}

// Standard output into a pipe whose reader has gone ends the tool quietly,
// by SIGPIPE, as it ends cat.
TEST_F(ToolCli, AStandardOutputWhoseReaderLeftEndsItQuietly)
{
    WriteBytes(Path("image.bin"), RandomBytes(2048, 4));
    // fd 4 writes into the FIFO once its only reader, fd 3, is closed.
    const ToolResult r = RunCommand({"sh", "-c",
                                     "mkfifo \"$2\" && exec 3<>\"$2\" 4>\"$2\" 3<&- && "
                                     "exec \"$0\" export \"$1\" --format csv >&4",
                                     ZANDREL_TOOL, Path("image.bin"), Path("pipe")});
    // The shell opens the FIFO for reading and writing on fd 3, which does not block, then for
    // writing on fd 4, and closes fd 3. exec leaves the tool alone on fd 4, and its first write
    // raises SIGPIPE. A death by signal is given as 128 plus its number, 141 here, and a tool that
    // caught the error would end with a status of its own instead.
    EXPECT_EQ(r.Status, 128 + SIGPIPE) << r.Err;
    EXPECT_EQ(r.Err, "");
}

// A file its user may not write is not replaced, even in a folder they may
// write in, as the editor refuses it. Run as a user who cannot bypass the
// file's rights (root drops to nobody).
TEST_F(ToolCli, AFileThatMayNotBeWrittenIsNotReplaced)
{
    // The folder is opened to everyone, so that the user the tool may run as could create and
    // rename files in it. The file's own rights are then the one thing in the way.
    ASSERT_EQ(chmod(folder.Path.c_str(), 0777), 0);
    const std::vector<uint8_t> old = RandomBytes(2048, 2);
    WriteBytes(Path("locked.bin"), old);
    // Read-only for its owner too. Replacing a file by renaming another over it needs rights on
    // the folder alone, so the tool has to look at the file's rights for itself.
    ASSERT_EQ(chmod(Path("locked.bin").c_str(), 0444), 0);
    std::vector<std::string> command = {ZANDREL_TOOL, "generate", "-o", Path("locked.bin"), "--page", "0", "--shape",
                                        "saw"};
    // Root may write whatever the mode says, which would make the test meaningless. setpriv goes
    // in front of the command and runs it as user and group 65534 with no extra groups.
    if (geteuid() == 0)
        command.insert(command.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    const ToolResult r = RunCommand(command);
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_TRUE(Contains(r.Err, Path("locked.bin") + " : impossible de créer le fichier (accès refusé)")) << r.Err;
    // The bytes are compared as well as the status, and no temporary file may be left by the
    // attempt.
    EXPECT_EQ(ReadBytes(Path("locked.bin")), old);
    ExpectOnly({"locked.bin"});
}

// A name as long as the file system takes (255 bytes) is written like any.
TEST_F(ToolCli, TheLongestFileNameIsWritten)
{
    // 251 letters and the four characters of .bin make 255. A temporary name built by adding to
    // this one would be too long for the file system, so the write must work without one.
    const std::string name = std::string(251, 'a') + ".bin";
    const ToolResult r = RunTool({"generate", "-o", Path(name), "--page", "0", "--shape", "saw"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(Path(name)).size(), 2048u);
    ExpectOnly({name});
}

TEST_F(ToolCli, HelpForTheToolAndEachSubcommand)
{
    ToolResult r = RunTool({"--help"});
    EXPECT_EQ(r.Status, 0);
    for (const char* sub : {"info", "compare", "export", "import", "generate", "transform", "plot"}) {
        // The two spaces before and the one after match a line of the list of subcommands, not a
        // mention of the word inside a sentence.
        EXPECT_TRUE(Contains(r.Out, std::string("  ") + sub + " ")) << sub;
        const ToolResult help = RunTool({sub, "--help"});
        EXPECT_EQ(help.Status, 0) << sub;
        EXPECT_TRUE(Contains(help.Out, std::string("Utilisation: zandrel-tool ") + sub)) << help.Out;
    }
    // With no subcommand the tool fails with status 2, unlike --help, which was asked for and
    // gives 0.
    r = RunTool({});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, "une sous-commande est nécessaire")) << r.Err;
    r = RunTool({"burn", "x.bin"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(Contains(r.Err, "sous-commande inconnue « burn »")) << r.Err;
}

TEST_F(ToolCli, GenerateTransformAndPlot)
{
    WriteBytes(Path("base.bin"), RandomBytes(2048, 21));
    // The levels run from 10 to 250, so the middle is 130 and the swing 120 each way. A period of
    // 64 takes the last 64 samples of the page, from 256 - 64 = 192 on.
    ToolResult r = RunTool({"generate", "-o", Path("sine.bin"), "--from", Path("base.bin"), "--page", "3", "--shape",
                            "sine", "--period", "64", "--min", "10", "--max", "250"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const tool::Samples base = SamplesIn(Path("base.bin"));
    const tool::Samples sine = SamplesIn(Path("sine.bin"));
    // The sine starts at its middle, reaches the top a quarter of a period later, at 16, and the
    // bottom at three quarters, at 48.
    EXPECT_EQ(sine[3 * 256 + 192], 130);
    EXPECT_EQ(sine[3 * 256 + 192 + 16], 250);
    EXPECT_EQ(sine[3 * 256 + 192 + 48], 10);
    // Sample 191 is the last before the period and the start of page 4 the first after it; both
    // must come from the base unchanged.
    EXPECT_EQ(sine[3 * 256 + 191], base[3 * 256 + 191]);
    EXPECT_EQ(sine[4 * 256], base[4 * 256]);

    // The value -10 begins with a dash and must be read as the operation's argument, not as an
    // option.
    r = RunTool({"transform", Path("sine.bin"), "-o", Path("low.bin"), "--page", "3", "--period", "64", "offset",
                 "-10"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const tool::Samples low = SamplesIn(Path("low.bin"));
    // 130 - 10 gives 120, and the lowest level, 10, lands exactly on 0. The sample just before the
    // period keeps the base's level.
    EXPECT_EQ(low[3 * 256 + 192], 120);
    EXPECT_EQ(low[3 * 256 + 192 + 48], 0);
    EXPECT_EQ(low[3 * 256 + 191], base[3 * 256 + 191]);

    r = RunTool({"plot", Path("sine.bin"), "--all", "-o", Path("all.png")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "") << "Qt's notes reached the user";
    QImage png(QString::fromStdString(Path("all.png")));
    // The eight pages are drawn in two columns of four panels.
    EXPECT_EQ(png.width(), 2 * tool::PlotPanelWidth);
    EXPECT_EQ(png.height(), 4 * tool::PlotPanelHeight);
    // QImage can recognise a format by the content, so the first bytes are checked as well to be
    // sure that a PNG was written.
    EXPECT_EQ(Text(ReadBytes(Path("all.png"))).substr(0, 8), "\x89PNG\r\n\x1A\n");

    // The format the extension names, in any case.
    for (const char* name : {"page.jpg", "page.JPEG"}) {
        r = RunTool({"plot", Path("sine.bin"), "--page", "3", "-o", Path(name)});
        ASSERT_EQ(r.Status, 0) << r.Err;
        // A JPEG file starts with FF D8 FF. Naming the format to QImage below makes it refuse any
        // other.
        EXPECT_EQ(Text(ReadBytes(Path(name))).substr(0, 3), "\xFF\xD8\xFF") << name;
        QImage jpeg(QString::fromStdString(Path(name)), "JPEG");
        // A single page takes the width of one panel.
        EXPECT_EQ(jpeg.width(), tool::PlotPanelWidth) << name;
    }
}

TEST_F(ToolCli, WaveRefusalsLeaveTheOutputUntouched)
{
    WriteBytes(Path("in.bin"), RandomBytes(2048, 1));
    // 100 bytes are no image, which does not matter here: each command has to stop before it
    // replaces the file.
    const std::vector<uint8_t> old = RandomBytes(100, 6);
    const struct {
        const char* name;
        // IN and none.bin are turned into paths in the folder in the same way.
        std::vector<std::string> args;  // OUT stands for the output
        std::string message;
        // Left out, it is false, so a row sets it only when the fault lies in a file. Such an
        // error is not followed by the line that points to the help.
        bool file = false;  // a file's fault, not the command line's
    } cases[] = {
        {"period", {"generate", "-o", "OUT", "--page", "1", "--shape", "sine", "--period", "100"},
         "--period : 256, 64, 32 ou 16 échantillons, pas 100"},
        {"page", {"generate", "-o", "OUT", "--page", "8", "--shape", "sine"}, "--page : une page de 0 à 7, pas 8"},
        {"no page", {"generate", "-o", "OUT", "--shape", "sine"}, "--page est obligatoire"},
        {"shape", {"generate", "-o", "OUT", "--page", "1", "--shape", "ramp"}, "--shape : sine, triangle"},
        {"duty", {"generate", "-o", "OUT", "--page", "1", "--shape", "square", "--duty", "120"}, "--duty"},
        {"min", {"generate", "-o", "OUT", "--page", "1", "--shape", "sine", "--min", "bas"},
         "--min : « bas » n'est pas un nombre (décimal, avec un point ou une virgule)"},
        {"min above 255", {"generate", "-o", "OUT", "--page", "1", "--shape", "sine", "--min", "300"},
         "--min : un niveau de 0 à 255, pas 300"},
        {"negative min", {"generate", "-o", "OUT", "--page", "1", "--shape", "sine", "--min", "-5"},
         "--min : un niveau de 0 à 255, pas -5"},
        {"max above 255", {"generate", "-o", "OUT", "--page", "1", "--shape", "sine", "--max", "255,5"},
         "--max : un niveau de 0 à 255, pas 255,5"},
        {"min above max", {"generate", "-o", "OUT", "--page", "1", "--shape", "sine", "--min", "200", "--max", "100"},
         "--min 200 est au-dessus de --max 100"},
        {"infinite phase", {"generate", "-o", "OUT", "--page", "1", "--shape", "sine", "--phase", "inf"},
         "--phase : « inf » n'est pas un nombre"},
        {"huge duty", {"generate", "-o", "OUT", "--page", "1", "--shape", "square", "--duty", "1e999"},
         "--duty : « 1e999 » n'est pas un nombre"},
        {"NaN scale", {"transform", "IN", "-o", "OUT", "--page", "1", "scale", "nan"}, "scale : « nan » n'est pas un nombre"},
        {"word as an argument", {"transform", "IN", "-o", "OUT", "--page", "1", "invert", "extra"},
         "invert ne prend pas de valeur, pas même « extra »"},
        {"forgotten -o in transform", {"transform", "IN", "OUT", "--page", "0", "invert"},
         "-o oublié : « OUT » est-il le fichier à écrire ? Écrivez -o OUT"},
        {"forgotten -o in generate", {"generate", "OUT", "--page", "0", "--shape", "saw"}, "-o oublié : « OUT »"},
        {"forgotten -o in import", {"import", "IN", "OUT", "--format", "bin"}, "-o oublié : « OUT »"},
        {"forgotten -o in export", {"export", "IN", "OUT", "--format", "bin"}, "-o oublié : « OUT »"},
        {"mistyped option", {"export", "IN", "--fromat", "csv", "-o", "OUT"},
         "option inconnue --fromat ; vouliez-vous dire --format ?"},
        {"mistyped option with =", {"transform", "IN", "-o", "OUT", "--pgae=1", "invert"},
         "option inconnue --pgae ; vouliez-vous dire --page ?"},
        {"unknown option", {"info", "IN", "--verbose"}, "option inconnue --verbose\n"},
        {"unknown chip", {"info", "IN", "--chip", "2733"},
         "--chip : 2716, 2816 (28C16), 2732, 2764, 28C64, 27128, 27256, 28C256, 27512, 27C010 (27C1001), 27C020 "
         "(27C2001) ou 27C040 (27C4001), pas « 2733 » ; vouliez-vous dire 2732 ?"},
        {"unknown place", {"export", "IN", "--chip", "2732", "--place", "middle", "-o", "OUT", "--format", "bin"},
         "--place : low, high ou all, pas « middle »"},
        {"place without chip", {"compare", "IN", "IN", "--place", "high"}, "--place ne sert qu'avec --chip"},
        {"standard input twice", {"compare", "-", "-"}, "l'entrée standard (-) ne se lit qu'une fois"},
        {"standard input for --from too", {"import", "-", "--format", "csv", "--page", "1", "--from", "-", "-o", "OUT"},
         "l'entrée standard (-) ne se lit qu'une fois"},
        {"page for bin", {"export", "IN", "--format", "bin", "--page", "1", "-o", "OUT"},
         "--page ne vaut que pour csv, text et c"},
        {"missing from", {"generate", "-o", "OUT", "--page", "1", "--shape", "dc", "--from", "none.bin"},
         "none.bin : impossible d'ouvrir le fichier", true},
        {"operation", {"transform", "IN", "-o", "OUT", "--page", "1", "flip"}, "opération inconnue « flip »"},
        {"no argument", {"transform", "IN", "-o", "OUT", "--page", "1", "rotate"}, "rotate demande une valeur"},
        {"extra argument", {"transform", "IN", "-o", "OUT", "--page", "1", "invert", "3"},
         "invert ne prend pas de valeur"},
        {"fractional rotate", {"transform", "IN", "-o", "OUT", "--page", "1", "rotate", "1.5"},
         "rotate : un nombre entier"},
        {"plot page and all", {"plot", "IN", "-o", "OUT", "--page", "1", "--all"}, "s'excluent"},
        {"plot period", {"plot", "IN", "-o", "OUT", "--period", "8"}, "--period : 256, 64, 32 ou 16"},
        {"plot to a gif", {"plot", "IN", "-o", "OUT.gif"},
         "OUT.gif : plot écrit un PNG (.png) ou un JPEG (.jpg, .jpeg), que l'extension doit dire"},
        {"plot negative page", {"plot", "IN", "-o", "OUT", "--page", "-1"}, "--page : une page de 0 à 7, pas -1"},
        {"export negative page", {"export", "IN", "-o", "OUT", "--format", "csv", "--page", "-1"},
         "--page : une page de 0 à 7, pas -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, so that one case's damage cannot hide in the next.
        WriteBytes(Path("out"), old);
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            // Only the first three letters are compared, so OUT.gif becomes the output's path with
            // .gif kept at its end.
            if (a.substr(0, 3) == "OUT")
                a = Path("out") + a.substr(3);
            else if (a == "IN")
                a = Path("in.bin");
            else if (a == "none.bin")
                a = Path(a);
        }
        std::string message = c.message;
        // A message may name the output twice, as the one for a forgotten -o does, so each OUT is
        // replaced. The search goes on from just after the start of the last replacement.
        for (size_t at = message.find("OUT"); at != std::string::npos; at = message.find("OUT", at + 1))
            message.replace(at, 3, Path("out"));
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.Status, 2);
        // The prefix "zandrel-tool: " is 14 characters long and must open the message, not just
        // appear in it.
        EXPECT_EQ(r.Err.substr(0, 14), "zandrel-tool: ");
        EXPECT_TRUE(Contains(r.Err, message)) << r.Err;
        // Every usage error points at its subcommand's help.
        if (!c.file) {
            // The first argument is the subcommand, so the help named is that of the command used
            // and not the tool's general one.
            EXPECT_TRUE(Contains(r.Err, "\nAide : zandrel-tool " + c.args[0] + " --help\n")) << r.Err;
        }
        EXPECT_EQ(ReadBytes(Path("out")), old);
        // Besides the old output, this shows that no out.gif and no temporary file was made.
        ExpectOnly({"in.bin", "out"});
    }
}

}  // namespace
