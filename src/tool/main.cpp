// zandrel-tool: the generator's EPROM image on the command line, around the
// editor: checksums, verifying a read-back, exchange formats, standard
// waves and plots, wave tables to and from audio, a page heard.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <tuple>
#include <vector>

#include "audio_module.h"
#include "commands.h"
#include "files.h"
#include "messages.h"
#include "names.h"

namespace {

using namespace tool;

// The exit statuses: 1 is compare's "they differ".
constexpr int ExitDone = 0;
// Serves for a wrong command line and for a command that failed alike, so a script can tell both
// from compare's 1.
constexpr int ExitError = 2;

// CLI11 speaks English; its messages are given in the tool's language.
std::string InFrench(const std::string& message)
{
    // The first pattern that matches wins, so the order counts: "A subcommand is required" would
    // also match "(.*) is required" and come out half in English if the general pattern stood
    // first. The table is static, so the expressions are compiled once, on the first message.
    static const std::pair<std::regex, const char*> table[] = {
        {std::regex("^A subcommand is required$"), "une sous-commande est nécessaire"},
        {std::regex("^Requires at least 1 subcommands$"), "une sous-commande est nécessaire"},
        {std::regex("^(.*) is required$"), "$1 est obligatoire"},
        {std::regex("^The following arguments? (?:was|were) not expected: (.*)$"), "argument inattendu : $1"},
        {std::regex("^Could not convert: (.*) = (.*)$"), "$1 : « $2 » n'est pas un nombre valable"},
        {std::regex("^Expected exactly (\\d+) arguments? to (.*), got (\\d+)$"), "$2 : valeurs attendues $1, reçues $3"},
        {std::regex("^(.*): \\d+ required .* missing$"), "$1 : valeur manquante"},
        {std::regex("^(.*) excludes (.*)$"), "$1 et $2 s'excluent"},
        {std::regex("^(.*) requires (.*)$"), "$1 demande $2"},
        {std::regex("^(.*) not found$"), "$1 inconnu"},
    };
    for (const auto& [pattern, french] : table) {
        // regex_match needs the whole message to fit, and $1 to $3 carry the option names and
        // values over: "--page is required" becomes "--page est obligatoire".
        if (std::regex_match(message, pattern))
            return std::regex_replace(message, pattern, french);
    }
    // A message that no pattern covers is still shown, in CLI11's own words.
    return message;
}

// A request the tool cannot carry out as given.
class UsageError : public Error {
public:
    using Error::Error;
};

// Checks and returns the number, so a request field can be filled in one expression. The option
// name is a parameter because morph has two page options and each must be named in its own
// refusal.
int Page(int page, const char* option = "--page")
{
    if (page < 0 || page >= PAGE_COUNT)
        throw UsageError(std::string(option) + " : une page de 0 à 7, pas " + std::to_string(page));
    return page;
}

// Same pattern as Page. IsPeriod decides and PeriodChoices words the list, so the accepted values
// are not spelled out here.
int Period(int samples)
{
    if (!IsPeriod(samples))
        throw UsageError("--period : " + PeriodChoices() + " échantillons, pas " + std::to_string(samples));
    return samples;
}

// A decimal number as the user writes it, with a point or a comma; never
// an infinity or NaN.
double Decimal(const std::string& text, const std::string& option)
{
    // The option is named by the caller: transform passes its operation instead, so a wrong value
    // for "scale" is reported under "scale".
    const auto value = ParseDecimal(text);
    if (!value)
        throw UsageError(option + " : " + Quote(text) + " n'est pas un nombre (décimal, avec un point ou une virgule)");
    return *value;
}

// A level given to an option: 0 to 255, which is all a byte holds.
double Level(const std::string& text, const char* option)
{
    const double value = Decimal(text, option);
    // Fractions are kept, so 127,5 is a valid level at this point. The message repeats the text as
    // typed and not the converted number.
    if (value < 0 || value > 255)
        throw UsageError(std::string(option) + " : un niveau de 0 à 255, pas " + Cut(text));
    return value;
}

// An audio option's value, within its bounds.
int Rate(int rate)
{
    // Both bounds are accepted. The figures in the message are written by hand beside the
    // constants the test uses.
    if (rate < LowestRate || rate > HighestRate)
        throw UsageError("--rate : de 8000 à 192000 Hz");
    return rate;
}

Bits BitsOf(const std::string& name)
{
    // The depth is a name and not a number, because 32f carries a letter.
    if (const auto bits = BitsNamed(name))
        return *bits;
    throw UsageError("--bits : 8, 16, 24 ou 32f, pas « " + name + " »");
}

double Freq(double hz)
{
    // Written as a negated "within bounds" so that NaN, for which both comparisons are false, is
    // refused as well; testing for "below or above" would let it through.
    if (!(hz >= LowestFreq && hz <= HighestFreq))
        throw UsageError("--freq : de 0,001 à 20000 Hz");
    return hz;
}

double Seconds(double seconds)
{
    // Zero is refused and the longest duration is accepted; as in Freq, the negation also stops
    // NaN.
    if (!(seconds > 0 && seconds <= LongestRender))
        throw UsageError("--seconds : plus de 0 et au plus 60");
    return seconds;
}

// "A" or "A-B", pages 0 to 7.
std::pair<int, int> PageRange(const std::string& text)
{
    int first = -1, last = -1;
    char dash = 0;
    char rest = 0;
    // The number of fields read tells the forms apart: "3" gives 1, "2-5" gives 3, "2-" gives 2
    // and "2-5x" gives 4 through the extra character. Just 1 and 3 are accepted below.
    const int n = std::sscanf(text.c_str(), "%d%c%d%c", &first, &dash, &last, &rest);
    // A single page is a range that starts and ends on it: "3" becomes {3, 3}.
    if (n == 1)
        last = first;
    // The last condition refuses what %d lets through by itself, such as leading blanks or a plus
    // sign. A minus sign passes that condition but then gives a negative page, or a last page
    // below the first, as in "2--5", and the range tests stop it.
    const bool ok = (n == 1 || (n == 3 && dash == '-')) && first >= 0 && last >= first && last < PAGE_COUNT &&
                    text.find_first_not_of("0123456789-") == std::string::npos;
    if (!ok)
        throw UsageError("--pages : une page A ou une suite A-B de 0 à 7, pas « " + text + " »");
    return {first, last};
}

// A frame size: at least one sample, at most a wave table's.
int FrameSize(int samples, const char* option)
{
    // Shared by export and import, which is why the option's name is passed in.
    if (samples < 1 || samples > 65536)
        throw UsageError(std::string(option) + " : de 1 à 65536 échantillons, pas " + std::to_string(samples));
    return samples;
}

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which the bytes of an accented letter can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

Format FormatOf(const std::string& name, const std::string& path, const char* which)
{
    // A name given with --format decides alone: the extension is not consulted, and an unknown
    // name is an error even when the extension would have been enough.
    if (!name.empty()) {
        if (const auto kind = FormatNamed(name))
            return *kind;
        throw UsageError("format inconnu " + Quote(name) + " : csv, text, ihex, srec ou bin");
    }
    // Without a name the extension decides. When it tells nothing, the message names the side it
    // was looked for on, through `which`.
    if (const auto kind = FormatOfPath(path))
        return *kind;
    throw UsageError(std::string("précisez le format avec --format (csv, text, ihex, srec ou bin) : l'extension ") +
                     which + " ne le dit pas");
}

// Standard input gives its bytes once: a second "-" would read nothing.
void OnceFromStandardInput(const std::vector<std::string>& inputs)
{
    // An option that was left out arrives as an empty string and does not count, so callers can
    // pass their optional inputs as they are.
    if (std::count(inputs.begin(), inputs.end(), "-") > 1)
        throw UsageError("l'entrée standard (-) ne se lit qu'une fois : un seul des fichiers lus peut l'être");
}

// --chip and --place, for the commands that read a whole chip or write one.
struct ChipOptions {
    // CLI11 keeps references to Name and Where and fills them while it parses, so this object must
    // stay at the same address until then. `what` is the help text, since the chip does not play
    // the same part in each command.
    void Declare(CLI::App& sub, const char* what)
    {
        sub.add_option("--chip", Name, what)->type_name("PUCE");
        sub.add_option("--place", Where, "L'image en bas (low), en haut (high) ou partout (all, par défaut)")
            ->type_name("OÙ");
    }

