#include "formats/formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "text/messages.h"

namespace tool {

namespace {

// The lines of an input, numbered from 1, without their line end.
class Lines {
public:
    explicit Lines(std::string_view text) : Text(text)
    {
        // A byte order mark some editors put first is not content.
        if (Text.substr(0, 3) == "\xEF\xBB\xBF")
            Text.remove_prefix(3);
    }
    bool Next(std::string_view& line)
    {
        if (Pos > Text.size() || (Pos == Text.size() && Number > 0))
            return false;
        const size_t end = std::min(Text.find('\n', Pos), Text.size());
        line = Text.substr(Pos, end - Pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        Pos = end + 1;
        ++Number;
        return true;
    }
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
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80)
            ++column;
    }
    return column;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A character that a table's writer meant as a separator: punctuation
// after a number, but not the sign or point of a number gone wrong.
bool LooksLikeSeparator(char c)
{
    return std::ispunct(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+';
}

// A level written in decimal or as 0x hex, at `column` of line `number`;
// a decimal fraction (after a point, or the comma of `decimalComma`) is
// rounded to nearest, as spreadsheets write computed levels.
int ParseLevel(std::string_view line, size_t pos, std::string_view token, int number, bool decimalComma)
{
    const int column = ColumnOf(line, pos);
    int base = 10;
    size_t first = 0;
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        base = 16;
        first = 2;
    }
    long value = 0;
    double fraction = 0, scale = 1;
    bool decimals = false;
    for (size_t i = first; i < token.size(); ++i) {
        const char c = token[i];
        const bool mark = base == 10 && !decimals && i > first && i + 1 < token.size() &&
                          (c == '.' || (decimalComma && c == ','));
        if (mark) {
            decimals = true;
            continue;
        }
        const int d = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0 && i > first && LooksLikeSeparator(c) && !(decimalComma && c == ','))
            throw FormatError(number, ColumnOf(line, pos + i),
                              "séparateur " + Quote(token.substr(i, 1)) +
                                  " refusé : virgule, point-virgule, espace, tabulation ou fin de ligne");
        if (d < 0)
            throw FormatError(number, column,
                              Quote(token) + " n'est pas un niveau (un nombre décimal ou 0x hexadécimal)");
        if (decimals) {
            scale /= 10;
            fraction += d * scale;
        } else {
            value = std::min<long>(value * base + d, 1000000);
        }
    }
    const long level = std::lround(static_cast<double>(value) + fraction);
    if (level > 255)
        throw FormatError(number, column, "niveau " + Cut(token) + " hors de 0…255");
    return static_cast<int>(level);
}

// The bytes of a record's hex digits from `from` on; a fault names its
// column in the file's line, where the record starts at `column`.
std::vector<uint8_t> RecordBytesOf(std::string_view line, int column, size_t from, int number)
{
    const std::string_view digits = line.substr(from);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (HexDigit(digits[i]) < 0)
            throw FormatError(number, column - 1 + ColumnOf(line, from + i),
                              "caractère " + Quote(digits.substr(i, 1)) + " inattendu dans l'enregistrement");
    }
    if (digits.size() % 2 != 0)
        throw FormatError(number, 0,
                          "nombre impair de chiffres hexadécimaux (" + std::to_string(digits.size()) + ")");
    std::vector<uint8_t> bytes(digits.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]));
    return bytes;
}

// Where each byte of the chip came from, so that two records that give
// one address different bytes are caught.
class ImageBuilder {
public:
    ImageBuilder(size_t size, uint32_t offset) : Bytes(size, ERASED_BYTE), Offset(offset), From(size, 0) {}

    // `address` in the file's address space, where the chip starts at Offset.
    void Put(uint64_t address, const uint8_t* data, size_t count, int number)
    {
        for (size_t i = 0; i < count; ++i) {
            const uint64_t at = address + i;
            if (at < Offset || at - Offset >= Bytes.size())
                throw FormatError(number, 0, "adresse 0x" + Hex(static_cast<unsigned>(at), 4) + " hors de l'eprom (" +
                                                 Hex(Offset, 4) + "–" +
                                                 Hex(static_cast<unsigned>(Offset + Bytes.size() - 1), 4) + ")" +
                                                 (Bytes.size() == IMAGE_SIZE ? BiggerChip : ""));
            const size_t a = static_cast<size_t>(at - Offset);
            if (From[a] != 0 && Bytes[a] != data[i])
                throw FormatError(number, 0,
                                  "l'adresse 0x" + Hex(static_cast<unsigned>(at), 4) + " a déjà reçu une autre valeur ligne " +
                                      std::to_string(From[a]));
            Bytes[a] = data[i];
            From[a] = number;
            Extent = std::max<size_t>(Extent, a + 1);
        }
    }

