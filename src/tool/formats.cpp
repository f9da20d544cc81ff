/*
 * Converts between the EPROM image and three kinds of text: lists of levels, Intel HEX and
 * S-records. Both record importers take the same path: ReadRecords splits the input and watches
 * for the end record, a callback decodes the line through RecordBytesOf, CheckLength and
 * CheckChecksum, and ImageBuilder places the data. The exporters share DataRecord and differ in
 * the header bytes and checksum function they give it. Faults in the input are thrown as
 * FormatError with a line and a column, where 0 stands for none.
 */
#include "formats.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "messages.h"
#include "names.h"

namespace tool {

namespace {

constexpr int LastAddress = IMAGE_SIZE - 1;
// Must divide IMAGE_SIZE, as DataRecord copies this many bytes without looking for a shorter last
// piece: 2048 / 16 gives 128 records.
constexpr int RecordBytes = 16;

// The lines of an input, numbered from 1, without their line end.
class Lines {
public:
    // Holds a view, not a copy: the text must outlive this object and the lines it hands out.
    explicit Lines(std::string_view text) : Text(text)
    {
        // A byte order mark some editors put first is not content.
        if (Text.substr(0, 3) == "\xEF\xBB\xBF")
            Text.remove_prefix(3);
    }
    bool Next(std::string_view& line)
    {
        // A final line end opens no further line: "a\n" gives one line. An empty text still gives
        // one empty line, since Number is 0 then.
        if (Pos > Text.size() || (Pos == Text.size() && Number > 0))
            return false;
        const size_t end = std::min(Text.find('\n', Pos), Text.size());
        line = Text.substr(Pos, end - Pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // After a last line without a line end, Pos is one past the size, which the first test of
        // the next call takes as the end.
        Pos = end + 1;
        ++Number;
        return true;
    }
    // Stays at the last line read once Next returns false, so that faults about missing content
    // can name it.
    int Number = 0;

private:
    std::string_view Text;
    size_t Pos = 0;
};

// Columns count characters, not the bytes of their UTF-8 encoding.
int ColumnOf(std::string_view line, size_t pos)
{
    int column = 1;
    for (size_t i = 0; i < pos && i < line.size(); ++i) {
        // UTF-8 continuation bytes have 10 as their top bits and add no column. In "é," the comma
        // is at byte 2 but in column 2, as é counts once.
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
            ++column;
    }
    return column;
}

// A piece of the input as the message shows it: printable ASCII as it is,
// anything else escaped, long pieces cut.
std::string Quote(std::string_view piece)
{
    std::string out = "« ";
    // The cut is in bytes and may fall inside a UTF-8 character; that does no harm, as such bytes
    // are written as escapes.
    const size_t shown = std::min<size_t>(piece.size(), 24);
    for (size_t i = 0; i < shown; ++i) {
        // Where char is signed, a byte such as 0xE9 would be negative and print as FFFFFFE9
        // without this cast.
        const unsigned char c = static_cast<unsigned char>(piece[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    if (shown < piece.size())
        out += "…";
    return out + " »";
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Outside the range of a digit, so that callers can tell a wrong character from 0.
    return -1;
}

bool IsBlank(char c)
{
    // No '\n' here, as Lines has split on it already. A '\r' can still stand inside a line.
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s)
{
    // The result is a view into s itself; ReadRecords subtracts the two pointers to find the
    // column.
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A level written in decimal or as 0x hex, at `column` of line `number`.
int ParseLevel(std::string_view token, int number, int column)
{
    int base = 10;
    std::string_view digits = token;
    // A leading zero alone does not change the base: "010" is 10. Signs are not digits, so "-1" is
    // refused below.
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    long value = 0;
    for (const char c : digits) {
        const int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0)
            throw FormatError(number, column,
                              Quote(token) + " n'est pas un niveau (un nombre décimal ou 0x hexadécimal)");
        // The cap keeps a long run of digits from overflowing while staying far above 255. The
        // loop goes on after it, so a wrong character further along is still the fault reported.
        value = std::min<long>(value * base + d, 1000000);
    }
    if (value > 255)
        throw FormatError(number, column, "niveau " + std::string(token) + " hors de 0…255");
    return static_cast<int>(value);
}

// The bytes of a record's hex digits from `from` on; a fault names its
// column in the file's line, where the record starts at `column`.
std::vector<uint8_t> RecordBytesOf(std::string_view line, int column, size_t from, int number)
{
    // `from` must not exceed the length of the line, or substr throws; both importers have checked
    // the characters they skip.
    const std::string_view digits = line.substr(from);
    for (size_t i = 0; i < digits.size(); ++i) {
        // ColumnOf counts within the record, so the record's own start is added: for a record in
        // column 3, a wrong character at index 4 gives 3 - 1 + 5 = 7.
        if (HexDigit(digits[i]) < 0)
            throw FormatError(number, column - 1 + ColumnOf(line, from + i),
                              "caractère " + Quote(digits.substr(i, 1)) + " inattendu dans l'enregistrement");
    }
    // Tested after the characters, so the size is known to be a count of hex digits.
    if (digits.size() % 2 != 0)
        throw FormatError(number, 0,
                          "nombre impair de chiffres hexadécimaux (" + std::to_string(digits.size()) + ")");
    std::vector<uint8_t> bytes(digits.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]));
    return bytes;
}

// Where each byte of the image came from, so that two records that give
// one address different bytes are caught.
class ImageBuilder {
public:
    // Addresses that no record covers keep the erased value, so a file may describe only part of
    // the image.
    ImageBuilder() { Bytes.fill(ErasedByte); }

    void Put(uint32_t address, const uint8_t* data, size_t count, int number)
    {
        for (size_t i = 0; i < count; ++i) {
            const uint32_t a = address + static_cast<uint32_t>(i);
            // Tested byte by byte: 16 bytes from 0x07F8 are refused on reaching 0x0800. It also
            // guards the indexing of both arrays below.
            if (a > LastAddress)
                throw FormatError(number, 0, "adresse 0x" + Hex(a, 4) + " hors de l'eprom (0000–07FF)");
            // Zero marks an address not yet written, which works because lines count from 1.
            // Giving the same byte twice is accepted.
            if (From[a] != 0 && Bytes[a] != data[i])
                throw FormatError(number, 0,
                                  "l'adresse 0x" + Hex(a, 4) + " a déjà reçu une autre valeur ligne " +
                                      std::to_string(From[a]));
            Bytes[a] = data[i];
            From[a] = number;
        }
    }

    Image Bytes;

private:
    std::array<int, IMAGE_SIZE> From{};
};

using Checksum = unsigned (*)(unsigned sum);

// The last byte of a record, from the sum of the bytes before it.
unsigned IhexChecksum(unsigned sum)
{
    // Two's complement: the sum and the checksum add up to 0 modulo 256. The end record sums to 1
    // and gives FF; the outer mask turns 0x100 into 0.
    return (0x100 - (sum & 0xFF)) & 0xFF;
}

unsigned SrecChecksum(unsigned sum)
{
    // Ones' complement of the low byte: "S9030000FC" sums to 3, whose inverse is FC.
    return ~sum & 0xFF;
}

uint8_t HighByte(int address)
{
    return static_cast<uint8_t>(address >> 8);
}

uint8_t LowByte(int address)
{
    return static_cast<uint8_t>(address & 0xFF);
}

// A data record as its format writes it: `start`, then the bytes of `head`,
// the 16 bytes of `image` from `address` and the checksum, in hex.
std::string DataRecord(const char* start, std::vector<uint8_t> head, const Image& image, int address,
                       Checksum checksum)
{
    // head is a copy, so the data can be appended to it and one loop writes and sums the lot.
    // `address` + 16 must stay within the image.
    head.insert(head.end(), image.begin() + address, image.begin() + address + RecordBytes);
    std::string out = start;
    unsigned sum = 0;
    for (const uint8_t b : head) {
        out += Hex(b, 2);
        // `start` is not summed. The type digit of an S-record is in it and stays out of the
        // checksum, while the Intel HEX type is in head and counts.
        sum += b;
    }
    return out + Hex(checksum(sum), 2) + "\n";
}

void CheckLength(size_t announced, size_t found, int number)
{
    // Both importers call this before CheckChecksum, so a truncated record is reported by its
    // length and not as a wrong checksum.
    if (announced != found)
        throw FormatError(number, 0,
                          "longueur annoncée " + Bytes(announced) + ", trouvée " +
                              std::to_string(found));
}

// The last byte of a record checks those before it.
void CheckChecksum(const std::vector<uint8_t>& bytes, Checksum checksum, int number)
{
    // bytes must not be empty, as back() is read below; the importers refuse short records first.
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        sum += bytes[i];
    const unsigned expected = checksum(sum);
    if (bytes.back() != expected)
        throw FormatError(number, 0,
                          "somme de contrôle fausse : 0x" + Hex(bytes.back(), 2) + " au lieu de 0x" +
                              Hex(expected, 2));
}

// Hands each record of a programmer's file to `record(line, column,
// number)`: the line without its blanks, the column it starts at. The
// call returns true for the end record, after which only blank lines may
// come; an input without records or without its end is refused.
template <typename Record>
void ReadRecords(std::string_view text, const char* endRecord, Record record)
{
    bool end = false;
    bool anyRecord = false;
    Lines lines(text);
    std::string_view raw;
    while (lines.Next(raw)) {
        const std::string_view line = Trim(raw);
        if (line.empty())
            continue;
        // Blank lines were skipped above, so they may follow the end record; anything else is
        // refused before the callback sees it.
        if (end)
            throw FormatError(lines.Number, 0, std::string("enregistrement après la fin (") + endRecord + ")");
        anyRecord = true;
        // line points into raw, so the difference is the number of blanks cut from its start.
        end = record(line, ColumnOf(raw, static_cast<size_t>(line.data() - raw.data())), lines.Number);
    }
    if (!anyRecord)
        throw FormatError(0, 0, "aucun enregistrement (fichier vide)");
    if (!end)
        throw FormatError(lines.Number, 0, std::string("enregistrement de fin ") + endRecord + " manquant");
}

}  // namespace

std::optional<Format> FormatNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Format> names[] = {
        {"csv", Format::Csv},
        {"text", Format::Text},
        {"ihex", Format::Ihex},
        {"srec", Format::Srec},
    };
    return Named(names, name);
}

std::optional<Format> FormatOfPath(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // The lambda takes an unsigned char because tolower is undefined for negative values.
    // "WAVE.HEX" thus ends up as ".hex".
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".csv")
        return Format::Csv;
    if (ext == ".txt" || ext == ".text")
        return Format::Text;
    if (ext == ".hex" || ext == ".ihex" || ext == ".ihx")
        return Format::Ihex;
    if (ext == ".srec" || ext == ".s19" || ext == ".mot")
        return Format::Srec;
    return std::nullopt;
}

std::string ExportValues(const Samples& samples, char separator, std::optional<int> page)
{
    std::string out;
    for (int p = 0; p < PAGE_COUNT; ++p) {
        // A page number outside the image matches nothing and gives an empty text.
        if (page && *page != p)
            continue;
        for (int i = 0; i < PAGE_SIZE; ++i) {
            // Separators go between values only: ImportValues refuses a comma at the end of a
            // line.
            if (i > 0)
                out += separator;
            out += std::to_string(samples[static_cast<size_t>(p * PAGE_SIZE + i)]);
        }
        out += '\n';
    }
    return out;
}

std::vector<uint8_t> ImportValues(std::string_view text, int pages)
{
    const size_t wanted = static_cast<size_t>(pages) * PAGE_SIZE;
    std::vector<uint8_t> values;
    values.reserve(wanted);
    Lines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        const int number = lines.Number;
        // Starts afresh on each line: a page may be spread over several lines, but one line may
        // not run into the next page.
        std::optional<size_t> linePage;  // the page this line's values belong to
        // Blanks leave it unchanged, so "1 , 2" reads like "1,2", while a comma with no value
        // since the line start or the last comma is refused.
        enum class Token { None, Value, Comma } last = Token::None;
        size_t pos = 0;
        while (pos < line.size()) {
            if (IsBlank(line[pos])) {
                ++pos;
                continue;
            }
            if (line[pos] == ',') {
                if (last != Token::Value)
                    throw FormatError(number, ColumnOf(line, pos), "valeur manquante avant la virgule");
                last = Token::Comma;
                ++pos;
                continue;
            }
            size_t end = pos;
            while (end < line.size() && !IsBlank(line[end]) && line[end] != ',')
                ++end;
            const std::string_view token = line.substr(pos, end - pos);
            const int column = ColumnOf(line, pos);
            const int level = ParseLevel(token, number, column);
            // Comes before the test of the line's page, so a surplus past the last wanted page
            // gets this message whatever line it is on.
            if (values.size() >= wanted)
                throw FormatError(number, column,
                                  pages == 1 ? "valeur de trop : la page a déjà ses 256 valeurs"
                                             : "valeur de trop : les 8 pages ont déjà leurs 256 valeurs");
            const size_t page = values.size() / PAGE_SIZE;
            // With 200 values on one line and 100 on the next, the 57th of the second has index
            // 256, page 1, while its line began in page 0.
            if (linePage && *linePage != page)
                throw FormatError(number, column,
                                  "valeur de trop sur la ligne : la page a déjà ses 256 valeurs "
                                  "(une ligne par page)");
            linePage = page;
            values.push_back(static_cast<uint8_t>(level));
            last = Token::Value;
            pos = end;
        }
        if (last == Token::Comma)
            throw FormatError(number, ColumnOf(line, line.size()), "valeur manquante après la virgule");
    }
    if (values.empty())
        throw FormatError(0, 0, "aucune valeur (fichier vide)");
    if (values.size() < wanted) {
        // With 600 values for 8 pages, whole is 2 and 88 remain: page 2, counting from 0, is
        // incomplete. With 512 nothing remains and the message tells of 2 pages out of 8.
        const size_t whole = values.size() / PAGE_SIZE;
        if (values.size() % PAGE_SIZE != 0)
            throw FormatError(lines.Number, 0,
                              "page " + std::to_string(whole) + " incomplète : " +
                                  std::to_string(values.size() % PAGE_SIZE) + " valeurs sur 256");
        throw FormatError(lines.Number, 0,
                          "page manquante : " + std::to_string(whole) + " pages sur " + std::to_string(pages));
    }
    return values;
}

