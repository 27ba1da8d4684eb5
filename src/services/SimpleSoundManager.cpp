#include "services/SimpleSoundManager.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/io/Assets.h"
#include "platform/io/Trace.h"
#include "platform/io/TraceLine.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"

// A full ring doubles and is copied oldest first, so the head returns to 0. With 8 entries and the
// head at 3, slots 3 to 7 and then 0 to 2 become slots 0 to 7, and the new value goes to slot 8.
template <typename V>
void SimpleSoundManager::Fifo<V>::push(const V& v) {
    if (_count == _buf.size()) {
        std::vector<V> grown(_buf.size() * 2);
        for (size_t k = 0; k < _count; ++k) grown[k] = at(k);
        _buf.swap(grown);
        _head = 0;
    }
    _buf[(_head + _count) % _buf.size()] = v;
    ++_count;
}

// The queue must not be empty: _count is unsigned and would wrap below zero. ManagedUpdate checks
// first.
template <typename V>
V SimpleSoundManager::Fifo<V>::pop() {
    V v = _buf[_head];
    _head = (_head + 1) % _buf.size();
    --_count;
    return v;
}

namespace {
void TraceDropped(int index, float pitch, const char* reason) {
    if (!Trace::enabled()) return;
    TraceLine("se_dropped").Add("id", index).Add("pitch", pitch).Add("reason", reason);
}
}  // namespace

void SimpleSoundManager::Awake() {
    if (!AwakePersistent()) return;
    _bgmSource = gameObject()->AddComponent<AudioSource>();
    _bgmSource->SetLoop(true);
    _bgmSource->SetFadeTime(MusicFadeTime);
    for (auto& s : _seSources) s = gameObject()->AddComponent<AudioSource>();
    _seClips = AudioResources::LoadAll("Audio/SE");
    for (int i = 0; i < static_cast<int>(_seClips.size()); ++i)
        if (_seClips[i]) _seIndexes[_seClips[i]->name()] = i;
    LoadBgm();
}

void SimpleSoundManager::LoadBgm() {
    _bgmArrivals = Assets::arrivals();
    _bgmClips = AudioResources::LoadAll("Audio/BGM", true);  // read at the first play, if any
    _bgmIndexes.clear();
    const std::shared_ptr<AudioClip> playing = _bgmSource ? _bgmSource->clip() : nullptr;
    for (int i = 0; i < static_cast<int>(_bgmClips.size()); ++i) {
        if (!_bgmClips[i]) continue;
        // The track playing goes on: it keeps its own clip.
        if (playing && playing->name() == _bgmClips[i]->name()) _bgmClips[i] = playing;
        _bgmIndexes[_bgmClips[i]->name()] = i;
    }
    if (_bgmWanted >= 0 && _bgmSource && !_bgmSource->clip()) PlayBgm(_bgmWanted);
}

AudioSource* SimpleSoundManager::SeSource(int channel) const {
    return channel >= 0 && channel < NUM_CHANNEL ? _seSources[channel] : nullptr;
}

void SimpleSoundManager::PlaySe(int index, float pitch) {
    // Only waiting requests count as duplicates; an effect already started can be asked for again.
    // The index is not checked here, so the -1 of an unknown name is queued too and dropped in
    // StartSe.
    for (size_t k = 0; k < _seRequestQueue.size(); ++k) {
        if (_seRequestQueue.at(k) == index) {
            TraceDropped(index, pitch, "duplicate");
            return;
        }
    }
    _seRequestQueue.push(index);
    _seComposeQueue.push(ComposeData{pitch});
}

void SimpleSoundManager::PlayBgm(int index) {
    if (index >= 0) _bgmWanted = index;
    if (!_bgmSource || index < 0 || index >= static_cast<int>(_bgmClips.size()) || !_bgmClips[index]) return;
    if (_bgmSource->clip() == _bgmClips[index]) return;  // the track goes on where it is
    _bgmSource->Stop();
    _bgmSource->SetClip(_bgmClips[index]);
    _bgmSource->SetLoop(true);
    _bgmSource->Play();
    if (Trace::enabled()) TraceLine("bgm").Add("id", index);
}

