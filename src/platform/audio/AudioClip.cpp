#include "platform/audio/AudioClip.h"

#include <AL/al.h>
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/OggReader.h"
#include "platform/io/Assets.h"
#include "platform/io/Files.h"

namespace fs = std::filesystem;

std::string AudioClip::ClipName(const std::string& fileName) {
    std::string stem = fs::path(fileName).stem().string();
    size_t i = 0;
    while (i < stem.size() && std::isdigit(static_cast<unsigned char>(stem[i]))) ++i;
    // The prefix goes only when something is left after it: "03_PanelSlide" is cut at index 3,
    // while "12_" and "808" stay whole.
    if (i > 0 && i + 1 < stem.size() && stem[i] == '_') return stem.substr(i + 1);
    return stem;
}

std::shared_ptr<AudioClip> AudioClip::FromPCM(std::string name, std::vector<int16_t> samples, int channels,
                                              int frequency) {
    if (channels < 1 || channels > 2 || frequency <= 0) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = std::move(name);
    clip->_samples = std::move(samples);
    // Drops a trailing partial frame: 7 stereo samples become 6, which makes 3 frames.
    clip->_samples.resize(clip->_samples.size() - clip->_samples.size() % static_cast<size_t>(channels));
    clip->_channels = channels;
    clip->_frequency = frequency;
    clip->_frames = clip->_samples.size() / static_cast<size_t>(channels);
    return clip;
}

namespace {
// The samples of a WAV file as 16-bit PCM with one or two channels, converted in place in the one buffer
// they end up in. False when SDL cannot read or convert the file.
bool ReadWAV(const std::string& path, std::vector<int16_t>& samples, int& channels, int& frequency) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 len = 0;
    {
        // Through the one reader: a pipe or device named like a clip is refused instead of read for ever.
        std::string file;
        if (Files::ReadAll(path, AudioClip::MaxFileSize, file) != Files::ReadResult::Ok) return false;
        // SDL reads from `file` in place, so the string must outlive the load. MaxFileSize keeps
        // the size within an int.
        SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
        // The 1 makes SDL close `rw` itself, whether the load succeeds or not.
        if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &data, &len)) return false;
    }  // the file's bytes go before the samples are made
    channels = spec.channels >= 2 ? 2 : 1;
    frequency = spec.freq;
    SDL_AudioCVT cvt;
    // The rate is the same on both sides, so only the sample format and the channel count can
    // change.
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, channels, spec.freq) <
        0) {
        SDL_FreeWAV(data);
        return false;
    }
    // SDL_ConvertAudio works in place and may need len_mult times the input: 1000 bytes with
    // len_mult 2 need 2000. The next line rounds up to whole samples.
    const size_t room =
        static_cast<size_t>(len) * static_cast<size_t>(cvt.needed && cvt.len_mult > 0 ? cvt.len_mult : 1);
    samples.assign((room + sizeof(int16_t) - 1) / sizeof(int16_t), 0);
    if (len > 0) std::memcpy(samples.data(), data, len);
    SDL_FreeWAV(data);
    size_t outLen = len;
    if (cvt.needed && len > 0) {
        cvt.buf = reinterpret_cast<Uint8*>(samples.data());
        cvt.len = static_cast<int>(len);
        if (SDL_ConvertAudio(&cvt) != 0) return false;
        // The real size after conversion, which can be smaller than the room set aside.
        outLen = static_cast<size_t>(cvt.len_cvt);
    }
    samples.resize(outLen / sizeof(int16_t));
    // A conversion that shrinks the data, such as 32-bit to 16-bit, leaves spare memory; it is
    // given back when it exceeds a quarter of what is used.
    if (samples.capacity() > samples.size() + samples.size() / 4) samples.shrink_to_fit();
    return true;
}