    std::optional<ChipPlace> Get() const
    {
        // No --chip gives an empty result, which tells the command that the file is the plain
        // image. --place alone is refused here, since it would have nothing to apply to.
        if (Name.empty()) {
            if (!Where.empty())
                throw UsageError("--place ne sert qu'avec --chip");
            return std::nullopt;
        }
        const auto part = ChipNamed(Name);
        if (!part)
            throw UsageError("--chip : " + ChipNames() + ", pas " + Quote(Name));
        // Where keeps the default of ChipPlace unless --place was given.
        ChipPlace chip{*part};
        if (!Where.empty()) {
            const auto where = PlaceNamed(Where);
            if (!where)
                throw UsageError("--place : low, high ou all, pas " + Quote(Where));
            chip.Where = *where;
        }
        return chip;
    }

    std::string Name, Where;
};

constexpr const char* ChipHelp = "La puce entière : 2716, 28C16, 2732, 2764, 27128, 27256, 27512";

// CLI11's own words in French, the tool's help flag, version and footer;
// subcommands added afterwards take them over.
// CLI11 pads the left column by bytes: a name with an accent (ENTRÉE,
// OÙ) would fall one column short for each.
class Formatter : public CLI::Formatter {
public:
    std::string make_option(const CLI::Option* opt, bool positional) const override
    {
        // Rebuilds the left column as CLI11 does, so that its bytes can be counted before it is
        // padded.
        const std::string name = make_option_name(opt, positional) + make_option_opts(opt);
        const auto continuations = static_cast<size_t>(
            std::count_if(name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }));
        std::stringstream out;
        // The column is widened by one for each continuation byte: ENTRÉE is 7 bytes for 6
        // characters, so a width of 34 becomes 35 and its description lines up with the others.
        // format_help comes from CLI11's detail namespace, so it depends on the library's
        // internals.
        CLI::detail::format_help(out, name, make_option_desc(opt), column_width_ + continuations);
        return out.str();
    }
};

void Describe(CLI::App& app)
{
    // The formatter is installed before its labels are set, since get_formatter then returns this
    // very object.
    app.formatter(std::make_shared<Formatter>());
    auto formatter = app.get_formatter();
    formatter->label("Usage", "Utilisation");
    formatter->label("OPTIONS", "OPTIONS");
    formatter->label("SUBCOMMAND", "SOUS-COMMANDE");
    formatter->label("SUBCOMMANDS", "SOUS-COMMANDES");
    formatter->label("Positionals", "Arguments");
    formatter->label("REQUIRED", "obligatoire");
    formatter->label("Excludes", "exclut");
    formatter->label("Needs", "demande");
    formatter->label("TEXT", "TEXTE");
    // Counted in characters as shown; Formatter corrects it for accented names.
    formatter->column_width(34);
    app.option_defaults()->group("Options");
    app.set_help_flag("-h,--help", "Affiche cette aide et quitte");
    app.set_version_flag("--version", std::string("zandrel-tool ") + ZANDREL_VERSION, "Affiche la version et quitte");
    // Exactly one subcommand: RunChosen counts on this when it keeps a single status.
    app.require_subcommand(1);
    app.footer("Chaque sous-commande a son aide : zandrel-tool SOUS-COMMANDE --help.\n"
               "Codes de sortie : 0 réussite, 1 images différentes (compare), 2 erreur.\n"
               "Un fichier écrit n'est remplacé qu'une fois complet ; en cas d'erreur il reste tel quel.");
}

// An argument given by its place, which the usage line names already.
void Positional(CLI::App& sub, const char* name, std::string& value, const std::string& description)
{
    // The empty type name stops CLI11 from adding its own word for the type after the argument's
    // name. CLI11 keeps a reference to value, which must therefore outlive the parse.
    sub.add_option(name, value, description)->required()->type_name("");
}

// One subcommand: the options it reads, declared on its part of the command
// line, and what it runs once the whole line is parsed, which checks them,
// calls the command and gives the exit status.
class Subcommand {
public:
    // The objects are destroyed through std::unique_ptr<Subcommand>, which needs this destructor
    // to be virtual.
    virtual ~Subcommand() = default;
    virtual void Declare(CLI::App& sub) = 0;
    virtual int Run() = 0;
    // How many positional arguments it reads before any that could be an
    // output named without its -o.
    virtual size_t Inputs() const { return 1; }
    // Whether a further positional argument is one more input, not an output.
    virtual bool TakesAsInput(const std::string&) const { return false; }
};

class InfoCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image de " + Bytes(IMAGE_SIZE) + ", ou la puce entière avec --chip");
        chip.Declare(sub, ChipHelp);
        sub.footer("La somme de contrôle est celle des programmateurs : la somme des " + Bytes(IMAGE_SIZE) +
                   " de l'image telle\n"
                   "qu'elle est gravée, sur 16 bits (F800 pour une EPROM effacée) ; avec --chip, aussi celle de la\n"
                   "puce entière. Un fichier plus court est lu complété par des octets effacés (0xFF), un fichier\n"
                   "plus long est refusé : une puce plus grande se lit avec --chip, l'image prise à sa place.");
    }

    int Run() override
    {
        // chip.Get() is evaluated before Info is entered, so a bad --chip or --place is refused
        // before the command starts. Results and messages are given separate streams.
        Info(image, std::cout, std::cerr, chip.Get());
        return ExitDone;
    }

private:
    std::string image;
    ChipOptions chip;
};

class CompareCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "ATTENDU", expected, "Image attendue");
        Positional(sub, "RELU", found, "Image relue de l'EPROM, ou la puce entière avec --chip");
        chip.Declare(sub, ChipHelp);
        sub.footer("Affiche « identique », ou chaque différence (page, échantillon, niveau attendu, niveau trouvé,\n"
                   "adresse de la puce, bits de donnée qui diffèrent) et le défaut qui les explique toutes quand\n"
                   "il y en a un (bit de donnée ou d'adresse collé, deux lignes inversées) ; sinon, le compte des\n"
                   "bits qui diffèrent sur chaque ligne de donnée. Avec --place all, chaque copie est comparée.\n"
                   "Code de sortie : 0 identique, 1 différent, 2 erreur.");
    }

    int Run() override
    {
        // Checked before Compare runs, because a second read of standard input would find it
        // already used up.
        OnceFromStandardInput({expected, found});
        // This result becomes the exit status as it stands, unlike the commands that return
        // ExitDone once they have not thrown.
        return Compare(expected, found, std::cout, std::cerr, chip.Get());
    }
    size_t Inputs() const override { return 2; }

private:
    std::string expected, found;
    ChipOptions chip;
};

class ExportCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image à exporter, ou la puce entière avec --chip");
        sub.add_option("--format", format,
                       "csv, text (les niveaux), ihex, srec ou bin (l'image gravée), wav (les périodes)")
            ->type_name("FORMAT");
        sub.add_option("-o,--output", output, "Fichier écrit (sinon la sortie standard)")->type_name("SORTIE");
        sub.add_option("--page", page, "Une seule page, 0 à 7 (csv, text et wav)")->type_name("N");
        chip.Declare(sub, "ihex, srec et bin : toute la puce (2732, 2764, …), l'image à sa place");
        sub.add_option("--pages", pages, "wav : les pages A à B (0-7)")->type_name("A-B");
        sub.add_option("--period", period, "wav : échantillons par période, " + PeriodChoices() + " (256)")->type_name("N");
        sub.add_option("--frame-size", frameSize, "wav : chaque période rééchantillonnée à M échantillons")
            ->type_name("M");
        sub.add_option("--bits", bits, "wav : 8, 16, 24 ou 32f (8)")->type_name("B");
        sub.add_option("--rate", rate, "wav : échantillons par seconde (44100)")->type_name("R");
        sub.footer("csv et text : une ligne de 256 niveaux (0 à 255) par page, séparés par des virgules ou des\n"
                   "espaces. ihex : enregistrements de 16 octets de 0000 à 07FF puis :00000001FF. srec : S0,\n"
                   "enregistrements S1 de 16 octets, S9. bin : les " + Bytes(IMAGE_SIZE) + " de l'image. Avec --chip, ihex,\n"
                   "srec et bin couvrent toutes les adresses de la puce, le reste effacé (0xFF). Sans --format,\n"
                   "l'extension de SORTIE le donne (.csv, .txt, .hex, .srec/.s19/.s28/.s37/.mot, .bin, .wav).\n"
                   "wav : la période de chaque page (ses N derniers échantillons) en trames consécutives, avec un\n"
                   "bloc clm « <!>N » qui donne la taille des trames aux synthétiseurs à tables d'ondes. Un niveau\n"
                   "L est l'échantillon (L - 128) / 128, exact à toute profondeur. --frame-size M rééchantillonne\n"
                   "chaque période à M échantillons (2048 par exemple) sans repliement.");
    }

    int Run() override
    {
        // Two ways into audio: without --format the extension of SORTIE decides, and with it just
        // "wav" does, in any case. An output named .flac without --format also goes to RunAudio,
        // which refuses it with a message about WAV.
        if (format.empty() ? IsAudio("", output) : Lower(format) == "wav")
            return RunAudio();
        // These fields are optionals, so an option typed with its default value, such as --period
        // 256, is still noticed and refused.
        if (pages || period || frameSize || bits || rate)
            throw UsageError("--pages, --period, --frame-size, --bits et --rate ne valent que pour wav");
        ExportRequest request;
        request.Image = image;
        // Without -o the request keeps its own default, so an empty file name is not passed on.
        if (!output.empty())
            request.Output = output;
        request.Kind = FormatOf(format, output, "de SORTIE");
        if (page) {
            // A level format can hold one page by itself, while the others describe the whole
            // image. The test comes after FormatOf because the format may be known from the
            // extension alone.
            if (request.Kind != Format::Csv && request.Kind != Format::Text)
                throw UsageError("--page ne vaut que pour csv et text : ihex, srec et bin portent toute l'image");
            request.Page = Page(*page);
        }
        request.Chip = chip.Get();
        Export(request, std::cerr);
        return ExitDone;
    }

private:
    int RunAudio()
    {
        // Other audio files are read, but only WAV is written.
        const std::string extension = Lower(std::filesystem::path(output).extension().string());
        // The extension matters just when it is what chose audio: "--format wav" accepts an output
        // of any name, or none, while "son.flac" without --format is refused.
        if (format.empty() && extension != ".wav" && extension != ".wave")
            throw UsageError("export n'écrit que du WAV : donnez une SORTIE en .wav");
        AudioExportRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        if (!output.empty())
            request.Output = output;
        // Checked by hand, so that neither option silently wins over the other.
        if (page && pages)
            throw UsageError("--page et --pages s'excluent");
        // One page is passed as a range of one. With neither --page nor --pages, First and Last
        // keep the defaults of the request.
        if (page)
            request.First = request.Last = Page(*page);
        if (pages)
            std::tie(request.First, request.Last) = PageRange(*pages);
        // The defaults are applied here and not in the fields, which must stay empty for Run to
        // see that an option was left out.
        request.Period = Period(period.value_or(PAGE_SIZE));
        // Left unset unless asked for, which is how the request tells resampling from writing the
        // periods as they are.
        if (frameSize)
            request.FrameSize = FrameSize(*frameSize, "--frame-size");
        request.Depth = BitsOf(bits.value_or("8"));
        request.Rate = Rate(rate.value_or(44100));
        Audio().ExportAudio(request, std::cerr);
        return ExitDone;
    }

    std::string image, format, output;
    // Optionals, because Run must tell "not given" from a given value.
    std::optional<int> page, period, frameSize, rate;
    std::optional<std::string> pages, bits;
    ChipOptions chip;
};

class ImportCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        // A vector takes several positional arguments under one name. Being required, it holds at
        // least one after a successful parse, and Run relies on that when it calls inputs.front().
        sub.add_option("ENTRÉE", inputs, "Fichier lu ; en audio, plusieurs : un cycle par page")
            ->required()
            ->type_name("");
        sub.add_option("-o,--output", output, "Image écrite")->required()->type_name("IMAGE");
        sub.add_option("--format", format, "csv, text, ihex, srec, bin ou wav (sinon l'extension d'ENTRÉE)")
            ->type_name("FORMAT");
        sub.add_option("--page", page, "csv, text : la seule page d'ENTRÉE ; audio : la première écrite")
            ->type_name("N");
        sub.add_option("--from", from, "Les autres pages viennent de cette image (sinon 0)")->type_name("IMAGE");
        chip.Declare(sub, "ENTRÉE en ihex, srec ou bin, et --from : toute la puce, l'image prise à sa place");
        sub.add_option("--frame-size", frameSize, "audio : échantillons par trame (sinon le bloc clm, ou tout le fichier)")
            ->type_name("N");
        sub.add_option("--frames", frames, "audio : les trames lues, par exemple 0,3,8-15")->type_name("LISTE");
        sub.add_option("--period", period, "audio : échantillons par période, " + PeriodChoices() + " (256)")->type_name("N");
        sub.add_option("--resize", resize, "audio : bandlimit, linear ou none (bandlimit)")->type_name("MODE");
        sub.add_option("--channel", channel, "audio : le canal lu d'un fichier qui en a plusieurs, à partir de 1")
            ->type_name("C");
        sub.footer("csv et text : 8 lignes de 256 niveaux (une seule avec --page), en décimal ou en 0x\n"
                   "hexadécimal, séparés par des virgules, des points-virgules, des blancs ou des fins de ligne ;\n"
                   "une ligne ne porte jamais deux pages. ihex et srec : enregistrements de toute longueur,\n"
                   "S1, S2 ou S3, adresses étendues, chiffres en majuscules ou minuscules ; sans enregistrement\n"
                   "de fin le fichier est lu avec un avertissement. Chaque somme de contrôle est vérifiée, les\n"
                   "trous sont effacés (0xFF), une adresse au-delà de 07FF (ou de la puce) est refusée. Une\n"
                   "erreur donne la ligne (et la colonne) fautive.\n"
                   "audio (.wav, .aiff, .flac ; 8 bits non signés, 16, 24 ou 32 bits, flottants 32 ou 64 bits) :\n"
                   "un échantillon s devient le niveau 128 + 128 · s, arrondi et limité à 0…255. Le fichier est\n"
                   "coupé en trames (bloc clm « <!>2048 », sinon --frame-size, sinon un seul cycle) ; les trames\n"
                   "de --frames (sinon les premières qui tiennent) vont aux pages qui suivent --page, jusqu'à la\n"
                   "7. Chaque trame devient la période de sa page (ses N derniers échantillons) : bandlimit ne\n"
                   "garde que les harmoniques sous N/2 (par FFT) et dit ce qu'il a coupé, linear interpole,\n"
                   "none demande une trame de N échantillons. Plusieurs fichiers : un cycle par page, dans\n"
                   "l'ordre.");
    }

    // Audio files come several at a time, a cycle each.
    bool TakesAsInput(const std::string& arg) const override { return IsAudio(format, arg); }

    int Run() override
    {
        // The first input speaks for the whole list: if it is audio the others are taken as audio
        // too, and with any other format a second input is refused below.
        if (IsAudio(format, inputs.front()))
            return RunAudio();
        if (frameSize || frames || period || resize || channel)
            throw UsageError("--frame-size, --frames, --period, --resize et --channel ne valent que pour l'audio");
        if (inputs.size() > 1)
            throw UsageError("un seul fichier ENTRÉE, sauf en audio");
        ImportRequest request;
        request.Input = inputs.front();
        request.Output = output;
        request.Kind = FormatOf(format, request.Input, "d'ENTRÉE");
        const bool values = request.Kind == Format::Csv || request.Kind == Format::Text;
        // With csv or text a file may hold a single page, and --from then supplies the rest. The
        // other formats carry the whole image, which leaves nothing for --page or --from to
        // choose.
        if ((page || !from.empty()) && !values)
            throw UsageError("--page et --from ne valent que pour csv et text : ihex, srec et bin portent toute "
                             "l'image");
        // Without --page the file gives the 8 pages, so there would be none left to take from the
        // other image.
        if (!from.empty() && !page)
            throw UsageError("--from ne sert qu'avec --page");
        if (page)
            request.Page = Page(*page);
        // Both files are read by this command, so just one of them can be "-"; an empty --from is
        // not counted.
        OnceFromStandardInput({request.Input, from});
        request.From = from;
        request.Chip = chip.Get();
        Import(request, std::cerr);
        return ExitDone;
    }

