/*
 * Decodes audio through libsndfile and writes mono WAV by hand. A SoundStream opens a regular file
 * through its descriptor and a pipe or a string through memory, and Open checks the header, the
 * channel and the announced length before Read decodes one channel, piece by piece. ReadSound does
 * all of it for a sound short enough to be a table. WriteWav goes the other way: it sends a
 * complete header first, then pulls samples from a source and pushes bytes to a sink, so the
 * sample count must be known at the start.
 */
#include "audio/audio.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include "formats/formats.h"
#include "module/names.h"
#include "image/image.h"
#include "text/names.h"
#include "files.h"
#include "text/messages.h"

namespace tool {

namespace {

// A file in memory as libsndfile's virtual I/O sees it: reading from the
// bytes given, or writing into a buffer that grows.
struct Memory {
    std::string Bytes;
    // A view only: the bytes behind it must stay in place as long as libsndfile may read.
    std::string_view Source;  // when reading
    sf_count_t Pos = 0;
    bool Writing = false;

    sf_count_t Size() const { return static_cast<sf_count_t>(Writing ? Bytes.size() : Source.size()); }
};

Memory& MemoryOf(void* user)
{
    return *static_cast<Memory*>(user);
}

sf_count_t MemoryLength(void* user)
{
    return MemoryOf(user).Size();
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    Memory& m = MemoryOf(user);
    sf_count_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = m.Pos; break;
    case SEEK_END: base = m.Size(); break;
    default: return -1;
    }
    // A position past the end reads nothing; it is no fault until used.
    if (offset < -base || offset > (sf_count_t{1} << 40))
        return -1;
    // Reached only by an accepted offset, so a refused seek leaves the position alone. In 100
    // bytes, SEEK_END with -8 gives 92, while -101 is refused.
    m.Pos = base + offset;
    return m.Pos;
}

sf_count_t MemoryRead(void* ptr, sf_count_t count, void* user)
{
    Memory& m = MemoryOf(user);
    const std::string_view from = m.Writing ? std::string_view(m.Bytes) : m.Source;
    if (count <= 0 || m.Pos >= m.Size())
        return 0;
    // Cut to what is left: at position 90 of 100 bytes, a request for 20 copies 10.
    const sf_count_t n = std::min(count, m.Size() - m.Pos);
    std::memcpy(ptr, from.data() + m.Pos, static_cast<size_t>(n));
    m.Pos += n;
    return n;
}

sf_count_t MemoryWrite(const void* ptr, sf_count_t count, void* user)
{
    Memory& m = MemoryOf(user);
    if (!m.Writing || count <= 0)
        return 0;
    // A write may start past the end: at position 10 of a 4-byte buffer, resize fills bytes 4 to 9
    // with zeros. A write inside the buffer overwrites and never shortens it.
    const size_t end = static_cast<size_t>(m.Pos + count);
    if (end > m.Bytes.size())
        m.Bytes.resize(end);
    std::memcpy(m.Bytes.data() + m.Pos, ptr, static_cast<size_t>(count));
    m.Pos += count;
    return count;
}

sf_count_t MemoryTell(void* user)
{
    return MemoryOf(user).Pos;
}

// The callbacks are matched by position: length, seek, read, write, tell.
SF_VIRTUAL_IO MemoryIo = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};

// A regular file as libsndfile's virtual I/O sees it: read where asked,
// through the descriptor the file policy opened.
struct Descriptor {
    // Borrowed: nothing here closes it.
    int Fd = -1;
    // Taken once at opening; seeks from the end count from this value.
    sf_count_t Size = 0;
    sf_count_t Pos = 0;
};

Descriptor& DescriptorOf(void* user)
{
    return *static_cast<Descriptor*>(user);
}

sf_count_t DescriptorLength(void* user)
{
    return DescriptorOf(user).Size;
}

sf_count_t DescriptorSeek(sf_count_t offset, int whence, void* user)
{
    Descriptor& d = DescriptorOf(user);
    // Whatever is neither SEEK_SET nor SEEK_CUR counts from the end.
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? d.Pos : d.Size;
    if (offset < -base || offset > (sf_count_t{1} << 40))
        return -1;
    d.Pos = base + offset;
    return d.Pos;
}

