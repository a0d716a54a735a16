// Sound handles: decoding from the archive, voices, volume, duplicates, the log.
// The fixtures are made here: tones written as WAV, and MP3s encoded with lame.
#include <gtest/gtest.h>
#include <lame/lame.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

std::vector<int16_t> Tone(int rate, int channels, int ms) {
    size_t frames = static_cast<size_t>(rate) * ms / 1000;
    std::vector<int16_t> samples(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate));
    return samples;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::vector<uint8_t> Wav(int rate, int channels, int ms) {
    std::vector<int16_t> pcm = Tone(rate, channels, ms);
    uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, rate);
    Put32(out, rate * channels * 2);
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : pcm) Put16(out, static_cast<uint16_t>(s));
    return out;
}

// A mono MP3 with its gapless tag, so the decoder knows the exact length.
std::vector<uint8_t> Mp3(int rate, int ms) {
    std::vector<int16_t> pcm = Tone(rate, 1, ms);
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 7);
    lame_set_bWriteVbrTag(lame, 1);
    EXPECT_EQ(lame_init_params(lame), 0);
    std::vector<uint8_t> out(pcm.size() * 5 / 4 + 7200);
    int written = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(),
                                     static_cast<int>(out.size()));
    EXPECT_GE(written, 0);
    written += lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size()) - written);
    out.resize(written);
    std::vector<uint8_t> tag(4096);
    size_t tagBytes = lame_get_lametag_frame(lame, tag.data(), tag.size());
    EXPECT_LE(tagBytes, out.size());
    std::copy(tag.begin(), tag.begin() + tagBytes, out.begin());
    lame_close(lame);
    return out;
}

std::vector<uint8_t> Garbage(size_t size, uint32_t seed, std::vector<uint8_t> prefix = {}) {
    std::vector<uint8_t> out = std::move(prefix);
    while (out.size() < size) {
        seed = seed * 1664525u + 1013904223u;
        out.push_back(static_cast<uint8_t>(seed >> 24));
    }
    return out;
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> data, size_t size) {
    data.resize(std::min(size, data.size()));
    return data;
}

// A WAV header whose data chunk claims far more bytes than follow.
std::vector<uint8_t> WavClaimingHugeData() {
    std::vector<uint8_t> out = Truncated(Wav(44100, 2, 10), 40);
    Put32(out, 0x7FFFFFF0u);
    out.resize(out.size() + 64, 0);
    return out;
}

const std::vector<uint8_t>& TitleMp3() {
    static const std::vector<uint8_t> mp3 = Mp3(44100, 1000);
    return mp3;
}

// Longer than the line past which sounds stream.
const std::vector<uint8_t>& LongMp3() {
    static const std::vector<uint8_t> mp3 = Mp3(44100, 9000);
    return mp3;
}

// Silent MPEG-1 layer III frames, 48 kHz mono at 32 kbit/s: 96 bytes per 24 ms.
std::vector<uint8_t> SilentMp3(int seconds) {
    std::vector<uint8_t> mp3;
    for (int frame = 0; frame < seconds * 1000 / 24; ++frame) {
        const uint8_t header[4] = {0xFF, 0xFB, 0x14, 0xC0};
        mp3.insert(mp3.end(), header, header + 4);
        mp3.resize(mp3.size() + 92, 0);
    }
    return mp3;
}

