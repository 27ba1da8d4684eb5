#pragma once
// What the game sends to the sound card, recorded: OpenAL Soft's loopback device mixes only when asked,
// so every frame of 1/60 s is followed by exactly its 735 frames of sound, mixed in periods of the size
// the game asks of a real card. A whole game runs in a child run of the test binary, which writes the
// sound (stereo float WAV) and the trace lines that place each sound request in it.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

extern char** environ;

namespace mix {

constexpr int Rate = 44100;
constexpr int FrameSamples = Rate / 60;  // one frame of the game
constexpr int Period = 256;              // the mixing period the game asks of a sound card

// Mixes the loopback device's sound of one frame after another, in whole periods as a card takes them.
class FrameMixer {
public:
    void AfterFrame() {
        due += FrameSamples;
        while (rendered + Period <= due) {
            const size_t at = sound.size();
            sound.resize(at + 2 * Period);
            AudioDevice::Render(sound.data() + at, Period);
            rendered += Period;
        }
    }
    size_t rendered = 0, due = 0;
    std::vector<float> sound;  // interleaved stereo
};

inline void WriteFloatWav(const std::filesystem::path& path, const std::vector<float>& stereo) {
    std::ofstream f(path, std::ios::binary);
    const uint32_t bytes = static_cast<uint32_t>(stereo.size() * sizeof(float));
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(2);
    u32(Rate);
    u32(Rate * 8);
    u16(8);
    u16(32);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(stereo.data()), static_cast<std::streamsize>(bytes));
}

// Interleaved stereo of a WAV file this test or OpenAL's wave writer made: 32-bit float or 16-bit PCM; a
// data size left open counts to the end of the file.
inline bool ReadWav(const std::filesystem::path& path, std::vector<float>& stereo) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t o) {
        return static_cast<uint32_t>(static_cast<uint8_t>(b[o]) | static_cast<uint8_t>(b[o + 1]) << 8);
    };
    auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0) return false;
    int bits = 0, channels = 0;
    for (size_t o = 12; o + 8 <= b.size();) {
        const uint32_t size = u32(o + 4);
        if (std::memcmp(b.data() + o, "fmt ", 4) == 0) {
            channels = static_cast<int>(u16(o + 10));
            bits = static_cast<int>(u16(o + 22));
        } else if (std::memcmp(b.data() + o, "data", 4) == 0) {
            if (channels != 2 || (bits != 16 && bits != 32)) return false;
            size_t end = o + 8 + size;
            if (size == 0 || end > b.size()) end = b.size();
            stereo.clear();
            for (size_t p = o + 8; p + bits / 8 <= end; p += static_cast<size_t>(bits / 8)) {
                if (bits == 32) {
                    float v;
                    std::memcpy(&v, b.data() + p, 4);
                    stereo.push_back(v);
                } else {
                    stereo.push_back(static_cast<float>(static_cast<int16_t>(u16(p))) / 32768.0f);
                }
            }
            return true;
        }
        o += 8 + size + (size & 1);
    }
    return false;
}

// Runs the child test `test` of this binary with `env` added (OpenAL's settings only as given there);
// true when it passed.
inline bool RunChild(const std::string& test, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LB_MIX_", 7) != 0 && std::strncmp(*e, "ALSOFT_", 7) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + test;
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::vector<nlohmann::json> ReadLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

}  // namespace mix
