// Sound handles on SDL2_mixer.
//
// Every handle owns one mixer channel per voice, so any number of handles
// (music included) sound at once and a handle's volume lives on its own
// channels: duplicates share the sound and must not share a volume. Mix_Music
// is never used, since it is a single stream.
//
// Short sounds (the effects) are decoded whole at load, straight into the
// opened format and at their exact length. Long ones (the music) keep their
// compressed bytes, or read them from the data archive a piece at a time
// while they play: each sounding voice has a decoder of its own, run by the
// mixer thread through a channel effect that writes the decoded samples over
// a silent carrier chunk, so the mixer still applies the channel's volume and
// reports the channel as sounding, halted or finished exactly as for a chunk.
//
// The table is touched by the main thread only. A load's worker sees nothing
// but its own LoadResult, which it fills under that result's mutex; the main
// thread takes the sound over once the async layer says the job has run. A
// stream voice's decoder belongs to the mixer thread while its channel plays
// and to the main thread once the channel is halted (Mix_HaltChannel returns
// only after the mixer has let go of the channel's effects).
#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <mpg123.h>

#include "internal.h"
#include "platform.h"

namespace platform {

// About four times what the sample data's sounds take (6.2 MB: 1.6 MB of
// effects decoded, 4.6 MB of music kept compressed).
LoadBudget soundBudget{24LL << 20};

namespace {

constexpr int INITIAL_CHANNELS = 64;
// More copies than this of one sound at once would be noise, not a voice count.
constexpr int MAX_VOICES = 16;
constexpr int MAX_SLOTS = 0x10000;  // what the slot field of a handle holds
constexpr int FULL_VOLUME = 255;
// Budgets from what the game needs, so a forged file cannot make a load cost
// gigabytes. No effect lasts near 30 s (a sound decoded whole is one shorter
// than the streaming line below, so this only backs up its measured length),
// and no track near ten minutes: a longer sound fails to load.
constexpr int64_t MAX_DECODED_MS = 30 * 1000;
constexpr int64_t MAX_DECODED_FRAMES = MAX_DECODED_MS * 48000 / 1000;
constexpr int64_t MAX_SOUND_MS = 10 * 60 * 1000;
// Sounds longer than this stream. The game's effects last under three
// seconds and its music close to a minute, so the line can sit anywhere
// between; a test moves it to stream short fixtures.
constexpr int DEFAULT_STREAM_FROM_MS = 8000;
std::atomic<int> streamFromMs{DEFAULT_STREAM_FROM_MS};
// What a WAV may say of itself: the rates and sample formats the mixer's
// converter takes, and no more channels than a surround file has.
constexpr uint32_t MIN_WAV_RATE = 8000;
constexpr uint32_t MAX_WAV_RATE = 192000;
constexpr uint16_t MAX_WAV_CHANNELS = 8;

// A loaded sound, shared by a handle and its duplicates. Exactly one of
// `chunk`, `compressed` and `part` is set, or none for a sound loaded while
// no audio is open (it plays as silence).
struct SoundData {
    Mix_Chunk* chunk = nullptr;       // decoded, in the opened format
    std::vector<uint8_t> compressed;  // streamed: the file as it came, when it is a plain file
    ArchivePart part;                 // streamed: the archive entry it is read from
    int64_t streamFrames = 0;         // streamed: its length in frames of the opened rate
    long long budgeted = 0;           // its share of soundBudget
    SoundData() = default;
    ~SoundData() {
        if (chunk) Mix_FreeChunk(chunk);
        soundBudget.Give(budgeted);
    }
    SoundData(const SoundData&) = delete;
    SoundData& operator=(const SoundData&) = delete;
    bool Streamed() const { return !compressed.empty() || part.reader; }
    bool Silent() const { return !chunk && !Streamed(); }
};

struct LoadResult {
    std::mutex mutex;
    std::shared_ptr<SoundData> sound;
};

// ---- MP3 decoding from memory ----------------------------------------------

// A long track is read from the archive this much at a time.
constexpr size_t PIECE_BYTES = 16 << 10;

// Bytes in memory, or an archive entry read through a piece of it.
struct MemoryReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    const ArchivePart* part = nullptr;  // set: `data` is the piece at `pieceAt`
    std::vector<uint8_t> piece;
    size_t pieceAt = 0;
    bool failed = false;  // a piece could not be read: the file changed under the game
};

mpg123_ssize_t ReadMemory(void* handle, void* out, size_t bytes) {
    MemoryReader* reader = static_cast<MemoryReader*>(handle);
    size_t count = std::min(bytes, reader->size - reader->position);
    if (!reader->part) {
        std::memcpy(out, reader->data + reader->position, count);
        reader->position += count;
        return static_cast<mpg123_ssize_t>(count);
    }
    uint8_t* to = static_cast<uint8_t*>(out);
    for (size_t done = 0; done < count;) {
        const size_t at = reader->position;
        if (at < reader->pieceAt || at >= reader->pieceAt + reader->piece.size()) {
            // A read error (the file cut short or changed under the game)
            // ends the track as damage would.
            reader->piece.resize(std::min(PIECE_BYTES, reader->size - at));
            if (!ArchiveReadPart(*reader->part, at, reader->piece.data(), reader->piece.size())) {
                reader->piece.clear();
                reader->failed = true;
                return -1;
            }
            reader->pieceAt = at;
        }
        const size_t n = std::min(count - done, reader->pieceAt + reader->piece.size() - at);
        std::memcpy(to + done, reader->piece.data() + (at - reader->pieceAt), n);
        done += n;
        reader->position += n;
    }
    return static_cast<mpg123_ssize_t>(count);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
    MemoryReader* reader = static_cast<MemoryReader*>(handle);
    long long base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<long long>(reader->position)
                     : whence == SEEK_END ? static_cast<long long>(reader->size)
                                          : -1;
    long long target = base + static_cast<long long>(offset);
    if (base < 0 || target < 0 || target > static_cast<long long>(reader->size)) return -1;
    reader->position = static_cast<size_t>(target);
    return static_cast<off_t>(target);
}

// A decoder over bytes that stay alive elsewhere. It gives 16-bit samples at
// the file's own rate with the channel count asked for: mpg123 spreads mono
// to stereo and mixes stereo down to mono itself, exactly.
struct Mp3Decoder {
    mpg123_handle* handle = nullptr;
    MemoryReader reader;
    long rate = 0;
    int channels = 0;
};

void CloseMp3(Mp3Decoder& decoder) {
    if (decoder.handle) mpg123_delete(decoder.handle);
    decoder.handle = nullptr;
}

// Opens (or reopens, at the start) the bytes; false when they hold no MP3
// stream with a format the mixer can take.
bool OpenMp3(Mp3Decoder& decoder, MemoryReader source, int channels) {
    if (!decoder.handle) {
        decoder.handle = mpg123_new(nullptr, nullptr);
        if (!decoder.handle) return false;
    }
    mpg123_handle* h = decoder.handle;
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    bool ok = mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0) == MPG123_OK &&
              mpg123_format_none(h) == MPG123_OK;
    for (size_t i = 0; ok && i < rateCount; ++i)
        ok = mpg123_format(h, rates[i], channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) == MPG123_OK;
    decoder.reader = std::move(source);
    int encoding = 0;
    ok = ok && mpg123_replace_reader_handle(h, ReadMemory, SeekMemory, nullptr) == MPG123_OK &&
         mpg123_open_handle(h, &decoder.reader) == MPG123_OK &&
         mpg123_getformat(h, &decoder.rate, &decoder.channels, &encoding) == MPG123_OK && decoder.rate > 0 &&
         decoder.channels == channels && encoding == MPG123_ENC_SIGNED_16;
    return ok;
}