private:
    int RunAudio()
    {
        AudioImportRequest request;
        request.Inputs = inputs;
        request.Output = output;
        request.From = from;
        request.Chip = chip.Get();
        // Without --page the first frame goes to page 0; for audio the option says where writing
        // starts and not which single page is read.
        request.Page = Page(page.value_or(0));
        request.Period = Period(period.value_or(PAGE_SIZE));
        // Without --resize the request keeps its own default method.
        if (resize) {
            const auto how = ResizeNamed(*resize);
            if (!how)
                throw UsageError("--resize : bandlimit, linear ou none, pas « " + *resize + " »");
            request.How = *how;
        }
        // Several files give one cycle each, so cutting one into frames or picking frames would
        // have no meaning there.
        if (inputs.size() > 1 && (frameSize || frames))
            throw UsageError("--frame-size et --frames ne valent que pour un seul fichier : plusieurs fichiers "
                             "donnent un cycle chacun");
        if (frameSize)
            request.FrameSize = FrameSize(*frameSize, "--frame-size");
        if (frames)
            request.Frames = FrameList(*frames);
        if (channel) {
            // Just the lower bound is checked here: how many channels there are depends on the
            // file, which has not been opened yet.
            if (*channel < 1)
                throw UsageError("--channel : un canal à partir de 1, pas " + std::to_string(*channel));
            request.Channel = *channel;
        }
        Audio().ImportAudio(request, std::cerr);
        return ExitDone;
    }

    std::vector<std::string> inputs;
    std::string output, format, from;
    // As in export, an empty optional means the option was not typed; Run uses it to refuse audio
    // options on other formats.
    std::optional<int> page, frameSize, period, channel;
    std::optional<std::string> frames, resize;
    ChipOptions chip;
};

class GenerateCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        sub.add_option("-o,--output", output, "Image écrite")->required()->type_name("IMAGE");
        sub.add_option("--from", from, "Les autres pages viennent de cette image (sinon 0)")->type_name("IMAGE");
        sub.add_option("--page", page, "Page écrite, 0 à 7")->required()->type_name("N");
        CLI::Option* form =
            sub.add_option("--shape", shape, "sine, triangle, saw, square, dc ou noise")->type_name("FORME");
        CLI::Option* formula =
            sub.add_option("--expr", expr, "Une formule de x (0 à 2π), n et N")->type_name("FORMULE");
        CLI::Option* list =
            sub.add_option("--harmonics", harmonics, "Des harmoniques k:amplitude[@phase], ex. 1:1,3:1/3")
                ->type_name("LISTE");
        // CLI11 records an exclusion on both options, so these calls cover the three pairs, and at
        // most one kind of wave gets past the parse.
        form->excludes(formula)->excludes(list);
        formula->excludes(list);
        // Kept so that Run can ask whether the option was given. The text alone would not do: an
        // empty --expr "" is still a request for a formula, whose own error should be reported.
        formulaOption = formula;
        listOption = list;
        sub.add_option("--period", period, "Échantillons par période : " + PeriodChoices() + " (256)")->type_name("N");
        sub.add_option("--min", min, "Niveau bas (0)")->type_name("L");
        sub.add_option("--max", max, "Niveau haut (255)")->type_name("L");
        // Options that have a meaning for --shape alone. They are collected here so that
        // RunFormula can refuse them in one loop, by name.
        shapeOnly = {
            sub.add_option("--phase", phase, "Déphasage en degrés (0)")->type_name("DEG"),
            sub.add_option("--duty", duty, "square : part de la période au niveau haut, en % (50)")->type_name("PCT"),
            sub.add_option("--seed", seed, "noise : graine, la même image pour la même graine (1)")->type_name("S"),
        };
        fitOption = sub.add_flag("--fit", fit, "--expr : le minimum et le maximum de la formule vont à --min et --max");
        sub.add_flag("--repeat", repeat, "Remplit toute la page de périodes entières");
        chip.Declare(sub, "--from : toute la puce, l'image prise à sa place");
        sub.footer("La période occupe les N derniers échantillons de la page, comme l'éditeur l'affiche ; avec\n"
                   "--repeat les échantillons d'avant portent la même onde. Pour l'échantillon k de la période,\n"
                   "t = k/N + phase/360 (modulo 1) :\n"
                   "  sine      (min+max)/2 + (max-min)/2 · sin(2πt)\n"
                   "  triangle  min + (max-min) · (1 - |2t - 1|)\n"
                   "  saw       min + (max-min) · t\n"
                   "  square    max si t < duty/100, sinon min\n"
                   "  dc        (min+max)/2\n"
                   "  noise     niveaux entiers tirés entre min et max\n"
                   "--min et --max sont des niveaux de 0 à 255, --min au plus --max ; les nombres décimaux\n"
                   "s'écrivent avec un point ou une virgule. Les niveaux sont arrondis au plus proche.\n"
                   "\n"
                   "--expr FORMULE : x parcourt la période, x = 2π·n/N, n l'échantillon (0 à N-1), N la période ;\n"
                   "nombres à point décimal, + - * / ^, comparaisons, condition ? a : b, pi, e, et les fonctions\n"
                   "sin cos tan asin acos atan sinh cosh tanh exp log (népérien) log10 log2 sqrt abs sign rint\n"
                   "floor ceil mod(a,b) min max sum avg. La valeur -1…1 va de --min à --max, comme les formes ;\n"
                   "avec --fit, le minimum et le maximum de la formule elle-même. Au-delà, les niveaux sont\n"
                   "écrêtés et le nombre d'échantillons écrêtés est dit. Une erreur donne sa colonne.\n"
                   "  --expr \"sin(x) + sin(3*x)/3\" --fit      --expr \"n < N/4 ? 1 : -1\"\n"
                   "\n"
                   "--harmonics LISTE : la somme des sinus amplitude·sin(k·x + phase) des éléments k:amplitude\n"
                   "[@phase] séparés par des virgules, l'amplitude décimale (0.5) ou en fraction (1/3), la phase en\n"
                   "degrés ; k de 1 à N/2. La somme va toujours de --min à --max.\n"
                   "  --harmonics 1:1,3:1/3,5:1/5@90");
    }

    int Run() override
    {
        GenerateRequest request;
        request.Output = output;
        request.From = from;
        request.Chip = chip.Get();
        request.Page = Page(page);
        // An option converts to true when it appeared on the command line. From here on the
        // request is that of a standard shape, and RunFormula builds its own.
        if (*formulaOption || *listOption)
            return RunFormula();
        if (shape.empty())
            throw UsageError("generate demande une onde : --shape, --expr ou --harmonics");
        // Reached when neither --expr nor --harmonics was given: a standard shape already spans
        // --min to --max, so there is nothing to fit.
        if (*fitOption)
            throw UsageError("--fit ne vaut que pour --expr (--harmonics est toujours ajustée)");
        const auto form = ShapeNamed(shape);
        if (!form)
            throw UsageError("--shape : sine, triangle, saw, square, dc ou noise, pas " + Quote(shape));
        request.Form.Form = *form;
        request.Form.Period = Period(period);
        request.Form.Min = Level(min, "--min");
        request.Form.Max = Level(max, "--max");
        // Equal levels are accepted and give a flat wave; just the reversed order is refused. The
        // message shows both as typed.
        if (request.Form.Min > request.Form.Max)
            throw UsageError("--min " + Cut(min) + " est au-dessus de --max " + Cut(max));
        // No bounds are set on the phase, since an angle repeats each turn: 450 degrees stands for
        // 90.
        request.Form.Phase = Decimal(phase, "--phase");
        request.Form.Duty = Decimal(duty, "--duty");
        // A percentage, both ends included; at 0 the square stays low for the whole period and at
        // 100 it stays high.
        if (request.Form.Duty < 0 || request.Form.Duty > 100)
            throw UsageError("--duty : un pourcentage de 0 à 100, pas " + Cut(duty));
        request.Form.Seed = seed;
        request.Repeat = repeat;
        GenerateImage(request, std::cerr);
        return ExitDone;
    }
    // The command reads no positional argument, so the very first one found may be an output typed
    // without -o, as in "generate --page 0 onde.bin".
    size_t Inputs() const override { return 0; }