void SimpleSoundManager::StopBgm() {
    _bgmWanted = -1;
    if (!_bgmSource) return;
    _bgmSource->Stop();
    _bgmSource->SetClip(nullptr);
}

void SimpleSoundManager::StopSe() {
    // Waiting requests go first; otherwise the next ManagedUpdate would start one after the stop.
    ClearAllSeRequest();
    for (AudioSource* s : _seSources) {
        if (!s) continue;
        s->Stop();
        s->SetClip(nullptr);
    }
}

void SimpleSoundManager::ClearAllSeRequest() {
    if (Trace::enabled())
        for (size_t k = 0; k < _seRequestQueue.size(); ++k)
            TraceDropped(_seRequestQueue.at(k), _seComposeQueue.at(k).pitch, "cleared");
    _seRequestQueue.clear();
    _seComposeQueue.clear();
}

int SimpleSoundManager::GetSeIndex(const std::string& name) const {
    auto it = _seIndexes.find(name);
    return it == _seIndexes.end() ? -1 : it->second;
}

int SimpleSoundManager::GetBgmIndex(const std::string& name) const {
    auto it = _bgmIndexes.find(name);
    return it == _bgmIndexes.end() ? -1 : it->second;
}

void SimpleSoundManager::ManagedUpdate() {
    if (!_bgmSource) return;  // a duplicate that removed itself
    if (Assets::arrivals() != _bgmArrivals) LoadBgm();
    const bool mute = _volume.Mute();
    _bgmSource->SetMute(mute);
    for (AudioSource* s : _seSources) s->SetMute(mute);
    _bgmSource->SetVolume(_volume.BgmVolume());
    for (AudioSource* s : _seSources) s->SetVolume(_volume.SeVolume());
    if (!_seRequestQueue.empty()) {
        const int index = _seRequestQueue.pop();
        const float pitch = _seComposeQueue.pop().pitch;
        StartSe(index, pitch);
    }
    StepDuck();
}

void SimpleSoundManager::StepDuck() {
    const auto clip = [this](SeId id) {
        const auto i = static_cast<size_t>(id);
        return i < _seClips.size() ? _seClips[i].get() : nullptr;
    };
    const AudioClip* match = clip(SeId::PanelMatch);
    const AudioClip* blast = clip(SeId::PanelImpact);
    bool under = false;
    for (AudioSource* s : _seSources) {
        const AudioClip* c = s->clip().get();
        if (c && (c == match || c == blast) && s->isPlaying()) {
            under = true;
            break;
        }
    }
    const float dt = Time::unscaledDeltaTime();
    const float duck =
        under ? std::min(1.0f, _duck + dt / DuckAttack) : std::max(0.0f, _duck - dt / DuckRelease);
    if (duck == _duck) return;
    _duck = duck;
    _bgmSource->SetLevel(std::pow(10.0f, -DuckDecibels * _duck / 20.0f));
}

void SimpleSoundManager::StartSe(int index, float pitch) {
    if (index < 0 || index >= static_cast<int>(_seClips.size())) {
        TraceDropped(index, pitch, "out_of_range");
        return;
    }
    if (!_seClips[index]) {  // its file is missing or broken: only this sound is silent
        TraceDropped(index, pitch, "missing");
        return;
    }
    for (int ch = 0; ch < NUM_CHANNEL; ++ch) {
        AudioSource* s = _seSources[ch];
        if (s->isPlaying()) continue;
        s->SetClip(_seClips[index]);
        s->SetPitch(pitch);
        s->Play();
        if (Trace::enabled()) TraceLine("se").Add("id", index).Add("pitch", pitch).Add("channel", ch);
        return;
    }
    // Reached only when every channel is playing; the request has already left the queue and is
    // not retried.
    TraceDropped(index, pitch, "busy");
}