bool OpenMp3(Mp3Decoder& decoder, const uint8_t* data, size_t size, int channels) {
    MemoryReader source;
    source.data = data;
    source.size = size;
    return OpenMp3(decoder, std::move(source), channels);
}

// The exact length in frames of the file's rate, read from the frame headers
// without decoding; 0 when it is unknown.
int64_t Mp3Frames(Mp3Decoder& decoder) {
    if (mpg123_scan(decoder.handle) != MPG123_OK) return 0;
    off_t frames = mpg123_length(decoder.handle);
    return frames > 0 ? static_cast<int64_t>(frames) : 0;
}

// ---- The opened format -------------------------------------------------------

// Read by the load workers too, so audioOpen is set only after the rest.
std::atomic<bool> audioOpen{false};
bool audioSubsystemOurs = false;
int openedFrequency = MIXER_RATE;
int openedChannels = 2;
SDL_AudioFormat openedFormat = AUDIO_S16SYS;
int openedBytesPerFrame = 4;

// The channel count the decoders give: the opened one where mpg123 can make
// it, else stereo for SDL to spread.
int DecodeChannels() { return openedChannels == 1 ? 1 : 2; }

// Samples of `rate` and `channels` (16-bit) that need converting to the opened format.
bool NeedsConversion(long rate, int channels) {
    return rate != openedFrequency || channels != openedChannels || openedFormat != AUDIO_S16SYS;
}

// Ends the input of a converter. SDL's resampler keeps back the last stretch
// of its input even when flushed, so silence goes in after the sound to push
// all of it out.
bool EndConversion(SDL_AudioStream* stream, int channels) {
    static const int16_t silence[4096 * 2] = {};
    const int bytes = 4096 * channels * static_cast<int>(sizeof(int16_t));
    return SDL_AudioStreamPut(stream, silence, bytes) == 0 && SDL_AudioStreamFlush(stream) == 0;
}

