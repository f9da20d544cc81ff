/*
 * Turns text typed by the user into the samples of one period, and such samples into levels. A
 * formula goes through muparser once for each sample; a harmonic list is parsed by ListReader into
 * items, whose sines HarmonicPeriod then sums. Both paths end in finite doubles, which MapPeriod
 * scales between two bounds and clamps to 0…255. Text that cannot be read, or that gives a value
 * that is not finite, ends in a FormulaError carrying a column, or 0 when no single place in the
 * text is at fault.
 */
#include "audio/formula.h"

#include <muParser.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <optional>

#include "text/messages.h"
#include "image/waves.h"

namespace tool {

namespace {

// Columns count characters, as the user sees them, not UTF-8 bytes.
int ColumnOf(std::string_view text, size_t byte)
{
    byte = std::min(byte, text.size());
    int column = 1;
    for (size_t i = 0; i < byte; ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so only a character's first byte moves
        // the column on. In "é+", where é fills bytes 0 and 1, byte 2 gives column 2; byte 1 also
        // counts up to 2 and is taken back to 1 below.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    }
    // A byte inside a character belongs to that character's column.
    return byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80 ? column - 1 : column;
}

double Floor(double v)
{
    return std::floor(v);
}
double Ceil(double v)
{
    return std::ceil(v);
}
// The remainder that keeps the sign of b, as a period's position needs.
double Mod(double a, double b)
{
    // mod(-1, 4) is -1 - 4 · floor(-0.25) = 3, where fmod would give -1. A zero b gives NaN, which
    // FormulaPeriod refuses as not finite.
    return a - b * std::floor(a / b);
}

// muparser's own bound on a formula, held for a harmonic list too.
constexpr size_t LongestText = 10000;

// A French decimal comma reads as a second expression, or a second item.
constexpr const char* DecimalPoint = " (les décimales s'écrivent avec un point : 0.5)";
// Shared by Reason, for the commas muparser rejects itself, and by FormulaPeriod, for those it
// accepts as separating two expressions.
const std::string UnexpectedComma =
    std::string("virgule inattendue : elle ne sépare que les arguments d'une fonction") + DecimalPoint;

std::string Token(const mu::Parser::exception_type& e)
{
    std::string token = e.GetToken();
    // Keeps the token's first word for the message; without a blank, find_first_of returns npos
    // and substr keeps the whole token.
    const size_t end = token.find_first_of(" \t");
    return Quote(token.substr(0, end));
}

// What muparser found, in the tool's language, and what it expected.
std::string Reason(const mu::Parser::exception_type& e)
{
    // Codes without a wording of their own fall to the default, so each error still gets a
    // message.
    switch (e.GetCode()) {
    case mu::ecUNEXPECTED_OPERATOR:
        return "opérateur " + Token(e) + " inattendu : un nombre, une variable ou une fonction est attendu";
    case mu::ecUNASSIGNABLE_TOKEN:
        return Token(e) + " inconnu : un nombre, x, n, N, pi, e, un opérateur ou une fonction est attendu";
    case mu::ecUNEXPECTED_EOF: return "fin de la formule inattendue : un nombre, une variable ou une fonction est attendu";
    case mu::ecUNEXPECTED_ARG_SEP:
    case mu::ecUNEXPECTED_ARG: return UnexpectedComma;
    case mu::ecUNEXPECTED_VAL: return "nombre " + Token(e) + " inattendu : un opérateur est attendu";
    case mu::ecUNEXPECTED_VAR: return "variable " + Token(e) + " inattendue : un opérateur est attendu";
    case mu::ecUNEXPECTED_FUN: return "fonction " + Token(e) + " inattendue : un opérateur est attendu";
    case mu::ecUNEXPECTED_PARENS: return "parenthèse " + Token(e) + " inattendue";
    case mu::ecMISSING_PARENS: return "parenthèse fermante « ) » attendue";
    case mu::ecTOO_MANY_PARAMS: return "trop d'arguments pour " + Token(e);
    case mu::ecTOO_FEW_PARAMS: return "trop peu d'arguments pour " + Token(e);
    case mu::ecEMPTY_EXPRESSION: return "formule vide : une expression de x est attendue";
    case mu::ecUNEXPECTED_CONDITIONAL: return "« ? » inattendu : une condition est attendue avant";
    case mu::ecMISSING_ELSE_CLAUSE: return "« : » attendu après « condition ? valeur »";
    case mu::ecMISPLACED_COLON: return "« : » inattendu : il suit « condition ? valeur »";
    case mu::ecIDENTIFIER_TOO_LONG: return "nom trop long (plus de 255 caractères)";
    case mu::ecEXPRESSION_TOO_LONG: return "formule trop longue (plus de " + std::to_string(LongestText) + " caractères)";
    case mu::ecINVALID_CHARACTERS_FOUND: return "caractère de contrôle inattendu";
    case mu::ecUNEXPECTED_STR:
    case mu::ecUNTERMINATED_STRING: return "texte entre guillemets inattendu : un nombre est attendu";
    default: return "formule illisible";
    }
}

// Where the error lies: muparser's position, or the end when it has none.
int ColumnOf(std::string_view formula, const mu::Parser::exception_type& e)
{
    const int pos = e.GetPos();
    return ColumnOf(formula, pos < 0 ? formula.size() : static_cast<size_t>(pos));
}

// The first comma outside any parentheses: a second expression there.
size_t TopLevelComma(std::string_view formula)
{
    // Returns a byte offset: 8 for "max(1,2),3", as the comma at 5 lies inside the parentheses.
    // Without such a comma it returns the size, which ColumnOf turns into the column just after
    // the text. A surplus ")" takes the depth below zero, and commas after it still count as
    // outside.
    int depth = 0;
    for (size_t i = 0; i < formula.size(); ++i) {
        if (formula[i] == '(')
            ++depth;
        else if (formula[i] == ')')
            --depth;
        else if (formula[i] == ',' && depth <= 0)
            return i;
    }
    return formula.size();
}

// muparser takes "x = 3" as setting x, and "x += 1" too: a period is a
// value of x, never a change of it. Comparisons (==, <=, >=, !=) stay.
void RefuseAssignment(std::string_view formula)
{
    for (size_t i = 0; i < formula.size(); ++i) {
        // An "=" belongs to a comparison when it follows one of = < > ! or comes before another
        // "=", which covers both halves of "==".
        const bool compares = (i > 0 && std::string_view("=<>!").find(formula[i - 1]) != std::string_view::npos) ||
                              (i + 1 < formula.size() && formula[i + 1] == '=');
        // For a compound assignment the column is that of its operator: in "x += 1" the "=" is
        // byte 3, but the error points to the "+", column 3.
        if (formula[i] == '=' && !compares)
            throw FormulaError(ColumnOf(formula, i > 0 && std::string_view("+-*/").find(formula[i - 1]) !=
                                                                  std::string_view::npos
                                                      ? i - 1
                                                      : i),
                               "affectation inattendue : la formule donne une valeur, elle ne change pas x, n ou N "
                               "(une égalité s'écrit « == »)");
    }
}

std::string Decimal(double value)
{
    // Four significant digits with a French comma, so 3.14159 reads "3,142"; used in messages
    // only, as the parsers here expect a point.
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    std::string s = text;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

}  // namespace

std::vector<double> FormulaPeriod(std::string_view formula, int period)
{
    // Has to come before any evaluation: the parser holds pointers to x, n and size, and an
    // assignment in the formula would write through them.
    RefuseAssignment(formula);
    // The parser is given the addresses of these variables, not their values, so they must live as
    // long as it is evaluated. Changing n and x is then enough for the next Eval to see the new
    // sample, without parsing again.
    double x = 0, n = 0, size = period;
    mu::Parser parser;
    std::vector<double> values(static_cast<size_t>(period));
    try {
        parser.DefineVar("x", &x);
        parser.DefineVar("n", &n);
        parser.DefineVar("N", &size);
        parser.DefineConst("pi", std::numbers::pi);
        parser.DefineConst("e", std::numbers::e);
        parser.DefineFun("floor", Floor);
        parser.DefineFun("ceil", Ceil);
        parser.DefineFun("mod", Mod);
        parser.SetExpr(std::string(formula));
        // muparser reads the formula on its first evaluation.
        parser.Eval();
    } catch (const mu::Parser::exception_type& e) {
        throw FormulaError(ColumnOf(formula, e), Reason(e));
    }
    // Known only after an evaluation. "0,5" parses as two expressions, of which Eval would return
    // just the last, 5; the count of 2 exposes it and the error points to the comma, column 2.
    if (parser.GetNumResults() != 1)
        throw FormulaError(ColumnOf(formula, TopLevelComma(formula)), UnexpectedComma);
    for (int k = 0; k < period; ++k) {
        n = k;
        // With a period of 8, k = 2 gives π/2 and the last sample, k = 7, gives 7π/4: 2π itself is
        // left out, being the first sample of the next period.
        x = 2 * std::numbers::pi * k / period;
        double v = 0;
        try {
            v = parser.Eval();
        } catch (const mu::Parser::exception_type& e) {
            throw FormulaError(ColumnOf(formula, e), Reason(e));
        }
        // 1/x, for instance, parses well but is infinite at k = 0. The text has no wrong place to
        // show, hence column 0 and the sample named in the message.
        if (!std::isfinite(v))
            throw FormulaError(0, "la formule n'a pas de valeur finie en n = " + std::to_string(k) +
                                      " (x = " + Decimal(x) + ")");
        values[static_cast<size_t>(k)] = v;
    }
    return values;
}

namespace {

// A reader of the harmonic list, which keeps the column of what it reads.
class ListReader {
public:
    // Keeps a view, so the text must outlive the reader. A read that finds nothing moves At past
    // blanks at most, which leaves Fail and Here pointing at what was found instead.
    explicit ListReader(std::string_view text) : Text(text) {}

    void SkipBlanks()
    {
        while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\t'))
            ++At;
    }
    bool AtEnd() const { return At >= Text.size(); }
    bool Take(char c)
    {
        SkipBlanks();
        if (At < Text.size() && Text[At] == c) {
            ++At;
            return true;
        }
        return false;
    }
    bool TakeText(std::string_view piece)
    {
        // Skips no blanks, unlike Take, and accepts several bytes, which "°" needs in UTF-8.
        if (Text.substr(At).starts_with(piece)) {
            At += piece.size();
            return true;
        }
        return false;
    }
    // Where the reader is, in bytes; a column is counted only for a
    // message, so that reading stays linear in the list's length.
    size_t Position() const { return At; }
    int ColumnAt(size_t byte) const { return ColumnOf(Text, byte); }
    // Never returns, so callers may use an optional right after testing it and failing.
    [[noreturn]] void Fail(const std::string& message) const { throw FormulaError(ColumnAt(At), message); }

    // A decimal number with a point, its sign allowed; none when there is
    // none here.
    std::optional<double> Number()
    {
        SkipBlanks();
        const char* first = Text.data() + At;
        const char* last = Text.data() + Text.size();
        // from_chars takes no leading '+'.
        const bool plus = first < last && *first == '+';
        double value = 0;
        // from_chars ignores the locale and stops at the first character that cannot continue the
        // number: "1/3" gives 1 and leaves the reader on "/", "0,5" gives 0 and leaves it on the
        // comma.
        const auto [end, ec] = std::from_chars(first + (plus ? 1 : 0), last, value, std::chars_format::general);
        if (ec == std::errc::invalid_argument || (plus && first + 1 < last && first[1] == '-'))
            return std::nullopt;
        // from_chars also reads "inf" and "nan" as numbers; the finite test refuses them. At has
        // not moved yet, so the column is that of the number's start.
        if (ec == std::errc::result_out_of_range || !std::isfinite(value))
            Fail("nombre hors limites");
        At = static_cast<size_t>(end - Text.data());
        return value;
    }

    // A whole number of digits, none when there is none here.
    std::optional<long> Whole()
    {
        SkipBlanks();
        // Must precede the reading of *first below, which needs a character to be there.
        if (AtEnd())
            return std::nullopt;
        const char* first = Text.data() + At;
        long value = 0;
        const auto [end, ec] = std::from_chars(first, Text.data() + Text.size(), value);
        if (ec == std::errc::invalid_argument || *first == '-')
            return std::nullopt;
        // Too many digits still make a number: it is held at the largest long and the reader moves
        // past it, so that HarmonicList reports a harmonic out of range, not a missing one.
        if (ec == std::errc::result_out_of_range)
            value = std::numeric_limits<long>::max();
        At = static_cast<size_t>(end - Text.data());
        return value;
    }

    // What stands at the reader, for a message.
    std::string Here() const
    {
        if (AtEnd())
            return "la fin de la liste";
        size_t end = At;
        while (end < Text.size() && Text[end] != ',' && Text[end] != ' ')
            ++end;
        // At least one byte is quoted, so a comma standing where something else was expected is
        // shown itself.
        return Quote(Text.substr(At, std::max<size_t>(end - At, 1)));
    }

private:
    std::string_view Text;
    size_t At = 0;
};

}  // namespace

std::vector<Harmonic> HarmonicList(std::string_view text, int period)
{
    if (text.size() > LongestText)
        throw FormulaError(0, "liste trop longue (plus de " + std::to_string(LongestText) + " caractères)");
    ListReader reader(text);
    std::vector<Harmonic> harmonics;
    // Integer division: periods of 32 and 33 both allow up to 16. Higher harmonics would fold back
    // onto lower ones once sampled: with a period of 8, the sine of harmonic 5 equals that of
    // harmonic 3 negated.
    const int highest = period / 2;
    const std::string range = "un numéro d'harmonique de 1 à " + std::to_string(highest) + " (la moitié de la période de " +
                              std::to_string(period) + ")";
    reader.SkipBlanks();
    if (reader.AtEnd())
        reader.Fail("liste vide : des harmoniques k:amplitude[@phase] séparés par des virgules sont attendus");
    // Each turn reads one item, then needs the end of the text or a comma. Items keep their order,
    // and a harmonic given twice stays as two items, which HarmonicPeriod adds together.
    for (;;) {
        reader.SkipBlanks();
        // Whole moves the reader past the number, so its start is kept for the range error below.
        const size_t start = reader.Position();
        const std::optional<long> k = reader.Whole();
        if (!k)
            reader.Fail(reader.Here() + " : " + range + " est attendu");
        if (*k < 1 || *k > highest)
            throw FormulaError(reader.ColumnAt(start), "harmonique " + std::to_string(*k) + " : " + range + " est attendu");
        Harmonic h;
        h.K = static_cast<int>(*k);
        // With a decimal comma, "1:0,5" reads as the item 1:0, then as a harmonic 5 with no colon.
        // That can only happen after a first item, so only then does the message add the hint
        // about the decimal point.
        if (!reader.Take(':'))
            reader.Fail(reader.Here() + " : « : » et l'amplitude sont attendus après l'harmonique " +
                        std::to_string(h.K) + (harmonics.empty() ? "" : DecimalPoint));
        const std::optional<double> amplitude = reader.Number();
        if (!amplitude)
            reader.Fail(reader.Here() + " : une amplitude est attendue, décimale (0.5) ou fraction (1/3)");
        h.Amplitude = *amplitude;
        if (reader.Take('/')) {
            const size_t at = reader.Position();
            const std::optional<double> denominator = reader.Number();
            if (!denominator)
                reader.Fail(reader.Here() + " : le dénominateur de la fraction est attendu");
            if (*denominator == 0)
                throw FormulaError(reader.ColumnAt(at), "fraction de dénominateur nul");
            // Both numbers are finite and the denominator is not zero, yet the quotient can still
            // overflow, as 1e300/1e-300 does; hence the test that follows.
            h.Amplitude /= *denominator;
            if (!std::isfinite(h.Amplitude))
                throw FormulaError(reader.ColumnAt(at), "nombre hors limites");
        }
        // Without "@" the phase stays at Harmonic's default of 0 degrees.
        if (reader.Take('@')) {
            const std::optional<double> phase = reader.Number();
            if (!phase)
                reader.Fail(reader.Here() + " : une phase en degrés est attendue après « @ »");
            h.Phase = *phase;
            reader.TakeText("°");
        }
        harmonics.push_back(h);
        reader.SkipBlanks();
        if (reader.AtEnd())
            break;
        if (!reader.Take(','))
            reader.Fail(reader.Here() + " : « , » (l'harmonique suivant) ou « @ » (la phase) est attendu");
        // A comma promises another item, so "1:1," is refused here with its own message before the
        // next turn looks for a number.
        reader.SkipBlanks();
        if (reader.AtEnd())
            reader.Fail("un harmonique est attendu après la virgule");
    }
    return harmonics;
}

std::vector<double> HarmonicPeriod(std::span<const Harmonic> harmonics, int period)
{
    std::vector<double> values(static_cast<size_t>(period));
    for (int n = 0; n < period; ++n) {
        double v = 0;
        // For K = 3, n = 6 and a period of 8, 18 % 8 = 2 gives a quarter turn, so a sine of phase
        // 0 is at its peak, 1. The product is formed in long, before the remainder brings it below
        // the period.
        for (const Harmonic& h : harmonics) {
            // k·n taken modulo the period first keeps every sample exact.
            const double turn = static_cast<double>((static_cast<long>(h.K) * n) % period) / period;
            v += h.Amplitude * std::sin(2 * std::numbers::pi * turn + h.Phase * std::numbers::pi / 180);
        }
        // Amplitudes are each finite, but their sum may overflow, as two of 1e308 in phase do near
        // their peak.
        if (!std::isfinite(v))
            throw FormulaError(0, "la somme des harmoniques dépasse les nombres que le calcul représente");
        values[static_cast<size_t>(n)] = v;
    }
    return values;
}

MappedPeriod MapPeriod(std::span<const double> values, double min, double max, bool fit)
{
    MappedPeriod mapped;
    mapped.Levels.resize(values.size());
    const auto [lowIt, highIt] = std::minmax_element(values.begin(), values.end());
    // minmax_element returns the end for an empty span, which must not be read; -1 and 1 stand in
    // for the extremes.
    const double low = values.empty() ? -1 : *lowIt;
    const double high = values.empty() ? 1 : *highIt;
    // Rounding alone (a sum of sines that cancel) is no shape to stretch.
    const bool flat = high - low <= 1e-9 * std::max({1.0, std::fabs(high), std::fabs(low)});
    // min may exceed max, which turns the wave upside down in the formulas below. std::clamp needs
    // its bounds in order, so they are sorted here, and also kept within 0…255.
    const double floorLevel = std::clamp(std::min(min, max), 0.0, 255.0);
    const double ceilingLevel = std::clamp(std::max(min, max), 0.0, 255.0);
    for (size_t i = 0; i < values.size(); ++i) {
        double level = 0;
        // With fit, values from 2 to 4 mapped to 0…200 put 3 at 0 + 1/2 · 200 = 100; a flat period
        // skips that division, whose divisor could be zero. Without fit, -1 goes to min and 1 to
        // max: for 0…255, 0.5 gives 127.5 + 127.5 · 0.5 = 191.25.
        if (fit)
            level = !flat ? min + (values[i] - low) / (high - low) * (max - min) : (min + max) / 2;
        else
            level = (min + max) / 2 + (max - min) / 2 * values[i];
        // With a ceiling of 255, a level of 255.4 is held without being counted, while 255.5
        // counts as clipped.
        const double held = std::clamp(level, floorLevel, ceilingLevel);
        // Half a level past a bound still rounds to it.
        if (!(std::fabs(level - held) < 0.5))
            ++mapped.Clipped;
        mapped.Levels[i] = LevelOf(held);
    }
    return mapped;
}

}  // namespace tool
