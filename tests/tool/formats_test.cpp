/*
 * Runs the tool's importers and exporters against each other, against fixed texts and against the
 * srec_cat program. Seeded random images go out as Intel HEX, S-records or value lists and must
 * come back unchanged; a mistake shared by a reader and its writer would pass that, so literal
 * texts and srec_cat give a second opinion. The refusal tests pass bad input to an importer
 * through ExpectRefused, which checks the line, column and message carried by FormatError. Tests
 * share no state, and those that need files write them in a TempFolder of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "formats/formats.h"
#include "formats/table.h"
#include "run_tool.h"
#include "temp_folder.h"

using namespace tool;

namespace {

// The standard fixes the sequence mt19937 gives for a seed, so a failing seed gives the same bytes
// on every machine. The cast keeps the low 8 bits of each draw.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

Image RandomImage(uint32_t seed)
{
    const std::vector<uint8_t> bytes = RandomBytes(IMAGE_SIZE, seed);
    Image image;
    // std::copy checks no bounds: this relies on Image having room for IMAGE_SIZE bytes.
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return image;
}

// The importers return a vector, which does not compare with an Image, so the expected side is
// turned into a vector too.
std::vector<uint8_t> BytesOf(const Image& image)
{
    return std::vector<uint8_t>(image.begin(), image.end());
}

TEST(Formats, ProgrammerFormatsGiveBackEveryImage)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const Image image = RandomImage(seed);
        EXPECT_EQ(ImportIhex(ExportIhex(image)).Bytes, BytesOf(image));
        EXPECT_EQ(ImportSrec(ExportSrec(image)).Bytes, BytesOf(image));
        // The exporters close their text with an end record, so reading it back must not warn
        // about a missing one.
        EXPECT_EQ(ImportIhex(ExportIhex(image)).Warning, "");
        EXPECT_EQ(ImportSrec(ExportSrec(image)).Warning, "");
    }
    // Whole chips, up to the 27512's 64 KB, and past it for the extended
    // records.
    for (const size_t size : {4096, 8192, 65536, 131072}) {
        // 131072 bytes end at address 0x1FFFF, too far for the 16-bit address of a plain record,
        // so the upper bits must travel another way. The importers are given the size because
        // their default range stops at 0x7FF.
        SCOPED_TRACE(size);
        const std::vector<uint8_t> chip = RandomBytes(size, static_cast<uint32_t>(size));
        EXPECT_EQ(ImportIhex(ExportIhex(chip), size).Bytes, chip);
        EXPECT_EQ(ImportSrec(ExportSrec(chip), size).Bytes, chip);
    }
}

TEST(Formats, ValuesGiveBackTheirText)
{
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        const Samples samples = SamplesOf(RandomImage(seed));
        for (const char separator : {',', ' '}) {
            // nullopt asks for all eight pages, where the call further down asks for page 5 alone.
            // Comparing texts after a trip through ImageOf and SamplesOf checks the packing into
            // an image along with the parser.
            const std::string text = ExportValues(samples, separator, std::nullopt);
            const std::vector<uint8_t> values = ImportValues(text, PAGE_COUNT);
            Samples back;
            std::copy(values.begin(), values.end(), back.begin());
            EXPECT_EQ(ExportValues(SamplesOf(ImageOf(back)), separator, std::nullopt), text);
        }
        // A lone page is read with a page count of 1 and must match the samples from 5 * 256 =
        // 1280 on.
        const std::string page = ExportValues(samples, ',', 5);
        const std::vector<uint8_t> one = ImportValues(page, 1);
        EXPECT_TRUE(std::equal(one.begin(), one.end(), samples.begin() + 5 * PAGE_SIZE));
    }
}

TEST(Formats, WrittenAsTheProgrammersExpect)
{
    Image image;
    image.fill(ERASED_BYTE);
    // The last address of the image, so the record at 0x7F0 holds fifteen FF and then 12. Its
    // bytes add up to 0x100A, and the two's complement of 0A is the checksum F6.
    image[0x7FF] = 0x12;
    const std::string hex = ExportIhex(image);
    EXPECT_EQ(hex.substr(0, 44), ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\n");
    EXPECT_NE(hex.find("\n:1007F000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF12F6\n:00000001FF\n"), std::string::npos);
    // 2048 / 16 = 128 data records, plus the end record.
    EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 129);

    // An S-record's length counts the address and checksum as well: 2 + 16 + 1 = 19, written 13.
    // The last data record adds up to 0x100D, and the ones' complement of 0D is F2.
    const std::string srec = ExportSrec(image);
    EXPECT_EQ(srec.substr(0, 11), "S0030000FC\n");
    EXPECT_NE(srec.find("\nS11307F0FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF12F2\nS9030000FC\n"), std::string::npos);

    Samples samples{};
    samples[3 * PAGE_SIZE + 1] = 7;
    // The last sample of page 3: the text must end with its value and a line feed, with no
    // separator in between.
    samples[3 * PAGE_SIZE + 255] = 255;
    const std::string csv = ExportValues(samples, ',', 3);
    EXPECT_EQ(csv.substr(0, 6), "0,7,0,");
    EXPECT_EQ(csv.substr(csv.size() - 6), "0,255\n");
}

TEST(Formats, ReadsWhatOtherToolsWrite)
{
    // Lower-case digits, CR LF, blank lines, a zero extended address, a
    // start address, records out of order and a hole.
    const std::vector<uint8_t> hex = ImportIhex(
        ":020000040000FA\r\n\r\n:0207F000abcd8f\r\n:0100000042BD\r\n:0400000300000000F9\r\n:00000001FF\r\n").Bytes;
    EXPECT_EQ(hex[0], 0x42);
    // No record covers address 1, so it must read as an erased byte.
    EXPECT_EQ(hex[1], 0xFF);
    EXPECT_EQ(hex[0x7F0], 0xAB);
    EXPECT_EQ(hex[0x7F1], 0xCD);

    // S2 and S3 records, a record count, the end with S8.
    const std::vector<uint8_t> srec = ImportSrec("S20500001042A8\nS3060000001142A6\nS5030002FA\nS804000000FB\n").Bytes;
    // S2 carries a 24-bit address and S3 a 32-bit one; the two bytes land side by side at 0x10 and
    // 0x11. The S5 record announces 2, which agrees with the two data records before it; a wrong
    // count is refused.
    EXPECT_EQ(srec[0x10], 0x42);
    EXPECT_EQ(srec[0x11], 0x42);
    EXPECT_EQ(srec[0x12], 0xFF);

    // Hex levels, mixed separators, pages spread over lines.
    std::string text;
    // A page is spread over 16 rows of 16 values, so the reader has to find its end by counting
    // values, not lines. The separator changes with i % 3: a comma before value 1, a semicolon
    // before value 2, a tab before value 3.
    for (int p = 0; p < PAGE_COUNT; ++p) {
        for (int row = 0; row < 16; ++row) {
            for (int i = 0; i < 16; ++i)
                text += (i ? (i % 3 == 1 ? ", " : i % 3 == 2 ? " ;" : "\t") : "") + std::string(p == 1 ? "0xFf" : "17");
            text += "\r\n";
        }
        text += "\n";
    }
    // The three leading bytes are the UTF-8 byte order mark; it must be skipped for the first
    // value to read as 17.
    const std::vector<uint8_t> values = ImportValues("\xEF\xBB\xBF" + text, PAGE_COUNT);
    EXPECT_EQ(values[0], 17);
    EXPECT_EQ(values[256], 255);
    EXPECT_EQ(values[2047], 17);
}

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The converter EPROM users have writes each of its flavours; every one
// reads back, warned only where nothing shows the file is complete.
TEST(Formats, ReadsEverySrecCatFlavour)
{
    TempFolder folder;
    const std::vector<uint8_t> image = RandomBytes(IMAGE_SIZE, 31);
    WriteBytes(folder / "image.bin", image);
    // Only the -data-only rows expect a warning. In the last two rows the image fills the end of a
    // larger chip: 8192 - 2048 = 6144 and 65536 - 2048 = 63488.
    const struct {
        const char* name;
        std::vector<std::string> options;  // after the input, -o and the file
        bool ihex;
        size_t size;    // the chip read
        size_t offset;  // where srec_cat put the image
        bool warned;
    } cases[] = {
        {"S19 ending with a count", {"-motorola"}, false, IMAGE_SIZE, 0, false},
        {"S19 with an end record", {"-motorola", "-execution-start-address=0"}, false, IMAGE_SIZE, 0, false},
        {"S19 data only", {"-motorola", "-data-only"}, false, IMAGE_SIZE, 0, true},
        {"S28", {"-motorola", "--address-length=3"}, false, IMAGE_SIZE, 0, false},
        {"S37 with an end record", {"-motorola", "--address-length=4", "-execution-start-address=0"}, false,
         IMAGE_SIZE, 0, false},
        {"S19, CR LF", {"-motorola", "-crlf"}, false, IMAGE_SIZE, 0, false},
        {"S19, short records", {"-motorola", "-output-block-size=7"}, false, IMAGE_SIZE, 0, false},
        {"Intel HEX", {"-intel"}, true, IMAGE_SIZE, 0, false},
        {"Intel HEX data only", {"-intel", "-data-only"}, true, IMAGE_SIZE, 0, true},
        {"Intel HEX, 16-bit", {"-intel", "--address-length=2"}, true, IMAGE_SIZE, 0, false},
        {"Intel HEX, segments", {"-intel", "--address-length=3"}, true, IMAGE_SIZE, 0, false},
        {"Intel HEX, 255-byte records", {"-intel", "-output-block-size=255"}, true, IMAGE_SIZE, 0, false},
        {"Intel HEX, CR LF", {"-intel", "-crlf"}, true, IMAGE_SIZE, 0, false},
        {"Intel HEX at the top of a 2764", {"-intel"}, true, 8192, 6144, false},
        {"S19 at the top of a 27512", {"-motorola"}, false, 65536, 63488, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> command = {"srec_cat", folder / "image.bin", "-binary"};
        // srec_cat applies -offset to the input named before it, so it has to come ahead of -o.
        if (c.offset)
            command.insert(command.end(), {"-offset", std::to_string(c.offset)});
        command.insert(command.end(), {"-o", folder / "out"});
        // These options describe the output, so they follow its name.
        command.insert(command.end(), c.options.begin(), c.options.end());
        const ToolResult written = RunCommand(command);
        // The cases share the file "out": going on after a failed run could read the text left by
        // the case before.
        ASSERT_EQ(written.Status, 0) << written.Err;
        std::string text = ReadText(folder / "out");
        ASSERT_FALSE(text.empty());
        // The order matters: lowering changes the text in place, so the form srec_cat wrote must
        // be read first. In S-records it also turns the leading S into s, which the importer has
        // to accept.
        for (const bool lower : {false, true}) {
            // Other tools write lower-case digits.
            if (lower)
                std::transform(text.begin(), text.end(), text.begin(), [](char ch) { return std::tolower(ch); });
            const Burned burned = c.ihex ? ImportIhex(text, c.size) : ImportSrec(text, c.size);
            // The importer returns the whole chip, not just the bytes the records hold: for the
            // 2764, 6144 erased bytes and then the 2048 of the image.
            std::vector<uint8_t> expected(c.size, ERASED_BYTE);
            std::copy(image.begin(), image.end(), expected.begin() + static_cast<long>(c.offset));
            EXPECT_EQ(burned.Bytes, expected);
            EXPECT_EQ(burned.Warning.empty(), !c.warned) << burned.Warning;
        }
    }
}

// What the tool writes of a whole chip, srec_cat reads back to the same bytes.
TEST(Formats, SrecCatReadsWhatTheToolWrites)
{
    TempFolder folder;
    for (const size_t size : {IMAGE_SIZE, 8192, 65536}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> chip = RandomBytes(size, static_cast<uint32_t>(size) + 1);
        for (const bool ihex : {true, false}) {
            const std::string text = ihex ? ExportIhex(chip) : ExportSrec(chip);
            WriteBytes(folder / "chip.txt", std::vector<uint8_t>(text.begin(), text.end()));
            const ToolResult r = RunCommand({"srec_cat", folder / "chip.txt", ihex ? "-intel" : "-motorola", "-o",
                                             folder / "back.bin", "-binary"});
            ASSERT_EQ(r.Status, 0) << r.Err;
            // srec_cat can print a warning and still exit with 0, so the status alone would not
            // show its doubts.
            EXPECT_EQ(r.Err, "");
            EXPECT_EQ(ReadBytes(folder / "back.bin"), chip);
        }
    }
}

struct Refusal {
    const char* name;
    std::string input;
    int line;
    int column;
    // Searched for inside e.what(), so a piece of the message is enough.
    const char* message;
};

// Taking the parse as a callable lets every importer share this check, whatever its arguments.
// ADD_FAILURE does not leave the test, so one accepted input does not hide the cases after it. An
// exception of another type is not caught here and ends the calling test.
void ExpectRefused(const Refusal& r, const std::function<void()>& parse)
{
    SCOPED_TRACE(r.name);
    try {
        parse();
        ADD_FAILURE() << "accepted";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.Line, r.line);
        EXPECT_EQ(e.Column, r.column);
        EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
    }
}

// Writes one line per page, with commas between values and none at the end. Pages(1, 257) makes a
// line one value too long: 256 times "1," fill 512 columns, so the extra value starts at column
// 513.
std::string Pages(int pages, int perLine = 256, const std::string& value = "1")
{
    std::string text;
    for (int p = 0; p < pages; ++p) {
        for (int i = 0; i < perLine; ++i)
            text += (i ? "," : "") + value;
        text += "\n";
    }
    return text;
}

// As spreadsheets write a table: a line of column titles, quoted
// numbers, a separator ending each row, semicolons with decimal commas.
TEST(Formats, ReadsTablesAsSpreadsheetsWriteThem)
{
    std::string titles = "A";
    std::string quoted, trailing, french, points;
    for (int i = 0; i < 256; ++i) {
        // 7 and 256 share no factor, so the 256 columns hold each level from 0 to 255 exactly
        // once. For i = 1 the level is 7, written 6,5 in the French row and expected back as 7.
        const int level = (i * 7) % 256;
        if (i > 0)
            titles += ";C" + std::to_string(i);
        quoted += (i ? ",\"" : "\"") + std::to_string(level) + "\"";
        trailing += std::to_string(level) + ";";
        // 0,4 below and 0,5 above the level: rounded to nearest.
        french += (i ? ";" : "") + std::to_string(level ? level - 1 : 0) + (level ? ",5" : ",4");
        points += (i ? ", " : "") + std::to_string(level) + ".0";
    }
    const struct {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"a title line", titles + "\n" + trailing + "\n"},
        {"quoted numbers", quoted + "\n"},
        {"quoted, semicolons and titles", "\"Page\";\"x\"\n" + std::string(quoted).replace(0, 0, "") + "\n"},
        {"a trailing separator", trailing + "\r\n"},
        {"semicolons and decimal commas", french + "\n"},
        {"decimal points", points + "\n"},
    };
    std::vector<uint8_t> want;
    for (int i = 0; i < 256; ++i)
        want.push_back(static_cast<uint8_t>((i * 7) % 256));
    // One page is asked for, so a title taken as a value would make a 257th and the import would
    // be refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ImportValues(c.Text, 1), want);
    }
    // Titles are only the first line's; a word later is still refused.
    try {
        ImportValues(trailing + "\nA;B\n", 1);
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.Line, 2);
    }
}

TEST(Formats, RefusesBadValuesWithTheirPlace)
{
    const std::string page = Pages(1);
    // In "1,2,3;4" the semicolon is the separator, which makes the commas decimal, and 1,2,3 is
    // then no number. Messages number pages from 0: after seven full pages, the short eighth is
    // page 7. The 100000-character inputs check that a message quotes only the head of what it
    // refuses.
    const Refusal cases[] = {
        {"empty", "", 0, 0, "aucune valeur"},
        {"blank lines", "\n \n", 0, 0, "aucune valeur"},
        {"256", "1, 2,256" + page.substr(5), 1, 6, "niveau 256 hors de 0…255"},
        {"hex 0x100", "0x100 " + page, 1, 1, "niveau 0x100 hors de 0…255"},
        {"negative", "3 -1", 1, 3, "« -1 » n'est pas un niveau"},
        {"word", "12 douze", 1, 4, "« douze »"},
        {"bare 0x", "0x", 1, 1, "« 0x »"},
        {"257 on a line", Pages(1, 257) + Pages(7), 1, 513, "valeur de trop sur la ligne"},
        {"two commas", "1,,2", 1, 3, "valeur manquante avant « , »"},
        {"two semicolons", "1;;2", 1, 3, "valeur manquante avant « ; »"},
        {"comma and semicolon", "1,;2", 1, 3, "valeur manquante avant « ; »"},
        {"two decimal commas", "1,2,3;4", 1, 1, "« 1,2,3 » n'est pas un niveau"},
        {"unclosed quote", "1;\"2", 1, 3, "guillemet « \" » jamais fermé"},
        {"bar separator", "1|2", 1, 2,
         "séparateur « | » refusé : virgule, point-virgule, espace, tabulation ou fin de ligne"},
        {"colon after hex", "0x1F:2", 1, 5, "séparateur « : » refusé"},
        {"decimal above 255", "255.5", 1, 1, "niveau 255.5 hors de 0…255"},
        {"huge level", std::string(100000, '9'), 1, 1, "niveau 999999999999999999999999… hors de 0…255"},
        {"huge word", "1 " + std::string(100000, 'z'), 1, 3, "« zzzzzzzzzzzzzzzzzzzzzzzz… » n'est pas"},
        {"missing page", Pages(7), 7, 0, "page manquante : 7 pages sur 8"},
        {"one page of 8", Pages(1), 1, 0, "page manquante : 1 page sur 8"},
        {"short page", Pages(7) + "1,2,3\n", 8, 0, "page 7 incomplète : 3 valeurs sur 256"},
        {"one value", "7\n", 1, 0, "page 0 incomplète : 1 valeur sur 256"},
        {"ninth page", Pages(9), 9, 1, "valeur de trop"},
        {"accented", "1 é", 1, 3, "« \\xC3\\xA9 »"},
    };
    for (const Refusal& r : cases)
        ExpectRefused(r, [&] { ImportValues(r.input, PAGE_COUNT); });
    // With a single page asked for, the same long line gets another message: the page is full,
    // rather than the line.
    ExpectRefused({"257 for one page", Pages(1, 257), 1, 513, "la page a déjà ses 256 valeurs"},
                  [&] { ImportValues(Pages(1, 257), 1); });
}

TEST(Formats, RefusesBadRecordsWithTheirLine)
{
    // Where it is appended, the fault named in the row is the only one in the input.
    const std::string end = ":00000001FF\n";
    // In the crossing record the first byte still fits at 0x7FF and the second falls on 0x800. The
    // type 04 record sets the upper 16 address bits to 1, which moves the next record from 0 to
    // 0x10000. In the conflict row address 0 receives 0x42 and then 0x43, and the message names
    // the line of the first.
    const Refusal hex[] = {
        {"empty", "", 0, 0, "aucun enregistrement"},
        {"bad checksum", ":0100000042BD\n:0100010042BB\n" + end, 2, 0, "somme de contrôle fausse : 0xBB au lieu de 0xBC"},
        {"address 0x800", ":0108000042B5\n" + end, 1, 0,
         "adresse 0x0800 hors de l'eprom (0000–07FF) ; une puce plus grande se lit avec --chip"},
        {"record crossing 0x800", ":0207FF00424274\n" + end, 1, 0, "adresse 0x0800"},
        {"extended address", ":020000040001F9\n:0100000042BD\n" + end, 2, 0, "adresse 0x10000"},
        {"odd digit count", ":0100000042B\n" + end, 1, 0, "nombre impair de chiffres hexadécimaux (11)"},
        {"not hex", ":01000000G2BD\n", 1, 10, "caractère « G »"},
        {"not hex after blanks", "   :01000000G2BD\n" + end, 1, 13, "caractère « G »"},
        {"no colon", "0100000042BD\n", 1, 1, "commence par « : »"},
        {"length", ":0200000042BC\n" + end, 1, 0, "longueur annoncée 2 octets, trouvée 1"},
        {"short", ":00\n", 1, 0, "trop court"},
        {"after end", end + ":0100000042BD\n", 2, 0, "après la fin"},
        {"unknown type", ":0000000AF6\n" + end, 1, 0, "type d'enregistrement 0x0A inconnu"},
        {"conflict", ":0100000042BD\n:0100000043BC\n" + end, 2, 0, "déjà reçu une autre valeur ligne 1"},
    };
    for (const Refusal& r : hex)
        ExpectRefused(r, [&] { ImportIhex(r.input); });

    const std::string s9 = "S9030000FC\n";
    // For the bad checksum, 04 + 42 = 46, whose ones' complement is the B9 the message gives. The
    // length row announces 5 bytes where 4 follow; its checksum is right, so only the length can
    // be refused.
    const Refusal srec[] = {
        {"empty", "\n", 0, 0, "aucun enregistrement"},
        {"bad checksum", "S1040000429A\n" + s9, 1, 0, "somme de contrôle fausse : 0x9A au lieu de 0xB9"},
        {"address 0x800", "S1040800BB38\n" + s9, 1, 0, "adresse 0x0800 hors de l'eprom"},
        {"odd digit count", "S104000042B\n" + s9, 1, 0, "nombre impair"},
        {"no S", "X1040000BB40\n", 1, 1, "commence par « S »"},
        {"not hex after a tab", "\tS1040000BG40\n" + s9, 1, 11, "caractère « G »"},
        {"S4", "S4030000FC\n", 1, 2, "type d'enregistrement S inconnu"},
        {"count", "S1040000BB40\nS5030002FA\n" + s9, 2, 0, "le compte annonce 2"},
        {"length", "S1050000BB3F\n", 1, 0, "longueur annoncée 5"},
    };
    for (const Refusal& r : srec)
        ExpectRefused(r, [&] { ImportSrec(r.input); });

    // A chip's own range.
    ExpectRefused({"past a 2732", ":01100000FFF0\n" + end, 1, 0, "adresse 0x1000 hors de l'eprom (0000–0FFF)"},
                  [&] { ImportIhex(":01100000FFF0\n" + end, 4096); });
    // 64 KB end at 0xFFFF, so 0x10000 is the first address outside. It takes an S2 or S3 record to
    // write it, as S1 has only 16 address bits.
    ExpectRefused({"past a 27512", "S20501000042B7\n", 1, 0, "adresse 0x10000 hors de l'eprom (0000–FFFF)"},
                  [&] { ImportSrec("S20501000042B7\n", 65536); });
    // The count of 0 agrees with the absence of data records, so only its place after S9 is at
    // fault.
    ExpectRefused({"count after the end", "S9030000FC\nS5030000FC\n", 2, 0, "après la fin (S7, S8 ou S9)"},
                  [&] { ImportSrec("S9030000FC\nS5030000FC\n"); });
}

// A file without its end is read as it is, and the user told; a last
// count record shows the file whole.
TEST(Formats, AMissingEndIsAWarning)
{
    const struct {
        const char* name;
        std::string text;
        bool ihex;
        // The expected start of the warning; empty when there must be none.
        std::string warning;
    } cases[] = {
        {"Intel HEX", ":0100000042BD\n", true,
         "pas d'enregistrement de fin (:00000001FF) : le fichier est lu tel quel, vérifiez qu'il est complet"},
        {"S-records", "S1040000BB40\n", false,
         "pas d'enregistrement de fin (S7, S8 ou S9) : le fichier est lu tel quel, vérifiez qu'il est complet"},
        {"S-records, count then data", "S5030000FC\nS1040000BB40\n", false, "pas d'enregistrement de fin"},
        {"S-records ending with a count", "S1040000BB40\nS5030001FB\n", false, ""},
        {"S-records ending with a 24-bit count", "S1040000BB40\nS604000001FA\n", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Burned burned = c.ihex ? ImportIhex(c.text) : ImportSrec(c.text);
        EXPECT_EQ(burned.Bytes[0], c.ihex ? 0x42 : 0xBB);
        // Comparing only the start lets a row give a shortened text, but an empty one would then
        // match any warning; the next check covers that.
        EXPECT_EQ(burned.Warning.substr(0, c.warning.size()), c.warning);
        EXPECT_EQ(burned.Warning.empty(), c.warning.empty());
    }
}

// The lookups give a null pointer when nothing matches; "none" lets the tables below state that
// case as text.
std::string NameOf(const FormatEntry* format)
{
    return format ? std::string(format->Name) : "none";
}

TEST(Formats, NamesInAnyCase)
{
    // "hex" is a file extension and not a format name, so it finds nothing here although CHIP.HEX
    // below is Intel HEX.
    for (const auto& [name, format] : {std::pair{"IHEX", "ihex"}, {"Srec", "srec"}, {"CSV", "csv"}, {"text", "text"},
                                       {"BIN", "bin"}, {"Wav", "wav"}, {"hex", "none"}})
        EXPECT_EQ(NameOf(FormatNamed(name)), format) << name;
    // Only the last part of the path counts, so the dot in "dir.hex/x" gives no extension, and
    // neither does the one that starts ".bin".
    for (const auto& [path, format] : {std::pair{"a/CHIP.HEX", "ihex"}, {"x.s28", "srec"}, {"x.S37", "srec"},
                                       {"x.mot", "srec"}, {"x.Bin", "bin"}, {"x.TXT", "text"}, {"x.WAVE", "wav"},
                                       {"x.flac", "flac"}, {"x.dat", "none"}, {"dir.hex/x", "none"}, {".bin", "none"}})
        EXPECT_EQ(NameOf(FormatOfPath(path)), format) << path;
}

TEST(Formats, AnUnknownNameListsTheTableAndTheClosest)
{
    // "hex" is one letter short of "ihex", near enough for a suggestion; "xlsx" is near no name
    // and gets the list alone.
    EXPECT_EQ(UnknownFormat("hex"),
              "format inconnu « hex » : csv, text, ihex, srec, bin, c, wav, aiff ou flac ; vouliez-vous dire ihex ?");
    EXPECT_EQ(UnknownFormat("xlsx"), "format inconnu « xlsx » : csv, text, ihex, srec, bin, c, wav, aiff ou flac");
}

TEST(Formats, DecimalsWithAPointOrAComma)
{
    // The whole text must be one finite number: 1e999 overflows a double, and "1.2,3" mixes both
    // decimal signs. Blanks around the number are accepted, but not inside it.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"0,5", 0.5}, {"0.5", 0.5}, {"-12,25", -12.25}, {"+3", 3.0}, {" 7 ", 7.0}, {",5", 0.5},
        {"1e2", 100.0}, {"", std::nullopt}, {"1,2,3", std::nullopt}, {"1.2,3", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt}, {"0x10", std::nullopt},
        {"+-1", std::nullopt}, {"1 2", std::nullopt}, {"douze", std::nullopt},
    };
    // Exact comparison works because values such as 0.5 and -12.25 have an exact binary form.
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
}

}  // namespace