// A sound decoded whole, growing in the opened format as its samples come:
// converted on the way, so no copy of it at the file's own rate is ever kept.
struct ChunkBuilder {
    long rate = 0;
    int channels = 0;
    SDL_AudioStream* convert = nullptr;  // null when the samples come in the opened format
    Uint8* bytes = nullptr;              // SDL_malloc'd: the chunk takes it over
    size_t size = 0, capacity = 0;
    int64_t framesIn = 0;  // at the file's rate
    bool failed = false;
    ~ChunkBuilder() {
        if (convert) SDL_FreeAudioStream(convert);
        SDL_free(bytes);
    }
    // Room for `more` bytes; false past the budget of a sound decoded whole.
    bool Reserve(size_t more) {
        const size_t limit = static_cast<size_t>(MAX_DECODED_FRAMES) * static_cast<size_t>(openedBytesPerFrame);
        if (more > limit || size > limit - more) return false;
        if (size + more <= capacity) return true;
        size_t grown = std::min(limit, std::max(size + more, capacity + capacity / 2));
        Uint8* larger = static_cast<Uint8*>(SDL_realloc(bytes, grown));
        if (!larger) return false;
        bytes = larger;
        capacity = grown;
        return true;
    }
    // Moves what the converter has ready into the chunk.
    void Drain() {
        Uint8 piece[16384];
        int got = 0;
        while (!failed && (got = SDL_AudioStreamGet(convert, piece, sizeof piece)) > 0) {
            if (!Reserve(static_cast<size_t>(got))) failed = true;
            else std::memcpy(bytes + size, piece, static_cast<size_t>(got)), size += static_cast<size_t>(got);
        }
        if (got < 0) failed = true;
    }
};

// Starts a chunk of samples of `rate` and `channels` (16-bit), with room for
// `expectedFrames` of the opened rate.
bool StartChunk(ChunkBuilder& builder, long rate, int channels, int64_t expectedFrames) {
    builder.rate = rate;
    builder.channels = channels;
    if (NeedsConversion(rate, channels)) {
        builder.convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate),
                                             openedFormat, static_cast<Uint8>(openedChannels), openedFrequency);
        if (!builder.convert) return false;
    }
    return builder.Reserve(static_cast<size_t>(std::max<int64_t>(expectedFrames, 1)) *
                           static_cast<size_t>(openedBytesPerFrame));
}

void AddSamples(ChunkBuilder& builder, const int16_t* samples, size_t count) {
    if (builder.failed || count == 0) return;
    builder.framesIn += static_cast<int64_t>(count / static_cast<size_t>(builder.channels));
    const size_t bytes = count * sizeof(int16_t);
    if (!builder.convert) {
        if (!builder.Reserve(bytes)) builder.failed = true;
        else std::memcpy(builder.bytes + builder.size, samples, bytes), builder.size += bytes;
        return;
    }
    if (SDL_AudioStreamPut(builder.convert, samples, static_cast<int>(bytes)) != 0) builder.failed = true;
    builder.Drain();
}

// The chunk of exactly the sound's length; null when there is none or a step failed.
Mix_Chunk* FinishChunk(ChunkBuilder& builder) {
    if (builder.convert && !builder.failed) {
        if (!EndConversion(builder.convert, builder.channels)) builder.failed = true;
        builder.Drain();
    }
    // The sound's own length at the opened rate; the rest is the padding.
    const size_t frames =
        static_cast<size_t>((builder.framesIn * openedFrequency + builder.rate / 2) / std::max<long>(builder.rate, 1));
    size_t bytes = std::min(builder.size, frames * static_cast<size_t>(openedBytesPerFrame));
    bytes -= bytes % static_cast<size_t>(openedBytesPerFrame);
    if (builder.failed || bytes == 0) return nullptr;
    Mix_Chunk* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!chunk) return nullptr;
    Uint8* fitted = static_cast<Uint8*>(SDL_realloc(builder.bytes, bytes));
    chunk->allocated = 1;  // Mix_FreeChunk frees the samples too
    chunk->abuf = fitted ? fitted : builder.bytes;
    chunk->alen = static_cast<Uint32>(bytes);
    chunk->volume = MIX_MAX_VOLUME;
    builder.bytes = nullptr;
    return chunk;
}

