// Small sound synthesis helpers for the asset generators: seeded noise,
// band-limited oscillators, a state-variable filter, envelopes, a stereo mix
// bus with echo and reverb, and the conversion to 16-bit samples.
// Header-only, like paint.h; everything is deterministic.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace synth {

constexpr int kRate = 44100;  // frames a second
constexpr double kTau = 6.283185307179586;

// Frequency in hertz of MIDI note `note` (69 is A4, 440 Hz).
inline double NoteHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

inline double SmoothStep(double edge0, double edge1, double v) {
    const double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// White noise in [-1, 1), the same sequence for the same seed.
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

  private:
    std::uint32_t state_;
};

// The PolyBLEP correction that takes the aliasing out of a step at phase 0.
inline double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// An oscillator with a running phase, so the frequency may change per sample.
class Oscillator {
  public:
    explicit Oscillator(double phase = 0) : phase_(phase) {}
    double Sine(double hz) { return std::sin(kTau * Advance(hz)); }
    double Saw(double hz) {
        const double dt = hz / kRate, t = Advance(hz);
        return 2 * t - 1 - PolyBlep(t, dt);
    }
    // A pulse high for `duty` of each cycle.
    double Pulse(double hz, double duty) {
        const double dt = hz / kRate, t = Advance(hz);
        double v = t < duty ? 1.0 : -1.0;
        v += PolyBlep(t, dt);
        double u = t - duty;
        if (u < 0) u += 1;
        return v - PolyBlep(u, dt);
    }

  private:
    // Returns the phase of this sample (0..1) and steps it on.
    double Advance(double hz) {
        const double t = phase_;
        phase_ += hz / kRate;
        phase_ -= std::floor(phase_);
        return t;
    }
    double phase_;
};

