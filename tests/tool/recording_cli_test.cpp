// Cycles cut from recorded notes as users cut them: notes of known
// harmonics whose period is no whole number of samples, made into WAVs by
// sox, a vowel spoken by espeak-ng, and what is no note at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <regex>

#include "image_files.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int Rate = 44100;

// Harmonics 1…40 at 0.5/k, harmonic k at phase 0.3·k² of its sine.
double Partial(int k, double phase)
{
    return 0.5 / k * std::sin(k * phase + 0.3 * k * k);
}

struct Note {
    const char* Name;
    double VibratoCents;  // at 5 Hz
    double Decay;         // per second
};

// The cycle that starts where the fundamental rises through zero, at 256
// samples, in levels, at amplitude `gain`.
double TrueLevel(int j, double gain)
{
    double s = 0;
    for (int k = 1; k <= 40; ++k)
        s += Partial(k, 2 * Pi * j / 256 - 0.3);
    return 128 + 128 * gain * s;
}

constexpr double Peak = 0.6;

class Recording : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder / name; }

    // Two seconds of a 221.3 Hz note (199.28 samples a period), as 32-bit
    // floats that sox turns into a 16-bit WAV.
    std::string MakeNote(const Note& note)
    {
        std::vector<float> samples(2 * Rate);
        double phase = 0;
        for (size_t n = 0; n < samples.size(); ++n) {
            const double t = static_cast<double>(n) / Rate;
            double s = 0;
            for (int k = 1; k <= 40; ++k)
                s += Partial(k, phase);
            samples[n] = static_cast<float>(Peak * std::exp(-note.Decay * t) * s);
            phase += 2 * Pi * 221.3 * std::pow(2, note.VibratoCents / 1200 * std::sin(2 * Pi * 5 * t)) / Rate;
        }
        std::vector<uint8_t> bytes(samples.size() * 4);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        WriteBytes(Path("note.f32"), bytes);
        const std::string wav = Path(std::string(note.Name) + ".wav");
        const ToolResult r = RunCommand({"sox", "-t", "raw", "-r", std::to_string(Rate), "-e", "floating-point", "-b",
                                         "32", "-c", "1", Path("note.f32"), "-b", "16", wav});
        EXPECT_EQ(r.Status, 0) << r.Err;
        return wav;
    }

    TempFolder folder;
};

struct Taken {
    double Start;
    double Hz;
};

double Number(std::string text)
{
    std::replace(text.begin(), text.end(), ',', '.');
    return std::stod(text);
}

// What stderr says of each page: where its cycle was taken and its pitch.
std::vector<Taken> CyclesTold(const std::string& err)
{
    std::vector<Taken> taken;
    const std::regex line(R"(cycle \d+ pris à ([0-9,]+) s, ([0-9,]+) Hz)");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), line); it != std::sregex_iterator(); ++it)
        taken.push_back({Number((*it)[1]), Number((*it)[2])});
    return taken;
}

double PitchTold(const std::string& err)
{
    std::smatch m;
    EXPECT_TRUE(std::regex_search(err, m, std::regex(R"(hauteur ([0-9,]+) Hz)"))) << err;
    return m.empty() ? 0 : Number(m[1]);
}

TEST_F(Recording, NotesOfAPeriodBetweenSamplesGiveTheirPitchAndTheirTrueCycles)
{
    const Note notes[] = {{"steady", 0, 0}, {"vibrato", 10, 0}, {"fading", 10, 1}};
    for (const Note& note : notes) {
        SCOPED_TRACE(note.Name);
        const std::string wav = MakeNote(note);
        const ToolResult r = RunTool({"import", wav, "--cycles", "8", "-o", Path("cut.bin")});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_NEAR(1200 * std::log2(PitchTold(r.Err) / 221.3), 0, 1) << r.Err;
        EXPECT_NE(r.Err.find("la2 (A3) + 10 cents"), std::string::npos) << r.Err;
        const std::vector<Taken> taken = CyclesTold(r.Err);
        ASSERT_EQ(taken.size(), 8u) << r.Err;
        const tool::Samples samples = SamplesIn(Path("cut.bin"));
        for (int page = 0; page < 8; ++page) {
            // The note's level over the cycle, at its middle.
            const double gain = Peak * std::exp(-note.Decay * (taken[static_cast<size_t>(page)].Start + 0.5 / 221.3));
            double worst = 0;
            for (int j = 0; j < 256; ++j)
                worst = std::max(worst, std::fabs(samples[static_cast<size_t>(page * 256 + j)] - TrueLevel(j, gain)));
            EXPECT_LE(worst, 2) << "page " << page;
        }
        if (note.VibratoCents > 0) {
            // The pitch of each cycle is the pitch where it was taken.
            double low = 1e9, high = 0;
            for (const Taken& t : taken) {
                low = std::min(low, t.Hz);
                high = std::max(high, t.Hz);
            }
            EXPECT_GT(1200 * std::log2(high / low), 10) << r.Err;
            EXPECT_LT(1200 * std::log2(high / low), 21) << r.Err;
        }
    }
}

