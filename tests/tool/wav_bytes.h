// WAV files made byte by byte, as the tests' own peer: the RIFF layout
// written out here, not by the library under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline void PutLittle(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string RiffChunkBytes(const std::string& id, const std::string& body)
{
    std::string out = id;
    PutLittle(out, static_cast<uint32_t>(body.size()), 4);
    out += body;
    if (body.size() % 2 != 0)
        out += '\0';
    return out;
}

// 16-bit PCM, channels interleaved in `samples`; `extra` chunks go before
// the data.
inline std::string Pcm16Wav(const std::vector<int16_t>& samples, int channels = 1, int rate = 44100,
                            const std::string& extra = "")
{
    std::string fmt;
    PutLittle(fmt, 1, 2);  // PCM
    PutLittle(fmt, static_cast<uint32_t>(channels), 2);
    PutLittle(fmt, static_cast<uint32_t>(rate), 4);
    PutLittle(fmt, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLittle(fmt, static_cast<uint32_t>(channels * 2), 2);
    PutLittle(fmt, 16, 2);
    std::string data;
    for (const int16_t s : samples)
        PutLittle(data, static_cast<uint16_t>(s), 2);
    const std::string body = "WAVE" + RiffChunkBytes("fmt ", fmt) + extra + RiffChunkBytes("data", data);
    std::string file = "RIFF";
    PutLittle(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

inline uint32_t ReadLittle32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}