private:
    int RunFormula()
    {
        // Options of the other kind are refused instead of ignored, so a --phase typed beside
        // --expr does not seem to have worked.
        for (const CLI::Option* option : shapeOnly) {
            if (*option)
                throw UsageError(option->get_name() + " ne vaut que pour --shape");
        }
        FormulaRequest request;
        request.Output = output;
        request.From = from;
        request.Chip = chip.Get();
        request.Page = Page(page);
        request.Period = Period(period);
        request.Min = Level(min, "--min");
        request.Max = Level(max, "--max");
        // MapPeriod itself would accept reversed levels and turn the wave over; the command line
        // refuses them, as it does for the shapes.
        if (request.Min > request.Max)
            throw UsageError("--min " + Cut(min) + " est au-dessus de --max " + Cut(max));
        // Both texts are passed on, one of them empty; ByHarmonics says which to read, since an
        // empty text could also be what the user typed.
        request.Expr = expr;
        request.Harmonics = harmonics;
        request.ByHarmonics = static_cast<bool>(*listOption);
        request.Fit = fit;
        request.Repeat = repeat;
        Audio().GenerateFormula(request, std::cerr);
        return ExitDone;
    }

    std::string output, from, shape, expr, harmonics;
    int page = 0;
    int period = PAGE_SIZE;
    // As typed, for a decimal comma.
    std::string min = "0", max = "255", phase = "0", duty = "50";
    // A fixed starting value, so noise asked for twice without --seed comes out the same.
    uint32_t seed = 1;
    bool repeat = false, fit = false;
    // These pointers refer to options owned by the CLI::App, which main keeps alive until the
    // command has run. They stay null or empty until Declare is called, so Run must come after it.
    std::vector<const CLI::Option*> shapeOnly;
    const CLI::Option* fitOption = nullptr;
    const CLI::Option* formulaOption = nullptr;
    const CLI::Option* listOption = nullptr;
    ChipOptions chip;
};

class TransformCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        Positional(sub, "OPERATION", operation,
                   "invert, reverse, rotate K, scale F, offset K, normalize, smooth, lowpass K, highpass K");
        // Not marked as required, because some operations take no value; Run compares its presence
        // with what the operation needs.
        sub.add_option("ARGUMENT", argument, "K ou F pour rotate, scale, offset, lowpass et highpass")->type_name("");
        sub.add_option("-o,--output", output, "Image écrite")->required()->type_name("SORTIE");
        sub.add_option("--page", page, "Page transformée, 0 à 7")->required()->type_name("N");
        sub.add_option("--period", period, "Sur les N derniers échantillons : " + PeriodChoices() + " (256)")
            ->type_name("N");
        chip.Declare(sub, ChipHelp);
        sub.footer("invert : 255 - v ; reverse : l'ordre inversé ; rotate K : chaque échantillon K places plus\n"
                   "loin, en boucle ; scale F : v · F ; offset K : v + K ; normalize : étire de 0 à 255 ;\n"
                   "smooth : moyenne de chaque échantillon et de ses deux voisins (en boucle). F s'écrit avec un\n"
                   "point ou une virgule (scale 0,5).\n"
                   "lowpass K : ne garde que les harmoniques 0 à K de la période ; highpass K : retire les\n"
                   "harmoniques 1 à K-1 et garde la moyenne (highpass 0 retire la moyenne et centre l'onde sur\n"
                   "le niveau 127,5) ; par la FFT, sans déphasage, K de 0 à N/2. Les échantillons écrêtés sont\n"
                   "comptés.\n"
                   "Les niveaux sont arrondis au plus proche et limités à 0…255.");
    }

    int Run() override
    {
        TransformRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        request.Output = output;
        request.Page = Page(page);
        request.Period = Period(period);
        // Filters are looked up first because they are run by another call with its own request.
        // The fields checked so far are handed over in `request`, so RunFilter does not check them
        // again.
        if (const auto filter = FilterNamed(operation))
            return RunFilter(*filter, request);
        const auto op = OperationNamed(operation);
        if (!op)
            throw UsageError("opération inconnue " + Quote(operation) +
                             " : invert, reverse, rotate, scale, offset, normalize, smooth, lowpass ou highpass");
        request.Op = *op;
        // One comparison finds both mistakes: "rotate" with no value is true != false, and "invert
        // 3" is false != true. In the second case argument holds a value, which is why the message
        // may read it.
        if (NeedsArgument(*op) != argument.has_value())
            throw UsageError(NeedsArgument(*op) ? operation + " demande une valeur (rotate K, scale F, offset K)"
                                                : operation + " ne prend pas de valeur, pas même " + Quote(*argument));
        if (argument) {
            request.Argument = Decimal(*argument, operation);
            // Just scale takes a fraction: "scale 0,5" is accepted and "rotate 1,5" refused.
            // "rotate 2,0" passes, since the test looks at the value and not at how it is written.
            if (*op != Operation::Scale && request.Argument != std::floor(request.Argument))
                throw UsageError(operation + " : un nombre entier, pas " + Cut(*argument));
        }
        TransformImage(request, std::cerr);
        return ExitDone;
    }

