#include "platform/audio/AudioClip.h"

#include <AL/al.h>
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/audio/AudioDevice.h"
#include "platform/io/Assets.h"
#include "platform/io/Files.h"

namespace fs = std::filesystem;

std::string AudioClip::ClipName(const std::string& fileName) {
    std::string stem = fs::path(fileName).stem().string();
    size_t i = 0;
    while (i < stem.size() && std::isdigit(static_cast<unsigned char>(stem[i]))) ++i;
    if (i > 0 && i + 1 < stem.size() && stem[i] == '_') return stem.substr(i + 1);
    return stem;
}

std::shared_ptr<AudioClip> AudioClip::FromPCM(std::string name, std::vector<int16_t> samples, int channels,
                                              int frequency) {
    if (channels < 1 || channels > 2 || frequency <= 0) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = std::move(name);
    clip->_samples = std::move(samples);
    clip->_samples.resize(clip->_samples.size() - clip->_samples.size() % static_cast<size_t>(channels));
    clip->_channels = channels;
    clip->_frequency = frequency;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadWAV(const std::string& path) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 len = 0;
    // Through the one reader: a pipe or device named like a clip is refused instead of read for ever.
    std::string file;
    if (Files::ReadAll(path, MaxFileSize, file) != Files::ReadResult::Ok) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &data, &len)) return nullptr;
    const int outChannels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, outChannels, spec.freq) <
        0) {
        SDL_FreeWAV(data);
        return nullptr;
    }
    std::vector<Uint8> bytes(static_cast<size_t>(len) *
                             static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
    if (len > 0) std::memcpy(bytes.data(), data, len);
    SDL_FreeWAV(data);
    int outLen = static_cast<int>(len);
    if (cvt.needed && len > 0) {
        cvt.buf = bytes.data();
        cvt.len = static_cast<int>(len);
        if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
        outLen = cvt.len_cvt;
    }
    std::vector<int16_t> samples(static_cast<size_t>(outLen) / sizeof(int16_t));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
    return FromPCM(ClipName(path), std::move(samples), outChannels, spec.freq);
}

AudioClip::~AudioClip() {
    if (_buffer && _bufferGeneration == AudioDevice::generation() && AudioDevice::isOpen())
        alDeleteBuffers(1, &_buffer);
}

float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(frames()) / static_cast<double>(_frequency));
}

unsigned AudioClip::Buffer() {
    if (!AudioDevice::isOpen() || _samples.empty()) return 0;
    if (_buffer && _bufferGeneration == AudioDevice::generation()) return _buffer;
    ALuint b = 0;
    alGetError();
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(b, _channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, _samples.data(),
                 static_cast<ALsizei>(_samples.size() * sizeof(int16_t)), _frequency);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return 0;
    }
    _buffer = b;
    _bufferGeneration = AudioDevice::generation();
    return _buffer;
}

std::vector<std::shared_ptr<AudioClip>> AudioResources::LoadAll(const std::string& folder) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    const std::string dir = Assets::Find(folder);
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return clips;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".wav") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    AudioDevice::Ensure();
    // A clip's id is the number its file name starts with, so a clip that is missing or fails to load
    // leaves a gap (null) instead of shifting every later id onto the wrong sound.
    std::vector<std::string> unnumbered;
    for (const auto& n : names) {
        std::size_t digits = 0;
        while (digits < n.size() && digits < 4 && std::isdigit(static_cast<unsigned char>(n[digits])))
            ++digits;
        if (digits == 0 || digits == 4 || n[digits] != '_') {
            unnumbered.push_back(n);
            continue;
        }
        const auto id = static_cast<std::size_t>(std::stoi(n.substr(0, digits)));
        if (id < clips.size() && clips[id]) continue;  // the first file of a number wins
        if (id >= clips.size()) clips.resize(id + 1);
        if (auto clip = AudioClip::LoadWAV((fs::path(dir) / n).string())) {
            clip->Buffer();  // upload now rather than at the first play
            clips[id] = std::move(clip);
        }
    }
    for (const auto& n : unnumbered)
        if (auto clip = AudioClip::LoadWAV((fs::path(dir) / n).string())) {
            clip->Buffer();
            clips.push_back(std::move(clip));
        }
    return clips;
}