// Decodes an opened MP3 whole, at most MAX_DECODED_FRAMES; null when it does
// not decode. `expectedFrames` (at the opened rate) is the length its scan gave.
Mix_Chunk* DecodeWholeMp3(Mp3Decoder& decoder, int64_t expectedFrames) {
    ChunkBuilder builder;
    if (!StartChunk(builder, decoder.rate, decoder.channels, expectedFrames)) return nullptr;
    unsigned char buffer[16384];
    while (!builder.failed) {
        size_t done = 0;
        int result = mpg123_read(decoder.handle, buffer, sizeof buffer, &done);
        AddSamples(builder, reinterpret_cast<const int16_t*>(buffer), done / sizeof(int16_t));
        if (result == MPG123_DONE) break;
        // Only the formats allowed at the open can come, but never a change of rate mid-file.
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            if (mpg123_getformat(decoder.handle, &rate, &channels, &encoding) != MPG123_OK || rate != decoder.rate ||
                channels != decoder.channels)
                return nullptr;
        } else if (result != MPG123_OK) {
            return nullptr;
        }
    }
    return FinishChunk(builder);
}

// The bytes a sound of `frames` frames at `rate` takes decoded in the opened format.
long long DecodedBytes(int64_t frames, int64_t rate) {
    return (frames * openedFrequency + rate - 1) / rate * openedBytesPerFrame;
}

// Makes the sound's share of the budget `bytes`; false (the share unchanged)
// when the budget cannot give that much.
bool SetShare(SoundData& sound, long long bytes) {
    if (bytes > sound.budgeted && !soundBudget.Take(bytes - sound.budgeted)) return false;
    if (bytes < sound.budgeted) soundBudget.Give(sound.budgeted - bytes);
    sound.budgeted = bytes;
    return true;
}

// A sound decoded whole: `decode` runs only once the length it will take,
// `expectedBytes`, fits the budget, and the share is then set to what it took.
std::shared_ptr<SoundData> DecodedSound(long long expectedBytes, const std::function<Mix_Chunk*()>& decode) {
    auto sound = std::make_shared<SoundData>();
    if (!SetShare(*sound, expectedBytes)) return nullptr;
    sound->chunk = decode();
    if (!sound->chunk || !SetShare(*sound, sound->chunk->alen)) return nullptr;
    return sound;
}

// Loads an MP3: decoded whole when short, kept compressed when long. A long
// one must decode its first frames, so a file that only looks like MP3 fails
// here and not while it plays.
// A long track from the archive is read whole here, which checks it, and
// afterwards from the archive in pieces as it plays.
std::shared_ptr<SoundData> LoadMp3(const std::wstring& path, std::vector<uint8_t>&& bytes) {
    Mp3Decoder decoder;
    std::shared_ptr<SoundData> sound;
    if (OpenMp3(decoder, bytes.data(), bytes.size(), DecodeChannels())) {
        int64_t frames = Mp3Frames(decoder);
        // Decoded from a fresh open, as a streaming voice is: the scan drops
        // the gapless trimming of a file cut short, and the two must agree.
        if (frames > 0 && !OpenMp3(decoder, bytes.data(), bytes.size(), DecodeChannels())) frames = 0;
        if (frames > 0 && frames * 1000 / decoder.rate > MAX_SOUND_MS) frames = 0;
        if (frames > 0 && frames * 1000 / decoder.rate > streamFromMs) {
            unsigned char buffer[4608];
            size_t done = 0;
            int result = MPG123_OK;
            while (done == 0 && (result == MPG123_OK || result == MPG123_NEW_FORMAT))
                result = mpg123_read(decoder.handle, buffer, sizeof buffer, &done);
            if (done > 0) {
                sound = std::make_shared<SoundData>();
                if (SetShare(*sound, static_cast<long long>(bytes.size()))) {
                    sound->streamFrames = frames * openedFrequency / decoder.rate;
                    if (ArchiveOpenPart(path, sound->part) && sound->part.size == bytes.size()) {
                        // It keeps nothing but a piece for each voice that plays it.
                        SetShare(*sound, 0);
                    } else {
                        sound->part = ArchivePart();
                        sound->compressed = std::move(bytes);
                    }
                } else {
                    sound.reset();
                }
            }
        } else if (frames > 0) {
            const long long expected = DecodedBytes(frames, decoder.rate);
            sound = DecodedSound(
                expected, [&decoder, expected] { return DecodeWholeMp3(decoder, expected / openedBytesPerFrame); });
        }
    }
    CloseMp3(decoder);
    return sound;
}

// The mixer's WAV loader converts into a buffer several times the result and
// keeps all of it; a sound keeps only what it plays.
void ShrinkChunk(Mix_Chunk* chunk) {
    if (!chunk->allocated || chunk->alen == 0) return;
    void* shrunk = SDL_realloc(chunk->abuf, chunk->alen);
    if (shrunk) chunk->abuf = static_cast<Uint8*>(shrunk);
}

