/*
 * Turns the text and numbers of the command line into values the commands can use, or throws a
 * UsageError that names the option and what it takes. The plain functions take one value and hand
 * it back once it is in range. The option structs work in two steps: Declare binds their fields to
 * CLI11 before the line is parsed, and Get checks those fields afterwards. BaseOptions::Get needs
 * the chip that ChipOptions::Get returns, so the chip is worked out first.
 */
#include "cli/subcommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "formats/load.h"
#include "formats/table.h"
#include "module/audio_commands.h"
#include "text/messages.h"
#include "text/names.h"

namespace tool {

int Page(int page, const char* option)
{
    if (page < 0 || page >= PAGE_COUNT)
        throw UsageError(std::string(option) + " : une page de 0 à 7, pas " + std::to_string(page));
    return page;
}

int Period(int samples)
{
    // PeriodChoices supplies the list of lengths, so the message holds no copy of it.
    if (!IsPeriod(samples))
        throw UsageError("--period : " + PeriodChoices() + " échantillons, pas " + std::to_string(samples));
    return samples;
}

double Decimal(const std::string& text, const std::string& option)
{
    const auto value = ParseDecimal(text);
    if (!value)
        throw UsageError(option + " : " + Quote(text) + " n'est pas un nombre (décimal, avec un point ou une virgule)");
    return *value;
}

double Level(const std::string& text, const char* option)
{
    const double value = Decimal(text, option);
    if (value < 0 || value > 255)
        throw UsageError(std::string(option) + " : un niveau de 0 à 255, pas " + Cut(text));
    return value;
}

uint64_t Number(const std::string& text, const char* option, uint64_t most)
{
    // A bare "0x" is too short to count as hex; it is read as decimal and refused at the x. "0x1F"
    // leaves "1F", read in base 16 as 31.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // from_chars skips no blanks and takes no sign here, and it reports a value beyond 64 bits as
    // an error. Comparing the end pointer refuses trailing text, as in "12a".
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value > most)
        throw UsageError(std::string(option) + " : un nombre de 0 à " + std::to_string(most) + " (0x" +
                         Hex(static_cast<unsigned>(most), most > 255 ? 8 : 2) +
                         "), en décimal ou en 0x hexadécimal, pas " + Quote(text));
    return value;
}

int Rate(int rate)
{
    // The message spells the bounds out, so it has to follow any change to LowestRate or
    // HighestRate.
    if (rate < LowestRate || rate > HighestRate)
        throw UsageError("--rate : de 8000 à 192000 Hz");
    return rate;
}

Bits BitsOf(const std::string& name)
{
    if (const auto bits = BitsNamed(name))
        return *bits;
    throw UsageError("--bits : 8, 16, 24 ou 32f, pas « " + name + " »");
}

double Freq(double hz)
{
    // The range is tested in the positive and then negated: NaN fails both comparisons and is
    // refused, where "hz < LowestFreq" would let it through.
    if (!(hz >= LowestFreq && hz <= HighestFreq))
        throw UsageError("--freq : de 0,001 à 20000 Hz");
    return hz;
}

double Seconds(double seconds)
{
    // Negated for NaN as in Freq; zero is refused too, while the upper bound itself is accepted.
    if (!(seconds > 0 && seconds <= LongestRender))
        throw UsageError("--seconds : plus de 0 et au plus 60");
    return seconds;
}

Reference ReferenceOf(const std::string& name)
{
    // Lowered first, so "FS" is looked up as "fs".
    if (const auto reference = ReferenceNamed(Lower(name)))
        return *reference;
    throw UsageError("--reference : fundamental ou fs, pas " + Quote(name));
}

std::optional<double> Cutoff(const std::optional<std::string>& text)
{
    // An option that was not given stays absent, which differs from an empty text: that one goes
    // to Decimal.
    if (!text)
        return std::nullopt;
    const double hz = Decimal(*text, "--filter");
    if (!(hz >= 1 && hz <= 1e6))
        throw UsageError("--filter : une coupure de 1 à 1000000 Hz");
    return hz;
}

std::pair<int, int> PageRange(const std::string& text)
{
    int first = -1, last = -1;
    char dash = 0;
    char rest = 0;
    // The count of conversions tells the forms apart: "3" gives 1, "2-5" gives 3, "2-" gives 2 and
    // "2-5x" gives 4. The last %c is there only to catch trailing text.
    const int n = std::sscanf(text.c_str(), "%d%c%d%c", &first, &dash, &last, &rest);
    if (n == 1)
        last = first;
    // The character test refuses what %d accepts by itself, a leading blank or a plus sign, as in
    // "2- 5" or "+3".
    const bool ok = (n == 1 || (n == 3 && dash == '-')) && first >= 0 && last >= first && last < PAGE_COUNT &&
                    text.find_first_not_of("0123456789-") == std::string::npos;
    if (!ok)
        throw UsageError("--pages : une page A ou une suite A-B de 0 à 7, pas « " + text + " »");
    return {first, last};
}