// A WAV with a chunk of odd length (padded to even) before its data.
std::vector<uint8_t> WavWithListChunk() {
    std::vector<uint8_t> wav = Wav(22050, 1, 200);
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    wav.insert(wav.begin() + 36, list.begin(), list.end());
    return wav;
}

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Writes the fixture archive once and points the platform at it.
void UseFixtureArchive() {
    static bool written = false;
    if (written) return;
    std::vector<archive::Entry> entries = {
        {"bgm/title.mp3", TitleMp3()},
        {"sound/low.mp3", Mp3(22050, 1000)},
        {"bgm/long.mp3", LongMp3()},
        {"bgm/long22k.mp3", Mp3(22050, 9000)},
        {"bgm/longcut.mp3", Truncated(LongMp3(), LongMp3().size() / 3)},
        {"sound/half.mp3", Truncated(TitleMp3(), TitleMp3().size() / 2)},
        {"sound/long.wav", Wav(44100, 2, 5000)},
        {"sound/mono22k.wav", Wav(22050, 1, 1500)},
        {"sound/short.wav", Wav(44100, 2, 80)},
        {"sound/\xE3\x82\xB8\xE3\x83\xA3\xE3\x83\xB3\xE3\x83\x97.wav", Wav(44100, 2, 5000)},
        {"bad/empty.mp3", {}},
        {"bad/noise.mp3", Garbage(4096, 1)},
        {"bad/syncnoise.mp3", Garbage(4096, 2, {0xFF, 0xFB, 0x90, 0x64})},
        {"bad/id3only.mp3", Truncated(Garbage(64, 3, {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}), 10)},
        {"bad/cut4.mp3", Truncated(TitleMp3(), 4)},
        {"bad/cut100.mp3", Truncated(TitleMp3(), 100)},
        {"bad/longcut100.mp3", Truncated(LongMp3(), 100)},
        {"bad/cutheader.wav", Truncated(Wav(44100, 2, 100), 20)},
        {"bad/hugedata.wav", WavClaimingHugeData()},
        {"bad/riffnoise.wav", Garbage(512, 4, {'R', 'I', 'F', 'F', 0, 2, 0, 0, 'W', 'A', 'V', 'E'})},
        {"budget/29s.wav", Wav(8000, 1, 29000)},
        {"budget/31s.wav", Wav(8000, 1, 31000)},
        {"budget/list.wav", WavWithListChunk()},
        {"budget/9min.mp3", SilentMp3(9 * 60)},
        {"budget/11min.mp3", SilentMp3(11 * 60)},
    };
    std::string key, error;
    ASSERT_TRUE(archive::ReadKeyFile(TEST_KEY_FILE, &key, &error)) << error;
    std::string path = testing::TempDir() + "platform_sound_test-" + std::to_string(getpid()) + ".bin";
    ASSERT_TRUE(archive::Write(path, entries, key, &error)) << error;
    platform::test::SetArchivePath(path);
    SetDXArchiveExtension(L"bin");
    SetDXArchiveKeyString(Widen(key).c_str());
    written = true;
}

std::vector<int> SoundingChannels() {
    std::vector<int> sounding;
    for (int i = 0; i < Mix_AllocateChannels(-1); ++i)
        if (Mix_Playing(i)) sounding.push_back(i);
    return sounding;
}

// Channels whose chunk ended or was cut off, in order: a restart of a sounding
// voice ends it first.
std::mutex finishedMutex;
std::vector<int> finishedChannels;
void OnChannelFinished(int channel) {
    std::lock_guard<std::mutex> lock(finishedMutex);
    finishedChannels.push_back(channel);
}
std::vector<int> Finished() {
    std::lock_guard<std::mutex> lock(finishedMutex);
    return finishedChannels;
}

std::vector<std::string> logLines;

class Sound : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        UseFixtureArchive();
        ASSERT_TRUE(platform::SoundInit());
        Mix_ChannelFinished(OnChannelFinished);
        platform::test::SetLogSink([](const std::string& line) { logLines.push_back(line); });
    }
    static void TearDownTestSuite() {
        platform::test::SetLogSink(nullptr);
        platform::SoundShutdown();
    }
    void SetUp() override {
        std::lock_guard<std::mutex> lock(finishedMutex);
        finishedChannels.clear();
        logLines.clear();
    }
    void TearDown() override { InitSoundMem(); }

    // Plays and returns the channel that started sounding for it.
    static int PlayOnNewChannel(int handle, int type = DX_PLAYTYPE_BACK) {
        std::vector<int> before = SoundingChannels();
        EXPECT_EQ(PlaySoundMem(handle, type, TRUE), 0);
        for (int channel : SoundingChannels())
            if (std::find(before.begin(), before.end(), channel) == before.end()) return channel;
        ADD_FAILURE() << "no new channel sounds";
        return -1;
    }
};

TEST_F(Sound, DecodedLengthFollowsTheSource) {
    struct Case {
        const wchar_t* path;
        int ms;
        int tolerance;
    };
    const Case cases[] = {
        {L"data/bgm/title.mp3", 1000, 30},    {L"data/sound/low.mp3", 1000, 30},  // 22050 Hz, resampled on decoding
        {L"data/sound/mono22k.wav", 1500, 1}, {L"data/sound/long.wav", 5000, 1}, {L"DATA\\Sound\\Short.WAV", 80, 1},
    };
    for (const Case& c : cases) {
        int handle = LoadSoundMem(c.path, 1);
        ASSERT_GT(handle, 0) << c.path;
        EXPECT_EQ(platform::SoundAsyncState(handle), 0) << c.path;
        EXPECT_NEAR(platform::test::SoundLengthMs(handle), c.ms, c.tolerance) << c.path;
    }
}

