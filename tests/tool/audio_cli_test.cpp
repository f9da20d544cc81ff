// The audio subcommands as users run them, with sox on the other side:
// sox writes the WAVs imported and reads the WAVs written.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <random>
#include <regex>

#include "audio/audio.h"
#include "audio/fftw.h"
#include "harmonics/fft.h"
#include "image/image.h"
#include "image_files.h"
#include "run_tool.h"
#include "temp_folder.h"
#include "wav_bytes.h"

namespace {

// Built from a range, so zero bytes inside a WAV do not end the string; the same holds for Bytes,
// the way back.
std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Levels as sox reads them from any WAV: 32-bit signed, a level at the top
// 8 bits, as every depth holds it.
std::vector<int32_t> SoxSamples(const std::string& path)
{
    // -D turns off dithering, which would add noise to the levels. The raw samples go to standard
    // output, in the machine's own byte order, so they can be copied straight into integers.
    const ToolResult r = RunCommand({"sox", "-D", path, "-t", "raw", "-e", "signed-integer", "-b", "32", "-"});
    // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value. On failure the callers still get whatever was read.
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Rounds down to whole samples; tests that depend on the length check it themselves.
    std::vector<int32_t> out(r.Out.size() / 4);
    std::memcpy(out.data(), r.Out.data(), out.size() * 4);
    return out;
}

std::vector<uint8_t> RandomLevels(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> levels(count);
    for (uint8_t& l : levels)
        l = static_cast<uint8_t>(random());
    return levels;
}

// googletest builds a new fixture for each test, so each works in a folder object of its own and
// file names can be reused between tests.
class AudioCli : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder / name; }

    // A WAV that sox makes of `levels` (8-bit unsigned raw) with `options`
    // for the output (depth, encoding, channels).
    std::string SoxWav(const std::string& name, const std::vector<uint8_t>& levels, std::vector<std::string> options,
                       int channels = 1)
    {
        // A raw file has no header, so rate, encoding, depth and channels must all be given to sox
        // before its name.
        WriteBytes(Path(name + ".raw"), levels);
        std::vector<std::string> args = {"sox", "-D", "-t", "raw", "-r", "44100", "-e", "unsigned-integer", "-b", "8",
                                         "-c", std::to_string(channels), Path(name + ".raw")};
        // sox applies format options to the file named after them: these must come after the raw
        // input and before the output, or they would describe the input.
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(Path(name));
        const ToolResult r = RunCommand(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        // Some tests compare the list of files in the folder; the intermediate file must not stay.
        std::filesystem::remove(Path(name + ".raw"));
        return Path(name);
    }

    TempFolder folder;
};