    std::vector<uint8_t> Bytes;
    size_t Extent = 0;

private:
    static constexpr const char* BiggerChip = " ; une puce plus grande se lit avec --chip";
    uint32_t Offset;
    std::vector<int> From;
};

using Checksum = unsigned (*)(unsigned sum);

// The last byte of a record, from the sum of the bytes before it.
unsigned IhexChecksum(unsigned sum)
{
    return (0x100 - (sum & 0xFF)) & 0xFF;
}

unsigned SrecChecksum(unsigned sum)
{
    return ~sum & 0xFF;
}

uint8_t HighByte(size_t address)
{
    return static_cast<uint8_t>(address >> 8 & 0xFF);
}

uint8_t LowByte(size_t address)
{
    return static_cast<uint8_t>(address & 0xFF);
}

// A record as its format writes it: `start`, then the bytes of `head`,
// those of `data` and the checksum, in hex.
std::string Record(const char* start, std::vector<uint8_t> head, std::span<const uint8_t> data, Checksum checksum)
{
    head.insert(head.end(), data.begin(), data.end());
    std::string out = start;
    unsigned sum = 0;
    for (const uint8_t b : head) {
        out += Hex(b, 2);
        sum += b;
    }
    return out + Hex(checksum(sum), 2) + "\n";
}

void CheckLength(size_t announced, size_t found, int number)
{
    if (announced != found)
        throw FormatError(number, 0,
                          "longueur annoncée " + Bytes(announced) + ", trouvée " +
                              std::to_string(found));
}

// The last byte of a record checks those before it.
void CheckChecksum(const std::vector<uint8_t>& bytes, Checksum checksum, int number)
{
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        sum += bytes[i];
    const unsigned expected = checksum(sum);
    if (bytes.back() != expected)
        throw FormatError(number, 0,
                          "somme de contrôle fausse : 0x" + Hex(bytes.back(), 2) + " au lieu de 0x" +
                              Hex(expected, 2));
}

// What a record was, for what may follow it.
enum class Kind { Other, Count, End };

// Hands each record of a programmer's file to `record(line, column,
// number)`: the line without its blanks, the column it starts at. The
// call tells the end record, after which only blank lines may come. An
// input without records is refused; one without its end (unless a count
// checked it last) is read with a warning.
template <typename Record>
std::string ReadRecords(std::string_view text, const char* endRecord, Record record)
{
    Kind last = Kind::Other;
    bool anyRecord = false;
    Lines lines(text);
    std::string_view raw;
    while (lines.Next(raw)) {
        const std::string_view line = Trim(raw);
        if (line.empty())
            continue;
        if (last == Kind::End)
            throw FormatError(lines.Number, 0, std::string("enregistrement après la fin (") + endRecord + ")");
        anyRecord = true;
        last = record(line, ColumnOf(raw, static_cast<size_t>(line.data() - raw.data())), lines.Number);
    }
    if (!anyRecord)
        throw FormatError(0, 0, "aucun enregistrement (fichier vide)");
    if (last == Kind::Other)
        return std::string("pas d'enregistrement de fin (") + endRecord +
               ") : le fichier est lu tel quel, vérifiez qu'il est complet";
    return "";
}

}  // namespace