// The mixer's own clock: the frames it has mixed, counted in its post-mix
// callback, and the loudest sample of a window of them. The tests wait on it
// and not on the wall clock, so a busy machine makes them slower, never
// different.
std::atomic<int64_t> framesToSkip{0};
std::atomic<int64_t> framesToMeasure{0};
std::atomic<int> mixedPeak{0};
void MeasurePeak(void*, Uint8* stream, int len) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    const int64_t frames = len / 2 / std::max(channels, 1);
    if (framesToSkip > 0) {
        framesToSkip -= frames;
        return;
    }
    if (framesToMeasure <= 0) return;
    const int16_t* samples = reinterpret_cast<const int16_t*>(stream);
    int peak = mixedPeak.load();
    for (int i = 0; i < len / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    mixedPeak = peak;
    framesToMeasure -= frames;
}
int64_t MixedFrames(int ms) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    return static_cast<int64_t>(ms) * frequency / 1000;
}
// The peak of what the mixer puts out in its next `ms` of sound, after
// `skipMs` more of it (what it may have readied before the call).
int PeakOver(int ms, int skipMs = 60) {
    mixedPeak = 0;
    framesToSkip = MixedFrames(skipMs);
    framesToMeasure = MixedFrames(ms);
    Mix_SetPostMix(MeasurePeak, nullptr);
    // Only a mixer that has stopped for good takes this long.
    for (int waited = 0; framesToMeasure > 0 && waited < 120000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_LE(framesToMeasure, 0) << "the mixer stopped mixing";
    Mix_SetPostMix(nullptr, nullptr);
    return mixedPeak.load();
}
// Returns once the mixer has mixed `ms` of sound more.
void WaitForMixed(int ms) { PeakOver(ms, 0); }

TEST_F(Sound, LongSoundsStreamAndGiveWhatDecodingWholeGives) {
    struct Case {
        const wchar_t* path;
        bool streams;
        int ms;
        int joinTolerance;
    };
    const Case cases[] = {
        {L"data/bgm/long.mp3", true, 9000, 0},
        {L"data/bgm/long22k.mp3", true, 9000, 150},  // resampled while it plays
        {L"data/bgm/longcut.mp3", true, 3000, 0},    // a third of the file: what is there
        {L"data/bgm/title.mp3", false, 1000, 0},
        {L"data/sound/long.wav", false, 5000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path);
        platform::test::SetStreamFromMs(2000);
        int played = LoadSoundMem(c.path, 1);
        ASSERT_GT(played, 0);
        EXPECT_EQ(platform::test::SoundStreams(played), c.streams);
        EXPECT_EQ(platform::test::SoundStreamsFromArchive(played), c.streams);
        EXPECT_NEAR(platform::test::SoundLengthMs(played), c.ms, 40);

        // The same file decoded whole: the streamed voice must give the same
        // samples, run on from its last sample into its first when looping,
        // and fall silent after its end when not.
        platform::test::SetStreamFromMs(1000000);
        int whole = LoadSoundMem(c.path, 1);
        platform::test::SetStreamFromMs(-1);
        ASSERT_GT(whole, 0);
        ASSERT_FALSE(platform::test::SoundStreams(whole));
        const size_t frames = static_cast<size_t>(platform::test::SoundLengthMs(whole)) * 44100 / 1000;
        std::vector<int16_t> want = platform::test::SoundSamples(whole, true, frames * 5 / 2);
        std::vector<int16_t> looped = platform::test::SoundSamples(played, true, frames * 5 / 2);
        ASSERT_EQ(looped.size(), want.size());
        int worst = 0;
        for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(looped[i] - want[i]));
        // A gap or a lost sample at a join shifts the tone by far more than
        // this; a resampled stream runs on through its joins, where the whole
        // sound was resampled end and start apart, so they differ a little there.
        EXPECT_LE(worst, c.joinTolerance);

        std::vector<int16_t> single = platform::test::SoundSamples(played, false, frames + 4410);
        std::vector<int16_t> wantSingle = platform::test::SoundSamples(whole, false, frames + 4410);
        ASSERT_EQ(single.size(), wantSingle.size());
        size_t lastSounding = 0;
        for (size_t i = 0; i < single.size(); ++i)
            if (single[i] != 0) lastSounding = i;
        // `frames` is short by what the whole milliseconds leave out.
        EXPECT_LE(lastSounding, (frames + 45) * 2);
        EXPECT_GT(lastSounding, frames * 2 * 9 / 10);
    }
}

