#pragma once
// An Ogg Vorbis file decoded a piece at a time into interleaved 16-bit samples, for music streamed from
// its file. Reading on from where the last read ended decodes straight on; any other place is a
// sample-exact seek (a loop's return to its start).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class OggReader {
public:
    // Null unless the file is a seekable Ogg Vorbis file of one stream with one or two channels.
    static std::unique_ptr<OggReader> Open(const std::string& path);
    ~OggReader();
    OggReader(const OggReader&) = delete;
    OggReader& operator=(const OggReader&) = delete;

    int channels() const { return _channels; }
    int frequency() const { return _frequency; }
    size_t frames() const { return _frames; }
    // Up to `count` frames from frame `first` into `out`; the frames read (fewer at the end or on a
    // damaged page, 0 when nothing can be read there).
    size_t Read(size_t first, size_t count, int16_t* out);

private:
    OggReader() = default;
    struct File;  // the decoder and the frame it stands at
    std::unique_ptr<File> _file;
    int _channels = 0;
    int _frequency = 0;
    size_t _frames = 0;
};