TEST_F(Recording, CyclesAreTakenWhereAsked)
{
    const std::string wav = MakeNote({"at", 0, 0});
    const ToolResult r = RunTool({"import", wav, "--at", "0.5,1.5", "--page", "6", "-o", Path("cut.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<Taken> taken = CyclesTold(r.Err);
    ASSERT_EQ(taken.size(), 2u) << r.Err;
    EXPECT_NEAR(taken[0].Start, 0.5, 0.5 / 221.3 + 1e-3);
    EXPECT_NEAR(taken[1].Start, 1.5, 0.5 / 221.3 + 1e-3);
    const tool::Samples samples = SamplesIn(Path("cut.bin"));
    for (int j = 0; j < 256; ++j) {
        EXPECT_EQ(samples[static_cast<size_t>(j)], 0);
        EXPECT_NEAR(samples[static_cast<size_t>(7 * 256 + j)], TrueLevel(j, Peak), 2) << j;
    }
    // A pitch given is taken as it is.
    const ToolResult given = RunTool({"import", wav, "--cycles", "1", "--pitch", "221,3", "-o", Path("given.bin")});
    ASSERT_EQ(given.Status, 0) << given.Err;
    EXPECT_NE(given.Err.find("hauteur 221,30 Hz, la2 (A3) + 10 cents (donnée par --pitch)"), std::string::npos)
        << given.Err;
    for (int j = 0; j < 256; ++j)
        EXPECT_NEAR(SamplesIn(Path("given.bin"))[static_cast<size_t>(j)], TrueLevel(j, Peak), 2) << j;
}

// The voice's own pitch round sample `at`: the lag of the best match
// between two periods, within a fraction of a sample.
double VoicePitch(const std::vector<int16_t>& voice, int rate, double at)
{
    const int shortest = rate / 300, longest = rate / 60;
    // Two periods either side, as the tool measures.
    const int span = static_cast<int>(2 * rate / 100.0);
    const size_t centre = static_cast<size_t>(at * rate) - static_cast<size_t>(span);
    std::vector<double> match(static_cast<size_t>(longest) + 2);
    for (int lag = shortest; lag <= longest + 1; ++lag) {
        double sum = 0, a = 0, b = 0;
        for (size_t n = centre; n < centre + static_cast<size_t>(2 * span) - static_cast<size_t>(lag); ++n) {
            sum += double(voice[n]) * voice[n + static_cast<size_t>(lag)];
            a += double(voice[n]) * voice[n];
            b += double(voice[n + static_cast<size_t>(lag)]) * voice[n + static_cast<size_t>(lag)];
        }
        match[static_cast<size_t>(lag)] = sum / std::sqrt(a * b + 1e-9);
    }
    int best = shortest;
    for (int lag = shortest; lag <= longest; ++lag) {
        if (match[static_cast<size_t>(lag)] > match[static_cast<size_t>(best)] + 1e-9)
            best = lag;
    }
    const double l = match[static_cast<size_t>(best - 1)], m = match[static_cast<size_t>(best)],
                 r = match[static_cast<size_t>(best + 1)];
    return rate / (best + 0.5 * (l - r) / (l - 2 * m + r));
}

TEST_F(Recording, ASpokenVowelGivesCyclesThatFollowTheVoice)
{
    const std::string wav = Path("vowel.wav");
    ASSERT_EQ(RunCommand({"espeak-ng", "-s", "80", "-w", wav, "[[a::::::::]]"}).Status, 0);
    const ToolResult r = RunTool({"import", wav, "--cycles", "8", "-o", Path("vowel.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<Taken> taken = CyclesTold(r.Err);
    ASSERT_EQ(taken.size(), 8u) << r.Err;
    const ToolResult raw = RunCommand({"sox", wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "-"});
    std::vector<int16_t> voice(raw.Out.size() / 2);
    std::memcpy(voice.data(), raw.Out.data(), voice.size() * 2);
    const int rate = std::stoi(RunCommand({"sox", "--i", "-r", wav}).Out);
    double low = 1e9, high = 0;
    for (const Taken& t : taken) {
        EXPECT_NEAR(1200 * std::log2(t.Hz / VoicePitch(voice, rate, t.Start)), 0, 20) << t.Start << " s\n" << r.Err;
        low = std::min(low, t.Hz);
        high = std::max(high, t.Hz);
    }
    // The voice moves, and its cycles with it.
    EXPECT_GT(1200 * std::log2(high / low), 20) << r.Err;
    // Each page starts where its fundamental rises through zero: its sine
    // at phase 0, so that the pages line up.
    const tool::Samples samples = SamplesIn(Path("vowel.bin"));
    for (int page = 0; page < 8; ++page) {
        double sine = 0, cosine = 0;
        for (int j = 0; j < 256; ++j) {
            sine += (samples[static_cast<size_t>(page * 256 + j)] - 128) * std::sin(2 * Pi * j / 256);
            cosine += (samples[static_cast<size_t>(page * 256 + j)] - 128) * std::cos(2 * Pi * j / 256);
        }
        EXPECT_NEAR(std::atan2(cosine, sine), 0, 0.05) << "page " << page;
    }
}

TEST_F(Recording, WhatIsNoNoteIsRefusedAndNothingWritten)
{
    const struct {
        const char* Name;
        std::vector<std::string> Synth;
        const char* Reason;
    } cases[] = {
        {"silence", {"trim", "0", "1"}, "silence"},
        {"noise", {"synth", "1", "whitenoise", "vol", "0.5"}, "aucune hauteur nette"},
        {"chord", {"synth", "1", "sine", "261.63", "sine", "329.63", "sine", "392", "channels", "1"},
         "pas une seule note"},
        {"glide", {"synth", "1", "sine", "200:300"}, "la hauteur varie"},
        {"stereo", {"synth", "1", "sine", "220", "sine", "330"}, "2 canaux : choisissez-en un avec --channel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string wav = Path(std::string(c.Name) + ".wav");
        std::vector<std::string> sox = {"sox", "-n", "-r", "44100", "-b", "16", wav};
        sox.insert(sox.end(), c.Synth.begin(), c.Synth.end());
        ASSERT_EQ(RunCommand(sox).Status, 0);
        const ToolResult r = RunTool({"import", wav, "--cycles", "4", "-o", Path("out.bin")});
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Err.find(wav + " : " + c.Reason), std::string::npos) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(Path("out.bin")));
    }
}

}  // namespace
