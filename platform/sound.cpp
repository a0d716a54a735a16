// Sound handles on SDL2_mixer.
//
// Every sound is decoded whole into a Mix_Chunk and every handle owns one mixer
// channel per voice, so any number of handles (music included) sound at once
// and a handle's volume lives on its own channels: duplicates share the chunk
// and must not share a volume. Mix_Music is never used, since it is a single
// stream.
//
// The table is touched by the main thread only. A load's worker sees nothing
// but its own LoadResult, which it fills under that result's mutex; the main
// thread takes the chunk over once the async layer says the job has run.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <mpg123.h>

#include "internal.h"
#include "platform.h"

namespace platform {
namespace {

constexpr int kSampleRate = 44100;
constexpr int kBufferSamples = 1024;
constexpr int kInitialChannels = 64;
// More copies than this of one sound at once would be noise, not a voice count.
constexpr int kMaxVoices = 16;
constexpr int kMaxSlots = 0x10000;  // what the slot field of a handle holds
constexpr int kFullVolume = 255;

// Decoded samples in the opened format, shared by a handle and its duplicates.
struct DecodedSound {
    Mix_Chunk* chunk = nullptr;
    explicit DecodedSound(Mix_Chunk* c) : chunk(c) {}
    ~DecodedSound() {
        if (chunk) Mix_FreeChunk(chunk);
    }
    DecodedSound(const DecodedSound&) = delete;
    DecodedSound& operator=(const DecodedSound&) = delete;
};

struct LoadResult {
    std::mutex mutex;
    std::shared_ptr<DecodedSound> sound;
};

struct SoundSlot {
    bool used = false;
    int generation = 0;
    std::string pathUtf8;
    // While loading: the job and where its worker leaves the decoded sound.
    int job = 0;
    std::shared_ptr<LoadResult> pending;
    std::shared_ptr<DecodedSound> sound;  // null once a load has failed
    std::vector<int> channels;           // one mixer channel per voice
    std::vector<uint64_t> startedAt;     // play order of each voice, 0 never played
    int volume = kFullVolume;
};

std::vector<SoundSlot> slots;
// Read by the load workers too.
std::atomic<bool> audioOpen{false};
bool audioSubsystemOurs = false;
int openedFrequency = kSampleRate;
int openedBytesPerFrame = 4;
int mixerChannels = 0;
// Channel numbers handed to handles so far; released ones wait in freeChannels.
int channelsHanded = 0;
std::vector<int> freeChannels;
uint64_t playSerial = 0;

int MixerVolume(int volume) { return (volume * MIX_MAX_VOLUME + kFullVolume / 2) / kFullVolume; }

void EnsureMixerChannels(int needed) {
    if (!audioOpen || needed <= mixerChannels) return;
    Mix_AllocateChannels(std::max({needed, mixerChannels * 2, kInitialChannels}));
    mixerChannels = Mix_AllocateChannels(-1);
}

std::vector<int> TakeChannels(int count) {
    std::vector<int> taken;
    while (static_cast<int>(taken.size()) < count) {
        if (!freeChannels.empty()) {
            taken.push_back(freeChannels.back());
            freeChannels.pop_back();
        } else {
            taken.push_back(channelsHanded++);
        }
    }
    EnsureMixerChannels(channelsHanded);
    return taken;
}

// Returns a free slot index, or -1 when every slot a handle can name is taken.
int AllocateSlot() {
    for (size_t i = 0; i < slots.size(); ++i)
        if (!slots[i].used) return static_cast<int>(i);
    if (static_cast<int>(slots.size()) >= kMaxSlots) return -1;
    slots.emplace_back();
    return static_cast<int>(slots.size()) - 1;
}

int MakeSlotHandle(int index, int voices, const std::string& pathUtf8) {
    SoundSlot& slot = slots[index];
    slot.used = true;
    slot.generation = (slot.generation + 1) & 0x3FF;
    slot.pathUtf8 = pathUtf8;
    slot.job = 0;
    slot.pending.reset();
    slot.sound.reset();
    slot.channels = TakeChannels(voices);
    slot.startedAt.assign(voices, 0);
    slot.volume = kFullVolume;
    return MakeHandle(HANDLE_SOUND, slot.generation, index);
}

SoundSlot* FindSlot(int handle) {
    if (HandleKindOf(handle) != HANDLE_SOUND) return nullptr;
    int index = HandleSlot(handle);
    if (index >= static_cast<int>(slots.size())) return nullptr;
    SoundSlot& slot = slots[index];
    if (!slot.used || slot.generation != HandleGeneration(handle)) return nullptr;
    return &slot;
}

// Takes over what the worker left; only once the job is known to have run.
void FinishLoad(SoundSlot& slot) {
    if (!slot.pending) return;
    std::shared_ptr<LoadResult> result = std::move(slot.pending);
    slot.job = 0;
    std::lock_guard<std::mutex> lock(result->mutex);
    slot.sound = std::move(result->sound);
}

// The slot of a handle whose sound is ready, waiting for it if it still loads;
// null for invalid and failed handles.
SoundSlot* ReadySlot(int handle) {
    SoundSlot* slot = FindSlot(handle);
    if (!slot) return nullptr;
    if (slot->pending) {
        AsyncWait(slot->job);
        FinishLoad(*slot);
    }
    return slot->sound ? slot : nullptr;
}

void HaltVoices(const SoundSlot& slot) {
    if (!audioOpen) return;
    for (int channel : slot.channels) Mix_HaltChannel(channel);
}

void ReleaseSlot(SoundSlot& slot) {
    // A worker may still be decoding into this slot's result; let it finish so
    // no decode outlives the audio device.
    if (slot.pending) {
        AsyncWait(slot.job);
        FinishLoad(slot);
    }
    HaltVoices(slot);
    freeChannels.insert(freeChannels.end(), slot.channels.begin(), slot.channels.end());
    slot.used = false;
    slot.pathUtf8.clear();
    slot.sound.reset();
    slot.channels.clear();
    slot.startedAt.clear();
}

void ReleaseAll() {
    for (SoundSlot& slot : slots)
        if (slot.used) ReleaseSlot(slot);
    freeChannels.clear();
    channelsHanded = 0;
}

bool LooksLikeMp3(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') return true;
    return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

// Decodes an MP3 with a handle of its own, so the loading workers decode side
// by side (the mixer's own loader does one file at a time), then converts it to
// the opened format. Null when the stream does not decode.
Mix_Chunk* DecodeMp3(const std::vector<uint8_t>& bytes) {
    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    if (!decoder) return nullptr;
    std::vector<int16_t> samples;
    long rate = 0;
    int channels = 0, encoding = 0;
    bool ok = mpg123_param(decoder, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0) == MPG123_OK &&
              mpg123_format_none(decoder) == MPG123_OK &&
              mpg123_format(decoder, 44100, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK &&
              mpg123_format(decoder, 22050, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK &&
              mpg123_format(decoder, 48000, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK &&
              mpg123_open_feed(decoder) == MPG123_OK &&
              mpg123_feed(decoder, bytes.data(), bytes.size()) == MPG123_OK;
    // Five minutes of stereo at most: a file cannot make the loader allocate without bound.
    constexpr size_t kMaxSamples = 5 * 60 * 48000 * 2;
    unsigned char buffer[16384];
    while (ok) {
        size_t done = 0;
        int result = mpg123_read(decoder, buffer, sizeof(buffer), &done);
        const int16_t* decoded = reinterpret_cast<const int16_t*>(buffer);
        samples.insert(samples.end(), decoded, decoded + done / sizeof(int16_t));
        if (samples.size() > kMaxSamples) ok = false;
        if (result == MPG123_NEW_FORMAT) {
            ok = mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK && rate > 0 &&
                 (channels == 1 || channels == 2);
        } else if (result == MPG123_NEED_MORE || result == MPG123_DONE) {
            break;
        } else if (result != MPG123_OK) {
            ok = false;
        }
    }
    mpg123_delete(decoder);
    if (!ok || samples.empty() || rate == 0) return nullptr;

    int frequency = kSampleRate, mixChannels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&frequency, &format, &mixChannels);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate), format,
                          static_cast<Uint8>(mixChannels), frequency) < 0) {
        return nullptr;
    }
    size_t inBytes = samples.size() * sizeof(int16_t);
    if (inBytes > static_cast<size_t>(INT32_MAX) / static_cast<size_t>(cvt.len_mult + 1)) return nullptr;
    cvt.len = static_cast<int>(inBytes);
    cvt.buf = static_cast<Uint8*>(SDL_malloc(inBytes * static_cast<size_t>(cvt.len_mult)));
    if (!cvt.buf) return nullptr;
    std::memcpy(cvt.buf, samples.data(), inBytes);
    if (SDL_ConvertAudio(&cvt) < 0 || cvt.len_cvt <= 0) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    Mix_Chunk* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!chunk) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    chunk->allocated = 1;  // Mix_FreeChunk frees the samples too
    chunk->abuf = cvt.buf;
    chunk->alen = static_cast<Uint32>(cvt.len_cvt);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

// Runs on a worker while async loading is on.
std::shared_ptr<DecodedSound> ReadAndDecode(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    if (!ArchiveReadFile(path, bytes) || bytes.empty()) return nullptr;
    // Without any audio the sound cannot be decoded; it loads silent rather
    // than failing the game.
    if (!audioOpen) return std::make_shared<DecodedSound>(nullptr);
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    Mix_Chunk* chunk = nullptr;
    if (LooksLikeMp3(bytes)) {
        chunk = DecodeMp3(bytes);
    } else {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (!rw) return nullptr;
        // Closed here: some of the mixer's failure paths forget to free it.
        chunk = Mix_LoadWAV_RW(rw, 0);
        SDL_RWclose(rw);
    }
    if (!chunk) return nullptr;
    // A stream that decodes to nothing is as broken as one that does not decode.
    if (chunk->alen == 0) {
        Mix_FreeChunk(chunk);
        return nullptr;
    }
    return std::make_shared<DecodedSound>(chunk);
}

bool DriverIsDummy() {
    const char* current = SDL_GetCurrentAudioDriver();
    return current && SDL_strcmp(current, "dummy") == 0;
}

// Starts SDL's audio with the driver it picks, or with the dummy driver, which
// also takes over from a driver that someone else started.
bool StartAudioDriver(bool dummy) {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        // Above SDL_AUDIODRIVER, which may name a driver that cannot start here.
        if (dummy) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (dummy) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!started) return false;
        audioSubsystemOurs = true;
    }
    if (dummy && !DriverIsDummy()) return SDL_AudioInit("dummy") == 0;
    return SDL_GetCurrentAudioDriver() != nullptr;
}