std::string ExportIhex(const Image& image)
{
    std::string out;
    // The head is the data length, the address with its high byte first, and type 00 for data.
    for (int address = 0; address < IMAGE_SIZE; address += RecordBytes)
        out += DataRecord(":", {RecordBytes, HighByte(address), LowByte(address), 0x00}, image, address, IhexChecksum);
    return out + ":00000001FF\n";
}

Image ImportIhex(std::string_view text)
{
    ImageBuilder image;
    // Holds for the data records that follow, until another address record replaces it.
    uint32_t base = 0;
    ReadRecords(text, ":00000001FF", [&](std::string_view line, int column, int number) {
        if (line[0] != ':')
            throw FormatError(number, column, "un enregistrement Intel HEX commence par « : »");
        const std::vector<uint8_t> bytes = RecordBytesOf(line, column, 1, number);
        // Five bytes are the least: length, two of address, type and checksum. The fixed indexes
        // below rely on it.
        if (bytes.size() < 5)
            throw FormatError(number, 0, "enregistrement trop court");
        const size_t length = bytes[0];
        CheckLength(length, bytes.size() - 5, number);
        CheckChecksum(bytes, IhexChecksum, number);
        const uint32_t offset = static_cast<uint32_t>(bytes[1] << 8 | bytes[2]);
        const uint8_t* data = bytes.data() + 4;
        switch (bytes[3]) {
        case 0x00: image.Put(base + offset, data, length, number); break;
        case 0x01:
            if (length != 0)
                throw FormatError(number, 0, "enregistrement de fin avec des données");
            return true;
        case 0x02:
        case 0x04:
            if (length != 2)
                throw FormatError(number, 0, "enregistrement d'adresse étendue de longueur fausse");
            // Type 02 gives a segment, counted in 16-byte steps: 0x0010 becomes 0x100. Type 04
            // gives the upper 16 bits, so any value but 0 puts later data beyond the image and Put
            // refuses it.
            base = static_cast<uint32_t>(data[0] << 8 | data[1]) << (bytes[3] == 0x02 ? 4 : 16);
            break;
        case 0x03:
        case 0x05: break;  // a start address means nothing to an EPROM
        default:
            throw FormatError(number, 0, "type d'enregistrement 0x" + Hex(bytes[3], 2) + " inconnu");
        }
        return false;
    });
    return image.Bytes;
}