TEST_F(AudioCli, SoxWavesOfEveryDepthGiveTheirLevelsExactly)
{
    // 2048 levels are eight frames of 256, one for each page. No frame has to be resized, so the
    // levels can be compared exactly.
    const std::vector<uint8_t> levels = RandomLevels(2048, 3);
    const std::vector<std::vector<std::string>> depths = {
        {"-e", "unsigned-integer", "-b", "8"},
        {"-e", "signed-integer", "-b", "16"},
        {"-e", "signed-integer", "-b", "24"},
        {"-e", "signed-integer", "-b", "32"},
        {"-e", "floating-point", "-b", "32"},
        {"-e", "floating-point", "-b", "64"},
    };
    for (const auto& depth : depths) {
        // Elements 1 and 3 of a row are the encoding and the number of bits.
        SCOPED_TRACE(depth[1] + " " + depth[3]);
        const std::string wav = SoxWav("table.wav", levels, depth);
        const ToolResult r = RunTool({"import", wav, "--frame-size", "256", "-o", Path("out.bin")});
        ASSERT_EQ(r.Status, 0) << r.Err;
        // A warning would leave the status at 0, so the silence is checked apart.
        EXPECT_EQ(r.Err, "");
        const tool::Samples samples = SamplesIn(Path("out.bin"));
        EXPECT_TRUE(std::equal(levels.begin(), levels.end(), samples.begin()));
    }
    // AIFF too, and one channel of a stereo file.
    const std::string aiff = SoxWav("table.aiff", levels, {"-e", "signed-integer", "-b", "16"});
    ToolResult r = RunTool({"import", aiff, "--frame-size", "256", "-o", Path("aiff.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // out.bin still holds the import of the last depth in the loop, which was found equal to the
    // levels.
    EXPECT_EQ(SamplesIn(Path("aiff.bin")), SamplesIn(Path("out.bin")));
    std::vector<uint8_t> interleaved;
    for (const uint8_t l : levels) {
        // The left channel holds the mirrored level. 255 - l never equals l, since 255 is odd, so
        // reading the wrong channel, or a mix of both, could not pass.
        interleaved.push_back(static_cast<uint8_t>(255 - l));
        interleaved.push_back(l);
    }
    // The 4096 interleaved bytes are 2048 samples per channel. The option counts channels from 1,
    // so 2 is the right one.
    const std::string stereo = SoxWav("stereo.wav", interleaved, {"-e", "signed-integer", "-b", "16"}, 2);
    r = RunTool({"import", stereo, "--channel", "2", "--frame-size", "256", "-o", Path("right.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(SamplesIn(Path("right.bin")), SamplesIn(Path("out.bin")));
}

TEST_F(AudioCli, SoxReadsTheLevelsOfEveryDepthWritten)
{
    const std::vector<uint8_t> levels = RandomLevels(2048, 4);
    tool::Samples samples;
    std::copy(levels.begin(), levels.end(), samples.begin());
    WriteSamples(Path("image.bin"), samples);
    for (const char* bits : {"8", "16", "24", "32f"}) {
        SCOPED_TRACE(bits);
        const ToolResult r = RunTool({"export", Path("image.bin"), "--format", "wav", "--bits", bits, "-o", Path("out.wav")});
        ASSERT_EQ(r.Status, 0) << r.Err;
        const std::vector<int32_t> read = SoxSamples(Path("out.wav"));
        ASSERT_EQ(read.size(), 2048u);
        // Level 128 is silence. Level 0 gives -128 * 2^24, the lowest 32-bit value, and level 255
        // gives 127 * 2^24; the lower 24 bits must be zero at each depth, so nothing was rounded
        // or dithered.
        for (size_t i = 0; i < 2048; ++i)
            ASSERT_EQ(read[i], (levels[i] - 128) * (1 << 24)) << i;
        // No --rate was given: 44100 is what export writes by default.
        const ToolResult info = RunCommand({"sox", "--i", "-r", Path("out.wav")});
        EXPECT_EQ(info.Out, "44100\n");
        // Read as the WAV rules ask: not a warning.
        EXPECT_EQ(RunCommand({"sox", "--i", Path("out.wav")}).Err, "");
        // The frame size is told as wavetable synthesizers read it.
        const std::string wav = Text(ReadBytes(Path("out.wav")));
        EXPECT_EQ(tool::RiffChunk(wav, "clm "), "<!>256 00000000");
    }
    // Pages 2 to 3 of a period of 64, resampled to 2048 per frame, at 48 kHz.
    ToolResult r = RunTool({"export", Path("image.bin"), "-o", Path("big.wav"), "--pages", "2-3", "--period", "64",
                            "--frame-size", "2048", "--bits", "16", "--rate", "48000"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // Two pages, each one frame of 2048. The period is 64 samples, so each is stretched 32 times,
    // and the clm chunk tells the new size, not that of the page.
    EXPECT_EQ(SoxSamples(Path("big.wav")).size(), 4096u);
    EXPECT_EQ(tool::RiffChunk(Text(ReadBytes(Path("big.wav"))), "clm "), "<!>2048 00000000");
    EXPECT_EQ(RunCommand({"sox", "--i", "-r", Path("big.wav")}).Out, "48000\n");
    EXPECT_EQ(RunCommand({"sox", "--i", Path("big.wav")}).Err, "");
    // And back: the same two periods, at their own place.
    r = RunTool({"import", Path("big.wav"), "--period", "64", "--page", "2", "--from", Path("image.bin"), "-o",
                 Path("back.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const tool::Samples back = SamplesIn(Path("back.bin"));
    for (size_t i = 0; i < 2048; ++i) {
        const size_t page = i / 256;
        // A period of 64 sits in the last 64 samples of its page, 192 to 255. Everything before
        // it, and the six other pages, must come unchanged from the image given with --from.
        if (page < 2 || page > 3 || i % 256 < 192)
            ASSERT_EQ(back[i], samples[i]) << i;
        else
            ASSERT_NEAR(back[i], samples[i], 64) << i;  // what 64 samples carry of random levels
    }
}

// A wavetable file made byte by byte: its `clm ` chunk gives the frames.
TEST_F(AudioCli, TheFrameSizeOfAClmChunk)
{
    // Frame f is a ramp from 0 to 255 that starts at level 40 * f and wraps round. (level - 128) *
    // 256 puts the level in the top byte, so it comes back exactly: sample 0 of frame 1 is (40 -
    // 128) * 256 = -22528, level 40.
    std::vector<int16_t> data;
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < 256; ++i)
            data.push_back(static_cast<int16_t>(((i + 40 * f) % 256 - 128) * 256));
    }
    // The size is followed by more text, which the import must accept and pass over.
    const std::string extra = RiffChunkBytes("clm ", "<!>256 10000000 wavetable");
    WriteBytes(Path("table.wav"), Bytes(Pcm16Wav(data, 1, 44100, extra)));
    ToolResult r = RunTool({"import", Path("table.wav"), "--page", "5", "-o", Path("out.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const tool::Samples samples = SamplesIn(Path("out.bin"));
    for (size_t i = 0; i < 2048; ++i) {
        const int page = static_cast<int>(i / 256);
        // Frames 0, 1 and 2 land on pages 5, 6 and 7. Sample 6 * 256 + 250 is in page 6, so (250 +
        // 40) % 256 = 34 is expected. Without --from the pages before 5 are zero.
        const int expected = page < 5 ? 0 : static_cast<int>((i % 256 + 40 * static_cast<size_t>(page - 5)) % 256);
        ASSERT_EQ(samples[i], expected) << i;
    }
    // A frame size asked for wins over the file's, and the user is told:
    // here the whole file is one frame, for page 5 alone.
    r = RunTool({"import", Path("table.wav"), "--page", "5", "--frame-size", "768", "--resize", "linear", "-o",
                 Path("again.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The import succeeds, but the whole text is compared: this one warning and nothing else.
    EXPECT_EQ(r.Err, "zandrel-tool: attention : " + Path("table.wav") +
                         " annonce des trames de 256 échantillons (bloc clm) : --frame-size 768 l'emporte\n");
    const tool::Samples again = SamplesIn(Path("again.bin"));
    // Three ramps squeezed into one page cannot equal the first ramp, which shows that the option
    // was used and not the chunk.
    EXPECT_NE(std::vector<uint8_t>(again.begin() + 5 * 256, again.begin() + 6 * 256),
              std::vector<uint8_t>(samples.begin() + 5 * 256, samples.begin() + 6 * 256));
    // 512 zeros are the whole of pages 6 and 7: a second or third frame would have written there.
    EXPECT_EQ(std::count(again.begin() + 6 * 256, again.end(), 0), 512);
    // One page exported alone is one frame.
    r = RunTool({"export", Path("out.bin"), "--page", "6", "--bits", "16", "-o", Path("page.wav")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<int32_t> page = SoxSamples(Path("page.wav"));
    ASSERT_EQ(page.size(), 256u);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(page[i], (samples[6 * 256 + i] - 128) * (1 << 24)) << i;
}

TEST_F(AudioCli, FramesOfABankLandOnPagesExactly)
{
    // 64 frames of 256 16-bit samples, no tag: frame f starts at level f.
    std::vector<uint8_t> levels(64 * 256);
    // Sample j of frame f is (f + 3 * j) % 256; sample 10 of frame 8 is 38. Any two of the 64
    // frames differ at every sample, so a wrong frame cannot pass for the right one.
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = static_cast<uint8_t>((i / 256 + i % 256 * 3) % 256);
    const std::string bank = SoxWav("bank.wav", levels, {"-e", "signed-integer", "-b", "16"});
    ToolResult r = RunTool({"import", bank, "--frame-size", "256", "--frames", "8-15", "-o", Path("out.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    tool::Samples samples = SamplesIn(Path("out.bin"));
    // Both ends of the range 8-15 count: eight frames, which fill pages 0 to 7.
    EXPECT_TRUE(std::equal(levels.begin() + 8 * 256, levels.begin() + 16 * 256, samples.begin()));
    // A list in any order, from a page on, over pages of an image kept.
    r = RunTool({"import", bank, "--frame-size", "256", "--frames", "63,0,9", "--page", "5", "--from", Path("out.bin"),
                 "-o", Path("mix.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const tool::Samples mix = SamplesIn(Path("mix.bin"));
    // Pages 0 to 4 are those of the image given with --from. Frames 63, 0 and 9 then take pages 5,
    // 6 and 7 in the order of the list, not sorted.
    EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + 5 * 256, mix.begin()));
    EXPECT_TRUE(std::equal(levels.begin() + 63 * 256, levels.begin() + 64 * 256, mix.begin() + 5 * 256));
    EXPECT_TRUE(std::equal(levels.begin(), levels.begin() + 256, mix.begin() + 6 * 256));
    EXPECT_TRUE(std::equal(levels.begin() + 9 * 256, levels.begin() + 10 * 256, mix.begin() + 7 * 256));
}

// A 2048-sample cycle of a sine and a harmonic that 256 samples cannot
// carry comes in as the sine alone, and the cut is told.
TEST_F(AudioCli, BandLimitingTheCycleOfAWavetable)
{
    std::vector<int16_t> data(2048);
    for (size_t n = 0; n < data.size(); ++n) {
        const double t = static_cast<double>(n) / 2048;
        // The amplitudes add up to 0.9, so the sum stays within 16 bits. Harmonic 200 is above
        // 127, the highest that lies below half of 256 samples. The warning's figure follows from
        // the amplitudes: 20 * log10(0.2 / 0.7) = -10.9 dB.
        data[n] = static_cast<int16_t>(std::lround(32767 * (0.7 * std::sin(2 * std::numbers::pi * t) +
                                                            0.2 * std::sin(2 * std::numbers::pi * 200 * t))));
    }
    WriteBytes(Path("cycle.wav"), Bytes(Pcm16Wav(data)));
    // With neither a clm chunk nor --frame-size, the whole file is one frame.
    ToolResult r = RunTool({"import", Path("cycle.wav"), "-o", Path("out.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "zandrel-tool: attention : " + Path("cycle.wav") +
                                    ", trame 0 : harmoniques 128 et au-delà coupées, à -10,9 dB du fondamental "
                                    "(100,0 % de l'énergie au-dessus du fondamental)\n"))
        << r.Err;
    tool::Samples samples = SamplesIn(Path("out.bin"));
    for (size_t k = 0; k < 256; ++k) {
        // The expected level of the sine alone. The factor 32767 / 32768 is there because the
        // samples were scaled by 32767 but full scale reads as 32768.
        const double sine = 128 + 128 * 0.7 * 32767 / 32768 * std::sin(2 * std::numbers::pi * static_cast<double>(k) / 256);
        ASSERT_NEAR(samples[k], sine, 1) << k;
    }
    for (size_t i = 256; i < 2048; ++i)
        ASSERT_EQ(samples[i], 0);
    // Several files: one cycle each, in order; 64 samples from --period.
    const std::vector<int16_t> square = {16384, 16384, -16384, -16384};
    // Half scale is 64 levels, so the square's two values are 128 + 64 = 192 and 128 - 64 = 64.
    WriteBytes(Path("square.wav"), Bytes(Pcm16Wav(square)));
    r = RunTool({"import", Path("square.wav"), Path("cycle.wav"), Path("square.wav"), "--page", "1", "--period", "64",
                 "--resize", "linear", "-o", Path("three.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    samples = SamplesIn(Path("three.bin"));
    // Four source samples become 64, sixteen apart, from sample 192 of the page. Offset 8 lies
    // between two equal samples, still 192; offset 24 is halfway from 192 down to 64, which is
    // 128; offset 32 is the third source sample, 64.
    EXPECT_EQ(samples[256 + 192], 192);
    EXPECT_EQ(samples[256 + 192 + 8], 192);
    EXPECT_EQ(samples[256 + 192 + 24], 128);
    EXPECT_EQ(samples[3 * 256 + 192 + 32], 64);
    // The cycle file goes from 2048 samples to 64, a step of 32, so offset 16 falls exactly on
    // source sample 512 and needs no interpolation.
    EXPECT_EQ(samples[2 * 256 + 192 + 16], tool::LevelOfSample(data[512] / 32768.0));
}

TEST_F(AudioCli, ImportCountsWhatItClipsAndTakesAGainOrANormalization)
{
    // A full-scale square fitted to 16 samples rings past both ends.
    std::vector<uint8_t> square(2048);
    // One cycle over the whole file, at the highest level and then at the lowest, so any overshoot
    // leaves the range.
    for (size_t n = 0; n < square.size(); ++n)
        square[n] = n < 1024 ? 255 : 0;
    const std::string wav = SoxWav("square.wav", square, {"-b", "16"});
    ToolResult r = RunTool({"import", wav, "--period", "16", "-o", Path("out.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::smatch clipped;
    // The match holds iterators into r.Err, so the count must be read before r is assigned again.
    ASSERT_TRUE(std::regex_search(r.Err, clipped, std::regex(R"(attention : (\d+) échantillons écrêtés \(hors de 0…255\))")))
        << r.Err;
    // At least one sample past each end; the exact number is left open.
    EXPECT_GE(std::stoi(clipped[1]), 2);
    // Normalized, its peaks are at the ends of the levels, nothing clipped.
    r = RunTool({"import", wav, "--period", "16", "--normalize", "-o", Path("norm.bin")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_FALSE(Contains(r.Err, "écrêté")) << r.Err;
    const tool::Samples norm = SamplesIn(Path("norm.bin"));
    // A period of 16 takes the last 16 samples of the page, 240 to 255.
    const auto [low, high] = std::minmax_element(norm.begin() + 240, norm.begin() + 256);
    // One end is enough: there are 128 levels below the middle and 127 above, and the larger peak
    // sets the gain.
    EXPECT_TRUE(*low == 0 || *high == 255) << int(*low) << " " << int(*high);
    // 6 dB down from there: half the swing round the middle level.
    r = RunTool({"import", wav, "--period", "16", "--normalize", "--gain", "-6,0206", "-o", Path("half.bin")});
    // -6.0206 dB is a factor of 0.5, written here with a decimal comma. A sample at 255 should
    // come to 128 + 63.5, so 191 and 192 both pass.
    ASSERT_EQ(r.Status, 0) << r.Err;
    const tool::Samples half = SamplesIn(Path("half.bin"));
    for (size_t n = 240; n < 256; ++n)
        EXPECT_NEAR(half[n] - 128, (norm[n] - 128) / 2.0, 1) << n;
}

// The test's own spectra of a second of sound are FFTW's, as the module's.
struct WithFftw {
    // The choice of transforms is shared by the whole process. The destructor sets the plain ones
    // again, whatever was in use before, also when an assertion leaves the test early.
    WithFftw() { tool::UseFftw(); }
    ~WithFftw() { tool::fft::UseTransforms(tool::fft::PlainTransforms()); }
    // A copy would switch the transforms back when it is destroyed, while the first object is
    // still meant to hold them.
    WithFftw(const WithFftw&) = delete;
    WithFftw& operator=(const WithFftw&) = delete;
};

// Floats as sox reads them from any WAV.
std::vector<double> SoxFloats(const std::string& path)
{
    const ToolResult r = RunCommand({"sox", "-D", path, "-t", "raw", "-e", "floating-point", "-b", "32", "-"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // Copied as floats first, since the bytes are 32-bit values, and widened to double for the
    // transforms.
    std::vector<float> floats(r.Out.size() / 4);
    std::memcpy(floats.data(), r.Out.data(), floats.size() * 4);
    return std::vector<double>(floats.begin(), floats.end());
}

TEST_F(AudioCli, RenderIsExactlyTheHeldPeriodsHarmonicsBelowHalfTheRate)
{
    // Must live through the whole test: the transforms of the period and of the 48000 samples both
    // come after it.
    const WithFftw fftw;
    // A 256-step saw at 3100 Hz: harmonics 1…7 lie below 24 kHz, and the
    // steps' images above it would fold back as inharmonic tones. At half
    // scale, so that its ringing stays within what sox reads.
    tool::Samples samples{};
    // j / 2 is an integer division, so the saw climbs one level every two samples, from 64 to 191.
    for (size_t j = 0; j < 256; ++j)
        samples[j] = static_cast<uint8_t>(64 + j / 2);
    WriteSamples(Path("saw.bin"), samples);
    std::vector<double> period(256);
    for (size_t j = 0; j < 256; ++j)
        period[j] = (static_cast<double>(samples[j]) - 128) / 128;
    // The spectrum of the 256 values themselves, before they are held as steps; the loop below
    // adds the effect of holding.
    const std::vector<double> steps = tool::fft::Amplitudes(tool::fft::Analyse(period));
    const struct {
        const char* Bits;
        // A floor of 0 marks the integer depths, where the rounding error sets the limit instead.
        double Floor;  // of the inharmonic power, against the fundamental's
    } depths[] = {{"32f", 1e-10}, {"16", 0}, {"24", 0}};
    for (const auto& depth : depths) {
        SCOPED_TRACE(depth.Bits);
        const ToolResult r = RunTool({"render", Path("saw.bin"), "--page", "0", "--freq", "3100", "--seconds", "1",
                                      "--bits", depth.Bits, "-o", Path("saw.wav")});
        ASSERT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(RunCommand({"sox", "--i", Path("saw.wav")}).Err, "");
        const std::vector<double> sound = SoxFloats(Path("saw.wav"));
        ASSERT_EQ(sound.size(), 48000u);
        // One second: bin m is m Hz.
        const std::vector<double> heard = tool::fft::Amplitudes(tool::fft::Analyse(sound));
        double inharmonic = 0;
        for (size_t m = 1; m < heard.size(); ++m) {
            // 3100 whole periods fit in the second, so each harmonic falls into one bin and none
            // leaks into its neighbours. Whatever is in the other bins is therefore inharmonic.
            if (m % 3100 != 0) {
                // A sine of amplitude a has the power a² / 2.
                inharmonic += heard[m] * heard[m] / 2;
                continue;
            }
            const size_t k = m / 3100;
            // Holding each value for 1/256 of the period weakens harmonic k by sin(x) / x. For k =
            // 7, x is about 0.086 and the factor about 0.9988.
            const double x = std::numbers::pi * static_cast<double>(k) / 256;
            EXPECT_NEAR(20 * std::log10(heard[m] / (steps[k] * std::sin(x) / x)), 0, 0.1) << "harmonic " << k;
        }
        const double fundamental = heard[3100] * heard[3100] / 2;
        // The rounding of an integer depth is all there is besides: the
        // power of a uniform quantiser's error, q²/12.
        const double step = depth.Floor > 0 ? 0 : std::ldexp(1.0, -std::stoi(depth.Bits) + 1);
        // At 16 bits the step is 2^-15, its error power about 7.8e-11, and the limit 1.5 times
        // that. For 32f the step is 0, so the floor against the fundamental decides alone.
        EXPECT_LE(inharmonic, std::max(depth.Floor * fundamental, 1.5 * step * step / 12));
        // The sum above bounds the total; here each single tone must also be 100 dB down. An empty
        // bin gives minus infinity, which passes.
        if (depth.Floor > 0) {
            for (size_t m = 1; m < heard.size(); ++m) {
                if (m % 3100 != 0) {
                    ASSERT_LE(20 * std::log10(heard[m] / heard[3100]), -100) << m << " Hz";
                }
            }
        }
    }
}

TEST_F(AudioCli, RenderFiltersAsTheBoardsOutputDoes)
{
    const WithFftw fftw;
    tool::Samples samples{};
    for (size_t j = 0; j < 256; ++j)
        samples[j] = static_cast<uint8_t>(64 + j / 2);
    WriteSamples(Path("saw.bin"), samples);
    // Renders the saw anew with the extra options and returns the amplitude of harmonic k. At 1000
    // Hz for one second, that harmonic is in bin k * 1000.
    const auto harmonic = [&](const std::vector<std::string>& extra, size_t k) {
        std::vector<std::string> args = {"render", Path("saw.bin"), "--page", "0", "--freq", "1000", "--seconds", "1",
                                         "--bits", "32f", "-o", Path("f.wav")};
        args.insert(args.end(), extra.begin(), extra.end());
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        return tool::fft::Amplitudes(tool::fft::Analyse(SoxFloats(Path("f.wav"))))[k * 1000];
    };
    // A second-order Butterworth: 3 dB down at its cut-off, 12 dB an octave
    // beyond.
    EXPECT_NEAR(20 * std::log10(harmonic({"--filter", "4000"}, 4) / harmonic({}, 4)), -3.01, 0.05);
    // Dividing by the unfiltered render cancels the harmonic's own strength. 16 kHz is four times
    // the cut-off, where a Butterworth of this order loses 10 * log10(1 + 4^4) = 24.1 dB.
    EXPECT_NEAR(20 * std::log10(harmonic({"--filter", "4000"}, 16) / harmonic({}, 16)), -24.08, 0.05);
}

TEST_F(AudioCli, RenderLoops)
{
    tool::Samples samples{};
    // The ramp 5, 21, … 245 fills the last 16 samples of page 3, where a period of 16 is read; the
    // rest of the page is zero and must not be heard.
    for (size_t k = 0; k < 16; ++k)
        samples[3 * 256 + 240 + k] = static_cast<uint8_t>(k * 16 + 5);
    WriteSamples(Path("image.bin"), samples);
    ToolResult r = RunTool({"render", Path("image.bin"), "--page", "3", "--period", "16", "--freq", "1000",
                            "--seconds", "0.1", "-o", Path("tone.wav")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<int32_t> read = SoxSamples(Path("tone.wav"));
    ASSERT_EQ(read.size(), 4800u);
    // 48000 / 1000 = 48 samples make one period, so the sound must repeat bit for bit. The
    // condition adds to n because subtracting from the unsigned size could wrap round.
    for (size_t n = 0; n + 48 < read.size(); ++n)
        ASSERT_EQ(read[n], read[n + 48]) << n;
    EXPECT_EQ(RunCommand({"sox", "--i", "-r", Path("tone.wav")}).Out, "48000\n");
    EXPECT_EQ(RunCommand({"sox", "--i", "-b", Path("tone.wav")}).Out, "16\n");
    const std::string wav = Text(ReadBytes(Path("tone.wav")));
    const auto smpl = tool::RiffChunk(wav, "smpl");
    ASSERT_TRUE(smpl);
    // The smpl chunk has 36 bytes of header, then a loop whose identifier and type take 8 more:
    // the start is at 44 and the end at 48. The end is the last sample played, so a loop of 48
    // ends at 47.
    EXPECT_EQ(ReadLittle32(std::string(*smpl), 44), 0u);
    EXPECT_EQ(ReadLittle32(std::string(*smpl), 48), 47u);

    // 440 Hz of the whole page at 48 kHz: a loop of 1200 samples, 11 periods.
    r = RunTool({"render", Path("image.bin"), "--page", "3", "--freq", "440", "--seconds", "0.1", "--bits", "8", "-o",
                 Path("a.wav")});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::vector<int32_t> a = SoxSamples(Path("a.wav"));
    ASSERT_EQ(a.size(), 4800u);
    // 4800 samples hold this loop four times. One period is 1200 / 11 samples, not a whole number,
    // so a shorter loop would not close.
    for (size_t n = 0; n + 1200 < a.size(); ++n)
        ASSERT_EQ(a[n], a[n + 1200]) << n;
    const std::string looped = Text(ReadBytes(Path("a.wav")));
    const auto loop = tool::RiffChunk(looped, "smpl");
    ASSERT_TRUE(loop);
    EXPECT_EQ(ReadLittle32(std::string(*loop), 48), 1199u);
}

// A FLAC of sox's whose header announces 2^35 samples: it holds 512.
std::string FlacAnnouncingTooMuch(const std::string& path)
{
    // -n means no input file; the s in 512s makes the length a count of samples, not seconds.
    const ToolResult r = RunCommand({"sox", "-n", "-r", "44100", "-b", "16", path, "synth", "512s", "sine", "440"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    std::string flac = Text(ReadBytes(path));
    // The caller expects exactly two files in the folder, so this one goes once it has been read.
    std::filesystem::remove(path);
    // STREAMINFO: the total count is the low 36 bits of bytes 18…25.
    EXPECT_GE(flac.size(), 26u);
    // The low four bits of byte 21 are the top of the count: 0x08 there and zeros in the four
    // bytes after it make 8 * 2^32 = 2^35. The upper half of the byte belongs to the sample depth
    // and is kept.
    flac[21] = static_cast<char>((flac[21] & 0xF0) | 0x08);
    for (const int i : {22, 23, 24, 25})
        flac[static_cast<size_t>(i)] = 0;
    return flac;
}

TEST_F(AudioCli, RefusalsLeaveTheOutputUntouched)
{
    // 512 silent samples: two frames of 256, or one frame that does not fit a page without
    // resizing.
    const std::string mono = Pcm16Wav(std::vector<int16_t>(512));
    // 600 is no multiple of the 256 announced.
    const std::string clm = Pcm16Wav(std::vector<int16_t>(600), 1, 44100, RiffChunkBytes("clm ", "<!>256"));
    const auto clmOf = [](const std::string& text) {
        return Pcm16Wav(std::vector<int16_t>(512), 1, 44100, RiffChunkBytes("clm ", text));
    };
    // Each row gives the content of in.wav, the options added to the import, and a part of the
    // message expected. The large numbers go just past, or far past, what a 32-bit integer holds,
    // so that an overflow cannot turn them into a valid size or frame.
    const struct {
        const char* name;
        std::string content;
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {"not audio", "0,1,2\n", {}, "in.wav : pas un fichier audio reconnu (WAV, AIFF, FLAC…)"},
        {"empty", "", {}, "in.wav : fichier vide"},
        {"no samples", Pcm16Wav({}), {}, "in.wav : aucun échantillon (fichier audio vide)"},
        {"frame size", mono, {"--frame-size", "300"},
         "in.wav : --frame-size donne des trames de 300 échantillons, qui ne divisent pas les 512 du fichier"},
        {"clm frame size", clm, {},
         "in.wav : le bloc clm annonce des trames de 256 échantillons, qui ne divisent pas les 600 du fichier"},
        {"clm of no samples", clmOf("<!>0"), {},
         "in.wav : bloc clm « <!>0 » : des trames de 1 à 65536 échantillons sont attendues"},
        {"clm below none", clmOf("<!>-5 00000000"), {},
         "in.wav : bloc clm « <!>-5 » : des trames de 1 à 65536 échantillons sont attendues"},
        {"clm past any frame", clmOf("<!>99999999999999999999"), {},
         "in.wav : bloc clm « <!>99999999999999999999 » : des trames de 1 à 65536 échantillons sont attendues"},
        {"clm without a size", clmOf("<!>"), {},
         "in.wav : bloc clm « <!> » : des trames de 1 à 65536 échantillons sont attendues"},
        {"a header announcing far more", FlacAnnouncingTooMuch(Path("made.flac")), {},
         "in.wav : l'en-tête annonce 34359738368 échantillons, bien plus que le fichier n'en contient"},
        {"frame size past the bound", mono, {"--frame-size", "2147483648"},
         "--frame-size : de 1 à 65536 échantillons, pas 2147483648"},
        {"frame past any file", mono, {"--frames", "0-2147483648"},
         "--frames : « 0-2147483648 » : trame 2147483648 hors limites, une trame de 0 à 2147483647 est attendue"},
        {"past the end", mono, {"--frame-size", "256", "--frames", "1-2"},
         "in.wav : trame 2 au-delà de la fin du fichier (2 trames de 256 échantillons, 0 à 1)"},
        {"past page 7", mono, {"--frame-size", "256", "--frames", "0-1", "--page", "7"},
         "trop de trames : à partir de la page 7, les pages jusqu'à la 7 n'en prennent que 1"},
        {"no such channel", mono, {"--channel", "2"}, "in.wav : pas de canal 2 : le fichier en a 1"},
        {"stereo", Pcm16Wav(std::vector<int16_t>(512), 2), {}, "in.wav : 2 canaux : choisissez-en un avec --channel"},
        {"none of another size", mono, {"--resize", "none"},
         "in.wav, trame 0 : trame de 512 échantillons au lieu de 256 (--resize none)"},
        {"bad list", mono, {"--frames", "1,,2"}, "--frames : «  » n'est ni un numéro de trame"},
        {"unknown resize", mono, {"--resize", "cubic"}, "--resize : bandlimit, linear ou none"},
        {"bad period", mono, {"--period", "128"}, "--period : 256, 64, 32 ou 16 échantillons, pas 128"},
    };
    const std::vector<uint8_t> old = RandomLevels(2048, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path("in.wav"), Bytes(c.content));
        // Written again for each case, so damage done in one cannot affect the next.
        WriteBytes(Path("out.bin"), old);
        std::vector<std::string> args = {"import", Path("in.wav"), "-o", Path("out.bin")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_TRUE(Contains(r.Err, "zandrel-tool: ")) << r.Err;
        EXPECT_TRUE(Contains(r.Err, c.message)) << r.Err;
        EXPECT_EQ(ReadBytes(Path("out.bin")), old);
        // in.wav and out.bin alone: a temporary file left behind by a refused import would be
        // counted here.
        EXPECT_EQ(folder.Names().size(), 2u);
    }
}

TEST_F(AudioCli, CommandRefusals)
{
    WriteBytes(Path("image.bin"), std::vector<uint8_t>(2048, 0x80));
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"export", "--format", "wav", "--bits", "12", "-o", "x.wav"}, "--bits : 8, 16, 24 ou 32f, pas « 12 »"},
        {{"export", "-o", "x.wav", "--pages", "3-1"}, "--pages : une page A ou une suite A-B de 0 à 7"},
        {{"export", "-o", "x.wav", "--pages", "9"}, "--pages : une page A ou une suite A-B de 0 à 7"},
        {{"export", "-o", "x.wav", "--rate", "100"}, "--rate : de 8000 à 192000 Hz"},
        {{"export", "-o", "x.csv", "--bits", "16"}, "--pages, --period, --frame-size, --bits et --rate ne valent que pour wav"},
        {{"render", "--page", "0", "--freq", "0", "--seconds", "1", "-o", "x.wav"}, "--freq : de 0,001 à 20000 Hz"},
        {{"render", "--page", "0", "--freq", "440", "--seconds", "61", "-o", "x.wav"},
         "--seconds : plus de 0 et au plus 60"},
        {{"render", "--page", "0", "--freq", "440", "--seconds", "1", "--bits", "9", "-o", "x.wav"},
         "--bits : 8, 16, 24 ou 32f, pas « 9 »"},
        {{"play", "--page", "0", "--freq", "440", "--seconds", "0.1", "--device", "nowhere-zandrel"},
         "périphérique audio « nowhere-zandrel » introuvable"},
        {{"play", "--page", "0", "--freq", "440", "--seconds", "0.1", "--device", "hw:63"},
         "périphérique audio « hw:63 » introuvable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.args;
        // The rows begin with the subcommand, and the image goes right after it.
        args.insert(args.begin() + 1, Path("image.bin"));
        for (std::string& a : args) {
            // rfind from position 0 tests for a prefix. Output names are moved into the test's
            // folder, where the list of files below would show one written in spite of the
            // refusal.
            if (a.rfind("x.", 0) == 0)
                a = Path(a);
        }
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.Status, 2);
        EXPECT_TRUE(Contains(r.Err, "zandrel-tool: " + c.message)) << r.Err;
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"image.bin"});
    }
}

TEST_F(AudioCli, PlayToTheNullDevice)
{
    WriteBytes(Path("image.bin"), std::vector<uint8_t>(2048, 0x10));
    const ToolResult r = RunTool({"play", Path("image.bin"), "--page", "2", "--freq", "440", "--seconds", "0.2",
                                  "--device", "null"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    // The whole of standard error is compared, so a warning from the sound library would fail the
    // test too.
    EXPECT_EQ(r.Err, "zandrel-tool: lecture de la page 2 à 440 Hz sur « null »\n");
}

// Without --seconds it plays until Ctrl+C, then closes the device and
// dies of the signal, as the shell expects of a program stopped so.
TEST_F(AudioCli, CtrlCStopsPlaying)
{
    WriteBytes(Path("image.bin"), std::vector<uint8_t>(2048, 0x10));
    int err[2];
    // Close-on-exec keeps both ends of the pipe out of the program. The copy made as descriptor 2
    // does not carry the flag, so its standard error still reaches the pipe.
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec. If the tests run with SIGINT ignored, as a
    // shell may do for background jobs, the program would otherwise inherit that.
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> all = {ZANDREL_TOOL, "play", Path("image.bin"), "--page", "0", "--freq", "100.5",
                                    "--device", "null"};
    // The pointers refer to the strings in `all`, which must neither change nor go away before the
    // program is started. The list ends with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, all[0].c_str(), &actions, &attr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // While this process keeps a writing end open, reads never report the end of the pipe, and the
    // loops below would hang once the program has gone.
    close(err[1]);
    // Waits for the line that says it plays: the handler is in place then.
    std::string said;
    char chunk[256];
    ssize_t n = 0;
    // A read may return part of a line, so the text is gathered. The text is looked at before each
    // read, because another read after the line would block; 0 or an error ends the loop if the
    // program dies early.
    while (!Contains(said, "Ctrl+C pour arrêter\n") && (n = read(err[0], chunk, sizeof chunk)) > 0)
        said.append(chunk, static_cast<size_t>(n));
    EXPECT_EQ(said, "zandrel-tool: lecture de la page 0 à 100,5 Hz sur « null » ; Ctrl+C pour arrêter\n");
    kill(pid, SIGINT);
    // Reads until the program has closed its standard error, so that anything it said while
    // stopping appears in the failure message.
    while ((n = read(err[0], chunk, sizeof chunk)) > 0)
        said.append(chunk, static_cast<size_t>(n));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Exiting with a status, even the 130 that shells use for Ctrl+C, is not enough: the signal
    // itself must have ended it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status << said;
}

}  // namespace
