/*
 * Turns audio files, recordings and C arrays into wave pages of an image, and turns pages back
 * into WAV files or live sound. An import goes through AudioSamples: one of three readers makes a
 * list of pieces, each a cycle with the name messages give it, then every piece is fitted to the
 * period, scaled by one common factor and put on consecutive pages. Readers turn a FormatError
 * into an Error that names the file or array. Rendering and playing share the other path: the held
 * period of a page becomes a Hold, a BoardSound is built on it, and that is written or played.
 */
#include "module/audio_commands.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "audio/audio.h"
#include "audio/cycles.h"
#include "harmonics/fft.h"
#include "harmonics/spectrum.h"
#include "audio/play.h"
#include "audio/render.h"
#include "audio/wavetable.h"
#include "formats/carray.h"
#include "formats/formats.h"
#include "formats/load.h"
#include "text/messages.h"

namespace tool {

namespace {

// Wavetable files run to a few megabytes; far larger is no wave table.
constexpr size_t AudioFileLimit = 64 << 20;

// With a decimal comma, as the tool's other numbers.
std::string Decimal(double value, int digits)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    std::string s = text;
    for (char& c : s) {
        if (c == '.')
            c = ',';
    }
    return s;
}

// A pitch as typed: no trailing zeros.
std::string Hertz(double hz)
{
    // Three decimals guarantee a comma in the text, so the loop stops there at the latest and
    // zeros of the whole part survive: 440 gives "440,000", then "440,", then "440"; 261.626 keeps
    // its digits.
    std::string s = Decimal(hz, 3);
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == ',')
        s.pop_back();
    return s;
}

// A wave table's file, its header read: the samples come when asked. Bytes
// already read (to tell the format from them) are taken as they are.
std::unique_ptr<SoundStream> OpenTable(const std::string& path, int channel, const std::string* read = nullptr)
{
    try {
        auto sound = read ? std::make_unique<SoundStream>(*read, channel)
                          : std::make_unique<SoundStream>(path, channel, AudioFileLimit);
        // Checked before the stream is handed out, so an oversized table is refused from its
        // header, ahead of any ReadPiece.
        CheckTable(*sound);
        return sound;
    } catch (const FormatError& e) {
        throw Error(path + " : " + e.what());
    }
}

// `count` samples from `first`, the file named on a refusal.
std::vector<double> ReadPiece(SoundStream& sound, const std::string& path, uint64_t first, size_t count)
{
    // The vector's size is what tells Read how much to fetch; where the file ends sooner, the rest
    // is zeros.
    std::vector<double> samples(count);
    try {
        sound.Read(first, samples);
    } catch (const FormatError& e) {
        throw Error(path + " : " + e.what());
    }
    return samples;
}

std::string FrameCount(size_t count)
{
    // French keeps the singular for 0 as well as for 1.
    return std::to_string(count) + (count <= 1 ? " trame" : " trames");
}

// What band-limiting cut from a cycle, when a level shows it.
void TellCut(const Fitted& fitted, const std::string& where, int period, std::ostream& err)
{
    if (!CutShows(fitted))
        return;
    // The first harmonic named as cut is half the period: for a period of 256 samples, 128 and
    // above.
    err << "zandrel-tool: attention : " << where << " : harmoniques " << period / 2
        << " et au-delà coupées";
    // Both ratios are left out when their divisor is zero. A cut of a thousandth of the
    // fundamental's power reads as -30,0 dB.
    if (fitted.FundamentalPower > 0)
        err << ", à " << Decimal(10 * std::log10(fitted.CutPower / fitted.FundamentalPower), 1)
            << " dB du fondamental";
    if (fitted.OvertonePower > 0)
        err << " (" << Decimal(100 * std::min(1.0, fitted.CutPower / fitted.OvertonePower), 1)
            << " % de l'énergie au-dessus du fondamental)";
    err << "\n";
}

// The last `period` levels of the page, counted back from its end; a period as long as the page
// takes it whole. The page must lie inside `samples`, since nothing is checked here.
std::vector<uint8_t> HeldPeriod(const Samples& samples, int page, int period)
{
    const uint8_t* end = samples.data() + static_cast<size_t>(page + 1) * PAGE_SIZE;
    return std::vector<uint8_t>(end - period, end);
}

}  // namespace

