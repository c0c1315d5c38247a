#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

// Small building blocks for the sample synthesiser. Everything is plain double arithmetic and a
// seeded generator, so the same build writes the same bytes.
namespace soundsynth {

constexpr double sampleRate = 48000;
constexpr double tau = 2 * std::numbers::pi;

using Signal = std::vector<double>;

inline std::size_t frames(double seconds) { return std::size_t(std::lround(seconds * sampleRate)); }

// SplitMix64: tiny, seedable, the same on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double unit() { return double(next() >> 11) * 0x1.0p-53; } // 0 ..< 1
    double bipolar() { return unit() * 2 - 1; }
    double range(double low, double high) { return low + (high - low) * unit(); }

private:
    std::uint64_t state_;
};

// RBJ biquad, transposed direct form II.
class Biquad {
public:
    static Biquad lowpass(double frequency, double q) { return make(frequency, q, Kind::lowpass); }
    static Biquad highpass(double frequency, double q) { return make(frequency, q, Kind::highpass); }
    static Biquad bandpass(double frequency, double q) { return make(frequency, q, Kind::bandpass); }

    double process(double x)
    {
        const double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }
    // Retunes without clearing the state, for sweeps.
    void retune(const Biquad& other)
    {
        b0_ = other.b0_, b1_ = other.b1_, b2_ = other.b2_, a1_ = other.a1_, a2_ = other.a2_;
    }

private:
    enum class Kind { lowpass, highpass, bandpass };
    static Biquad make(double frequency, double q, Kind kind)
    {
        const double w = tau * frequency / sampleRate;
        const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
        Biquad f;
        switch (kind) {
        case Kind::lowpass:
            f.b0_ = (1 - c) / 2, f.b1_ = 1 - c, f.b2_ = (1 - c) / 2;
            break;
        case Kind::highpass:
            f.b0_ = (1 + c) / 2, f.b1_ = -(1 + c), f.b2_ = (1 + c) / 2;
            break;
        case Kind::bandpass: // peak gain 1
            f.b0_ = alpha, f.b1_ = 0, f.b2_ = -alpha;
            break;
        }
        f.b0_ /= a0, f.b1_ /= a0, f.b2_ /= a0;
        f.a1_ = -2 * c / a0, f.a2_ = (1 - alpha) / a0;
        return f;
    }

    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

inline Signal whiteNoise(std::size_t length, Random& random)
{
    Signal noise(length);
    for (double& x : noise)
        x = random.bipolar();
    return noise;
}

// Filters a signal as one period of an endless repetition: a warm-up pass leaves the filter in its
// steady state, so the output joins its own start without a seam.
inline Signal filterPeriodic(const Signal& in, Biquad filter)
{
    for (double x : in)
        filter.process(x);
    Signal out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = filter.process(in[i]);
    return out;
}

inline Signal filter(const Signal& in, Biquad filter)
{
    Signal out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = filter.process(in[i]);
    return out;
}

inline void mix(Signal& into, const Signal& add, double gain = 1, std::size_t offset = 0, bool wrap = false)
{
    for (std::size_t i = 0; i < add.size(); ++i) {
        std::size_t at = offset + i;
        if (at >= into.size()) {
            if (!wrap) break;
            at %= into.size();
        }
        into[at] += add[i] * gain;
    }
}

// A decaying sine: the ring of one resonant mode.
inline Signal mode(double frequency, double decaySeconds, double seconds, double phase = 0)
{
    Signal out(frames(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / sampleRate;
        out[i] = std::sin(tau * frequency * t + phase) * std::exp(-t / decaySeconds);
    }
    return out;
}

inline double peak(const Signal& s)
{
    double p = 0;
    for (double x : s)
        p = std::max(p, std::abs(x));
    return p;
}

inline void normalise(Signal& s, double target)
{
    const double p = peak(s);
    if (p > 0)
        for (double& x : s)
            x *= target / p;
}

// Raised-cosine fades so a one-shot starts without a click and ends in silence.
inline void fadeEdges(Signal& s, double inSeconds, double outSeconds)
{
    const std::size_t in = std::min(frames(inSeconds), s.size()),
                      out = std::min(frames(outSeconds), s.size());
    for (std::size_t i = 0; i < in; ++i)
        s[i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(in));
    for (std::size_t i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(out));
}

} // namespace soundsynth