// Built byte by byte, so the host's byte order does not matter: 44 AC 00 00 (hex) gives 44100. The
// top byte is widened to unsigned first, since shifting it as an int could overflow.
uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::LoadWAV(const std::string& path) {
    std::vector<int16_t> samples;
    int channels = 1, frequency = 44100;
    if (!ReadWAV(path, samples, channels, frequency)) return nullptr;
    auto clip = FromPCM(ClipName(path), std::move(samples), channels, frequency);
    // The path tells Buffer() that the samples can be read again, so it may drop them after the
    // upload.
    if (clip) clip->_path = path;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::OpenWAV(const std::string& path) {
    // The chunks up to "data": RIFF/WAVE, then "fmt " (plain PCM, 16 bits, 1 or 2 channels) somewhere before.
    // Only a plain file: a pipe or device named like a clip would block the header read.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    unsigned char head[12];
    bool plain = std::fread(head, 1, 12, f) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
                 std::memcmp(head + 8, "WAVE", 4) == 0;
    int channels = 0, frequency = 0;
    uint32_t dataBytes = 0;
    long dataOffset = -1;
    bool haveFormat = false, haveData = false;
    while (plain && !haveData) {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, 8, f) != 8) break;
        const uint32_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            unsigned char fmt[16];
            if (std::fread(fmt, 1, 16, f) != 16) break;
            // Anything else clears `plain`, which ends the loop and leaves the file to LoadWAV.
            plain = Le16(fmt) == 1 && (Le16(fmt + 2) == 1 || Le16(fmt + 2) == 2) && Le16(fmt + 14) == 16;
            channels = Le16(fmt + 2);
            frequency = static_cast<int>(Le32(fmt + 4));
            haveFormat = true;
            // Skips the rest of a longer format chunk and the pad byte that follows an odd size:
            // size 18 skips 2 bytes.
            if (std::fseek(f, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR) != 0) break;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            dataBytes = size;
            // The chunk header has just been read, so this is where the first sample starts.
            dataOffset = std::ftell(f);
            haveData = true;
        } else if (std::fseek(f, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) {
            break;
        }
    }
    std::fclose(f);
    // Also taken when "data" comes before "fmt ", because the loop stops at the data.
    if (!plain || !haveFormat || !haveData || frequency <= 0) return LoadWAV(path);
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = ClipName(path);
    clip->_path = path;
    clip->_unread = true;
    clip->_channels = channels;
    clip->_frequency = frequency;
    // Counted from the header alone: 176400 bytes of stereo are 44100 frames. ReadDeferred later
    // replaces this with what the file really gave.
    clip->_frames = dataBytes / (2u * static_cast<uint32_t>(channels));
    clip->_dataOffset = dataOffset;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::OpenOgg(const std::string& path) {
    // The header is read and the file closed again: a run that never plays the clip keeps nothing open.
    const auto reader = OggReader::Open(path);
    if (!reader) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = ClipName(path);
    clip->_path = path;
    clip->_ogg = true;
    clip->_unread = true;
    clip->_channels = reader->channels();
    clip->_frequency = reader->frequency();
    clip->_frames = reader->frames();
    return clip;
}

size_t AudioClip::ReadFrames(size_t first, size_t count, int16_t* out) const {
    if (_ogg) {
        if (first >= _frames) return 0;
        if (!_oggReader) _oggReader = OggReader::Open(_path);
        // A file that changed shape since it was opened reads as silence, as a changed WAV file does.
        if (!_oggReader || _oggReader->channels() != _channels || _oggReader->frames() != _frames) return 0;
        return _oggReader->Read(first, std::min(count, _frames - first), out);
    }
    if (_dataOffset < 0 || first >= _frames) return 0;
    count = std::min(count, _frames - first);
    std::FILE* f = std::fopen(_path.c_str(), "rb");
    if (!f) return 0;
    const size_t frameBytes = 2u * static_cast<size_t>(_channels);
    size_t got = 0;
    if (std::fseek(f, _dataOffset + static_cast<long>(first * frameBytes), SEEK_SET) == 0)
        got = std::fread(out, frameBytes, count, f);
    std::fclose(f);
    for (size_t i = 0; i < got * static_cast<size_t>(_channels); ++i)
        out[i] = static_cast<int16_t>(SDL_SwapLE16(static_cast<Uint16>(out[i])));
    return got;
}