sf_count_t DescriptorRead(void* ptr, sf_count_t count, void* user)
{
    Descriptor& d = DescriptorOf(user);
    sf_count_t done = 0;
    while (done < count) {
        // pread takes the position from Pos and leaves the descriptor's own offset alone. The loop
        // goes on after a short read or an interrupted call; an end of file or an error returns
        // what was read so far.
        const ssize_t n = pread(d.Fd, static_cast<char*>(ptr) + done, static_cast<size_t>(count - done), d.Pos);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
        d.Pos += n;
    }
    return done;
}

sf_count_t DescriptorWrite(const void*, sf_count_t, void*)
{
    // Zero bytes written tells libsndfile that the write failed: this side only reads.
    return 0;
}

sf_count_t DescriptorTell(void* user)
{
    return DescriptorOf(user).Pos;
}

SF_VIRTUAL_IO DescriptorIo = {DescriptorLength, DescriptorSeek, DescriptorRead, DescriptorWrite, DescriptorTell};

struct CloseSound {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, CloseSound>;

FormatError Refusal(const std::string& reason)
{
    return FormatError(0, 0, reason);
}

std::string OpenFailure(int code)
{
    switch (code) {
    case SF_ERR_UNRECOGNISED_FORMAT: return "pas un fichier audio reconnu (WAV, AIFF, FLAC…)";
    case SF_ERR_UNSUPPORTED_ENCODING: return "codage audio non pris en charge";
    default: return "fichier audio abîmé ou incomplet";
    }
}

uint32_t Little32(std::string_view bytes, size_t at)
{
    uint32_t v = 0;
    // From the highest byte down, so 10 27 00 00 in hex gives 0x2710, or 10000. The unsigned cast
    // keeps bytes from 0x80 up from being sign-extended; the caller makes sure that four bytes are
    // there.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

void PutLittle16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void PutLittle32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string Chunk(std::string_view id, const std::string& body)
{
    std::string out(id);
    PutLittle32(out, static_cast<uint32_t>(body.size()));
    out += body;
    // RIFF chunks are padded to an even length, and the size field does not count the pad. A body
    // of 15 bytes takes 8 + 15 + 1 = 24 bytes.
    if (body.size() % 2 != 0)
        out += '\0';
    return out;
}

// The frame size a wavetable file announces: "<!>" and its digits, 0
// without one. Throws FormatError for a size no frame has.
int ClmFrameSize(std::string_view bytes)
{
    const auto clm = RiffChunk(bytes, "clm ");
    if (!clm || clm->substr(0, 3) != "<!>")
        return 0;
    // The text ends at the first space or NUL, or with the chunk: "<!>2048 00000000" leaves
    // "<!>2048". The explicit length 2 keeps the NUL in the search set.
    const std::string_view text = clm->substr(0, std::min(clm->find_first_of(std::string_view(" \0", 2)), clm->size()));
    long long size = 0;
    const auto [end, ec] = std::from_chars(text.data() + 3, text.data() + text.size(), size);
    // All that follows "<!>" must be digits: "<!>20x" is refused, not read as 20.
    if (ec != std::errc() || end != text.data() + text.size() || size < 1 || size > LongestFrame)
        throw Refusal("bloc clm " + Quote(text) + " : des trames de 1 à " + std::to_string(LongestFrame) +
                      " échantillons sont attendues");
    return static_cast<int>(size);
}

// A header may announce far more samples than the file holds (a FLAC's
// count is only its word): what so many samples would cost is not spent
// on a file that has them not.
void ExpectAnnounced(SNDFILE* file, uint64_t count, int channels)
{
    // One value per channel, since sf_readf_double writes a whole frame.
    std::vector<double> last(static_cast<size_t>(channels));
    // The last frame must decode as well as be sought. Zero is tested first because count - 1
    // would wrap around.
    const bool there = count == 0 || (sf_seek(file, static_cast<sf_count_t>(count - 1), SEEK_SET) >= 0 &&
                                      sf_readf_double(file, last.data(), 1) == 1);
    if (!there || sf_seek(file, 0, SEEK_SET) != 0)
        throw Refusal("l'en-tête annonce " + std::to_string(count) +
                      " échantillons, bien plus que le fichier n'en contient (fichier tronqué ou abîmé)");
}

int BitCount(Bits depth)
{
    switch (depth) {
    case Bits::U8: return 8;
    case Bits::S16: return 16;
    case Bits::S24: return 24;
    case Bits::F32: return 32;
    }
    return 0;
}

// A sample at full 32-bit scale, rounded to the depth's own step, so that
// libsndfile's shift down to the depth loses nothing.
int IntegerSample(double sample, int bits)
{
    const double scale = std::ldexp(1.0, bits - 1);
    // The positive side is one step shorter: at 16 bits, 1.0 becomes 32767 and -1.0 becomes
    // -32768.
    const double step = std::clamp(std::nearbyint(sample * scale), -scale, scale - 1);
    // The lowest step times its factor is exactly the smallest int, as in -32768 * 65536, so the
    // product cannot overflow.
    return static_cast<int>(step) * (1 << (32 - bits));
}

// MIDI's note and the part of a semitone above it, for a pitch in Hz.
std::pair<uint32_t, uint32_t> MidiNote(double hz)
{
    // Without a pitch there is no logarithm to take; 60 is middle C.
    if (hz <= 0)
        return {60, 0};
    // 440 Hz gives 69 and each octave adds 12, so 880 Hz gives 81; pitches outside MIDI's range
    // stop at 0 or 127.
    const double note = std::clamp(69 + 12 * std::log2(hz / 440), 0.0, 127.0);
    const double whole = std::floor(note);
    // Counted in steps of 2^-32 semitone: half a semitone is 2147483648. The upper bound keeps the
    // value within 32 bits.
    const double fraction = std::min(std::ldexp(note - whole, 32), 4294967295.0);
    return {static_cast<uint32_t>(whole), static_cast<uint32_t>(fraction)};
}

// Fifteen words in the order the `smpl` chunk fixes, 60 bytes in all: nine for the header, then
// six for its single loop. The rate must not be zero.
std::string SmplBody(const Loop& loop, int rate)
{
    std::string body;
    const auto [note, fraction] = MidiNote(loop.Pitch);
    PutLittle32(body, 0);  // maker
    PutLittle32(body, 0);  // product
    // Rounded to the nearest: 44100 Hz gives 22676.
    PutLittle32(body, static_cast<uint32_t>(std::lround(1e9 / rate)));  // sample period in ns
    PutLittle32(body, note);
    PutLittle32(body, fraction);
    PutLittle32(body, 0);  // SMPTE format
    PutLittle32(body, 0);  // SMPTE offset
    PutLittle32(body, 1);  // loops
    PutLittle32(body, 0);  // sampler data
    PutLittle32(body, 0);  // cue point
    PutLittle32(body, 0);  // forward
    PutLittle32(body, loop.First);
    PutLittle32(body, loop.Last);
    PutLittle32(body, 0);  // fraction
    PutLittle32(body, 0);  // forever
    return body;
}

// Where a wavetable file's `clm ` chunk sits: before the samples, within
// the first bytes.
constexpr size_t HeaderBytes = 1 << 16;

}  // namespace

// What libsndfile works on while a stream is open. It keeps a pointer to At or Whole, so they live
// on the heap beside the handle. Sound is declared last and so is destroyed first: sf_close runs
// while the descriptor and the bytes it may call on still exist.
struct SoundStream::Source {
    files::Reader File;
    Descriptor At;
    Memory Whole;  // a pipe's bytes
    SoundFile Sound;
};

SoundStream::SoundStream(const std::string& path, int channel, size_t pipeLimit) : In(std::make_unique<Source>())
{
    if (!In->File.Open(path == "-" ? "/dev/stdin" : path.c_str(), files::Mode::Stream))
        throw Error(Shown(path) + " : impossible d'ouvrir le fichier (" + SystemReason(errno) + ")");
    struct stat st {};
    const int fd = In->File.Descriptor();
    // Standard input redirected from a regular file also takes this path; only the rest is read
    // into memory whole.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        In->At.Fd = fd;
        In->At.Size = st.st_size;
        if (st.st_size == 0)
            throw Refusal("fichier vide");
        std::string header(static_cast<size_t>(std::min<off_t>(st.st_size, HeaderBytes)), '\0');
        // Shortened to what was really read, so the header holds no filler bytes.
        header.resize(static_cast<size_t>(DescriptorRead(header.data(), static_cast<sf_count_t>(header.size()), &In->At)));
        // The read above moved the position; libsndfile must start at the first byte.
        In->At.Pos = 0;
        Open(DescriptorIo, &In->At, header, channel);
        return;
    }
    // A pipe cannot seek: its bytes are kept.
    In->Whole.Bytes = ReadWholeFile(path, pipeLimit);
    // Taken once Bytes has its final content; a later change to Bytes could leave the view
    // dangling.
    In->Whole.Source = In->Whole.Bytes;
    Open(MemoryIo, &In->Whole, In->Whole.Bytes, channel);
}

