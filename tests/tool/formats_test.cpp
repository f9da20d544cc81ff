#include <gtest/gtest.h>

#include <random>

#include "formats.h"

using namespace tool;

namespace {

Image RandomImage(uint32_t seed)
{
    std::mt19937 random(seed);
    Image image;
    for (uint8_t& b : image)
        b = static_cast<uint8_t>(random());
    return image;
}

TEST(Formats, ProgrammerFormatsGiveBackEveryImage)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const Image image = RandomImage(seed);
        EXPECT_EQ(ImportIhex(ExportIhex(image)), image);
        EXPECT_EQ(ImportSrec(ExportSrec(image)), image);
    }
}

TEST(Formats, ValuesGiveBackTheirText)
{
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        const Samples samples = SamplesOf(RandomImage(seed));
        for (const char separator : {',', ' '}) {
            const std::string text = ExportValues(samples, separator, std::nullopt);
            const std::vector<uint8_t> values = ImportValues(text, PAGE_COUNT);
            Samples back;
            std::copy(values.begin(), values.end(), back.begin());
            EXPECT_EQ(ExportValues(SamplesOf(ImageOf(back)), separator, std::nullopt), text);
        }
        const std::string page = ExportValues(samples, ',', 5);
        const std::vector<uint8_t> one = ImportValues(page, 1);
        EXPECT_TRUE(std::equal(one.begin(), one.end(), samples.begin() + 5 * PAGE_SIZE));
    }
}

TEST(Formats, WrittenAsTheProgrammersExpect)
{
    Image image;
    image.fill(ErasedByte);
    image[0x7FF] = 0x12;
    const std::string hex = ExportIhex(image);
    EXPECT_EQ(hex.substr(0, 44), ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\n");
    EXPECT_NE(hex.find("\n:1007F000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF12F6\n:00000001FF\n"), std::string::npos);
    EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 129);

    const std::string srec = ExportSrec(image);
    EXPECT_EQ(srec.substr(0, 11), "S0030000FC\n");
    EXPECT_NE(srec.find("\nS11307F0FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF12F2\nS9030000FC\n"), std::string::npos);

    Samples samples{};
    samples[3 * PAGE_SIZE + 1] = 7;
    samples[3 * PAGE_SIZE + 255] = 255;
    const std::string csv = ExportValues(samples, ',', 3);
    EXPECT_EQ(csv.substr(0, 6), "0,7,0,");
    EXPECT_EQ(csv.substr(csv.size() - 6), "0,255\n");
}

TEST(Formats, ReadsWhatOtherToolsWrite)
{
    // Lower-case digits, CR LF, blank lines, a zero extended address, a
    // start address, records out of order and a hole.
    const Image hex = ImportIhex(
        ":020000040000FA\r\n\r\n:0207F000abcd8f\r\n:0100000042BD\r\n:0400000300000000F9\r\n:00000001FF\r\n");
    EXPECT_EQ(hex[0], 0x42);
    EXPECT_EQ(hex[1], 0xFF);
    EXPECT_EQ(hex[0x7F0], 0xAB);
    EXPECT_EQ(hex[0x7F1], 0xCD);

    // S2 and S3 records, a record count, the end with S8.
    const Image srec = ImportSrec("S20500001042A8\nS3060000001142A6\nS5030002FA\nS804000000FB\n");
    EXPECT_EQ(srec[0x10], 0x42);
    EXPECT_EQ(srec[0x11], 0x42);
    EXPECT_EQ(srec[0x12], 0xFF);

    // Hex levels, mixed separators, pages spread over lines.
    std::string text;
    for (int p = 0; p < PAGE_COUNT; ++p) {
        for (int row = 0; row < 16; ++row) {
            for (int i = 0; i < 16; ++i)
                text += (i ? (i % 2 ? ", " : "\t") : "") + std::string(p == 1 ? "0xFf" : "17");
            text += "\r\n";
        }
        text += "\n";
    }
    const std::vector<uint8_t> values = ImportValues("\xEF\xBB\xBF" + text, PAGE_COUNT);
    EXPECT_EQ(values[0], 17);
    EXPECT_EQ(values[256], 255);
    EXPECT_EQ(values[2047], 17);
}

struct Refusal {
    const char* name;
    std::string input;
    int line;
    int column;
    const char* message;
};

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

