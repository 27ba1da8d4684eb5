// Writes the game's sound effects and music as 44.1 kHz 16-bit stereo WAV files:
//   <outdir>/Audio/SE/00_Decide.wav .. 05_Finish.wav   (in effect id order)
//   <outdir>/Audio/BGM/00_Title.wav, 01_Game.wav        (loops, in track id order)
// The number prefix makes the sorted listing the id order; the loader strips it from the clip name.
// Everything is synthesized from a fixed seed, so every build writes the same bytes.
//
// The mix is set here: every clip is written at a loudness of its own (K-weighted, as BS.1770 measures
// it), the music well under the effects that answer the player, and each within a peak that leaves the
// sum of what plays at once room under full scale. Effects are stereo with both sides alike, so they come
// out of any mixer at the level written here (a mono voice is panned down by an amount each library
// picks for itself).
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

// The mix (LUFS, K-weighted; peaks linear, 1 = full scale).
constexpr double MusicLoudness = -21.0;   // each loop, gated over its length
constexpr double AnswerLoudness = -16.0;  // an effect's loudest 400 ms
constexpr double MusicPeak = 0.35;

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

bool WriteWav(const fs::path& path, const std::vector<double>& interleaved, int channels, double gain) {
    std::vector<int16_t> pcm(interleaved.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(interleaved[i] * gain, -1.0, 1.0) * 32767.0));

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

// ---- Loudness ---------------------------------------------------------------------------------------