bool OpenMixer() { return Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 2, kBufferSamples) == 0; }

}  // namespace

bool SoundInit() {
    if (audioOpen) return true;
    // A scripted run never reaches a real device, so it sounds the same anywhere.
    bool opened = StartAudioDriver(Headless()) && OpenMixer();
    if (!opened && !Headless()) {
        std::fprintf(stderr, "sound: no audio device (%s); the game plays silently\n", SDL_GetError());
        opened = StartAudioDriver(true) && OpenMixer();
    }
    if (!opened) {
        // Sound never stops the game: handles then load silent and play nothing.
        std::fprintf(stderr, "sound: audio could not be opened (%s)\n", Mix_GetError());
        return true;
    }
    audioOpen = true;
    int frequency = kSampleRate, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    if (Mix_QuerySpec(&frequency, &format, &channels)) {
        openedFrequency = frequency;
        openedBytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    }
    // Sets the decoder up here, on the main thread, before any worker decodes.
    if (mpg123_init() != MPG123_OK) std::fprintf(stderr, "sound: no MP3 decoder; MP3 sounds will fail to load\n");
    mixerChannels = 0;
    EnsureMixerChannels(std::max(channelsHanded, kInitialChannels));
    return true;
}

void SoundShutdown() {
    ReleaseAll();
    if (audioOpen) {
        Mix_CloseAudio();
        Mix_Quit();
        audioOpen = false;
        mixerChannels = 0;
    }
    if (audioSubsystemOurs) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioSubsystemOurs = false;
    }
}

