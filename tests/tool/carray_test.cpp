// C arrays in and out: the writer read back, the headers firmware and
// wave collections ship, and what no compiler would take, with its place.
#include <gtest/gtest.h>

#include "formats/carray.h"
#include "formats/formats.h"

using namespace tool;

namespace {

TEST(CArray, WrittenArraysReadBack)
{
    std::vector<uint8_t> bytes(25);
    // The step of 37 runs past 255 and wraps in the cast, so the eighth value is 259 - 256 = 3,
    // and the array mixes one-, two- and three-digit numbers.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37);
    const std::string text = WriteCArray("wave_3", bytes);
    // The declaration is compared up to the first newline, so the element count, 25, is part of
    // what must stay the same.
    EXPECT_EQ(text.substr(0, text.find('\n')), "const unsigned char wave_3[25] =");
    EXPECT_EQ(text.substr(text.size() - 3), "};\n");
    const std::vector<CArray> arrays = ReadCArrays(text);
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_EQ(arrays[0].Name, "wave_3");
    EXPECT_EQ(arrays[0].Type, CType::Bytes);
    EXPECT_EQ(std::vector<uint8_t>(arrays[0].Values.begin(), arrays[0].Values.end()), bytes);
}

TEST(CArray, ReadsTheDeclarationsFirmwareAndCollectionsUse)
{
    const std::string text = "/* a collection's header */\n"
                             "#include <stdint.h>\n"
                             "#define LEN \\\n  4\n"
                             "// const unsigned char commented[2] = {1, 2};\n"
                             "static const uint8_t bytes8[] PROGMEM = {0, 0x10, 0377, 1u,};\n"
                             "const int16_t wave[4] __attribute__((aligned(4))) = { -32768, 32767, -0x1, +5 };\n"
                             "short int plain[] = {1, -2};\n"
                             "const unsigned long wave_length = 0x00000004;\n"
                             "const float other[2] = {0.5f, -1.0f};\n"
                             "const unsigned char grid[2][2] = {{1, 2}, {3, 4}};\n"
                             "int sum(int a, int b) { int c[2] = {a, b}; return c[0] + c[1]; }\n"
                             "extern const unsigned char declared_only[];\n";
    const std::vector<CArray> arrays = ReadCArrays(text);
    struct Want {
        const char* Name;
        CType Type;
        std::vector<int> Values;
        int Line;
        int Dimensions;
    };
    // An array that cannot be used is still listed, with its type and dimensions but no values, so
    // that a later refusal can say why. The commented array, the scalar, the local array in sum
    // and the extern without an initialiser are not listed. In bytes8, 0377 is octal for 255 and
    // the trailing comma adds no value.
    const Want wanted[] = {
        {"bytes8", CType::Bytes, {0, 16, 255, 1}, 6, 1},
        {"wave", CType::Int16, {-32768, 32767, -1, 5}, 7, 1},
        {"plain", CType::Int16, {1, -2}, 8, 1},
        {"other", CType::Other, {}, 10, 1},
        {"grid", CType::Bytes, {}, 11, 2},
    };
    // Stops here on a wrong count, since the loop indexes wanted by the position in arrays.
    ASSERT_EQ(arrays.size(), std::size(wanted));
    for (size_t i = 0; i < arrays.size(); ++i) {
        SCOPED_TRACE(wanted[i].Name);
        EXPECT_EQ(arrays[i].Name, wanted[i].Name);
        EXPECT_EQ(arrays[i].Type, wanted[i].Type);
        EXPECT_EQ(arrays[i].Values, wanted[i].Values);
        EXPECT_EQ(arrays[i].Line, wanted[i].Line);
        EXPECT_EQ(arrays[i].Dimensions, wanted[i].Dimensions);
    }
    EXPECT_EQ(arrays[3].TypeText, "float");

    // Every readable one, or the one named; a name it lacks gets the closest.
    EXPECT_EQ(ChosenArrays(arrays, std::nullopt).size(), 3u);
    EXPECT_EQ(ChosenArrays(arrays, "wave").at(0)->Name, "wave");
    for (const auto& [name, refusal] : {
             std::pair{"wav", "aucun tableau « wav » (il y a : bytes8, wave, plain, other, grid) ; vouliez-vous dire "
                              "wave ?"},
             {"other", "le tableau « other » est de « float » : seuls unsigned char (uint8_t) et int16_t (short) "
                       "se lisent"},
             {"grid", "le tableau « grid » a plusieurs dimensions : un tableau d'une dimension par cycle"},
         }) {
        try {
            ChosenArrays(arrays, std::string(name));
            // Reached when nothing was thrown; without it, a name wrongly accepted would pass
            // unnoticed.
            ADD_FAILURE() << name;
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), refusal);
        }
    }
}