TEST_F(Sound, StreamedVoicesSoundTogetherAtTheirVolumeAndEnd) {
    int stage = LoadSoundMem(L"data/bgm/long.mp3", 1);
    int boss = LoadSoundMem(L"data/bgm/long22k.mp3", 1);
    ASSERT_TRUE(platform::test::SoundStreams(stage));
    ASSERT_TRUE(platform::test::SoundStreams(boss));
    int stageChannel = PlayOnNewChannel(stage, DX_PLAYTYPE_LOOP);
    int bossChannel = PlayOnNewChannel(boss, DX_PLAYTYPE_LOOP);
    EXPECT_EQ(SoundingChannels().size(), 2u);
    // The tone peaks near 8000 in each; together they can add up.
    EXPECT_GT(PeakOver(150), 6000);

    ChangeVolumeSoundMem(0, stage);
    ChangeVolumeSoundMem(0, boss);
    EXPECT_LT(PeakOver(150), 100);
    ChangeVolumeSoundMem(255, boss);
    EXPECT_GT(PeakOver(150), 6000);

    // A restart cuts the sounding voice off once and goes on from the start.
    EXPECT_EQ(PlaySoundMem(boss, DX_PLAYTYPE_LOOP, TRUE), 0);
    EXPECT_EQ(Finished(), std::vector<int>{bossChannel});
    StopSoundMem(stage);
    StopSoundMem(boss);
    EXPECT_TRUE(SoundingChannels().empty());
    EXPECT_EQ(Finished(), (std::vector<int>{bossChannel, stageChannel, bossChannel}));
    EXPECT_LT(PeakOver(100), 100);

    // Played once, a streamed sound ends by itself and its channel is free.
    platform::test::SetStreamFromMs(100);
    int shortStream = LoadSoundMem(L"data/bgm/title.mp3", 1);
    platform::test::SetStreamFromMs(-1);
    ASSERT_TRUE(platform::test::SoundStreams(shortStream));
    int channel = PlayOnNewChannel(shortStream, DX_PLAYTYPE_BACK);
    WaitForMixed(platform::test::SoundLengthMs(shortStream) + 200);
    EXPECT_FALSE(Mix_Playing(channel));
    EXPECT_EQ(Finished().back(), channel);
}

// A long track reads the archive as it plays: an archive cut short under it
// ends the track, even a looping one, after what was still there.
TEST_F(Sound, ArchiveCutUnderAStreamingTrackEndsIt) {
    std::string key, error;
    ASSERT_TRUE(archive::ReadKeyFile(TEST_KEY_FILE, &key, &error)) << error;
    const std::string path = testing::TempDir() + "platform_sound_test-cut-" + std::to_string(getpid()) + ".bin";
    ASSERT_TRUE(archive::Write(path, {{"bgm/long.mp3", LongMp3()}}, key, &error)) << error;
    platform::test::SetArchivePath(path);
    platform::test::SetStreamFromMs(2000);
    int track = LoadSoundMem(L"data/bgm/long.mp3", 1);
    platform::test::SetStreamFromMs(-1);
    ASSERT_GT(track, 0);
    ASSERT_TRUE(platform::test::SoundStreamsFromArchive(track));
    const int channel = PlayOnNewChannel(track, DX_PLAYTYPE_LOOP);
    WaitForMixed(500);
    // Cut in place, so the archive the track holds sees it; the entry's
    // bytes sit between the header and the directory, so about half of the
    // 9 s track is left.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(std::filesystem::file_size(path) / 2)), 0);
    for (int waited = 0; Mix_Playing(channel) && waited < 20; ++waited) WaitForMixed(500);
    EXPECT_FALSE(Mix_Playing(channel));
    EXPECT_EQ(Finished().back(), channel);
    // Played again, it gives nothing from a file it can no longer read.
    PlaySoundMem(track, DX_PLAYTYPE_LOOP, TRUE);
    WaitForMixed(200);
    EXPECT_TRUE(SoundingChannels().empty());
    InitSoundMem();
    std::filesystem::remove(path);
    platform::test::SetArchivePath(testing::TempDir() + "platform_sound_test-" + std::to_string(getpid()) + ".bin");
}

