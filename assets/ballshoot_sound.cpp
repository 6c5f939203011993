#include "assets/ballshoot_sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "assets/synth.h"

namespace ballshoot_sound {

namespace {

using synth::kRate;

std::size_t Frames(double seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

// A short linear fade over the last `fade` seconds of a sound `length` long,
// so it ends on silence, not on a click.
double EndFade(double t, double length, double fade) {
    return std::clamp((length - t) / fade, 0.0, 1.0);
}

// Control-rate updates: filter cutoffs change every this many frames.
constexpr std::size_t kControl = 32;

// The loudest sample of each sound, of full scale. The game may play all three
// at once, so together they stay under full scale (Vorbis adds a little on
// decoding); the effects sit a few dB above the music's level, to be heard over it.
constexpr double kShotPeak = 0.30;
constexpr double kBurstPeak = 0.34;
constexpr double kMusicPeak = 0.28;

// Adds what lies past `frames` onto the start, as many times round as it
// reaches, and keeps `frames`: a loop's tail heard over its beginning.
void Wrap(std::vector<float>& v, std::size_t frames) {
    for (std::size_t i = frames; i < v.size(); ++i) v[i % frames] += v[i];
    v.resize(frames);
}

std::vector<float> Twice(const std::vector<float>& v) {
    std::vector<float> out(v);
    out.insert(out.end(), v.begin(), v.end());
    return out;
}

}  // namespace

// --- effects -----------------------------------------------------------------

std::vector<std::int16_t> Shot() {
    constexpr double kLength = 0.22;
    std::vector<float> out(Frames(kLength));
    synth::Oscillator pulse, saw(0.3);
    synth::Noise noise(7);
    synth::Filter filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (i % kControl == 0) filter.Set(2400 + 7000 * std::exp(-t / 0.05), 0.9);
        // A falling zap: from about 2.3 kHz down to about 430 Hz.
        const double hz = 380 + 1900 * std::exp(-t / 0.07);
        const double tone = 0.6 * pulse.Pulse(hz, 0.25) + 0.4 * saw.Saw(hz * 1.006);
        const double env =
            std::min(1.0, t / 0.002) * std::exp(-t / 0.06) * EndFade(t, kLength, 0.02);
        const double click = 0.5 * noise.Next() * std::exp(-t / 0.004);
        out[i] = static_cast<float>(filter.Process(tone).low * env + click);
    }
    return synth::ToPcm16(out, {}, kShotPeak);
}

std::vector<std::int16_t> Burst() {
    constexpr double kLength = 0.7;
    std::vector<float> out(Frames(kLength));
    synth::Noise noise(11), sparks(12);
    synth::Oscillator thump;
    synth::Filter filter;
    double crackle = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (i % kControl == 0) filter.Set(250 + 7000 * std::exp(-t / 0.12), 0.7);
        const double rumble = filter.Process(noise.Next()).low;
        const double noiseEnv = std::min(1.0, t / 0.002) * std::exp(-t / 0.16);
        // Sparse crackles in the first part, each a short decaying grain.
        if (sparks.Next() > 1 - 0.004 * std::max(0.0, 1 - t / 0.4)) crackle = sparks.Next();
        crackle *= 0.93;
        // The thump: a sine falling from about 160 Hz to 40 Hz.
        const double low = thump.Sine(40 + 120 * std::exp(-t / 0.04)) * std::exp(-t / 0.14);
        const double v = 0.75 * rumble * noiseEnv + 0.9 * low + 0.35 * crackle;
        out[i] = static_cast<float>(v * EndFade(t, kLength, 0.04));
    }
    return synth::ToPcm16(out, {}, kBurstPeak);
}

// --- the tune ------------------------------------------------------------------
//
// 120 beats a minute in A minor, in sixteenth-note steps of 0.125 s: an intro,
// a verse, a chorus, a quieter bridge with arpeggios and the verse again
// fuller, whose last bar (E, with a snare run) leads back into the intro's A
// minor. 72 s written as a loop: the game restarts it whenever it has ended,
// so it has no ending, and what rings past its end is heard over its start.