SoundStream::SoundStream(std::string bytes, int channel) : In(std::make_unique<Source>())
{
    In->Whole.Bytes = std::move(bytes);
    In->Whole.Source = In->Whole.Bytes;
    Open(MemoryIo, &In->Whole, In->Whole.Bytes, channel);
}

// Both constructors end here. The header is used for the `clm ` chunk and the test for emptiness;
// libsndfile reads the file itself through `io` and `user`, which must stay valid as long as the
// stream.
void SoundStream::Open(SF_VIRTUAL_IO& io, void* user, std::string_view header, int channel)
{
    if (header.empty())
        throw Refusal("fichier vide");
    SF_INFO info{};
    In->Sound.reset(sf_open_virtual(&io, SFM_READ, &info, user));
    // With no handle to ask, the reason comes from sf_error(nullptr).
    if (!In->Sound)
        throw Refusal(OpenFailure(sf_error(nullptr)));
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0)
        throw Refusal("fichier audio abîmé ou incomplet");
    // Channel 0 means that none was chosen, which is accepted only when there is nothing to
    // choose.
    if (channel == 0 && info.channels > 1)
        throw Refusal(std::to_string(info.channels) + " canaux : choisissez-en un avec --channel (1 à " +
                      std::to_string(info.channels) + ")");
    if (channel > info.channels)
        throw Refusal("pas de canal " + std::to_string(channel) + " : le fichier en a " +
                      std::to_string(info.channels));
    SampleRate = info.samplerate;
    ChannelCount = info.channels;
    Count = static_cast<uint64_t>(info.frames);
    // Channels count from 1 and the index from 0: 3 becomes 2, while 0 and 1 both give the first.
    Which = static_cast<size_t>(std::max(channel, 1) - 1);
    // A stream whose length its writer could not know says so: the
    // largest count.
    if (info.frames != SF_COUNT_MAX)
        ExpectAnnounced(In->Sound.get(), Count, info.channels);
    // Cut here because a pipe or a string hands over all its bytes as the header.
    Clm = ClmFrameSize(header.substr(0, HeaderBytes));
}