TEST_F(Sound, BadDataFailsOnlyItsOwnHandle) {
    const wchar_t* bad[] = {
        L"data/bad/empty.mp3",     L"data/bad/noise.mp3",   L"data/bad/syncnoise.mp3",  L"data/bad/id3only.mp3",
        L"data/bad/cut4.mp3",      L"data/bad/cut100.mp3",  L"data/bad/longcut100.mp3", L"data/bad/cutheader.wav",
        L"data/bad/riffnoise.wav", L"data/bad/missing.mp3", L"data/sound/long.wav/x",   L"",
    };
    for (const wchar_t* path : bad) EXPECT_EQ(LoadSoundMem(path, 3), -1) << path;
    EXPECT_EQ(LoadSoundMem(nullptr, 3), -1);

    // A stream cut short keeps what decodes, never more than what is there.
    struct Cut {
        const wchar_t* path;
        int maxMs;
    };
    const Cut cuts[] = {{L"data/sound/half.mp3", 600}, {L"data/bad/hugedata.wav", 1}};
    for (const Cut& cut : cuts) {
        int handle = LoadSoundMem(cut.path, 1);
        if (handle != -1) {
            EXPECT_LE(platform::test::SoundLengthMs(handle), cut.maxMs) << cut.path;
        }
    }

    int good = LoadSoundMem(L"data/bgm/title.mp3", 1);
    ASSERT_GT(good, 0);
    EXPECT_EQ(PlaySoundMem(good, DX_PLAYTYPE_LOOP, TRUE), 0);
    EXPECT_EQ(SoundingChannels().size(), 1u);
}

TEST_F(Sound, SoundsBeyondWhatTheGameNeedsFailToLoad) {
    // Decoded whole, a sound may last 30 s; streamed, ten minutes. A WAV
    // whose data chunk declares more than the file holds is broken.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"data/budget/29s.wav", true},    {L"data/budget/31s.wav", false}, {L"data/budget/list.wav", true},
        {L"data/bad/hugedata.wav", false}, {L"data/budget/9min.mp3", true}, {L"data/budget/11min.mp3", false},
    };
    for (const auto& [path, loads] : cases) {
        std::string narrow(path, path + std::wcslen(path));
        int handle = LoadSoundMem(path, 1);
        EXPECT_EQ(handle > 0, loads) << narrow;
        if (handle > 0 && std::wcsstr(path, L".wav")) {
            EXPECT_GT(platform::test::SoundLengthMs(handle), 150) << narrow;
        }
    }
}

TEST_F(Sound, InvalidHandlesAreIgnoredEverywhere) {
    int stale = LoadSoundMem(L"data/sound/long.wav", 1);
    ASSERT_GT(stale, 0);
    InitSoundMem();
    // The slot is taken again; the old handle must not reach the new sound.
    int fresh = LoadSoundMem(L"data/sound/long.wav", 1);
    ASSERT_GT(fresh, 0);
    ASSERT_NE(fresh, stale);
    logLines.clear();

    const int handles[] = {
        0,
        -1,
        1,
        stale,
        platform::MakeHandle(platform::HANDLE_GRAPH, platform::HandleGeneration(fresh), platform::HandleSlot(fresh)),
        platform::MakeHandle(platform::HANDLE_SOUND, 7, 999),
    };
    for (int handle : handles) {
        EXPECT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_LOOP, TRUE), -1) << handle;
        EXPECT_EQ(StopSoundMem(handle), -1) << handle;
        EXPECT_EQ(ChangeVolumeSoundMem(100, handle), -1) << handle;
        EXPECT_EQ(DuplicateSoundMem(handle), -1) << handle;
        EXPECT_EQ(platform::SoundAsyncState(handle), -1) << handle;
        EXPECT_EQ(platform::test::SoundLengthMs(handle), -1) << handle;
    }
    EXPECT_TRUE(SoundingChannels().empty());
    EXPECT_TRUE(logLines.empty());
}