std::string ExportSrec(const Image& image)
{
    // An S0 header without data: count 3, address 0, checksum FC.
    std::string out = "S0030000FC\n";
    // The count covers the address, the data and the checksum.
    for (int address = 0; address < IMAGE_SIZE; address += RecordBytes)
        out += DataRecord("S1", {2 + RecordBytes + 1, HighByte(address), LowByte(address)}, image, address,
                          SrecChecksum);
    return out + "S9030000FC\n";
}

Image ImportSrec(std::string_view text)
{
    ImageBuilder image;
    unsigned dataRecords = 0;
    ReadRecords(text, "S9", [&](std::string_view line, int column, int number) {
        if (line[0] != 'S' && line[0] != 's')
            throw FormatError(number, column, "un enregistrement S commence par « S »");
        // Type 4 is refused here, so its 0 in AddressBytes is never used.
        if (line.size() < 2 || line[1] < '0' || line[1] > '9' || line[1] == '4')
            throw FormatError(number, column + 1, "type d'enregistrement S inconnu");
        const int type = line[1] - '0';
        const std::vector<uint8_t> bytes = RecordBytesOf(line, column, 2, number);
        // Indexed by the type digit: S1 has 2 address bytes, S2 has 3 and S3 has 4.
        static constexpr int AddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
        const size_t addressBytes = static_cast<size_t>(AddressBytes[type]);
        // The 2 are the count and the checksum; without this test the subtraction for `length`
        // could wrap around.
        if (bytes.size() < addressBytes + 2)
            throw FormatError(number, 0, "enregistrement trop court");
        // The count leaves itself out: "S9030000FC" holds 4 bytes and announces 3.
        CheckLength(bytes[0], bytes.size() - 1, number);
        CheckChecksum(bytes, SrecChecksum, number);
        uint32_t address = 0;
        // The high byte comes first: 07 then F0 gives 0x07F0.
        for (size_t i = 0; i < addressBytes; ++i)
            address = address << 8 | bytes[1 + i];
        const uint8_t* data = bytes.data() + 1 + addressBytes;
        const size_t length = bytes.size() - addressBytes - 2;
        switch (type) {
        case 0: break;  // the header names the content, nothing to burn
        case 1:
        case 2:
        case 3:
            image.Put(address, data, length, number);
            ++dataRecords;
            break;
        case 5:
        case 6:
            // S5 and S6 carry a count where others have an address. It is compared with the data
            // records read so far, so a dropped line is noticed.
            if (address != dataRecords)
                throw FormatError(number, 0,
                                  "le compte annonce " + std::to_string(address) + " enregistrements de données, " +
                                      std::to_string(dataRecords) + " lus");
            break;
        default: return true;  // S7, S8, S9: the end, with a start address
        }
        return false;
    });
    return image.Bytes;
}

}  // namespace tool