SoundStream::~SoundStream() = default;

// Samples past the end read as silence: with 100 samples, a request for 32 from 90 decodes 10 and
// leaves 22 zeros. Each call seeks first, so calls may come in any order. A failure throws with
// `out` possibly half filled.
void SoundStream::Read(uint64_t first, std::span<double> out)
{
    std::fill(out.begin(), out.end(), 0.0);
    if (first >= Count)
        return;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(out.size(), Count - first));
    if (sf_seek(In->Sound.get(), static_cast<sf_count_t>(first), SEEK_SET) < 0)
        throw Refusal("fichier audio abîmé ou incomplet");
    const size_t channels = static_cast<size_t>(ChannelCount);
    constexpr size_t Piece = 4096;
    // Room for whole frames, since libsndfile decodes all channels together; at most 4096 frames
    // at a time, however long the request.
    Block.resize(Piece * channels);
    for (size_t done = 0; done < wanted;) {
        const size_t n = std::min(Piece, wanted - done);
        const sf_count_t got = sf_readf_double(In->Sound.get(), Block.data(), static_cast<sf_count_t>(n));
        // Fewer frames than asked is fine and the loop goes on; none at all, before the announced
        // count is reached, is a damaged file.
        if (got <= 0)
            throw Refusal("fichier audio abîmé ou incomplet");
        for (size_t i = 0; i < static_cast<size_t>(got); ++i) {
            // Frames are interleaved: in stereo, the second channel of frame 3 is at 3 * 2 + 1 =
            // 7.
            const double s = Block[i * channels + Which];
            // Infinities and NaN stop here, so callers get finite numbers only.
            if (!std::isfinite(s))
                throw Refusal("échantillon " + std::to_string(first + done + i) + " non fini");
            out[done + i] = s;
        }
        done += static_cast<size_t>(got);
    }
}

