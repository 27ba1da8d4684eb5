// Writes the game's sound effects and music as 44.1 kHz 16-bit WAV files:
//   <outdir>/Audio/SE/00_Decide.wav .. 05_Finish.wav   (mono, in effect id order)
//   <outdir>/Audio/BGM/00_Title.wav, 01_Game.wav        (stereo loops, in track id order)
// The number prefix makes the sorted listing the id order; the loader strips it from the clip name.
// Everything is synthesized from a fixed seed, so every build writes the same bytes.
//
// The music is rendered into a circular buffer: a note or echo that runs past the end carries on at the
// start, so the track is exactly periodic and the loop point has no seam.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Rate = 44100;
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;

// Deterministic noise (a fixed LCG; std::rand differs between libraries).
class Noise {
public:
    explicit Noise(uint32_t seed) : _s(seed) {}
    double Next() {
        _s = _s * 1664525u + 1013904223u;
        return static_cast<double>(_s >> 8) / 8388608.0 - 1.0;  // -1..1
    }

private:
    uint32_t _s;
};

// Chamberlin state-variable filter; band and low outputs.
struct Svf {
    double low = 0.0, band = 0.0;
    void Step(double in, double cutoff, double q) {
        const double f = 2.0 * std::sin(Pi * std::min(cutoff, Rate / 6.0) / Rate);
        low += f * band;
        const double high = in - low - q * band;
        band += f * high;
    }
};

double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Attack, then exponential decay, then a short release at `length`; zero after.
double Envelope(double t, double attack, double decay, double length, double release) {
    if (t < 0.0) return 0.0;
    double a = t < attack ? t / attack : std::exp(-(t - attack) / decay);
    if (t > length) {
        const double r = 1.0 - (t - length) / release;
        if (r <= 0.0) return 0.0;
        a *= r * r;
    }
    return a;
}

bool WriteWav(const fs::path& path, const std::vector<double>& interleaved, int channels, double peak) {
    double maxAbs = 0.0;
    for (double v : interleaved) maxAbs = std::max(maxAbs, std::fabs(v));
    const double scale = maxAbs > 0.0 ? peak / maxAbs : 0.0;
    std::vector<int16_t> pcm(interleaved.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(interleaved[i] * scale, -1.0, 1.0) * 32767.0));

    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * sizeof(int16_t));
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    auto u32 = [&](uint32_t v) {
        const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                           char((v >> 24) & 0xff)};
        f.write(b, 4);
    };
    auto u16 = [&](uint16_t v) {
        const char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
        f.write(b, 2);
    };
    f.write("RIFF", 4);
    u32(36 + dataBytes);
    f.write("WAVE", 4);
    f.write("fmt ", 4);
    u32(16);
    u16(1);  // PCM
    u16(static_cast<uint16_t>(channels));
    u32(Rate);
    u32(static_cast<uint32_t>(Rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(dataBytes);
    for (int16_t s : pcm) u16(static_cast<uint16_t>(s));
    return static_cast<bool>(f);
}

std::vector<double> Buffer(double seconds) {
    return std::vector<double>(static_cast<size_t>(seconds * Rate), 0.0);
}

// A short ramp to exact silence, so an effect never ends on a step.
void FadeTail(std::vector<double>& s, double seconds = 0.006) {
    const size_t n = std::min(s.size(), static_cast<size_t>(seconds * Rate));
    for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
}

// ---- Sound effects --------------------------------------------------------------------------------

// A soft two-step blip.
std::vector<double> Decide() {
    auto s = Buffer(0.14);
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double hz = t < 0.035 ? 1046.5 : 1568.0;  // C6 then G6
        phase += TwoPi * hz / Rate;
        const double env = Envelope(t, 0.002, 0.035, 0.12, 0.02);
        s[i] = env * (std::sin(phase) + 0.25 * std::sin(2.0 * phase) * std::exp(-t / 0.02));
    }
    FadeTail(s);
    return s;
}