void AudioClip::ReadDeferred() const {
    if (!_unread) return;
    _unread = false;
    if (_ogg) {
        // Decoded whole (a short clip, or one asked for its samples), the decoder closed afterwards; what a
        // damaged file does not give stays silent, so the clip keeps its length.
        _samples.assign(_frames * static_cast<size_t>(_channels), 0);
        ReadFrames(0, _frames, _samples.data());
        _oggReader.reset();
        return;
    }
    const std::string& path = _path;
    int channels = 0, frequency = 0;
    std::vector<int16_t> samples;
    // Opened as plain PCM, so nothing is converted; a file that changed shape since gives silence.
    if (ReadWAV(path, samples, channels, frequency) && channels == _channels && frequency == _frequency) {
        _samples = std::move(samples);
        _frames = _samples.size() / static_cast<size_t>(_channels);
    } else {
        _samples.clear();
        _frames = 0;
    }
}

const std::vector<int16_t>& AudioClip::samples() const {
    ReadDeferred();
    return _samples;
}

AudioClip::~AudioClip() {
    // The id means something only in the generation that made it; under a later one the same
    // number could belong to another clip.
    if (_buffer && _bufferGeneration == AudioDevice::generation() && AudioDevice::isOpen())
        alDeleteBuffers(1, &_buffer);
}

float AudioClip::PeakIn(size_t first, size_t count, bool loop) const {
    if (_peaks.empty() || count == 0) return 0.0f;
    const size_t blocks = _peaks.size();
    size_t b = first / PeakBlock;
    if (b >= blocks && !loop) return 0.0f;
    size_t n = std::min((first % PeakBlock + count + PeakBlock - 1) / PeakBlock, blocks);
    float peak = 0.0f;
    for (; n > 0; --n, ++b) {
        if (b >= blocks) {
            if (!loop) break;
            b %= blocks;
        }
        peak = std::max(peak, _peaks[b]);
    }
    return peak;
}

float AudioClip::length() const {
    // The frequency is above zero here, since FromPCM refuses others and OpenWAV passes them to
    // LoadWAV.
    return static_cast<float>(static_cast<double>(frames()) / static_cast<double>(_frequency));
}

unsigned AudioClip::Buffer() {
    if (!AudioDevice::isOpen() || _frames == 0) return 0;
    if (_buffer && _bufferGeneration == AudioDevice::generation()) return _buffer;
    ReadDeferred();
    if (_samples.empty()) return 0;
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
    const size_t channels = static_cast<size_t>(_channels);
    _peaks.assign((_frames + PeakBlock - 1) / PeakBlock, 0.0f);
    for (size_t i = 0; i < _frames * channels && i < _samples.size(); ++i) {
        float& p = _peaks[i / channels / PeakBlock];
        p = std::max(p, std::abs(static_cast<float>(_samples[i])) / 32768.0f);
    }
    if (!_path.empty()) {
        std::vector<int16_t>().swap(_samples);
        _unread = true;
    }
    return _buffer;
}

std::vector<std::shared_ptr<AudioClip>> AudioResources::LoadAll(const std::string& folder, bool deferred) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    const std::string dir = Assets::Find(folder);
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) return clips;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".wav" || ext == ".ogg") names.push_back(entry.path().filename().string());
    }
    // In name order, where "NN_Name.ogg" comes before "NN_Name.wav": the compressed file is played when a
    // folder holds both (a build tree keeps the generated waves beside the music made from them).
    std::sort(names.begin(), names.end());
    AudioDevice::Ensure();
    // Without a device nothing is ever uploaded: opening is enough to keep time by.
    if (!AudioDevice::isOpen()) deferred = true;
    auto load = [&](const std::string& name) {
        const std::string path = (fs::path(dir) / name).string();
        std::string ext = fs::path(name).extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        auto clip = ext == ".ogg" ? AudioClip::OpenOgg(path)
                    : deferred    ? AudioClip::OpenWAV(path)
                                  : AudioClip::LoadWAV(path);
        if (clip && !deferred) clip->Buffer();  // upload now rather than at the first play
        return clip;
    };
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
        if (auto clip = load(n)) clips[id] = std::move(clip);
    }
    for (const auto& n : unnumbered)
        if (auto clip = load(n)) clips.push_back(std::move(clip));
    return clips;
}