namespace {

constexpr double kStep = 0.125;  // seconds per sixteenth note
constexpr int kBar = 16;         // steps per bar

struct Note {
    double start, length;  // steps
    double pitch;          // MIDI note
    double velocity;       // 0..1
};

// MIDI note of a name such as "A4", "G#5" or "Bb2".
int ParsePitch(std::string_view name) {
    static const std::array<int, 7> kOffsets = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        throw std::logic_error("tune: bad note '" + std::string(name) + "'");
    int note = kOffsets[name[0] - 'A'];
    std::size_t at = 1;
    if (name[at] == '#')
        ++note, ++at;
    else if (name[at] == 'b')
        --note, ++at;
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '9')
        throw std::logic_error("tune: bad note '" + std::string(name) + "'");
    return note + 12 * (name[at] - '0' + 1);
}

// A line of "NOTE:STEPS" or "r:STEPS" words from step `start` on; `end` is
// the step after its last note or rest.
std::vector<Note> Line(std::string_view text, double start, double velocity, double& end) {
    std::vector<Note> notes;
    double at = start;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
        if (word.empty()) continue;
        const std::size_t colon = word.find(':');
        if (colon == std::string_view::npos)
            throw std::logic_error("tune: no length in '" + std::string(word) + "'");
        const double steps = std::stod(std::string(word.substr(colon + 1)));
        if (word.substr(0, colon) != "r")
            notes.push_back(
                {at, steps, static_cast<double>(ParsePitch(word.substr(0, colon))), velocity});
        at += steps;
    }
    end = at;
    return notes;
}

struct Chord {
    int root;                  // pitch class, 0 = C
    std::array<int, 4> tones;  // semitones above the root; tones[3] < 0 when a triad
};

// A chord name: a root such as "A", "F#" or "Bb", then "" (major), "m" (minor)
// or "7" (dominant seventh).
Chord ParseChord(std::string_view name) {
    const std::size_t rootLength = name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1;
    const int root = ParsePitch(std::string(name.substr(0, rootLength)) + "4") % 12;
    const std::string_view kind = name.substr(rootLength);
    if (kind.empty()) return {root, {0, 4, 7, -1}};
    if (kind == "m") return {root, {0, 3, 7, -1}};
    if (kind == "7") return {root, {0, 4, 7, 10}};
    throw std::logic_error("tune: bad chord '" + std::string(name) + "'");
}

std::vector<Chord> Chords(std::string_view text) {
    std::vector<Chord> chords;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        if (space != 0) chords.push_back(ParseChord(text.substr(0, space)));
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    }
    return chords;
}