TEST_F(Sound, SingleVoiceRestartsWhileSounding) {
    for (int type : {DX_PLAYTYPE_BACK, DX_PLAYTYPE_LOOP}) {
        int handle = LoadSoundMem(L"data/sound/long.wav", 1);
        int channel = PlayOnNewChannel(handle, type);
        EXPECT_EQ(PlaySoundMem(handle, type, TRUE), 0);
        // Cut off and started again on its own channel, not doubled.
        EXPECT_EQ(SoundingChannels(), std::vector<int>{channel});
        EXPECT_EQ(Finished(), std::vector<int>{channel});
        InitSoundMem();
        std::lock_guard<std::mutex> lock(finishedMutex);
        finishedChannels.clear();
    }
}

TEST_F(Sound, VoicesOverlapAndABusyHandleRestartsItsOldest) {
    int handle = LoadSoundMem(L"data/sound/long.wav", 3);
    int first = PlayOnNewChannel(handle);
    int second = PlayOnNewChannel(handle);
    int third = PlayOnNewChannel(handle);
    EXPECT_EQ(SoundingChannels().size(), 3u);
    EXPECT_TRUE(Finished().empty());

    EXPECT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_BACK, TRUE), 0);
    EXPECT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_BACK, TRUE), 0);
    EXPECT_EQ(Finished(), (std::vector<int>{first, second}));
    EXPECT_EQ(SoundingChannels().size(), 3u);

    StopSoundMem(handle);
    EXPECT_TRUE(SoundingChannels().empty());
    EXPECT_FALSE(Mix_Playing(third));
    EXPECT_EQ(Finished().size(), 5u);
}

TEST_F(Sound, HandlesSoundTogetherLoopsRepeatAndBackEnds) {
    int titleMusic = LoadSoundMem(L"data/bgm/title.mp3", 1);
    int bossMusic = LoadSoundMem(L"data/sound/long.wav", 1);
    int shortLoop = LoadSoundMem(L"data/sound/short.wav", 1);
    int shortOnce = DuplicateSoundMem(shortLoop);
    PlayOnNewChannel(titleMusic, DX_PLAYTYPE_LOOP);
    PlayOnNewChannel(bossMusic, DX_PLAYTYPE_LOOP);
    int loopChannel = PlayOnNewChannel(shortLoop, DX_PLAYTYPE_LOOP);
    int onceChannel = PlayOnNewChannel(shortOnce, DX_PLAYTYPE_BACK);
    EXPECT_EQ(SoundingChannels().size(), 4u);

    // 80 ms of sound, and a good deal more mixed since.
    WaitForMixed(300);
    EXPECT_FALSE(Mix_Playing(onceChannel));
    EXPECT_TRUE(Mix_Playing(loopChannel));
    EXPECT_EQ(SoundingChannels().size(), 3u);
}

TEST_F(Sound, VolumeReachesSoundingVoicesAndPersists) {
    struct Case {
        int volume;
        int mixerVolume;
    };
    const Case cases[] = {{255, 128}, {160, 80}, {1, 1}, {0, 0}, {300, 128}, {-5, 0}};
    int handle = LoadSoundMem(L"data/sound/long.wav", 3);
    int untouched = LoadSoundMem(L"data/sound/long.wav", 1);
    int sounding = PlayOnNewChannel(handle);
    for (const Case& c : cases) {
        EXPECT_EQ(ChangeVolumeSoundMem(c.volume, handle), 0);
        EXPECT_EQ(Mix_Volume(sounding, -1), c.mixerVolume) << c.volume;
    }
    ChangeVolumeSoundMem(160, handle);
    StopSoundMem(handle);
    EXPECT_EQ(Mix_Volume(PlayOnNewChannel(handle), -1), 80);
    EXPECT_EQ(Mix_Volume(PlayOnNewChannel(handle), -1), 80);
    EXPECT_EQ(Mix_Volume(PlayOnNewChannel(untouched), -1), 128);
}

