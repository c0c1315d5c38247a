#include "SoundSynth/SampleSynth.hpp"

#include "SoundSynth/Dsp.hpp"

#include <algorithm>
#include <array>

namespace soundsynth {

namespace {

constexpr double headroom = 0.7079; // -3 dBFS peak; the game sets the levels

// Loops repeat every `seconds`: every partial makes whole cycles over it (frequencies are multiples
// of 1 / seconds) and every noise is one period of a periodic noise.
struct Loop {
    double seconds;
    Signal out;
    explicit Loop(double s) : seconds(s), out(frames(s), 0.0) {}
    double time(std::size_t i) const { return double(i) / sampleRate; }

    void partial(double frequency, double amplitude, double phase)
    {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] += amplitude * std::sin(tau * frequency * time(i) + phase);
    }
    Signal noise(Random& random, std::initializer_list<Biquad> filters) const
    {
        Signal n = whiteNoise(out.size(), random);
        for (const Biquad& f : filters)
            n = filterPeriodic(n, f);
        normalise(n, 1);
        return n;
    }
    // 0...1, `cycles` times per loop, sharpened by `power`.
    double pulse(std::size_t i, double cycles, double power, double phase = 0) const
    {
        return std::pow(0.5 + 0.5 * std::cos(tau * cycles * time(i) / seconds + phase), power);
    }
};

// Drive motor at normal running: 110 Hz rotor hum with a full set of harmonics, armature-slot whine
// with rotation sidebands, brush crackle gated by the rotor, and a slow load surge.
Signal drive()
{
    Random random(0xD21E);
    Loop loop(1.0);
    const double f0 = 110;
    for (int n = 1; n <= 14; ++n) {
        const double odd = n % 2 ? 1.0 : 0.7;
        loop.partial(f0 * n, odd / std::pow(double(n), 1.15), random.range(0, tau));
    }
    loop.partial(f0 * 14, 0.10, random.range(0, tau));
    loop.partial(f0 * 13, 0.045, random.range(0, tau));
    loop.partial(f0 * 15, 0.045, random.range(0, tau));
    loop.partial(f0 * 7, 0.05, random.range(0, tau));   // gearbox mesh
    loop.partial(f0 * 27, 0.018, random.range(0, tau)); // controller whine

    const Signal brush = loop.noise(random, {Biquad::bandpass(2400, 0.8), Biquad::lowpass(6000, 0.7)});
    const Signal rumble = loop.noise(random, {Biquad::lowpass(180, 0.7)});
    for (std::size_t i = 0; i < loop.out.size(); ++i) {
        const double gate = loop.pulse(i, 2 * f0, 6); // two brush contacts a turn
        loop.out[i] += 0.16 * brush[i] * gate + 0.12 * rumble[i];
        // Load: a 22 Hz shudder and a 3 Hz surge, as a motor pushing a machine feels.
        loop.out[i] *=
            1 + 0.12 * std::sin(tau * 22 * loop.time(i)) + 0.07 * std::sin(tau * 3 * loop.time(i) + 1.1);
    }
    return loop.out;
}

// Weapon gearbox under a stroke: a ratchet click train at 24 Hz over a 384 Hz tooth-mesh whine that
// swells with each engagement, on a strained motor growl.
Signal gear()
{
    Random random(0x6EA2);
    Loop loop(1.0);
    const int clicks = 24;
    Loop whine(1.0);
    for (int n = 1; n <= 4; ++n)
        whine.partial(384.0 * n, 1.0 / (n * n), random.range(0, tau));
    Loop growl(1.0);
    for (int n = 1; n <= 8; ++n)
        growl.partial(96.0 * n, 1.0 / n, random.range(0, tau));
    for (std::size_t i = 0; i < loop.out.size(); ++i)
        loop.out[i] = 0.22 * whine.out[i] * (0.35 + 0.65 * loop.pulse(i, clicks, 2)) + 0.14 * growl.out[i];

    // Each click: a pawl striking a tooth, two bright resonances and a short noise tick.
    const std::size_t period = loop.out.size() / clicks;
    for (int c = 0; c < clicks; ++c) {
        Random grain(0x6EA2'0000ull + std::uint64_t(c));
        Signal tick = whiteNoise(frames(0.004), grain);
        for (std::size_t i = 0; i < tick.size(); ++i)
            tick[i] *= std::exp(-double(i) / (0.0008 * sampleRate));
        Signal click = filter(filter(tick, Biquad::highpass(1500, 0.7)), Biquad::lowpass(7000, 0.7));
        mix(click, mode(grain.range(2500, 2700), 0.006, 0.03), 0.5);
        mix(click, mode(grain.range(4000, 4300), 0.004, 0.03), 0.3);
        const double accent = c % 2 ? 0.7 : 1.0;
        const auto jitter = std::size_t(grain.range(0, 0.0015) * sampleRate);
        mix(loop.out, click, 0.55 * accent * grain.range(0.75, 1.0), std::size_t(c) * period + jitter, true);
    }
    return loop.out;
}

// Spinning disk or saw at speed: a 480 Hz tooth-pass whine with harmonics, a ringing blade,
// and air hiss swishing at the 30 Hz turn.
Signal disk()
{
    Random random(0xD15C);
    Loop loop(1.0);
    const std::array<double, 5> harmonics{1, 0.5, 0.32, 0.16, 0.08};
    for (std::size_t n = 0; n < harmonics.size(); ++n)
        loop.partial(480.0 * double(n + 1), harmonics[n], random.range(0, tau));
    loop.partial(2317, 0.06, random.range(0, tau));
    loop.partial(3581, 0.04, random.range(0, tau));
    loop.partial(30, 0.05, 0);
    const Signal hiss = loop.noise(random, {Biquad::bandpass(3500, 0.7), Biquad::highpass(1200, 0.7)});
    const Signal whoosh = loop.noise(random, {Biquad::bandpass(800, 1.2)});
    for (std::size_t i = 0; i < loop.out.size(); ++i) {
        const double wobble = 0.8 + 0.2 * std::cos(tau * 30 * loop.time(i));
        loop.out[i] =
            loop.out[i] * wobble + 0.28 * hiss[i] * loop.pulse(i, 30, 1.5) + 0.3 * whoosh[i] * wobble;
    }
    return loop.out;
}

// Heavy flywheel, drum or bar: a 55 Hz body, a deep swish twice a turn at 9 turns a second, low
// rumble and a faint bearing whine.
Signal flywheel()
{
    Random random(0xF1A1);
    Loop loop(1.0);
    loop.partial(55, 1.0, random.range(0, tau));
    loop.partial(110, 0.5, random.range(0, tau));
    loop.partial(165, 0.25, random.range(0, tau));
    loop.partial(220, 0.12, random.range(0, tau));
    loop.partial(1210, 0.025, random.range(0, tau));
    const Signal swish = loop.noise(random, {Biquad::bandpass(450, 0.8), Biquad::lowpass(1800, 0.7)});
    const Signal rumble = loop.noise(random, {Biquad::lowpass(120, 0.7), Biquad::lowpass(120, 0.7)});
    for (std::size_t i = 0; i < loop.out.size(); ++i) {
        const double sweep = loop.pulse(i, 18, 4);
        loop.out[i] =
            loop.out[i] * (0.75 + 0.25 * sweep) + 0.9 * swish[i] * (0.15 + sweep) + 0.35 * rumble[i];
    }
    return loop.out;
}

// Flame jet: low-passed roar with a throaty body, gas hiss, slow flicker and scattered crackle.
Signal jet()
{
    Random random(0x1E7);
    Loop loop(2.0);
    const Signal roar = loop.noise(random, {Biquad::lowpass(1600, 0.7), Biquad::lowpass(1600, 0.7)});
    const Signal body = loop.noise(random, {Biquad::bandpass(240, 0.7)});
    const Signal rumble = loop.noise(random, {Biquad::lowpass(90, 0.8), Biquad::lowpass(90, 0.8)});
    const Signal hiss = loop.noise(random, {Biquad::highpass(4000, 0.7)});
    // Flicker rates are multiples of half a hertz so they too fit the two-second loop.
    const double p1 = random.range(0, tau), p2 = random.range(0, tau), p3 = random.range(0, tau);
    for (std::size_t i = 0; i < loop.out.size(); ++i) {
        const double t = loop.time(i);
        const double flicker = 1 + 0.14 * std::sin(tau * 2.5 * t + p1) + 0.1 * std::sin(tau * 4 * t + p2) +
                               0.07 * std::sin(tau * 6.5 * t + p3);
        loop.out[i] = (0.55 * roar[i] + 0.5 * body[i] + 0.45 * rumble[i] + 0.06 * hiss[i]) * flicker;
    }
    for (int c = 0; c < 34; ++c) {
        Signal pop = whiteNoise(frames(0.003), random);
        for (std::size_t i = 0; i < pop.size(); ++i)
            pop[i] *= std::exp(-double(i) / (0.0006 * sampleRate));
        pop = filter(pop, Biquad::bandpass(random.range(1800, 3200), 1.5));
        mix(loop.out, pop, random.range(0.4, 1.2), std::size_t(random.unit() * double(loop.out.size())),
            true);
    }
    return loop.out;
}

Signal oneShot(double seconds) { return Signal(frames(seconds), 0.0); }

double timeAt(std::size_t i) { return double(i) / sampleRate; }

// Arena horn: two band-limited reed voices a major third apart with a slight vibrato, through horn
// formants; 0.9 s.
Signal signal()
{
    Signal out = oneShot(0.9);
    const std::array<double, 2> voices{220, 277.18};
    for (double f : voices) {
        double phase = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = timeAt(i);
            phase += tau * f * (1 + 0.003 * std::sin(tau * 5.5 * t)) / sampleRate;
            double reed = 0;
            for (int n = 1; n * f < 7000; ++n)
                reed += (n % 2 ? 1.0 : 0.45) * std::sin(n * phase) / n;
            out[i] += reed;
        }
    }
    Signal horn = filter(out, Biquad::bandpass(1200, 1.4));
    mix(horn, filter(out, Biquad::bandpass(2600, 2.0)), 0.6);
    mix(horn, filter(out, Biquad::lowpass(900, 0.7)), 0.5);
    for (std::size_t i = 0; i < horn.size(); ++i) {
        const double t = timeAt(i);
        const double attack = std::min(1.0, t / 0.015);
        const double release = t > 0.76 ? std::exp(-(t - 0.76) / 0.035) : 1.0;
        horn[i] *= attack * release;
    }
    return horn;
}

// Mechanical clack: a latch strike and its settle 38 ms later, bright steel modes over a short knock.
Signal linkage()
{
    Random random(0x11A4);
    Signal out = oneShot(0.12);
    auto strike = [&](double level, double shift, std::size_t at) {
        Signal hit(frames(0.08), 0.0);
        mix(hit, mode(1850 * shift, 0.012, 0.08), 1.0);
        mix(hit, mode(3120 * shift, 0.008, 0.08, 0.7), 0.6);
        mix(hit, mode(5300 * shift, 0.005, 0.08, 1.9), 0.35);
        mix(hit, mode(760 * shift, 0.02, 0.08, 0.3), 0.5);
        mix(hit, mode(170, 0.015, 0.08), 0.8);
        Signal tick = whiteNoise(frames(0.003), random);
        for (std::size_t i = 0; i < tick.size(); ++i)
            tick[i] *= std::exp(-double(i) / (0.0007 * sampleRate));
        mix(hit, filter(tick, Biquad::highpass(2000, 0.7)), 1.2);
        mix(out, hit, level, at);
    };
    strike(1.0, 1.0, frames(0.001));
    strike(0.5, 1.07, frames(0.038));
    return out;
}

// Metallic crunch: teeth biting in a quick cluster of gritty grains with metal rings, over a body
// thump and a tearing tail.
Signal bite(int variant)
{
    struct Shape {
        double seconds, pitch;
        int grains;
    };
    const std::array<Shape, 3> shapes{Shape{0.22, 1.0, 6}, Shape{0.28, 0.86, 8}, Shape{0.18, 1.15, 5}};
    const Shape& shape = shapes[std::size_t(variant)];
    Random random(0xB17E'0000ull + std::uint64_t(variant));
    Signal out = oneShot(shape.seconds);
    mix(out, mode(110 * shape.pitch, 0.035, shape.seconds), 0.8);
    double at = 0.001;
    for (int g = 0; g < shape.grains; ++g) {
        const double level = std::exp(-g * 0.35) * random.range(0.6, 1.0);
        Signal grain = whiteNoise(frames(random.range(0.004, 0.01)), random);
        for (std::size_t i = 0; i < grain.size(); ++i)
            grain[i] *= std::exp(-double(i) / (0.002 * sampleRate));
        grain = filter(grain, Biquad::bandpass(random.range(1500, 5000) * shape.pitch, 1.2));
        for (int m = 0; m < 3; ++m)
            mix(grain,
                mode(random.range(900, 4000) * shape.pitch, random.range(0.02, 0.06), 0.08,
                     random.range(0, tau)),
                0.18);
        mix(out, grain, level * 1.6, frames(at));
        at += random.range(0.008, 0.022);
    }
    Signal tear = whiteNoise(out.size(), random);
    for (std::size_t i = 0; i < tear.size(); ++i)
        tear[i] *= std::exp(-timeAt(i) / 0.06);
    mix(out, filter(tear, Biquad::bandpass(2500 * shape.pitch, 0.9)), 0.5);
    return out;
}

// Heavy clang: a falling low thump under an inharmonic plate ring that shimmers as it dies away, and a
// hard strike.
Signal hammer(int variant)
{
    struct Shape {
        double seconds, base, thump;
    };
    const std::array<Shape, 3> shapes{Shape{0.5, 210, 48}, Shape{0.42, 176, 41}, Shape{0.55, 248, 57}};
    const Shape& shape = shapes[std::size_t(variant)];
    Random random(0x4A33'0000ull + std::uint64_t(variant));
    Signal out = oneShot(shape.seconds);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeAt(i);
        phase += tau * shape.thump * (1 + std::exp(-t / 0.04)) / sampleRate;
        out[i] += 1.1 * std::sin(phase) * std::exp(-t / 0.08);
    }
    const std::array<double, 8> ratios{1, 2.32, 3.86, 5.41, 7.13, 9.37, 11.8, 14.6},
        decays{0.13, 0.1, 0.075, 0.055, 0.04, 0.03, 0.024, 0.018},
        levels{1, 0.8, 0.6, 0.45, 0.35, 0.3, 0.22, 0.15};
    for (std::size_t p = 0; p < ratios.size(); ++p) {
        const double f = shape.base * ratios[p] * random.range(0.985, 1.015);
        const double decay = decays[p] * shape.seconds / 0.5;
        mix(out, mode(f, decay, shape.seconds, random.range(0, tau)), 0.6 * levels[p]);
        mix(out, mode(f + 4, decay, shape.seconds, random.range(0, tau)), 0.25 * levels[p]);
    }
    Signal strike = whiteNoise(frames(0.012), random);
    for (std::size_t i = 0; i < strike.size(); ++i)
        strike[i] *= std::exp(-double(i) / (0.002 * sampleRate));
    mix(out, filter(strike, Biquad::lowpass(6000, 0.7)), 1.2);
    return out;
}

// Grinding rasp: stick-slip pulses of noise through two sweeping resonances with a wandering screech.
Signal scrape(int variant)
{
    struct Shape {
        double seconds, grindRate, low, high, screech;
    };
    const std::array<Shape, 2> shapes{Shape{0.42, 55, 2200, 3400, 2900}, Shape{0.36, 72, 1700, 2800, 3600}};
    const Shape& shape = shapes[std::size_t(variant)];
    Random random(0x5C4A'0000ull + std::uint64_t(variant));
    Signal noise = whiteNoise(frames(shape.seconds), random);
    Signal out = oneShot(shape.seconds);
    Biquad a = Biquad::bandpass(shape.low, 3), b = Biquad::bandpass(shape.high, 4);
    double grind = 0, grindLevel = 1, screechPhase = 0, screechDrift = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = timeAt(i);
        const double progress = t / shape.seconds;
        if (i % 32 == 0) {
            a.retune(Biquad::bandpass(shape.low * (1 - 0.25 * progress), 3));
            b.retune(Biquad::bandpass(shape.high * (1 - 0.22 * progress), 4));
        }
        // Each stick-slip cycle a new grip strength.
        grind += shape.grindRate * random.range(0.8, 1.2) / sampleRate;
        if (grind >= 1) grind -= 1, grindLevel = random.range(0.4, 1.0);
        const double slip = grindLevel * std::pow(1 - grind, 3);
        screechDrift += random.bipolar() * 0.002;
        screechDrift *= 0.999;
        screechPhase += tau * shape.screech * (1 + screechDrift) / sampleRate;
        const double envelope = std::min(1.0, t / 0.012) * (1 - 0.5 * progress) *
                                (t > shape.seconds - 0.08 ? (shape.seconds - t) / 0.08 : 1.0);
        out[i] = envelope * ((a.process(noise[i]) + 0.7 * b.process(noise[i])) * (0.35 + slip) * 3 +
                             0.12 * std::sin(screechPhase) * (0.5 + 0.5 * slip));
    }
    return out;
}

// Dull thump: a short falling sine, a muffled knock and, on the second variant, a rubbery rebound.
Signal thud(int variant)
{
    struct Shape {
        double seconds, pitch, decay, bounce;
    };
    const std::array<Shape, 2> shapes{Shape{0.2, 1.0, 0.05, 0}, Shape{0.24, 0.82, 0.065, 0.35}};
    const Shape& shape = shapes[std::size_t(variant)];
    Random random(0x7D0D'0000ull + std::uint64_t(variant));
    Signal out = oneShot(shape.seconds);
    auto knock = [&](double level, std::size_t at, double pitch) {
        Signal hit = oneShot(shape.seconds);
        double phase = 0;
        for (std::size_t i = 0; i < hit.size(); ++i) {
            const double t = timeAt(i);
            phase += tau * pitch * (55 + 65 * std::exp(-t / 0.025)) / sampleRate;
            hit[i] = std::sin(phase) * std::exp(-t / shape.decay);
        }
        Signal body = whiteNoise(frames(0.05), random);
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] *= std::exp(-timeAt(i) / 0.012);
        mix(hit, filter(filter(body, Biquad::lowpass(600, 0.7)), Biquad::lowpass(600, 0.7)), 1.5);
        mix(out, hit, level, at);
    };
    knock(1.0, 0, shape.pitch);
    if (shape.bounce > 0) knock(shape.bounce, frames(0.045), shape.pitch * 1.2);
    return out;
}

Sample finish(std::string name, Signal signal, bool loops)
{
    if (!loops) fadeEdges(signal, 0.002, 0.015);
    normalise(signal, headroom);
    Sample sample{std::move(name), loops, {}};
    sample.samples.reserve(signal.size());
    for (double x : signal)
        sample.samples.push_back(float(x));
    return sample;
}

} // namespace

std::vector<Sample> synthesiseAll()
{
    std::vector<Sample> all;
    all.push_back(finish("drive", drive(), true));
    all.push_back(finish("gear", gear(), true));
    all.push_back(finish("disk", disk(), true));
    all.push_back(finish("flywheel", flywheel(), true));
    all.push_back(finish("jet", jet(), true));
    all.push_back(finish("signal", signal(), false));
    all.push_back(finish("linkage", linkage(), false));
    for (int v = 0; v < 3; ++v)
        all.push_back(finish("bite" + std::to_string(v), bite(v), false));
    for (int v = 0; v < 3; ++v)
        all.push_back(finish("hammer" + std::to_string(v), hammer(v), false));
    for (int v = 0; v < 2; ++v)
        all.push_back(finish("scrape" + std::to_string(v), scrape(v), false));
    for (int v = 0; v < 2; ++v)
        all.push_back(finish("thud" + std::to_string(v), thud(v), false));
    return all;
}

std::vector<std::uint8_t> encodeWave(const std::vector<float>& samples, int sampleRate)
{
    std::vector<std::uint8_t> bytes;
    auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(s[i]));
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        bytes.push_back(std::uint8_t(v));
        bytes.push_back(std::uint8_t(v >> 8));
    };
    const auto dataBytes = std::uint32_t(samples.size() * 2);
    text("RIFF");
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(std::uint32_t(sampleRate));
    u32(std::uint32_t(sampleRate) * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataBytes);
    for (float x : samples) {
        const long v = std::lround(std::clamp(double(x), -1.0, 1.0) * 32767.0);
        u16(std::uint16_t(std::int16_t(v)));
    }
    return bytes;
}

} // namespace soundsynth
