#include "platform/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/OutputLimiter.h"
#include "platform/time/Time.h"

namespace {
// The lists of sources below outlive every source: a scene still held at exit is torn down after the
// statics made before it, and its sources leave these lists as they go.
// The sources playing a streamed clip, fed once a frame.
std::vector<AudioSource*>& Streaming() {
    static auto* sources = new std::vector<AudioSource*>();
    return *sources;
}
// One piece's samples on their way to the device (stereo at most).
int16_t* PieceScratch() {
    static std::vector<int16_t> scratch(AudioClip::StreamChunkFrames * 2);
    return scratch.data();
}
// Every source, for the output limiter.
std::vector<AudioSource*>& All() {
    static auto* sources = new std::vector<AudioSource*>();
    return *sources;
}
// The sources with a fade time, stepped once a frame.
std::vector<AudioSource*>& Fading() {
    static auto* sources = new std::vector<AudioSource*>();
    return *sources;
}
// A sound faded out is let play on silently this long after its gain reached 0 before it is stopped: the
// mixer takes a new gain at its next period and spreads the change over the period after.
constexpr float TailSilence = 0.1f;

// Non-positional: every voice sits on the listener.
void MakeFlat(unsigned source) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
}
}  // namespace

AudioSource::AudioSource() {
    auto& all = All();
    if (all.capacity() == 0) all.reserve(32);
    all.push_back(this);
    if (!AudioDevice::Ensure()) return;
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return;
    _source = s;
    _generation = AudioDevice::generation();
    MakeFlat(_source);
    ApplyGain();
}

AudioSource::~AudioSource() {
    EndStream();
    for (auto* list : {&Fading(), &All()})
        list->erase(std::remove(list->begin(), list->end(), this), list->end());
    if (hasVoice()) {
        for (unsigned source : {_source, _tailSource}) {
            if (source == 0) continue;
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);  // a buffer still attached could not be freed with its clip
            alDeleteSources(1, &source);
        }
        if (_tailPieces[0] != 0) alDeleteBuffers(StreamPieces, _tailPieces);
    }
    if (_piecesGeneration == AudioDevice::generation() && AudioDevice::isOpen() && _pieces[0] != 0)
        alDeleteBuffers(StreamPieces, _pieces);
}

void AudioSource::SetFadeTime(float seconds) {
    _fadeTime = seconds > 0.0f && std::isfinite(seconds) ? seconds : 0.0f;
    auto& fading = Fading();
    const bool listed = std::find(fading.begin(), fading.end(), this) != fading.end();
    if (_fadeTime > 0.0f && !listed) {
        if (fading.capacity() == 0) fading.reserve(8);
        fading.push_back(this);
    }
}

bool AudioSource::FadeOut() {
    if (_fadeTime <= 0.0f || !hasVoice()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING || gain() <= 0.0f) return false;
    if (_tailSource == 0) {  // the second source, made at the first fade and kept
        alGetError();
        ALuint t = 0;
        alGenSources(1, &t);
        if (alGetError() != AL_NO_ERROR) return false;
        _tailSource = t;
        MakeFlat(_tailSource);
    } else if (_tailGain > 0.0f) {
        EndTail();  // a fade still going is cut short
    }
    // The sound goes on where it is, queued pieces and all; this source carries on with the spare.
    _tailPeak = ComingPeak(OutputLimiter::Lookahead) / std::max(gain(), 1e-6f);
    std::swap(_source, _tailSource);
    std::swap(_pieces, _tailPieces);
    _tailGain = gain();
    _tailTime = 0.0f;
    _tailFrame = Time::frameCount();
    return true;
}

void AudioSource::EndTail() {
    alSourceStop(_tailSource);
    alSourcei(_tailSource, AL_BUFFER, 0);
    _tailGain = 0.0f;
}

void AudioSource::StepFade(float dt) {
    if (!hasVoice()) return;
    const int frame = Time::frameCount();
    if (_fadeIn < 1.0f && frame > _fadeInFrame + 1) {
        _fadeIn = std::min(1.0f, _fadeIn + dt / _fadeTime);
        ApplyGain();
    }
    if (_tailSource == 0 || _tailGain <= 0.0f || frame == _tailFrame) return;
    _tailTime += dt;
    if (_tailTime >= _fadeTime + TailSilence) return EndTail();
    alSourcef(_tailSource, AL_GAIN, _tailGain * std::max(0.0f, 1.0f - _tailTime / _fadeTime));
}

bool AudioSource::hasVoice() const {
    return _source != 0 && _generation == AudioDevice::generation() && AudioDevice::isOpen();
}

float AudioSource::ClampGain(float v) {
    if (!(v > 0.0f)) return 0.0f;  // negative and NaN
    return v > 1.0f ? 1.0f : v;
}