TEST_F(Sound, DuplicateIsIndependentOfItsSource) {
    int source = LoadSoundMem(L"data/sound/long.wav", 3);
    ChangeVolumeSoundMem(160, source);
    int copy = DuplicateSoundMem(source);
    ASSERT_GT(copy, 0);
    EXPECT_NE(copy, source);
    EXPECT_EQ(platform::test::SoundLengthMs(copy), 5000);
    ChangeVolumeSoundMem(40, copy);

    int sourceChannel = PlayOnNewChannel(source);
    int copyChannel = PlayOnNewChannel(copy);
    EXPECT_EQ(Mix_Volume(sourceChannel, -1), 80);
    EXPECT_EQ(Mix_Volume(copyChannel, -1), 20);

    // The copy has voices of its own: three plays of it leave the source alone.
    PlayOnNewChannel(copy);
    PlayOnNewChannel(copy);
    EXPECT_EQ(PlaySoundMem(copy, DX_PLAYTYPE_BACK, TRUE), 0);
    EXPECT_TRUE(Mix_Playing(sourceChannel));
    EXPECT_EQ(Finished(), std::vector<int>{copyChannel});

    StopSoundMem(source);
    EXPECT_FALSE(Mix_Playing(sourceChannel));
    EXPECT_EQ(SoundingChannels().size(), 3u);

    // A copy of a copy shares the same decoded sound; a failed source has nothing to share.
    int copyOfCopy = DuplicateSoundMem(copy);
    EXPECT_EQ(platform::test::SoundLengthMs(copyOfCopy), 5000);
    EXPECT_EQ(DuplicateSoundMem(LoadSoundMem(L"data/bad/noise.mp3", 3)), -1);
}

TEST_F(Sound, LogsPlayStopAndVolumeWithTheLoadedPath) {
    int music = LoadSoundMem(L"data/bgm/title.mp3", 1);
    int jump = LoadSoundMem(L"data/sound/\u30B8\u30E3\u30F3\u30D7.wav", 3);
    int copy = DuplicateSoundMem(jump);
    int failed = LoadSoundMem(L"data/bad/noise.mp3", 1);
    PlaySoundMem(music, DX_PLAYTYPE_LOOP, TRUE);
    ChangeVolumeSoundMem(160, music);
    ChangeVolumeSoundMem(300, music);
    StopSoundMem(music);
    StopSoundMem(music);  // silent by now: still one line
    PlaySoundMem(copy, DX_PLAYTYPE_BACK, TRUE);
    PlaySoundMem(failed, DX_PLAYTYPE_BACK, TRUE);
    StopSoundMem(failed);
    StopSoundMem(0);
    InitSoundMem();
    PlaySoundMem(music, DX_PLAYTYPE_BACK, TRUE);
    const std::vector<std::string> expected = {
        "play data/bgm/title.mp3 loop",  "volume data/bgm/title.mp3 160",
        "volume data/bgm/title.mp3 255", "stop data/bgm/title.mp3",
        "stop data/bgm/title.mp3",       "play data/sound/\xE3\x82\xB8\xE3\x83\xA3\xE3\x83\xB3\xE3\x83\x97.wav back",
    };
    EXPECT_EQ(logLines, expected);
}

TEST_F(Sound, AsyncLoadsReturnAtOnceAndAnyUseWaits) {
    SetUseASyncLoadFlag(TRUE);
    int music = LoadSoundMem(L"data/bgm/title.mp3", 1);
    int effect = LoadSoundMem(L"data/sound/long.wav", 3);
    int corrupt = LoadSoundMem(L"data/bad/noise.mp3", 3);
    int missing = LoadSoundMem(L"data/bad/missing.mp3", 3);
    SetUseASyncLoadFlag(FALSE);
    for (int handle : {music, effect, corrupt, missing}) EXPECT_GT(handle, 0);
    for (int handle : {music, effect}) EXPECT_NE(platform::SoundAsyncState(handle), -1);
    for (int handle : {corrupt, missing}) EXPECT_NE(platform::SoundAsyncState(handle), 0);
    // Each of these waits for its handle, as start-up does after a close while loading.
    int copy = DuplicateSoundMem(effect);
    EXPECT_GT(copy, 0);
    EXPECT_EQ(ChangeVolumeSoundMem(160, music), 0);
    EXPECT_EQ(PlaySoundMem(music, DX_PLAYTYPE_LOOP, TRUE), 0);
    EXPECT_EQ(StopSoundMem(corrupt), -1);
    EXPECT_EQ(PlaySoundMem(missing, DX_PLAYTYPE_BACK, TRUE), -1);
    EXPECT_EQ(platform::SoundAsyncState(music), 0);
    EXPECT_EQ(platform::SoundAsyncState(copy), 0);
    EXPECT_EQ(platform::SoundAsyncState(corrupt), -1);
    EXPECT_EQ(platform::SoundAsyncState(missing), -1);
    EXPECT_NEAR(platform::test::SoundLengthMs(music), 1000, 30);

    // Many MP3s decoding side by side on the workers each come out whole.
    SetUseASyncLoadFlag(TRUE);
    std::vector<int> decoded;
    for (int i = 0; i < 12; ++i)
        decoded.push_back(LoadSoundMem(i % 2 ? L"data/bgm/title.mp3" : L"data/sound/low.mp3", 1));
    SetUseASyncLoadFlag(FALSE);
    for (int handle : decoded) EXPECT_NEAR(platform::test::SoundLengthMs(handle), 1000, 30);

    // Releasing everything while loads are still queued neither crashes nor hangs.
    SetUseASyncLoadFlag(TRUE);
    std::vector<int> pending;
    for (int i = 0; i < 8; ++i) pending.push_back(LoadSoundMem(L"data/sound/long.wav", 3));
    SetUseASyncLoadFlag(FALSE);
    InitSoundMem();
    for (int handle : pending) EXPECT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_BACK, TRUE), -1);
    EXPECT_TRUE(SoundingChannels().empty());
}

