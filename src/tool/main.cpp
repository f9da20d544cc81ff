// zandrel-tool: the generator's EPROM image on the command line, around the
// editor: checksums, verifying a read-back, exchange formats, standard
// waves and plots.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <regex>
#include <vector>

#include "commands.h"
#include "files.h"

namespace {

using namespace tool;

// The exit statuses: 1 is compare's "they differ".
constexpr int ExitDone = 0;
constexpr int ExitError = 2;

// CLI11 speaks English; its messages are given in the tool's language.
std::string InFrench(const std::string& message)
{
    static const std::pair<std::regex, const char*> table[] = {
        {std::regex("^A subcommand is required$"), "une sous-commande est nécessaire"},
        {std::regex("^Requires at least 1 subcommands$"), "une sous-commande est nécessaire"},
        {std::regex("^(.*) is required$"), "$1 est obligatoire"},
        {std::regex("^The following arguments? (?:was|were) not expected: (.*)$"), "argument inattendu : $1"},
        {std::regex("^Could not convert: (.*) = (.*)$"), "$1 : « $2 » n'est pas un nombre valable"},
        {std::regex("^Expected exactly (\\d+) arguments? to (.*), got (\\d+)$"), "$2 attend $1 valeur(s), $3 reçue(s)"},
        {std::regex("^(.*): \\d+ required .* missing$"), "$1 : valeur manquante"},
        {std::regex("^(.*) excludes (.*)$"), "$1 et $2 s'excluent"},
        {std::regex("^(.*) requires (.*)$"), "$1 demande $2"},
        {std::regex("^(.*) not found$"), "$1 inconnu"},
    };
    for (const auto& [pattern, french] : table) {
        if (std::regex_match(message, pattern))
            return std::regex_replace(message, pattern, french);
    }
    return message;
}

// A request the tool cannot carry out as given.
class UsageError : public Error {
public:
    using Error::Error;
};

int Page(int page, const char* option = "--page")
{
    if (page < 0 || page >= PAGE_COUNT)
        throw UsageError(std::string(option) + " : une page de 0 à 7, pas " + std::to_string(page));
    return page;
}

int Period(int samples)
{
    if (!IsPeriod(samples))
        throw UsageError("--period : 256, 64, 32 ou 16 échantillons, pas " + std::to_string(samples));
    return samples;
}

double Finite(double value, const char* option)
{
    if (!std::isfinite(value))
        throw UsageError(std::string(option) + " : un nombre fini");
    return value;
}

Format FormatOf(const std::string& name, const std::string& path, const char* which)
{
    if (!name.empty()) {
        if (const auto kind = FormatNamed(name))
            return *kind;
        throw UsageError("format inconnu « " + name + " » : csv, text, ihex ou srec");
    }
    if (const auto kind = FormatOfPath(path))
        return *kind;
    throw UsageError(std::string("précisez le format avec --format (csv, text, ihex ou srec) : l'extension ") +
                     which + " ne le dit pas");
}

// CLI11's own words in French, the tool's help flag, version and footer;
// subcommands added afterwards take them over.
void Describe(CLI::App& app)
{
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
    formatter->column_width(34);
    app.option_defaults()->group("Options");
    app.set_help_flag("-h,--help", "Affiche cette aide et quitte");
    app.set_version_flag("--version", std::string("zandrel-tool ") + ZANDREL_VERSION, "Affiche la version et quitte");
    app.require_subcommand(1);
    app.footer("Chaque sous-commande a son aide : zandrel-tool SOUS-COMMANDE --help.\n"
               "Codes de sortie : 0 réussite, 1 images différentes (compare), 2 erreur.\n"
               "Un fichier écrit n'est remplacé qu'une fois complet ; en cas d'erreur il reste tel quel.");
}

// An argument given by its place, which the usage line names already.
void Positional(CLI::App& sub, const char* name, std::string& value, const char* description)
{
    sub.add_option(name, value, description)->required()->type_name("");
}

// One subcommand: the options it reads, declared on its part of the command
// line, and what it runs once the whole line is parsed, which checks them,
// calls the command and gives the exit status.
class Subcommand {
public:
    virtual ~Subcommand() = default;
    virtual void Declare(CLI::App& sub) = 0;
    virtual int Run() = 0;
};

class InfoCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image de 2048 octets");
        sub.footer("La somme de contrôle est celle des programmateurs : la somme des 2048 octets de l'image telle\n"
                   "qu'elle est gravée, sur 16 bits (F800 pour une EPROM effacée). Un fichier plus court est lu\n"
                   "complété par des octets effacés (0xFF), un fichier plus long est refusé.");
    }

    int Run() override
    {
        Info(image, std::cout, std::cerr);
        return ExitDone;
    }