private:
    int RunFilter(Filter filter, const TransformRequest& transform)
    {
        // Both filters need K, so its absence is an error without asking NeedsArgument, which
        // knows the other operations.
        if (!argument)
            throw UsageError(operation + " demande un harmonique K (lowpass K, highpass K)");
        const int highest = transform.Period / 2;
        const double k = Decimal(*argument, operation);
        // For a period of 256, K runs from 0 to 128, both included. The value is read as a
        // decimal, so 3,5 gets this message and is not quietly cut to 3.
        if (k != std::floor(k) || k < 0 || k > highest)
            throw UsageError(operation + " : un harmonique entier de 0 à " + std::to_string(highest) +
                             " (la moitié de la période)");
        FilterRequest request;
        request.Image = transform.Image;
        request.Chip = transform.Chip;
        request.Output = transform.Output;
        request.Page = transform.Page;
        request.Period = transform.Period;
        request.How = filter;
        // Exact: k is whole and at most half the period by now.
        request.K = static_cast<int>(k);
        Audio().FilterImage(request, std::cerr);
        return ExitDone;
    }

    std::string image, operation, output;
    std::optional<std::string> argument;  // as typed, for a decimal comma
    int page = 0;
    int period = PAGE_SIZE;
    ChipOptions chip;
};

class PlotCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        sub.add_option("-o,--output", output, "Image écrite : PNG (.png) ou JPEG (.jpg, .jpeg)")
            ->required()
            ->type_name("SORTIE");
        CLI::Option* one = sub.add_option("--page", page, "Une page, 0 à 7 (0)")->type_name("N");
        CLI::Option* grid = sub.add_flag("--all", all, "Les 8 pages en grille, avec leurs numéros");
        // --all draws the 8 pages, so it goes neither with --page nor with --spectrum, which shows
        // the period of one page.
        one->excludes(grid);
        sub.add_flag("--spectrum", spectrum, "Les harmoniques de la période de la page, en barres de dB")
            ->excludes(grid);
        sub.add_option("--period", period, "Échantillons par période : " + PeriodChoices() + " (256)")->type_name("N");
        chip.Declare(sub, ChipHelp);
        sub.footer("Les couleurs de l'éditeur : barres bleues dans la période, grises avant ; aucun écran n'est\n"
                   "nécessaire.\n"
                   "--spectrum : une barre par harmonique, de 1 à N/2 de gauche à droite sur la largeur de la\n"
                   "page, haute de 3 pixels par dB : 240 pour le niveau de la fondamentale (0 dB), rien à -80 dB\n"
                   "et en dessous.");
    }

    int Run() override
    {
        PlotRequest request;
        request.Image = image;
        request.Output = output;
        // With --all the request's Page is left as it was built, and that absence is what asks for
        // the grid.
        if (!all)
            request.Page = Page(page);
        request.Period = Period(period);
        request.Chip = chip.Get();
        // Standard output has no extension to tell: it gets a PNG.
        const auto kind = output == "-" ? std::optional<Picture>(Picture::Png) : PictureOfPath(output);
        // The check comes before the image is read, so a wrong extension costs no work and creates
        // no file.
        if (!kind)
            throw UsageError(output + " : plot écrit un PNG (.png) ou un JPEG (.jpg, .jpeg), que l'extension doit dire");
        request.Kind = *kind;
        // The bars of the levels are drawn by Plot directly; the harmonics go through Audio(), as
        // in the spectrum command. Both take the same request.
        if (spectrum)
            Audio().PlotSpectrum(request, std::cerr);
        else
            Plot(request, std::cerr);
        return ExitDone;
    }

private:
    std::string image, output;
    int page = 0;
    int period = PAGE_SIZE;
    bool all = false, spectrum = false;
    ChipOptions chip;
};

class SpectrumCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        sub.add_option("--page", page, "Page analysée, 0 à 7")->required()->type_name("N");
        sub.add_option("--period", period, "Sur les N derniers échantillons : " + PeriodChoices() + " (256)")
            ->type_name("N");
        sub.add_option("--format", format, "text (un tableau, par défaut) ou csv")->type_name("FORMAT");
        chip.Declare(sub, ChipHelp);
        sub.footer("La transformée de Fourier de la période, telle que le CNA la joue en boucle : le continu (le\n"
                   "niveau moyen), puis pour chaque harmonique k de 1 à N/2 son amplitude de crête en niveaux, en\n"
                   "dB par rapport à la fondamentale, et sa phase en degrés, celle du sinus\n"
                   "amplitude·sin(k·x + phase) comme --harmonics la lit ; enfin le THD (la racine de la somme des\n"
                   "carrés des harmoniques 2 et au-delà, en % de la fondamentale) et le plus haut harmonique\n"
                   "au-dessus de -40 dB. Un harmonique absent vaut -inf dB.\n"
                   "csv : harmonic,amplitude,db,phase, l'harmonique 0 étant le continu, avec des points\n"
                   "décimaux.");
    }

    int Run() override
    {
        SpectrumRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        request.Page = Page(page);
        request.Period = Period(period);
        const std::string kind = Lower(format);
        // Compared in lower case, so "CSV" is accepted. An empty format is the option left out and
        // stands for text; the message shows the name as typed.
        if (kind != "csv" && kind != "text" && !kind.empty())
            throw UsageError("--format : text ou csv, pas « " + format + " »");
        request.Csv = kind == "csv";
        // The table goes to standard output and messages to the error stream, so the csv can be
        // redirected without them.
        Audio().PrintSpectrum(request, std::cout, std::cerr);
        return ExitDone;
    }

private:
    std::string image, format;
    int page = 0;
    int period = PAGE_SIZE;
    ChipOptions chip;
};

class MorphCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        sub.add_option("-o,--output", output, "Image écrite")->required()->type_name("SORTIE");
        sub.add_option("--from-page", from, "Page de départ, 0 à 7")->required()->type_name("A");
        sub.add_option("--to-page", to, "Page d'arrivée, 0 à 7")->required()->type_name("B");
        sub.add_option("--period", period, "Sur les N derniers échantillons : " + PeriodChoices() + " (256)")
            ->type_name("N");
        sub.add_flag("--spectral", spectral, "Fond les amplitudes et les phases des harmoniques");
        chip.Declare(sub, ChipHelp);
        sub.footer("Les pages strictement entre A et B deviennent le fondu de A vers B : la page à i pas de A, sur\n"
                   "n = |B - A| pas, vaut échantillon par échantillon a + i·(b - a)/n, a et b les niveaux des pages\n"
                   "A et B, arrondi au plus proche.\n"
                   "--spectral fond plutôt, par la FFT, l'amplitude et la phase de chaque harmonique (la phase par\n"
                   "le plus court chemin), pour des ondes de formes différentes ; les échantillons qui sortent de\n"
                   "0…255 sont écrêtés et comptés. Les pages A et B et les autres restent telles quelles.");
    }

    int Run() override
    {
        MorphRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        request.Output = output;
        request.From = Page(from, "--from-page");
        request.To = Page(to, "--to-page");
        // The two pages are in range by now. Equal pages get a message of their own, since the
        // distance test below would not catch a distance of 0.
        if (from == to)
            throw UsageError("--from-page et --to-page : deux pages différentes, pas deux fois " +
                             std::to_string(from));
        // Just the pages strictly between the two are written: 3 and 4 leave none, while 0 and 7
        // leave pages 1 to 6. The absolute value allows a fade in either direction.
        if (std::abs(to - from) == 1)
            throw UsageError("aucune page entre " + std::to_string(from) + " et " + std::to_string(to) +
                             " : il faut au moins une page entre --from-page et --to-page");
        request.Period = Period(period);
        request.Spectral = spectral;
        Audio().MorphImage(request, std::cerr);
        return ExitDone;
    }