int FrameSize(long long samples, const char* option)
{
    // The bounds are checked on the long long, before the cast to int could cut a large value down
    // to one that looks valid.
    if (samples < 1 || samples > LongestFrame)
        throw UsageError(std::string(option) + " : de 1 à " + std::to_string(LongestFrame) + " échantillons, pas " +
                         std::to_string(samples));
    return static_cast<int>(samples);
}

void FormatOption::Declare(CLI::App& sub, const char* what)
{
    // CLI11 keeps a reference to Name and fills it during parsing, so this object must stay in
    // place until then.
    sub.add_option("--format", Name, std::string(what) + " : " + FormatNames(std::nullopt) +
                                         " (sinon son extension, sinon son contenu)")
        ->type_name("FORMAT");
}

std::string FormatOption::Get() const
{
    // Empty means the option was not given, and is passed on as such.
    if (!Name.empty() && !FormatNamed(Name))
        throw UsageError(UnknownFormat(Name));
    return Name;
}

void OnceFromStandardInput(const std::vector<std::string>& inputs)
{
    if (std::count(inputs.begin(), inputs.end(), "-") > 1)
        throw UsageError("l'entrée standard (-) ne se lit qu'une fois : un seul des fichiers lus peut l'être");
}

void ChipOptions::Declare(CLI::App& sub, const std::string& what)
{
    // Size is bound as text, so that a value such as "2k" reaches Get, which words the refusal.
    sub.add_option("--chip", Name, what)->type_name("PUCE");
    sub.add_option("--size", Size, "Toute autre puce, par sa taille : une puissance de deux d'au moins 2048 octets")
        ->type_name("OCTETS");
    sub.add_option("--place", Where, "L'image en bas (low), en haut (high) ou partout (all, par défaut)")
        ->type_name("OÙ");
}

void BaseOptions::Declare(CLI::App& sub)
{
    CLI::Option* from = sub.add_option("--from", From, "Les autres pages viennent de cette image (sinon de l'image "
                                                       "que -o nomme si elle existe, sinon 0)")
                            ->type_name("IMAGE");
    // With excludes, CLI11 refuses --new beside --from, so Get can test From first without
    // overriding a --new.
    sub.add_flag("--new", New, "Les autres pages à 0, même si l'image de -o existe")->excludes(from);
}

std::string BaseOptions::Get(const std::string& output, const std::optional<ChipPlace>& chip) const
{
    if (!From.empty())
        return From;
    struct stat st;
    // Only an existing regular file can supply the other pages; standard output, a device or a
    // missing file gives none. st is read only after stat has succeeded.
    if (New || output == "-" || ::stat(output.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "";
    try {
        // A trial read: the samples are dropped and the warnings go to a local stream; what counts
        // is whether it throws.
        std::ostringstream quiet;
        LoadSamples(output, quiet, chip);
    } catch (const Error& e) {
        throw Error(std::string(e.what()) +
                    " ; ses autres pages seraient gardées : --new part d'une mémoire vide, --from d'une autre image");
    }
    return output;
}

std::optional<ChipPlace> ChipOptions::Get() const
{
    if (Name.empty() && Size.empty()) {
        if (!Where.empty())
            throw UsageError("--place ne sert qu'avec --chip ou --size");
        return std::nullopt;
    }
    if (!Name.empty() && !Size.empty())
        throw UsageError("--chip et --size s'excluent");
    std::optional<Chip> part;
    if (!Size.empty()) {
        // Digits only, and at most 11 of them, so stoull can neither meet a sign nor overflow. Any
        // other text leaves part empty and gets the refusal below.
        if (Size.find_first_not_of("0123456789") == std::string::npos && Size.size() < 12)
            part = ChipOfBytes(std::stoull(Size));
        if (!part)
            throw UsageError("--size : une puissance de deux de " + std::to_string(IMAGE_SIZE) + " à " +
                             std::to_string(LargestSize) + " octets, pas " + Quote(Size));
    } else if (!(part = ChipNamed(Name))) {
        // There may be no close name; the message then goes straight on to --size.
        const auto closest = ClosestChip(Name);
        throw UsageError("--chip : " + ChipNames() + ", pas " + Quote(Name) +
                         (closest ? " ; vouliez-vous dire " + *closest + " ? Toute" : " ; toute") +
                         " autre puce : --size OCTETS");
    }
    // Where keeps the default of ChipPlace unless --place names another.
    ChipPlace chip{*part};
    if (!Where.empty()) {
        const auto where = PlaceNamed(Where);
        if (!where)
            throw UsageError("--place : low, high ou all, pas " + Quote(Where));
        chip.Where = *where;
    }
    return chip;
}

std::string ChipHelp()
{
    return "La puce entière : " + ChipNames();
}

void Positional(CLI::App& sub, const char* name, std::string& value, const std::string& description)
{
    // value is bound by reference, so it must outlive the parse. The empty type name keeps CLI11
    // from printing a type after the argument.
    sub.add_option(name, value, description)->required()->type_name("");
}

}  // namespace tool