// A bright bell: a slightly inharmonic set of partials, higher ones dying sooner, with a shimmer a
// fifth above.
std::vector<double> PanelMatch() {
    auto s = Buffer(0.7);
    const double base = 1318.5;  // E6
    struct Partial {
        double ratio, amp, decay;
    };
    const Partial partials[] = {
        {1.0, 1.0, 0.28}, {2.01, 0.45, 0.14}, {3.02, 0.22, 0.08}, {4.2, 0.12, 0.05}, {1.5, 0.35, 0.20}};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        double v = 0.0;
        for (const auto& p : partials)
            v += p.amp * std::exp(-t / p.decay) * std::sin(TwoPi * base * p.ratio * t);
        s[i] = v * std::min(1.0, t / 0.0015);
    }
    FadeTail(s, 0.02);
    return s;
}

// A crunchy burst: noise through a falling band-pass, roughened by sample-and-hold, over a thud.
std::vector<double> PanelBreak() {
    auto s = Buffer(0.32);
    Noise n(0x5eed01);
    Svf f;
    double held = 0.0;
    int hold = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        if (hold-- <= 0) {
            held = n.Next();
            hold = 2 + static_cast<int>(t * 40.0);  // grains coarsen as it dies
        }
        const double raw = 0.6 * held + 0.4 * n.Next();
        f.Step(raw, 4200.0 * std::exp(-t / 0.12) + 500.0, 0.7);
        const double thud = std::sin(TwoPi * (180.0 * t - 250.0 * t * t)) * std::exp(-t / 0.05);
        s[i] = (f.band * 1.6 + 0.5 * thud) * Envelope(t, 0.001, 0.1, 0.28, 0.04);
    }
    FadeTail(s);
    return s;
}

// A short whoosh: noise through a band-pass sweeping up and back, swelling in and out. It plays on
// almost every move, so a low-pass after the band keeps the band's skirt from adding hiss.
std::vector<double> PanelSlide() {
    auto s = Buffer(0.22);
    Noise n(0x5eed02);
    Svf f, soft;
    const double len = static_cast<double>(s.size()) / Rate;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double x = t / len;
        const double cutoff = 450.0 + 1900.0 * std::sin(Pi * x);
        f.Step(n.Next(), cutoff, 0.6);
        soft.Step(f.band, 3200.0, 1.2);
        const double env = std::pow(std::sin(Pi * x), 1.5);
        s[i] = soft.low * env;
    }
    FadeTail(s);
    return s;
}

// A bomb going off: a blast of noise whose low-pass closes as it dies, a punch falling through the
// low mids, and a sub boom under both. The blast and the punch carry it on small speakers, which play
// little of the boom.
std::vector<double> PanelImpact() {
    auto s = Buffer(0.85);
    Noise n(0x5eed03);
    Svf blast, rumble;
    double boomPhase = 0.0, punchPhase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        boomPhase += TwoPi * (38.0 + 90.0 * std::exp(-t / 0.08)) / Rate;
        punchPhase += TwoPi * (95.0 + 190.0 * std::exp(-t / 0.04)) / Rate;
        const double white = n.Next();
        blast.Step(white, 350.0 + 3200.0 * std::exp(-t / 0.07), 0.8);
        rumble.Step(white, 220.0, 0.9);
        const double boom = std::sin(boomPhase) * Envelope(t, 0.003, 0.28, 0.75, 0.1);
        const double punch = std::sin(punchPhase) * Envelope(t, 0.002, 0.07, 0.4, 0.05);
        const double noise = blast.low * Envelope(t, 0.0015, 0.11, 0.7, 0.12) +
                             0.9 * rumble.low * Envelope(t, 0.004, 0.22, 0.7, 0.12);
        // A gentle saturation thickens the blast instead of letting its first spikes set the level.
        s[i] = std::tanh(0.7 * (0.8 * boom + 0.6 * punch + 2.4 * noise));
    }
    FadeTail(s);
    return s;
}

// A bell-like note for the jingle.
double Bell(double t, double hz, double decay) {
    if (t < 0.0) return 0.0;
    const double a = std::min(1.0, t / 0.003);
    return a * (std::exp(-t / decay) * std::sin(TwoPi * hz * t) +
                0.35 * std::exp(-t / (decay * 0.4)) * std::sin(TwoPi * hz * 2.0 * t) +
                0.12 * std::exp(-t / (decay * 0.2)) * std::sin(TwoPi * hz * 3.0 * t));
}

