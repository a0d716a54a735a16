/*
 * Reads the text of a sound effect into a SoundPlan. ParseEffect goes line by line: a tone line is
 * filled in by ApplySetting, one word at a time, and then expanded into as many tones as it
 * repeats, while the other commands take a single number. The first error ends the reading with
 * the file name and line in the message. The plan is reset at the start and filled along the way,
 * so it is complete only when the result is true.
 */
#include "gen/synth_effect.h"

#include <cmath>
#include <type_traits>

#include "gen/synth_text.h"

namespace {

constexpr double MAX_EFFECT_SECONDS = 10.0;

// A value that is not a number fails both comparisons and so counts as out of range.
bool InRange(double value, double low, double high) { return value >= low && value <= high; }

// The repeat settings sit beside the tone because RenderTone knows nothing of them. They are
// applied after the whole line has been read, so they may stand anywhere in it.
struct ToneLine {
    Tone tone;
    int repeat = 1;
    double every = 0;
    double step = 0;
    double fade = 1;
};

// Returns an empty string on success, else what is wrong with the word.
std::string ApplySetting(const std::string& word, ToneLine* line) {
    Tone& tone = line->tone;
    size_t equals = word.find('=');
    if (equals == std::string::npos) return "malformed setting \"" + word + "\"";
    std::string key = word.substr(0, equals);
    std::string text = word.substr(equals + 1);
    if (key == "wave") {
        if (text == "pulse") tone.wave = WAVE_PULSE;
        else if (text == "square") tone.wave = WAVE_PULSE, tone.duty = 0.5f;
        else if (text == "triangle") tone.wave = WAVE_TRIANGLE;
        else if (text == "saw") tone.wave = WAVE_SAW;
        else if (text == "sine") tone.wave = WAVE_SINE;
        else if (text == "noise") tone.wave = WAVE_NOISE;
        else return "unknown wave \"" + text + "\"";
        return "";
    }
    // Note names are tried before numbers, so freq=a4 gives 440. A number cannot pass for a note,
    // since notes start with a letter from a to g.
    if ((key == "freq" || key == "to") && ParseNoteName(text) >= 0) {
        (key == "freq" ? tone.freq : tone.freqTo) = MidiFrequency(float(ParseNoteName(text)));
        return "";
    }
    std::vector<double> v;
    std::string parsedKey;
    if (!ParseKeyValues(word, &parsedKey, &v)) return "malformed setting \"" + word + "\"";
    // Accepts exactly one value within the range and otherwise leaves the target alone. The cast
    // follows the target's type, so an int target drops the fraction: repeat=2.5 plays twice.
    auto one = [&](double low, double high, auto* target) {
        if (v.size() != 1 || !InRange(v[0], low, high)) return false;
        *target = static_cast<std::remove_pointer_t<decltype(target)>>(v[0]);
        return true;
    };
    bool ok;
    if (key == "at") ok = one(0, MAX_EFFECT_SECONDS, &tone.start);
    else if (key == "hold") ok = one(0, MAX_EFFECT_SECONDS, &tone.gate);
    else if (key == "freq") ok = one(1, 44100, &tone.freq);
    else if (key == "to") ok = one(1, 44100, &tone.freqTo);
    else if (key == "slide") ok = one(0, MAX_EFFECT_SECONDS, &tone.slide);
    else if (key == "duty") ok = one(0.01, 0.99, &tone.duty);
    else if (key == "a") ok = one(0, MAX_EFFECT_SECONDS, &tone.attack);
    else if (key == "d") ok = one(0, MAX_EFFECT_SECONDS, &tone.decay);
    else if (key == "s") ok = one(0, 1, &tone.sustain);
    else if (key == "r") ok = one(0, MAX_EFFECT_SECONDS, &tone.release);
    else if (key == "vol") ok = one(0, 4, &tone.volume);
    else if (key == "lowpass") ok = one(0, 20000, &tone.lowpass);
    else if (key == "lowpassto") ok = one(0, 20000, &tone.lowpassTo);
    else if (key == "highpass") ok = one(0, 20000, &tone.highpass);
    else if (key == "repeat") ok = one(1, 64, &line->repeat);
    else if (key == "every") ok = one(0, MAX_EFFECT_SECONDS, &line->every);
    else if (key == "step") ok = one(-48, 48, &line->step);
    else if (key == "fade") ok = one(0, 4, &line->fade);
    else if (key == "vib") {
        // The count is tested first, so v[2] is read only when a third value exists.
        ok = (v.size() == 2 || v.size() == 3) && InRange(v[0], 0, 60) && InRange(v[1], 0, 24) &&
             (v.size() == 2 || InRange(v[2], 0, MAX_EFFECT_SECONDS));
        if (ok) {
            tone.vibratoRate = float(v[0]);
            tone.vibratoDepth = float(v[1]);
            tone.vibratoDelay = v.size() == 3 ? float(v[2]) : 0.0f;
        }
    } else {
        return "unknown setting \"" + key + "\"";
    }
    return ok ? "" : "setting \"" + word + "\" is out of range";
}

}  // namespace

