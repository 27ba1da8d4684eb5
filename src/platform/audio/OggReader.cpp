#include "platform/audio/OggReader.h"

#include <SDL_endian.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <filesystem>

struct OggReader::File {
    OggVorbis_File vf{};
    bool open = false;
    size_t next = 0;  // the frame the decoder stands at
    ~File() {
        if (open) ov_clear(&vf);  // closes the FILE too
    }
};

std::unique_ptr<OggReader> OggReader::Open(const std::string& path) {
    // Only a plain file: a pipe or a device named like a clip would block the first read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    std::unique_ptr<OggReader> reader(new OggReader());
    reader->_file = std::make_unique<File>();
    OggVorbis_File& vf = reader->_file->vf;
    if (ov_open_callbacks(f, &vf, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        std::fclose(f);
        return nullptr;
    }
    reader->_file->open = true;
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (!ov_seekable(&vf) || ov_streams(&vf) != 1 || !info || info->channels < 1 || info->channels > 2 ||
        info->rate <= 0 || info->rate > 384000 || total <= 0)
        return nullptr;
    reader->_channels = info->channels;
    reader->_frequency = static_cast<int>(info->rate);
    reader->_frames = static_cast<size_t>(total);
    return reader;
}

OggReader::~OggReader() = default;

size_t OggReader::Read(size_t first, size_t count, int16_t* out) {
    if (first >= _frames || count == 0) return 0;
    OggVorbis_File& vf = _file->vf;
    size_t& next = _file->next;
    if (first != next) {
        if (ov_pcm_seek(&vf, static_cast<ogg_int64_t>(first)) != 0) return 0;
        next = first;
    }
    const size_t frameBytes = 2u * static_cast<size_t>(_channels);
    constexpr int BigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;  // samples in the host's order
    size_t got = 0;
    int holes = 0;
    while (got < count) {
        const size_t want = (count - got) * frameBytes;
        int section = 0;
        const long bytes = ov_read(&vf, reinterpret_cast<char*>(out + got * static_cast<size_t>(_channels)),
                                   static_cast<int>(want > 65536 ? 65536 : want), BigEndian, 2, 1, &section);
        if (bytes == OV_HOLE && ++holes < 16) continue;  // a gap in the pages: the decoder goes on after it
        if (bytes < 0) next = _frames;  // where the decoder stands now is unknown: seek next time
        if (bytes <= 0) break;
        const size_t frames = static_cast<size_t>(bytes) / frameBytes;
        got += frames;
        next += frames;
    }
    return got;
}