// A rising arpeggio landing on a ringing major chord.
std::vector<double> Finish() {
    auto s = Buffer(1.6);
    struct Hit {
        double at, note, decay, amp;
    };
    const Hit hits[] = {{0.00, 72, 0.25, 0.8}, {0.11, 76, 0.25, 0.8}, {0.22, 79, 0.25, 0.8},
                        {0.33, 84, 0.6, 0.9},  {0.33, 76, 0.6, 0.5},  {0.33, 79, 0.6, 0.5},
                        {0.33, 60, 0.7, 0.5}};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        double v = 0.0;
        for (const auto& h : hits) v += h.amp * Bell(t - h.at, MidiHz(h.note), h.decay);
        s[i] = v;
    }
    FadeTail(s, 0.05);
    return s;
}

// ---- Music ----------------------------------------------------------------------------------------

struct Note {
    double beat;  // start, in beats from the start of its bar
    double len;   // beats
    int midi;
};

struct Chord {
    int root;  // pitch class, C = 0
    bool minor;
};

// A stereo track on a circular buffer of whole beats.
class Track {
public:
    Track(int beatsPerBar, int bars, int samplesPerBeat)
        : _beatsPerBar(beatsPerBar),
          _spb(samplesPerBeat),
          _frames(static_cast<size_t>(beatsPerBar) * bars * samplesPerBeat),
          _l(_frames, 0.0),
          _r(_frames, 0.0) {}

    size_t frames() const { return _frames; }
    double SamplesPerBeat() const { return _spb; }
    size_t At(int bar, double beat) const {
        return static_cast<size_t>(std::lround((bar * _beatsPerBar + beat) * _spb));
    }
    void Add(size_t frame, double v, double pan) {  // pan -1 (left) .. 1 (right)
        const size_t k = frame % _frames;
        _l[k] += v * std::sqrt(0.5 * (1.0 - pan));
        _r[k] += v * std::sqrt(0.5 * (1.0 + pan));
    }
    // A feedback echo, computed twice round the loop so the tail wrapping into the start is included.
    void Echo(double delayBeats, double wet, double feedback) {
        const size_t d = static_cast<size_t>(std::lround(delayBeats * _spb));
        std::vector<double> el(_frames, 0.0), er(_frames, 0.0);
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t i = 0; i < _frames; ++i) {
                const size_t j = (i + _frames - d) % _frames;
                // Ping-pong: each repeat crosses to the other side.
                el[i] = wet * _r[j] + feedback * er[j];
                er[i] = wet * _l[j] + feedback * el[j];
            }
        }
        for (size_t i = 0; i < _frames; ++i) {
            _l[i] += el[i];
            _r[i] += er[i];
        }
    }
    std::vector<double> Interleaved() const {
        std::vector<double> out(_frames * 2);
        for (size_t i = 0; i < _frames; ++i) {
            out[2 * i] = _l[i];
            out[2 * i + 1] = _r[i];
        }
        return out;
    }

private:
    int _beatsPerBar;
    double _spb;
    size_t _frames;
    std::vector<double> _l, _r;
};

// Voices: each renders one note of `seconds` (plus its release) starting at `frame`.
void ElectricPiano(Track& tr, size_t frame, double seconds, int midi, double amp, double pan) {
    const double hz = MidiHz(midi);
    const size_t n = static_cast<size_t>((seconds + 0.25) * Rate);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double env = Envelope(t, 0.004, 0.9, seconds, 0.25);
        const double mod = 1.2 * std::exp(-t / 0.25) * std::sin(TwoPi * hz * t);
        tr.Add(frame + i, amp * env * std::sin(TwoPi * hz * t + mod), pan);
    }
}

void Pad(Track& tr, size_t frame, double seconds, int midi, double amp, double pan) {
    const double hz = MidiHz(midi);
    const size_t n = static_cast<size_t>((seconds + 0.4) * Rate);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Rate;
        double env = std::min(1.0, t / 0.35);
        if (t > seconds) env *= std::max(0.0, 1.0 - (t - seconds) / 0.4);
        // Two slightly detuned soft tones.
        const double v = std::sin(TwoPi * hz * t) + 0.6 * std::sin(TwoPi * hz * 1.004 * t) +
                         0.15 * std::sin(TwoPi * hz * 2.0 * t);
        tr.Add(frame + i, amp * env * v, pan);
    }
}

