// The generated music and sound effects: every file is there, decodes, and
// lasts what its source says. The loops must be exact to the sample (they
// carry the encoder's delay and padding, which the decoder strips), so a
// loop joins its start without a gap.
//
// The samples are read with SDL_mixer directly, the decoder the platform's
// sound layer opens; the last test loads them the way the game does.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

struct Decoded {
    bool ok = false;
    std::vector<int16_t> left;  // the first channel, at the mixer's rate
    double seconds = 0;
};

class DataAudio : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        Uint16 format = 0;
        ASSERT_TRUE(Mix_QuerySpec(&rate_, &format, &channels_));
        ASSERT_EQ(format, AUDIO_S16SYS);
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }

    static Decoded Decode(const std::string& path) {
        Decoded result;
        Mix_Chunk* chunk = Mix_LoadWAV((std::string(TEST_BINARY_DIR "/data/data/") + path).c_str());
        if (!chunk) return result;
        const int16_t* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
        size_t frames = chunk->alen / (sizeof(int16_t) * size_t(channels_));
        result.left.resize(frames);
        for (size_t i = 0; i < frames; ++i) result.left[i] = samples[i * size_t(channels_)];
        result.seconds = double(frames) / rate_;
        result.ok = true;
        Mix_FreeChunk(chunk);
        return result;
    }

    static int rate_;
    static int channels_;
};
int DataAudio::rate_ = 0;
int DataAudio::channels_ = 0;

struct AudioCase {
    const char* path;
    double seconds;  // from the source: bars x beats / tempo, or the effect's length
};

const AudioCase AUDIO_CASES[] = {
    {"bgm/stage1.mp3", 51.2},         // 32 bars of 4/4 at 150
    {"bgm/stage2.mp3", 53.333},       // 32 bars of 6/8 at 108
    {"bgm/stage3.mp3", 55.652},       // 32 bars at 138
    {"bgm/stage4.mp3", 53.333},       // 32 bars at 144
    {"bgm/boss.mp3", 45.714},         // 32 bars at 168
    {"bgm/staffcredit.mp3", 63.164},  // 26 bars at 112, 2 at 96, then the last chord's tail
    {"bgm/title.mp3", 56.0},          // 28 bars at 120
    {"sound/jump.mp3", 0.2},         {"sound/star.mp3", 0.45},
    {"sound/statusdown.mp3", 0.6},   {"sound/itemblock.mp3", 0.3},
    {"sound/hammer.mp3", 0.32},      {"sound/pipe.mp3", 0.75},
    {"sound/select1.mp3", 0.08},     {"sound/select2.mp3", 0.25},
    {"sound/water.mp3", 0.6},        {"sound/wind.mp3", 1.7},
    {"sound/heart.mp3", 0.55},       {"sound/poison.mp3", 0.5},
    {"sound/switch.mp3", 0.18},      {"sound/switchcount.mp3", 0.06},
    {"sound/stageclear.mp3", 2.72},  // three bars of 2/4 at 150 and the tail
};

const char* const LOOPS[] = {"bgm/stage1.mp3", "bgm/stage2.mp3", "bgm/stage3.mp3",
                             "bgm/stage4.mp3", "bgm/boss.mp3",   "bgm/title.mp3"};

TEST_F(DataAudio, EveryFileDecodesToItsLengthAndIsNeitherSilentNorClipped) {
    for (const AudioCase& c : AUDIO_CASES) {
        SCOPED_TRACE(c.path);
        Decoded decoded = Decode(c.path);
        ASSERT_TRUE(decoded.ok) << Mix_GetError();
        // Without the encoder delay and padding stripped a file runs 45 ms or more long.
        EXPECT_NEAR(decoded.seconds, c.seconds, 0.01);
        int peak = 0;
        for (int16_t sample : decoded.left) peak = std::max(peak, std::abs(int(sample)));
        EXPECT_GT(peak, 32768 / 10);
        EXPECT_LT(peak, 32767);
    }
}

TEST_F(DataAudio, MusicLengthsSuitTheirUse) {
    for (const char* loop : LOOPS) {
        SCOPED_TRACE(loop);
        Decoded decoded = Decode(loop);
        ASSERT_TRUE(decoded.ok) << Mix_GetError();
        EXPECT_GE(decoded.seconds, 30.0);
        EXPECT_LE(decoded.seconds, 60.0);
    }
    // The staff roll runs about 61 s and plays its music once.
    Decoded credits = Decode("bgm/staffcredit.mp3");
    ASSERT_TRUE(credits.ok) << Mix_GetError();
    EXPECT_GE(credits.seconds, 55.0);
    EXPECT_LE(credits.seconds, 70.0);
}

TEST_F(DataAudio, LoopsJoinTheirStartWithoutAJump) {
    for (const char* loop : LOOPS) {
        SCOPED_TRACE(loop);
        Decoded decoded = Decode(loop);
        ASSERT_TRUE(decoded.ok) << Mix_GetError();
        ASSERT_GT(decoded.left.size(), 1000u);
        // The step from the last sample to the first is no bigger than the
        // steps the music takes anyway.
        std::vector<int> steps;
        for (size_t i = 1; i < decoded.left.size(); ++i) {
            steps.push_back(std::abs(decoded.left[i] - decoded.left[i - 1]));
        }
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
        int typicalLargeStep = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(decoded.left.front() - decoded.left.back()), typicalLargeStep);
    }
}

TEST_F(DataAudio, SplashSoundsFromItsFirstFrame) {
    // The game restarts the splash every frame (1/60 s) while the player
    // enters water, so only its first frame is ever heard then: that frame
    // must be about as loud as the loudest part of the sound.
    Decoded decoded = Decode("sound/water.mp3");
    ASSERT_TRUE(decoded.ok) << Mix_GetError();
    const size_t frame = size_t(DataAudio::rate_ / 60);
    ASSERT_GT(decoded.left.size(), frame);
    auto frameRms = [&](size_t begin) {
        double sumSquares = 0;
        for (size_t i = begin; i < begin + frame; ++i) sumSquares += double(decoded.left[i]) * decoded.left[i];
        return std::sqrt(sumSquares / double(frame));
    };
    double loudest = 0;
    for (size_t begin = 0; begin + frame <= decoded.left.size(); begin += frame) {
        loudest = std::max(loudest, frameRms(begin));
    }
    EXPECT_GE(frameRms(0), 0.5 * loudest);
}

// The game loads them through the archive and the platform's sound layer.
TEST(DataAudioInTheGame, EveryFileLoadsFromTheArchiveAtItsLength) {
    ASSERT_EQ(chdir(TEST_RUN_DIR), 0);
    ASSERT_TRUE(platform::test::BeginHeadless(""));
    ASSERT_TRUE(platform::SoundInit());
    std::string key, error;
    ASSERT_TRUE(archive::ReadKeyFile(TEST_KEY_FILE, &key, &error)) << error;
    SetDXArchiveExtension(L"bin");
    SetDXArchiveKeyString(std::wstring(key.begin(), key.end()).c_str());
    for (const AudioCase& c : AUDIO_CASES) {
        std::string path = std::string("data/") + c.path;
        int handle = LoadSoundMem(std::wstring(path.begin(), path.end()).c_str(), 1);
        ASSERT_GT(handle, 0) << path;
        EXPECT_NEAR(platform::test::SoundLengthMs(handle), c.seconds * 1000.0, 10.0) << path;
    }
    InitSoundMem();
    platform::SoundShutdown();
}

}  // namespace
