// zandrel-tool's audio work from outside, as users run it: what a call costs
// should follow what it uses, not the size of the file or of the render.
// Each row against a floor measured in the same run: sox and soxi on the
// same files, the tool's own info, its own render of a shorter sound, and
// numpy's FFT when numpy is there. CPU seconds (user + system) per call,
// medians over rounds in a shuffled order; peak RSS for the render.
//   zandrel-bench-audio <zandrel-tool> [rounds]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "call.h"
#include "report.h"

namespace {

// Lowest byte first, the order RIFF wants on any host: 44100 is 0xAC44 and becomes 44 AC 00 00.
void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

// A mono 32-bit float WAV of `frames` frames of `size` samples (a saw whose
// slope changes from frame to frame), with a `clm ` chunk when asked.
void WriteTable(const std::string& path, int frames, int size, bool clm)
{
    // 18 bytes in all: format 3 is IEEE float, then one channel, the rate, bytes a second, 4 bytes
    // a frame, 32 bits a sample and an empty extension.
    std::string fmt;
    Put16(fmt, 3);
    Put16(fmt, 1);
    Put32(fmt, 44100);
    Put32(fmt, 44100 * 4);
    Put16(fmt, 4);
    Put16(fmt, 32);
    Put16(fmt, 0);
    // Widened before the multiplication, so the product is not taken in int. The header's size
    // fields have 32 bits, enough for 7680 * 2048 * 4 = 62914560.
    const uint64_t count = static_cast<uint64_t>(frames) * static_cast<uint64_t>(size);
    std::string chunks = "fmt ";
    Put32(chunks, static_cast<uint32_t>(fmt.size()));
    chunks += fmt;
    chunks += "fact";
    Put32(chunks, 4);
    Put32(chunks, static_cast<uint32_t>(count));
    if (clm) {
        // For 2048 the text has 3 + 4 + 1 + 8 = 16 bytes. RIFF wants chunks padded to even lengths
        // and no padding is written here, so `size` must have an even number of digits.
        const std::string text = "<!>" + std::to_string(size) + " 00000000";
        chunks += "clm ";
        Put32(chunks, static_cast<uint32_t>(text.size()));
        chunks += text;
    }
    std::string head = "RIFF";
    // Counts what follows this field: WAVE, the chunks, the data chunk's 8-byte header and the
    // samples. For cycle.wav that is 4 + 38 + 8 + 8388608 = 8388658, the file's length less 8.
    Put32(head, static_cast<uint32_t>(4 + chunks.size() + 8 + count * 4));
    head += "WAVE" + chunks + "data";
    Put32(head, static_cast<uint32_t>(count * 4));
    std::ofstream out(path, std::ios::binary);
    out << head;
    // One frame's buffer serves for all, so a large file is never held whole. The exponent goes
    // from 1 to 7 and starts again: frame 7 has the shape of frame 0.
    std::vector<float> frame(static_cast<size_t>(size));
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < size; ++i)
            frame[static_cast<size_t>(i)] =
                static_cast<float>(std::pow(static_cast<double>(i) / size, 1 + f % 7) * 1.6 - 0.8);
        out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size() * 4));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <zandrel-tool> [rounds]\n", argv[0]);
        return 2;
    }
    // Made absolute because Run changes to the scratch folder before it starts a program, and a
    // relative path would no longer lead to the tool from there.
    char* toolPath = realpath(argv[1], nullptr);
    if (!toolPath) {
        std::fprintf(stderr, "no such program: %s\n", argv[1]);
        return 2;
    }
    const std::string tool = toolPath;
    std::free(toolPath);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    char pattern[] = "/dev/shm/zandrel-bench-audio-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string folder = pattern;
    // Removes the folder on each return from main below, failures included. Leaving through exit()
    // would skip this destructor and leave the files in shared memory.
    struct Cleanup {
        std::string Path;
        ~Cleanup() { std::filesystem::remove_all(Path); }
    } cleanup{folder};

    for (const int frames : {64, 256, 1024})
        WriteTable(folder + "/t" + std::to_string(frames) + ".wav", frames, 2048, true);
    // 60 MiB, past what a wave table may be; 8 MiB, one cycle of 2 Mi samples.
    WriteTable(folder + "/big.wav", 7680, 2048, false);
    WriteTable(folder + "/cycle.wav", 1, 2 << 20, false);
    // The offset is the length of the header WriteTable makes without a `clm ` chunk: 12 + 26 + 12
    // + 8 = 58. Change both together. The unnamed stream closes at the end of the statement,
    // before the script is run.
    std::ofstream(folder + "/fft.py") << "import sys, numpy\n"
                                         "d = numpy.fromfile(sys.argv[1], dtype='<f4', offset=58)\n"
                                         "numpy.fft.rfft(d.astype(numpy.float64))\n";
    // Debian's own Python, where numpy comes from Debian.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const bool numpy = std::system((python + " -c 'import numpy' >/dev/null 2>&1").c_str()) == 0;

    struct Call {
        Command Line;
        int Expected = 0;
    };
    // The names are keys for the figures below and must match to the letter: operator[] adds an
    // empty entry for an unknown name instead of failing. Sox's 16384 samples are 8 frames of
    // 2048. The file that is too big must end with status 2, or the run stops.
    std::map<std::string, Call> calls = {
        {"import 8 of 64", {{tool, "import", "t64.wav", "--frames", "0-7", "-o", "o.bin"}}},
        {"import 8 of 256", {{tool, "import", "t256.wav", "--frames", "0-7", "-o", "o.bin"}}},
        {"import 8 of 1024", {{tool, "import", "t1024.wav", "--frames", "0-7", "-o", "o.bin"}}},
        {"sox 8 of 1024", {{"sox", "t1024.wav", "o.wav", "trim", "0s", "16384s", "rate", "5512"}}},
        {"import too big", {{tool, "import", "big.wav", "-o", "o.bin"}, 2}},
        {"soxi", {{"soxi", "big.wav"}}},
        {"import one cycle", {{tool, "import", "cycle.wav", "-o", "o.bin"}}},
        {"info", {{tool, "info", "image.bin"}}},
        {"spectrum", {{tool, "spectrum", "image.bin", "--page", "0"}}},
        {"morph", {{tool, "morph", "image.bin", "--from-page", "0", "--to-page", "7", "-o", "m.bin"}}},
    };
    if (numpy)
        calls["numpy fft"] = {{python, "fft.py", "cycle.wav"}};
    // In this order, as the second command starts from the image the first one wrote.
    const Command setup[] = {
        {tool, "generate", "-o", "image.bin", "--page", "0", "--shape", "sine"},
        {tool, "generate", "-o", "image.bin", "--from", "image.bin", "--page", "7", "--shape", "square"},
    };
    for (const Command& c : setup) {
        if (!Run(c, folder)) {
            std::fprintf(stderr, "failed: %s\n", Describe(c).c_str());
            return 2;
        }
    }

    std::vector<std::string> order;
    for (const auto& [name, call] : calls)
        order.push_back(name);
    std::mt19937 random(54321);
    std::map<std::string, std::vector<double>> cpu;
    // Taken within a round, so a machine that slows down for a while weighs on both sides. A row's
    // ratio is the median of these and may differ from the quotient of the two medians beside it.
    std::map<std::string, std::vector<double>> ratios;
    const auto ratio = [&](const std::string& name, const std::string& a, const std::string& b,
                           std::map<std::string, double>& round) { ratios[name].push_back(round[a] / round[b]); };
    // Round -1 is run but not recorded: 7 rounds make 8 passes over the calls.
    for (int round = -1; round < rounds; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        std::map<std::string, double> seconds;
        for (const std::string& name : order) {
            const Call& call = calls.at(name);
            const std::optional<Usage> u = Run(call.Line, folder, call.Expected);
            if (!u) {
                std::fprintf(stderr, "failed: %s\n", Describe(call.Line).c_str());
                return 2;
            }
            seconds[name] = u->Cpu;
        }
        if (round < 0)
            continue;  // the caches filled
        for (const auto& [name, s] : seconds)
            cpu[name].push_back(s);
        ratio("1024 / 64", "import 8 of 1024", "import 8 of 64", seconds);
        ratio("256 / 64", "import 8 of 256", "import 8 of 64", seconds);
        ratio("1024 / sox", "import 8 of 1024", "sox 8 of 1024", seconds);
        ratio("too big / soxi", "import too big", "soxi", seconds);
        ratio("spectrum / info", "spectrum", "info", seconds);
        ratio("morph / info", "morph", "info", seconds);
        if (numpy)
            ratio("cycle / numpy", "import one cycle", "numpy fft", seconds);
        std::fprintf(stderr, "audio round %2d:", round);
        for (const auto& [name, s] : seconds)
            std::fprintf(stderr, " %s %.2f ms,", name.c_str(), s * 1e3);
        std::fprintf(stderr, "\n");
    }
    const auto median = [&](const std::string& name) { return Duration(Median(cpu[name])); };
    // &= evaluates its right side even once met is false, so a missed goal does not keep the later
    // rows from being printed, as && would.
    bool met = true;
    met &= PrintRow("import 8 frames of 1024 vs of 64, CPU", median("import 8 of 1024"), median("import 8 of 64"),
                    Median(ratios["1024 / 64"]), 1.3);
    met &= PrintRow("import 8 frames of 256 vs of 64, CPU", median("import 8 of 256"), median("import 8 of 64"),
                    Median(ratios["256 / 64"]), 1.3);
    met &= PrintRow("import 8 frames of 1024 vs sox, CPU", median("import 8 of 1024"), median("sox 8 of 1024"),
                    Median(ratios["1024 / sox"]), 3.0);
    met &= PrintRow("import of a 60 MiB file refused vs soxi, CPU", median("import too big"), median("soxi"),
                    Median(ratios["too big / soxi"]), 2.0);
    met &= PrintRow("spectrum vs info, CPU", median("spectrum"), median("info"), Median(ratios["spectrum / info"]),
                    1.5);
    met &= PrintRow("linear morph vs info, CPU", median("morph"), median("info"), Median(ratios["morph / info"]), 1.5);
    if (numpy)
        met &= PrintRow("import one 2 Mi cycle vs numpy's FFT, CPU", median("import one cycle"), median("numpy fft"),
                        Median(ratios["cycle / numpy"]), 3.0);
    else
        std::printf("(numpy missing: the one-cycle import's row is left out)\n");

    // Render: the peak memory of a minute against four seconds.
    std::vector<double> rss4, rss60;
    for (int round = 0; round < 3; ++round) {
        for (const auto& [seconds, into] : {std::pair{"4", &rss4}, std::pair{"60", &rss60}}) {
            // At 4 bytes a sample, 60 s are 46080000 bytes a channel and 4 s are 3072000, so a
            // render that held the whole sound would show in the peak.
            const Command render = {tool, "render", "image.bin", "--page", "7", "--freq", "440", "--seconds", seconds,
                                    "--bits", "32f", "--rate", "192000", "-o", "r.wav"};
            const std::optional<Usage> u = Run(render, folder);
            if (!u) {
                std::fprintf(stderr, "failed: %s\n", Describe(render).c_str());
                return 2;
            }
            into->push_back(u->PeakRss);
        }
    }
    met &= PrintRow("render 60 s vs 4 s (192 kHz, 32f), peak RSS", Mebibytes(Median(rss60)), Mebibytes(Median(rss4)),
                    Median(rss60) / Median(rss4), 1.5);
    // 1 means a goal was missed; 2, returned above, that the run could not be completed.
    return met ? 0 : 1;
}