void Bass(Track& tr, size_t frame, double seconds, int midi, double amp, double decay) {
    const double hz = MidiHz(midi);
    const size_t n = static_cast<size_t>((seconds + 0.06) * Rate);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double env = Envelope(t, 0.006, decay, seconds, 0.06);
        const double v =
            std::sin(TwoPi * hz * t) + 0.3 * std::sin(TwoPi * hz * 2.0 * t) * std::exp(-t / 0.15);
        tr.Add(frame + i, amp * env * v, 0.0);
    }
}

// A plucky lead: a pulse wave through a closing low-pass.
void Lead(Track& tr, size_t frame, double seconds, int midi, double amp, double pan) {
    const double hz = MidiHz(midi);
    const size_t n = static_cast<size_t>((seconds + 0.08) * Rate);
    Svf f;
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Rate;
        phase += hz / Rate;
        phase -= std::floor(phase);
        const double pulse = phase < 0.3 ? 1.0 : -0.43;
        f.Step(pulse, 600.0 + 3400.0 * std::exp(-t / 0.08), 0.8);
        const double env = Envelope(t, 0.004, 0.5, seconds, 0.08);
        tr.Add(frame + i, amp * env * f.low, pan);
    }
}

void Kick(Track& tr, size_t frame, double amp) {
    const size_t n = static_cast<size_t>(0.3 * Rate);
    double phase = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Rate;
        phase += TwoPi * (45.0 + 85.0 * std::exp(-t / 0.035)) / Rate;
        tr.Add(frame + i, amp * Envelope(t, 0.002, 0.09, 0.26, 0.04) * std::sin(phase), 0.0);
    }
}

void Snare(Track& tr, size_t frame, double amp, uint32_t seed) {
    const size_t n = static_cast<size_t>(0.2 * Rate);
    Noise nz(seed);
    Svf f;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Rate;
        f.Step(nz.Next(), 2500.0, 1.0);
        const double tone = std::sin(TwoPi * 190.0 * t) * std::exp(-t / 0.03);
        tr.Add(frame + i, amp * (0.8 * f.band * Envelope(t, 0.001, 0.06, 0.18, 0.02) + 0.4 * tone), 0.1);
    }
}

void Hat(Track& tr, size_t frame, double amp, double decay, double pan, uint32_t seed) {
    const size_t n = static_cast<size_t>((decay * 5.0) * Rate);
    Noise nz(seed);
    double prev = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double x = nz.Next();
        const double high = x - prev;  // first difference: only the top of the noise
        prev = x;
        tr.Add(frame + i, amp * high * Envelope(t, 0.002, decay, decay * 4.0, decay), pan);
    }
}

std::vector<int> Triad(const Chord& c, int base) {
    const int r = base + c.root;
    return {r, r + (c.minor ? 3 : 4), r + 7};
}

