// The shell's conventions, one table: what the tool does with a closed
// pipe, a full disk, a missing folder, --version, help, a name that says
// another format, and the help a mistake points to.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "image_files.h"
#include "run_tool.h"
#include "temp_folder.h"
#include "wav_bytes.h"

namespace {

// Where standard output goes.
enum class Out {
    Pipe,        // read to its end, as a terminal or a file would be
    ClosedPipe,  // a pipe whose reader has gone: `… | head -1` once head is done
    Full,        // /dev/full: a real write error
};

ToolResult RunToolTo(const std::vector<std::string>& args, Out out)
{
    std::vector<std::string> all = {ZANDREL_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    if (out == Out::Pipe)
        return RunCommand(all);
    int fd = -1;
    int ends[2] = {-1, -1};
    if (out == Out::Full) {
        fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else if (pipe2(ends, O_CLOEXEC) == 0) {
        close(ends[0]);
        fd = ends[1];
    }
    const ToolResult result = RunCommand(all, fd);
    close(fd);
    return result;
}

class Conventions : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder / name; }
    TempFolder folder;
};

constexpr int ClosedPipeDeath = 128 + SIGPIPE;

TEST_F(Conventions, OneTable)
{
    std::vector<uint8_t> image(2048);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7);
    WriteBytes(Path("a.bin"), image);
    image[5] ^= 1;
    WriteBytes(Path("b.bin"), image);
    const std::string version = "zandrel-tool " ZANDREL_VERSION "\n";
    const struct {
        const char* Name;
        std::vector<std::string> Args;  // A, B: the two images; NEW: a file to write
        Out Where;
        int Status;
        std::string Stdout;  // "*": anything
        std::string Stderr;  // its first line; "" : nothing at all
    } cases[] = {
        // A reader that left ends the command as it ends cat: quietly.
        {"closed pipe, info", {"info", "A"}, Out::ClosedPipe, ClosedPipeDeath, "", ""},
        {"closed pipe, compare", {"compare", "A", "B"}, Out::ClosedPipe, ClosedPipeDeath, "", ""},
        {"closed pipe, csv", {"export", "A", "--format", "csv"}, Out::ClosedPipe, ClosedPipeDeath, "", ""},
        {"closed pipe, bin", {"export", "A", "--format", "bin", "-o", "-"}, Out::ClosedPipe, ClosedPipeDeath, "", ""},
        {"closed pipe, /dev/stdout", {"export", "A", "--format", "ihex", "-o", "/dev/stdout"}, Out::ClosedPipe,
         ClosedPipeDeath, "", ""},
        {"closed pipe, spectrum", {"spectrum", "A", "--page", "1"}, Out::ClosedPipe, ClosedPipeDeath, "", ""},
        {"closed pipe, plot", {"plot", "A", "-o", "-"}, Out::ClosedPipe, ClosedPipeDeath, "", ""},
        // A real write error still says so.
        {"full disk, info", {"info", "A"}, Out::Full, 2, "",
         "zandrel-tool: sortie standard : erreur lors de l'écriture"},
        {"full disk, csv", {"export", "A", "--format", "csv"}, Out::Full, 2, "",
         "zandrel-tool: sortie standard : erreur lors de l'écriture (plus de place sur le disque)"},
        {"--version", {"--version"}, Out::Pipe, 0, version, ""},
        {"-V", {"-V"}, Out::Pipe, 0, version, ""},
        {"help, unknown", {"help", "exprot"}, Out::Pipe, 2, "",
         "zandrel-tool: sous-commande inconnue « exprot » : info, compare, export, import, generate, transform, "
         "spectrum, morph, plot, render ou play"},
        // A missing folder is named as such, read or written.
        {"missing folder, read", {"info", "none/a.bin"}, Out::Pipe, 2, "",
         "zandrel-tool: FOLDER/none/a.bin : impossible d'ouvrir le fichier (dossier introuvable)"},
        {"missing folder, written", {"export", "A", "-o", "none/a.csv"}, Out::Pipe, 2, "",
         "zandrel-tool: FOLDER/none/a.csv : impossible de créer le fichier (dossier introuvable)"},
        {"missing file", {"info", "none.bin"}, Out::Pipe, 2, "",
         "zandrel-tool: FOLDER/none.bin : impossible d'ouvrir le fichier (fichier introuvable)"},
        // A name that says another format is refused, not written as WAV.
        {"render to mp3", {"render", "A", "--page", "0", "--freq", "440", "--seconds", "0.1", "-o", "NEW.mp3"},
         Out::Pipe, 2, "",
         "zandrel-tool: render n'écrit que du WAV, pas du « .mp3 » : donnez une SORTIE en .wav"},
        {"render to flac", {"render", "A", "--page", "0", "--freq", "440", "--seconds", "0.1", "-o", "NEW.flac"},
         Out::Pipe, 2, "",
         "zandrel-tool: render n'écrit que du WAV, pas du « .flac » : donnez une SORTIE en .wav"},
        {"export to flac", {"export", "A", "-o", "NEW.flac"}, Out::Pipe, 2, "",
         "zandrel-tool: export n'écrit que du WAV : donnez une SORTIE en .wav"},
        // A page as a French spreadsheet saves it: titles, quotes, semicolons,
        // decimal commas and a separator ending the row.
        {"spreadsheet csv", {"import", "SHEET", "--page", "2", "-o", "NEW-sheet.bin"}, Out::Pipe, 0, "", ""},
        // An explicit option wins over what the file says, with a note.
        {"--frame-size over clm", {"import", "CLM", "--frame-size", "128", "--resize", "linear", "-o", "NEW-clm.bin"},
         Out::Pipe, 0, "", "zandrel-tool: attention : FOLDER/clm.wav annonce des trames de 256 échantillons (bloc clm) : "
                           "--frame-size 128 l'emporte"},
    };
    std::string sheet = "\"Échantillon\";\"Niveau\"\n";
    for (int i = 0; i < 256; ++i)
        sheet += "\"" + std::to_string(i % 200) + ",5\";";
    WriteBytes(Path("sheet.csv"), std::vector<uint8_t>(sheet.begin(), sheet.end()));
    const std::string clm = Pcm16Wav(std::vector<int16_t>(512), 1, 44100, RiffChunkBytes("clm ", "<!>256"));
    WriteBytes(Path("clm.wav"), std::vector<uint8_t>(clm.begin(), clm.end()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args = c.Args;
        for (std::string& a : args) {
            if (a == "A" || a == "B")
                a = Path(a == "A" ? "a.bin" : "b.bin");
            else if (a == "SHEET" || a == "CLM")
                a = Path(a == "SHEET" ? "sheet.csv" : "clm.wav");
            else if (a.rfind("NEW", 0) == 0)
                a = Path("new" + a.substr(3));
            else if (a.rfind("none", 0) == 0)
                a = Path(a);
        }
        std::string err = c.Stderr;
        if (err.find("FOLDER") != std::string::npos)
            err.replace(err.find("FOLDER"), 6, folder.Path);
        const ToolResult r = RunToolTo(args, c.Where);
        EXPECT_EQ(r.Status, c.Status) << r.Err;
        if (c.Stdout != "*") {
            EXPECT_EQ(r.Out, c.Stdout);
        }
        if (err.empty()) {
            EXPECT_EQ(r.Err, "");
        } else {
            EXPECT_EQ(r.Err.substr(0, r.Err.find('\n')), err);
        }
        // A usage error names the help to read: the subcommand's.
        if (c.Status == 2 && c.Args[0] != "help" && err.find("impossible") == std::string::npos &&
            err.find("sortie standard") == std::string::npos) {
            EXPECT_EQ(r.Err.substr(r.Err.find('\n') + 1), "Aide : zandrel-tool " + c.Args[0] + " --help\n");
        }
    }
    // The spreadsheet's page, its decimals rounded to nearest.
    const tool::Samples sheetPage = SamplesIn(Path("new-sheet.bin"));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(sheetPage[static_cast<size_t>(2 * 256 + i)], i % 200 + 1) << i;
    // Nothing was written under a name that lies.
    EXPECT_FALSE(std::filesystem::exists(Path("new.mp3")));
    EXPECT_FALSE(std::filesystem::exists(Path("new.flac")));
}

// "help CMD" is "CMD --help", and "help" alone the tool's --help.
TEST_F(Conventions, HelpIsTheSubcommandsHelp)
{
    const ToolResult main = RunTool({"--help"});
    ASSERT_EQ(main.Status, 0);
    EXPECT_EQ(RunTool({"help"}).Out, main.Out);
    EXPECT_NE(main.Out.find("(ou zandrel-tool help\nSOUS-COMMANDE)"), std::string::npos) << main.Out;
    for (const char* sub :
         {"info", "compare", "export", "import", "generate", "transform", "spectrum", "morph", "plot", "render", "play"}) {
        SCOPED_TRACE(sub);
        const ToolResult own = RunTool({sub, "--help"});
        const ToolResult help = RunTool({"help", sub});
        EXPECT_EQ(help.Status, 0);
        EXPECT_EQ(help.Out, own.Out);
        EXPECT_NE(main.Out.find("\n  " + std::string(sub) + " "), std::string::npos);
    }
}

}  // namespace