bool ParseEffect(const std::string& text, const std::string& fileName, SoundPlan* plan, std::string* error) {
    *plan = SoundPlan();
    // These defaults hold until a line replaces them. The loudness stays 0, so FinishMix scales an
    // effect by its peak alone.
    plan->peak = 0.8f;
    plan->lowpass = 14000.0f;
    uint32_t seed = 0x6C8E9CF5u;
    int lineNumber = 0;
    size_t begin = 0;
    // The comparison includes the end of the text, so a last line without a line break is handled
    // like the others.
    while (begin <= text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        ++lineNumber;
        std::vector<std::string> words = SplitWords(StripComment(text.substr(begin, end - begin)));
        begin = end + 1;
        if (words.empty()) continue;
        auto fail = [&](const std::string& message) {
            *error = SourceError(fileName, lineNumber, message);
            return false;
        };
        const std::string& command = words[0];
        if (command == "tone") {
            ToneLine line;
            line.tone.volume = 1.0f;
            for (size_t i = 1; i < words.size(); ++i) {
                std::string problem = ApplySetting(words[i], &line);
                if (!problem.empty()) return fail(problem);
            }
            for (int r = 0; r < line.repeat; ++r) {
                Tone tone = line.tone;
                // Computed from the original for each repeat: step=12 with fade=0.5 gives
                // frequencies times 1, 2, 4 and volumes times 1, 0.5, 0.25. A freqTo of 0 stays 0,
                // so no slide appears.
                float shift = float(std::exp2(r * line.step / 12.0));
                tone.start += r * line.every;
                tone.freq *= shift;
                tone.freqTo *= shift;
                tone.volume *= float(std::pow(line.fade, r));
                // The fixed starting value makes the same source give the same noise on each run.
                // Setting the lowest bit keeps the seed from being 0.
                seed = seed * 1664525u + 1013904223u;
                tone.seed = seed | 1u;
                plan->tones.push_back(tone);
            }
            continue;
        }
        double value;
        if (words.size() != 2 || !ParseNumber(words[1], &value)) return fail("\"" + command + "\" takes one number");
        if (command == "length") {
            if (!InRange(value, 0.01, MAX_EFFECT_SECONDS)) return fail("length must be 0.01..10 seconds");
            plan->lengthSeconds = value;
        } else if (command == "peak") {
            if (!InRange(value, 0.05, 0.99)) return fail("peak must be 0.05..0.99");
            plan->peak = float(value);
        } else if (command == "lowpass") {
            if (!InRange(value, 0, 20000)) return fail("lowpass must be 0..20000");
            plan->lowpass = float(value);
        } else {
            return fail("unknown command \"" + command + "\"");
        }
    }
    // A length line accepts nothing below 0.01, so 0 here means that there was none.
    if (plan->lengthSeconds <= 0) {
        *error = SourceError(fileName, lineNumber, "no length");
        return false;
    }
    if (plan->tones.empty()) {
        *error = SourceError(fileName, lineNumber, "no tone");
        return false;
    }
    return true;
}