// A state-variable filter (trapezoidal form), stable at any cutoff below Nyquist.
class Filter {
  public:
    struct Out {
        double low, band, high;
    };
    // `q` 0.5 (soft) .. 10 (ringing).
    void Set(double hz, double q) {
        const double g = std::tan(3.141592653589793 * std::min(hz, kRate * 0.45) / kRate);
        k_ = 1 / q;
        a1_ = 1 / (1 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    Out Process(double x) {
        const double v3 = x - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return {v2, v1, x - k_ * v1 - v2};
    }

  private:
    double k_ = 2, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Attack (linear), decay towards `sustain` (exponential, time constant
// `decay`), hold, then a linear release: times in seconds.
struct Adsr {
    double attack, decay, sustain, release;
};

// The level of an Adsr note held for `length` seconds, one frame at a time.
class Envelope {
  public:
    Envelope(const Adsr& shape, double length)
        : shape_(shape),
          attackFrames_(std::max(1.0, shape.attack * kRate)),
          heldFrames_(length * kRate),
          decayStep_(std::exp(-1.0 / (shape.decay * kRate))),
          releaseStep_(1.0 / std::max(1.0, shape.release * kRate)) {}
    double Next() {
        double v;
        if (frame_ < heldFrames_) {
            if (frame_ < attackFrames_) {
                v = frame_ / attackFrames_;
            } else {
                v = shape_.sustain + (1 - shape_.sustain) * falling_;
                falling_ *= decayStep_;
            }
            last_ = v;
        } else {
            released_ = std::min(1.0, released_ + releaseStep_);
            v = last_ * (1 - released_);
        }
        ++frame_;
        return v;
    }

  private:
    Adsr shape_;
    double attackFrames_, heldFrames_, decayStep_, releaseStep_;
    double frame_ = 0, falling_ = 1, last_ = 0, released_ = 0;
};

// exp(-t / seconds), one frame at a time.
class Decay {
  public:
    explicit Decay(double seconds) : step_(std::exp(-1.0 / (seconds * kRate))) {}
    double Next() {
        const double v = level_;
        level_ *= step_;
        return v;
    }

  private:
    double step_, level_ = 1;
};

// A sine of fixed frequency by the two-term recurrence, without std::sin per frame.
class Sine {
  public:
    explicit Sine(double hz)
        : twoCos_(2 * std::cos(kTau * hz / kRate)), previous_(-std::sin(kTau * hz / kRate)) {}
    double Next() {
        const double v = current_;
        current_ = twoCos_ * current_ - previous_;
        previous_ = v;
        return v;
    }

  private:
    double twoCos_, previous_, current_ = 0;
};

// The two channels' gains of a place from -1 (left) to 1 (right), equal power.
struct Pan {
    double left, right;
    explicit Pan(double place)
        : left(std::cos((place + 1) * 0.25 * 3.141592653589793)),
          right(std::sin((place + 1) * 0.25 * 3.141592653589793)) {}
};

// A stereo mix in floats, left and right apart.
struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(std::size_t frames = 0) : left(frames), right(frames) {}
    std::size_t Frames() const { return left.size(); }
    // Adds `v` at frame i (ignored past the end).
    void Add(std::size_t i, double v, Pan pan) {
        if (i >= left.size()) return;
        left[i] += static_cast<float>(v * pan.left);
        right[i] += static_cast<float>(v * pan.right);
    }
    void Mix(const Stereo& other, double gain) {
        for (std::size_t i = 0; i < std::min(Frames(), other.Frames()); ++i) {
            left[i] += static_cast<float>(other.left[i] * gain);
            right[i] += static_cast<float>(other.right[i] * gain);
        }
    }
};

// Adds to `out`, by `gain`, a ping-pong echo of `in`: first heard left after
// `leftDelay` seconds, then right `rightDelay` later, and so on, each round darker.
inline void AddEcho(const std::vector<float>& in, Stereo& out, double leftDelay, double rightDelay,
                    double feedback, double gain) {
    std::vector<float> toLeft(
        std::max<std::size_t>(1, static_cast<std::size_t>(leftDelay * kRate)));
    std::vector<float> toRight(
        std::max<std::size_t>(1, static_cast<std::size_t>(rightDelay * kRate)));
    std::size_t l = 0, r = 0;
    double damp = 0;
    for (std::size_t i = 0; i < std::min(in.size(), out.Frames()); ++i) {
        const double heardLeft = toLeft[l], heardRight = toRight[r];
        out.left[i] += static_cast<float>(gain * heardLeft);
        out.right[i] += static_cast<float>(gain * heardRight);
        damp += 0.45 * (heardRight - damp);
        toLeft[l] = static_cast<float>(in[i] + feedback * damp);
        toRight[r] = static_cast<float>(heardLeft);
        if (++l == toLeft.size()) l = 0;
        if (++r == toRight.size()) r = 0;
    }
}

// Adds to `out`, by `gain`, the sound of `in` in a small room: four damped
// combs and two all-passes a side (a Schroeder reverb).
inline void AddReverb(const Stereo& in, Stereo& out, double decay, double gain) {
    struct Line {
        std::vector<float> samples;
        std::size_t at = 0;
        double damp = 0;
        explicit Line(int length) : samples(static_cast<std::size_t>(length)) {}
        float& Here() { return samples[at]; }
        void Step() {
            if (++at == samples.size()) at = 0;
        }
    };
    for (int side = 0; side < 2; ++side) {
        const int spread = side * 23;
        std::vector<Line> combs, passes;
        for (const int length : {1557, 1617, 1491, 1422}) combs.emplace_back(length + spread);
        for (const int length : {556, 225}) passes.emplace_back(length + spread);
        const std::vector<float>& src = side == 0 ? in.left : in.right;
        std::vector<float>& dst = side == 0 ? out.left : out.right;
        for (std::size_t i = 0; i < std::min(src.size(), dst.size()); ++i) {
            double wet = 0;
            for (Line& comb : combs) {
                const double y = comb.Here();
                comb.damp += 0.3 * (y - comb.damp);
                comb.Here() = static_cast<float>(src[i] + decay * comb.damp);
                comb.Step();
                wet += 0.25 * y;
            }
            for (Line& pass : passes) {
                const double delayed = pass.Here();
                pass.Here() = static_cast<float>(wet + 0.5 * delayed);
                pass.Step();
                wet = delayed - 0.5 * wet;
            }
            dst[i] += static_cast<float>(gain * wet);
        }
    }
}

// Scales the channels so the loudest sample reaches `peak` (0..1) and rounds
// to interleaved 16-bit samples; one channel when `right` is empty.
inline std::vector<std::int16_t> ToPcm16(const std::vector<float>& left,
                                         const std::vector<float>& right, double peak) {
    if (!right.empty() && right.size() != left.size())
        throw std::logic_error("ToPcm16: channels of different lengths");
    double loudest = 0;
    for (const float v : left) loudest = std::max(loudest, std::fabs(static_cast<double>(v)));
    for (const float v : right) loudest = std::max(loudest, std::fabs(static_cast<double>(v)));
    const double gain = loudest > 0 ? peak * 32767 / loudest : 0;
    const std::size_t channels = right.empty() ? 1 : 2;
    std::vector<std::int16_t> out(left.size() * channels);
    for (std::size_t i = 0; i < left.size(); ++i) {
        out[i * channels] = static_cast<std::int16_t>(std::lround(left[i] * gain));
        if (channels == 2)
            out[i * channels + 1] = static_cast<std::int16_t>(std::lround(right[i] * gain));
    }
    return out;
}

}  // namespace synth