namespace {

// A cycle to fit into a page, and how a message names it.
struct Piece {
    std::string Where;  // "a.wav, trame 3", "table.h, tableau sine"
    std::vector<double> Samples;
    // Kept with the piece instead of written at once, because AudioSamples tells it only after
    // FitFrame has accepted the cycle.
    std::string Note;  // what the user is told of it once it is taken
};

std::string FrameOf(const std::string& path, int frame)
{
    return path + ", trame " + std::to_string(frame);
}

// Past this size a recording is read a block at a time, and a pipe is read
// whole up to it.
constexpr size_t RecordingPipeLimit = 256 << 20;

// Reads request.Cycles without testing it, so the caller must have made sure it is set. The whole
// analysis is done by CutCycles; what remains here is to report it and turn each cycle into a
// piece.
std::vector<Piece> CyclesOf(const std::string& path, const AudioImportRequest& request, std::ostream& err)
{
    CycleCut cut;
    try {
        // The stream is needed only while cutting: the cycles come back as harmonics, so the
        // recording is closed before the report starts.
        SoundStream sound(path, request.Channel, RecordingPipeLimit);
        cut = CutCycles(sound, *request.Cycles);
    } catch (const FormatError& e) {
        throw Error(Shown(path) + " : " + e.what());
    }
    err << "zandrel-tool: " << Shown(path) << " : hauteur " << Decimal(cut.Hz, 2) << " Hz, " << NoteOf(cut.Hz);
    // CutCycles sets the confidence to 1 for a given pitch, which would tell nothing of the
    // recording, so the message says where the pitch came from instead.
    if (request.Cycles->Pitch)
        err << " (donnée par --pitch)";
    else
        err << ", sûre à " << Decimal(100 * cut.Confidence, 0) << " %";
    err << ", note tenue de " << Decimal(cut.From, 3) << " à " << Decimal(cut.To, 3) << " s\n";
    std::vector<Piece> pieces;
    int page = request.Page;
    for (size_t i = 0; i < cut.Cycles.size(); ++i) {
        const CutCycle& cycle = cut.Cycles[i];
        err << "zandrel-tool: page " << page++ << " : cycle " << i << " pris à " << Decimal(cycle.Start, 4) << " s, "
            << Decimal(cycle.Hz, 2) << " Hz (" << NoteOf(cycle.Hz) << ")\n";
        // The harmonics become the samples of one period, 2048 or more, which FitFrame later
        // brings to the requested period.
        pieces.push_back({FrameOf(path, static_cast<int>(i)), fft::Inverse(cycle.Harmonics), ""});
    }
    return pieces;
}

// Frames (or C arrays) from `page` on, at most up to page 7.
void CheckPages(size_t count, int page, bool arrays = false)
{
    // `page` must not exceed PAGE_COUNT: a negative difference would become a huge size_t and let
    // any count through.
    if (count > static_cast<size_t>(PAGE_COUNT - page))
        throw Error(std::string(arrays ? "trop de tableaux" : "trop de trames") + " : à partir de la page " +
                    std::to_string(page) + ", les pages jusqu'à la 7 n'en prennent que " +
                    std::to_string(PAGE_COUNT - page) + (arrays ? " ; --array NOM choisit le tableau" : ""));
}

// Clipped like every level the tool writes: outside 0…255 once rounded.
bool Clips(double sample)
{
    // Sample 127/128 is level 255 and fits; 1.0 is level 256 and clips. The bounds are half a
    // level outside 0 and 255 because rounding still brings those values back in.
    const double level = 128 + 128 * sample;
    return level < -0.5 || level >= 255.5;
}

// Frames of one file, or a whole file per cycle.
std::vector<Piece> AudioPieces(const AudioImportRequest& request, std::ostream& err)
{
    std::vector<Piece> pieces;
    if (request.Inputs.size() == 1) {
        const std::string& path = request.Inputs[0];
        const std::unique_ptr<SoundStream> sound = OpenTable(path, request.Channel, request.Read);
        int size = 0;
        try {
            // The size depends on the file's length, the size its `clm ` chunk announces (0
            // without one) and the size asked for.
            size = FrameSizeOf(sound->Length(), sound->FrameSize(), request.FrameSize);
        } catch (const FormatError& e) {
            throw Error(path + " : " + e.what());
        }
        if (sound->FrameSize() > 0 && request.FrameSize > 0 && request.FrameSize != sound->FrameSize())
            err << "zandrel-tool: attention : " << path << " annonce des trames de " << sound->FrameSize()
                << " échantillons (bloc clm) : --frame-size " << request.FrameSize << " l'emporte\n";
        // Whole frames only: the division drops an incomplete one at the end.
        const size_t count = static_cast<size_t>(sound->Length()) / static_cast<size_t>(size);
        std::vector<int> frames;
        if (request.Frames) {
            frames = *request.Frames;
        } else {
            // Without a list of frames, the file's frames are taken in order until the pages run
            // out; the surplus is left without an error. With 8 pages, starting from page 5 takes
            // frames 0, 1 and 2.
            for (int f = 0; f < static_cast<int>(count) && request.Page + f < PAGE_COUNT; ++f)
                frames.push_back(f);
        }
        for (const int f : frames) {
            // The cast also refuses a negative frame number, which turns into a huge one.
            if (static_cast<size_t>(f) >= count)
                throw Error(path + " : trame " + std::to_string(f) + " au-delà de la fin du fichier (" +
                            FrameCount(count) + " de " + std::to_string(size) + " échantillons, 0 à " +
                            std::to_string(count - 1) + ")");
        }
        // A list given by the user can be too long, unlike the default one; refusing here saves
        // reading its samples.
        CheckPages(frames.size(), request.Page);
        for (const int f : frames) {
            // Widened before multiplying, so the position cannot overflow an int.
            const uint64_t first = static_cast<uint64_t>(f) * static_cast<uint64_t>(size);
            pieces.push_back({FrameOf(path, f), ReadPiece(*sound, path, first, static_cast<size_t>(size)), ""});
        }
    } else {
        for (const std::string& path : request.Inputs) {
            // request.Read holds the bytes of the first input alone. Comparing addresses rather
            // than names keeps this right when the same path is given twice.
            const std::unique_ptr<SoundStream> sound =
                OpenTable(path, request.Channel, &path == &request.Inputs.front() ? request.Read : nullptr);
            int size = 0;
            try {
                // With several files the requested frame size is not passed on: each file is sized
                // by its own length and chunk, and only its first frame is used.
                size = FrameSizeOf(sound->Length(), sound->FrameSize(), 0);
            } catch (const FormatError& e) {
                throw Error(path + " : " + e.what());
            }
            pieces.push_back({FrameOf(path, 0), ReadPiece(*sound, path, 0, static_cast<size_t>(size)), ""});
        }
    }
    return pieces;
}

// C headers are text of a few hundred kilobytes at most.
constexpr size_t CHeaderLimit = 4 << 20;

std::vector<CArray> ReadArrays(const std::string& path, const std::string* read)
{
    const std::string text = read ? *read : ReadWholeFile(path, CHeaderLimit);
    try {
        return ReadCArrays(text);
    } catch (const FormatError& e) {
        throw Error(Located(path, e));
    }
}

// The image as burned, when a header holds it (what srec_cat -C-Array
// writes of an image or a chip); none when its arrays are cycles.
std::optional<Image> BurnedArray(const AudioImportRequest& request, const std::vector<const CArray*>& chosen,
                                 std::ostream& err)
{
    // Only a lone byte array from a lone header, with no page asked for, can be a whole image; in
    // other cases the arrays are cycles.
    if (request.PageGiven || request.Inputs.size() != 1 || chosen.size() != 1 || chosen[0]->Type != CType::Bytes)
        return std::nullopt;
    const std::vector<uint8_t> bytes(chosen[0]->Values.begin(), chosen[0]->Values.end());
    if (bytes.size() == IMAGE_SIZE)
        return CopyAt(bytes, 0);
    // An array that is not IMAGE_SIZE long must match the chip's size exactly to be read as its
    // contents.
    if (!request.Chip || bytes.size() != request.Chip->Part.Size)
        return std::nullopt;
    std::string warning;
    const Image image = ImageIn(bytes, *request.Chip, Shown(request.Inputs[0]), warning);
    Warn(request.Inputs[0], warning, err);
    return image;
}

// Each array of each header a cycle, or the image one of them is.
std::vector<Piece> ArrayPieces(const AudioImportRequest& request, std::optional<Image>& image, std::ostream& err)
{
    std::vector<Piece> pieces;
    for (const std::string& path : request.Inputs) {
        const std::vector<CArray> arrays =
            ReadArrays(path, &path == &request.Inputs.front() ? request.Read : nullptr);
        std::vector<const CArray*> chosen;
        try {
            chosen = ChosenArrays(arrays, request.Array);
        } catch (const FormatError& e) {
            throw Error(Located(path, e));
        }
        // Nothing already gathered is lost by returning an empty list: BurnedArray finds an image
        // only when there is a single input. The caller must look at `image` before the pieces.
        if ((image = BurnedArray(request, chosen, err)))
            return {};
        for (const CArray* array : chosen) {
            bool guard = false;
            std::vector<double> cycle = CycleOf(*array, guard);
            // Built before the cycle is moved away, as it needs its size: 257 values with a
            // repeated first one make a cycle of 256.
            const std::string note = guard ? std::to_string(array->Values.size()) +
                                                 " échantillons dont le dernier répète le premier : un cycle de " +
                                                 std::to_string(cycle.size())
                                           : "";
            pieces.push_back({Shown(path) + ", tableau " + array->Name, std::move(cycle), note});
        }
    }
    return pieces;
}

}  // namespace

