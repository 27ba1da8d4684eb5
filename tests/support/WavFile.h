#pragma once
// Small PCM WAV files written by the tests that need a clip on disk.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

// A PCM WAV with `bits` per sample (8 = unsigned bytes, else 16-bit signed), its raw samples given
// interleaved.
inline void WriteWav(const std::filesystem::path& path, int channels, int rate, int bits,
                     const std::vector<int>& samples) {
    std::ofstream f(path, std::ios::binary);
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * (bits / 8));
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    f.write("data", 4);
    u32(bytes);
    for (int s : samples) {
        if (bits == 8)
            f.put(static_cast<char>(s));
        else
            u16(static_cast<uint16_t>(static_cast<int16_t>(s)));
    }
}
