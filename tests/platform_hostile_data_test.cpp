// Hostile data through the real game binary: each hole an attacker's data.bin
// or script once opened ends in its own clear error and exit code, never in a
// hang, and costs less than twice the memory of a normal start-up, as the game
// process itself counts it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/archive_format.h"
#include "platform/internal.h"
#include "support/fifo_wait.h"
#include "support/game_run.h"
#include "support/hostile_data.h"

namespace fs = std::filesystem;

namespace {

const char* const TEXTURE_FAILED = "msgbox 40010 1 テクスチャーの読み込みに失敗しました。";
const char* const SOUND_FAILED = "msgbox 40010 1 サウンドの読み込みに失敗しました。";
const char* const NO_DATA = "msgbox 40010 1 data.bin ファイルが見つかりませんでした。";
const char* const SAVE_FAILED = "msgbox 40010 1 セーブデータの読み書きに失敗しました。";
// Every load finishes by the first loading frame, so a failure is seen only
// in the last one.
const char* const LAST_FRAME_SCRIPT = "answer yes\nanswer no\nkey escape 20 400\nlimit 2000\n";
// Keyboard, windowed; the escape key in the title's fade ends a normal run.
// A few loads finish per frame, so a failed one is seen by the loading screen
// in a later frame rather than in the last.
const char* const START_SCRIPT = "answer yes\nanswer no\nloads 4\nkey escape 20 400\nlimit 2000\n";

long PeakKb(const GameRun& run) {
    for (const std::string& line : run.log) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "memory peak %ld kB", &kb) == 1) return kb;
    }
    return -1;
}

// ---- Hostile bytes --------------------------------------------------------------

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutPngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data,
                 uint32_t declaredLength) {
    PutBigEndian32(png, declaredLength);
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    PutBigEndian32(png, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// The picture's filtered rows, packed into its IDAT chunk, and its end.
void PutPngRows(std::vector<uint8_t>& png, const std::vector<uint8_t>& rows) {
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);
    PutPngChunk(png, "IDAT", packed, static_cast<uint32_t>(packed.size()));
    PutPngChunk(png, "IEND", {}, 0);
}

// A 9 x 9 picture whose text chunk declares almost 2 GiB in a file of about a
// hundred bytes.
std::vector<uint8_t> PngWithHugeTextChunk() {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian32(header, 9);
    PutBigEndian32(header, 9);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    PutPngChunk(png, "IHDR", header, 13);
    const char text[] = "Comment\0hello";
    PutPngChunk(png, "tEXt", std::vector<uint8_t>(text, text + sizeof text - 1), 0x7FFFFFFF);
    std::vector<uint8_t> rows(9 * (1 + 9 * 4), 0x40);
    for (size_t y = 0; y < 9; ++y) rows[y * (1 + 9 * 4)] = 0;
    PutPngRows(png, rows);
    return png;
}

// A 4 KB WAV whose data chunk declares 0xFFFFFFF0 bytes.
std::vector<uint8_t> WavWithHugeDataChunk() {
    std::vector<uint8_t> wav;
    auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) { wav.insert(wav.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); };
    tag("RIFF");
    u32(4096 - 8);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    tag("data");
    u32(0xFFFFFFF0u);
    wav.resize(4096, 0);
    return wav;
}

// A picture of width x height whose pixels all lie in a few hundred bytes:
// grey at one bit a pixel, every row zero.
std::vector<uint8_t> BlankPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian32(header, width);
    PutBigEndian32(header, height);
    header.insert(header.end(), {1, 0, 0, 0, 0});
    PutPngChunk(png, "IHDR", header, 13);
    std::vector<uint8_t> rows(static_cast<size_t>(height) * (1 + (width + 7) / 8), 0);
    PutPngRows(png, rows);
    return png;
}

// Silent MPEG-1 layer III frames (48 kHz mono, 32 kbit/s, 96 bytes per 24 ms)
// for `ms` milliseconds. Twelve minutes take 2.9 MB and last longer than any
// sound of the game: decoded whole, as effects once were, 22 sounds of a
// quarter of that took 4.7 GB.
std::vector<uint8_t> SilentMp3(int ms) {
    std::vector<uint8_t> mp3;
    for (int frame = 0; frame < ms / 24; ++frame) {
        const uint8_t header[4] = {0xFF, 0xFB, 0x14, 0xC0};
        mp3.insert(mp3.end(), header, header + 4);
        mp3.resize(mp3.size() + 92, 0);
    }
    return mp3;
}