uint8_t LevelOfSample(double sample)
{
    // Silence is 128 and -1.0 is 0; 1.0 would be 256 and is held at 255.
    return static_cast<uint8_t>(std::clamp(std::round(128 + 128 * sample), 0.0, 255.0));
}

double SampleOfLevel(int level)
{
    // Levels 0 to 255 give -1.0 to 127/128, and LevelOfSample brings each back to the same level.
    return (level - 128) / 128.0;
}

Sound ReadSound(std::string_view bytes, int channel)
{
    SoundStream stream{std::string(bytes), channel};
    // Before the resize below, so the limit also bounds the memory asked for.
    CheckTable(stream);
    Sound sound;
    sound.Rate = stream.Rate();
    sound.Channels = stream.Channels();
    sound.FrameSize = stream.FrameSize();
    sound.Samples.resize(static_cast<size_t>(stream.Length()));
    stream.Read(0, sound.Samples);
    return sound;
}

void CheckTable(const SoundStream& sound)
{
    // From the header: a file far too long is refused before any of it is
    // decoded.
    if (sound.Length() > SoundLimit)
        throw Refusal("trop long pour une table d'ondes (plus de " + std::to_string(SoundLimit) + " échantillons)");
    if (sound.Length() == 0)
        throw Refusal("aucun échantillon (fichier audio vide)");
}

std::string WriteWav(std::span<const double> samples, const WavFormat& format)
{
    // The source copies from the caller's span, which has to last only for this call.
    return WriteWav(samples.size(), [&](uint64_t first, std::span<double> out) {
        std::copy_n(samples.begin() + static_cast<long>(first), out.size(), out.begin());
    }, format);
}

std::string WriteWav(uint64_t count, const SampleSource& source, const WavFormat& format)
{
    std::string wav;
    WriteWav(count, source, format, [&](std::string_view bytes) { wav += bytes; });
    return wav;
}

// Rounds as IntegerSample does but without its clamp, so it is true just where that clamp would
// change the value. At 16 bits 0.99998 rounds to 32767 and fits, while 1.0 gives 32768 and clips.
bool Clips(double sample, Bits depth)
{
    if (depth == Bits::F32)
        return false;
    const double scale = std::ldexp(1.0, BitCount(depth) - 1);
    const double step = std::nearbyint(sample * scale);
    return step < -scale || step > scale - 1;
}

std::string ClmText(int frameSize)
{
    // ClmFrameSize reads this back: the digits start after "<!>" and stop at the space.
    return "<!>" + std::to_string(frameSize) + " 00000000";
}

