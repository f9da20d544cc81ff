#include "audio/cycles.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <numbers>

#include "audio/yin.h"
#include "formats/formats.h"
#include "module/module.h"

namespace tool {

namespace {

constexpr double Pi = std::numbers::pi;

FormatError Refusal(const std::string& reason)
{
    return FormatError(0, 0, reason);
}

std::string Decimal(double value, int digits)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    std::string s = text;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// What YIN says of each hop of the recording, and how loud the hop is.
struct Hop {
    double Hz = 0;
    double Confidence = 0;
    double Db = -200;  // RMS against full scale
};

// Quieter than this everywhere is silence; a hop this far below the
// loudest is the note's tail, not the note.
constexpr double SilenceDb = -60;
constexpr double TailDb = 30;
// Below this YIN confidence a hop has no pitch of its own (noise, a
// breath, the attack's transient).
constexpr double Sure = 0.6;
// The fundamental this far below the strongest harmonic is no note's: the
// period found is the common one of several notes.
constexpr double MissingFundamentalDb = 30;
constexpr double SemitoneCents = 100;
// The harmonics are measured over this many periods round a cycle's
// start, under a Hann window: a whole number of periods keeps them apart.
constexpr double WindowPeriods = 4;

const YinModule& Yin()
{
    static const YinModule& module = *static_cast<const YinModule*>(
        OpenModule(PitchModuleFile, ZANDREL_YIN_ENTRY, "de hauteur", "import --cycles ne peut pas s'exécuter"));
    return module;
}

struct CloseTracker {
    void operator()(void* tracker) const { Yin().Close(tracker); }
};

// The hops of the whole recording, read a block at a time.
std::vector<Hop> RoughPitch(SoundStream& sound, unsigned& hopSize)
{
    unsigned buffer = 1024;
    // Down to about 40 Hz: a window of two periods at least.
    while (buffer < static_cast<unsigned>(sound.Rate()) / 20)
        buffer *= 2;
    hopSize = buffer / 4;
    const std::unique_ptr<void, CloseTracker> yin(Yin().Open(buffer, hopSize, static_cast<unsigned>(sound.Rate())));
    if (!yin)
        throw Refusal("recherche de la hauteur impossible à " + std::to_string(sound.Rate()) + " Hz");
    std::vector<Hop> hops;
    std::vector<double> block(static_cast<size_t>(hopSize) * 64);
    std::vector<float> in(hopSize);
    for (uint64_t first = 0; first < sound.Length(); first += block.size()) {
        sound.Read(first, block);
        const uint64_t left = sound.Length() - first;
        const size_t count = static_cast<size_t>(std::min<uint64_t>(block.size(), left)) / hopSize;
        for (size_t h = 0; h < count; ++h) {
            double square = 0;
            for (unsigned i = 0; i < hopSize; ++i) {
                const double s = block[h * hopSize + i];
                in[i] = static_cast<float>(s);
                square += s * s;
            }
            float hz = 0, confidence = 0;
            Yin().Track(yin.get(), in.data(), &hz, &confidence);
            Hop hop;
            hop.Hz = hz;
            hop.Confidence = confidence;
            hop.Db = 10 * std::log10(square / hopSize + 1e-30);
            hops.push_back(hop);
        }
    }
    return hops;
}

// The samples round `centre` (± `half`), as doubles.
std::vector<double> Around(SoundStream& sound, double centre, double half, int64_t& first)
{
    first = static_cast<int64_t>(std::floor(centre - half));
    const int64_t last = static_cast<int64_t>(std::ceil(centre + half));
    std::vector<double> samples(static_cast<size_t>(last - first + 1));
    sound.Read(static_cast<uint64_t>(std::max<int64_t>(first, 0)),
               std::span<double>(samples).subspan(static_cast<size_t>(std::max<int64_t>(-first, 0))));
    return samples;
}

// Harmonics 0…top of the wave round sample `centre` at `cycles` cycles a
// sample, under a Hann window of WindowPeriods periods: bin k as the FFT's
// (sample t of the period = B0 + Σ 2·Re(Bk·e^(2πikt))), t = 0 at `centre`.
std::vector<std::complex<double>> Project(SoundStream& sound, double centre, double cycles, int top)
{
    const double half = WindowPeriods / cycles / 2;
    int64_t first = 0;
    const std::vector<double> samples = Around(sound, centre, half, first);
    std::vector<std::complex<double>> bins(static_cast<size_t>(top) + 1);
    double weights = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(first) + static_cast<double>(i) - centre;
        if (std::fabs(t) >= half)
            continue;
        const double w = 0.5 + 0.5 * std::cos(Pi * t / half);
        weights += w;
        const std::complex<double> turn = std::polar(1.0, -2 * Pi * cycles * t);
        std::complex<double> z = w * samples[i];
        for (int k = 0; k <= top; ++k) {
            bins[static_cast<size_t>(k)] += z;
            z *= turn;
        }
    }
    for (std::complex<double>& b : bins)
        b /= weights;
    return bins;
}

double FundamentalPhase(SoundStream& sound, double centre, double cycles)
{
    return std::arg(Project(sound, centre, cycles, 1)[1]);
}

// The pitch round `centre`, from how far the fundamental's phase turns
// between a period before and a period after, starting from `cycles`.
double LocalPitch(SoundStream& sound, double centre, double cycles)
{
    for (int pass = 0; pass < 3; ++pass) {
        const double span = 2 / cycles;
        const double turned = FundamentalPhase(sound, centre + span / 2, cycles) -
                              FundamentalPhase(sound, centre - span / 2, cycles) - 2 * Pi * cycles * span;
        cycles += std::remainder(turned, 2 * Pi) / (2 * Pi * span);
    }
    return cycles;
}

// The mean pitch from `from` to `to` (samples): the fundamental's phase
// followed every two periods, its whole turn over the whole span.
double MeanPitch(SoundStream& sound, double from, double to, double cycles)
{
    for (int pass = 0; pass < 2; ++pass) {
        const double step = 2 / cycles;
        const double margin = WindowPeriods / cycles / 2;
        double previous = FundamentalPhase(sound, from + margin, cycles);
        double turned = 0, spanned = 0;
        for (double at = from + margin + step; at <= to - margin; at += step) {
            const double phase = FundamentalPhase(sound, at, cycles);
            turned += std::remainder(phase - previous - 2 * Pi * cycles * step, 2 * Pi);
            spanned += step;
            previous = phase;
        }
        if (spanned == 0)
            break;
        cycles += turned / (2 * Pi * spanned);
    }
    return cycles;
}

double Cents(double hz, double reference)
{
    return 1200 * std::log2(hz / reference);
}

double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

std::string Seconds(double s)
{
    return Decimal(s, 3) + " s";
}

// The first and last hop of the longest run of hops that `keep` takes.
std::pair<size_t, size_t> LongestRun(const std::vector<Hop>& hops, const auto& keep)
{
    std::pair<size_t, size_t> best{0, 0};
    size_t bestLength = 0;
    for (size_t i = 0; i < hops.size();) {
        if (!keep(hops[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < hops.size() && keep(hops[j + 1]))
            ++j;
        if (j - i + 1 > bestLength) {
            bestLength = j - i + 1;
            best = {i, j};
        }
        i = j + 1;
    }
    return bestLength == 0 ? std::pair<size_t, size_t>{1, 0} : best;
}

// One cycle from its harmonics round `centre`, moved to start where the
// fundamental rises through zero (a sine at phase 0).
CutCycle CycleAt(SoundStream& sound, double centre, double cycles)
{
    const int top = std::max(1, static_cast<int>(std::ceil(0.5 / cycles)) - 1);
    std::vector<std::complex<double>> bins = Project(sound, centre, cycles, top);
    // A sine at phase 0 has a fundamental bin of phase -90°.
    const double shift = std::remainder(-Pi / 2 - std::arg(bins[1]), 2 * Pi) / (2 * Pi);
    CutCycle cycle;
    cycle.Start = (centre + shift / cycles) / sound.Rate();
    cycle.Hz = cycles * sound.Rate();
    int size = 2048;
    while (size < 2 * top + 2)
        size *= 2;
    cycle.Harmonics.Size = size;
    cycle.Harmonics.Bins.assign(static_cast<size_t>(size / 2 + 1), 0);
    for (int k = 0; k <= top; ++k)
        cycle.Harmonics.Bins[static_cast<size_t>(k)] = bins[static_cast<size_t>(k)] * std::polar(1.0, 2 * Pi * k * shift);
    return cycle;
}

void RefuseChord(const CutCycle& cycle)
{
    double strongest = 0;
    for (size_t k = 1; k < cycle.Harmonics.Bins.size(); ++k)
        strongest = std::max(strongest, std::abs(cycle.Harmonics.Bins[k]));
    const double fundamental = std::abs(cycle.Harmonics.Bins[1]);
    if (fundamental < strongest * std::pow(10, -MissingFundamentalDb / 20))
        throw Refusal("pas une seule note : la période trouvée (" + Decimal(cycle.Hz, 2) +
                      " Hz) n'a presque rien au fondamental, c'est celle de plusieurs notes à la fois (un "
                      "accord ?) ; donnez la hauteur voulue avec --pitch");
}

}  // namespace

std::string NoteOf(double hz)
{
    static constexpr const char* french[] = {"do", "do#", "ré", "ré#", "mi", "fa", "fa#", "sol", "sol#", "la", "la#", "si"};
    static constexpr const char* international[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const double midi = 69 + 12 * std::log2(hz / 440);
    const int note = static_cast<int>(std::lround(midi));
    const int cents = static_cast<int>(std::lround((midi - note) * 100));
    const int name = ((note % 12) + 12) % 12;
    const int octave = static_cast<int>(std::floor(note / 12.0));
    return std::string(french[name]) + std::to_string(octave - 2) + " (" + international[name] +
           std::to_string(octave - 1) + ") " + (cents < 0 ? "- " : "+ ") + std::to_string(std::abs(cents)) + " cents";
}

CycleCut CutCycles(SoundStream& sound, const CycleRequest& request)
{
    const double rate = sound.Rate();
    if (static_cast<double>(sound.Length()) > LongestRecording * rate)
        throw Refusal("enregistrement de plus de " + std::to_string(static_cast<int>(LongestRecording / 60)) +
                      " minutes (" + Seconds(static_cast<double>(sound.Length()) / rate) + ")");
    unsigned hopSize = 0;
    const std::vector<Hop> hops = RoughPitch(sound, hopSize);
    double loudest = -200;
    for (const Hop& hop : hops)
        loudest = std::max(loudest, hop.Db);
    if (loudest < SilenceDb)
        throw Refusal("silence : rien au-dessus de " + Decimal(SilenceDb, 0) + " dB de la pleine échelle");
    const double floor = loudest - TailDb;
    const bool given = request.Pitch.has_value();
    const auto pitched = [&](const Hop& hop) {
        return hop.Db >= floor && (given || (hop.Confidence >= Sure && hop.Hz > 0));
    };
    auto [first, last] = LongestRun(hops, pitched);
    const auto hopsFor = [&](double periods, double hz) {
        return static_cast<size_t>(std::ceil(periods * rate / hz / hopSize));
    };
    if (first > last || (!given && last - first + 1 < hopsFor(WindowPeriods + 2, 40)))
        throw Refusal("aucune hauteur nette : ni note ni voix tenue (du bruit ?)");

    // The median of the run, its glides in and out left aside.
    std::vector<double> pitches;
    for (size_t h = first; h <= last; ++h)
        pitches.push_back(hops[h].Hz);
    const double rough = given ? *request.Pitch : Percentile(pitches, 0.5);
    if (!given) {
        // A note's glide in or out, not a pitch that moves all along.
        const size_t most = (last - first) / 8;
        for (size_t cut = 0; cut < most && std::fabs(Cents(hops[first].Hz, rough)) > SemitoneCents / 2; ++cut)
            ++first;
        for (size_t cut = 0; cut < most && std::fabs(Cents(hops[last].Hz, rough)) > SemitoneCents / 2; ++cut)
            --last;
        pitches.clear();
        for (size_t h = first; h <= last; ++h)
            pitches.push_back(hops[h].Hz);
        const double low = Percentile(pitches, 0.05), high = Percentile(pitches, 0.95);
        if (Cents(high, low) > SemitoneCents)
            throw Refusal("la hauteur varie de " + Decimal(Cents(high, low), 0) + " cents (de " + Decimal(low, 1) +
                          " à " + Decimal(high, 1) + " Hz), plus d'un demi-ton : pas de note tenue");
    }
    CycleCut cut;
    // A hop's YIN window reaches past it: the steady part is where whole
    // windows of ours fit.
    const double period = rate / rough;
    const double margin = WindowPeriods * period / 2;
    const double from = static_cast<double>(first * hopSize);
    const double to = static_cast<double>((last + 1) * hopSize);
    if (to - from < 2 * margin + period)
        throw Refusal("note trop courte : moins de " + std::to_string(static_cast<int>(WindowPeriods) + 1) +
                      " périodes tenues");
    cut.From = from / rate;
    cut.To = to / rate;
    double confidence = 0;
    for (size_t h = first; h <= last; ++h)
        confidence += hops[h].Confidence;
    cut.Confidence = given ? 1 : confidence / static_cast<double>(last - first + 1);
    const double cycles = given ? 1 / period : MeanPitch(sound, from, to, 1 / period);
    cut.Hz = cycles * rate;

    std::vector<double> centres;
    if (request.At.empty()) {
        for (int i = 0; i < request.Count; ++i)
            centres.push_back(from + margin + (to - from - 2 * margin) * (i + 0.5) / request.Count);
    } else {
        for (const double at : request.At) {
            const double n = at * rate;
            const size_t hop = static_cast<size_t>(std::max(0.0, n / hopSize));
            if (n < margin || n + margin > static_cast<double>(sound.Length()))
                throw Refusal("--at " + Decimal(at, 3) + " : hors de l'enregistrement (ses " +
                              Seconds(static_cast<double>(sound.Length()) / rate) + ", à " +
                              Decimal(margin / rate, 3) + " s des bords au moins)");
            if (hop >= hops.size() || !pitched(hops[hop]) ||
                (!given && std::fabs(Cents(hops[hop].Hz, cut.Hz)) > SemitoneCents))
                throw Refusal("--at " + Decimal(at, 3) + " : pas de note tenue à cet endroit");
            centres.push_back(n);
        }
    }
    for (const double centre : centres) {
        const double local = given ? cycles : LocalPitch(sound, centre, cycles);
        cut.Cycles.push_back(CycleAt(sound, centre, local));
        if (!given)
            RefuseChord(cut.Cycles.back());
    }
    return cut;
}

}  // namespace tool