// A calm tune in C major at 84 beats per minute: electric piano over a soft pad, a gentle bass, a quiet
// kick and shaker.
std::vector<double> TitleTune() {
    constexpr int Bars = 8;
    Track tr(4, Bars, Rate * 60 / 84);  // 31500 samples a beat
    const double beat = tr.SamplesPerBeat() / Rate;
    const Chord chords[Bars] = {{0, false}, {9, true}, {5, false}, {7, false},
                                {0, false}, {9, true}, {2, true},  {7, false}};
    const std::vector<Note> melody[Bars] = {
        {{0, 1, 76}, {1, 1, 79}, {2, .5, 76}, {2.5, .5, 74}, {3, 1, 72}},
        {{0, 1.5, 69}, {1.5, .5, 72}, {2, 2, 76}},
        {{0, 1, 77}, {1, .5, 76}, {1.5, .5, 74}, {2, 1, 72}, {3, 1, 69}},
        {{0, 1, 71}, {1, 1, 74}, {2, 2, 79}},
        {{0, 1, 76}, {1, 1, 79}, {2, 1, 84}, {3, .5, 83}, {3.5, .5, 81}},
        {{0, 1.5, 79}, {1.5, .5, 76}, {2, 2, 72}},
        {{0, 1, 74}, {1, 1, 77}, {2, 1, 81}, {3, 1, 77}},
        {{0, 1, 79}, {1, .5, 77}, {1.5, .5, 76}, {2, 2, 74}},
    };
    Noise humanize(0x7171);
    for (int bar = 0; bar < Bars; ++bar) {
        for (const Note& n : melody[bar])
            ElectricPiano(tr, tr.At(bar, n.beat), n.len * beat * 0.95, n.midi, 0.30, -0.15);
        for (int m : Triad(chords[bar], 60)) Pad(tr, tr.At(bar, 0), 4.0 * beat - 0.05, m, 0.055, 0.35);
        const int root = 36 + chords[bar].root;
        Bass(tr, tr.At(bar, 0), 1.8 * beat, root, 0.30, 0.8);
        Bass(tr, tr.At(bar, 2), 1.3 * beat, root + 7, 0.24, 0.6);
        Bass(tr, tr.At(bar, 3.5), 0.45 * beat, root + 12, 0.16, 0.3);
        Kick(tr, tr.At(bar, 0), 0.35);
        Kick(tr, tr.At(bar, 2.5), 0.18);
        for (int e = 0; e < 8; ++e) {
            const double amp = (e % 2 ? 0.05 : 0.03) * (1.0 + 0.15 * humanize.Next());
            Hat(tr, tr.At(bar, e * 0.5), amp, 0.018, 0.4, 0x1000u + static_cast<uint32_t>(bar * 8 + e));
        }
    }
    tr.Echo(0.75, 0.22, 0.3);
    return tr.Interleaved();
}

// A brisker tune in C major at 126 beats per minute: a plucky lead, chord stabs, a driving bass and a
// light kit.
std::vector<double> GameTune() {
    constexpr int Bars = 16;
    Track tr(4, Bars, Rate * 60 / 126);  // 21000 samples a beat
    const double beat = tr.SamplesPerBeat() / Rate;
    const Chord C{0, false}, G{7, false}, Am{9, true}, F{5, false}, Dm{2, true}, Em{4, true};
    const Chord chords[Bars] = {C, G, Am, F, C, G, Am, F, Dm, Em, F, G, C, G, F, G};
    const std::vector<Note> bar1 = {{0, .5, 79},  {.5, .5, 76},  {1, .5, 79},
                                    {1.5, 1, 84}, {2.5, .5, 83}, {3, 1, 79}};
    const std::vector<Note> bar2 = {{0, .5, 74}, {.5, .5, 79},  {1, 1, 83},
                                    {2, .5, 81}, {2.5, .5, 79}, {3, 1, 74}};
    const std::vector<Note> melody[Bars] = {
        bar1,
        bar2,
        {{0, .5, 76}, {.5, .5, 81}, {1, 1, 84}, {2, .5, 83}, {2.5, .5, 81}, {3, 1, 76}},
        {{0, 1, 77}, {1, .5, 81}, {1.5, .5, 79}, {2, .5, 77}, {2.5, .5, 76}, {3, 1, 74}},
        bar1,
        bar2,
        {{0, .5, 76}, {.5, .5, 81}, {1, .5, 84}, {1.5, 1, 88}, {2.5, .5, 86}, {3, 1, 84}},
        {{0, 1.5, 81}, {1.5, .5, 79}, {2, 1, 77}, {3, 1, 76}},
        {{0, .5, 74}, {.5, .5, 77}, {1, 1, 81}, {2, .5, 77}, {2.5, .5, 81}, {3, 1, 86}},
        {{0, .5, 83}, {.5, .5, 79}, {1, 1, 76}, {2, .5, 79}, {2.5, .5, 83}, {3, 1, 88}},
        {{0, .5, 84}, {.5, .5, 81}, {1, 1, 77}, {2, .5, 81}, {2.5, .5, 84}, {3, 1, 81}},
        {{0, 1, 83}, {1, 1, 86}, {2, .5, 83}, {2.5, .5, 81}, {3, 1, 79}},
        {{0, .5, 76}, {.5, .5, 79}, {1, .5, 84}, {1.5, .5, 79}, {2, 1, 88}, {3, .5, 86}, {3.5, .5, 84}},
        {{0, 1, 83}, {1, 1, 79}, {2, 1, 74}, {3, 1, 79}},
        {{0, .5, 81}, {.5, .5, 84}, {1, .5, 81}, {1.5, .5, 77}, {2, 1, 84}, {3, 1, 81}},
        {{0, 1, 79}, {1, .5, 77}, {1.5, .5, 76}, {2, 1, 74}, {3, .5, 71}, {3.5, .5, 74}},
    };
    for (int bar = 0; bar < Bars; ++bar) {
        for (const Note& n : melody[bar])
            Lead(tr, tr.At(bar, n.beat), n.len * beat * 0.85, n.midi - 12, 0.32, -0.2);
        // Off-beat stabs of the chord.
        for (double b : {0.5, 1.5, 2.5, 3.5})
            for (int m : Triad(chords[bar], 60)) ElectricPiano(tr, tr.At(bar, b), 0.2 * beat, m, 0.06, 0.3);
        const int root = 36 + chords[bar].root;
        for (int e = 0; e < 8; ++e)
            Bass(tr, tr.At(bar, e * 0.5), 0.42 * beat, e % 2 ? root + 12 : root, e % 2 ? 0.2 : 0.28, 0.25);
        for (int b = 0; b < 4; ++b) Kick(tr, tr.At(bar, b), 0.42);
        Snare(tr, tr.At(bar, 1), 0.26, 0x2000u + static_cast<uint32_t>(bar * 2));
        Snare(tr, tr.At(bar, 3), 0.26, 0x2001u + static_cast<uint32_t>(bar * 2));
        for (int e = 0; e < 8; ++e)
            Hat(tr, tr.At(bar, e * 0.5 + 0.0), e % 2 ? 0.09 : 0.05, 0.012, -0.3,
                0x3000u + static_cast<uint32_t>(bar * 8 + e));
    }
    tr.Echo(0.75, 0.15, 0.25);
    return tr.Interleaved();
}

}  // namespace