int SoundAsyncState(int handle) {
    SoundSlot* slot = FindSlot(handle);
    if (!slot) return -1;
    if (slot->pending) {
        if (AsyncState(slot->job) == 1) return 1;
        FinishLoad(*slot);
    }
    return slot->sound ? 0 : -1;
}

namespace test {
int SoundLengthMs(int handle) {
    SoundSlot* slot = ReadySlot(handle);
    if (!slot || !slot->sound->chunk || openedBytesPerFrame <= 0 || openedFrequency <= 0) return -1;
    int64_t frames = slot->sound->chunk->alen / openedBytesPerFrame;
    return static_cast<int>(frames * 1000 / openedFrequency);
}
}  // namespace test

}  // namespace platform

using namespace platform;

int LoadSoundMem(const wchar_t* path, int bufferNum) {
    if (!path) return -1;
    int index = AllocateSlot();
    if (index < 0) return -1;
    std::wstring widePath(path);
    int voices = std::clamp(bufferNum, 1, kMaxVoices);
    int handle = MakeSlotHandle(index, voices, WideToUtf8(widePath));
    auto result = std::make_shared<LoadResult>();
    slots[index].pending = result;
    slots[index].job = AsyncSubmit([result, widePath]() {
        std::shared_ptr<DecodedSound> sound = ReadAndDecode(widePath);
        std::lock_guard<std::mutex> lock(result->mutex);
        result->sound = std::move(sound);
        return result->sound != nullptr;
    });
    if (!AsyncFlagOn() && !ReadySlot(handle)) {
        ReleaseSlot(slots[index]);
        return -1;
    }
    return handle;
}