private:
    std::string image, output;
    int from = 0, to = 0;
    int period = PAGE_SIZE;
    bool spectral = false;
    ChipOptions chip;
};

class RenderCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        sub.add_option("-o,--output", output, "WAV écrit")->required()->type_name("SORTIE.wav");
        sub.add_option("--page", page, "Page jouée, 0 à 7")->required()->type_name("N");
        sub.add_option("--freq", freq, "Périodes par seconde, en Hz")->required()->type_name("HZ");
        sub.add_option("--seconds", seconds, "Durée, en secondes (au plus 60)")->required()->type_name("S");
        sub.add_option("--rate", rate, "Échantillons par seconde du WAV (48000)")->type_name("R");
        sub.add_option("--bits", bits, "8, 16, 24 ou 32f (16)")->type_name("B");
        sub.add_option("--period", period, "Échantillons par période : " + PeriodChoices() + " (256)")->type_name("N");
        chip.Declare(sub, ChipHelp);
        sub.footer("Ce que le convertisseur de la carte joue : la période répétée HZ fois par seconde, chaque\n"
                   "niveau tenu jusqu'au suivant (ni interpolation ni lissage). Un bloc smpl boucle sur un nombre\n"
                   "entier de périodes quand la fréquence d'échantillonnage en permet une exacte dans la durée.");
    }

    int Run() override
    {
        RenderRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        request.Output = output;
        request.Page = Page(page);
        request.Period = Period(period);
        // The request is filled in the order of the checks, so when several values are wrong the
        // first one here is the one reported.
        request.Freq = Freq(freq);
        request.Seconds = Seconds(seconds);
        request.Rate = Rate(rate);
        request.Depth = BitsOf(bits);
        Audio().Render(request, std::cerr);
        return ExitDone;
    }

private:
    std::string image, output, bits = "16";
    int page = 0, period = PAGE_SIZE, rate = 48000;
    // --freq and --seconds are required, so a successful parse replaces both of these initial
    // values.
    double freq = 440, seconds = 1;
    ChipOptions chip;
};

class PlayCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue, ou la puce entière avec --chip");
        sub.add_option("--page", page, "Page jouée, 0 à 7")->required()->type_name("N");
        sub.add_option("--freq", freq, "Périodes par seconde, en Hz")->required()->type_name("HZ");
        sub.add_option("--seconds", seconds, "Durée, en secondes (sinon jusqu'à Ctrl+C)")->type_name("S");
        sub.add_option("--device", device, "Périphérique ALSA (default)")->type_name("D");
        sub.add_option("--rate", rate, "Échantillons par seconde (48000)")->type_name("R");
        sub.add_option("--period", period, "Échantillons par période : " + PeriodChoices() + " (256)")->type_name("N");
        chip.Declare(sub, ChipHelp);
        sub.footer("Le son de render, en 16 bits, sur la carte son. Ctrl+C arrête la lecture. Un périphérique\n"
                   "introuvable ou occupé est une erreur (code 2).");
    }

    int Run() override
    {
        PlayRequest request;
        request.Image = image;
        request.Chip = chip.Get();
        request.Page = Page(page);
        request.Period = Period(period);
        request.Freq = Freq(freq);
        // Without --seconds the request carries no duration, and playing goes on until it is
        // interrupted.
        if (seconds)
            request.Seconds = Seconds(*seconds);
        request.Rate = Rate(rate);
        request.Device = device;
        if (!Audio().PlayPage(request, std::cerr)) {
            // Stopped by Ctrl+C: the device is closed; the shell is told
            // the way it expects, by the signal itself.
            std::signal(SIGINT, SIG_DFL);
            // With the default action restored the signal ends the process here, and a shell sees
            // a command killed by SIGINT, commonly shown as status 130, instead of a normal exit.
            // A script's loop can then stop too.
            std::raise(SIGINT);
        }
        return ExitDone;
    }

private:
    std::string image, device = "default";
    int page = 0, period = PAGE_SIZE, rate = 48000;
    double freq = 440;
    // Optional here, unlike in render, because playing may have no set end.
    std::optional<double> seconds;
    ChipOptions chip;
};

// The subcommands, in the order the help lists them.
struct SubcommandEntry {
    const char* Name;
    const char* Description;
    // A plain function pointer keeps the table constant; the objects themselves are built in
    // DeclareSubcommands.
    std::unique_ptr<Subcommand> (*Make)();
};

// Gives each command class a function of the same type, so its address fits the Make field of the
// table.
template <class Command>
std::unique_ptr<Subcommand> Make()
{
    return std::make_unique<Command>();
}

// The one list of commands: declaration, the check of the first argument and the names in its
// error message read it. A new command needs a class and a row here, and the row's place sets its
// place in the help.
const SubcommandEntry Subcommands[] = {
    {"info", "Taille, somme de contrôle, CRC32 et niveaux de chaque page", Make<InfoCommand>},
    {"compare", "Compare une image relue de l'EPROM à l'image attendue", Make<CompareCommand>},
    {"export", "Écrit l'image en csv, texte, Intel HEX, S-records ou WAV", Make<ExportCommand>},
    {"import", "Lit un fichier csv, texte, Intel HEX, S-records ou audio en image", Make<ImportCommand>},
    {"generate", "Écrit une onde standard, une formule ou des harmoniques dans une page", Make<GenerateCommand>},
    {"transform", "Transforme la période (ou toute la page) d'une page", Make<TransformCommand>},
    {"spectrum", "Les harmoniques de la période d'une page, le THD", Make<SpectrumCommand>},
    {"morph", "Fond une page en une autre sur les pages entre elles", Make<MorphCommand>},
    {"plot", "Dessine les barres d'une page, ou des 8, dans un PNG ou un JPEG", Make<PlotCommand>},
    {"render", "Écrit en WAV une page telle que la carte la joue", Make<RenderCommand>},
    {"play", "Joue une page sur la carte son, telle que la carte la joue", Make<PlayCommand>},
};

// A subcommand declared on the command line, with what it parsed into.
struct Declared {
    // Owned by the CLI::App, which must outlive this.
    CLI::App* Sub;
    // Held by pointer because CLI11 keeps references to the fields of the command: when the vector
    // grows the pointers move, but the object they lead to does not.
    std::unique_ptr<Subcommand> Command;
};

std::vector<Declared> DeclareSubcommands(CLI::App& app)
{
    std::vector<Declared> declared;
    for (const SubcommandEntry& entry : Subcommands) {
        CLI::App* sub = app.add_subcommand(entry.Name, entry.Description);
        sub->group("Sous-commandes");
        declared.push_back({sub, entry.Make()});
        // Declare runs on the stored object, the same one that RunChosen will call later; options
        // bound to a temporary would be filled in vain.
        declared.back().Command->Declare(*sub);
    }
    return declared;
}

bool IsSubcommand(const std::string& name)
{
    // The name must match exactly, case included.
    return std::any_of(std::begin(Subcommands), std::end(Subcommands),
                       [&](const SubcommandEntry& entry) { return name == entry.Name; });
}

// "info, compare, … ou plot"
std::string SubcommandNames()
{
    std::string names;
    for (const SubcommandEntry& entry : Subcommands) {
        // The comparison of addresses finds the table's last row, whatever its length: three rows
        // a, b and c give "a, b ou c". It works because entry is a reference into the table and
        // not a copy.
        if (!names.empty())
            names += &entry == std::end(Subcommands) - 1 ? " ou " : ", ";
        names += entry.Name;
    }
    return names;
}