std::string ExportValues(const Samples& samples, char separator, std::optional<int> page)
{
    std::string out;
    for (int p = 0; p < PAGE_COUNT; ++p) {
        if (page && *page != p)
            continue;
        for (int i = 0; i < PAGE_SIZE; ++i) {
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
    bool first = true;
    while (lines.Next(line)) {
        const int number = lines.Number;
        // As spreadsheets write a table: on a line with semicolons a comma
        // between two digits is a decimal one; values may be quoted.
        const bool semicolons = line.find(';') != std::string_view::npos;
        const auto digit = [&](size_t at) {
            return at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]));
        };
        const auto separatesAt = [&](size_t at) {
            return line[at] == ';' || (line[at] == ',' && !(semicolons && at > 0 && digit(at - 1) && digit(at + 1)));
        };
        // A first line that starts with a word is the columns' titles.
        if (first && Trim(line).size() > 0) {
            first = false;
            const std::string_view start = Trim(line).substr(Trim(line)[0] == '"' ? 1 : 0);
            const auto c = static_cast<unsigned char>(start.empty() ? '0' : start[0]);
            if (std::isalpha(c) || c >= 0x80)  // a letter, accented ones too
                continue;
        }
        std::optional<size_t> linePage;  // the page this line's values belong to
        enum class Token { None, Value, Separator } last = Token::None;
        size_t pos = 0;
        while (pos < line.size()) {
            if (IsBlank(line[pos])) {
                ++pos;
                continue;
            }
            if (separatesAt(pos)) {
                if (last != Token::Value)
                    throw FormatError(number, ColumnOf(line, pos),
                                      "valeur manquante avant " + Quote(line.substr(pos, 1)));
                last = Token::Separator;
                ++pos;
                continue;
            }
            size_t start = pos, end = pos;
            std::string_view token;
            if (line[pos] == '"') {
                end = line.find('"', pos + 1);
                if (end == std::string_view::npos)
                    throw FormatError(number, ColumnOf(line, pos), "guillemet « \" » jamais fermé");
                start = pos + 1;
                token = Trim(line.substr(start, end - start));
                ++end;
            } else {
                while (end < line.size() && !IsBlank(line[end]) && !separatesAt(end))
                    ++end;
                token = line.substr(pos, end - pos);
            }
            const int column = ColumnOf(line, start);
            const int level = ParseLevel(line, start, token, number, semicolons);
            if (values.size() >= wanted)
                throw FormatError(number, column,
                                  pages == 1 ? "valeur de trop : la page a déjà ses 256 valeurs"
                                             : "valeur de trop : les 8 pages ont déjà leurs 256 valeurs");
            const size_t page = values.size() / PAGE_SIZE;
            if (linePage && *linePage != page)
                throw FormatError(number, column,
                                  "valeur de trop sur la ligne : la page a déjà ses 256 valeurs "
                                  "(une ligne par page)");
            linePage = page;
            values.push_back(static_cast<uint8_t>(level));
            last = Token::Value;
            pos = end;
        }
        // A separator after the last value is how spreadsheets end a row.
    }
    if (values.empty())
        throw FormatError(0, 0, "aucune valeur (fichier vide)");
    if (values.size() < wanted) {
        const size_t whole = values.size() / PAGE_SIZE;
        if (values.size() % PAGE_SIZE != 0)
            throw FormatError(lines.Number, 0,
                              "page " + std::to_string(whole) + " incomplète : " +
                                  Counted(values.size() % PAGE_SIZE, "valeur", "valeurs") + " sur 256");
        throw FormatError(lines.Number, 0,
                          "page manquante : " + Counted(whole, "page", "pages") + " sur " + std::to_string(pages));
    }
    return values;
}

std::string ExportIhex(std::span<const uint8_t> bytes, const RecordOptions& options)
{
    std::string out;
    uint32_t base = 0;  // the upper half the last extended address gave
    for (size_t i = 0; i < bytes.size();) {
        const uint64_t address = options.Offset + i;
        // The upper half in an extended linear address record; a record
        // never runs over a 64 KB boundary.
        const auto upper = static_cast<uint32_t>(address >> 16);
        if (upper != base) {
            out += Record(":", {2, 0, 0, 0x04}, std::vector<uint8_t>{HighByte(upper), LowByte(upper)}, IhexChecksum);
            base = upper;
        }
        const size_t count = std::min({options.RecordSize, bytes.size() - i,
                                       static_cast<size_t>(0x10000 - (address & 0xFFFF))});
        out += Record(":", {static_cast<uint8_t>(count), HighByte(address), LowByte(address), 0x00},
                      bytes.subspan(i, count), IhexChecksum);
        i += count;
    }
    if (options.Start) {
        const uint32_t start = *options.Start;
        out += Record(":", {4, 0, 0, 0x05},
                      std::vector<uint8_t>{LowByte(start >> 24), LowByte(start >> 16), HighByte(start), LowByte(start)},
                      IhexChecksum);
    }
    return out + ":00000001FF\n";
}

Burned ImportIhex(std::string_view text, size_t size, uint32_t offset)
{
    ImageBuilder image(size, offset);
    uint32_t base = 0;
    std::string warning = ReadRecords(text, ":00000001FF", [&](std::string_view line, int column, int number) {
        if (line[0] != ':')
            throw FormatError(number, column, "un enregistrement Intel HEX commence par « : »");
        const std::vector<uint8_t> bytes = RecordBytesOf(line, column, 1, number);
        if (bytes.size() < 5)
            throw FormatError(number, 0, "enregistrement trop court");
        const size_t length = bytes[0];
        CheckLength(length, bytes.size() - 5, number);
        CheckChecksum(bytes, IhexChecksum, number);
        const uint32_t address = static_cast<uint32_t>(bytes[1] << 8 | bytes[2]);
        const uint8_t* data = bytes.data() + 4;
        switch (bytes[3]) {
        case 0x00: image.Put(uint64_t{base} + address, data, length, number); break;
        case 0x01:
            if (length != 0)
                throw FormatError(number, 0, "enregistrement de fin avec des données");
            return Kind::End;
        case 0x02:
        case 0x04:
            if (length != 2)
                throw FormatError(number, 0, "enregistrement d'adresse étendue de longueur fausse");
            base = static_cast<uint32_t>(data[0] << 8 | data[1]) << (bytes[3] == 0x02 ? 4 : 16);
            break;
        case 0x03:
        case 0x05: break;  // a start address means nothing to an EPROM
        default:
            throw FormatError(number, 0, "type d'enregistrement 0x" + Hex(bytes[3], 2) + " inconnu");
        }
        return Kind::Other;
    });
    return {std::move(image.Bytes), image.Extent, std::move(warning)};
}

