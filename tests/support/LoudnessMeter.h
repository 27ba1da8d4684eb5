#pragma once
// Loudness and peaks of interleaved stereo float sound, as broadcast meters read them (ITU-R BS.1770-4):
// K-weighted loudness in LUFS over any span (momentary = 400 ms), gated integrated loudness over a whole
// recording, and the true peak from 4x oversampling. Plus the largest step from one sample to the next,
// the mark of a cut that reaches the output.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

class LoudnessMeter {
public:
    static constexpr double Silence = -200.0;  // LUFS of a span with no energy

    LoudnessMeter(const std::vector<float>& stereo, int rate) : _rate(rate) {
        const size_t frames = stereo.size() / 2;
        _energy.assign(frames + 1, 0.0);
        // The two stages of the K-weighting, designed for this rate from their analogue prototypes.
        Biquad shelf[2], highPass[2];
        const double pi = 3.14159265358979323846;
        {
            const double f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
            const double k = std::tan(pi * f0 / rate), vh = std::pow(10.0, gain / 20.0);
            const double vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
            for (Biquad& s : shelf)
                s = Biquad{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                           (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                           (1.0 - k / q + k * k) / a0};
        }
        {
            const double f0 = 38.13547087602444, q = 0.5003270373238773;
            const double k = std::tan(pi * f0 / rate), a0 = 1.0 + k / q + k * k;
            for (Biquad& h : highPass)
                h = Biquad{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
        }
        for (size_t i = 0; i < frames; ++i) {
            double sum = 0.0;
            for (int c = 0; c < 2; ++c) {
                const double y = highPass[c].Step(shelf[c].Step(stereo[2 * i + static_cast<size_t>(c)]));
                sum += y * y;
            }
            _energy[i + 1] = _energy[i] + sum;
        }
    }

    size_t frames() const { return _energy.size() - 1; }
    size_t FramesOf(double seconds) const { return static_cast<size_t>(std::lround(seconds * _rate)); }

    // LUFS of the frames [first, first + count), cut at the recording's end.
    double Span(size_t first, size_t count) const {
        first = std::min(first, frames());
        const size_t last = std::min(frames(), first + count);
        if (last <= first) return Silence;
        const double mean = (_energy[last] - _energy[first]) / static_cast<double>(last - first);
        return mean > 0.0 ? -0.691 + 10.0 * std::log10(mean) : Silence;
    }
    // The loudest 400 ms window that starts in [first, first + count), in 10 ms steps.
    double MaxMomentary(size_t first, size_t count) const {
        double best = Silence;
        const size_t step = FramesOf(0.01), window = FramesOf(0.4);
        for (size_t at = first; at < first + count && at < frames(); at += step)
            best = std::max(best, Span(at, window));
        return best;
    }
    // Gated integrated loudness of the frames [first, first + count): 400 ms blocks overlapping by 75 %,
    // blocks under -70 LUFS dropped, then blocks more than 10 LU under the mean of the rest.
    double Integrated(size_t first = 0, size_t count = static_cast<size_t>(-1)) const {
        const size_t end = count > frames() - std::min(first, frames()) ? frames() : first + count;
        const size_t window = FramesOf(0.4), hop = FramesOf(0.1);
        std::vector<double> blocks;
        for (size_t at = first; at + window <= end; at += hop) {
            const double mean = (_energy[at + window] - _energy[at]) / static_cast<double>(window);
            if (mean > 0.0 && -0.691 + 10.0 * std::log10(mean) > -70.0) blocks.push_back(mean);
        }
        auto gatedMean = [&](double threshold) {
            double sum = 0.0;
            size_t n = 0;
            for (double m : blocks)
                if (-0.691 + 10.0 * std::log10(m) > threshold) sum += m, ++n;
            return n ? sum / static_cast<double>(n) : 0.0;
        };
        const double ungated = gatedMean(-70.0);
        if (ungated <= 0.0) return Silence;
        const double relative = -0.691 + 10.0 * std::log10(ungated) - 10.0;
        const double gated = gatedMean(relative);
        return gated > 0.0 ? -0.691 + 10.0 * std::log10(gated) : Silence;
    }

    // The highest absolute value of the signal between its samples, on either channel, from 4x
    // oversampling with a windowed-sinc interpolator (linear, 1.0 = full scale).
    static double TruePeak(const std::vector<float>& stereo, size_t firstFrame = 0,
                           size_t count = static_cast<size_t>(-1)) {
        constexpr int Phases = 4, Taps = 16;  // taps per phase
        static const std::vector<double> kernel = [] {
            std::vector<double> h(Phases * Taps);
            const double pi = 3.14159265358979323846, centre = (Phases * Taps - 1) / 2.0;
            for (int n = 0; n < Phases * Taps; ++n) {
                const double x = (n - centre) / Phases;
                const double sinc = std::fabs(x) < 1e-12 ? 1.0 : std::sin(pi * x) / (pi * x);
                const double w = 0.42 - 0.5 * std::cos(2.0 * pi * (n + 0.5) / (Phases * Taps)) +
                                 0.08 * std::cos(4.0 * pi * (n + 0.5) / (Phases * Taps));  // Blackman
                h[static_cast<size_t>(n)] = sinc * w;
            }
            for (int p = 0; p < Phases; ++p) {  // every phase passes a constant unchanged
                double sum = 0.0;
                for (int k = 0; k < Taps; ++k) sum += h[static_cast<size_t>(k * Phases + p)];
                for (int k = 0; k < Taps; ++k) h[static_cast<size_t>(k * Phases + p)] /= sum;
            }
            return h;
        }();
        const size_t frames = stereo.size() / 2;
        const size_t end = count > frames - std::min(firstFrame, frames) ? frames : firstFrame + count;
        double peak = 0.0;
        for (int c = 0; c < 2; ++c) {
            for (size_t i = firstFrame; i < end; ++i) {
                for (int p = 0; p < Phases; ++p) {
                    double y = 0.0;
                    for (int k = 0; k < Taps; ++k) {
                        const size_t j = i + static_cast<size_t>(Taps / 2) - static_cast<size_t>(k);
                        if (j < frames) y += kernel[static_cast<size_t>(k * Phases + p)] * stereo[2 * j + c];
                    }
                    peak = std::max(peak, std::fabs(y));
                }
            }
        }
        return peak;
    }
    static double Db(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : Silence; }

    // The largest change from one sample to the next on either channel within [first, first + count).
    static double LargestStep(const std::vector<float>& stereo, size_t first, size_t count,
                              size_t* at = nullptr) {
        const size_t frames = stereo.size() / 2;
        double best = 0.0;
        for (size_t i = std::max<size_t>(first, 1); i < first + count && i < frames; ++i)
            for (size_t c = 0; c < 2; ++c) {
                const double d = std::fabs(double(stereo[2 * i + c]) - double(stereo[2 * (i - 1) + c]));
                if (d > best) {
                    best = d;
                    if (at) *at = i;
                }
            }
        return best;
    }
    // Treble (the energy of the second difference, which a step shows and music hardly has) in a short
    // window around `centre`, in dB over its average in the second before.
    static double TrebleRise(const std::vector<float>& stereo, int rate, size_t centre) {
        const size_t half = static_cast<size_t>(rate / 500);  // 2 ms either side
        auto treble = [&](size_t from) {
            double sum = 0.0;
            for (size_t i = std::max<size_t>(from, 2); i < from + 2 * half && i < stereo.size() / 2; ++i)
                for (size_t c = 0; c < 2; ++c) {
                    const double d =
                        double(stereo[2 * i + c]) - 2.0 * stereo[2 * (i - 1) + c] + stereo[2 * (i - 2) + c];
                    sum += d * d;
                }
            return sum;
        };
        const double here = treble(centre > half ? centre - half : 0);
        double before = 0.0;
        int windows = 0;
        const size_t second = static_cast<size_t>(rate);
        for (size_t from = centre > second ? centre - second : 0; from + 3 * half < centre; from += 2 * half)
            before += treble(from), ++windows;
        if (here <= 0.0) return Silence;
        return before > 0.0 ? 10.0 * std::log10(here * windows / before) : 200.0;
    }

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double z1 = 0.0, z2 = 0.0;
        double Step(double x) {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    int _rate;
    std::vector<double> _energy;  // running sum of the weighted squares of both channels
};
