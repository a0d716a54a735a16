#include "gen/synth_score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "gen/synth_text.h"

namespace {

// 384 is 128 * 3, so halves and thirds of the common notes are whole numbers of ticks: an eighth
// is 48 and a third of a quarter is 32.
constexpr int TICKS_PER_WHOLE = 384;
constexpr int TICKS_PER_QUARTER = 96;
constexpr int MAX_CHORD_NOTES = 4;
// Nested repeats multiply: four groups inside each other, each repeated 64 times, would make over
// 16 million tokens from one short line.
constexpr size_t MAX_TOKENS_PER_LINE = 100000;
constexpr size_t MAX_EVENTS = 200000;
constexpr size_t MAX_TONES = 400000;
constexpr double MAX_SECONDS = 180.0;

struct Instrument {
    std::string name;
    bool kit = false;
    Tone base;
    float gate = 0.9f;
    float arpStep = 0;
    float glide = 0;
    float detune = 0;
    int doubling = 0;  // semitones of a quieter copy of every note, 0 = none
    float echoBeats = 0, echoVolume = 0;
    int echoCount = 0;
};

// Times are ticks from the start of the section, because the tempo and the transposition are
// settled only when the section is played.
struct Event {
    int tick = 0, ticks = 0;
    int pitch[MAX_CHORD_NOTES] = {};  // MIDI notes, or drum letters on a kit voice
    int count = 0;
    // -1 means no slide.
    int slideTo = -1;
    float accent = 1.0f;
};

struct Voice {
    std::vector<Event> events;
    int position = 0;  // ticks written so far
    int defaultTicks = TICKS_PER_WHOLE / 4;
    int lastNote = -1;  // index of the event a "~" extends
};

struct Section {
    std::string name;
    int line = 0;
    double tempo = 0;             // 0 = the piece's tempo
    // Sorted by instrument index, so MakeTones visits the voices in the order of their definition
    // and hands out the noise seeds the same way on each run.
    std::map<int, Voice> voices;  // by instrument index
    // Stays 0 until Check sets it to the length of the longest voice.
    int ticks = 0;
};

// "A+5*2" becomes section A, 5 semitones up, played twice.
struct PlayItem {
    int section = 0;
    int transpose = 0;
    int repeat = 1;
};

// What has been read so far. The line number is kept up to date by ParseScore, and Check moves it
// to a section's heading, so that Fail can point to the right place.
struct Reader {
    std::string fileName;
    int line = 0;
    std::string* error = nullptr;

    double tempo = 0;
    int barTicks = TICKS_PER_WHOLE;
    bool loop = true;
    float loudness = 0.17f, peak = 0.89f, lowpass = 11000.0f;
    std::vector<Instrument> instruments;
    // Definitions are stored as plain tokens and expanded where they are used. One may therefore
    // name another that comes later, as long as both stand above the notes that use them.
    std::map<std::string, std::vector<std::string>> macros;
    std::vector<Section> sections;
    std::vector<PlayItem> play;
    size_t eventCount = 0;

    // Returns false so that a caller can report and leave in one statement.
    bool Fail(const std::string& message) {
        *error = SourceError(fileName, line, message);
        return false;
    }

    int FindInstrument(const std::string& name) const {
        for (size_t i = 0; i < instruments.size(); ++i) {
            if (instruments[i].name == name) return int(i);
        }
        return -1;
    }
    int FindSection(const std::string& name) const {
        for (size_t i = 0; i < sections.size(); ++i) {
            if (sections[i].name == name) return int(i);
        }
        return -1;
    }

    bool ParseLine(const std::string& text);
    bool ParseInstrument(const std::vector<std::string>& words);
    bool ParsePlay(const std::vector<std::string>& words);
    bool Expand(const std::vector<std::string>& in, int depth, std::vector<std::string>* out);
    bool ParseVoiceLine(const std::string& voiceName, const std::string& notes);
    bool ParseNote(const std::string& token, bool kit, Event* event, bool* isRest, bool* isTie);
    bool Check();
    void MakeTones(SoundPlan* plan) const;
};

bool InRange(double value, double low, double high) { return value >= low && value <= high; }

// Ticks as quarter-note beats for messages: "2.5".
std::string Beats(int ticks) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(ticks) / TICKS_PER_QUARTER);
    return text;
}

