#include "gen/synth_core.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double TWO_PI = 6.283185307179586;

// Softens the jump of a pulse or saw edge over one sample, which keeps high
// notes from turning into a hiss of aliases.
float PolyBlep(double t, double dt) {
    // Here t is the phase and dt the phase step of one sample. Just after the edge the correction
    // climbs from -1 at t = 0 to 0 at t = dt.
    if (t < dt) {
        t /= dt;
        return float(t + t - t * t - 1.0);
    }
    // Just before the edge it climbs from 0 to 1. Added to a jump from -1 to 1, the two halves
    // meet at 0 in the middle.
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return float(t * t + t + t + 1.0);
    }
    return 0.0f;
}

// A xorshift generator. A state of 0 would stay 0 for good, which is why RenderTone replaces a
// zero seed with 1.
uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// For a positive cutoff the result lies between 0 and 1, so the filters that use it cannot run
// away. A cutoff of 1000 Hz gives w = 0.1425 and a coefficient of about 0.125.
float OnePoleCoefficient(double cutoff) {
    double w = TWO_PI * cutoff / SAMPLE_RATE;
    return float(w / (1.0 + w));
}

}  // namespace

float MidiFrequency(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }

int ParseNoteName(const std::string& text) {
    // Semitones above the c of the same octave, which is why a and b hold the largest values.
    static const int SEMITONE[7] = {9, 11, 0, 2, 4, 5, 7};  // a..g
    if (text.size() < 2 || text[0] < 'a' || text[0] > 'g') return -1;
    int semitone = SEMITONE[text[0] - 'a'];
    size_t pos = 1;
    if (text[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (text[pos] == 'b' && pos + 1 < text.size()) {
        // The result may cross into the next octave: "cb4" gives 12 * 5 - 1 = 59. The lowest note,
        // "cb0", is 11, so -1 cannot be mistaken for a note.
        --semitone;
        ++pos;
    }
    if (pos + 1 != text.size() || text[pos] < '0' || text[pos] > '8') return -1;
    return 12 * (text[pos] - '0' + 1) + semitone;
}

void RenderTone(const Tone& tone, std::vector<float>& mix, bool wrap) {
    const int64_t length = int64_t(mix.size());
    if (length == 0 || tone.volume <= 0.0f) return;
    const int64_t startSample = std::llround(tone.start * SAMPLE_RATE);
    const int64_t gateSamples = std::max<int64_t>(1, std::llround(tone.gate * SAMPLE_RATE));
    const int64_t attackSamples = std::max<int64_t>(1, std::llround(tone.attack * SAMPLE_RATE));
    const int64_t decaySamples = std::max<int64_t>(1, std::llround(tone.decay * SAMPLE_RATE));
    // A release of a few samples would click, so it never goes below 2 ms.
    const int64_t releaseSamples = std::max<int64_t>(88, std::llround(tone.release * SAMPLE_RATE));
    const int64_t totalSamples = gateSamples + releaseSamples;
    const float sustain = std::clamp(tone.sustain, 0.0f, 1.0f);

    auto envelopeBeforeRelease = [&](int64_t i) {
        if (i < attackSamples) return float(i) / float(attackSamples);
        if (i < attackSamples + decaySamples) {
            float u = 1.0f - float(i - attackSamples) / float(decaySamples);
            return sustain + (1.0f - sustain) * u * u;
        }
        return sustain;
    };
    const float levelAtRelease = envelopeBeforeRelease(gateSamples);

    double increment = double(tone.freq) / SAMPLE_RATE;
    double slideFactor = 1.0;
    int64_t slideSamples = 0;
    if (tone.freqTo > 0.0f && tone.freq > 0.0f) {
        slideSamples = tone.slide > 0.0f ? std::max<int64_t>(1, std::llround(tone.slide * SAMPLE_RATE)) : gateSamples;
        slideFactor = std::pow(double(tone.freqTo) / tone.freq, 1.0 / double(slideSamples));
    }
    const int64_t arpSamples =
        tone.arpCount > 0 && tone.arpStep > 0.0f ? std::max<int64_t>(1, std::llround(tone.arpStep * SAMPLE_RATE)) : 0;
    const int64_t vibratoStart = std::llround(tone.vibratoDelay * SAMPLE_RATE);
    const double vibratoIncrement = double(tone.vibratoRate) / SAMPLE_RATE;
    const float vibratoFadeSamples = 0.15f * SAMPLE_RATE;

    float lowpassCoefficient = tone.lowpass > 0.0f ? OnePoleCoefficient(tone.lowpass) : 0.0f;
    double cutoff = tone.lowpass;
    const double cutoffFactor = tone.lowpass > 0.0f && tone.lowpassTo > 0.0f
                                    ? std::pow(double(tone.lowpassTo) / tone.lowpass, 1.0 / double(totalSamples))
                                    : 1.0;
    const float highpassCoefficient = tone.highpass > 0.0f ? OnePoleCoefficient(tone.highpass) : 0.0f;
    // A pulse of width w has a mean of 2w-1; taking it out keeps the mix centred.
    const float pulseOffset = 2.0f * tone.duty - 1.0f;

    uint32_t noiseState = tone.seed ? tone.seed : 1;
    float noiseValue = float(int32_t(NextRandom(noiseState))) / 2147483648.0f;
    double phase = 0.0, vibratoPhase = 0.0;
    float lowpassState = 0.0f, highpassState = 0.0f;

    for (int64_t i = 0; i < totalSamples; ++i) {
        int64_t index = startSample + i;
        if (wrap) {
            index %= length;
        } else if (index >= length) {
            break;
        }

        float envelope;
        if (i < gateSamples) {
            envelope = envelopeBeforeRelease(i);
        } else {
            float u = 1.0f - float(i - gateSamples) / float(releaseSamples);
            envelope = levelAtRelease * u * u;
        }

        double step = increment;
        if (i < slideSamples) increment *= slideFactor;
        if (arpSamples) step *= tone.arpRatio[(i / arpSamples) % tone.arpCount];
        if (tone.vibratoDepth > 0.0f && i >= vibratoStart) {
            float fade = std::min(1.0f, float(i - vibratoStart) / vibratoFadeSamples);
            float semitones = tone.vibratoDepth * fade * float(std::sin(TWO_PI * vibratoPhase));
            step *= std::exp2(semitones / 12.0f);
            vibratoPhase += vibratoIncrement;
            if (vibratoPhase >= 1.0) vibratoPhase -= 1.0;
        }

        float value;
        switch (tone.wave) {
        case WAVE_PULSE: {
            double dt = std::min(step, 0.5);
            value = (phase < tone.duty ? 1.0f : -1.0f) - pulseOffset;
            value += PolyBlep(phase, dt);
            double falling = phase + 1.0 - tone.duty;
            if (falling >= 1.0) falling -= 1.0;
            value -= PolyBlep(falling, dt);
            break;
        }
        case WAVE_SAW: value = float(2.0 * phase - 1.0) - PolyBlep(phase, std::min(step, 0.5)); break;
        case WAVE_TRIANGLE: value = float(4.0 * std::fabs(phase - 0.5) - 1.0); break;
        case WAVE_SINE: value = float(std::sin(TWO_PI * phase)); break;
        default: value = noiseValue; break;
        }
        phase += step;
        if (phase >= 1.0) {
            phase -= std::floor(phase);
            if (tone.wave == WAVE_NOISE) noiseValue = float(int32_t(NextRandom(noiseState))) / 2147483648.0f;
        }

        if (lowpassCoefficient > 0.0f) {
            lowpassState += lowpassCoefficient * (value - lowpassState);
            value = lowpassState;
            if (cutoffFactor != 1.0) {
                cutoff *= cutoffFactor;
                lowpassCoefficient = OnePoleCoefficient(cutoff);
            }
        }
        if (highpassCoefficient > 0.0f) {
            highpassState += highpassCoefficient * (value - highpassState);
            value -= highpassState;
        }
        mix[size_t(index)] += value * envelope * tone.volume;
    }
}

// The order is filter, fade, measure, scale. The first two change the levels, so measuring earlier
// would miss the target.
void FinishMix(std::vector<float>& mix, float lowpass, float targetRms, float peakLimit, bool loop) {
    if (mix.empty()) return;
    if (lowpass > 0.0f) {
        const float a = OnePoleCoefficient(lowpass);
        float state = 0.0f;
        // A loop's filter starts as its end left it, so the join stays seamless.
        if (loop) {
            size_t warm = std::min<size_t>(mix.size(), 4096);
            for (size_t i = mix.size() - warm; i < mix.size(); ++i) state += a * (mix[i] - state);
        }
        for (float& sample : mix) {
            state += a * (sample - state);
            sample = state;
        }
    }
    if (!loop) {
        const size_t fade = std::min<size_t>(mix.size(), 220);
        for (size_t i = 0; i < fade; ++i) mix[mix.size() - 1 - i] *= float(i) / float(fade);
    }
    double sumSquares = 0.0;
    float peak = 0.0f;
    for (float sample : mix) {
        sumSquares += double(sample) * sample;
        peak = std::max(peak, std::fabs(sample));
    }
    // A silent mix stays as it is, since the scaling below divides by its peak.
    if (peak <= 0.0f) return;
    if (targetRms <= 0.0f) {
        for (float& sample : mix) sample *= peakLimit / peak;
        return;
    }
    // A few chance peaks (narrow pulses lining up) should not make a whole
    // piece quieter than the others: up to HEADROOM above the limit, peaks
    // are rounded off by a soft knee instead, which never reaches the limit.
    constexpr float HEADROOM = 1.4f;
    const float rms = float(std::sqrt(sumSquares / double(mix.size())));
    // With a target of 0.17, an RMS of 0.1, a peak of 0.8 and a limit of 0.89, the target asks for
    // 1.7 but the headroom allows 1.4 * 0.89 / 0.8 = 1.56. The peak of 1.25 is then bent to about
    // 0.888.
    const float scale = std::min(targetRms / rms, HEADROOM * peakLimit / peak);
    const float knee = 0.75f * peakLimit;
    const float span = peakLimit - knee;
    const bool limit = scale * peak > knee;
    for (float& sample : mix) {
        float value = sample * scale;
        float magnitude = std::fabs(value);
        if (limit && magnitude > knee) {
            value = std::copysign(knee + span * std::tanh((magnitude - knee) / span), value);
        }
        sample = value;
    }
}

double ToneSeconds(const SoundPlan& plan) {
    double seconds = 0;
    // The 2 ms floor matches the shortest release in RenderTone, so the sum counts what is really
    // rendered.
    for (const Tone& tone : plan.tones) seconds += tone.gate + std::max(tone.release, 0.002f);
    return seconds;
}

std::vector<float> RenderPlan(const SoundPlan& plan) {
    std::vector<float> mix(size_t(std::llround(plan.lengthSeconds * SAMPLE_RATE)), 0.0f);
    for (const Tone& tone : plan.tones) RenderTone(tone, mix, plan.loop);
    FinishMix(mix, plan.lowpass, plan.loudness, plan.peak, plan.loop);
    return mix;
}