namespace {

// The address bytes of S-records reaching `highest`: 2 (S1, S9), 3 (S2,
// S8) or 4 (S3, S7).
size_t SrecAddressBytes(uint64_t highest)
{
    return highest > 0xFFFFFF ? 4 : highest > 0xFFFF ? 3 : 2;
}

}  // namespace

size_t MostRecordBytes(bool srec, uint64_t highest)
{
    // A record's length byte counts, in S-records, the address and the
    // checksum too.
    return srec ? 255 - SrecAddressBytes(highest) - 1 : 255;
}

std::string ExportSrec(std::span<const uint8_t> bytes, const RecordOptions& options)
{
    const uint64_t highest = std::max<uint64_t>(options.Offset + bytes.size() - (bytes.empty() ? 0 : 1),
                                                options.Start.value_or(0));
    const size_t width = SrecAddressBytes(highest);
    const auto addressed = [&](uint64_t address) {
        std::vector<uint8_t> head;
        for (size_t k = width; k-- > 0;)
            head.push_back(LowByte(address >> (8 * k)));
        return head;
    };
    const char* data = width == 4 ? "S3" : width == 3 ? "S2" : "S1";
    const char* end = width == 4 ? "S7" : width == 3 ? "S8" : "S9";
    std::string out = "S0030000FC\n";
    for (size_t i = 0; i < bytes.size(); i += options.RecordSize) {
        const std::span<const uint8_t> piece = bytes.subspan(i, std::min(options.RecordSize, bytes.size() - i));
        std::vector<uint8_t> head = addressed(options.Offset + i);
        head.insert(head.begin(), static_cast<uint8_t>(width + piece.size() + 1));
        out += Record(data, head, piece, SrecChecksum);
    }
    std::vector<uint8_t> last = addressed(options.Start.value_or(0));
    last.insert(last.begin(), static_cast<uint8_t>(width + 1));
    return out + Record(end, last, {}, SrecChecksum);
}

Burned ImportSrec(std::string_view text, size_t size, uint32_t offset)
{
    ImageBuilder image(size, offset);
    size_t dataRecords = 0;
    std::string warning = ReadRecords(text, "S7, S8 ou S9", [&](std::string_view line, int column, int number) {
        if (line[0] != 'S' && line[0] != 's')
            throw FormatError(number, column, "un enregistrement S commence par « S »");
        if (line.size() < 2 || line[1] < '0' || line[1] > '9' || line[1] == '4')
            throw FormatError(number, column + 1, "type d'enregistrement S inconnu");
        const int type = line[1] - '0';
        const std::vector<uint8_t> bytes = RecordBytesOf(line, column, 2, number);
        static constexpr int AddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
        const size_t addressBytes = static_cast<size_t>(AddressBytes[type]);
        if (bytes.size() < addressBytes + 2)
            throw FormatError(number, 0, "enregistrement trop court");
        CheckLength(bytes[0], bytes.size() - 1, number);
        CheckChecksum(bytes, SrecChecksum, number);
        uint32_t address = 0;
        for (size_t i = 0; i < addressBytes; ++i)
            address = address << 8 | bytes[1 + i];
        const uint8_t* data = bytes.data() + 1 + addressBytes;
        const size_t length = bytes.size() - addressBytes - 2;
        switch (type) {
        case 0: return Kind::Other;  // the header names the content, nothing to burn
        case 1:
        case 2:
        case 3:
            image.Put(address, data, length, number);
            ++dataRecords;
            return Kind::Other;
        case 5:
        case 6:
            if (address != dataRecords)
                throw FormatError(number, 0,
                                  "le compte annonce " + Counted(address, "enregistrement", "enregistrements") +
                                      " de données, " + std::to_string(dataRecords) +
                                      (dataRecords < 2 ? " lu" : " lus"));
            return Kind::Count;
        default: return Kind::End;  // S7, S8, S9: the end, with a start address
        }
    });
    return {std::move(image.Bytes), image.Extent, std::move(warning)};
}

std::optional<double> ParseDecimal(std::string_view text)
{
    // A plain decimal, with the comma French writes for the point.
    std::string plain(Trim(text));
    const size_t comma = plain.find(',');
    if (comma != std::string::npos && plain.find('.') == std::string::npos &&
        plain.find(',', comma + 1) == std::string::npos)
        plain[comma] = '.';
    if (plain.empty() || plain.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return std::nullopt;
    // from_chars takes no plus sign, and no locale can change its point.
    const char* first = plain.data();
    const char* last = plain.data() + plain.size();
    if (*first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace tool
