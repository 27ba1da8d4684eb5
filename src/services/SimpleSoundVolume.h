#pragma once
// Music volume, effect volume and mute; the sound manager applies them to every channel each frame.
// No clamping here: the audio source keeps the gain it hands to the device in range.
class SimpleSoundVolume {
public:
    float BgmVolume() const { return _bgm; }
    void SetBgmVolume(float v) { _bgm = v; }
    float SeVolume() const { return _se; }
    void SetSeVolume(float v) { _se = v; }
    bool Mute() const { return _mute; }
    void SetMute(bool m) { _mute = m; }
    void Reset() {
        _bgm = 1.0f;
        _se = 1.0f;
        _mute = false;
    }

private:
    float _bgm = 1.0f;
    float _se = 1.0f;
    bool _mute = false;
};