TEST(Formats, RefusesBadValuesWithTheirPlace)
{
    const std::string page = Pages(1);
    const Refusal cases[] = {
        {"empty", "", 0, 0, "aucune valeur"},
        {"blank lines", "\n \n", 0, 0, "aucune valeur"},
        {"256", "1, 2,256" + page.substr(5), 1, 6, "niveau 256 hors de 0…255"},
        {"hex 0x100", "0x100 " + page, 1, 1, "niveau 0x100 hors de 0…255"},
        {"negative", "3 -1", 1, 3, "« -1 » n'est pas un niveau"},
        {"word", "12 douze", 1, 4, "« douze »"},
        {"bare 0x", "0x", 1, 1, "« 0x »"},
        {"257 on a line", Pages(1, 257) + Pages(7), 1, 513, "valeur de trop sur la ligne"},
        {"two commas", "1,,2", 1, 3, "valeur manquante"},
        {"trailing comma", "1,2,\n", 1, 5, "valeur manquante après la virgule"},
        {"missing page", Pages(7), 7, 0, "page manquante : 7 pages sur 8"},
        {"short page", Pages(7) + "1,2,3\n", 8, 0, "page 7 incomplète : 3 valeurs sur 256"},
        {"ninth page", Pages(9), 9, 1, "valeur de trop"},
        {"accented", "1 é", 1, 3, "« \\xC3\\xA9 »"},
    };
    for (const Refusal& r : cases)
        ExpectRefused(r, [&] { ImportValues(r.input, PAGE_COUNT); });
    ExpectRefused({"257 for one page", Pages(1, 257), 1, 513, "la page a déjà ses 256 valeurs"},
                  [&] { ImportValues(Pages(1, 257), 1); });
}

TEST(Formats, RefusesBadRecordsWithTheirLine)
{
    const std::string end = ":00000001FF\n";
    const Refusal hex[] = {
        {"empty", "", 0, 0, "aucun enregistrement"},
        {"bad checksum", ":0100000042BD\n:0100010042BB\n" + end, 2, 0, "somme de contrôle fausse : 0xBB au lieu de 0xBC"},
        {"address 0x800", ":0108000042B5\n" + end, 1, 0, "adresse 0x0800 hors de l'eprom"},
        {"record crossing 0x800", ":0207FF00424274\n" + end, 1, 0, "adresse 0x0800"},
        {"extended address", ":020000040001F9\n:0100000042BD\n" + end, 2, 0, "adresse 0x10000"},
        {"odd digit count", ":0100000042B\n" + end, 1, 0, "nombre impair de chiffres hexadécimaux (11)"},
        {"not hex", ":01000000G2BD\n", 1, 10, "caractère « G »"},
        {"not hex after blanks", "   :01000000G2BD\n" + end, 1, 13, "caractère « G »"},
        {"no colon", "0100000042BD\n", 1, 1, "commence par « : »"},
        {"length", ":0200000042BC\n" + end, 1, 0, "longueur annoncée 2 octets, trouvée 1"},
        {"short", ":00\n", 1, 0, "trop court"},
        {"no end", ":0100000042BD\n", 1, 0, "enregistrement de fin :00000001FF manquant"},
        {"after end", end + ":0100000042BD\n", 2, 0, "après la fin"},
        {"unknown type", ":0000000AF6\n" + end, 1, 0, "type d'enregistrement 0x0A inconnu"},
        {"conflict", ":0100000042BD\n:0100000043BC\n" + end, 2, 0, "déjà reçu une autre valeur ligne 1"},
    };
    for (const Refusal& r : hex)
        ExpectRefused(r, [&] { ImportIhex(r.input); });

    const std::string s9 = "S9030000FC\n";
    const Refusal srec[] = {
        {"empty", "\n", 0, 0, "aucun enregistrement"},
        {"bad checksum", "S1040000429A\n" + s9, 1, 0, "somme de contrôle fausse : 0x9A au lieu de 0xB9"},
        {"address 0x800", "S1040800BB38\n" + s9, 1, 0, "adresse 0x0800 hors de l'eprom"},
        {"odd digit count", "S104000042B\n" + s9, 1, 0, "nombre impair"},
        {"no S", "X1040000BB40\n", 1, 1, "commence par « S »"},
        {"not hex after a tab", "\tS1040000BG40\n" + s9, 1, 11, "caractère « G »"},
        {"S4", "S4030000FC\n", 1, 2, "type d'enregistrement S inconnu"},
        {"count", "S1040000BB40\nS5030002FA\n" + s9, 2, 0, "le compte annonce 2"},
        {"no end", "S1040000BB40\n", 1, 0, "S9 manquant"},
        {"length", "S1050000BB3F\n", 1, 0, "longueur annoncée 5"},
    };
    for (const Refusal& r : srec)
        ExpectRefused(r, [&] { ImportSrec(r.input); });
}

}  // namespace
