// The page decodes the music with the browser's own decoder into wave files before the game starts, so
// the game never meets an Ogg file there.
#include "platform/audio/OggReader.h"

struct OggReader::File {};

std::unique_ptr<OggReader> OggReader::Open(const std::string&) { return nullptr; }

OggReader::~OggReader() = default;

size_t OggReader::Read(size_t, size_t, int16_t*) { return 0; }