// Picks the reader, then fits all the pieces before changing any page, since normalizing needs the
// peak of them all. Cycles take precedence over C arrays, and plain audio is the default.
Samples AudioSamples(const AudioImportRequest& request, std::ostream& err)
{
    std::vector<Piece> pieces;
    if (request.Cycles) {
        if (request.Inputs.size() != 1)
            throw Error("--cycles : un seul enregistrement à la fois");
        pieces = CyclesOf(request.Inputs[0], request, err);
    } else if (request.CArrays) {
        std::optional<Image> image;
        pieces = ArrayPieces(request, image, err);
        // A burned image is returned as it is: no base image, period fitting, gain or normalizing
        // applies to it.
        if (image)
            return SamplesOf(*image);
    } else {
        pieces = AudioPieces(request, err);
    }
    // Covers all three readers, and comes before the base image is loaded.
    CheckPages(pieces.size(), request.Page, request.CArrays);
    Samples samples = SamplesFrom(request.From, err, request.Chip);
    std::vector<Fitted> periods;
    for (const Piece& piece : pieces) {
        try {
            periods.push_back(FitFrame(piece.Samples, request.Period, request.How));
        } catch (const FormatError& e) {
            throw Error(piece.Where + " : " + e.what());
        }
        if (!piece.Note.empty())
            err << "zandrel-tool: " << piece.Where << " : " << piece.Note << "\n";
        TellCut(periods.back(), piece.Where, request.Period, err);
    }
    // One factor for every page, so that pages cut from a fading note keep
    // their fading.
    double scale = std::pow(10, request.GainDb / 20);
    if (request.Normalize) {
        // Starting from 0 keeps the peak from being negative, and leaves it at 0 for silence.
        double high = 0, low = 0;
        for (const Fitted& fitted : periods) {
            for (const double s : fitted.Samples) {
                high = std::max(high, s);
                low = std::min(low, s);
            }
        }
        // Full scale: levels 0 to 255, samples -1 to 127/128.
        const double peak = std::max(high / (127.0 / 128), -low);
        // Silence keeps its scale, avoiding a division by zero. With a high of 0.5 and a low of
        // -0.25, the peak is 0.5 / (127/128), about 0.504; the scale of about 1.984 brings the
        // high to 127/128, level 255. The gain stays in the factor, so it then counts from full
        // scale.
        if (peak > 0)
            scale /= peak;
    }
    int clipped = 0;
    int page = request.Page;
    for (Fitted& fitted : periods) {
        for (double& s : fitted.Samples) {
            s *= scale;
            // Counted after scaling, on the value that PutPeriod receives.
            clipped += Clips(s);
        }
        PutPeriod(samples, page++, fitted.Samples);
    }
    TellClipped(static_cast<size_t>(clipped), "(hors de 0…255)", err);
    return samples;
}