private:
    std::string image;
};

class CompareCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "ATTENDU", expected, "Image attendue");
        Positional(sub, "RELU", found, "Image relue de l'EPROM");
        sub.footer("Affiche « identique », ou chaque différence (page, échantillon, niveau attendu, niveau trouvé,\n"
                   "adresse de l'EPROM, bits de donnée qui diffèrent) et le défaut qui les explique toutes quand\n"
                   "il y en a un (bit de donnée ou d'adresse collé, deux lignes inversées).\n"
                   "Code de sortie : 0 identique, 1 différent, 2 erreur.");
    }

    int Run() override { return Compare(expected, found, std::cout, std::cerr); }

private:
    std::string expected, found;
};

class ExportCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image à exporter");
        sub.add_option("--format", format, "csv, text (les niveaux), ihex ou srec (l'image gravée)")
            ->type_name("FORMAT");
        sub.add_option("-o,--output", output, "Fichier écrit (sinon la sortie standard)")->type_name("SORTIE");
        sub.add_option("--page", page, "Une seule page, 0 à 7 (csv et text)")->type_name("N");
        sub.footer("csv et text : une ligne de 256 niveaux (0 à 255) par page, séparés par des virgules ou des\n"
                   "espaces. ihex : enregistrements de 16 octets de 0000 à 07FF puis :00000001FF. srec : S0,\n"
                   "enregistrements S1 de 16 octets, S9. Sans --format, l'extension de SORTIE le donne\n"
                   "(.csv, .txt, .hex, .srec/.s19/.mot).");
    }

    int Run() override
    {
        ExportRequest request;
        request.Image = image;
        if (!output.empty())
            request.Output = output;
        request.Kind = FormatOf(format, output, "de SORTIE");
        if (page) {
            if (request.Kind == Format::Ihex || request.Kind == Format::Srec)
                throw UsageError("--page ne vaut que pour csv et text : ihex et srec portent toute l'image");
            request.Page = Page(*page);
        }
        Export(request, std::cerr);
        return ExitDone;
    }

private:
    std::string image, format, output;
    std::optional<int> page;
};

class ImportCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "ENTREE", input, "Fichier lu");
        sub.add_option("-o,--output", output, "Image écrite")->required()->type_name("IMAGE");
        sub.add_option("--format", format, "csv, text, ihex ou srec (sinon l'extension d'ENTREE)")
            ->type_name("FORMAT");
        sub.add_option("--page", page, "csv et text : ENTREE ne porte que cette page, 0 à 7")->type_name("N");
        sub.add_option("--from", from, "Avec --page : les autres pages viennent de cette image (sinon 0)")
            ->type_name("IMAGE");
        sub.footer("csv et text : 8 lignes de 256 niveaux (une seule avec --page), en décimal ou en 0x\n"
                   "hexadécimal, séparés par des virgules, des espaces ou des fins de ligne ; une ligne ne\n"
                   "porte jamais deux pages. ihex et srec : chaque somme de contrôle est vérifiée, les trous\n"
                   "sont effacés (0xFF), une adresse au-delà de 07FF est refusée. Une erreur donne la ligne\n"
                   "(et la colonne) fautive.");
    }

    int Run() override
    {
        ImportRequest request;
        request.Input = input;
        request.Output = output;
        request.Kind = FormatOf(format, input, "d'ENTREE");
        const bool values = request.Kind == Format::Csv || request.Kind == Format::Text;
        if ((page || !from.empty()) && !values)
            throw UsageError("--page et --from ne valent que pour csv et text : ihex et srec portent toute "
                             "l'image");
        if (!from.empty() && !page)
            throw UsageError("--from ne sert qu'avec --page");
        if (page)
            request.Page = Page(*page);
        request.From = from;
        Import(request, std::cerr);
        return ExitDone;
    }

private:
    std::string input, output, format, from;
    std::optional<int> page;
};

class GenerateCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        sub.add_option("-o,--output", output, "Image écrite")->required()->type_name("IMAGE");
        sub.add_option("--from", from, "Les autres pages viennent de cette image (sinon 0)")->type_name("IMAGE");
        sub.add_option("--page", page, "Page écrite, 0 à 7")->required()->type_name("N");
        sub.add_option("--shape", shape, "sine, triangle, saw, square, dc ou noise")->required()->type_name("FORME");
        sub.add_option("--period", period, "Échantillons par période : 256, 64, 32 ou 16 (256)")->type_name("N");
        sub.add_option("--min", min, "Niveau bas (0)")->type_name("L");
        sub.add_option("--max", max, "Niveau haut (255)")->type_name("L");
        sub.add_option("--phase", phase, "Déphasage en degrés (0)")->type_name("DEG");
        sub.add_option("--duty", duty, "square : part de la période au niveau haut, en % (50)")->type_name("PCT");
        sub.add_option("--seed", seed, "noise : graine, la même image pour la même graine (1)")->type_name("S");
        sub.add_flag("--repeat", repeat, "Remplit toute la page de périodes entières");
        sub.footer("La période occupe les N derniers échantillons de la page, comme l'éditeur l'affiche ; avec\n"
                   "--repeat les échantillons d'avant portent la même onde. Pour l'échantillon k de la période,\n"
                   "t = k/N + phase/360 (modulo 1) :\n"
                   "  sine      (min+max)/2 + (max-min)/2 · sin(2πt)\n"
                   "  triangle  min + (max-min) · (1 - |2t - 1|)\n"
                   "  saw       min + (max-min) · t\n"
                   "  square    max si t < duty/100, sinon min\n"
                   "  dc        (min+max)/2\n"
                   "  noise     niveaux entiers tirés entre min et max\n"
                   "Les niveaux sont arrondis au plus proche et limités à 0…255.");
    }

    int Run() override
    {
        GenerateRequest request;
        request.Output = output;
        request.From = from;
        request.Page = Page(page);
        const auto form = ShapeNamed(shape);
        if (!form)
            throw UsageError("--shape : sine, triangle, saw, square, dc ou noise, pas « " + shape + " »");
        request.Form.Form = *form;
        request.Form.Period = Period(period);
        request.Form.Min = Finite(min, "--min");
        request.Form.Max = Finite(max, "--max");
        request.Form.Phase = Finite(phase, "--phase");
        request.Form.Duty = Finite(duty, "--duty");
        if (duty < 0 || duty > 100)
            throw UsageError("--duty : un pourcentage de 0 à 100");
        request.Form.Seed = seed;
        request.Repeat = repeat;
        GenerateImage(request, std::cerr);
        return ExitDone;
    }

private:
    std::string output, from, shape;
    int page = 0;
    int period = PAGE_SIZE;
    double min = 0, max = 255, phase = 0, duty = 50;
    uint32_t seed = 1;
    bool repeat = false;
};

class TransformCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue");
        Positional(sub, "OPERATION", operation, "invert, reverse, rotate K, scale F, offset K, normalize, smooth");
        sub.add_option("ARGUMENT", argument, "K ou F pour rotate, scale et offset")->type_name("");
        sub.add_option("-o,--output", output, "Image écrite")->required()->type_name("SORTIE");
        sub.add_option("--page", page, "Page transformée, 0 à 7")->required()->type_name("N");
        sub.add_option("--period", period, "Sur les N derniers échantillons : 256, 64, 32 ou 16 (256)")
            ->type_name("N");
        sub.footer("invert : 255 - v ; reverse : l'ordre inversé ; rotate K : chaque échantillon K places plus\n"
                   "loin, en boucle ; scale F : v · F ; offset K : v + K ; normalize : étire de 0 à 255 ;\n"
                   "smooth : moyenne de chaque échantillon et de ses deux voisins (en boucle).\n"
                   "Les niveaux sont arrondis au plus proche et limités à 0…255.");
    }

    int Run() override
    {
        TransformRequest request;
        request.Image = image;
        request.Output = output;
        request.Page = Page(page);
        request.Period = Period(period);
        const auto op = OperationNamed(operation);
        if (!op)
            throw UsageError("opération inconnue « " + operation +
                             " » : invert, reverse, rotate, scale, offset, normalize ou smooth");
        request.Op = *op;
        if (NeedsArgument(*op) != argument.has_value())
            throw UsageError(NeedsArgument(*op) ? operation + " demande une valeur (rotate K, scale F, offset K)"
                                                : operation + " ne prend pas de valeur");
        if (argument) {
            request.Argument = Finite(*argument, operation.c_str());
            if (*op != Operation::Scale && request.Argument != std::floor(request.Argument))
                throw UsageError(operation + " : un nombre entier");
        }
        TransformImage(request, std::cerr);
        return ExitDone;
    }

private:
    std::string image, operation, output;
    std::optional<double> argument;
    int page = 0;
    int period = PAGE_SIZE;
};