int DuplicateSoundMem(int srcSoundHandle) {
    SoundSlot* source = ReadySlot(srcSoundHandle);
    if (!source) return -1;
    int index = AllocateSlot();
    if (index < 0) return -1;
    // AllocateSlot may have moved the table.
    source = FindSlot(srcSoundHandle);
    std::shared_ptr<DecodedSound> sound = source->sound;
    std::string path = source->pathUtf8;
    int voices = static_cast<int>(source->channels.size());
    int volume = source->volume;
    int handle = MakeSlotHandle(index, voices, path);
    slots[index].sound = std::move(sound);
    slots[index].volume = volume;
    return handle;
}

int PlaySoundMem(int soundHandle, int playType, int topPositionFlag) {
    SoundSlot* slot = ReadySlot(soundHandle);
    if (!slot) return -1;
    bool loop = playType == DX_PLAYTYPE_LOOP;
    // Logged before the device is asked anything, so a headless run logs the
    // same lines whatever the mixer thread has done by now.
    if (LogEnabled()) Log("play " + slot->pathUtf8 + (loop ? " loop" : " back"));
    if (!audioOpen || !slot->sound->chunk) return 0;

    int voice = -1;
    bool anySounding = false;
    for (size_t i = 0; i < slot->channels.size(); ++i) {
        if (Mix_Playing(slot->channels[i])) {
            anySounding = true;
        } else if (voice < 0) {
            voice = static_cast<int>(i);
        }
    }
    // Without the top-position flag a sounding handle simply goes on.
    if (!topPositionFlag && anySounding) return 0;
    if (voice < 0) {
        voice = 0;
        for (size_t i = 1; i < slot->startedAt.size(); ++i)
            if (slot->startedAt[i] < slot->startedAt[voice]) voice = static_cast<int>(i);
    }
    int channel = slot->channels[voice];
    Mix_Volume(channel, MixerVolume(slot->volume));
    // Playing on a sounding channel starts the chunk again from its beginning.
    if (Mix_PlayChannel(channel, slot->sound->chunk, loop ? -1 : 0) < 0) return -1;
    slot->startedAt[voice] = ++playSerial;
    return 0;
}

int StopSoundMem(int soundHandle) {
    SoundSlot* slot = ReadySlot(soundHandle);
    if (!slot) return -1;
    // Every stop of a valid handle is logged, sounding or not: whether a sound
    // has ended by now depends on the mixer thread, and the log must not.
    if (LogEnabled()) Log("stop " + slot->pathUtf8);
    HaltVoices(*slot);
    return 0;
}

int ChangeVolumeSoundMem(int volume, int soundHandle) {
    SoundSlot* slot = ReadySlot(soundHandle);
    if (!slot) return -1;
    slot->volume = std::clamp(volume, 0, kFullVolume);
    if (LogEnabled()) Log("volume " + slot->pathUtf8 + " " + std::to_string(slot->volume));
    if (audioOpen)
        for (int channel : slot->channels) Mix_Volume(channel, MixerVolume(slot->volume));
    return 0;
}

int InitSoundMem() {
    ReleaseAll();
    return 0;
}