// Parentheses and bar lines may touch their neighbours in the text.
std::vector<std::string> Tokenize(const std::string& text) {
    // "(c4 d4)*2|" becomes the tokens "(", "c4", "d4", ")", "*2" and "|", which is the form Expand
    // works on.
    std::string spaced;
    for (char c : text) {
        if (c == '|' || c == '(' || c == ')') {
            spaced += ' ';
            spaced += c;
            spaced += ' ';
        } else {
            spaced += c;
        }
    }
    return SplitWords(spaced);
}

bool Reader::ParseInstrument(const std::vector<std::string>& words) {
    if (words.size() < 3) return Fail("instrument needs a name and a wave");
    if (FindInstrument(words[1]) >= 0) return Fail("instrument \"" + words[1] + "\" is defined twice");
    // Built in a local and added only at the end, so a faulty line leaves no half-made instrument
    // behind.
    Instrument instrument;
    instrument.name = words[1];
    const std::string& wave = words[2];
    if (wave == "pulse") instrument.base.wave = WAVE_PULSE;
    else if (wave == "square") instrument.base.wave = WAVE_PULSE, instrument.base.duty = 0.5f;
    else if (wave == "triangle") instrument.base.wave = WAVE_TRIANGLE;
    else if (wave == "saw") instrument.base.wave = WAVE_SAW;
    else if (wave == "sine") instrument.base.wave = WAVE_SINE;
    else if (wave == "noise") instrument.base.wave = WAVE_NOISE;
    else if (wave == "kit") instrument.kit = true;
    else return Fail("unknown wave \"" + wave + "\"");
    Tone& base = instrument.base;
    // An instrument without a vol setting plays at 0.3, not at the 1 that a Tone starts with.
    base.volume = 0.3f;
    for (size_t i = 3; i < words.size(); ++i) {
        std::string key;
        std::vector<double> v;
        if (!ParseKeyValues(words[i], &key, &v)) return Fail("malformed setting \"" + words[i] + "\"");
        // Takes exactly one value within the range and otherwise leaves the target untouched.
        auto one = [&](double low, double high, float* target) {
            if (v.size() != 1 || !InRange(v[0], low, high)) return false;
            *target = float(v[0]);
            return true;
        };
        bool ok;
        if (key == "duty") ok = one(0.01, 0.99, &base.duty);
        else if (key == "a") ok = one(0, 10, &base.attack);
        else if (key == "d") ok = one(0, 10, &base.decay);
        else if (key == "s") ok = one(0, 1, &base.sustain);
        else if (key == "r") ok = one(0, 10, &base.release);
        else if (key == "vol") ok = one(0, 4, &base.volume);
        else if (key == "lowpass") ok = one(0, 20000, &base.lowpass);
        else if (key == "highpass") ok = one(0, 20000, &base.highpass);
        else if (key == "gate") ok = one(0.05, 1, &instrument.gate);
        else if (key == "arp") ok = one(0, 1, &instrument.arpStep);
        else if (key == "glide") ok = one(0, 10, &instrument.glide);
        else if (key == "detune") ok = one(0, 100, &instrument.detune);
        else if (key == "double") {
            // Whole semitones other than 0, because 0 is the mark for no doubling.
            ok = v.size() == 1 && InRange(v[0], -24, 24) && v[0] == std::floor(v[0]) && v[0] != 0;
            if (ok) instrument.doubling = int(v[0]);
        } else if (key == "vib") {
            ok = (v.size() == 2 || v.size() == 3) && InRange(v[0], 0, 50) && InRange(v[1], 0, 12) &&
                 (v.size() == 2 || InRange(v[2], 0, 10));
            if (ok) {
                base.vibratoRate = float(v[0]);
                base.vibratoDepth = float(v[1]);
                base.vibratoDelay = v.size() == 3 ? float(v[2]) : 0.0f;
            }
        } else if (key == "echo") {
            // Delay in beats, volume, and an optional count that defaults to 1. The count loses
            // its fraction, so 2.5 gives 2 echoes.
            ok = (v.size() == 2 || v.size() == 3) && InRange(v[0], 0.0625, 8) && InRange(v[1], 0, 1) &&
                 (v.size() == 2 || InRange(v[2], 1, 4));
            if (ok) {
                instrument.echoBeats = float(v[0]);
                instrument.echoVolume = float(v[1]);
                instrument.echoCount = v.size() == 3 ? int(v[2]) : 1;
            }
        } else {
            return Fail("unknown instrument setting \"" + key + "\"");
        }
        if (!ok) return Fail("setting \"" + words[i] + "\" is out of range");
    }
    instruments.push_back(instrument);
    return true;
}

