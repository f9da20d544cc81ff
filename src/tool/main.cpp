// zandrel-tool: the generator's EPROM image on the command line, around the
// editor: checksums, verifying a read-back, exchange formats, standard
// waves and plots.
#include <CLI/CLI.hpp>

#include <cmath>
#include <iostream>
#include <regex>

#include "commands.h"
#include "files.h"

namespace {

using namespace tool;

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
}

CLI::App* Subcommand(CLI::App& app, const char* name, const char* description)
{
    CLI::App* sub = app.add_subcommand(name, description);
    sub->group("Sous-commandes");
    return sub;
}

// An argument given by its place, which the usage line names already.
void Positional(CLI::App* sub, const char* name, std::string& value, const char* description)
{
    sub->add_option(name, value, description)->required()->type_name("");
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
    app.set_help_flag("-h,--help", "Affiche cette aide et quitte");
    app.set_version_flag("--version", std::string("zandrel-tool ") + ZANDREL_VERSION, "Affiche la version et quitte");
    app.require_subcommand(1);
    app.footer("Chaque sous-commande a son aide : zandrel-tool SOUS-COMMANDE --help.\n"
               "Codes de sortie : 0 réussite, 1 images différentes (compare), 2 erreur.\n"
               "Un fichier écrit n'est remplacé qu'une fois complet ; en cas d'erreur il reste tel quel.");

    std::string image, other, output, format, from, shape, operation;
    std::optional<int> page;  // unset when not given: every page, or page 0 for plot
    int period = PAGE_SIZE;
    bool all = false, repeat = false;
    double min = 0, max = 255, phase = 0, duty = 50;
    uint32_t seed = 1;
    std::optional<double> argumentGiven;

    auto* info = Subcommand(app, "info", "Taille, somme de contrôle, CRC32 et niveaux de chaque page");
    Positional(info, "IMAGE", image, "Image de 2048 octets");
    info->footer("La somme de contrôle est celle des programmateurs : la somme des 2048 octets de l'image telle\n"
                 "qu'elle est gravée, sur 16 bits (F800 pour une EPROM effacée). Un fichier plus court est lu\n"
                 "complété par des octets effacés (0xFF), un fichier plus long est refusé.");

    auto* compare = Subcommand(app, "compare", "Compare une image relue de l'EPROM à l'image attendue");
    Positional(compare, "ATTENDU", image, "Image attendue");
    Positional(compare, "RELU", other, "Image relue de l'EPROM");
    compare->footer("Affiche « identique », ou chaque différence (page, échantillon, niveau attendu, niveau trouvé,\n"
                    "adresse de l'EPROM, bits de donnée qui diffèrent) et le défaut qui les explique toutes quand\n"
                    "il y en a un (bit de donnée ou d'adresse collé, deux lignes inversées).\n"
                    "Code de sortie : 0 identique, 1 différent, 2 erreur.");

    auto* exportCmd = Subcommand(app, "export", "Écrit l'image en csv, texte, Intel HEX ou S-records");
    Positional(exportCmd, "IMAGE", image, "Image à exporter");
    exportCmd->add_option("--format", format, "csv, text (les niveaux), ihex ou srec (l'image gravée)")
        ->type_name("FORMAT");
    exportCmd->add_option("-o,--output", output, "Fichier écrit (sinon la sortie standard)")->type_name("SORTIE");
    exportCmd->add_option("--page", page, "Une seule page, 0 à 7 (csv et text)")->type_name("N");
    exportCmd->footer("csv et text : une ligne de 256 niveaux (0 à 255) par page, séparés par des virgules ou des\n"
                      "espaces. ihex : enregistrements de 16 octets de 0000 à 07FF puis :00000001FF. srec : S0,\n"
                      "enregistrements S1 de 16 octets, S9. Sans --format, l'extension de SORTIE le donne\n"
                      "(.csv, .txt, .hex, .srec/.s19/.mot).");

    auto* importCmd = Subcommand(app, "import", "Lit un fichier csv, texte, Intel HEX ou S-records en image");
    Positional(importCmd, "ENTREE", other, "Fichier lu");
    importCmd->add_option("-o,--output", output, "Image écrite")->required()->type_name("IMAGE");
    importCmd->add_option("--format", format, "csv, text, ihex ou srec (sinon l'extension d'ENTREE)")
        ->type_name("FORMAT");
    importCmd->add_option("--page", page, "csv et text : ENTREE ne porte que cette page, 0 à 7")->type_name("N");
    importCmd->add_option("--from", from, "Avec --page : les autres pages viennent de cette image (sinon 0)")
        ->type_name("IMAGE");
    importCmd->footer("csv et text : 8 lignes de 256 niveaux (une seule avec --page), en décimal ou en 0x\n"
                      "hexadécimal, séparés par des virgules, des espaces ou des fins de ligne ; une ligne ne\n"
                      "porte jamais deux pages. ihex et srec : chaque somme de contrôle est vérifiée, les trous\n"
                      "sont effacés (0xFF), une adresse au-delà de 07FF est refusée. Une erreur donne la ligne\n"
                      "(et la colonne) fautive.");

    auto* generate = Subcommand(app, "generate", "Écrit une onde standard dans une page");
    generate->add_option("-o,--output", output, "Image écrite")->required()->type_name("IMAGE");
    generate->add_option("--from", from, "Les autres pages viennent de cette image (sinon 0)")->type_name("IMAGE");
    generate->add_option("--page", page, "Page écrite, 0 à 7")->required()->type_name("N");
    generate->add_option("--shape", shape, "sine, triangle, saw, square, dc ou noise")->required()->type_name("FORME");
    generate->add_option("--period", period, "Échantillons par période : 256, 64, 32 ou 16 (256)")->type_name("N");
    generate->add_option("--min", min, "Niveau bas (0)")->type_name("L");
    generate->add_option("--max", max, "Niveau haut (255)")->type_name("L");
    generate->add_option("--phase", phase, "Déphasage en degrés (0)")->type_name("DEG");
    generate->add_option("--duty", duty, "square : part de la période au niveau haut, en % (50)")->type_name("PCT");
    generate->add_option("--seed", seed, "noise : graine, la même image pour la même graine (1)")->type_name("S");
    generate->add_flag("--repeat", repeat, "Remplit toute la page de périodes entières");
    generate->footer("La période occupe les N derniers échantillons de la page, comme l'éditeur l'affiche ; avec\n"
                     "--repeat les échantillons d'avant portent la même onde. Pour l'échantillon k de la période,\n"
                     "t = k/N + phase/360 (modulo 1) :\n"
                     "  sine      (min+max)/2 + (max-min)/2 · sin(2πt)\n"
                     "  triangle  min + (max-min) · (1 - |2t - 1|)\n"
                     "  saw       min + (max-min) · t\n"
                     "  square    max si t < duty/100, sinon min\n"
                     "  dc        (min+max)/2\n"
                     "  noise     niveaux entiers tirés entre min et max\n"
                     "Les niveaux sont arrondis au plus proche et limités à 0…255.");

    auto* transform = Subcommand(app, "transform", "Transforme la période (ou toute la page) d'une page");
    Positional(transform, "IMAGE", image, "Image lue");
    Positional(transform, "OPERATION", operation, "invert, reverse, rotate K, scale F, offset K, normalize, smooth");
    transform->add_option("ARGUMENT", argumentGiven, "K ou F pour rotate, scale et offset")->type_name("");
    transform->add_option("-o,--output", output, "Image écrite")->required()->type_name("SORTIE");
    transform->add_option("--page", page, "Page transformée, 0 à 7")->required()->type_name("N");
    transform->add_option("--period", period, "Sur les N derniers échantillons : 256, 64, 32 ou 16 (256)")
        ->type_name("N");
    transform->footer("invert : 255 - v ; reverse : l'ordre inversé ; rotate K : chaque échantillon K places plus\n"
                      "loin, en boucle ; scale F : v · F ; offset K : v + K ; normalize : étire de 0 à 255 ;\n"
                      "smooth : moyenne de chaque échantillon et de ses deux voisins (en boucle).\n"
                      "Les niveaux sont arrondis au plus proche et limités à 0…255.");

    auto* plot = Subcommand(app, "plot", "Dessine les barres d'une page, ou des 8, dans un PNG");
    Positional(plot, "IMAGE", image, "Image lue");
    plot->add_option("-o,--output", output, "PNG écrit")->required()->type_name("SORTIE.png");
    auto* plotPage = plot->add_option("--page", page, "Une page, 0 à 7 (0)")->type_name("N");
    auto* plotAll = plot->add_flag("--all", all, "Les 8 pages en grille, avec leurs numéros");
    plotPage->excludes(plotAll);
    plot->add_option("--period", period, "Échantillons par période : 256, 64, 32 ou 16 (256)")->type_name("N");
    plot->footer("Les couleurs de l'éditeur : barres bleues dans la période, grises avant ; aucun écran n'est\n"
                 "nécessaire.");

    if (argc > 1 && argv[1][0] != '-') {
        const auto subs = app.get_subcommands([&](const CLI::App* sub) { return sub->get_name() == argv[1]; });
        if (subs.empty()) {
            std::cerr << "zandrel-tool: sous-commande inconnue « " << argv[1]
                      << " » : info, compare, export, import, generate, transform ou plot\n"
                      << "Aide : zandrel-tool --help\n";
            return ExitError;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0)
            return app.exit(e);
        std::cerr << "zandrel-tool: " << InFrench(e.what()) << "\n"
                  << "Aide : zandrel-tool --help\n";
        return ExitError;
    }

    int status = 0;
    try {
        if (*info) {
            Info(image, std::cout, std::cerr);
        } else if (*compare) {
            status = Compare(image, other, std::cout, std::cerr);
        } else if (*exportCmd) {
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
        } else if (*importCmd) {
            ImportRequest request;
            request.Input = other;
            request.Output = output;
            request.Kind = FormatOf(format, other, "d'ENTREE");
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
        } else if (*generate) {
            GenerateRequest request;
            request.Output = output;
            request.From = from;
            request.Page = Page(*page);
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
        } else if (*transform) {
            TransformRequest request;
            request.Image = image;
            request.Output = output;
            request.Page = Page(*page);
            request.Period = Period(period);
            const auto op = OperationNamed(operation);
            if (!op)
                throw UsageError("opération inconnue « " + operation +
                                 " » : invert, reverse, rotate, scale, offset, normalize ou smooth");
            request.Op = *op;
            if (NeedsArgument(*op) != argumentGiven.has_value())
                throw UsageError(NeedsArgument(*op) ? operation + " demande une valeur (rotate K, scale F, offset K)"
                                                    : operation + " ne prend pas de valeur");
            if (argumentGiven) {
                request.Argument = Finite(*argumentGiven, operation.c_str());
                if (*op != Operation::Scale && request.Argument != std::floor(request.Argument))
                    throw UsageError(operation + " : un nombre entier");
            }
            TransformImage(request, std::cerr);
        } else if (*plot) {
            PlotRequest request;
            request.Image = image;
            request.Output = output;
            if (!all)
                request.Page = Page(page.value_or(0));
            request.Period = Period(period);
            Plot(request, std::cerr);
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
