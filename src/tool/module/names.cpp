/*
 * Turns the texts of the audio and spectral options into values. Four functions match a name
 * against a fixed table through Named and return an optional, leaving the caller to refuse an
 * empty one. FrameList parses its list itself, has Number read each bound, and throws at the first
 * piece it cannot take.
 */
#include "module/names.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "image/image.h"
#include "text/names.h"

namespace tool {

namespace {

// FrameList stops adding once the size is past this, so a list can end with 4097 entries, one over
// the limit. Later pieces are still checked but add nothing.
constexpr size_t FrameListLimit = 4096;

// The whole text must be one number: "12x" ends early, and a value too large for long long sets
// ec. from_chars accepts a minus sign, so the "-3" left by "5--3" is refused as negative.
std::optional<long long> Number(std::string_view text)
{
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<Bits> BitsNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Bits> names[] = {
        {"8", Bits::U8},
        {"16", Bits::S16},
        {"24", Bits::S24},
        {"32f", Bits::F32},
    };
    return Named(names, name);
}

std::optional<Resize> ResizeNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Resize> names[] = {
        {"bandlimit", Resize::Bandlimit},
        {"linear", Resize::Linear},
        {"none", Resize::None},
    };
    return Named(names, name);
}

std::vector<int> FrameList(std::string_view text)
{
    std::vector<int> frames;
    size_t pos = 0;
    // With <=, a trailing comma still yields its empty piece: "3," gives "3", then an empty piece
    // at pos 2, which is refused. An empty text fails the same way.
    while (pos <= text.size()) {
        const size_t end = std::min(text.find(',', pos), text.size());
        const std::string_view piece = text.substr(pos, end - pos);
        const size_t dash = piece.find('-');
        const auto first = Number(piece.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : Number(piece.substr(dash + 1));
        if (!first || !last || *last < *first)
            throw Error("--frames : « " + std::string(piece) +
                        " » n'est ni un numéro de trame ni une suite N-M croissante");
        // last is at least first here, so this one test bounds both before the casts to int.
        if (*last > std::numeric_limits<int>::max())
            throw Error("--frames : « " + std::string(piece) + " » : trame " + std::to_string(*last) +
                        " hors limites, une trame de 0 à " + std::to_string(std::numeric_limits<int>::max()) +
                        " est attendue");
        // A list longer than the pages is refused whatever its length, so
        // a huge range need not be built.
        for (long long f = *first; f <= *last && frames.size() <= FrameListLimit; ++f)
            frames.push_back(static_cast<int>(f));
        pos = end + 1;
    }
    return frames;
}

std::optional<Reference> ReferenceNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Reference> names[] = {
        {"fundamental", Reference::Fundamental},
        {"fs", Reference::FullScale},
    };
    return Named(names, name);
}

std::optional<Filter> FilterNamed(std::string_view name)
{
    static constexpr std::pair<std::string_view, Filter> names[] = {
        {"lowpass", Filter::Lowpass},
        {"highpass", Filter::Highpass},
    };
    return Named(names, name);
}

}  // namespace tool