bool Reader::ParsePlay(const std::vector<std::string>& words) {
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The section name ends at the first of these signs, so a name must not contain one
        // itself. Without a sign the whole word is the name.
        size_t end = word.find_first_of("+-*");
        PlayItem item;
        item.section = FindSection(word.substr(0, end));
        if (item.section < 0) return Fail("play names no section: \"" + word + "\"");
        while (end != std::string::npos) {
            char op = word[end];
            size_t next = word.find_first_of("+-*", end + 1);
            double value;
            // In "A+5*2" the first pass reads the "5" between the two signs and the second reads
            // the "2". For the last number, next is npos and substr simply runs to the end of the
            // word.
            if (!ParseNumber(word.substr(end + 1, next - end - 1), &value) || value != std::floor(value)) {
                return Fail("malformed play item \"" + word + "\"");
            }
            if (op == '*') {
                if (!InRange(value, 1, 64)) return Fail("repeat count out of range in \"" + word + "\"");
                item.repeat = int(value);
            } else {
                if (!InRange(value, 0, 24)) return Fail("transposition out of range in \"" + word + "\"");
                // A later sign replaces an earlier one and does not add to it: "A+5-2" plays 2
                // semitones down.
                item.transpose = op == '+' ? int(value) : -int(value);
            }
            end = next;
        }
        play.push_back(item);
    }
    return true;
}

// Flattens groups and definitions into a plain list of notes and bar lines by calling itself for
// each group body and definition.
bool Reader::Expand(const std::vector<std::string>& in, int depth, std::vector<std::string>* out) {
    // A definition that uses itself would never end, and the depth is what stops it.
    if (depth > 16) return Fail("definitions nest too deeply (a definition that uses itself?)");
    for (size_t i = 0; i < in.size(); ++i) {
        const std::string& token = in[i];
        if (token == "(") {
            // Counts opening and closing signs so that a group inside this one does not end it
            // early.
            int nesting = 1;
            size_t close = i + 1;
            for (; close < in.size(); ++close) {
                if (in[close] == "(") ++nesting;
                if (in[close] == ")" && --nesting == 0) break;
            }
            if (close >= in.size()) return Fail("\"(\" without its \")\"");
            int repeat = 1;
            size_t after = close + 1;
            // The repeat belongs to the group only if it follows directly. Without one the group
            // is played once.
            if (after < in.size() && in[after].size() > 1 && in[after][0] == '*') {
                double value;
                if (!ParseNumber(in[after].substr(1), &value) || value != std::floor(value) || !InRange(value, 1, 64)) {
                    return Fail("malformed repeat \"" + in[after] + "\"");
                }
                repeat = int(value);
                ++after;
            }
            std::vector<std::string> inner(in.begin() + long(i) + 1, in.begin() + long(close));
            std::vector<std::string> expanded;
            // The body is expanded once and then copied, so the work does not grow with the repeat
            // count at each level.
            if (!Expand(inner, depth + 1, &expanded)) return false;
            for (int r = 0; r < repeat; ++r) {
                out->insert(out->end(), expanded.begin(), expanded.end());
                // Tested after each copy, so the list can pass the limit by one copy at most
                // before the reading stops.
                if (out->size() > MAX_TOKENS_PER_LINE) return Fail("line expands to too many notes");
            }
            // The loop's own increment then lands on the first token after the group and its
            // repeat.
            i = after - 1;
        } else if (token == ")") {
            return Fail("\")\" without its \"(\"");
        } else if (token[0] == '$') {
            auto macro = macros.find(token.substr(1));
            if (macro == macros.end()) return Fail("no definition named \"" + token.substr(1) + "\"");
            if (!Expand(macro->second, depth + 1, out)) return false;
        } else {
            out->push_back(token);
            if (out->size() > MAX_TOKENS_PER_LINE) return Fail("line expands to too many notes");
        }
    }
    return true;
}