// The chord's tones in the octave from `low` up: close voicings that move
// smoothly from chord to chord without spelling each one out.
std::vector<int> Voicing(const Chord& chord, int low) {
    std::vector<int> notes;
    for (const int tone : chord.tones) {
        if (tone < 0) continue;
        int n = low + ((chord.root + tone - low) % 12 + 12) % 12;
        notes.push_back(n);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

enum class Part { Intro, Verse, Chorus, Bridge, Reprise };

struct Section {
    Part part;
    const char* chords;  // one a bar
    const char* melody;
};

const Section kSong[] = {
    {Part::Intro, "Am F C G", ""},
    {Part::Verse, "Am F C G Am F G E",
     "A4:4 C5:2 E5:2 A5:4 G5:2 E5:2  F5:6 E5:2 C5:4 A4:4  G4:2 C5:2 E5:2 G5:2 E5:4 D5:2 C5:2 "
     "D5:8 r:4 B4:2 D5:2  A4:4 C5:2 E5:2 A5:4 B5:2 C6:2  A5:6 G5:2 F5:4 E5:2 D5:2 "
     "D5:4 E5:2 F5:2 G5:4 B4:4  G#4:4 B4:4 E5:8"},
    {Part::Chorus, "F G Em Am Dm G C E",
     "C5:4 A4:2 C5:2 F5:4 E5:2 F5:2  G5:6 F5:2 D5:4 B4:4  E5:4 G5:2 E5:2 B4:4 E5:4 "
     "C5:6 B4:2 A4:8  D5:4 F5:2 A5:2 D6:4 C6:2 A5:2  B5:6 A5:2 G5:4 D5:4 "
     "E5:4 G5:2 C6:2 E6:4 D6:2 C6:2  B5:8 G#5:4 E5:4"},
    {Part::Bridge, "Dm Am Bb C Dm Am E E7",
     "F5:8 E5:4 D5:4  E5:12 C5:4  D5:8 F5:4 Bb5:4  G5:12 E5:4  A5:8 G5:4 F5:4  E5:8 C5:4 E5:4 "
     "G#5:8 B5:4 D6:4  B5:4 G#5:4 E5:6 r:2"},
    {Part::Reprise, "Am F C G Am F G E",
     "A4:4 C5:2 E5:2 A5:4 G5:2 E5:2  F5:6 E5:2 C5:4 A4:4  G4:2 C5:2 E5:2 G5:2 E5:4 D5:2 C5:2 "
     "D5:8 r:4 B4:2 D5:2  A4:4 C5:2 E5:2 A5:4 B5:2 C6:2  A5:6 G5:2 F5:4 E5:2 D5:2 "
     "D5:4 E5:2 F5:2 G5:4 B4:4  G#4:4 B4:4 E5:4 D5:2 B4:2"},
};

// Drum hits on one bar's sixteen steps: 'x' a hit, 'o' an open hat, '.' none.
struct Groove {
    const char* kick;
    const char* snare;
    const char* hat;
};

Groove GrooveOf(Part part, int bar) {
    switch (part) {
        case Part::Intro:
            if (bar < 2) return {"................", "................", "x...x...x...x..."};
            return {"x.......x.......", "................", "x.x.x.x.x.x.x.x."};
        case Part::Verse:
        case Part::Reprise:
            return {"x.......x.x.....", "....x.......x...",
                    bar % 2 ? "x.x.x.x.x.x.x.o." : "x.x.x.x.x.x.x.x."};
        case Part::Chorus:
            return {"x.....x.x.......", "....x.......x...", "xxxxxxxxxxxxxxxx"};
        case Part::Bridge:
            return {"x.........x.....", "........x.......", "x...x...x...x..."};
    }
    return {"", "", ""};
}

// Everything the voices play, in steps.
struct Score {
    std::vector<Note> lead, counter, bass, pad, stab, arp, kick, snare, hat, openHat, crash;
    double steps = 0;
};

Score Compose() {
    Score s;
    synth::Noise feel(31);  // small deterministic changes of loudness, so hits are not all alike
    auto human = [&](double v) { return v * (0.9 + 0.1 * feel.Next()); };
    double at = 0;
    for (const Section& section : kSong) {
        const std::vector<Chord> chords = Chords(section.chords);
        const double sectionSteps = static_cast<double>(chords.size()) * kBar;
        const bool reprise = section.part == Part::Reprise;
        const double leadVelocity = section.part == Part::Bridge ? 0.75 : 1.0;
        double end = 0;
        const std::vector<Note> melody = Line(section.melody, at, leadVelocity, end);
        if (!melody.empty() && end != at + sectionSteps)
            throw std::logic_error("tune: a melody does not fill its section's bars");
        for (const Note& n : melody) {
            s.lead.push_back(n);
            if (reprise) s.counter.push_back({n.start, n.length, n.pitch - 12, 0.8});
        }
        if (section.part == Part::Verse || section.part == Part::Chorus || reprise)
            s.crash.push_back({at, 16, 0, 1.0});

        for (std::size_t bar = 0; bar < chords.size(); ++bar) {
            const Chord& chord = chords[bar];
            const double b = at + static_cast<double>(bar) * kBar;
            const int root = 40 + ((chord.root - 4) % 12 + 12) % 12;  // E2 .. D#3

            // Bass.
            struct Hit {
                double step, length;
                int offset;
            };
            std::vector<Hit> bass;
            switch (section.part) {
                case Part::Intro:
                    if (bar >= 2) bass = {{0, 3.5, 0}, {4, 3.5, 0}, {8, 3.5, 0}, {12, 3.5, 0}};
                    break;
                case Part::Verse:
                case Part::Reprise:
                    for (int k = 0; k < 8; ++k) {
                        static const int kWalk[8] = {0, 0, 12, 0, 7, 0, 12, 7};
                        bass.push_back({2.0 * k, 1.6, kWalk[k]});
                    }
                    break;
                case Part::Chorus:
                    bass = {{0, 2.6, 0},  {3, 2.6, 0},  {6, 1.6, 7},
                            {8, 2.6, 12}, {11, 2.6, 0}, {14, 1.6, 7}};
                    break;
                case Part::Bridge:
                    bass = {{0, 5.5, 0}, {6, 1.6, 0}, {8, 7.5, 7}};
                    break;
            }
            for (const Hit& h : bass)
                s.bass.push_back(
                    {b + h.step, h.length, static_cast<double>(root + h.offset), human(1.0)});

            // Chords: a pad, and off-beat stabs in the verses.
            const std::vector<int> voicing = Voicing(chord, 55);
            const double padVelocity = section.part == Part::Chorus ? 1.0 : 0.7;
            for (const int n : voicing)
                s.pad.push_back({b, 16.0, static_cast<double>(n), padVelocity});
            if (section.part == Part::Verse || reprise) {
                for (const double step : {2.0, 6.0, 10.0, 14.0})
                    for (const int n : voicing)
                        s.stab.push_back({b + step, 1.5, static_cast<double>(n + 12), human(1.0)});
            }

            // Arpeggios over the chord, an octave up, in the intro, bridge and reprise.
            if (section.part == Part::Intro || section.part == Part::Bridge || reprise) {
                const std::vector<int> up = Voicing(chord, 69);
                static const int kPattern[16] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 1};
                for (int k = 0; k < 16; ++k) {
                    const int index = kPattern[k];
                    const int n = index < static_cast<int>(up.size()) ? up[index] : up[0] + 12;
                    const double v = (k % 4 == 0 ? 1.0 : 0.7) * (reprise ? 0.6 : 1.0);
                    s.arp.push_back({b + k, 1, static_cast<double>(n), human(v)});
                }
            }

            // Drums, with a snare run into the next section on its last bar.
            const Groove g = GrooveOf(section.part, static_cast<int>(bar));
            const bool fill = bar + 1 == chords.size();
            for (int k = 0; k < 16; ++k) {
                const double step = b + k;
                if (g.kick[k] == 'x') s.kick.push_back({step, 1, 0, human(1.0)});
                if (fill && k >= 12) {
                    s.snare.push_back({step, 1, 0, human(0.55 + 0.12 * (k - 12))});
                    continue;
                }
                if (g.snare[k] == 'x') s.snare.push_back({step, 1, 0, human(1.0)});
                if (g.hat[k] == 'x') s.hat.push_back({step, 1, 0, human(k % 2 ? 0.6 : 1.0)});
                if (g.hat[k] == 'o') s.openHat.push_back({step, 2, 0, human(1.0)});
            }
        }
        at += sectionSteps;
    }
    s.steps = at;
    return s;
}

// --- the voices ----------------------------------------------------------------

// Renders `note` into `bus` from its start, for its length plus `tail`
// seconds: `sample(i)` gives frame i's value and is called once for each
// frame in order, so voices may keep running state.
template <typename Bus, typename Sample>
void Render(Bus& bus, const Note& note, double tail, double pan, Sample sample) {
    const double length = note.length * kStep;
    const std::size_t first = Frames(note.start * kStep);
    const std::size_t count = Frames(length + tail);
    const synth::Pan place(pan);
    for (std::size_t i = 0; i < count; ++i) {
        const double v = sample(i) * note.velocity;
        if constexpr (std::is_same_v<Bus, synth::Stereo>) {
            bus.Add(first + i, v, place);
        } else if (first + i < bus.size()) {
            bus[first + i] += static_cast<float>(v);
        }
    }
}

double Seconds(std::size_t frame) {
    return static_cast<double>(frame) / kRate;
}

// The lead melody: a pulse with a touch of saw, vibrato after the attack.
void Lead(std::vector<float>& bus, const Note& note) {
    const synth::Adsr shape{0.006, 0.2, 0.7, 0.09};
    synth::Envelope env(shape, note.length * kStep);
    synth::Oscillator pulse, saw(0.5);
    synth::Filter filter;
    double hz = 0;
    Render(bus, note, shape.release, 0, [&](std::size_t i) {
        if (i % kControl == 0) {
            const double t = Seconds(i);
            filter.Set(2200 + 2600 * std::exp(-t / 0.12), 1.1);
            const double vibrato =
                0.14 * synth::SmoothStep(0.12, 0.35, t) * std::sin(synth::kTau * 5.5 * t);
            hz = synth::NoteHz(note.pitch + vibrato);
        }
        const double v = 0.7 * pulse.Pulse(hz, 0.3) + 0.3 * saw.Saw(hz * 1.003);
        return 0.2 * filter.Process(v).low * env.Next();
    });
}

// A soft square an octave under the lead, in the reprise.
void Counter(std::vector<float>& bus, const Note& note) {
    const synth::Adsr shape{0.01, 0.3, 0.6, 0.1};
    synth::Envelope env(shape, note.length * kStep);
    synth::Oscillator square;
    synth::Filter filter;
    filter.Set(1400, 0.7);
    const double hz = synth::NoteHz(note.pitch);
    Render(bus, note, shape.release, 0, [&](std::size_t) {
        return 0.08 * filter.Process(square.Pulse(hz, 0.5)).low * env.Next();
    });
}

void Bass(synth::Stereo& bus, const Note& note) {
    const synth::Adsr shape{0.003, 0.12, 0.6, 0.05};
    synth::Envelope env(shape, note.length * kStep);
    synth::Oscillator saw;
    const double hz = synth::NoteHz(note.pitch);
    synth::Sine sine(hz);
    synth::Filter filter;
    Render(bus, note, shape.release, 0, [&](std::size_t i) {
        if (i % kControl == 0) filter.Set(220 + 1500 * std::exp(-Seconds(i) / 0.07), 1.4);
        const double v = filter.Process(saw.Saw(hz)).low + 0.5 * sine.Next();
        return 0.3 * v * env.Next();
    });
}

// Two slightly detuned saws, one a side, slow to rise and fall.
void Pad(synth::Stereo& bus, const Note& note) {
    const synth::Adsr shape{0.25, 0.8, 0.8, 0.6};
    const double hz = synth::NoteHz(note.pitch);
    for (const double side : {-1.0, 1.0}) {
        synth::Envelope env(shape, note.length * kStep);
        synth::Oscillator saw(side > 0 ? 0.37 : 0.0);
        synth::Filter filter;
        filter.Set(1100, 0.7);
        const double detuned = hz * std::pow(2.0, side * 7 / 1200.0);
        Render(bus, note, shape.release, 0.55 * side, [&](std::size_t) {
            return 0.045 * filter.Process(saw.Saw(detuned)).low * env.Next();
        });
    }
}

// Short off-beat chord hits.
void Stab(synth::Stereo& bus, const Note& note, double pan) {
    const synth::Adsr shape{0.004, 0.08, 0.3, 0.06};
    synth::Envelope env(shape, note.length * kStep);
    synth::Oscillator pulse, saw(0.2);
    synth::Filter filter;
    const double hz = synth::NoteHz(note.pitch);
    Render(bus, note, shape.release, pan, [&](std::size_t i) {
        if (i % kControl == 0) filter.Set(600 + 2400 * std::exp(-Seconds(i) / 0.1), 0.8);
        const double v = 0.5 * pulse.Pulse(hz, 0.5) + 0.5 * saw.Saw(hz);
        return 0.12 * filter.Process(v).low * env.Next();
    });
}

// A bell-like pluck: a sine and its octave, dying away.
void Arp(synth::Stereo& bus, const Note& note, double pan) {
    const double hz = synth::NoteHz(note.pitch);
    synth::Sine one(hz), two(2 * hz);
    synth::Decay decay(0.12);
    const double length = note.length * kStep + 0.25;
    Render(bus, note, 0.25, pan, [&](std::size_t i) {
        const double attack = std::min(1.0, Seconds(i) / 0.002);
        return 0.11 * (one.Next() + 0.25 * two.Next()) * attack * decay.Next() *
               EndFade(Seconds(i), length, 0.03);
    });
}

void Kick(synth::Stereo& bus, const Note& note, synth::Noise& noise) {
    constexpr double kLength = 0.4;
    synth::Oscillator body;
    synth::Decay level(0.16), pitch(0.03), click(0.002);
    Render(bus, note, kLength - note.length * kStep, 0, [&](std::size_t i) {
        const double v =
            body.Sine(48 + 110 * pitch.Next()) * level.Next() + 0.3 * noise.Next() * click.Next();
        return 0.36 * v * EndFade(Seconds(i), kLength, 0.05);
    });
}

void Snare(synth::Stereo& bus, const Note& note, synth::Noise& noise) {
    constexpr double kLength = 0.3;
    synth::Oscillator tone;
    synth::Filter filter;
    filter.Set(1400, 0.6);
    synth::Decay hissLevel(0.09), bodyLevel(0.05), bodyPitch(0.01);
    Render(bus, note, kLength - note.length * kStep, 0.05, [&](std::size_t i) {
        const double hiss = filter.Process(noise.Next()).high * hissLevel.Next();
        const double body = tone.Sine(185 + 40 * bodyPitch.Next()) * bodyLevel.Next();
        return 0.36 * (hiss + 0.6 * body) * EndFade(Seconds(i), kLength, 0.05);
    });
}

// High-passed noise: closed and open hats, and the crash.
void Hat(synth::Stereo& bus, const Note& note, synth::Noise& noise, double decay, double gain) {
    const double length = decay * 6;
    synth::Filter filter;
    filter.Set(7500, 0.7);
    synth::Decay level(decay);
    Render(bus, note, length - note.length * kStep, 0.25, [&](std::size_t i) {
        return gain * filter.Process(noise.Next()).high * level.Next() *
               EndFade(Seconds(i), length, 0.02);
    });
}

}  // namespace