uint32_t Little32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The frames of a WAV's data chunk of `size` bytes at its own rate, from its
// format chunk; 0 when the format is none the mixer plays exactly or its
// fields disagree. The length comes from the sample rate, the channels and
// the sample size alone: a byte rate that says otherwise makes it a forgery,
// not a shorter sound.
int64_t WavFrames(const uint8_t* format, size_t formatSize, size_t size, uint32_t* rate) {
    constexpr uint16_t PCM = 1, FLOAT = 3, EXTENSIBLE = 0xFFFE;
    uint16_t tag = Little16(format);
    const uint16_t channels = Little16(format + 2);
    *rate = Little32(format + 4);
    const uint32_t byteRate = Little32(format + 8);
    const uint16_t blockAlign = Little16(format + 12);
    const uint16_t bits = Little16(format + 14);
    // The extensible form names its sample format in the first bytes of its GUID.
    if (tag == EXTENSIBLE) tag = formatSize >= 40 ? Little16(format + 24) : 0;
    const bool known = (tag == PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                       (tag == FLOAT && (bits == 32 || bits == 64));
    if (!known || channels == 0 || channels > MAX_WAV_CHANNELS || *rate < MIN_WAV_RATE || *rate > MAX_WAV_RATE)
        return 0;
    if (blockAlign != channels * (bits / 8) || byteRate != *rate * blockAlign) return 0;
    return static_cast<int64_t>(size / blockAlign);
}

// The mixer's WAV loader allocates what the header declares before it reads,
// so it only ever sees a WAV rebuilt here: the format chunk as it came and a
// data chunk whose length is what the file really holds. A data chunk that
// declares more than follows, a format it cannot tell the length of, or a
// sound longer than MAX_DECODED_MS, is refused (empty result). `frames` and
// `rate` give the sound's length.
std::vector<uint8_t> TrustedWav(const std::vector<uint8_t>& bytes, int64_t* frames, uint32_t* rate) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return {};
    const uint8_t* format = nullptr;
    size_t formatSize = 0;
    for (size_t at = 12; bytes.size() - at >= 8;) {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = Little32(chunk + 4);
        if (size > bytes.size() - at - 8) return {};
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !format) {
            format = chunk + 8;
            formatSize = size;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format || formatSize < 16 || formatSize > 1024) return {};
            *frames = WavFrames(format, formatSize, size, rate);
            if (*frames <= 0 || *frames * 1000 / *rate > MAX_DECODED_MS) return {};
            std::vector<uint8_t> wav;
            auto put = [&wav](const void* data, size_t length) {
                const uint8_t* p = static_cast<const uint8_t*>(data);
                wav.insert(wav.end(), p, p + length);
            };
            auto put32 = [&put](uint32_t v) {
                const uint8_t le[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
                put(le, 4);
            };
            const size_t padded = formatSize + (formatSize & 1);
            put("RIFF", 4);
            put32(static_cast<uint32_t>(4 + 8 + padded + 8 + size));
            put("WAVE", 4);
            put("fmt ", 4);
            put32(static_cast<uint32_t>(formatSize));
            put(format, formatSize);
            if (formatSize & 1) wav.push_back(0);
            put("data", 4);
            put32(static_cast<uint32_t>(size));
            put(chunk + 8, size);
            return wav;
        }
        at += 8 + size + (size & 1);
        if (at > bytes.size()) return {};
    }
    return {};
}