TEST(CArray, RefusesWhatNoCompilerWouldTakeWithItsPlace)
{
    const struct {
        const char* Text;
        int Line, Column;
        const char* Message;
    } cases[] = {
        {"const unsigned char a[] = {1, 256};", 1, 31, "valeur 256 hors de 0…255 (unsigned char)"},
        {"const int16_t a[] = {\n 1,\n -32769 };", 3, 2, "valeur -32769 hors de -32768…32767 (int16_t)"},
        {"const uint8_t a[3] = {1, 2};", 1, 15, "le tableau « a » annonce 3 valeurs et en donne 2"},
        {"const uint8_t a[] = {};", 1, 15, "le tableau « a » est vide"},
        {"const uint8_t a[] = {1 2};", 1, 24, "une virgule ou } est attendue après une valeur du tableau « a »"},
        {"const uint8_t a[] = {1, 0x};", 1, 25, "« 0x » n'est pas un entier"},
        {"const uint8_t a[] = {1, 1.5};", 1, 25, "« 1.5 » n'est pas un entier"},
        {"const uint8_t a[] = {1, x};", 1, 25,
         "valeur attendue dans le tableau « a » : un entier (décimal, 0x hexadécimal, octal)"},
        {"const uint8_t a[] = {1, 2", 1, 21, "le tableau « a » n'est jamais fermé par }"},
        {"/* open", 1, 1, "commentaire /* jamais fermé"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            ReadCArrays(c.Text);
            ADD_FAILURE();
        } catch (const FormatError& e) {
            // Message and place are checked apart: the text does not contain the line and column,
            // which travel as fields of the exception.
            EXPECT_EQ(std::string(e.what()), c.Message);
            EXPECT_EQ(e.Line, c.Line);
            EXPECT_EQ(e.Column, c.Column);
        }
    }
    // Nothing to read and nothing usable are told apart. Reading accepts the float array, as in
    // the declarations test, so its refusal comes from the choice.
    for (const auto& [text, refusal] : {
             std::pair{"", "aucun tableau initialisé (const unsigned char NOM[] = { … };)"},
             {"const float f[] = {1.0};",
              "aucun tableau d'unsigned char (uint8_t) ni d'int16_t (short) à une dimension"},
         }) {
        try {
            ChosenArrays(ReadCArrays(text), std::nullopt);
            ADD_FAILURE() << text;
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), refusal);
        }
    }
}

// Bytes are levels, 16-bit samples are s · 32768; a guard point closing a
// table of 2^k + 1 samples is not part of the cycle.
TEST(CArray, CyclesOfBytesAndSamples)
{
    CArray bytes{"b", CType::Bytes, "", {0, 128, 255}, 1, 1};
    // Starts as true so that the check below proves CycleOf clears it when no guard point is
    // found.
    bool guard = true;
    // Bytes are centred on 128: (0 - 128) / 128 = -1, and 255 gives 127 / 128. There are 2 + 1
    // values here, but the last differs from the first, so all three stay.
    EXPECT_EQ(CycleOf(bytes, guard), (std::vector<double>{-1, 0, 127 / 128.0}));
    EXPECT_FALSE(guard);

    // Five values are 2² + 1 and the last repeats the first, so it is dropped and four remain;
    // 16384 / 32768 is 0.5.
    CArray samples{"s", CType::Int16, "", {0, 16384, 0, -16384, 0}, 1, 1};
    EXPECT_EQ(CycleOf(samples, guard), (std::vector<double>{0, 0.5, 0, -0.5}));
    EXPECT_TRUE(guard);
    // Not 2^k + 1, or a last sample of its own: every sample is the cycle's.
    for (const std::vector<int>& values : {std::vector<int>{7, 1, 2, 3, 4, 5, 7}, {7, 1, 2, 3, 8}}) {
        samples.Values = values;
        EXPECT_EQ(CycleOf(samples, guard).size(), values.size());
        EXPECT_FALSE(guard);
    }
}

}  // namespace
