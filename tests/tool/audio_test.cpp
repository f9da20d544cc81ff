// Wave tables and audio in process: the spectrum of a period, levels and
// samples, WAV files in memory, frames fitted to pages, and the DAC's hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/audio.h"
#include "audio/fftw.h"
#include "harmonics/fft.h"
#include "formats/formats.h"
#include "audio/render.h"
#include "wav_bytes.h"
#include "audio/wavetable.h"

using namespace tool;

namespace {

// Phases in these tests are in radians, so a sine is written as a cosine with phase -Pi / 2.
constexpr double Pi = std::numbers::pi;

// A sum of cosines: harmonic, amplitude, phase.
std::vector<double> Cosines(int size, std::vector<std::tuple<int, double, double>> parts, double mean = 0)
{
    // Samples start at the mean, and the harmonics are added on top of it. Since k is whole, each
    // cosine completes k turns over the period and leaves the mean unchanged.
    std::vector<double> out(static_cast<size_t>(size), mean);
    for (int n = 0; n < size; ++n) {
        for (const auto& [k, a, phase] : parts)
            out[static_cast<size_t>(n)] += a * std::cos(2 * Pi * k * n / size + phase);
    }
    return out;
}

// Gives the text of the FormatError that ReadSound throws, or an empty string when the bytes are
// accepted, so a refusal that stops happening shows up as a mismatch with the expected reason.
// Another type of exception is not caught here and fails the calling test.
std::string WhatRefused(const std::string& bytes, int channel = 0)
{
    try {
        ReadSound(bytes, channel);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

// Runs the same input through both sets of transforms and compares the results bin by bin and
// sample by sample. The sizes take in the single sample, the smallest even period, powers of two,
// an odd length and a composite one.
TEST(Fft, ThePlainDftAndFftwAgree)
{
    for (const int size : {1, 2, 16, 255, 256, 600}) {
        SCOPED_TRACE(size);
        std::vector<double> x(static_cast<size_t>(size));
        // The squared n sweeps the frequency, which spreads the signal over many bins, and 0.25
        // puts something in the mean as well.
        for (int n = 0; n < size; ++n)
            x[static_cast<size_t>(n)] = std::sin(0.7 * n * n + 1) + 0.25;
        // The choice of transforms is shared state that stays in force for the calls that follow,
        // so each half of the comparison selects its own before it analyses.
        fft::UseTransforms(fft::PlainTransforms());
        const fft::Spectrum plain = fft::Analyse(x);
        // A last bin with a phase, which both ignore alike.
        fft::Spectrum phased = plain;
        phased.Bins.back() *= std::complex<double>(1, 0.5);
        // Twice the size plus one is odd and larger, for instance 600 to 1201, so the resized
        // period has room for all the bins of the original.
        const std::vector<double> back = fft::Inverse(phased), resized = fft::Synthesize(phased, 2 * size + 1);
        UseFftw();
        const fft::Spectrum fast = fft::Analyse(x);
        for (size_t k = 0; k < fast.Bins.size(); ++k)
            EXPECT_NEAR(std::abs(fast.Bins[k] - plain.Bins[k]), 0, 1e-12) << k;
        // Both sets start from the same phased spectrum, computed by the plain one, so a
        // difference here comes from the inverse and not from the analysis.
        const std::vector<double> fastBack = fft::Inverse(phased), fastResized = fft::Synthesize(phased, 2 * size + 1);
        for (size_t n = 0; n < back.size(); ++n)
            EXPECT_NEAR(back[n], fastBack[n], 1e-12) << n;
        for (size_t n = 0; n < resized.size(); ++n)
            EXPECT_NEAR(resized[n], fastResized[n], 1e-12) << n;
        // Puts the plain transforms back so that tests run later in this process do not inherit
        // FFTW. The checks above are EXPECT and not ASSERT, so a failed one still reaches this
        // line.
        fft::UseTransforms(fft::PlainTransforms());
    }
}

TEST(Fft, HarmonicsOfAPeriodAnyLength)
{
    for (const int size : {16, 255, 256, 2048, 600}) {
        SCOPED_TRACE(size);
        const std::vector<double> x = Cosines(size, {{1, 0.5, 0.25}, {3, 0.125, -1.0}}, 0.0625);
        const fft::Spectrum s = fft::Analyse(x);
        const std::vector<double> a = fft::Amplitudes(s);
        const std::vector<double> p = fft::Phases(s);
        // Counts the mean as bin 0 and rounds the half down: 256 samples give 129 bins and 255
        // give 128. It is an ASSERT because the lines below index into the result.
        ASSERT_EQ(static_cast<int>(a.size()), size / 2 + 1);
        EXPECT_NEAR(a[0], 0.0625, 1e-12);
        EXPECT_NEAR(a[1], 0.5, 1e-12);
        EXPECT_NEAR(p[1], 0.25, 1e-12);
        EXPECT_NEAR(a[3], 0.125, 1e-12);
        EXPECT_NEAR(p[3], -1.0, 1e-12);
        EXPECT_NEAR(a[2], 0, 1e-12);
        // Every harmonic's power adds up to the period's mean square.
        double square = 0;
        // By hand: 0.0625² for the mean, 0.5² / 2 and 0.125² / 2 for the two cosines, 0.13671875
        // in all. The mean counts its full square, a cosine half of its own.
        for (const double v : x)
            square += v * v / size;
        EXPECT_NEAR(fft::Power(s, 0, fft::HighestHarmonic(s)), square, 1e-12);
        EXPECT_NEAR(fft::Power(s, 1, 1), 0.125, 1e-12);
        // Back at the same size and at another.
        const std::vector<double> same = fft::Synthesize(s, size);
        for (int n = 0; n < size; ++n)
            EXPECT_NEAR(same[static_cast<size_t>(n)], x[static_cast<size_t>(n)], 1e-12);
        // Harmonics 1 and 3 both fit in 64 samples, so the resized period must equal the same
        // formula evaluated at 64 points, whether the size went up from 16 or down from 2048.
        const std::vector<double> other = fft::Synthesize(s, 64);
        const std::vector<double> expected = Cosines(64, {{1, 0.5, 0.25}, {3, 0.125, -1.0}}, 0.0625);
        for (int n = 0; n < 64; ++n)
            EXPECT_NEAR(other[static_cast<size_t>(n)], expected[static_cast<size_t>(n)], 1e-12);
    }
}

TEST(Fft, SynthesisLeavesOutWhatTheSizeCannotCarry)
{
    // Harmonic 8 at 16 samples would alternate with no phase of its own,
    // harmonic 9 would fold back as 7: both are left out.
    const fft::Spectrum s = fft::Analyse(Cosines(64, {{1, 0.5, 0}, {8, 0.25, 0}, {9, 0.25, 0.5}}));
    // Half of 16 is 8, so what may remain lies strictly below harmonic 8. Harmonic 1 is then all
    // that is left, and the expected period is that cosine alone.
    const std::vector<double> out = fft::Synthesize(s, 16);
    const std::vector<double> expected = Cosines(16, {{1, 0.5, 0}});
    for (int n = 0; n < 16; ++n)
        EXPECT_NEAR(out[static_cast<size_t>(n)], expected[static_cast<size_t>(n)], 1e-12);
    // The last bin of an even period, met again at a larger size, keeps
    // its samples.
    const std::vector<double> alternate = Cosines(16, {{8, 0.5, 0}});
    // The last bin of an even period has no mirror bin to share its amplitude with, so it must not
    // be doubled like the others. At 64 samples harmonic 8 becomes cos(2π · 8 · 4n / 64) = cos(πn)
    // at every fourth sample, which gives back 0.5, -0.5 and so on.
    const std::vector<double> larger = fft::Synthesize(fft::Analyse(alternate), 64);
    for (int n = 0; n < 16; ++n)
        EXPECT_NEAR(larger[static_cast<size_t>(4 * n)], alternate[static_cast<size_t>(n)], 1e-12);
}

// The level is sample · 128 + 128, rounded to nearest with halves going up, then held to 0…255. So
// 0.5 / 128 gives 128.5 and level 129, -0.5 / 128 gives 127.5 and level 128, and 1.0 would give
// 256 but stops at 255.
TEST(Levels, SamplesAndLevels)
{
    const struct {
        double sample;
        int level;
    } cases[] = {
        {-1.0, 0}, {-2.0, 0}, {0.0, 128}, {127.0 / 128, 255}, {1.0, 255}, {7.5, 255},
        {0.4 / 128, 128}, {0.5 / 128, 129}, {-0.5 / 128, 128}, {-0.6 / 128, 127},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelOfSample(c.sample), c.level) << c.sample;
    // Going from level to sample and back must be exact for all 256 levels; the WAV and page tests
    // below build their input with SampleOfLevel and rely on it.
    for (int level = 0; level < 256; ++level)
        EXPECT_EQ(LevelOfSample(SampleOfLevel(level)), level);
}

TEST(Wav, EveryLevelComesBackAtEveryDepth)
{
    std::vector<double> levels(256);
    // A level is a multiple of 1/128, which 8, 16 and 24 bits and a float all hold exactly, so the
    // comparison further down needs no tolerance.
    for (int l = 0; l < 256; ++l)
        levels[static_cast<size_t>(l)] = SampleOfLevel(l);
    for (const char* depth : {"8", "16", "24", "32f"}) {
        SCOPED_TRACE(depth);
        WavFormat format;
        format.Depth = *BitsNamed(depth);
        format.Rate = 22050;
        format.FrameSize = 64;
        const std::string wav = WriteWav(levels, format);
        const Sound sound = ReadSound(wav, 0);
        EXPECT_EQ(sound.Rate, 22050);
        EXPECT_EQ(sound.Channels, 1);
        EXPECT_EQ(sound.FrameSize, 64);
        ASSERT_EQ(sound.Samples.size(), 256u);
        for (int l = 0; l < 256; ++l)
            EXPECT_EQ(LevelOfSample(sound.Samples[static_cast<size_t>(l)]), l);
        // The wavetable chunk carries the frame size as text after its marker, which is where the
        // reader found the 64 checked above.
        EXPECT_EQ(RiffChunk(wav, "clm "), "<!>64 00000000");
        // The size field of a RIFF file leaves out the first eight bytes: the tag and the field
        // itself.
        EXPECT_EQ(ReadLittle32(wav, 4), wav.size() - 8);
    }
    EXPECT_FALSE(BitsNamed("12"));
}

TEST(Wav, TheLoopChunkAsSamplersReadIt)
{
    WavFormat format;
    format.Depth = Bits::S16;
    format.Rate = 48000;
    // The loop's last sample is inclusive: 0 to 1199 is 1200 samples, which at 48000 Hz holds
    // exactly 11 periods of 440 Hz.
    format.Loops = Loop{0, 1199, 440};
    const std::string wav = WriteWav(std::vector<double>(2400, 0.25), format);
    const auto smpl = RiffChunk(wav, "smpl");
    ASSERT_TRUE(smpl);
    // 36 bytes of header and 24 for the single loop. The offsets read below depend on this layout,
    // with the loop's own record starting at 36.
    ASSERT_EQ(smpl->size(), 60u);
    const std::string body(*smpl);
    // 1000000000 / 48000 is 20833.33, stored as a whole number.
    EXPECT_EQ(ReadLittle32(body, 8), 20833u);  // ns per sample
    EXPECT_EQ(ReadLittle32(body, 12), 69u);    // A4
    EXPECT_EQ(ReadLittle32(body, 28), 1u);     // one loop
    EXPECT_EQ(ReadLittle32(body, 40), 0u);     // forward
    EXPECT_EQ(ReadLittle32(body, 44), 0u);
    EXPECT_EQ(ReadLittle32(body, 48), 1199u);
    EXPECT_EQ(ReadSound(wav, 0).Samples.size(), 2400u);
}

// Messages are compared whole, so a change of wording has to be made here too. Channel 0 means
// none was chosen: fine for a mono file, refused for one with several. Channels count from 1.
TEST(Wav, RefusalsSayWhy)
{
    const std::string stereo = Pcm16Wav({1, 2, 3, 4}, 2);
    const struct {
        std::string bytes;
        int channel;
        const char* reason;
    } cases[] = {
        {"", 0, "fichier vide"},
        {"0,1,2,3\n", 0, "pas un fichier audio reconnu (WAV, AIFF, FLAC…)"},
        {Pcm16Wav({}), 0, "aucun échantillon (fichier audio vide)"},
        {stereo, 0, "2 canaux : choisissez-en un avec --channel (1 à 2)"},
        {stereo, 3, "pas de canal 3 : le fichier en a 2"},
        {Pcm16Wav({1, 2}).substr(0, 30), 0, "fichier audio abîmé ou incomplet"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WhatRefused(c.bytes, c.channel), c.reason) << c.reason;
    // Samples are interleaved, so 1, 2, 3, 4 in two channels puts 2 and 4 in the second, each
    // divided by 32768.
    const Sound right = ReadSound(stereo, 2);
    EXPECT_EQ(right.Samples, (std::vector<double>{2 / 32768.0, 4 / 32768.0}));
}

// The size is the number after the <!> marker, whatever text follows it. A chunk without the
// marker, or no chunk at all, gives 0, and an unrelated chunk ahead of it must be stepped over.
TEST(Wav, TheFrameSizeOfAWavetableFile)
{
    const std::string clm = RiffChunkBytes("clm ", "<!>2048 01000000 wavetable");
    const struct {
        std::string extra;
        int frameSize;
    } cases[] = {
        {clm, 2048},
        {RiffChunkBytes("clm ", "<!>256"), 256},
        {RiffChunkBytes("clm ", "no frame"), 0},
        {RiffChunkBytes("LIST", "INFOxxxx") + clm, 2048},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadSound(Pcm16Wav(std::vector<int16_t>(4096), 1, 44100, c.extra), 0).FrameSize, c.frameSize);
}

TEST(Wavetable, FrameSizesAndLists)
{
    Sound sound;
    sound.Samples.resize(512);
    // With nothing asked (0) and nothing in the file, the whole sound is one frame. A size that
    // does not divide the sample count is refused, as 300 is for 512.
    EXPECT_EQ(FrameSizeOf(sound, 0), 512);
    EXPECT_EQ(FrameSizeOf(sound, 256), 256);
    EXPECT_THROW(FrameSizeOf(sound, 300), FormatError);
    // What the user asks for wins over what the file says.
    sound.FrameSize = 128;
    EXPECT_EQ(FrameSizeOf(sound, 0), 128);
    EXPECT_EQ(FrameSizeOf(sound, 256), 256);
    // The file's own size is held to the same rule as an asked one: 1000 does not go into 512
    // samples.
    sound.FrameSize = 1000;
    EXPECT_THROW(FrameSizeOf(sound, 0), FormatError);

    EXPECT_EQ(FrameList("0,3,8-15"), (std::vector<int>{0, 3, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(FrameList("7"), (std::vector<int>{7}));
    EXPECT_GT(FrameList("0-1000000000").size(), 8u);  // past any use, not built whole
    // Both ends of a range are required and must not run backwards; signs, hexadecimal, spaces and
    // empty items are refused, not skipped.
    for (const char* bad : {"", "1,", "a", "3-1", "-2", "1-", "1--2", "0x3", " 1"})
        EXPECT_THROW(FrameList(bad), Error) << bad;
    EXPECT_EQ(ResizeNamed("linear"), Resize::Linear);
    EXPECT_FALSE(ResizeNamed("cubic"));
}

// A 2048-sample frame holding a sine and a harmonic above what 256 samples
// carry comes out as the sine alone.
TEST(Wavetable, BandLimitingKeepsWhatThePeriodCarries)
{
    // 256 samples carry harmonics below 128, so harmonic 200 has to go. Without the band limit it
    // would fold back into the audible part of the shorter period.
    const std::vector<double> frame = Cosines(2048, {{1, 0.75, -Pi / 2}, {200, 0.2, 0.3}});
    const Fitted fitted = FitFrame(frame, 256, Resize::Bandlimit);
    const std::vector<double> sine = Cosines(256, {{1, 0.75, -Pi / 2}});
    ASSERT_EQ(fitted.Samples.size(), 256u);
    for (size_t n = 0; n < 256; ++n)
        EXPECT_NEAR(LevelOfSample(fitted.Samples[n]), LevelOfSample(sine[n]), 1) << n;
    EXPECT_TRUE(CutShows(fitted));
    // Powers are amplitude² / 2: 0.2² / 2 = 0.02 for what was cut and 0.75² / 2 = 0.28125 for the
    // fundamental. The overtone power is again 0.02, so it is counted on the frame before the cut.
    EXPECT_NEAR(fitted.CutPower, 0.02, 1e-9);
    EXPECT_NEAR(fitted.FundamentalPower, 0.28125, 1e-9);
    EXPECT_NEAR(fitted.OvertonePower, 0.02, 1e-9);

    // A sine alone, at 16-bit precision, loses nothing a level shows.
    std::vector<double> quiet = Cosines(2048, {{1, 0.9, 0}});
    // Rounding to 16 bits leaves a faint error of at most 1/65536 per sample, part of it above
    // what 64 samples carry. That is far under the 1/128 between two levels, so the cut must not
    // be reported.
    for (double& s : quiet)
        s = std::round(s * 32768) / 32768;
    EXPECT_FALSE(CutShows(FitFrame(quiet, 64, Resize::Bandlimit)));
}

TEST(Wavetable, OtherFits)
{
    // Linear fitting treats the frame as a cycle: the eighth output falls halfway between the last
    // sample, -0.5, and the first, 0, hence -0.25.
    const std::vector<double> ramp = {0, 0.5, 0.25, -0.5};
    EXPECT_EQ(FitFrame(ramp, 8, Resize::Linear).Samples,
              (std::vector<double>{0, 0.25, 0.5, 0.375, 0.25, -0.125, -0.5, -0.25}));
    EXPECT_THROW(FitFrame(ramp, 16, Resize::None), FormatError);
    // A frame of the period's size is kept as it is, whatever the way.
    const std::vector<double> alternating = {0.5, -0.5, 0.5, -0.5, 0.5, -0.5, 0.5, -0.5,
                                             0.5, -0.5, 0.5, -0.5, 0.5, -0.5, 0.5, -0.5};
    // The alternating frame is harmonic 8 of 16 samples, the one synthesis drops, so exact
    // equality shows that an equal size bypasses the transform.
    for (const Resize how : {Resize::Bandlimit, Resize::Linear, Resize::None})
        EXPECT_EQ(FitFrame(alternating, 16, how).Samples, alternating);
}

TEST(Wavetable, PeriodsInAndOutOfPages)
{
    Samples samples{};
    std::vector<double> period(64);
    for (size_t i = 0; i < 64; ++i)
        period[i] = SampleOfLevel(static_cast<int>(i * 4));
    // A period shorter than the 256-byte page sits at its end: 64 samples take offsets 192 to 255.
    // Offset 191 reads 0, where a period repeated through the page would have left 252.
    PutPeriod(samples, 2, period);
    EXPECT_EQ(samples[2 * 256 + 191], 0);
    EXPECT_EQ(samples[2 * 256 + 192], 0);
    EXPECT_EQ(samples[2 * 256 + 193], 4);
    EXPECT_EQ(samples[2 * 256 + 255], 252);
    // The page range is inclusive, so pages 1 and 2 give two frames of 64 in a row. Page 1 was not
    // written: its zero bytes read as level 0, the sample -1.
    const std::vector<double> frames = PeriodFrames(samples, 1, 2, 64, 64);
    ASSERT_EQ(frames.size(), 128u);
    EXPECT_EQ(frames[0], SampleOfLevel(0));
    EXPECT_EQ(frames[127], SampleOfLevel(252));
    // Resampled to 2048 and back, a period without the alternating
    // harmonic that 64 samples cannot phase is the same levels.
    const std::vector<double> smooth = Cosines(64, {{1, 0.5, 0.1}, {5, 0.25, 1}, {31, 0.125, 2}});
    std::vector<uint8_t> levels(64);
    std::transform(smooth.begin(), smooth.end(), levels.begin(), LevelOfSample);
    std::vector<double> exact(64);
    std::transform(levels.begin(), levels.end(), exact.begin(), [](uint8_t l) { return SampleOfLevel(l); });
    PutPeriod(samples, 5, exact);
    const std::vector<double> large = PeriodFrames(samples, 5, 5, 64, 2048);
    ASSERT_EQ(large.size(), 2048u);
    const Fitted back = FitFrame(large, 64, Resize::Bandlimit);
    const fft::Spectrum s = fft::Analyse(exact);
    // Rounding to levels puts a little of harmonic 32 back in. The trip through 2048 samples loses
    // it, so the expected value is the exact period minus that alternating part, whose sign comes
    // from the cosine of its phase, 0 or π.
    const double nyquist = fft::Amplitudes(s).back();
    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR(back.Samples[i], exact[i] - nyquist * (i % 2 == 0 ? 1 : -1) * std::cos(fft::Phases(s).back()),
                    1e-9);
}

// The loop is the shortest run of audio samples that holds a whole number of periods. 440 Hz at
// 48000 needs 1200 samples for 11 periods, 440.5 Hz needs 96000 for 881, and 33.333 Hz needs
// 16000000 for 11111.
TEST(Render, TheDacHoldsEachLevelAndRepeats)
{
    std::vector<uint8_t> period(16);
    // Sixteen different levels, so a step taken a sample early or late changes the value read.
    for (size_t i = 0; i < 16; ++i)
        period[i] = static_cast<uint8_t>(i * 16);
    const struct {
        double hz;
        int rate;
        uint64_t loop;
        int held;  // audio samples per level, when whole
    } cases[] = {
        {1000, 48000, 48, 3},
        {187.5, 48000, 256, 16},
        {440, 48000, 1200, 0},
        {441, 44100, 100, 0},
        {440.5, 48000, 96000, 0},
        {33.333, 48000, 16000000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        const Hold hold(period, c.hz, c.rate);
        EXPECT_EQ(hold.LoopLength(), c.loop);
        for (uint64_t n = 0; n < 5000; ++n)
            ASSERT_EQ(hold.LevelAt(n), hold.LevelAt(n + c.loop)) << n;
        // A level lasts rate / (hz · 16) audio samples: 48000 / 16000 = 3 for the first case.
        // Where that is not whole, as with 6.25 at 441 Hz, held is 0 and just the repetition is
        // checked.
        if (c.held > 0) {
            for (uint64_t n = 0; n < 500; ++n)
                ASSERT_EQ(hold.LevelAt(n), period[(n / static_cast<uint64_t>(c.held)) % 16]) << n;
        }
    }
    // The highest pitch at the highest rate, far into a long render, keeps
    // its arithmetic exact.
    const Hold fast(period, HighestFreq - 0.001, HighestRate);
    // 600 seconds of samples at the highest rate. The ull suffix makes the product 64-bit before
    // it reaches LevelAt.
    EXPECT_EQ(fast.LevelAt(HighestRate * 600ull), fast.LevelAt(HighestRate * 600ull + fast.LoopLength()));
}

}  // namespace
