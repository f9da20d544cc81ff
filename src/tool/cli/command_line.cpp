#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <regex>
#include <sstream>

#include "formats/formats.h"
#include "image/image.h"
#include "image/waves.h"
#include "text/messages.h"

namespace tool {

namespace {

// CLI11 pads the left column by bytes: a name with an accent (ENTRÉE,
// OÙ) would fall one column short for each.
class Formatter : public CLI::Formatter {
public:
    std::string make_option(const CLI::Option* opt, bool positional) const override
    {
        const std::string name = make_option_name(opt, positional) + make_option_opts(opt);
        const auto continuations = static_cast<size_t>(
            std::count_if(name.begin(), name.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }));
        std::stringstream out;
        CLI::detail::format_help(out, name, make_option_desc(opt), column_width_ + continuations);
        return out.str();
    }
};

// A subcommand's command line as CLI11 will read it: its options (with
// their values skipped) and its positional arguments in order.
struct Scanned {
    std::vector<std::string> Positionals;
    std::optional<std::string> Unknown;  // the first option it does not have
    bool Output = false;                 // -o given
};

bool LooksLikeOption(const std::string& arg)
{
    // "-" is standard input; "-5" and "-0,5" are numbers.
    return arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1])) && arg[1] != '.' &&
           arg[1] != ',';
}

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
        if (arg == "--") {
            rest = true;
            continue;
        }
        // --name=value, and -oVALUE for a short option.
        const std::string name = arg[1] == '-' ? arg.substr(0, arg.find('=')) : arg.substr(0, 2);
        const CLI::Option* option = sub.get_option_no_throw(name);
        if (!option) {
            if (!scanned.Unknown)
                scanned.Unknown = name;
            continue;
        }
        scanned.Output = scanned.Output || option->check_name("--output");
        const bool attached = arg[1] == '-' ? arg.find('=') != std::string::npos : arg.size() > 2;
        if (option->get_expected_min() > 0 && !attached)
            ++i;
    }
    return scanned;
}

std::vector<std::string> OptionNames(const CLI::App& sub)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : sub.get_options()) {
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

}  // namespace

// CLI11 speaks English; its messages are given in the tool's language.
std::string InFrench(const std::string& message)
{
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
        if (std::regex_match(message, pattern))
            return std::regex_replace(message, pattern, french);
    }
    return message;
}

void Describe(CLI::App& app)
{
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
    formatter->column_width(34);
    app.option_defaults()->group("Options");
    app.set_help_flag("-h,--help", "Affiche cette aide et quitte");
    app.set_version_flag("-V,--version", std::string("zandrel-tool ") + ZANDREL_VERSION, "Affiche la version et quitte");
    app.require_subcommand(1);
    app.footer("Chaque sous-commande a son aide : zandrel-tool SOUS-COMMANDE --help (ou zandrel-tool help\n"
               "SOUS-COMMANDE).\n"
               "Codes de sortie : 0 réussite, 1 images différentes (compare), 2 erreur.\n"
               "Un fichier écrit n'est remplacé qu'une fois complet ; en cas d'erreur il reste tel quel. Le\n"
               "nouveau garde le propriétaire, les droits, les attributs étendus et l'ACL de l'ancien, autant\n"
               "que le système de fichiers le permet ; un lien symbolique reste un lien, et un lien physique\n"
               "(dur) vers l'ancien fichier garde l'ancien contenu.");
}

std::vector<Declared> DeclareSubcommands(CLI::App& app, std::span<const SubcommandEntry> table, std::string_view chosen)
{
    std::vector<Declared> declared;
    for (const SubcommandEntry& entry : table) {
        CLI::App* sub = app.add_subcommand(entry.Name, entry.Description);
        sub->group("Sous-commandes");
        if (chosen == entry.Name) {
            declared.push_back({sub, entry.Make()});
            declared.back().Command->Declare(*sub);
        }
    }
    return declared;
}

bool IsSubcommand(const std::string& name, std::span<const SubcommandEntry> table)
{
    return std::any_of(table.begin(), table.end(),
                       [&](const SubcommandEntry& entry) { return name == entry.Name; });
}

// "info, compare, … ou plot"
std::string SubcommandNames(std::span<const SubcommandEntry> table)
{
    std::string names;
    for (const SubcommandEntry& entry : table) {
        if (!names.empty())
            names += &entry == &table.back() ? " ou " : ", ";
        names += entry.Name;
    }
    return names;
}

// A usage error points at the help of the subcommand it was made in.
int UsageFailure(const std::string& message, const Declared* chosen)
{
    std::cerr << "zandrel-tool: " << message << "\n"
              << "Aide : zandrel-tool " << (chosen ? chosen->Sub->get_name() + " " : "") << "--help\n";
    return ExitError;
}

// What went wrong on a subcommand's line, in the user's terms where CLI11's
// are unhelpful: an option it does not have, with the closest it has, and
// an output given without its -o.
std::optional<std::string> Mistake(const Declared& chosen, int argc, char** argv)
{
    const Scanned scanned = Scan(*chosen.Sub, argc, argv);
    if (scanned.Unknown) {
        const auto closest = Closest(*scanned.Unknown, OptionNames(*chosen.Sub));
        return "option inconnue " + Cut(*scanned.Unknown) +
               (closest ? " ; vouliez-vous dire " + *closest + " ?" : "");
    }
    if (scanned.Output || !chosen.Sub->get_option_no_throw("--output"))
        return std::nullopt;
    // A file name where the line has no place for it, or where transform
    // wants its operation: the output, its -o forgotten.
    for (size_t i = chosen.Command->Inputs(); i < scanned.Positionals.size(); ++i) {
        const std::string& arg = scanned.Positionals[i];
        if (OperationNamed(arg) || ParseDecimal(arg) || chosen.Command->TakesAsInput(arg))
            continue;
        if (arg.find_first_of("./") != std::string::npos)
            return "-o oublié : « " + arg + " » est-il le fichier à écrire ? Écrivez -o " + arg;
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
        if (!*d.Sub)
            continue;
        try {
            status = d.Command->Run();
        } catch (const UsageError& e) {
            return UsageFailure(e.what(), &d);
        } catch (const Error& e) {
            std::cerr << "zandrel-tool: " << e.what() << "\n";
            return ExitError;
        }
    }
    std::cout.flush();
    if (!std::cout && StandardOutputClosed())
        EndAsClosedPipe();
    if (!std::cout) {
        std::cerr << "zandrel-tool: sortie standard : erreur lors de l'écriture\n";
        return ExitError;
    }
    return status;
}

}  // namespace tool
