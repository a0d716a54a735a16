// The game's music and sound effects, synthesised from the note sequences in
// assets/music and the parameters in assets/sound, one thread per file.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gen/generator.h"
#include "gen/synth_core.h"
#include "gen/synth_effect.h"
#include "gen/synth_mp3.h"
#include "gen/synth_score.h"

namespace {

// Takes each table row through one pipeline: read the text source, parse it into a SoundPlan,
// check its length, render samples, encode them and write the file. GenerateAudio creates the
// output folders first, then starts one thread per row and joins them all. The threads share the
// encoder mutex, while each puts its result and message in its own slot. Messages are printed only
// after the joins, in table order.
struct AudioFile {
    const char* source;  // below assets/
    const char* output;  // below the output folder
};

// The "music/" prefix of a source forces the score parser. Outputs must lie in bgm or sound, the
// only folders GenerateAudio creates.
const AudioFile AUDIO_FILES[] = {
    {"music/stage1.txt", "bgm/stage1.mp3"},
    {"music/stage2.txt", "bgm/stage2.mp3"},
    {"music/stage3.txt", "bgm/stage3.mp3"},
    {"music/stage4.txt", "bgm/stage4.mp3"},
    {"music/boss.txt", "bgm/boss.mp3"},
    {"music/staffcredit.txt", "bgm/staffcredit.mp3"},
    {"music/title.txt", "bgm/title.mp3"},
    {"sound/jump.txt", "sound/jump.mp3"},
    {"sound/star.txt", "sound/star.mp3"},
    {"sound/statusdown.txt", "sound/statusdown.mp3"},
    {"sound/itemblock.txt", "sound/itemblock.mp3"},
    {"sound/hammer.txt", "sound/hammer.mp3"},
    {"sound/pipe.txt", "sound/pipe.mp3"},
    {"sound/select1.txt", "sound/select1.mp3"},
    {"sound/select2.txt", "sound/select2.mp3"},
    {"sound/water.txt", "sound/water.mp3"},
    {"sound/wind.txt", "sound/wind.mp3"},
    {"sound/heart.txt", "sound/heart.mp3"},
    {"sound/poison.txt", "sound/poison.mp3"},
    {"sound/switch.txt", "sound/switch.mp3"},
    {"sound/switchcount.txt", "sound/switchcount.mp3"},
    {"sound/stageclear.txt", "sound/stageclear.mp3"},
};

// Equals 1048576 bytes; a file of exactly this size is still accepted. The message in ReadSource
// repeats the limit as text, so change both together.
constexpr std::uintmax_t MAX_SOURCE_BYTES = 1 << 20;

bool ReadSource(const std::string& path, std::string* text, std::string* error) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        *error = path + ": cannot be read";
        return false;
    }
    if (size > MAX_SOURCE_BYTES) {
        *error = path + ": larger than a note source can be (1 MiB)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    // An empty file sets the fail bit on contents, not on in, so it passes the check below and
    // yields empty text.
    contents << in.rdbuf();
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    *text = contents.str();
    return true;
}

// Music sources are scores; a sound effect is a list of tones unless it is
// a short score itself (the stage-clear jingle).
bool MakeAudioFile(const AudioFile& file, const std::string& assetsDir, const std::string& outDir,
                   std::mutex& encoderSetupLock, std::string* error) {
    const std::string sourcePath = assetsDir + "/" + file.source;
    std::string text;
    if (!ReadSource(sourcePath, &text, error)) return false;
    SoundPlan plan;
    // Searching backwards from position 0 can match only at the start: "music/boss.txt" gives 0,
    // "sound/jump.txt" gives npos.
    const bool isMusic = std::string(file.source).rfind("music/", 0) == 0;
    // The || binds tighter than ?:, so either condition selects ParseScore, and music never
    // reaches LooksLikeScore.
    bool parsed = isMusic || LooksLikeScore(text) ? ParseScore(text, sourcePath, &plan, error)
                                                  : ParseEffect(text, sourcePath, &plan, error);
    if (!parsed) return false;
    // Checked before RenderPlan so that an overlong plan is refused before any samples are made.
    // Exactly the maximum passes.
    if (ToneSeconds(plan) > MAX_TONE_SECONDS) {
        *error = sourcePath + ": too many notes to render (" + std::to_string(int(ToneSeconds(plan))) +
                 " seconds of sound, at most " + std::to_string(int(MAX_TONE_SECONDS)) + ")";
        return false;
    }
    std::vector<float> samples = RenderPlan(plan);
    std::vector<unsigned char> mp3;
    const std::string outputPath = outDir + "/" + file.output;
    if (!EncodeMp3(samples, encoderSetupLock, &mp3, error)) {
        *error = outputPath + ": " + *error;
        return false;
    }
    std::ofstream out(outputPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
    // Closing flushes the buffer, so a write that fails only at that point still shows in the test
    // below.
    out.close();
    if (!out) {
        *error = outputPath + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace

bool GenerateAudio(const std::string& assetsDir, const std::string& outDir) {
    for (const char* folder : {"/bgm", "/sound"}) {
        std::error_code ec;
        std::filesystem::create_directories(outDir + folder, ec);
        if (ec) {
            std::fprintf(stderr, "datagen: %s%s: cannot be created\n", outDir.c_str(), folder);
            return false;
        }
    }
    constexpr size_t AUDIO_FILE_COUNT = sizeof AUDIO_FILES / sizeof AUDIO_FILES[0];
    std::vector<std::string> errors(AUDIO_FILE_COUNT);
    std::vector<char> succeeded(AUDIO_FILE_COUNT, 0);
    std::mutex encoderSetupLock;
    std::vector<std::thread> workers;
    workers.reserve(AUDIO_FILE_COUNT);
    for (size_t i = 0; i < AUDIO_FILE_COUNT; ++i) {
        workers.emplace_back(
            [&, i] { succeeded[i] = MakeAudioFile(AUDIO_FILES[i], assetsDir, outDir, encoderSetupLock, &errors[i]); });
    }
    for (std::thread& worker : workers) worker.join();
    bool ok = true;
    for (size_t i = 0; i < AUDIO_FILE_COUNT; ++i) {
        if (!succeeded[i]) {
            std::fprintf(stderr, "datagen: %s\n", errors[i].c_str());
            ok = false;
        }
    }
    return ok;
}