// The K-weighted energy of each stereo frame (both channels summed), as BS.1770 weighs it: a shelf that
// lifts the presence range by 4 dB, then a high-pass at 38 Hz. A loop is run round twice so its start
// sees the filters as its end leaves them.
std::vector<double> WeightedEnergy(const std::vector<double>& stereo, bool loop) {
    struct Biquad {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
        double Step(double x) {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    double k = std::tan(Pi * 1681.974450955533 / Rate), q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    const Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                       (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    k = std::tan(Pi * 38.13547087602444 / Rate);
    q = 0.5003270373238773;
    a0 = 1.0 + k / q + k * k;
    const Biquad high{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    Biquad f[2][2] = {{shelf, high}, {shelf, high}};
    const size_t frames = stereo.size() / 2;
    std::vector<double> energy(frames, 0.0);
    for (int pass = loop ? 0 : 1; pass < 2; ++pass)
        for (size_t i = 0; i < frames; ++i) {
            double e = 0.0;
            for (int c = 0; c < 2; ++c) {
                const double y = f[c][1].Step(f[c][0].Step(stereo[2 * i + static_cast<size_t>(c)]));
                e += y * y;
            }
            energy[i] = e;
        }
    return energy;
}

double Lufs(double meanEnergy) { return -0.691 + 10.0 * std::log10(std::max(meanEnergy, 1e-20)); }

// An effect's loudness: its loudest 400 ms (momentary loudness), silence counted after a short one.
double MomentaryMax(const std::vector<double>& stereo) {
    const std::vector<double> e = WeightedEnergy(stereo, false);
    const size_t window = static_cast<size_t>(0.4 * Rate), hop = Rate / 100;
    double best = 0.0;
    for (size_t at = 0; at < e.size(); at += hop) {
        double sum = 0.0;
        for (size_t i = at; i < at + window && i < e.size(); ++i) sum += e[i];
        best = std::max(best, sum / static_cast<double>(window));
    }
    return Lufs(best);
}

// A loop's loudness: the mean over 400 ms blocks every 100 ms round the loop, without the blocks more
// than 10 LU under the mean (BS.1770's relative gate; a loop of music has no silence to drop).
double LoopLoudness(const std::vector<double>& stereo) {
    const std::vector<double> e = WeightedEnergy(stereo, true);
    const size_t window = static_cast<size_t>(0.4 * Rate), hop = Rate / 10;
    std::vector<double> blocks;
    for (size_t at = 0; at < e.size(); at += hop) {
        double sum = 0.0;
        for (size_t i = 0; i < window; ++i) sum += e[(at + i) % e.size()];
        blocks.push_back(sum / static_cast<double>(window));
    }
    double all = 0.0;
    for (double b : blocks) all += b;
    const double gate = all / static_cast<double>(blocks.size()) * 0.1;
    double kept = 0.0;
    size_t n = 0;
    for (double b : blocks)
        if (b > gate) kept += b, ++n;
    return Lufs(kept / static_cast<double>(std::max<size_t>(n, 1)));
}

double Peak(const std::vector<double>& s) {
    double peak = 0.0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Writes a clip at the loudness `lufs` (momentary for an effect, gated over the loop for music), unless
// that would take its peak over `maxPeak` (linear): then the peak wins and the clip is quieter.
bool WriteAt(const fs::path& path, const std::vector<double>& stereo, bool loop, double lufs,
             double maxPeak) {
    const double measured = loop ? LoopLoudness(stereo) : MomentaryMax(stereo);
    double gain = std::pow(10.0, (lufs - measured) / 20.0);
    const double peak = Peak(stereo);
    if (peak * gain > maxPeak) gain = maxPeak / peak;
    return WriteWav(path, stereo, 2, gain);
}

// Rounds off a track's highest crests (the kick and bass, which weigh little in loudness): small values
// pass unchanged, the peak comes down by tanh(drive) / drive.
void SoftenPeaks(std::vector<double>& s, double drive) {
    const double peak = Peak(s);
    if (peak <= 0.0) return;
    for (double& v : s) v = std::tanh(drive * v / peak) * peak / drive;
}

// Both sides alike.
std::vector<double> Stereo(const std::vector<double>& mono) {
    std::vector<double> out(mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i) out[2 * i] = out[2 * i + 1] = mono[i];
    return out;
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

// A soft two-step chime: C6, then G6, held nearly level to its end with a touch of their octave and
// twelfth, so a sound this short still carries.
std::vector<double> Decide() {
    auto s = Buffer(0.14);
    constexpr double Step = 0.05;  // the second note's start
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        phase += TwoPi * (t < Step ? 1046.5 : 1568.0) / Rate;
        const double first = Envelope(t, 0.002, 0.12, Step, 0.003);
        const double second = Envelope(t - Step, 0.002, 0.25, 0.07, 0.02);
        const double tone = std::sin(phase) + 0.3 * std::sin(2.0 * phase) + 0.1 * std::sin(3.0 * phase);
        s[i] = (0.85 * first + second) * tone;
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
        double ratio, amp, decay, phase;
    };
    // Started out of phase with each other, the partials never all crest at once.
    const Partial partials[] = {{1.0, 1.0, 0.4, 0.0},
                                {2.01, 0.45, 0.14, 2.1},
                                {3.02, 0.22, 0.08, 4.0},
                                {4.2, 0.12, 0.05, 1.3},
                                {1.5, 0.35, 0.28, 3.3}};
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        double v = 0.0;
        for (const auto& p : partials)
            v += p.amp * std::exp(-t / p.decay) * std::sin(TwoPi * base * p.ratio * t + p.phase);
        s[i] = v * std::min(1.0, t / 0.0015);
    }
    FadeTail(s, 0.02);
    return s;
}

// A crunchy burst: noise through a falling band-pass, roughened by sample-and-hold, over a thud. A soft
// saturation keeps its first spikes from setting its level, so it can be loud without a high peak.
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
        s[i] = std::tanh(1.6 * (f.band * 1.6 + 0.5 * thud) * Envelope(t, 0.001, 0.12, 0.28, 0.04));
    }
    FadeTail(s);
    return s;
}

// A quick swish with a tick at its front. It answers every move, so it is at its loudest within its first
// millisecond (a tap is heard at once), then dies away over a band of noise falling in pitch. A low-pass
// after the band keeps the band's skirt from adding hiss to a sound heard this often.
std::vector<double> PanelSlide() {
    auto s = Buffer(0.22);
    Noise n(0x5eed02);
    Svf band, soft;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double tick = std::sin(TwoPi * 2100.0 * t) * Envelope(t, 0.0004, 0.003, 0.02, 0.005);
        band.Step(n.Next(), 900.0 + 2600.0 * std::exp(-t / 0.06), 0.6);
        soft.Step(band.band, 4500.0, 1.2);
        const double swish = soft.low * Envelope(t, 0.0008, 0.06, 0.18, 0.04);
        s[i] = std::tanh(1.6 * (0.8 * tick + 2.2 * swish));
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
        const double boom = 0.55 * std::sin(boomPhase) * Envelope(t, 0.003, 0.28, 0.75, 0.1);
        const double punch = std::sin(punchPhase) * Envelope(t, 0.002, 0.07, 0.4, 0.05);
        const double noise = blast.low * Envelope(t, 0.0015, 0.11, 0.7, 0.12) +
                             0.9 * rumble.low * Envelope(t, 0.004, 0.22, 0.7, 0.12);
        // A gentle saturation thickens the blast instead of letting its first spikes set the level.
        s[i] = std::tanh(1.8 * (0.8 * boom + 0.6 * punch + 2.4 * noise));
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
    auto out = tr.Interleaved();
    SoftenPeaks(out, 1.2);
    return out;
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
    auto out = tr.Interleaved();
    SoftenPeaks(out, 1.2);
    return out;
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
        // The effects that answer the player sit 5 LU over the music, each under a peak that leaves room
        // for what plays with it: a match's bell rings with every blast and over the breaks after it.
        ok &= WriteAt(se / "00_Decide.wav", Stereo(Decide()), false, AnswerLoudness, 0.45);
        ok &= WriteAt(se / "01_PanelMatch.wav", Stereo(PanelMatch()), false, AnswerLoudness, 0.42);
        ok &= WriteAt(se / "02_PanelBreak.wav", Stereo(PanelBreak()), false, AnswerLoudness, 0.40);
        ok &= WriteAt(se / "03_PanelSlide.wav", Stereo(PanelSlide()), false, AnswerLoudness, 0.5);
        ok &= WriteAt(se / "04_PanelImpact.wav", Stereo(PanelImpact()), false, AnswerLoudness, 0.32);
        ok &= WriteAt(se / "05_Finish.wav", Stereo(Finish()), false, AnswerLoudness, 0.40);
    }
    if (only != "SE") {
        ok &= WriteAt(bgm / "00_Title.wav", TitleTune(), true, MusicLoudness, MusicPeak);
        ok &= WriteAt(bgm / "01_Game.wav", GameTune(), true, MusicLoudness, MusicPeak);
    }
    if (!ok) {
        std::fprintf(stderr, "gen_audio: writing the clips failed\n");
        return 1;
    }
    return 0;
}
