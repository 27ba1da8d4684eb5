#include "platform/audio/AudioSource.h"

#include <AL/al.h>

#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/time/Time.h"

AudioSource::AudioSource() {
    if (!AudioDevice::Ensure()) return;
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) return;
    _source = s;
    _generation = AudioDevice::generation();
    // Non-positional: every voice sits on the listener.
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(_source, AL_ROLLOFF_FACTOR, 0.0f);
    ApplyGain();
}

AudioSource::~AudioSource() {
    if (hasVoice()) {
        alSourceStop(_source);
        alSourcei(_source, AL_BUFFER, 0);  // a buffer still attached could not be freed with its clip
        alDeleteSources(1, &_source);
    }
}

bool AudioSource::hasVoice() const {
    return _source != 0 && _generation == AudioDevice::generation() && AudioDevice::isOpen();
}

float AudioSource::ClampGain(float v) {
    if (!(v > 0.0f)) return 0.0f;  // negative and NaN
    return v > 1.0f ? 1.0f : v;
}

float AudioSource::gain() const { return _mute ? 0.0f : ClampGain(_volume); }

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
    _playing = true;
    _startTime = Now();
    _startOffset = 0.0f;
    if (!hasVoice()) return;
    alSourceStop(_source);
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
    if (hasVoice()) alSourceStop(_source);
}

bool AudioSource::isPlaying() const {
    if (hasVoice()) {
        ALint state = AL_STOPPED;
        alGetSourcei(_source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    if (!_playing || !_clip || _clip->frames() == 0) return false;
    return _loop || ContentTime() < _clip->length();
}

float AudioSource::time() const {
    if (!isPlaying()) return 0.0f;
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