// Reads one token made of a chord, an optional ">" target and an optional "/" length, such as
// "c4+e4>g4/8.". For a rest or a tie only the length matters.
bool Reader::ParseNote(const std::string& token, bool kit, Event* event, bool* isRest, bool* isTie) {
    std::string text;
    event->accent = 1.0f;
    // Accent signs may stand anywhere in the token and multiply: "!!" gives 1.3 * 1.3 = 1.69. They
    // are taken out before the rest is read.
    for (char c : token) {
        if (c == '!') event->accent *= 1.3f;
        else if (c == '?') event->accent *= 0.55f;
        else text += c;
    }
    size_t slash = text.find('/');
    std::string item = text.substr(0, slash);
    // 0 tells ParseVoiceLine that the token has no length of its own and uses the voice's last
    // one.
    event->ticks = 0;
    if (slash != std::string::npos) {
        std::string length = text.substr(slash + 1);
        bool dotted = !length.empty() && length.back() == '.';
        if (dotted) length.pop_back();
        double n;
        // The length must divide 384 evenly: "/12" gives 32 ticks, while "/5" is refused because
        // rounding would let the voices drift apart.
        if (!ParseNumber(length, &n) || n != std::floor(n) || !InRange(n, 1, TICKS_PER_WHOLE) ||
            TICKS_PER_WHOLE % int(n) != 0) {
            return Fail("malformed note length in \"" + token + "\"");
        }
        int ticks = TICKS_PER_WHOLE / int(n);
        if (dotted) {
            // A dot adds half the length, so "/8." is 48 * 3 / 2 = 72 ticks. A "/128" has 3 ticks,
            // which cannot be halved.
            if (ticks % 2) return Fail("a dotted note that short does not fit: \"" + token + "\"");
            ticks = ticks * 3 / 2;
        }
        event->ticks = ticks;
    }
    *isRest = item == "r";
    *isTie = item == "~";
    if (*isRest || *isTie) return true;

    size_t arrow = item.find('>');
    std::string chord = item.substr(0, arrow);
    event->count = 0;
    event->slideTo = -1;
    size_t begin = 0;
    while (true) {
        // Takes the notes between plus signs. A trailing or doubled plus leaves an empty name,
        // which fails as a note and as a drum.
        size_t plus = chord.find('+', begin);
        std::string name = chord.substr(begin, plus - begin);
        if (event->count == MAX_CHORD_NOTES) return Fail("more than 4 notes in a chord: \"" + token + "\"");
        int pitch;
        if (kit) {
            if (name.size() != 1 || std::string("ksohctl").find(name[0]) == std::string::npos) {
                return Fail("a kit voice plays k, s, h, o, c, t or l, not \"" + name + "\"");
            }
            // The letter itself is stored as the pitch, and AddDrum switches on it.
            pitch = name[0];
        } else {
            pitch = ParseNoteName(name);
            if (pitch < 0) return Fail("no note \"" + name + "\" in \"" + token + "\"");
        }
        event->pitch[event->count++] = pitch;
        if (plus == std::string::npos) break;
        begin = plus + 1;
    }
    if (arrow != std::string::npos) {
        if (kit) return Fail("a kit voice cannot slide: \"" + token + "\"");
        // The target is for the first note of the chord. MakeTones moves the other notes by the
        // same ratio.
        event->slideTo = ParseNoteName(item.substr(arrow + 1));
        if (event->slideTo < 0) return Fail("no slide target in \"" + token + "\"");
    }
    return true;
}