// A 4 KB WAV of 16-bit stereo whose header claims a sample rate of 1 Hz
// beside a byte rate of 176,400: its length once came from the byte rate
// alone (23 ms), and its conversion made 196 MB of it.
std::vector<uint8_t> WavWithForgedRate() {
    std::vector<uint8_t> wav = WavWithHugeDataChunk();
    const uint32_t rate = 1, dataSize = 4096 - 44;
    for (int i = 0; i < 4; ++i) {
        wav[24 + i] = static_cast<uint8_t>(rate >> (8 * i));
        wav[40 + i] = static_cast<uint8_t>(dataSize >> (8 * i));
    }
    return wav;
}

// A data.bin of 4 KB whose header declares a directory of 1 TiB after it,
// which the file holds as a hole: truncated to where that directory ends,
// the file's size vouches for it.
void SparseArchive(const std::string& folder) {
    std::vector<uint8_t> header(archive::layout::HEADER_SIZE);
    {
        std::ifstream in(std::string(TEST_RUN_DIR) + "/data.bin", std::ios::binary);
        in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
    }
    namespace layout = archive::layout;
    auto put = [&header](size_t at, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) header[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    const uint64_t directorySize = uint64_t(1) << 40;
    put(layout::ENTRY_COUNT, 0xFFFFFFFFu, 4);
    put(layout::DIRECTORY_OFFSET, 4096, 8);
    put(layout::DIRECTORY_SIZE, directorySize, 8);
    put(layout::HEADER_CRC, archive::Crc32(header.data(), layout::HEADER_CRC), 4);
    header.resize(4096, 0);
    const std::string path = folder + "/data.bin";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    }
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(4096 + directorySize)), 0);
}

std::vector<std::string> TextureNames() {
    archive::Reader reader;
    std::vector<std::string> names;
    if (!reader.Open(std::string(TEST_RUN_DIR) + "/data.bin", ArchiveKey(), nullptr)) return names;
    for (const std::string& name : reader.Names())
        if (name.rfind("texture/", 0) == 0) names.push_back(name);
    return names;
}

// Every effect slot of the sample data.
std::vector<std::string> EffectNames() {
    return {"sound/jump.mp3",   "sound/star.mp3",        "sound/statusdown.mp3", "sound/itemblock.mp3",
            "sound/hammer.mp3", "sound/pipe.mp3",        "sound/select1.mp3",    "sound/select2.mp3",
            "sound/water.mp3",  "sound/wind.mp3",        "sound/heart.mp3",      "sound/poison.mp3",
            "sound/switch.mp3", "sound/switchcount.mp3", "sound/stageclear.mp3"};
}

void WithEntries(const std::string& folder, const std::vector<std::string>& names, const std::vector<uint8_t>& bytes) {
    std::map<std::string, std::vector<uint8_t>> replaced;
    for (const std::string& name : names) replaced[name] = bytes;
    std::string error;
    ASSERT_TRUE(WriteSampleArchiveWith(folder + "/data.bin", replaced, &error)) << error;
}

struct Hole {
    const char* name;
    std::function<void(const std::string& folder)> prepare;
    std::string script;
    int exitCode;
    std::string expected;  // a log line that starts so, or a text in stderr for a refused script
};

