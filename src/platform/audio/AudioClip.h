#pragma once
// A sound held in memory as 16-bit PCM, mono or stereo, at the file's own rate. Sources share clips.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OggReader;

class AudioClip {
public:
    // A clip file far larger than any sound of the game is not read.
    static constexpr std::size_t MaxFileSize = 64 * 1024 * 1024;
    // Loads a WAV file in any format SDL reads, converted to 16-bit with one or two channels; the clip is
    // named after the file (ClipName). Null when the file cannot be read.
    static std::shared_ptr<AudioClip> LoadWAV(const std::string& path);
    // The same clip, but only its header is read now: the samples are read at the first Buffer() (its
    // first play on an open device) or samples() call, so a run without sound never holds them. Files
    // whose header this does not know (not plain 16-bit PCM) are read at once, as LoadWAV does.
    static std::shared_ptr<AudioClip> OpenWAV(const std::string& path);
    // An Ogg Vorbis file (the music), opened as OpenWAV opens one: only its header now, decoded as it
    // plays. Null when it is not a seekable Vorbis file of one or two channels.
    static std::shared_ptr<AudioClip> OpenOgg(const std::string& path);
    // A clip from interleaved 16-bit samples (generated sounds, tests).
    static std::shared_ptr<AudioClip> FromPCM(std::string name, std::vector<int16_t> samples, int channels,
                                              int frequency);
    // "03_PanelSlide.wav" -> "PanelSlide": the extension and a leading "<digits>_" order prefix go.
    static std::string ClipName(const std::string& fileName);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& name() const { return _name; }
    float length() const;  // seconds
    int channels() const { return _channels; }
    int frequency() const { return _frequency; }
    size_t frames() const { return _frames; }
    const std::vector<int16_t>& samples() const;
    bool loaded() const { return !_unread; }  // samples in memory (or none to read)

    // The highest absolute sample (1 = full scale) of either channel in the frames [first, first + count),
    // from peaks kept for every PeakBlock frames, so a little over; wraps round to the start when `loop`.
    // 0 until the clip has been uploaded (Buffer).
    static constexpr size_t PeakBlock = 256;
    float PeakIn(size_t first, size_t count, bool loop) const;

    // The AL buffer for the open device, uploaded on first use; 0 without a device or for an empty clip.
    // The device keeps its own copy: a clip read from a file lets go of its samples once they are up (and
    // reads them again if they are asked for).
    unsigned Buffer();

    // Long clips opened from plain 16-bit or Ogg Vorbis files (the music) are played from the file a piece
    // at a time (AudioSource queues StreamChunkFrames at a time), never held whole by the device.
    static constexpr size_t StreamChunkFrames = 8192;
    bool streamed() const { return (_dataOffset >= 0 || _ogg) && _frames >= 8 * StreamChunkFrames; }
    // Up to `count` frames from frame `first` of an opened clip's file into `out` (interleaved); the frames
    // read: fewer at the clip's end, 0 when the file cannot be read.
    size_t ReadFrames(size_t first, size_t count, int16_t* out) const;

private:
    AudioClip() = default;
    // Reads the samples of an opened clip; a file that has changed shape since gives an empty clip.
    void ReadDeferred() const;
    std::string _name;
    std::string _path;      // the file a clip was read from ("" for generated sounds)
    long _dataOffset = -1;  // where an opened clip's samples start in its file
    bool _ogg = false;      // opened from an Ogg Vorbis file
    // Its decoder, open while it streams.
    mutable std::shared_ptr<OggReader> _oggReader;
    mutable bool _unread = false;  // its samples wait to be read (opened, or handed to the device)
    mutable std::vector<int16_t> _samples;
    mutable size_t _frames = 0;
    int _channels = 1;
    int _frequency = 44100;
    unsigned _buffer = 0;
    uint32_t _bufferGeneration = 0;
    std::vector<float> _peaks;  // per PeakBlock frames, made at the upload
};

class AudioResources {
public:
    // Every WAV clip in an asset folder ("Audio/SE"), at the index its file name's number gives
    // ("00_Decide.wav" is clip 0); a file without a number goes after the numbered ones, in name order. A
    // number whose file is missing or cannot be read leaves its slot null, so the other ids stay right. A
    // missing folder gives an empty list.
    // With `deferred`, or while no audio device is open, each clip is opened (OpenWAV) rather than read
    // (music: long, and played one at a time).
    // Ogg Vorbis files count as clips too, always opened (OpenOgg); of a number's .ogg and .wav, the .ogg.
    static std::vector<std::shared_ptr<AudioClip>> LoadAll(const std::string& folder, bool deferred = false);
};