bool LooksLikeMp3(const std::vector<uint8_t>& bytes) {
    if (bytes.size() >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') return true;
    return bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0;
}

// Runs on a worker while async loading is on.
std::shared_ptr<SoundData> ReadAndDecode(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    if (!ArchiveReadFile(path, bytes) || bytes.empty()) return nullptr;
    // Without any audio the sound cannot be decoded; it loads silent rather
    // than failing the game.
    if (!audioOpen) return std::make_shared<SoundData>();
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    if (LooksLikeMp3(bytes)) return LoadMp3(path, std::move(bytes));
    int64_t frames = 0;
    uint32_t rate = 0;
    bytes = TrustedWav(bytes, &frames, &rate);
    if (bytes.empty()) return nullptr;
    return DecodedSound(DecodedBytes(frames, rate), [&bytes]() -> Mix_Chunk* {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (!rw) return nullptr;
        // Closed here: some of the mixer's failure paths forget to free it.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
        SDL_RWclose(rw);
        if (!chunk) return nullptr;
        // A stream that decodes to nothing is as broken as one that does not decode.
        if (chunk->alen == 0) {
            Mix_FreeChunk(chunk);
            return nullptr;
        }
        ShrinkChunk(chunk);
        return chunk;
    });
}

// ---- Streaming voices --------------------------------------------------------

// What a streaming channel plays: silence that its effect writes over. Its
// length only sets how often the mixer asks; any whole number of frames works.
std::vector<Uint8> carrierSamples;
Mix_Chunk carrier = {0, nullptr, 0, MIX_MAX_VOLUME};

struct StreamVoice {
    std::shared_ptr<SoundData> sound;
    Mp3Decoder decoder;
    SDL_AudioStream* convert = nullptr;  // null when the decoder gives the opened format
    bool loop = false;
    bool decodedSinceStart = false;  // a loop that yields nothing must not spin
    bool flushed = false;            // the converter has the whole rest of the sound
    bool ended = false;
    bool expiring = false;
    unsigned char pcm[8192];  // decoded samples on their way into `convert`
    StreamVoice() = default;
    StreamVoice(const StreamVoice&) = delete;
    StreamVoice& operator=(const StreamVoice&) = delete;
    ~StreamVoice() {
        CloseMp3(decoder);
        if (convert) SDL_FreeAudioStream(convert);
    }
};

// Puts the voice at the start of its sound. Called while no mixer thread
// uses it.
bool StartStreamVoice(StreamVoice& voice, std::shared_ptr<SoundData> sound, bool loop) {
    voice.sound = std::move(sound);
    voice.loop = loop;
    voice.decodedSinceStart = false;
    voice.flushed = false;
    voice.ended = false;
    voice.expiring = false;
    if (voice.convert) SDL_FreeAudioStream(voice.convert);
    voice.convert = nullptr;
    MemoryReader source;
    if (voice.sound->part.reader) {
        source.part = &voice.sound->part;
        source.size = static_cast<size_t>(voice.sound->part.size);
    } else {
        source.data = voice.sound->compressed.data();
        source.size = voice.sound->compressed.size();
    }
    if (!OpenMp3(voice.decoder, std::move(source), DecodeChannels())) return false;
    if (NeedsConversion(voice.decoder.rate, voice.decoder.channels)) {
        voice.convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(voice.decoder.channels),
                                           static_cast<int>(voice.decoder.rate), openedFormat,
                                           static_cast<Uint8>(openedChannels), openedFrequency);
        if (!voice.convert) return false;
    }
    return true;
}

// Decodes up to `capacity` bytes; at the end of the file a looping voice goes
// back to its start (mpg123 seeks to the exact first sample, so the join has
// no gap). False once the voice has nothing more to give.
bool DecodeStream(StreamVoice& voice, unsigned char* out, size_t capacity, size_t* got) {
    *got = 0;
    int result = mpg123_read(voice.decoder.handle, out, capacity, got);
    if (*got > 0) voice.decodedSinceStart = true;
    if (result == MPG123_OK || result == MPG123_NEW_FORMAT) return true;
    // The end of the file, or damage past the part that loaded: either ends
    // this pass. An archive that can no longer be read ends the sound.
    if (voice.loop && voice.decodedSinceStart && !voice.decoder.reader.failed &&
        mpg123_seek(voice.decoder.handle, 0, SEEK_SET) == 0) {
        voice.decodedSinceStart = false;
        return true;
    }
    return false;
}

// Fills `len` bytes in the opened format, silence after the end.
void FillStream(StreamVoice& voice, Uint8* out, int len) {
    int done = 0;
    while (done < len && !voice.ended) {
        if (!voice.convert) {
            size_t got = 0;
            if (!DecodeStream(voice, out + done, static_cast<size_t>(len - done), &got)) voice.ended = true;
            done += static_cast<int>(got);
            continue;
        }
        int got = SDL_AudioStreamGet(voice.convert, out + done, len - done);
        if (got > 0) {
            done += got;
        } else if (got < 0 || voice.flushed) {
            voice.ended = true;
        } else {
            size_t decoded = 0;
            bool more = DecodeStream(voice, voice.pcm, sizeof voice.pcm, &decoded);
            if (decoded > 0 && SDL_AudioStreamPut(voice.convert, voice.pcm, static_cast<int>(decoded)) != 0)
                more = false;
            // What the converter still holds comes out before the end.
            if (!more) {
                EndConversion(voice.convert, voice.decoder.channels);
                voice.flushed = true;
            }
        }
    }
    if (done < len) std::memset(out + done, 0, static_cast<size_t>(len - done));
}

// The channel effect of a streaming voice, on the mixer thread.
void MixStreamVoice(int channel, void* stream, int len, void* udata) {
    StreamVoice* voice = static_cast<StreamVoice*>(udata);
    FillStream(*voice, static_cast<Uint8*>(stream), len);
    // The carrier loops for ever; the channel ends at the mixer's next round,
    // as a chunk's would, once the sound has run out.
    if (voice->ended && !voice->expiring) {
        voice->expiring = true;
        Mix_ExpireChannel(channel, 1);
    }
}

// ---- Handles -----------------------------------------------------------------