TEST(HostileData, EveryHoleEndsInItsOwnErrorWithinTwiceTheNormalMemory) {
    // Every run of the game below logs its own peak memory as it exits.
    setenv("PLATFORM_LOG_MEMORY", "1", 1);
    std::string baseFolder = MakeTestFolder("hostile-baseline");
    CopySampleData(baseFolder);
    GameRun normal = RunGameScript(baseFolder, START_SCRIPT);
    ASSERT_EQ(normal.exitCode, 0) << normal.stderrText;
    const long normalKb = PeakKb(normal);
    ASSERT_GT(normalKb, 0);

    std::string hugeScript;
    while (static_cast<long long>(hugeScript.size()) <= platform::MAX_SCRIPT_SIZE) hugeScript += "key z 1 100000\n";
    const std::vector<Hole> holes = {
        {"fifo_data_bin", [](const std::string& f) { ASSERT_EQ(mkfifo((f + "/data.bin").c_str(), 0600), 0); },
         START_SCRIPT, 255, NO_DATA},
        {"fifo_save_dat",
         [](const std::string& f) {
             CopySampleData(f);
             ASSERT_EQ(mkfifo((f + "/save.dat").c_str(), 0600), 0);
         },
         START_SCRIPT, 255, SAVE_FAILED},
        {"last_frame_empty_tile_sheet", [](const std::string& f) { WithEntries(f, {"texture/tile.png"}, {}); },
         LAST_FRAME_SCRIPT, 255, TEXTURE_FAILED},
        {"last_frame_corrupt_effect",
         [](const std::string& f) { WithEntries(f, {"sound/stageclear.mp3"}, std::vector<uint8_t>(4096, 0x5A)); },
         LAST_FRAME_SCRIPT, 255, SOUND_FAILED},
        {"png_text_chunk", [](const std::string& f) { WithEntries(f, {"texture/star.png"}, PngWithHugeTextChunk()); },
         START_SCRIPT, 255, TEXTURE_FAILED},
        {"oversized_entry",
         [](const std::string& f) {
             CopySampleData(f);
             std::string error;
             ASSERT_TRUE(
                 GrowEntryIntoHole(f + "/data.bin", ArchiveKey(), "texture/star.png", uint64_t(4) << 30, false, &error))
                 << error;
         },
         START_SCRIPT, 255, TEXTURE_FAILED},
        {"long_silent_mp3", [](const std::string& f) { WithEntries(f, EffectNames(), SilentMp3(12 * 60 * 1000)); },
         START_SCRIPT, 255, SOUND_FAILED},
        {"huge_wav_header", [](const std::string& f) { WithEntries(f, {"sound/pipe.mp3"}, WavWithHugeDataChunk()); },
         START_SCRIPT, 255, SOUND_FAILED},
        {"oversized_script", [](const std::string& f) { CopySampleData(f); }, hugeScript, 2, "larger than"},
        {"sparse_directory", SparseArchive, START_SCRIPT, 255, TEXTURE_FAILED},
        // Each picture a quarter of the limit of one, all of them three times
        // the budget of them all.
        {"pictures_past_the_budget", [](const std::string& f) { WithEntries(f, TextureNames(), BlankPng(1024, 1024)); },
         START_SCRIPT, 255, TEXTURE_FAILED},
        // Each sound decoded whole, just short of the streaming line.
        {"sounds_past_the_budget",
         [](const std::string& f) {
             std::vector<std::string> sounds = EffectNames();
             for (const char* music : {"boss", "staffcredit", "stage1", "stage2", "stage3", "stage4", "title"})
                 sounds.push_back(std::string("bgm/") + music + ".mp3");
             WithEntries(f, sounds, SilentMp3(7900));
         },
         START_SCRIPT, 255, SOUND_FAILED},
        {"wav_rate_forged", [](const std::string& f) { WithEntries(f, {"sound/pipe.mp3"}, WavWithForgedRate()); },
         START_SCRIPT, 255, SOUND_FAILED},
    };
    for (const Hole& hole : holes) {
        SCOPED_TRACE(hole.name);
        std::string folder = MakeTestFolder(std::string("hostile-") + hole.name);
        hole.prepare(folder);
        // A game stuck opening a FIFO, asleep in the kernel's wait for the
        // other end, is set free by opening that end, so a hang fails this
        // test instead of stalling the suite; a game that is only slow on a
        // busy machine is left to finish.
        std::atomic<bool> finished{false};
        std::atomic<bool> released{false};
        std::thread watchdog([&] {
            while (!finished && !released) {
                for (int pid : ChildProcesses())
                    released = released || WaitsForFifoPartner("/proc/" + std::to_string(pid));
                if (!released) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!released) return;
            for (const char* name : {"/data.bin", "/save.dat"}) {
                struct stat info;
                std::string path = folder + name;
                if (stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
                    int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
                    if (fd >= 0) std::thread([fd] { sleep(5), ::close(fd); }).detach();
                }
            }
        });
        GameRun run = RunGameScript(folder, hole.script);
        finished = true;
        watchdog.join();
        EXPECT_FALSE(released) << "the game hung until a FIFO's other end was opened";
        EXPECT_EQ(run.exitCode, hole.exitCode) << run.stderrText;
        if (hole.exitCode == 2) {
            EXPECT_NE(run.stderrText.find(hole.expected), std::string::npos) << run.stderrText;
        } else {
            EXPECT_TRUE(LogHas(run, hole.expected)) << hole.expected;
        }
        const long kb = PeakKb(run);
        EXPECT_GT(kb, 0);
        EXPECT_LT(kb, 2 * normalKb) << "a normal start-up peaks at " << normalKb << " kB";
    }
}

}  // namespace