bool Reader::ParseVoiceLine(const std::string& voiceName, const std::string& notes) {
    if (sections.empty()) return Fail("notes before the first section");
    int instrument = FindInstrument(voiceName);
    if (instrument < 0) return Fail("no instrument named \"" + voiceName + "\"");
    std::vector<std::string> tokens;
    if (!Expand(Tokenize(notes), 0, &tokens)) return false;
    Voice& voice = sections.back().voices[instrument];
    const bool kit = instruments[size_t(instrument)].kit;
    for (const std::string& token : tokens) {
        if (token == "|") {
            if (voice.position % barTicks) {
                return Fail("\"|\" in voice " + voiceName + " falls " + Beats(voice.position % barTicks) +
                            " beats into bar " + std::to_string(voice.position / barTicks + 1) + ", not on a bar line");
            }
            continue;
        }
        Event event;
        bool isRest = false, isTie = false;
        if (!ParseNote(token, kit, &event, &isRest, &isTie)) return false;
        if (event.ticks) voice.defaultTicks = event.ticks;
        else event.ticks = voice.defaultTicks;
        if (isTie) {
            if (voice.lastNote < 0) return Fail("\"~\" in voice " + voiceName + " follows no note");
            voice.events[size_t(voice.lastNote)].ticks += event.ticks;
        } else if (isRest) {
            voice.lastNote = -1;
        } else {
            if (++eventCount > MAX_EVENTS) return Fail("more notes than a piece can hold");
            event.tick = voice.position;
            voice.lastNote = int(voice.events.size());
            voice.events.push_back(event);
        }
        voice.position += event.ticks;
        if (voice.position > TICKS_PER_WHOLE * 2000) return Fail("section too long");
    }
    return true;
}

// Sorts a line by its first word. A colon in that word marks a voice line, so the word before it
// needs no command of its own.
bool Reader::ParseLine(const std::string& text) {
    std::vector<std::string> words = SplitWords(text);
    if (words.empty()) return true;
    const std::string& command = words[0];
    size_t colon = command.find(':');
    if (colon != std::string::npos) {
        // Cuts the notes from the raw text and not from the word list, since the first note may
        // touch the colon, as in "lead:c4".
        size_t start = text.find(':');
        return ParseVoiceLine(command.substr(0, colon), text.substr(start + 1));
    }
    if (command == "define") {
        if (words.size() < 2) return Fail("define needs a name");
        // The search starts behind the command, because a name such as "fine" also occurs inside
        // "define".
        size_t nameAt = text.find(words[1], text.find("define") + 6);
        // A second definition of the same name replaces the first for the lines that follow.
        macros[words[1]] = Tokenize(text.substr(nameAt + words[1].size()));
        return true;
    }
    if (command == "instrument") return ParseInstrument(words);
    if (command == "play") return ParsePlay(words);
    if (command == "section") {
        if (words.size() < 2 || words.size() > 3) return Fail("section needs a name (and may set tempo=N)");
        if (FindSection(words[1]) >= 0) return Fail("section \"" + words[1] + "\" is defined twice");
        Section section;
        section.name = words[1];
        // Kept for Check, which runs after the last line and still has to report at this heading.
        section.line = line;
        if (words.size() == 3) {
            std::string key;
            std::vector<double> v;
            if (!ParseKeyValues(words[2], &key, &v) || key != "tempo" || v.size() != 1 || !InRange(v[0], 20, 400)) {
                return Fail("a section may only set tempo=20..400");
            }
            section.tempo = v[0];
        }
        sections.push_back(section);
        return true;
    }
    if (command == "title") return true;  // a name for the reader only
    if (words.size() != 2) return Fail("\"" + command + "\" takes one value");
    const std::string& value = words[1];
    double number = 0;
    // A failure is no error yet, because the meter and the mode take values that are not plain
    // numbers.
    bool isNumber = ParseNumber(value, &number);
    if (command == "tempo") {
        if (!isNumber || !InRange(number, 20, 400)) return Fail("tempo must be 20..400");
        tempo = number;
    } else if (command == "meter") {
        size_t slash = value.find('/');
        double beats, unit;
        if (slash == std::string::npos || !ParseNumber(value.substr(0, slash), &beats) ||
            !ParseNumber(value.substr(slash + 1), &unit) || !InRange(beats, 1, 16) ||
            (unit != 2 && unit != 4 && unit != 8 && unit != 16) || beats != std::floor(beats)) {
            return Fail("meter must look like 4/4 or 6/8");
        }
        // 6/8 gives 6 * 384 / 8 = 288 ticks. Bar lines already read were tested against the old
        // value, while Check uses the last one, so the meter belongs above the notes.
        barTicks = int(beats) * TICKS_PER_WHOLE / int(unit);
    } else if (command == "mode") {
        if (value != "loop" && value != "once") return Fail("mode is loop or once");
        loop = value == "loop";
    } else if (command == "loudness") {
        if (!isNumber || !InRange(number, 0, 0.7)) return Fail("loudness must be 0..0.7");
        loudness = float(number);
    } else if (command == "peak") {
        if (!isNumber || !InRange(number, 0.05, 0.99)) return Fail("peak must be 0.05..0.99");
        peak = float(number);
    } else if (command == "lowpass") {
        if (!isNumber || !InRange(number, 0, 20000)) return Fail("lowpass must be 0..20000");
        lowpass = float(number);
    } else {
        return Fail("unknown command \"" + command + "\"");
    }
    return true;
}

