// zandrel-tool: the generator's EPROM image on the command line, around the
// editor: checksums, verifying a read-back, exchange formats, standard
// waves and plots, wave tables to and from audio, a page heard.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands/commands.h"
#include "cli/completion.h"
#include "files.h"
#include "text/messages.h"

namespace {

using namespace tool;

// The subcommands, in the order the help lists them.
const SubcommandEntry Subcommands[] = {
    {"info", "Taille, somme de contrôle, CRC32 et niveaux de chaque page", MakeInfoCommand},
    {"compare", "Compare une image relue de l'EPROM à l'image attendue", MakeCompareCommand},
    {"export", "Écrit l'image en csv, texte, Intel HEX, S-records, tableau C ou WAV", MakeExportCommand},
    {"import", "Lit un fichier csv, texte, Intel HEX, S-records, C ou audio en image", MakeImportCommand},
    {"generate", "Écrit une onde standard, une formule ou des harmoniques dans une page", MakeGenerateCommand},
    {"transform", "Transforme la période (ou toute la page) d'une page", MakeTransformCommand},
    {"spectrum", "Les harmoniques de la période d'une page, le THD", MakeSpectrumCommand},
    {"morph", "Fond une page en une autre sur les pages entre elles", MakeMorphCommand},
    {"plot", "Dessine les barres d'une page, ou des 8, dans un PNG ou un JPEG", MakePlotCommand},
    {"render", "Écrit en WAV une page telle que la carte la joue", MakeRenderCommand},
    {"play", "Joue une page sur la carte son, telle que la carte la joue", MakePlayCommand},
};

}  // namespace

int main(int argc, char** argv)
{
    // A file-size limit or a reader that left makes a write fail (and the
    // output stay as it was) instead of killing the tool half-way.
    files::IgnoreWriteSignals();

    // "help CMD" is "CMD --help", as git has it.
    std::vector<char*> args(argv, argv + argc);
    static char help[] = "--help";
    if (argc > 1 && std::string_view(argv[1]) == "help") {
        if (argc > 3)
            return UsageFailure("help prend au plus une sous-commande : zandrel-tool help SOUS-COMMANDE");
        args.erase(args.begin() + 1);
        args.push_back(help);
        argc = static_cast<int>(args.size());
        argv = args.data();
    }

    CLI::App app("Outil en ligne de commande du Générateur de fonction synthétisée : l'image de " + Bytes(IMAGE_SIZE) +
                     " de l'EPROM (8 pages de 256 échantillons, câblage de la carte appliqué), sans fenêtre.",
                 "zandrel-tool");
    Describe(app);
    // The subcommand named first, or the one the shell's completion asks of.
    const bool completing = argc > 1 && std::string_view(argv[1]) == "__complete";
    const std::vector<Declared> declared =
        DeclareSubcommands(app, Subcommands, argc > (completing ? 2 : 1) ? argv[completing ? 2 : 1] : "");

    // The shell's completion asks what may come next (data/zandrel-tool.bash).
    if (completing) {
        const std::vector<std::string> typed(argv + 2, argv + std::max(2, argc - 1));
        for (const std::string& word : Completions(app, typed, argc > 2 ? argv[argc - 1] : ""))
            std::cout << word << "\n";
        return ExitDone;
    }

    if (argc > 1 && argv[1][0] != '-' && !IsSubcommand(argv[1], Subcommands))
        return UsageFailure("sous-commande inconnue " + Quote(argv[1]) + " : " + SubcommandNames(Subcommands));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0)
            return app.exit(e);  // --help, --version
        const auto chosen = std::find_if(declared.begin(), declared.end(),
                                         [&](const Declared& d) { return argc > 1 && d.Sub->get_name() == argv[1]; });
        if (chosen == declared.end())
            return UsageFailure(InFrench(e.what()));
        return UsageFailure(Mistake(*chosen, argc, argv).value_or(InFrench(e.what())), &*chosen);
    }
    return RunChosen(declared);
}
