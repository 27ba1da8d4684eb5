#pragma once
// One looping music channel and NUM_CHANNEL effect channels. Callers ask for an effect by id and pitch;
// requests queue up, a request for an effect already pending is dropped (pitch and all), and at most one
// effect starts per ManagedUpdate, on the first idle channel. With every channel busy the request is
// dropped rather than cutting a sound short.
//
// The mix is the clips' own (each is made at its loudness) and two moves of the music channel, neither of
// which touches the volumes: it fades wherever it starts, stops or changes track, and it ducks under the
// sounds of a match and a blast, so they come through.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/BgmId.h"
#include "services/SeId.h"
#include "services/SimpleSoundVolume.h"
#include "services/SingletonComponent.h"

class AudioClip;
class AudioSource;

class SimpleSoundManager : public SingletonComponent<SimpleSoundManager> {
public:
    static constexpr int NUM_CHANNEL = 16;
    // The music's fades (seconds), and its ducking: down by DuckDecibels within DuckAttack of a match or
    // blast starting, back over DuckRelease once none plays.
    static constexpr float MusicFadeTime = 0.03f;
    static constexpr float DuckDecibels = 3.5f;
    static constexpr float DuckAttack = 0.015f;
    static constexpr float DuckRelease = 0.6f;

    // The pitch of one queued effect request.
    struct ComposeData {
        float pitch = 1.0f;
    };

    // Live settings; changes take effect at the next ManagedUpdate.
    SimpleSoundVolume& Volume() { return _volume; }
    const SimpleSoundVolume& Volume() const { return _volume; }

    void PlaySe(int index, float pitch);
    void PlaySe(SeId id, float pitch = 1.0f) { PlaySe(static_cast<int>(id), pitch); }
    void PlaySe(const std::string& name, float pitch) { PlaySe(GetSeIndex(name), pitch); }
    void PlayBgm(int index);
    void PlayBgm(BgmId id) { PlayBgm(static_cast<int>(id)); }
    void PlayBgm(const std::string& name) { PlayBgm(GetBgmIndex(name)); }
    void StopBgm();
    void StopSe();
    void ClearAllSeRequest();
    // The clip's index; an unknown name gives -1, which every play request ignores.
    int GetSeIndex(const std::string& name) const;
    int GetBgmIndex(const std::string& name) const;

    // Per-frame step: applies the volume to every channel and starts at most one queued effect.
    void ManagedUpdate();

    // Read access for tests, the trace and the debug overlay.
    int PendingSeCount() const { return static_cast<int>(_seRequestQueue.size()); }
    int SeClipCount() const { return static_cast<int>(_seClips.size()); }
    int BgmClipCount() const { return static_cast<int>(_bgmClips.size()); }
    AudioSource* BgmSource() const { return _bgmSource; }
    AudioSource* SeSource(int channel) const;

protected:
    void Awake() override;

private:
    // A first-in first-out queue on a reused buffer, so steady play allocates nothing.
    template <typename V>
    class Fifo {
    public:
        bool empty() const { return _count == 0; }
        size_t size() const { return _count; }
        const V& at(size_t k) const { return _buf[(_head + k) % _buf.size()]; }
        void push(const V& v);
        V pop();
        void clear() { _head = _count = 0; }

    private:
        std::vector<V> _buf = std::vector<V>(8);
        size_t _head = 0;
        size_t _count = 0;
    };

    void StartSe(int index, float pitch);
    void StepDuck();
    // Lists the music folder (again, when files arrived after the start: a page brings its music in
    // once the title is up) and starts the track asked for meanwhile.
    void LoadBgm();

    SimpleSoundVolume _volume;
    std::vector<std::shared_ptr<AudioClip>> _seClips;
    std::vector<std::shared_ptr<AudioClip>> _bgmClips;
    int _bgmWanted = -1;   // the track last asked for, even before its file is there
    int _bgmArrivals = 0;  // Assets::arrivals() when the music folder was listed
    std::unordered_map<std::string, int> _seIndexes;
    std::unordered_map<std::string, int> _bgmIndexes;
    AudioSource* _bgmSource = nullptr;
    AudioSource* _seSources[NUM_CHANNEL] = {};
    Fifo<int> _seRequestQueue;
    Fifo<ComposeData> _seComposeQueue;
    float _duck = 0.0f;  // how far the music is ducked: 0 not at all, 1 by DuckDecibels
};
