#pragma once
// One playing voice: a clip, play and stop, loop, pitch, volume and mute. Backed by one AL source while a
// device is open. Without a device it plays silently on unscaled frame time: it counts as playing until
// the clip's length divided by the pitch has elapsed, or for ever when looping, so code that waits for
// free voices behaves the same. A streamed clip (AudioClip::streamed: the music) goes to the device a few
// pieces at a time, topped up by FeedStreams once a frame.
//
// With a fade time (the music), no play starts or ends on a step: a play fades in, and a voice stopped,
// restarted or given another clip hands its sound to a second AL source that fades it out while the
// new play begins, a crossfade. The source itself answers at once (isPlaying, clip) as without one.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/objects/Component.h"

class AudioClip;

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    // Giving a clip stops whatever played.
    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& clip() const { return _clip; }

    // Starts the clip from its beginning (restarts a playing one). Nothing happens without a clip.
    void Play();
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip (0 when stopped).
    float time() const;

    bool loop() const { return _loop; }
    void SetLoop(bool loop);
    float pitch() const { return _pitch; }
    // The speed of playback, 1 = normal; a pitch that is not above zero is kept here but ignored.
    void SetPitch(float pitch);
    float volume() const { return _volume; }
    // Stored as given; the gain sent to the device is clamped into 0..1. Inline: the sound manager sets
    // every source each frame, almost always to what it already has.
    void SetVolume(float volume) {
        if (volume == _volume) return;
        _volume = volume;
        ApplyGain();
    }
    // The mix's own factor on top of the volume (0..1): what the game sets apart from the player's
    // settings, such as the music ducked under other sounds.
    float level() const { return _level; }
    void SetLevel(float level) {
        if (level == _level) return;
        _level = level;
        ApplyGain();
    }
    // Seconds over which plays fade in and stopped sounds fade out; 0 (the default) starts and stops
    // at once.
    float fadeTime() const { return _fadeTime; }
    void SetFadeTime(float seconds);
    bool mute() const { return _mute; }
    void SetMute(bool mute) {
        if (mute == _mute) return;
        _mute = mute;
        ApplyGain();
    }

    // The gain the device gets: 0 when muted, else the volume clamped into 0..1 (NaN counts as 0) times
    // the level and, while a play fades in, its share so far.
    float gain() const;
    static float ClampGain(float v);
    // True while an AL source of the open device backs this one.
    bool hasVoice() const;
    unsigned alSource() const { return hasVoice() ? _source : 0; }
    // Queues the next pieces of every streamed clip playing and moves every fade on by the frame's
    // unscaled time; the program calls it once a frame. A voice that ran dry (a frame far too long) starts
    // again where its pieces go on.
    static void FeedStreams();
    // The highest sample this source will send the mixer over the next `seconds` (times its gain, a sound
    // still fading out included), from its clip's peaks at its place; 0 when it plays nothing.
    float ComingPeak(float seconds) const;
    // True while a stopped sound of this source is still fading out.
    bool fadingOut() const { return _tailSource != 0 && _tailGain > 0.0f; }
    // Pieces of a streamed clip queued at once: about 0.75 s of sound at 44.1 kHz.
    static constexpr int StreamPieces = 4;

protected:
    void OnDisable() override;

private:
    void ApplyGain();
    bool FadeOut();
    void StepFade(float dt);
    void EndTail();
    bool StartStream();
    bool QueuePiece();
    void Feed();
    void EndStream();
    float Now() const;
    float ContentTime() const;  // silent playback position, unwrapped

    std::shared_ptr<AudioClip> _clip;
    bool _loop = false;
    float _pitch = 1.0f;
    float _appliedPitch = 1.0f;  // the last usable pitch
    float _volume = 1.0f;
    float _level = 1.0f;
    bool _mute = false;
    float _fadeTime = 0.0f;
    float _fadeIn = 1.0f;      // the share of its gain a fading-in whole clip has reached
    size_t _fadeInFrames = 0;  // a streamed play's frames still to be faded in as they are queued
    size_t _fadeInDone = 0;    // ...and those already faded
    int _fadeInFrame = -1;     // the frame a whole clip's fade-in began in
    unsigned _tailSource = 0;  // the AL source a stopped sound fades out on (then the next spare)
    unsigned _tailPieces[StreamPieces] = {};  // its stream's pieces, queued when it was handed over
    float _tailGain = 0.0f;                   // the gain it started fading from; 0 once done
    float _tailPeak = 0.0f;                   // the highest sample it had coming when handed over
    float _tailTime = 0.0f;                   // seconds of its fade so far
    int _tailFrame = -1;                      // the frame it was handed over in
    unsigned _source = 0;
    uint32_t _generation = 0;
    // Silent playback: started at _startTime having already played _startOffset seconds of the clip.
    bool _playing = false;
    float _startTime = 0.0f;
    float _startOffset = 0.0f;
    // Streaming: device buffers used in turn, the oldest queued first.
    bool _streaming = false;
    unsigned _pieces[StreamPieces] = {};
    size_t _pieceFrames[StreamPieces] = {};
    float _piecePeaks[StreamPieces] = {};
    uint32_t _piecesGeneration = 0;
    int _oldest = 0;            // index into _pieces of the oldest queued piece
    int _queued = 0;            // pieces queued
    size_t _queueStart = 0;     // the clip's frame where the oldest queued piece starts
    size_t _readFrame = 0;      // the clip's next frame to read
    bool _streamEnded = false;  // the clip's last piece is queued (not looping)
};