class PlotCommand final : public Subcommand {
public:
    void Declare(CLI::App& sub) override
    {
        Positional(sub, "IMAGE", image, "Image lue");
        sub.add_option("-o,--output", output, "PNG écrit")->required()->type_name("SORTIE.png");
        CLI::Option* one = sub.add_option("--page", page, "Une page, 0 à 7 (0)")->type_name("N");
        CLI::Option* grid = sub.add_flag("--all", all, "Les 8 pages en grille, avec leurs numéros");
        one->excludes(grid);
        sub.add_option("--period", period, "Échantillons par période : 256, 64, 32 ou 16 (256)")->type_name("N");
        sub.footer("Les couleurs de l'éditeur : barres bleues dans la période, grises avant ; aucun écran n'est\n"
                   "nécessaire.");
    }

    int Run() override
    {
        PlotRequest request;
        request.Image = image;
        request.Output = output;
        if (!all)
            request.Page = Page(page);
        request.Period = Period(period);
        Plot(request, std::cerr);
        return ExitDone;
    }

private:
    std::string image, output;
    int page = 0;
    int period = PAGE_SIZE;
    bool all = false;
};

// The subcommands, in the order the help lists them.
struct SubcommandEntry {
    const char* Name;
    const char* Description;
    std::unique_ptr<Subcommand> (*Make)();
};

template <class Command>
std::unique_ptr<Subcommand> Make()
{
    return std::make_unique<Command>();
}

const SubcommandEntry Subcommands[] = {
    {"info", "Taille, somme de contrôle, CRC32 et niveaux de chaque page", Make<InfoCommand>},
    {"compare", "Compare une image relue de l'EPROM à l'image attendue", Make<CompareCommand>},
    {"export", "Écrit l'image en csv, texte, Intel HEX ou S-records", Make<ExportCommand>},
    {"import", "Lit un fichier csv, texte, Intel HEX ou S-records en image", Make<ImportCommand>},
    {"generate", "Écrit une onde standard dans une page", Make<GenerateCommand>},
    {"transform", "Transforme la période (ou toute la page) d'une page", Make<TransformCommand>},
    {"plot", "Dessine les barres d'une page, ou des 8, dans un PNG", Make<PlotCommand>},
};

// A subcommand declared on the command line, with what it parsed into.
struct Declared {
    CLI::App* Sub;
    std::unique_ptr<Subcommand> Command;
};

std::vector<Declared> DeclareSubcommands(CLI::App& app)
{
    std::vector<Declared> declared;
    for (const SubcommandEntry& entry : Subcommands) {
        CLI::App* sub = app.add_subcommand(entry.Name, entry.Description);
        sub->group("Sous-commandes");
        declared.push_back({sub, entry.Make()});
        declared.back().Command->Declare(*sub);
    }
    return declared;
}

bool IsSubcommand(const std::string& name)
{
    return std::any_of(std::begin(Subcommands), std::end(Subcommands),
                       [&](const SubcommandEntry& entry) { return name == entry.Name; });
}

// "info, compare, … ou plot"
std::string SubcommandNames()
{
    std::string names;
    for (const SubcommandEntry& entry : Subcommands) {
        if (!names.empty())
            names += &entry == std::end(Subcommands) - 1 ? " ou " : ", ";
        names += entry.Name;
    }
    return names;
}

int UsageFailure(const std::string& message)
{
    std::cerr << "zandrel-tool: " << message << "\n"
              << "Aide : zandrel-tool --help\n";
    return ExitError;
}

// Runs the subcommand the command line chose; what it printed must have
// reached standard output too.
int RunChosen(const std::vector<Declared>& declared)
{
    int status = ExitDone;
    try {
        for (const Declared& d : declared) {
            if (*d.Sub)
                status = d.Command->Run();
        }
    } catch (const Error& e) {
        std::cerr << "zandrel-tool: " << e.what() << "\n";
        return ExitError;
    }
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

    CLI::App app("Outil en ligne de commande du Générateur de fonction synthetisée : l'image de 2048 octets de "
                 "l'EPROM (8 pages de 256 échantillons, câblage de la carte appliqué), sans fenêtre.",
                 "zandrel-tool");
    Describe(app);
    const std::vector<Declared> declared = DeclareSubcommands(app);

    if (argc > 1 && argv[1][0] != '-' && !IsSubcommand(argv[1]))
        return UsageFailure("sous-commande inconnue « " + std::string(argv[1]) + " » : " + SubcommandNames());
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0)
            return app.exit(e);  // --help, --version
        return UsageFailure(InFrench(e.what()));
    }
    return RunChosen(declared);
}