// A usage error points at the help of the subcommand it was made in.
int UsageFailure(const std::string& message, const Declared* chosen = nullptr)
{
    // With no subcommand known the line points at the general help. The status is returned, so a
    // caller can report and leave in one statement.
    std::cerr << "zandrel-tool: " << message << "\n"
              << "Aide : zandrel-tool " << (chosen ? chosen->Sub->get_name() + " " : "") << "--help\n";
    return ExitError;
}

// A subcommand's command line as CLI11 will read it: its options (with
// their values skipped) and its positional arguments in order.
struct Scanned {
    std::vector<std::string> Positionals;
    std::optional<std::string> Unknown;  // the first option it does not have
    // Lets Mistake stop early: with an output given, a stray file name is not a forgotten -o.
    bool Output = false;                 // -o given
};

bool LooksLikeOption(const std::string& arg)
{
    // "-" is standard input; "-5" and "-0,5" are numbers.
    return arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1])) && arg[1] != '.' &&
           arg[1] != ',';
}

// Reads the line again without CLI11, which has given up on it by then. It starts at 2 because
// argv[1] is the subcommand, so the caller must have found one there. For "transform a.bin rotate
// 5 --page 3" the positional arguments are a.bin, rotate and 5, and the 3 is skipped as a value.
Scanned Scan(const CLI::App& sub, int argc, char** argv)
{
    Scanned scanned;
    bool rest = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (rest || !LooksLikeOption(arg)) {
            scanned.Positionals.push_back(arg);
            continue;
        }
        // By convention what follows "--" is positional, even if it starts with a dash; the marker
        // itself is not kept.
        if (arg == "--") {
            rest = true;
            continue;
        }
        // --name=value, and -oVALUE for a short option.
        const std::string name = arg[1] == '-' ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
        const CLI::Option* option = sub.get_option_no_throw(name);
        // Just the first unknown option is remembered. It is not known whether it takes a value,
        // so a word after it lands among the positional arguments; that does no harm, as Mistake
        // reports the unknown option before looking at them.
        if (!option) {
            if (!scanned.Unknown)
                scanned.Unknown = name;
            continue;
        }
        // Asks the option and not the text, so -o, --output and -oVALUE are recognised alike.
        scanned.Output = scanned.Output || option->check_name("--output");
        // A value may be joined to its option, as in --page=3 or -oimage.bin; the next word is
        // then an argument in its own right.
        const bool attached = arg[1] == '-' ? arg.find('=') != std::string::npos : arg.size() > 2;
        // A flag such as --fit expects no value and its minimum is 0, so the word after it is
        // kept. An option that needs a value takes the next word with it.
        if (option->get_expected_min() > 0 && !attached)
            ++i;
    }
    return scanned;
}

std::vector<std::string> OptionNames(const CLI::App& sub)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : sub.get_options()) {
        // CLI11 stores the names without their dashes; they are put back so that they compare with
        // what the user typed. A positional argument has neither kind of name and adds nothing.
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

// What went wrong on a subcommand's line, in the user's terms where CLI11's
// are unhelpful: an option it does not have, with the closest it has, and
// an output given without its -o.
std::optional<std::string> Mistake(const Declared& chosen, int argc, char** argv)
{
    const Scanned scanned = Scan(*chosen.Sub, argc, argv);
    // Comes first because an unknown option can upset the count of positional arguments that the
    // rest relies on. The suggestion is left out when no name is close enough.
    if (scanned.Unknown) {
        const auto closest = Closest(*scanned.Unknown, OptionNames(*chosen.Sub));
        return "option inconnue " + Cut(*scanned.Unknown) +
               (closest ? " ; vouliez-vous dire " + *closest + " ?" : "");
    }
    // A subcommand without --output, such as info, has no -o to forget. An empty result sends the
    // caller back to CLI11's own message.
    if (scanned.Output || !chosen.Sub->get_option_no_throw("--output"))
        return std::nullopt;
    // A file name where the line has no place for it, or where transform
    // wants its operation: the output, its -o forgotten.
    for (size_t i = chosen.Command->Inputs(); i < scanned.Positionals.size(); ++i) {
        const std::string& arg = scanned.Positionals[i];
        // Words that have a place on the line are passed over: an operation, a number, or one more
        // audio input. In "transform a.bin rotate 5 b.bin" the search starts at rotate, skips it
        // and 5, and stops at b.bin.
        if (OperationNamed(arg) || ParseDecimal(arg) || chosen.Command->TakesAsInput(arg))
            continue;
        // A point or a slash is taken as the sign of a file name. A number such as 0.5 has a point
        // too, but the test above has already passed over it.
        if (arg.find_first_of("./") != std::string::npos)
            return "-o oublié : « " + arg + " » est-il le fichier à écrire ? Écrivez -o " + arg;
        // A plain word is more likely a misspelt operation than a file, so the guess ends here and
        // CLI11's message is used.
        break;
    }
    return std::nullopt;
}

// Runs the subcommand the command line chose; what it printed must have
// reached standard output too.
int RunChosen(const std::vector<Declared>& declared)
{
    int status = ExitDone;
    for (const Declared& d : declared) {
        // A CLI::App converts to true when it was used on the command line, which finds the chosen
        // subcommand among those declared.
        if (!*d.Sub)
            continue;
        try {
            status = d.Command->Run();
        } catch (const UsageError& e) {
            // This handler must stand before the one for Error, its base class, which would
            // otherwise take usage errors too and lose the line that points at the help.
            return UsageFailure(e.what(), &d);
        } catch (const Error& e) {
            // The command line was right but the work failed, so the help would be of no use: just
            // the reason is given.
            std::cerr << "zandrel-tool: " << e.what() << "\n";
            return ExitError;
        }
    }
    // Output is buffered, so a full disk or a closed pipe may show just now. Flushing before the
    // test keeps a truncated report from ending with status 0, or with the 1 that compare uses for
    // "different".
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "zandrel-tool: sortie standard : erreur lors de l'écriture\n";
        return ExitError;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    // A file-size limit or a reader that left makes a write fail (and the
    // output stay as it was) instead of killing the tool half-way.
    files::IgnoreWriteSignals();

    CLI::App app("Outil en ligne de commande du Générateur de fonction synthétisée : l'image de " + Bytes(IMAGE_SIZE) +
                     " de l'EPROM (8 pages de 256 échantillons, câblage de la carte appliqué), sans fenêtre.",
                 "zandrel-tool");
    // Must come before the subcommands are declared: they copy the formatter and the help flag at
    // the moment they are added.
    Describe(app);
    // The commands are filled through references held by app, so this vector has to live through
    // the parse and up to RunChosen.
    const std::vector<Declared> declared = DeclareSubcommands(app);

    // Looked at before the parse so that a misspelt command gets the list of names. A first
    // argument with a dash is left to CLI11, which handles --help and --version.
    if (argc > 1 && argv[1][0] != '-' && !IsSubcommand(argv[1]))
        return UsageFailure("sous-commande inconnue " + Quote(argv[1]) + " : " + SubcommandNames());
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version by throwing as well, with an exit code of 0; app.exit
        // prints the text and returns that code.
        if (e.get_exit_code() == 0)
            return app.exit(e);  // --help, --version
        // Nothing is found when the line is empty or starts with an option. The test of argc
        // protects the read of argv[1] in the first case.
        const auto chosen = std::find_if(declared.begin(), declared.end(),
                                         [&](const Declared& d) { return argc > 1 && d.Sub->get_name() == argv[1]; });
        if (chosen == declared.end())
            return UsageFailure(InFrench(e.what()));
        // The line is scanned again for a mistake that can be named precisely; without one,
        // CLI11's message is translated. The iterator is turned into a pointer so that the help
        // line names the subcommand.
        return UsageFailure(Mistake(*chosen, argc, argv).value_or(InFrench(e.what())), &*chosen);
    }
    return RunChosen(declared);
}