// Tests what can be known only after the last line. It also fills in the section lengths that
// MakeTones adds up, and covers sections that are never played.
bool Reader::Check() {
    if (tempo <= 0) return Fail("no tempo");
    if (play.empty()) return Fail("no play order");
    for (Section& section : sections) {
        line = section.line;
        // The longest voice sets the length, and the loop below demands that the others match it.
        // A voice that falls short is thus reported instead of ending in silence.
        for (auto& [instrument, voice] : section.voices) section.ticks = std::max(section.ticks, voice.position);
        if (section.ticks == 0) return Fail("section " + section.name + " is empty");
        for (auto& [instrument, voice] : section.voices) {
            if (voice.position != section.ticks) {
                return Fail("in section " + section.name + ", voice " + instruments[size_t(instrument)].name +
                            " lasts " + Beats(voice.position) + " beats but the section " + Beats(section.ticks));
            }
        }
        if (section.ticks % barTicks) {
            return Fail("section " + section.name + " does not end on a bar line");
        }
    }
    double seconds = 0;
    for (const PlayItem& item : play) {
        const Section& section = sections[size_t(item.section)];
        double sectionTempo = section.tempo > 0 ? section.tempo : tempo;
        // A section of 384 ticks at tempo 120 lasts 384 * 60 / (120 * 96) = 2 seconds. Repeats
        // count in full.
        seconds += item.repeat * section.ticks * 60.0 / (sectionTempo * TICKS_PER_QUARTER);
    }
    if (seconds > MAX_SECONDS) return Fail("the piece lasts longer than 180 seconds");
    return true;
}

// Adds the one or two tones of a drum stroke. Sustain is 0 and the gate equals the decay, so the
// sound dies away by itself and the written length of the note only moves the voice on.
void AddDrum(int drum, double start, float volume, uint32_t seed, std::vector<Tone>& tones) {
    Tone tone;
    tone.start = start;
    tone.seed = seed;
    tone.sustain = 0.0f;
    tone.release = 0.01f;
    switch (drum) {
    case 'k':
        tone.wave = WAVE_SINE;
        tone.freq = 150, tone.freqTo = 45, tone.slide = 0.07f;
        tone.attack = 0.001f, tone.decay = tone.gate = 0.17f, tone.volume = volume;
        tones.push_back(tone);
        tone.wave = WAVE_NOISE;
        // The same variable is used for the second tone, so freqTo must go back to 0 or the noise
        // rate would slide down to 45.
        tone.freq = 9000, tone.freqTo = 0, tone.lowpass = 4000;
        tone.attack = 0.0005f, tone.decay = tone.gate = 0.012f, tone.volume = volume * 0.35f;
        tones.push_back(tone);
        break;
    case 's':
        tone.wave = WAVE_NOISE;
        tone.freq = 20000, tone.lowpass = 8000, tone.highpass = 400;
        tone.attack = 0.001f, tone.decay = tone.gate = 0.16f, tone.volume = volume * 0.9f;
        tones.push_back(tone);
        tone.wave = WAVE_TRIANGLE;
        // Both filters are turned off again, since they were meant for the noise part just added.
        tone.freq = 240, tone.freqTo = 165, tone.slide = 0.05f, tone.lowpass = 0, tone.highpass = 0;
        tone.decay = tone.gate = 0.07f, tone.volume = volume * 0.6f;
        tones.push_back(tone);
        break;
    case 'h':
    case 'o':
        tone.wave = WAVE_NOISE;
        // At 44100 the noise draws a new value for each sample, its brightest setting.
        tone.freq = 44100, tone.highpass = 7000;
        tone.attack = 0.0005f, tone.decay = tone.gate = drum == 'h' ? 0.035f : 0.2f;
        tone.volume = volume * (drum == 'h' ? 0.45f : 0.38f);
        tones.push_back(tone);
        break;
    case 'c':
        tone.wave = WAVE_NOISE;
        // The low-pass glides from 12000 to 5000 Hz, so the noise grows duller as it fades.
        tone.freq = 44100, tone.highpass = 3500, tone.lowpass = 12000, tone.lowpassTo = 5000;
        tone.attack = 0.001f, tone.decay = tone.gate = 0.9f, tone.volume = volume * 0.45f;
        tones.push_back(tone);
        break;
    default:  // toms
        tone.wave = WAVE_SINE;
        // ParseNote lets only t and l get this far. They start at 230 and 140 Hz and fall to 55
        // percent of that, 126.5 and 77 Hz.
        tone.freq = drum == 't' ? 230.0f : 140.0f;
        tone.freqTo = tone.freq * 0.55f, tone.slide = 0.12f;
        tone.attack = 0.001f, tone.decay = tone.gate = 0.22f, tone.volume = volume * 0.8f;
        tones.push_back(tone);
        break;
    }
}