float AudioSource::gain() const { return _mute ? 0.0f : ClampGain(_volume) * ClampGain(_level) * _fadeIn; }

void AudioSource::ApplyGain() {
    if (hasVoice()) alSourcef(_source, AL_GAIN, gain());
}

float AudioSource::Now() const { return Time::unscaledTime(); }

float AudioSource::ContentTime() const { return _startOffset + (Now() - _startTime) * _appliedPitch; }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    Stop();
    if (hasVoice()) alSourcei(_source, AL_BUFFER, 0);
    _clip = std::move(clip);
}

void AudioSource::Play() {
    if (!_clip) return;
    FadeOut();  // what sounds now fades out on the spare source
    const bool fade = _fadeTime > 0.0f && hasVoice();
    _playing = true;
    _startTime = Now();
    _startOffset = 0.0f;
    if (!hasVoice()) return;
    alSourceStop(_source);
    _fadeIn = 1.0f;
    if (_clip->streamed()) {
        // A stream fades in sample by sample as its first pieces are read.
        _fadeInFrames = fade ? static_cast<size_t>(_fadeTime * static_cast<float>(_clip->frequency())) : 0;
        _fadeInDone = 0;
        if (!StartStream()) return;
        alSourcef(_source, AL_PITCH, _appliedPitch);
        ApplyGain();
        alSourcePlay(_source);
        return;
    }
    EndStream();
    if (fade) {
        // A whole clip from gain 0, raised once a frame from the frame after next: OpenAL mixes a new voice
        // first at whatever gain it has by then, with no ramp.
        _fadeIn = 0.0f;
        _fadeInFrame = Time::frameCount();
    }
    const unsigned buffer = _clip->Buffer();
    alSourcei(_source, AL_BUFFER, static_cast<ALint>(buffer));
    if (buffer == 0) return;
    alSourcei(_source, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
    alSourcef(_source, AL_PITCH, _appliedPitch);
    ApplyGain();
    alSourcePlay(_source);
}

void AudioSource::Stop() {
    _playing = false;
    if (hasVoice() && !FadeOut()) alSourceStop(_source);
    _fadeIn = 1.0f;
    EndStream();
}

bool AudioSource::StartStream() {
    EndStream();
    alSourcei(_source, AL_BUFFER, 0);          // whatever was attached or queued
    alSourcei(_source, AL_LOOPING, AL_FALSE);  // the reader wraps round instead
    if (_piecesGeneration != AudioDevice::generation() || _pieces[0] == 0) {
        alGetError();
        alGenBuffers(StreamPieces, _pieces);
        if (alGetError() != AL_NO_ERROR) {
            std::fill(std::begin(_pieces), std::end(_pieces), 0u);
            return false;
        }
        _piecesGeneration = AudioDevice::generation();
    }
    _streaming = true;
    _oldest = _queued = 0;
    _queueStart = _readFrame = 0;
    _streamEnded = false;
    while (_queued < StreamPieces && QueuePiece()) {
    }
    if (_queued == 0) {  // the file went unreadable
        _streaming = false;
        return false;
    }
    auto& all = Streaming();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
    return true;
}

bool AudioSource::QueuePiece() {
    if (_streamEnded || _queued == StreamPieces) return false;
    int16_t* samples = PieceScratch();
    size_t got = _clip->ReadFrames(_readFrame, AudioClip::StreamChunkFrames, samples);
    if (got == 0) {
        _streamEnded = true;  // a file that can no longer be read ends the play
        return false;
    }
    const int channels = _clip->channels();
    for (size_t k = 0; _fadeInDone < _fadeInFrames && k < got; ++k, ++_fadeInDone) {
        // A raised cosine from silence: no step, and no corner for the ear to catch.
        const double w = 0.5 - 0.5 * std::cos(3.14159265358979 * static_cast<double>(_fadeInDone) /
                                              static_cast<double>(_fadeInFrames));
        for (int c = 0; c < channels; ++c) {
            int16_t& v = samples[k * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            v = static_cast<int16_t>(std::lround(v * w));
        }
    }
    _readFrame += got;
    if (_readFrame >= _clip->frames()) {
        _readFrame = 0;
        if (!_loop) _streamEnded = true;
    }
    const int slot = (_oldest + _queued) % StreamPieces;
    alBufferData(_pieces[slot], _clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples,
                 static_cast<ALsizei>(got * static_cast<size_t>(_clip->channels()) * sizeof(int16_t)),
                 _clip->frequency());
    alSourceQueueBuffers(_source, 1, &_pieces[slot]);
    _pieceFrames[slot] = got;
    float peak = 0.0f;
    for (size_t i = 0; i < got * static_cast<size_t>(channels); ++i)
        peak = std::max(peak, std::abs(static_cast<float>(samples[i])));
    _piecePeaks[slot] = peak / 32768.0f;
    ++_queued;
    return true;
}

void AudioSource::Feed() {
    if (!hasVoice()) return EndStream();
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && _queued > 0; --processed) {
        ALuint done = 0;
        alSourceUnqueueBuffers(_source, 1, &done);
        _queueStart = (_queueStart + _pieceFrames[_oldest]) % std::max<size_t>(1, _clip->frames());
        _oldest = (_oldest + 1) % StreamPieces;
        --_queued;
        QueuePiece();
    }
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED && _playing && _queued > 0) alSourcePlay(_source);  // it ran dry: go on
    if (state == AL_STOPPED && _queued == 0) EndStream();
}