std::vector<std::int16_t> Tune() {
    const Score score = Compose();
    const std::size_t frames = Frames(score.steps * kStep);  // one pass of the loop
    // Room for what rings on after the last step: the crash's 3.6 s is the longest.
    const std::size_t rendered = frames + Frames(4.0);
    synth::Stereo dry(rendered), send(rendered);
    std::vector<float> lead(rendered);  // in the middle
    synth::Noise noise(41);

    for (const Note& n : score.lead) Lead(lead, n);
    for (const Note& n : score.counter) Counter(lead, n);
    for (const Note& n : score.bass) Bass(dry, n);
    for (const Note& n : score.pad) Pad(send, n);
    for (std::size_t i = 0; i < score.stab.size(); ++i)
        Stab(dry, score.stab[i], 0.3 * ((i % 3) - 1.0));
    for (std::size_t i = 0; i < score.arp.size(); ++i) Arp(send, score.arp[i], i % 2 ? 0.4 : -0.4);
    for (const Note& n : score.kick) Kick(dry, n, noise);
    for (const Note& n : score.snare) Snare(send, n, noise);
    for (const Note& n : score.hat) Hat(dry, n, noise, 0.025, 0.12);
    for (const Note& n : score.openHat) Hat(dry, n, noise, 0.15, 0.07);
    for (const Note& n : score.crash) Hat(send, n, noise, 0.6, 0.09);

    // What rings past the loop's end sounds over its start, as it does when the loop repeats.
    Wrap(lead, frames);
    Wrap(dry.left, frames);
    Wrap(dry.right, frames);
    Wrap(send.left, frames);
    Wrap(send.right, frames);

    synth::Stereo& mix = dry;
    mix.Mix(send, 1.0);
    const synth::Pan middle(0);
    for (std::size_t i = 0; i < frames; ++i) {
        mix.Add(i, lead[i], middle);
        send.Add(i, 0.5 * lead[i], middle);  // the lead reaches the room too, more softly
    }
    // The echo and the room hear the loop twice over; the second pass, into
    // whose start the end of the first still echoes, is the one kept.
    synth::Stereo wet(2 * frames);
    synth::AddEcho(Twice(lead), wet, 0.375, 0.375, 0.35, 0.3);
    synth::Stereo sendTwice;
    sendTwice.left = Twice(send.left);
    sendTwice.right = Twice(send.right);
    synth::AddReverb(sendTwice, wet, 0.8, 0.22);
    for (std::size_t i = 0; i < frames; ++i) {
        mix.left[i] += wet.left[frames + i];
        mix.right[i] += wet.right[frames + i];
    }
    // The game restarts the music a moment after it ends, with silence between:
    // a few milliseconds of ramp at either end keep that gap from clicking.
    const std::size_t ramp = Frames(0.004);
    for (std::size_t i = 0; i < ramp; ++i) {
        const float k = static_cast<float>(i) / ramp;
        for (std::vector<float>* side : {&mix.left, &mix.right}) {
            (*side)[i] *= k;
            (*side)[frames - 1 - i] *= k;
        }
    }
    return synth::ToPcm16(mix.left, mix.right, kMusicPeak);
}

}  // namespace ballshoot_sound