struct SoundSlot {
    bool used = false;
    int generation = 0;
    std::string pathUtf8;
    // While loading: the job and where its worker leaves the sound.
    int job = 0;
    std::shared_ptr<LoadResult> pending;
    std::shared_ptr<SoundData> sound;  // null once a load has failed
    std::vector<int> channels;         // one mixer channel per voice
    std::vector<uint64_t> startedAt;   // play order of each voice, 0 never played
    // Streamed sounds: the decoder of each voice, made at its first play.
    std::vector<std::unique_ptr<StreamVoice>> streams;
    int volume = FULL_VOLUME;
};

std::vector<SoundSlot> slots;
int mixerChannels = 0;
// Channel numbers handed to handles so far; released ones wait in freeChannels.
int channelsHanded = 0;
std::vector<int> freeChannels;
uint64_t playSerial = 0;

int MixerVolume(int volume) { return (volume * MIX_MAX_VOLUME + FULL_VOLUME / 2) / FULL_VOLUME; }

void EnsureMixerChannels(int needed) {
    if (!audioOpen || needed <= mixerChannels) return;
    Mix_AllocateChannels(std::max({needed, mixerChannels * 2, INITIAL_CHANNELS}));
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
    if (static_cast<int>(slots.size()) >= MAX_SLOTS) return -1;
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
    slot.streams.clear();
    slot.streams.resize(static_cast<size_t>(voices));
    slot.volume = FULL_VOLUME;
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

// Also hands every stream voice's decoder back to the main thread.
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
    slot.streams.clear();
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

// Starts one voice of a ready slot from the beginning of its sound.
int PlayVoice(SoundSlot& slot, int voice, bool loop) {
    const int channel = slot.channels[voice];
    Mix_Volume(channel, MixerVolume(slot.volume));
    if (!slot.sound->Streamed()) {
        // Playing on a sounding channel starts the chunk again from its beginning.
        return Mix_PlayChannel(channel, slot.sound->chunk, loop ? -1 : 0) < 0 ? -1 : 0;
    }
    // A restart ends the sounding voice first, as it does for a chunk; the
    // halt also gives the decoder back to this thread.
    Mix_HaltChannel(channel);
    std::unique_ptr<StreamVoice>& stream = slot.streams[voice];
    if (!stream) stream = std::make_unique<StreamVoice>();
    if (!StartStreamVoice(*stream, slot.sound, loop)) return -1;
    // The effect goes on before the channel plays, so the first round the
    // mixer mixes is already the sound's start.
    Mix_UnregisterAllEffects(channel);
    if (!Mix_RegisterEffect(channel, MixStreamVoice, nullptr, stream.get())) return -1;
    if (Mix_PlayChannel(channel, &carrier, -1) < 0) {
        Mix_UnregisterAllEffects(channel);
        return -1;
    }
    return 0;
}

// ---- The audio driver --------------------------------------------------------

bool DriverIsDummy() {
    const char* current = SDL_GetCurrentAudioDriver();
    return current && SDL_strcmp(current, "dummy") == 0;
}

// Whether SDL has a driver of any name in a comma-separated list.
bool AnyDriverBuiltIn(const std::string& names) {
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        std::string name = names.substr(start, end - start);
        for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
            if (SDL_strcasecmp(name.c_str(), SDL_GetAudioDriver(i)) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool PathExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// A sound server to talk to, or a playback device node. Without either every
// driver SDL would try fails, and ALSA's complaints about the missing card
// reach stderr on the way.
bool SoundOutputPresent() {
    const char* server = std::getenv("PULSE_SERVER");
    if (server && *server) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string runtimeDir = runtime && *runtime ? runtime : "/run/user/" + std::to_string(getuid());
    for (const std::string& socket : {runtimeDir + "/pulse/native", runtimeDir + "/pipewire-0",
                                      std::string("/run/pulse/native"), std::string("/var/run/pulse/native")})
        if (PathExists(socket)) return true;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && !name.empty() && name.back() == 'p') return true;
    }
    return PathExists("/dev/dsp");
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

bool OpenMixer() { return Mix_OpenAudio(MIXER_RATE, AUDIO_S16SYS, 2, MIXER_BUFFER_SAMPLES) == 0; }

}  // namespace

namespace {
bool deviceAbsent = false;
}

void test::SetSoundDeviceAbsent(bool absent) { deviceAbsent = absent; }

bool SoundInit() {
    if (audioOpen) return true;
    if (deviceAbsent) return true;
    // The driver is chosen once, before any starts: a scripted run never
    // reaches a real device, so it sounds the same anywhere, and where no
    // device exists the game goes straight to the dummy driver.
    bool dummy = Headless();
    if (!dummy) {
        const char* named = SDL_getenv("SDL_AUDIODRIVER");
        if (named && *named) {
            dummy = !AnyDriverBuiltIn(named);
            if (dummy) std::fprintf(stderr, "sound: no audio driver \"%s\"; the game plays silently\n", named);
        } else if (!SoundOutputPresent()) {
            dummy = true;
            std::fprintf(stderr, "sound: no sound device; the game plays silently\n");
        }
    }
    if (!StartAudioDriver(dummy) || !OpenMixer()) {
        // No second driver: the game goes on without audio, its sounds load
        // silent and play nothing.
        std::fprintf(stderr, "sound: the sound device did not open (%s); the game plays silently\n", SDL_GetError());
        if (audioSubsystemOurs) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            audioSubsystemOurs = false;
        }
        return true;
    }
    int frequency = MIXER_RATE, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    if (Mix_QuerySpec(&frequency, &format, &channels)) {
        openedFrequency = frequency;
        openedChannels = channels;
        openedFormat = format;
        openedBytesPerFrame = SDL_AUDIO_BITSIZE(format) / 8 * channels;
    }
    carrierSamples.assign(static_cast<size_t>(MIXER_BUFFER_SAMPLES) * static_cast<size_t>(openedBytesPerFrame),
                          static_cast<Uint8>(SDL_AUDIO_ISSIGNED(openedFormat) ? 0 : 0x80));
    carrier.abuf = carrierSamples.data();
    carrier.alen = static_cast<Uint32>(carrierSamples.size());
    // Sets the decoder up here, on the main thread, before any worker decodes.
    if (mpg123_init() != MPG123_OK) std::fprintf(stderr, "sound: no MP3 decoder; MP3 sounds will fail to load\n");
    audioOpen = true;
    mixerChannels = 0;
    EnsureMixerChannels(std::max(channelsHanded, INITIAL_CHANNELS));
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
    if (!slot || slot->sound->Silent() || openedBytesPerFrame <= 0 || openedFrequency <= 0) return -1;
    int64_t frames =
        slot->sound->Streamed() ? slot->sound->streamFrames : slot->sound->chunk->alen / openedBytesPerFrame;
    return static_cast<int>(frames * 1000 / openedFrequency);
}