void AudioSource::EndStream() {
    if (!_streaming) return;
    _streaming = false;
    if (hasVoice()) alSourcei(_source, AL_BUFFER, 0);  // unqueues every piece
    _queued = 0;
    auto& all = Streaming();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void AudioSource::FeedStreams() {
    auto& all = Streaming();
    // Feeding may end a stream, which takes it off the list.
    for (size_t i = all.size(); i-- > 0;)
        if (i < all.size()) all[i]->Feed();
    const float dt = Time::unscaledDeltaTime();
    for (AudioSource* s : Fading()) s->StepFade(dt);
    if (!AudioDevice::isOpen()) return;
    float coming = 0.0f;
    for (const AudioSource* s : All()) coming += s->ComingPeak(OutputLimiter::Lookahead);
    OutputLimiter::Step(coming, dt);
}

float AudioSource::ComingPeak(float seconds) const {
    if (!hasVoice()) return 0.0f;
    float peak = 0.0f;
    if (_tailSource != 0 && _tailGain > 0.0f)
        peak = _tailPeak * _tailGain * std::max(0.0f, 1.0f - _tailTime / _fadeTime);
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING || !_clip) return peak;
    const float g = gain();
    if (_streaming) {  // the loudest piece queued: the next 0.75 s
        float coming = 0.0f;
        for (int k = 0; k < _queued; ++k)
            coming = std::max(coming, _piecePeaks[(_oldest + k) % StreamPieces]);
        return peak + g * coming;
    }
    ALint offset = 0;
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    const size_t frames =
        static_cast<size_t>(seconds * static_cast<float>(_clip->frequency()) * _appliedPitch) + 1;
    return peak + g * _clip->PeakIn(static_cast<size_t>(std::max(0, offset)), frames, _loop);
}

bool AudioSource::isPlaying() const {
    if (hasVoice()) {
        ALint state = AL_STOPPED;
        alGetSourcei(_source, AL_SOURCE_STATE, &state);
        if (_streaming) return state == AL_PLAYING || (_playing && !_streamEnded);
        return state == AL_PLAYING;
    }
    if (!_playing || !_clip || _clip->frames() == 0) return false;
    return _loop || ContentTime() < _clip->length();
}

float AudioSource::time() const {
    if (!isPlaying()) return 0.0f;
    if (hasVoice() && _streaming) {
        ALint offset = 0;  // frames into the queue, counted from its oldest piece
        alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
        const size_t frame = (_queueStart + static_cast<size_t>(std::max(0, offset))) % _clip->frames();
        return static_cast<float>(static_cast<double>(frame) / _clip->frequency());
    }
    if (hasVoice()) {
        ALfloat t = 0.0f;
        alGetSourcef(_source, AL_SEC_OFFSET, &t);
        return t;
    }
    const float t = ContentTime();
    return _loop ? std::fmod(t, _clip->length()) : t;
}

void AudioSource::SetLoop(bool loop) {
    // A play that has run out stays over, as a device voice does, rather than looping on.
    if (_playing && !isPlaying()) _playing = false;
    if (_playing && _loop && !loop && _clip && _clip->length() > 0.0f) {
        // Keep the place within the current pass when a loop is let run out.
        _startOffset = std::fmod(ContentTime(), _clip->length());
        _startTime = Now();
    }
    _loop = loop;
    if (_streaming) {
        // The reader wraps round or stops at the clip's end; what is queued already plays out.
        if (loop && _streamEnded && _playing) _streamEnded = false;
        return;
    }
    if (hasVoice()) alSourcei(_source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetPitch(float pitch) {
    _pitch = pitch;
    if (!(pitch > 0.0f) || !std::isfinite(pitch)) return;  // OpenAL rejects these
    if (_playing) {
        _startOffset = ContentTime();
        _startTime = Now();
    }
    _appliedPitch = pitch;
    if (hasVoice()) alSourcef(_source, AL_PITCH, pitch);
}

void AudioSource::OnDisable() { Stop(); }