void WriteWav(uint64_t count, const SampleSource& source, const WavFormat& format, const ByteSink& sink)
{
    const int bits = BitCount(format.Depth);
    const bool floats = format.Depth == Bits::F32;
    const uint32_t bytesPerSample = static_cast<uint32_t>(bits / 8);
    // The WAV rules: PCM's `fmt ` of 16 bytes; any other format's carries
    // the size of its extension (none, 0) and comes with a `fact` chunk
    // that counts the samples.
    std::string fmt;
    // Format tag 3 is IEEE float and 1 is integer PCM.
    PutLittle16(fmt, floats ? 3 : 1);
    PutLittle16(fmt, 1);
    PutLittle32(fmt, static_cast<uint32_t>(format.Rate));
    // Bytes per second: 44100 Hz at 16 bits gives 88200.
    PutLittle32(fmt, static_cast<uint32_t>(format.Rate) * bytesPerSample);
    PutLittle16(fmt, static_cast<uint16_t>(bytesPerSample));
    PutLittle16(fmt, static_cast<uint16_t>(bits));
    if (floats)
        PutLittle16(fmt, 0);
    std::string chunks = Chunk("fmt ", fmt);
    if (floats) {
        std::string fact;
        PutLittle32(fact, static_cast<uint32_t>(count));
        chunks += Chunk("fact", fact);
    }
    // Ours before the samples, where readers that stop at "data" still
    // find them.
    if (format.FrameSize > 0)
        chunks += Chunk("clm ", ClmText(format.FrameSize));
    if (format.Loops)
        chunks += Chunk("smpl", SmplBody(*format.Loops, format.Rate));
    // In 64 bits, so that a long sound meets the limit below and does not wrap around.
    const uint64_t dataSize = count * bytesPerSample;
    // Counts the whole file with a possible pad byte. It comes before the first call of the sink,
    // so a refused sound leaves nothing written.
    if (12 + chunks.size() + 8 + dataSize + 1 > UINT32_MAX)
        throw Error("écriture du WAV impossible (plus de 4 Go)");
    std::string head = "RIFF";
    // RIFF's size leaves out its own first 8 bytes. For 100 samples at 16 bits with only `fmt `,
    // that is 4 + 24 + 8 + 200 = 236, in a file of 244 bytes.
    PutLittle32(head, static_cast<uint32_t>(4 + chunks.size() + 8 + dataSize + dataSize % 2));
    head += "WAVE";
    head += chunks;
    head += "data";
    PutLittle32(head, static_cast<uint32_t>(dataSize));
    sink(head);
    std::array<double, 4096> chunk;
    std::string bytes;
    for (uint64_t done = 0; done < count;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), count - done));
        // The source is asked for consecutive stretches, in order, and must fill the whole span.
        source(done, std::span<double>(chunk.data(), n));
        bytes.clear();
        for (size_t i = 0; i < n; ++i) {
            if (floats) {
                const float f = static_cast<float>(chunk[i]);
                uint32_t v = 0;
                // Copies the float's bits as they are; a conversion would turn 0.5 into 0.
                std::memcpy(&v, &f, 4);
                PutLittle32(bytes, v);
                continue;
            }
            // Undoes the full-scale shift and leaves the sample in the low bits: -0.5 at 16 bits
            // is 0xC0000000, then 0xC000.
            const uint32_t v = static_cast<uint32_t>(IntegerSample(chunk[i], bits)) >> (32 - bits);
            // 8-bit WAV samples are unsigned, the others signed.
            const uint32_t stored = bits == 8 ? (v ^ 0x80) : v;
            for (uint32_t b = 0; b < bytesPerSample; ++b)
                bytes += static_cast<char>((stored >> (8 * b)) & 0xFF);
        }
        sink(bytes);
        done += n;
    }
    // The pad after odd data is counted in RIFF's size but not in that of `data`. The explicit
    // length makes the NUL a byte to write.
    if (dataSize % 2 != 0)
        sink(std::string_view("\0", 1));
}

// Walks the chunks from offset 12 and returns the first body with this id, as a view into `file`
// that is valid only as long as those bytes. A chunk cut short by the end gives what is there.
std::optional<std::string_view> RiffChunk(std::string_view file, std::string_view id)
{
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE")
        return std::nullopt;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const size_t size = Little32(file, at + 4);
        const size_t body = at + 8;
        if (file.substr(at, 4) == id)
            return file.substr(body, std::min(size, file.size() - body));
        // Nothing can follow a chunk that runs past the end.
        if (size > file.size() - body)
            break;
        // Skips the pad byte of an odd body: a 15-byte chunk at 12 has its body at 20, and the
        // next chunk starts at 36.
        at = body + size + (size % 2);
    }
    return std::nullopt;
}

}  // namespace tool