int main(int argc, char** argv) {
    // The optional second argument writes one folder only: the web page makes its clips at start-up,
    // the short effects first.
    const std::string only = argc >= 3 ? argv[2] : "";
    if (argc < 2 || argc > 3 || (only != "" && only != "SE" && only != "BGM")) {
        std::fprintf(stderr, "usage: gen_audio <outdir> [SE|BGM]\n");
        return 2;
    }
    const fs::path out(argv[1]);
    const fs::path se = out / "Audio" / "SE";
    const fs::path bgm = out / "Audio" / "BGM";
    std::error_code ec;
    fs::create_directories(se, ec);
    fs::create_directories(bgm, ec);
    if (ec) {
        std::fprintf(stderr, "gen_audio: cannot create %s\n", se.string().c_str());
        return 1;
    }
    bool ok = true;
    if (only != "BGM") {
        // Peaks leave headroom; the quieter ones sit under the rest of the mix.
        ok &= WriteWav(se / "00_Decide.wav", Decide(), 1, 0.55);
        ok &= WriteWav(se / "01_PanelMatch.wav", PanelMatch(), 1, 0.6);
        ok &= WriteWav(se / "02_PanelBreak.wav", PanelBreak(), 1, 0.7);
        ok &= WriteWav(se / "03_PanelSlide.wav", PanelSlide(), 1, 0.4);
        ok &= WriteWav(se / "04_PanelImpact.wav", PanelImpact(), 1, 0.8);
        ok &= WriteWav(se / "05_Finish.wav", Finish(), 1, 0.65);
    }
    if (only != "SE") {
        // The music sits under the effects and leaves them room on top before the mix clips.
        ok &= WriteWav(bgm / "00_Title.wav", TitleTune(), 2, 0.5);
        ok &= WriteWav(bgm / "01_Game.wav", GameTune(), 2, 0.5);
    }
    if (!ok) {
        std::fprintf(stderr, "gen_audio: writing the clips failed\n");
        return 1;
    }
    return 0;
}
