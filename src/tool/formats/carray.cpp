/*
 * Reads the one-dimensional arrays of C source text into integers, turns such an array into
 * samples from -1 to just under 1, and writes bytes back out as a C array. Reading goes in two
 * passes: Tokens cuts the whole text into tokens in its constructor, then Parser walks them one
 * declaration at a time and keeps each array that has an initializer. Arrays of other types or
 * with several dimensions are recorded without their values, so that ChosenArrays can name them
 * when it refuses them. CycleOf then scales the values of a chosen array. Refused input leaves as
 * a FormatError carrying the line and, where one is known, the column.
 */
#include "formats/carray.h"

#include <algorithm>
#include <cctype>

#include "formats/formats.h"
#include "text/messages.h"

namespace tool {

namespace {

constexpr int BytesPerLine = 12;

// Spelling is a view into the text being read, so a token is usable only while that text lives.
// Punct tokens hold a single byte: "--" arrives as two tokens. Line and Column give the token's
// first character, counted from 1.
struct Token {
    enum Kind { Name, Number, Punct, Text } What;
    std::string_view Spelling;
    int Line;
    int Column;
};

bool IsNameStart(char c)
{
    // The cast is needed because isalpha is undefined for negative values, which the bytes of
    // accented letters are where char is signed.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The tokens of a C text, without its comments and preprocessor lines.
class Tokens {
public:
    explicit Tokens(std::string_view text) : Text(text)
    {
        // The byte order mark goes before any counting, so the first visible character is still at
        // column 1.
        if (Text.substr(0, 3) == "\xEF\xBB\xBF")
            Text.remove_prefix(3);
        Split();
    }

    std::vector<Token> All;

private:
    void Split()
    {
        // Stays true over leading spaces, so an indented #define is still taken as a directive,
        // while a # after other text on the line becomes a Punct token.
        bool lineStart = true;
        while (Pos < Text.size()) {
            const char c = Text[Pos];
            if (c == '\n') {
                Advance(1);
                lineStart = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                Advance(1);
                continue;
            }
            if (c == '#' && lineStart) {
                SkipDirective();
                continue;
            }
            lineStart = false;
            if (Text.substr(Pos, 2) == "//") {
                while (Pos < Text.size() && Text[Pos] != '\n')
                    Advance(1);
                continue;
            }
            if (Text.substr(Pos, 2) == "/*") {
                // The position is saved first because the error has to show where the comment
                // opens, not the end of the text where the search gave up.
                const int line = Line, column = Column;
                const size_t end = Text.find("*/", Pos + 2);
                if (end == std::string_view::npos)
                    throw FormatError(line, column, "commentaire /* jamais fermé");
                Advance(end + 2 - Pos);
                continue;
            }
            const size_t start = Pos;
            const int line = Line, column = Column;
            Token::Kind kind = Token::Punct;
            if (IsNameStart(c)) {
                kind = Token::Name;
                while (Pos < Text.size() && IsNameChar(Text[Pos]))
                    Advance(1);
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                // A number and its suffix, or whatever letters follow it:
                // the value's own check says what is wrong.
                kind = Token::Number;
                // Taking the dot and every letter keeps "1.5" or "12abc" in one token, which
                // LiteralValue then refuses as a whole instead of reading a valid 1 followed by
                // debris.
                while (Pos < Text.size() && (IsNameChar(Text[Pos]) || Text[Pos] == '.'))
                    Advance(1);
            } else if (c == '"' || c == '\'') {
                kind = Token::Text;
                Advance(1);
                // A backslash takes the next character with it, so an escaped quote does not end
                // the literal.
                while (Pos < Text.size() && Text[Pos] != c && Text[Pos] != '\n')
                    Advance(Text[Pos] == '\\' && Pos + 1 < Text.size() ? 2 : 1);
                if (Pos >= Text.size() || Text[Pos] != c)
                    throw FormatError(line, column, "chaîne jamais fermée");
                Advance(1);
            } else {
                Advance(1);
            }
            All.push_back({kind, Text.substr(start, Pos - start), line, column});
        }
    }

    // A directive runs to its line's end, and on over a backslash.
    void SkipDirective()
    {
        // Stops on the line's end without consuming it: Split must see that newline to set
        // lineStart again for a directive on the next line.
        while (Pos < Text.size() && Text[Pos] != '\n') {
            if (Text[Pos] == '\\' && Pos + 1 < Text.size() && Text[Pos + 1] == '\n')
                Advance(1);
            Advance(1);
        }
    }

    // Every move through the text goes through here, which is what keeps Line and Column in step
    // with Pos.
    void Advance(size_t n)
    {
        for (size_t i = 0; i < n && Pos < Text.size(); ++i, ++Pos) {
            if (Text[Pos] == '\n') {
                ++Line;
                Column = 1;
            } else if ((static_cast<unsigned char>(Text[Pos]) & 0xC0) != 0x80) {
                ++Column;
            }
        }
    }

    std::string_view Text;
    size_t Pos = 0;
    int Line = 1;
    int Column = 1;
};

// String and character literals keep their quotes in Spelling, so a quoted brace or semicolon
// never matches the bare one that the parser looks for.
bool Is(const Token& token, std::string_view spelling)
{
    return token.Spelling == spelling;
}

// The words may come in any order and among qualifiers: "char unsigned const" gives Bytes. Plain
// char, signed char and unsigned short all fall to Other.
CType TypeOf(const std::vector<std::string_view>& words)
{
    const auto has = [&](std::string_view w) { return std::find(words.begin(), words.end(), w) != words.end(); };
    const bool isUnsigned = has("unsigned");
    if (has("uint8_t") || (isUnsigned && has("char")))
        return CType::Bytes;
    if (has("int16_t") || (has("short") && !isUnsigned))
        return CType::Int16;
    return CType::Other;
}

// Words that say how an array is stored, not what it holds.
bool IsQualifier(std::string_view word)
{
    static constexpr std::string_view words[] = {"const", "static", "extern", "volatile", "constexpr", "PROGMEM"};
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// An integer literal as C writes it: decimal, 0x hex, 0b binary or octal,
// with u and l suffixes.
std::optional<long> LiteralValue(std::string_view s)
{
    // Suffix letters are never hexadecimal digits, so they can be stripped before the base is
    // known.
    while (!s.empty() && (s.back() == 'u' || s.back() == 'U' || s.back() == 'l' || s.back() == 'L'))
        s.remove_suffix(1);
    int base = 10;
    // The prefix counts only with something after it. A bare "0x" falls to the octal branch, where
    // x is no digit, and is refused; a lone "0" stays decimal.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) {
        base = 2;
        s.remove_prefix(2);
    } else if (s.size() > 1 && s[0] == '0') {
        base = 8;
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    long value = 0;
    for (const char c : s) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        // The base decides which digits are valid: "010" gives 8, and "08" is refused because 8 is
        // not an octal digit.
        if (d < 0 || d >= base)
            return std::nullopt;
        value = std::min(value * base + d, 1L << 40);
    }
    return value;
}

// A single forward walk over the tokens, with At as the shared cursor that each method leaves on
// the first token it did not use. Toks.All does not change after construction, so pointers to its
// tokens stay valid throughout.
class Parser {
public:
    explicit Parser(std::string_view text) : Toks(text) {}

    std::vector<CArray> Arrays()
    {
        std::vector<CArray> arrays;
        // Declaration consumes at least one token on each call, even a stray brace, so this loop
        // ends.
        while (At < Toks.All.size())
            Declaration(arrays);
        return arrays;
    }

private:
    const Token* Peek() const { return At < Toks.All.size() ? &Toks.All[At] : nullptr; }

    [[noreturn]] void Fail(const Token* at, const std::string& message) const
    {
        // A null token means the input ran out; the last token is then the nearest position to
        // show. With no tokens at all, both line and column are 0.
        if (!at && !Toks.All.empty())
            at = &Toks.All.back();
        throw FormatError(at ? at->Line : 0, at ? at->Column : 0, message);
    }

    // One declaration, up to its ';' (or a function's body); an array with
    // an initializer is kept.
    void Declaration(std::vector<CArray>& arrays)
    {
        std::vector<std::string_view> words;
        const Token* name = nullptr;
        int dimensions = 0;
        std::optional<long> declared;
        int depth = 0;  // of parentheses
        while (const Token* t = Peek()) {
            // Inside parentheses nothing ends the declaration and no bracket makes an array, so a
            // parameter such as "int a[3]" is passed over.
            if (depth == 0 && (Is(*t, ";") || Is(*t, "}"))) {
                ++At;
                return;
            }
            // Braces met before any = are skipped whole, so arrays declared inside them are not
            // collected.
            if (depth == 0 && Is(*t, "{")) {
                SkipBraces();  // a function's body, a struct's members
                return;
            }
            if (depth == 0 && Is(*t, "=")) {
                ++At;
                if (dimensions == 0 || !name) {
                    SkipInitializer();
                    return;
                }
                arrays.push_back(Initializer(*name, words, dimensions, declared));
                return;
            }
            if (Is(*t, "("))
                ++depth;
            else if (Is(*t, ")"))
                depth = std::max(0, depth - 1);
            if (depth == 0 && Is(*t, "[")) {
                // At the first bracket the token before it is the array's name. It was already
                // collected as a word, so it is taken back out, leaving "const unsigned char" from
                // "const unsigned char T[3]".
                if (dimensions == 0 && At > 0 && Toks.All[At - 1].What == Token::Name && !words.empty()) {
                    name = &Toks.All[At - 1];
                    words.pop_back();
                }
                if (name) {
                    ++dimensions;
                    ++At;
                    // Only a lone literal in the first brackets gives a size to check; "[]", "[N]"
                    // and "[2*4]" leave declared empty.
                    if (Peek() && Peek()->What == Token::Number && At + 1 < Toks.All.size() &&
                        Is(Toks.All[At + 1], "]") && dimensions == 1)
                        declared = LiteralValue(Peek()->Spelling);
                    while (Peek() && !Is(*Peek(), "]"))
                        ++At;
                    if (Peek())
                        ++At;
                    continue;
                }
            }
            // Words after the name are ignored, so PROGMEM in "T[3] PROGMEM = {" does not enter
            // the type.
            if (t->What == Token::Name && !name)
                words.push_back(t->Spelling);
            ++At;
        }
    }

    // Must be called with the cursor on an opening brace; leaves it just after the matching one,
    // or at the end of the tokens if none matches.
    void SkipBraces()
    {
        int depth = 0;
        while (const Token* t = Peek()) {
            ++At;
            if (Is(*t, "{"))
                ++depth;
            else if (Is(*t, "}") && --depth == 0)
                break;
        }
    }

    // A scalar's value, or the braces of a struct's.
    void SkipInitializer()
    {
        int depth = 0;
        while (const Token* t = Peek()) {
            // The separator is left in place for the next Declaration call to consume.
            if (depth == 0 && (Is(*t, ";") || Is(*t, ",")))
                break;
            if (Is(*t, "{") || Is(*t, "("))
                ++depth;
            else if (Is(*t, "}") || Is(*t, ")"))
                --depth;
            ++At;
        }
    }

    CArray Initializer(const Token& name, const std::vector<std::string_view>& words, int dimensions,
                       std::optional<long> declared)
    {
        CArray array;
        array.Name = std::string(name.Spelling);
        array.Line = name.Line;
        array.Dimensions = dimensions;
        array.Type = TypeOf(words);
        for (const std::string_view w : words) {
            // TypeText is what error messages show: "static const unsigned char" becomes "unsigned
            // char".
            if (IsQualifier(w))
                continue;
            if (!array.TypeText.empty())
                array.TypeText += ' ';
            array.TypeText += w;
        }
        const Token* open = Peek();
        if (!open || !Is(*open, "{"))
            Fail(open, "le tableau " + Quote(array.Name) + " attend ses valeurs entre { et }");
        // The values are skipped, not read, so a table of floats elsewhere in the text does not
        // stop the readable arrays from being used.
        if (array.Type == CType::Other || dimensions > 1) {
            SkipBraces();
            return array;
        }
        ++At;
        const long low = array.Type == CType::Bytes ? 0 : -32768;
        const long high = array.Type == CType::Bytes ? 255 : 32767;
        while (true) {
            const Token* t = Peek();
            if (!t)
                Fail(open, "le tableau " + Quote(array.Name) + " n'est jamais fermé par }");
            // Tested before each value, which is what lets a trailing comma pass, as in "{1, 2,}"
            // and in the output of WriteCArray.
            if (Is(*t, "}")) {
                ++At;
                break;
            }
            Values(array, low, high);
            const Token* after = Peek();
            if (!after)
                Fail(open, "le tableau " + Quote(array.Name) + " n'est jamais fermé par }");
            if (Is(*after, ",")) {
                ++At;
                continue;
            }
            if (!Is(*after, "}"))
                Fail(after, "une virgule ou } est attendue après une valeur du tableau " + Quote(array.Name));
        }
        if (array.Values.empty())
            Fail(&name, "le tableau " + Quote(array.Name) + " est vide");
        // The count must match exactly: "[4]" with three values is refused, although C itself
        // would fill the rest with zeros.
        if (declared && static_cast<size_t>(*declared) != array.Values.size())
            Fail(&name, "le tableau " + Quote(array.Name) + " annonce " + std::to_string(*declared) +
                            " valeurs et en donne " + std::to_string(array.Values.size()));
        return array;
    }

    // One value: a sign or two, and an integer literal.
    void Values(CArray& array, long low, long high)
    {
        const Token* first = Peek();
        long sign = 1;
        // Each minus flips the sign, so "- -5" reads as 5.
        while (Peek() && (Is(*Peek(), "-") || Is(*Peek(), "+"))) {
            if (Is(*Peek(), "-"))
                sign = -sign;
            ++At;
        }
        const Token* number = Peek();
        if (!number || number->What != Token::Number)
            Fail(number ? number : first, "valeur attendue dans le tableau " + Quote(array.Name) +
                                              " : un entier (décimal, 0x hexadécimal, octal)");
        const auto value = LiteralValue(number->Spelling);
        if (!value)
            Fail(number, Quote(number->Spelling) + " n'est pas un entier");
        // The range is checked after the sign is applied: for int16_t, -32768 is accepted and
        // 32768 is refused.
        const long v = sign * *value;
        if (v < low || v > high)
            Fail(first, "valeur " + std::to_string(v) + " hors de " + std::to_string(low) + "…" +
                            std::to_string(high) + " (" + array.TypeText + ")");
        array.Values.push_back(static_cast<int>(v));
        ++At;
    }

    Tokens Toks;
    size_t At = 0;
};

bool PowerOfTwo(size_t n)
{
    // n - 1 flips the lowest set bit and the zeros below it, so the result is 0 only when there
    // was one set bit: 256 & 255 is 0, 255 & 254 is 254.
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

// Uses the same character tests as Tokens, so an accepted name reads back as one Name token.
bool IsCName(std::string_view name)
{
    return !name.empty() && IsNameStart(name[0]) && std::all_of(name.begin(), name.end(), IsNameChar);
}

std::string WriteCArray(std::string_view name, std::span<const uint8_t> bytes)
{
    std::string out = "const unsigned char " + std::string(name) + "[" + std::to_string(bytes.size()) + "] =\n{\n";
    for (size_t i = 0; i < bytes.size(); ++i) {
        out += "0x" + Hex(bytes[i], 2) + ",";
        // Breaks after every twelfth byte and after the last, so 16 bytes give a line of 12 and a
        // line of 4, and a full last line is not followed by an empty one.
        out += (i + 1) % BytesPerLine == 0 || i + 1 == bytes.size() ? "\n" : " ";
    }
    return out + "};\n";
}

std::vector<CArray> ReadCArrays(std::string_view text)
{
    return Parser(text).Arrays();
}

// With a name, returns that one array or throws; without one, returns all the readable arrays in
// the order of the text. The pointers refer to the caller's vector, which must outlive them and
// stay unchanged.
std::vector<const CArray*> ChosenArrays(const std::vector<CArray>& arrays, const std::optional<std::string>& name)
{
    std::vector<const CArray*> chosen;
    std::vector<std::string> names;
    for (const CArray& a : arrays) {
        names.push_back(a.Name);
        const bool readable = a.Type != CType::Other && a.Dimensions == 1;
        // The first array of that name decides, and an unreadable one gets its own message rather
        // than being reported as unknown.
        if (name && a.Name == *name) {
            if (a.Dimensions > 1)
                throw FormatError(a.Line, 0, "le tableau " + Quote(a.Name) +
                                                 " a plusieurs dimensions : un tableau d'une dimension par cycle");
            if (!readable)
                throw FormatError(a.Line, 0, "le tableau " + Quote(a.Name) + " est de " + Quote(a.TypeText) +
                                                 " : seuls unsigned char (uint8_t) et int16_t (short) se lisent");
            return {&a};
        }
        if (!name && readable)
            chosen.push_back(&a);
    }
    // Reached with a name only when nothing matched. The list offered includes the unreadable
    // arrays too.
    if (name) {
        const auto closest = Closest(*name, names);
        std::string known;
        for (const std::string& n : names)
            known += (known.empty() ? "" : ", ") + n;
        throw FormatError(0, 0, "aucun tableau " + Quote(*name) +
                                    (names.empty() ? "" : " (il y a : " + known + ")") +
                                    (closest ? " ; vouliez-vous dire " + *closest + " ?" : ""));
    }
    if (chosen.empty())
        throw FormatError(0, 0, arrays.empty() ? "aucun tableau initialisé (const unsigned char NOM[] = { … };)"
                                               : "aucun tableau d'unsigned char (uint8_t) ni d'int16_t (short) "
                                                 "à une dimension");
    return chosen;
}

std::vector<double> CycleOf(const CArray& array, bool& guard)
{
    size_t count = array.Values.size();
    // A last value that repeats the first after a power-of-two count is taken as a guard and
    // dropped: 257 values with equal ends give 256 samples, while 256 values are kept whole.
    // Testing count > 2 first keeps front() and back() off an empty array and leaves a pair of
    // equal values alone.
    guard = count > 2 && PowerOfTwo(count - 1) && array.Values.front() == array.Values.back();
    if (guard)
        --count;
    std::vector<double> samples(count);
    // Bytes are centred on 128: 0 gives -1, 128 gives 0 and 255 gives 0.9921875. Signed values are
    // already centred, so -32768 gives -1.
    for (size_t i = 0; i < count; ++i)
        samples[i] = array.Type == CType::Bytes ? (array.Values[i] - 128) / 128.0 : array.Values[i] / 32768.0;
    return samples;
}

}  // namespace tool