TEST(SoundDevice, NoDeviceFallsBackToSilentPlayAndShutdownIsSafe) {
    UseFixtureArchive();
    platform::SoundShutdown();  // never opened
    // A driver that cannot start stands for a machine without a sound device.
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    EXPECT_TRUE(platform::SoundInit());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(SDL_GetCurrentAudioDriver(), nullptr);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");

    // More voices than the mixer's initial channels, all sounding at once.
    std::vector<int> handles;
    for (int i = 0; i < 30; ++i) handles.push_back(LoadSoundMem(L"data/sound/short.wav", 3));
    for (int handle : handles)
        for (int voice = 0; voice < 3; ++voice) EXPECT_EQ(PlaySoundMem(handle, DX_PLAYTYPE_LOOP, TRUE), 0);
    EXPECT_EQ(SoundingChannels().size(), 90u);

    platform::SoundShutdown();
    platform::SoundShutdown();
    EXPECT_EQ(PlaySoundMem(handles[0], DX_PLAYTYPE_BACK, TRUE), -1);
    EXPECT_TRUE(platform::SoundInit());
    int again = LoadSoundMem(L"data/bgm/title.mp3", 1);
    EXPECT_EQ(PlaySoundMem(again, DX_PLAYTYPE_BACK, TRUE), 0);
    platform::SoundShutdown();
}

TEST(SoundDevice, WithoutAnyDeviceTheDummyDriverStartsAtOnceWithOneLineOfOurOwn) {
    // Nothing to play on: no sound server socket, and (checked) no device node.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error))
        if (entry.path().filename().string().rfind("pcmC", 0) == 0) GTEST_SKIP() << "this machine has a sound card";
    if (std::filesystem::exists("/dev/dsp") || std::filesystem::exists("/run/pulse/native"))
        GTEST_SKIP() << "this machine has a sound device";
    std::string runtime = testing::TempDir() + "platform_sound_test-runtime-" + std::to_string(getpid());
    std::filesystem::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("PULSE_SERVER");
    unsetenv("SDL_AUDIODRIVER");
    platform::SoundShutdown();

    testing::internal::CaptureStderr();
    EXPECT_TRUE(platform::SoundInit());
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Where every real driver would fail, and ALSA would say so at length
    // first, the game starts the dummy driver once and says so once.
    EXPECT_EQ(said, "sound: no sound device; the game plays silently\n");
    ASSERT_NE(SDL_GetCurrentAudioDriver(), nullptr);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    platform::SoundShutdown();
}

// Last in the file: headless mode stays on for the rest of the process.
TEST(SoundDevice, HeadlessRunsUseTheDummyDriverWhateverTheEnvironmentSays) {
    UseFixtureArchive();
    ASSERT_TRUE(platform::test::BeginHeadless(""));
    // The disk driver always opens, so only headless mode keeps it out.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    EXPECT_TRUE(platform::SoundInit());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(SDL_GetCurrentAudioDriver(), nullptr);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    int music = LoadSoundMem(L"data/bgm/title.mp3", 1);
    EXPECT_EQ(PlaySoundMem(music, DX_PLAYTYPE_LOOP, TRUE), 0);
    EXPECT_EQ(SoundingChannels().size(), 1u);
    platform::SoundShutdown();
}

}  // namespace