// Renders nothing itself but writes the tones in playing order, with sectionStart as the clock in
// seconds. It relies on Check having passed.
void Reader::MakeTones(SoundPlan* plan) const {
    uint32_t seed = 0x2545F491u;
    // Starts from a fixed value, so the same score gives the same noise. The lowest bit is set to
    // keep the seed from being 0.
    auto nextSeed = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed | 1u;
    };
    double sectionStart = 0;
    for (const PlayItem& item : play) {
        const Section& section = sections[size_t(item.section)];
        const double sectionTempo = section.tempo > 0 ? section.tempo : tempo;
        const double secondsPerTick = 60.0 / (sectionTempo * TICKS_PER_QUARTER);
        for (int pass = 0; pass < item.repeat; ++pass) {
            for (const auto& [index, voice] : section.voices) {
                const Instrument& instrument = instruments[size_t(index)];
                for (const Event& event : voice.events) {
                    // Leaves with the count above the limit and the length not yet set. ParseScore
                    // recognises the count and refuses the plan.
                    if (plan->tones.size() > MAX_TONES) return;
                    const double start = sectionStart + event.tick * secondsPerTick;
                    const double length = event.ticks * secondsPerTick;
                    const float volume = instrument.base.volume * event.accent;
                    // Marks where this event's tones begin. Doubling, detune and echo each copy
                    // from here on, so they multiply: a chord of 2 becomes 4, then 8, and 16 with
                    // one echo.
                    const size_t first = plan->tones.size();
                    if (instrument.kit) {
                        for (int n = 0; n < event.count; ++n) {
                            AddDrum(event.pitch[n], start, volume, nextSeed(), plan->tones);
                        }
                    } else {
                        Tone tone = instrument.base;
                        tone.start = start;
                        // The gap before the next note is the share left by the gate, but at most
                        // 0.12 seconds. At a gate of 0.9 a note of 0.5 seconds sounds for 0.45,
                        // and one of 2 seconds for 1.88.
                        tone.gate = std::max(0.005, length - std::min(length * (1.0 - instrument.gate), 0.12));
                        tone.freq = MidiFrequency(float(event.pitch[0] + item.transpose));
                        if (event.slideTo >= 0) {
                            tone.freqTo = MidiFrequency(float(event.slideTo + item.transpose));
                            // A glide of 0 makes RenderTone spread the slide over the whole gate.
                            tone.slide = instrument.glide;
                        }
                        // The chord becomes a single tone that steps through its notes as ratios
                        // to the first one. A chord holds at most 4 notes, which is also the size
                        // of arpRatio.
                        if (instrument.arpStep > 0.0f && event.count > 1) {
                            tone.arpStep = instrument.arpStep;
                            tone.arpCount = event.count;
                            for (int n = 0; n < event.count; ++n) {
                                tone.arpRatio[n] = std::exp2(float(event.pitch[n] - event.pitch[0]) / 12.0f);
                            }
                            tone.volume = volume;
                            tone.seed = nextSeed();
                            plan->tones.push_back(tone);
                        } else {
                            // Dividing by the root of the count keeps a chord about as strong as a
                            // single note: 4 notes play at half volume each.
                            tone.volume = volume / std::sqrt(float(event.count));
                            for (int n = 0; n < event.count; ++n) {
                                Tone note = tone;
                                float ratio = std::exp2(float(event.pitch[n] - event.pitch[0]) / 12.0f);
                                note.freq *= ratio;
                                if (note.freqTo > 0.0f) note.freqTo *= ratio;
                                note.seed = nextSeed();
                                plan->tones.push_back(note);
                            }
                        }
                        // A doubling of 12 adds a copy an octave up at half the volume.
                        if (instrument.doubling) {
                            const float ratio = std::exp2(float(instrument.doubling) / 12.0f);
                            // Fixed before the loop, which appends to the same vector and would
                            // otherwise copy its own copies without end.
                            const size_t last = plan->tones.size();
                            for (size_t t = first; t < last; ++t) {
                                Tone copy = plan->tones[t];
                                copy.freq *= ratio;
                                copy.freqTo *= ratio;
                                copy.volume *= 0.5f;
                                copy.seed = nextSeed();
                                plan->tones.push_back(copy);
                            }
                        }
                        // The setting is the distance between the two copies in cents: at 10 one
                        // lies 5 above the written pitch and the other 5 below.
                        if (instrument.detune > 0.0f) {
                            // Two copies a few cents apart give the voice a gentle chorus.
                            const float up = std::exp2(instrument.detune / 2400.0f);
                            const size_t last = plan->tones.size();
                            for (size_t t = first; t < last; ++t) {
                                // Taken before the original is changed, so that both start from
                                // the written pitch and volume.
                                Tone copy = plan->tones[t];
                                plan->tones[t].volume *= 0.6f;
                                plan->tones[t].freq /= up;
                                plan->tones[t].freqTo /= up;
                                copy.volume *= 0.6f;
                                copy.freq *= up;
                                copy.freqTo *= up;
                                copy.seed = nextSeed();
                                plan->tones.push_back(copy);
                            }
                        }
                    }
                    if (instrument.echoCount > 0) {
                        // A delay of 0.75 beats at tempo 120 is 0.375 seconds.
                        const double delay = instrument.echoBeats * 60.0 / sectionTempo;
                        const size_t last = plan->tones.size();
                        float level = 1.0f;
                        for (int e = 1; e <= instrument.echoCount; ++e) {
                            // Each echo is quieter than the one before: a volume of 0.5 gives 0.5,
                            // 0.25 and 0.125. The copies are made from the event's own tones and
                            // not from earlier echoes.
                            level *= instrument.echoVolume;
                            for (size_t t = first; t < last; ++t) {
                                Tone copy = plan->tones[t];
                                copy.start += delay * e;
                                copy.volume *= level;
                                copy.seed = nextSeed();
                                plan->tones.push_back(copy);
                            }
                        }
                    }
                }
            }
            // Moves on by the written length, so releases and echoes may ring on into the next
            // section.
            sectionStart += section.ticks * secondsPerTick;
        }
    }
    plan->lengthSeconds = sectionStart;
}

}  // namespace

