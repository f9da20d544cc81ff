// zandrel-tool's CPU per call, timed as whole processes (start-up included,
// as users run it), against srec_cat doing the closest conversion and
// against a C program that reads 2 KB and writes 2 KB. Each round runs every
// command a few times in a shuffled order; the ratios are medians of the
// rounds' ratios. The files are on a tmpfs, so that no disk wait is in.
//   zandrel-bench-tool <zandrel-tool> <copy2k> [rounds] [label]
// A label ("before") names another build of the tool in the rows' metrics.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "call.h"
#include "report.h"

namespace {

constexpr int CallsPerRound = 5;

// The work folder, removed with what the calls wrote in it.
struct TFolder {
    std::string Path;
    ~TFolder()
    {
        for (const char* file : {"image.bin", "image.hex", "out.hex", "out.bin", "gen.bin", "out.png", "srec.hex",
                                 "srec.bin", "srec-gen.bin", "copy.bin"})
            unlink((Path + "/" + file).c_str());
        if (rmdir(Path.c_str()) != 0)
            std::fprintf(stderr, "%s left behind\n", Path.c_str());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <zandrel-tool> <copy2k> [rounds] [label]\n", argv[0]);
        return 2;
    }
    // Absolute, as the calls run in the work folder.
    char* toolPath = realpath(argv[1], nullptr);
    char* copyPath = realpath(argv[2], nullptr);
    if (!toolPath || !copyPath) {
        std::fprintf(stderr, "no such program: %s\n", toolPath ? argv[2] : argv[1]);
        return 2;
    }
    const std::string tool = toolPath, copy = copyPath;
    std::free(toolPath);
    std::free(copyPath);
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 15;
    const std::string named = argc > 4 ? std::string("zandrel-tool (") + argv[4] + ") " : "zandrel-tool ";
    char pattern[] = "/dev/shm/zandrel-bench-tool-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 2;
    }
    const TFolder work{pattern};
    const std::string& folder = work.Path;

    // Each tool call and its closest srec_cat conversion; "hex" is the
    // image in Intel HEX, made once by the first.
    const std::map<std::string, Command> commands = {
        {"info", {tool, "info", "image.bin"}},
        {"export", {tool, "export", "image.bin", "-o", "out.hex"}},
        {"import", {tool, "import", "image.hex", "-o", "out.bin"}},
        {"generate", {tool, "generate", "-o", "gen.bin", "--page", "0", "--shape", "sine"}},
        {"plot", {tool, "plot", "image.bin", "-o", "out.png"}},
        {"srec_cat info", {"srec_cat", "image.bin", "-binary", "-crc32-l-e", "0x800", "-crop", "0x800", "0x804", "-o",
                           "-", "-hex-dump"}},
        {"srec_cat export", {"srec_cat", "image.bin", "-binary", "-o", "srec.hex", "-intel"}},
        {"srec_cat import", {"srec_cat", "image.hex", "-intel", "-o", "srec.bin", "-binary"}},
        {"srec_cat generate", {"srec_cat", "-generate", "0", "0x800", "-constant", "0x80", "-o", "srec-gen.bin",
                               "-binary"}},
        {"copy", {copy, "image.bin", "copy.bin"}},
    };
    const Command setup[] = {
        {tool, "generate", "-o", "image.bin", "--page", "0", "--shape", "sine"},
        {tool, "export", "image.bin", "-o", "image.hex"},
    };
    for (const Command& c : setup) {
        if (!Run(c, folder)) {
            std::fprintf(stderr, "failed: %s\n", Describe(c).c_str());
            return 2;
        }
    }

    std::vector<std::string> order;
    for (const auto& [name, command] : commands)
        order.push_back(name);
    std::mt19937 random(12345);
    std::map<std::string, std::vector<double>> perCall;  // seconds per call, by round
    std::map<std::string, std::vector<double>> ratios;
    const char* subcommands[] = {"info", "export", "import", "generate", "plot"};
    // A first round fills the caches and is not counted.
    for (int round = -1; round < rounds; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        std::map<std::string, double> cpu;
        for (int call = 0; call < CallsPerRound; ++call) {
            for (const std::string& name : order) {
                const std::optional<Usage> s = Run(commands.at(name), folder);
                if (!s) {
                    std::fprintf(stderr, "failed: %s\n", Describe(commands.at(name)).c_str());
                    return 2;
                }
                cpu[name] += s->Cpu / CallsPerRound;
            }
        }
        if (round < 0)
            continue;
        for (const auto& [name, seconds] : cpu)
            perCall[name].push_back(seconds);
        for (const std::string sub : subcommands) {
            const std::string srec = sub == "plot" ? "srec_cat export" : "srec_cat " + sub;
            ratios[sub + " / srec"].push_back(cpu[sub] / cpu[srec]);
            ratios[sub + " / copy"].push_back(cpu[sub] / cpu["copy"]);
        }
        std::fprintf(stderr, "tool round %2d:", round);
        for (const auto& [name, seconds] : cpu)
            std::fprintf(stderr, " %s %.2f ms,", name.c_str(), seconds * 1e3);
        std::fprintf(stderr, "\n");
    }

    const auto median = [&](const std::string& name) { return Duration(Median(perCall[name])); };
    bool met = true;
    for (const std::string sub : subcommands) {
        const std::string srec = sub == "plot" ? "srec_cat export" : "srec_cat " + sub;
        met &= PrintRow(named + sub + " vs srec_cat, CPU per call", median(sub), median(srec),
                        Median(ratios[sub + " / srec"]), sub == "plot" ? 3.0 : 1.5);
        if (sub != "plot")
            met &= PrintRow(named + sub + " vs a 2 KB C copy, CPU", median(sub), median("copy"),
                            Median(ratios[sub + " / copy"]), 2.5);
    }
    return met ? 0 : 1;
}