bool SoundStreams(int handle) {
    SoundSlot* slot = ReadySlot(handle);
    return slot && slot->sound->Streamed();
}

bool SoundStreamsFromArchive(int handle) {
    SoundSlot* slot = ReadySlot(handle);
    return slot && slot->sound->part.reader && slot->sound->compressed.empty();
}

void SetStreamFromMs(int ms) { streamFromMs = ms < 0 ? DEFAULT_STREAM_FROM_MS : ms; }

std::vector<int16_t> SoundSamples(int handle, bool loop, size_t frames) {
    SoundSlot* slot = ReadySlot(handle);
    if (!slot || slot->sound->Silent() || openedFormat != AUDIO_S16SYS) return {};
    std::vector<int16_t> samples(frames * static_cast<size_t>(openedChannels));
    const size_t bytes = samples.size() * sizeof(int16_t);
    if (slot->sound->Streamed()) {
        StreamVoice voice;
        if (!StartStreamVoice(voice, slot->sound, loop)) return {};
        FillStream(voice, reinterpret_cast<Uint8*>(samples.data()), static_cast<int>(bytes));
    } else {
        const Mix_Chunk* chunk = slot->sound->chunk;
        for (size_t at = 0; at < bytes;) {
            size_t count = std::min<size_t>(bytes - at, chunk->alen);
            std::memcpy(reinterpret_cast<Uint8*>(samples.data()) + at, chunk->abuf, count);
            at += count;
            if (!loop) break;
        }
    }
    return samples;
}
}  // namespace test

}  // namespace platform

using namespace platform;

int LoadSoundMem(const wchar_t* path, int bufferNum) {
    if (!path) return -1;
    int index = AllocateSlot();
    if (index < 0) return -1;
    std::wstring widePath(path);
    int voices = std::clamp(bufferNum, 1, MAX_VOICES);
    int handle = MakeSlotHandle(index, voices, WideToUtf8(widePath));
    auto result = std::make_shared<LoadResult>();
    slots[index].pending = result;
    slots[index].job = AsyncSubmit([result, widePath]() {
        std::shared_ptr<SoundData> sound = ReadAndDecode(widePath);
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
    std::shared_ptr<SoundData> sound = source->sound;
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
    if (!audioOpen || slot->sound->Silent()) return 0;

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
    if (PlayVoice(*slot, voice, loop) < 0) return -1;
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
    slot->volume = std::clamp(volume, 0, FULL_VOLUME);
    if (LogEnabled()) Log("volume " + slot->pathUtf8 + " " + std::to_string(slot->volume));
    if (audioOpen)
        for (int channel : slot->channels) Mix_Volume(channel, MixerVolume(slot->volume));
    return 0;
}

int InitSoundMem() {
    ReleaseAll();
    return 0;
}