void ImportAudio(const AudioImportRequest& request, std::ostream& err)
{
    // The samples are complete before WriteImage is called, so a refused import does not reach the
    // output.
    WriteImage(request.Output, ImageOf(AudioSamples(request, err)));
}

std::string WavOfPeriods(const Samples& samples, const WavOptions& request)
{
    // Without a frame size, a frame is as long as the period. The same number goes into the `clm `
    // chunk, so that an import finds the frames again.
    const int frameSize = request.FrameSize > 0 ? request.FrameSize : request.Period;
    const std::vector<double> frames =
        PeriodFrames(samples, request.First, request.Last, request.Period, frameSize);
    WavFormat format;
    format.Rate = request.Rate;
    format.Depth = request.Depth;
    format.FrameSize = frameSize;
    return WriteWav(frames, format);
}

void Render(const RenderRequest& request, std::ostream& err)
{
    CheckBinaryOutput(request.Output);
    const Samples samples = LoadSamples(request.Image, err, request.Chip, request.Format, "--format");
    const Hold hold(HeldPeriod(samples, request.Page, request.Period), request.Freq, request.Rate);
    const BoardSound sound(hold, request.Rate, request.LowpassHz);
    const uint64_t count = static_cast<uint64_t>(std::llround(request.Seconds * request.Rate));
    WavFormat format;
    format.Rate = request.Rate;
    format.Depth = request.Depth;
    // The loop's last sample is inclusive, hence the -1: a loop length of 2205 gives samples 0 to
    // 2204. A loop longer than the render would point past its end, so it is left out and the user
    // is told.
    if (hold.LoopLength() <= count)
        format.Loops = Loop{0, static_cast<uint32_t>(hold.LoopLength() - 1), request.Freq};
    else
        err << "zandrel-tool: attention : pas de boucle exacte : à " << request.Rate << " Hz, "
            << Hertz(request.Freq) << " Hz ne revient au même échantillon qu'après "
            << hold.LoopLength() << " échantillons, plus que les " << count << " du rendu\n";
    uint64_t clipped = 0;
    OutputFile out(request.Output);
    // The source fills each block and counts what clips at the chosen depth, while the sink writes
    // the encoded bytes, so the render is never whole in memory.
    WriteWav(count, [&](uint64_t first, std::span<double> block) {
        sound.Fill(first, block);
        clipped += static_cast<uint64_t>(
            std::count_if(block.begin(), block.end(), [&](double s) { return Clips(s, request.Depth); }));
    }, format, [&](std::string_view bytes) { out.Write(bytes); });
    // Reached only when every block was made and written without an exception.
    out.Commit();
    TellClipped(static_cast<size_t>(clipped),
                ": le son dépasse la pleine échelle où les marches résonnent (--bits 32f le garde)", err);
}

bool PlayPage(const PlayRequest& request, std::ostream& err)
{
    const Samples samples = LoadSamples(request.Image, err, request.Chip, request.Format, "--format");
    const Hold hold(HeldPeriod(samples, request.Page, request.Period), request.Freq, request.Rate);
    const BoardSound sound(hold, request.Rate, request.LowpassHz);
    // Built before the message, so playback is announced only once the player exists.
    Player player(request.Device, request.Rate);
    // std::endl flushes the line before Play takes over, so the Ctrl+C hint is seen while the
    // sound runs.
    err << "zandrel-tool: lecture de la page " << request.Page << " à " << Hertz(request.Freq) << " Hz sur « "
        << request.Device << " »" << (request.Seconds ? "" : " ; Ctrl+C pour arrêter") << std::endl;
    return player.Play(sound, request.Seconds);
}

}  // namespace tool
