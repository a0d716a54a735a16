// The headless scripted mode.
//
// A script replaces the window, the player and the clock: it says which keys
// and pad bits are held in which frames, how the message boxes are answered,
// when the window closes, which frames are saved as pictures and when the run
// must end. Frame F is everything the game does after flip F-1 up to flip F.
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>

#include "internal.h"
#include "platform.h"
#include "runtime.h"

namespace platform {
namespace {

// Parses script text into a Script and then answers questions about input, answers and closing for
// the current frame. ParseLine gathers key and pad ranges line by line, and BuildHeldSpans folds
// them into sorted spans that HeldNow searches by the frame counter. BeginHeadless must install a
// script before the queries have anything to report; until then they give their empty defaults.
// ScriptAfterFlip drives the run: it saves the due pictures, calls the hook, ends the run at the
// limit or moves on to the next frame. The state is plain globals without locks.
struct HeldRange {
    int first, last;
    int value;  // a key code, or pad bits
};

// What is held from frame `first` until the next span begins: one bit per
// entry of KEY_NAMES, and the pad bits. Spans are sorted and the first begins
// at frame 1, so a frame's input is one binary search away however long the
// script is.
struct HeldSpan {
    // Wider than int because a range that ends at INT_MAX is released one frame later.
    long long first;
    uint32_t keys;
    int pads;
};

struct Shot {
    int frame;
    std::string path;
};

struct Script {
    // In script order; ScriptNextAnswer takes them from the front.
    std::deque<int> answers;
    int joypads = 0;
    std::vector<HeldRange> keys;  // while parsing; folded into `held`
    std::vector<HeldRange> pads;
    std::vector<HeldSpan> held;
    int closeFrame = 0;  // 0: never
    std::vector<Shot> shots;
    int limitFrame = 0;  // 0: none
    bool initFails = false;
    int loadsPerFlip = 0;
};

bool headless = false;
Script script;
// Keys a test holds in place of the script's (bits as in KEY_NAMES).
bool keysOverridden = false;
uint32_t overriddenKeys = 0;
// Frames count from 1, and SetScriptFrame keeps that lower bound, which the span lookup relies on.
int frame = 1;
int64_t virtualMs = 0;
// Receives the number of the frame just finished, and runs in headless and normal mode alike.
std::function<void(int)> flipHook;

struct KeyName {
    const char* name;
    int code;
};
constexpr KeyName KEY_NAMES[] = {
    {"escape", KEY_INPUT_ESCAPE}, {"left", KEY_INPUT_LEFT},     {"right", KEY_INPUT_RIGHT}, {"up", KEY_INPUT_UP},
    {"down", KEY_INPUT_DOWN},     {"z", KEY_INPUT_Z},           {"x", KEY_INPUT_X},         {"t", KEY_INPUT_T},
    {"tab", KEY_INPUT_TAB},       {"return", KEY_INPUT_RETURN},
};

// '\r' counts as a blank, so scripts with CRLF line ends parse too. '\n' is absent because getline
// has already removed it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits off the next word of `rest`; false at the end of the line.
bool NextWord(std::string& rest, std::string& word) {
    size_t start = 0;
    while (start < rest.size() && IsSpace(rest[start])) ++start;
    size_t end = start;
    while (end < rest.size() && !IsSpace(rest[end])) ++end;
    // At the end of the line start equals the size, which substr accepts, giving an empty word.
    word = rest.substr(start, end - start);
    rest = rest.substr(end);
    return !word.empty();
}

std::string Trimmed(const std::string& text) {
    size_t start = 0, end = text.size();
    while (start < end && IsSpace(text[start])) ++start;
    while (end > start && IsSpace(text[end - 1])) --end;
    return text.substr(start, end - start);
}

// Digits only (or 0x and hex digits when hexAllowed), at most INT_MAX.
bool ParseCount(const std::string& word, bool hexAllowed, int& value) {
    int base = 10;
    size_t start = 0;
    // A bare "0x" is too short for this branch; it goes on as decimal and is refused at the 'x'.
    if (hexAllowed && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        start = 2;
    }
    if (start >= word.size()) return false;
    long long result = 0;
    for (size_t i = start; i < word.size(); ++i) {
        char c = word[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        result = result * base + digit;
        // Tested after each digit, so the product in the next round starts from at most INT_MAX
        // and cannot overflow long long. "2147483648" is refused at its last digit, with value
        // left untouched.
        if (result > INT_MAX) return false;
    }
    value = static_cast<int>(result);
    return true;
}

// A word "0" is rejected only after value has been set to 0, so value means nothing on failure.
bool ParseFrame(const std::string& word, int& value) { return ParseCount(word, false, value) && value >= 1; }

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Reads `F [G]` at the end of a line into range; a message on failure.
bool ParseFrameRange(std::string& rest, HeldRange& range, std::string& problem) {
    std::string first, last, extra;
    if (!NextWord(rest, first) || !ParseFrame(first, range.first)) {
        problem = "expected a frame number from 1";
        return false;
    }
    // One number means a single frame: `key z 5` holds z in frame 5 only.
    range.last = range.first;
    if (NextWord(rest, last)) {
        if (!ParseFrame(last, range.last)) {
            problem = "expected a last frame number from 1, got \"" + last + "\"";
            return false;
        }
        if (range.last < range.first) {
            problem = "the last frame " + last + " comes before the first " + first;
            return false;
        }
    }
    if (NextWord(rest, extra)) {
        problem = "unexpected \"" + extra + "\" after the frames";
        return false;
    }
    return true;
}

bool ParseOneNumber(std::string& rest, int& value, bool (*parse)(const std::string&, int&), const char* what,
                    std::string& problem) {
    std::string word, extra;
    if (!NextWord(rest, word) || !parse(word, value)) {
        problem = std::string("expected ") + what;
        return false;
    }
    if (NextWord(rest, extra)) {
        problem = "unexpected \"" + extra + "\"";
        return false;
    }
    return true;
}

// Gives ParseCount the signature that ParseOneNumber takes; decimal only, and 0 is allowed.
bool ParseCountWord(const std::string& word, int& value) { return ParseCount(word, false, value); }

// One command; false with `problem` filled when the line is bad.
bool ParseLine(std::string rest, Script& into, std::string& problem) {
    std::string command;
    if (!NextWord(rest, command)) return true;
    command = Lower(command);
    if (command == "answer") {
        std::string word, extra;
        NextWord(rest, word);
        word = Lower(word);
        if (word != "yes" && word != "no") {
            problem = "answer takes yes or no";
            return false;
        }
        if (NextWord(rest, extra)) {
            problem = "unexpected \"" + extra + "\"";
            return false;
        }
        into.answers.push_back(word == "yes" ? IDYES : IDNO);
        return true;
    }
    if (command == "joypads") {
        return ParseOneNumber(rest, into.joypads, ParseCountWord, "a joypad count", problem);
    }
    if (command == "key") {
        std::string name;
        NextWord(rest, name);
        name = Lower(name);
        HeldRange range{};
        bool known = false;
        for (const KeyName& key : KEY_NAMES) {
            if (name == key.name) {
                range.value = key.code;
                known = true;
            }
        }
        if (!known) {
            problem = "unknown key \"" + name + "\" (escape, left, right, up, down, z, x, t, tab or return)";
            return false;
        }
        if (!ParseFrameRange(rest, range, problem)) return false;
        into.keys.push_back(range);
        return true;
    }
    if (command == "pad") {
        std::string bits;
        HeldRange range{};
        if (!NextWord(rest, bits) || !ParseCount(bits, true, range.value)) {
            problem = "expected pad bits (decimal or 0x hex)";
            return false;
        }
        if (!ParseFrameRange(rest, range, problem)) return false;
        into.pads.push_back(range);
        return true;
    }
    if (command == "close") {
        int closeFrame;
        if (!ParseOneNumber(rest, closeFrame, ParseFrame, "a frame number from 1", problem)) return false;
        if (into.closeFrame == 0 || closeFrame < into.closeFrame) into.closeFrame = closeFrame;
        return true;
    }
    if (command == "shot") {
        std::string word;
        Shot shot;
        if (!NextWord(rest, word) || !ParseFrame(word, shot.frame)) {
            problem = "expected a frame number from 1";
            return false;
        }
        shot.path = Trimmed(rest);
        if (shot.path.empty()) {
            problem = "shot needs a file name";
            return false;
        }
        into.shots.push_back(shot);
        return true;
    }
    if (command == "limit") {
        int limitFrame;
        if (!ParseOneNumber(rest, limitFrame, ParseFrame, "a frame number from 1", problem)) return false;
        if (into.limitFrame == 0 || limitFrame < into.limitFrame) into.limitFrame = limitFrame;
        return true;
    }
    if (command == "initfail") {
        std::string extra;
        if (NextWord(rest, extra)) {
            problem = "unexpected \"" + extra + "\"";
            return false;
        }
        into.initFails = true;
        return true;
    }
    if (command == "loads") {
        return ParseOneNumber(rest, into.loadsPerFlip, ParseCountWord, "a number of loads", problem);
    }
    problem = "unknown command \"" + command + "\"";
    return false;
}

// Returns -1 for a key that scripts cannot name; callers must test for it before shifting by the
// index.
int KeyIndex(int keyCode) {
    for (size_t i = 0; i < std::size(KEY_NAMES); ++i)
        if (KEY_NAMES[i].code == keyCode) return static_cast<int>(i);
    return -1;
}

// Folds the held ranges into spans: a sweep over where ranges begin and end,
// counting per key and per pad bit how many ranges hold it.
void BuildHeldSpans(Script& script) {
    struct Edge {
        long long frame;
        int delta;
        bool key;
        int value;  // key index, or pad bits
    };
    std::vector<Edge> edges;
    edges.reserve(2 * (script.keys.size() + script.pads.size()));
    for (const HeldRange& key : script.keys) {
        // Never -1 here, because ParseLine stores only codes taken from KEY_NAMES.
        int index = KeyIndex(key.value);
        edges.push_back({key.first, 1, true, index});
        // The last frame is inclusive, so the release falls on the frame after it. The cast comes
        // before the addition because last may be INT_MAX.
        edges.push_back({static_cast<long long>(key.last) + 1, -1, true, index});
    }
    for (const HeldRange& pad : script.pads) {
        edges.push_back({pad.first, 1, false, pad.value});
        edges.push_back({static_cast<long long>(pad.last) + 1, -1, false, pad.value});
    }
    // The order of edges within one frame does not matter, as the counts are read only after all
    // of them have been applied.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.frame < b.frame; });
    // Counts rather than flags, so that overlapping ranges work. With z held in 1-5 and 3-8, the
    // count is 1 from frame 1, 2 from 3, 1 from 6 and 0 from 9, so z stays down through frame 8.
    int keyCount[std::size(KEY_NAMES)] = {};
    int padCount[32] = {};
    // A span with nothing held at frame 1 guarantees that every later lookup finds one.
    script.held.assign(1, HeldSpan{1, 0, 0});
    for (size_t i = 0; i < edges.size();) {
        long long at = edges[i].frame;
        for (; i < edges.size() && edges[i].frame == at; ++i) {
            const Edge& e = edges[i];
            if (e.key) {
                keyCount[e.value] += e.delta;
            } else {
                // Each pad bit is counted by itself, since two ranges may share only some of their
                // bits.
                for (int bit = 0; bit < 32; ++bit)
                    if (static_cast<unsigned>(e.value) >> bit & 1u) padCount[bit] += e.delta;
            }
        }
        HeldSpan span{at, 0, 0};
        for (size_t k = 0; k < std::size(KEY_NAMES); ++k)
            if (keyCount[k] > 0) span.keys |= 1u << k;
        for (int bit = 0; bit < 32; ++bit)
            if (padCount[bit] > 0) span.pads = static_cast<int>(static_cast<unsigned>(span.pads) | 1u << bit);
        // Edges at frame 1 replace the starting span instead of adding a second one with the same
        // frame. Later spans are added only when something changes: z held in 1-5 and 6-8 adds
        // none at frame 6.
        if (script.held.back().first == at) script.held.back() = span;
        else if (script.held.back().keys != span.keys || script.held.back().pads != span.pads)
            script.held.push_back(span);
    }
    // Assigning fresh vectors gives the memory back, which clear() would not promise.
    script.keys = std::vector<HeldRange>();
    script.pads = std::vector<HeldRange>();
}

// Stops at the first bad line, leaving `into` partly filled and its spans unbuilt; callers must
// use it only on success.
bool ParseScript(const std::string& text, Script& into, std::string& error) {
    if (static_cast<long long>(text.size()) > MAX_SCRIPT_SIZE) {
        error = "larger than " + std::to_string(MAX_SCRIPT_SIZE) + " bytes";
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::string problem;
        if (!ParseLine(line, into, problem)) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    BuildHeldSpans(into);
    return true;
}

// The picture as the player would have seen it: the back buffer at the flip.
bool WritePng(const std::string& path, std::string& error) {
    int fd = OpenOutputFile(path.c_str(), false, &error);
    if (fd < 0) return false;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        error = "out of memory";
        return false;
    }
    std::vector<png_byte> row(SCREEN_WIDTH * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        error = "write failed";
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, SCREEN_WIDTH, SCREEN_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const uint32_t* source = backBuffer + y * SCREEN_WIDTH;
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            row[x * 3 + 0] = static_cast<png_byte>(source[x] >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(source[x] >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(source[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0) {
        error = "write failed";
        return false;
    }
    return true;
}

}  // namespace

bool Headless() { return headless; }
int CurrentFrame() { return frame; }

namespace {
// Requires a non-empty list, which both callers check first. The search finds the first span that
// starts after the frame, and the one before it applies: with spans at 1, 5 and 9, frame 5 finds 9
// and returns 5.
const HeldSpan& HeldNow() {
    auto after = std::upper_bound(script.held.begin(), script.held.end(), static_cast<long long>(frame),
                                  [](long long f, const HeldSpan& span) { return f < span.first; });
    return after == script.held.begin() ? *after : *(after - 1);
}
}  // namespace

bool ScriptKeyHeld(int keyCode) {
    int index = KeyIndex(keyCode);
    // An override replaces the script's keys completely, so a key that only the script holds reads
    // as up. Pad bits are not affected.
    if (keysOverridden) return index >= 0 && (overriddenKeys >> index & 1u);
    return index >= 0 && !script.held.empty() && (HeldNow().keys >> index & 1u);
}

int ScriptPadBits() { return script.held.empty() ? 0 : HeldNow().pads; }

int ScriptJoypadCount() { return script.joypads; }
// Once the frame is reached the window stays closed for the following frames too.
bool ScriptWindowClosed() { return script.closeFrame != 0 && frame >= script.closeFrame; }

// Uses up one answer per call. 0, which is neither IDYES nor IDNO, tells the caller that none is
// left.
int ScriptNextAnswer() {
    if (script.answers.empty()) return 0;
    int answer = script.answers.front();
    script.answers.pop_front();
    return answer;
}

bool ScriptInitFails() { return script.initFails; }
int ScriptLoadsPerFlip() { return script.loadsPerFlip; }

void ScriptAfterFlip() {
    int finished = frame;
    if (headless) {
        for (const Shot& shot : script.shots) {
            std::string error;
            // A shot that cannot be written, or is refused, is not written;
            // the run goes on as it would have.
            if (shot.frame == finished && !WritePng(shot.path, error)) {
                std::fprintf(stderr, "shot %d %s: not written (%s)\n", finished, EscapeLineBreaks(shot.path).c_str(),
                             error.c_str());
            }
        }
    }
    if (flipHook) flipHook(finished);
    if (headless && script.limitFrame != 0 && finished >= script.limitFrame) {
        LogExit(3);
        DxLib_End();
        std::exit(3);
    }
    frame = finished + 1;
}

int64_t VirtualNowMs() { return virtualMs; }
void VirtualAdvanceMs(int64_t ms) {
    // Zero and negative waits are ignored, so this call cannot turn the clock back.
    if (ms > 0) virtualMs += ms;
}

namespace test {
// Parses into a local script first, so a bad text leaves the current script, mode, frame and clock
// as they were. Success resets the frame, the clock and any key override, but keeps the flip hook.
bool BeginHeadless(const std::string& scriptText, std::string* error) {
    Script parsed;
    std::string problem;
    if (!ParseScript(scriptText, parsed, problem)) {
        if (error) *error = problem;
        return false;
    }
    script = std::move(parsed);
    keysOverridden = false;
    headless = true;
    frame = 1;
    virtualMs = 0;
    return true;
}

void SetFlipHook(std::function<void(int frame)> hook) { flipHook = std::move(hook); }
// Numbers below 1 become 1. Only the counter changes: shots of skipped frames are not taken and
// queued answers stay.
void SetScriptFrame(int frameNumber) { frame = frameNumber < 1 ? 1 : frameNumber; }

// Each call replaces the previous set, and codes outside KEY_NAMES are dropped. An empty list
// still overrides the script, with no key held.
void HoldKeys(const std::vector<int>& keyCodes) {
    keysOverridden = true;
    overriddenKeys = 0;
    for (int code : keyCodes) {
        int index = KeyIndex(code);
        if (index >= 0) overriddenKeys |= 1u << index;
    }
}

// The script's keys for the current frame apply again at once.
void ReleaseHeldKeys() { keysOverridden = false; }
}  // namespace test

}  // namespace platform
