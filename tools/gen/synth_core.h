// The little synthesizer behind the game's music and sound effects: one
// sounding event (a Tone) is rendered at a time and added into a mono mix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int SAMPLE_RATE = 44100;

enum Wave { WAVE_PULSE, WAVE_TRIANGLE, WAVE_SAW, WAVE_SINE, WAVE_NOISE };

struct Tone {
    Wave wave = WAVE_PULSE;
    float duty = 0.5f;  // pulse width, 0..1
    double start = 0;   // seconds into the mix
    double gate = 0.1;  // seconds from the start until the release begins
    float freq = 440;   // Hz; for noise, the rate at which a new random value is drawn
    float freqTo = 0;   // slide target in Hz, 0 = no slide
    float slide = 0;    // seconds the slide takes, 0 = the whole gate
    float attack = 0.002f, decay = 0.05f, sustain = 0.7f, release = 0.05f;
    float volume = 1;
    float vibratoRate = 0;   // Hz
    float vibratoDepth = 0;  // semitones
    float vibratoDelay = 0;  // seconds before the vibrato fades in
    float lowpass = 0;       // Hz, 0 = off
    float lowpassTo = 0;     // the low-pass cutoff glides here over the whole tone, 0 = fixed
    float highpass = 0;      // Hz, 0 = off
    float arpStep = 0;       // seconds per arpeggio note, 0 = no arpeggio
    int arpCount = 0;
    float arpRatio[4] = {1, 1, 1, 1};
    uint32_t seed = 1;  // noise sequence; the same seed gives the same bytes
};

// Adds the tone into `mix`. With `wrap` the mix is a loop: a tail that runs
// past the end continues at the start, so the loop's end flows into its start.
void RenderTone(const Tone& tone, std::vector<float>& mix, bool wrap);

// The master stage: a gentle low-pass (0 = none), then the level. With a
// `targetRms` the mix is scaled to that loudness and its rare highest peaks
// are rounded off below `peakLimit` by a soft knee (at most about 3 dB of it,
// beyond that the whole mix is turned down); without one (0) the mix is
// scaled so its peak is `peakLimit`. Nothing ever clips. A mix that does not
// loop gets a short fade at its end.
void FinishMix(std::vector<float>& mix, float lowpass, float targetRms, float peakLimit, bool loop);

// A whole sound, ready to render: the tones, the length of the mix and how
// the master stage treats it.
struct SoundPlan {
    std::vector<Tone> tones;
    double lengthSeconds = 0;  // for a loop, exactly one pass of the music
    bool loop = false;
    float lowpass = 0;   // master low-pass in Hz, 0 = none
    float loudness = 0;  // target RMS, 0 = scale by peak alone
    float peak = 0.89f;
};

// Seconds of sounding notes a plan may hold (every tone counted with its
// release), which keeps a faulty source from stalling the build: the largest
// piece of the game holds under 1000.
constexpr double MAX_TONE_SECONDS = 10000;
double ToneSeconds(const SoundPlan& plan);

std::vector<float> RenderPlan(const SoundPlan& plan);

float MidiFrequency(float midi);
// "c4", "f#5", "bb3" -> MIDI number (c4 = 60); -1 when the text is no note.
int ParseNoteName(const std::string& text);