// Decides by the first line that is not blank, so a score must open with title or tempo. The
// effect format has neither command.
bool LooksLikeScore(const std::string& text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        std::vector<std::string> words = SplitWords(StripComment(text.substr(begin, end - begin)));
        if (!words.empty()) return words[0] == "title" || words[0] == "tempo";
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    return false;
}

bool ParseScore(const std::string& text, const std::string& fileName, SoundPlan* plan, std::string* error) {
    Reader reader;
    reader.fileName = fileName;
    reader.error = error;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        ++reader.line;
        std::string line = StripComment(text.substr(begin, end - begin));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!reader.ParseLine(line)) return false;
        begin = end + 1;
    }
    if (!reader.Check()) return false;

    *plan = SoundPlan();
    plan->loop = reader.loop;
    plan->loudness = reader.loudness;
    plan->peak = reader.peak;
    plan->lowpass = reader.lowpass;
    reader.MakeTones(plan);
    if (plan->tones.size() > MAX_TONES) {
        *error = SourceError(fileName, reader.line, "too many notes");
        return false;
    }
    if (!plan->loop) {
        // A piece that plays once keeps the tail of its last notes, and a breath after.
        double end = plan->lengthSeconds;
        for (const Tone& tone : plan->tones)
            end = std::max(end, tone.start + tone.gate + std::max(tone.release, 0.002f));
        plan->lengthSeconds = end + 0.05;
    }
    return true;
}
