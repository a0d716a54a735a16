// What the platform's areas share with each other. Not for game code.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace archive {
class Reader;
}

namespace platform {

// ---- Screen ---------------------------------------------------------------
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

// The back buffer, 0x00RRGGBB per pixel, row after row (draw.cpp).
extern uint32_t backBuffer[SCREEN_WIDTH * SCREEN_HEIGHT];

// ClearDrawScreen's clear can be put off (draw.cpp): the screen then holds
// a pending backdrop, black with the screen-wide opaque pictures drawn over
// it since (the background), and each later draw first writes the backdrop
// into the box it is about to reach, so the parts of the screen that the
// front tiles, drawn later, cover whole are written once. Off by default,
// since code that reads or writes backBuffer itself (the tests) would see
// the old picture where the backdrop is still pending; the game only draws
// and presents, and every draw and the present settle what they reach first.
void DeferClears(bool on);
// True while a backdrop is pending.
bool ClearPending();
// Writes the whole pending backdrop now.
void SettleClear();
// Writes the pending backdrop inside the box, which the caller blends into.
void SettleInside(int x0, int y0, int x1, int y1);
// The same for a box whose every pixel the caller replaces: only the edges
// of the box that it shares with pixels outside are written.
void SettleUnder(int x0, int y0, int x1, int y1);

// A screen-wide draw of opaque pixels put into the pending backdrop: rows
// y0..y1-1, columns x0..x1-1, from `pixels` (the source pixel of (x0, y0))
// on, `stride` pixels a row. `owner` keeps the pixels alive; `graph`,
// `sourceX` and `sourceY` name what is drawn, so that a kept picture made
// from the backdrop can tell it is still the same.
struct BackdropDraw {
    std::shared_ptr<const void> owner;
    const uint32_t* pixels = nullptr;
    int stride = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int graph = 0, sourceX = 0, sourceY = 0;
};
constexpr int MAX_BACKDROP_DRAWS = 4;
// Takes the draw into the pending backdrop in place of drawing it; false
// when it must be drawn now (no backdrop pending, no room, or a part of its
// box already drawn on).
bool DeferBackdropDraw(const BackdropDraw& draw);
// The deferred draws of the pending backdrop, in order (none when no
// backdrop is pending).
const BackdropDraw* BackdropDraws(int* count);
// Writes the backdrop of row y, columns x0..x1-1, into `row` (a row of any
// 640-pixel picture).
void WriteBackdrop(uint32_t* row, int y, int x0, int x1);
// The runs of row y that the backdrop has been written to (settled) and
// those it has not, left to right, into `runs` (room for
// MAX_BACKDROP_RUNS); their count. All one settled run when no backdrop is
// pending. A run not settled is `drawn` where the back buffer may no longer
// hold the kept picture last laid (see KeptPictureLaid).
struct BackdropRun {
    int x0, x1;
    bool settled, drawn;
};
constexpr int MAX_BACKDROP_RUNS = SCREEN_WIDTH / 8;
int BackdropRuns(int y, BackdropRun* runs);
// The same, and in `rows` how many rows from y on have the same runs.
int BackdropBand(int y, int* rows, BackdropRun* runs);
// Ends the pending backdrop without writing what is left of it: the caller
// has written every pixel still pending.
void EndBackdrop();
// The tile layer's kept picture (kept_tiles.cpp) and the back buffer. Every
// draw marks the blocks it writes. KeptPictureLaid says that the kept
// picture has just been laid under this frame's draws: the back buffer holds
// it wherever no block is settled, and from then on wherever no draw
// reaches. KeptPictureStale forgets that: the picture changed, or something
// wrote the back buffer without marking it.
void KeptPictureLaid();
void KeptPictureStale();

// Draw state, global until the next call (draw.cpp). blendParam is already
// clamped to 0..255; bright is 0..255 per channel.
struct DrawState {
    int blendMode;
    int blendParam;
    int brightR, brightG, brightB;
};
extern DrawState drawState;

// ---- Handles --------------------------------------------------------------
// A handle carries its kind, a generation and a slot, so a stale handle never
// reaches a newer object in the same slot and CheckHandleASyncLoad can tell
// graphs from sounds: kind << 26 | generation << 16 | slot.
enum HandleKind { HANDLE_GRAPH = 1, HANDLE_SOUND = 2, HANDLE_FONT = 3, HANDLE_FILE = 4 };
inline int MakeHandle(int kind, int generation, int slot) {
    return (kind << 26) | ((generation & 0x3FF) << 16) | (slot & 0xFFFF);
}
inline int HandleKindOf(int handle) { return handle > 0 ? (handle >> 26) & 0x1F : 0; }
inline int HandleGeneration(int handle) { return (handle >> 16) & 0x3FF; }
inline int HandleSlot(int handle) { return handle & 0xFFFF; }

// Copies the w x h part at (srcX, srcY) of a graph's rectangle into `out`
// (0xAARRGGBB, `outStride` pixels a row), as DrawRectGraph would show it:
// what lies outside the graph's part of its image is transparent. False for
// an invalid graph or one whose load failed (images.cpp).
bool CopyGraphPart(int handle, int srcX, int srcY, int width, int height, uint32_t* out, int outStride);

// Blends a coverage mask (0..255 per pixel, e.g. a glyph) of one colour into
// the back buffer under the current draw state, clipped to the screen (draw.cpp).
void BlendCoverage(int x, int y, const uint8_t* coverage, int width, int height, int pitch, uint32_t color);

// The mixer's output (sound.cpp): its thread wakes for every buffer.
constexpr int MIXER_RATE = 44100;
constexpr int MIXER_BUFFER_SAMPLES = 1024;

// Start and end of the areas, called by DxLib_Init and DxLib_End (system.cpp).
bool SoundInit();      // sound.cpp: opens audio (the dummy driver when headless or none exists)
void SoundShutdown();  // sound.cpp
void TextShutdown();   // text.cpp
void GraphShutdown();  // images.cpp
// Counts the frame shown and drops the pixels of the full-screen pictures
// that have gone unseen for a while (images.cpp).
void GraphAfterFlip();

// Async state of one handle of its kind: 1 loading, 0 ready, -1 failed/invalid.
int GraphAsyncState(int handle);  // images.cpp
int SoundAsyncState(int handle);  // sound.cpp

// ---- Asynchronous loading (async.cpp) ----------------------------------------
// A job runs `work` on a worker thread while the async flag is on, or at once
// on the calling thread while it is off. `work` returns true on success.
bool AsyncFlagOn();
int AsyncSubmit(std::function<bool()> work);  // job id > 0
// Blocks until the job has run; returns its success. Job 0 is "no job": true.
bool AsyncWait(int job);
// 1 pending, 0 done, -1 failed, as the game is allowed to see it. In headless
// mode completions become visible only at ScreenFlip, in queue order, so a
// script sees the same loading frames on every run.
int AsyncState(int job);
int AsyncPendingCount();
void AsyncPublishAtFlip();  // called by ScreenFlip
// Sleeps until `until`, or, when loads are pending, until then or until the
// last of them is done, whichever comes first: a loading frame is held back
// no longer than its loads take.
void AsyncSleepUntil(std::chrono::steady_clock::time_point until);
void AsyncShutdown();  // joins the workers; called by DxLib_End

// ---- Load budgets ------------------------------------------------------------
// What the loaded assets of one kind keep in memory, against a total from what
// the game needs, so that many forged files, each within its own limits,
// cannot add up to gigabytes. A load takes its share before it allocates and
// fails as a broken file does when the total would pass the budget; the share
// is given back when the asset is freed. Thread-safe.
struct LoadBudget {
    const long long limit;
    std::atomic<long long> used{0};
    bool Take(long long bytes) {
        long long before = used.load();
        do {
            if (bytes < 0 || bytes > limit - before) return false;
        } while (!used.compare_exchange_weak(before, before + bytes));
        return true;
    }
    void Give(long long bytes) { used -= bytes; }
};
// Every picture loaded from a file: its pixels and its run tables.
extern LoadBudget pictureBudget;  // images.cpp
// Every sound: an effect decoded whole, a streamed one's compressed bytes.
extern LoadBudget soundBudget;  // sound.cpp

// ---- Data archive (archive.cpp) -------------------------------------------
// Reads one whole entry of the data archive. Thread-safe. The path is the
// game's path ("data/texture/tile.png"); case and '\' vs '/' do not matter.
bool ArchiveReadFile(const std::wstring& path, std::vector<uint8_t>& out);
// An entry of the data archive read in pieces (a long track while it plays).
// It keeps the archive as it was opened, so a reopen under it changes nothing.
struct ArchivePart {
    std::shared_ptr<const archive::Reader> reader;
    std::string name;
    uint64_t size = 0;
};
// False for a path that names a plain file or a missing entry.
bool ArchiveOpenPart(const std::wstring& path, ArchivePart& out);
// Reads `size` bytes from `position` on; false past the end or when the file
// no longer holds them. Thread-safe.
bool ArchiveReadPart(const ArchivePart& part, uint64_t position, uint8_t* out, size_t size);

// ---- Plain files (files.cpp) ---------------------------------------------------
// Opens a file only when it is a regular file, and never waits while opening:
// a FIFO, a device or a folder fails like a missing file. `flags` are open(2)'s
// access and creation flags. The descriptor, or -1 with the reason in `error`.
int OpenRegularFile(const char* path, int flags, int* error);
// Opens a file the platform writes for the run's own records (the log, the
// shots) as it opens its inputs: only a regular file of one name, and never a
// symbolic link, nor a FIFO or a device; a file not there yet is created
// exclusively, so no link planted under its name is followed. Appended to or
// emptied as asked. The descriptor, or -1 with the reason in `problem`.
int OpenOutputFile(const char* path, bool append, std::string* problem);
// The text with its line breaks written as \n and \r, so a logged name holding
// one cannot start a line of its own.
std::string EscapeLineBreaks(const std::string& text);
// Reads a regular file whole, refusing one larger than `limit` bytes before
// anything is allocated for it; false with a short reason in `problem`.
bool ReadRegularFile(const std::string& path, long long limit, std::vector<uint8_t>& out,
                     std::string* problem = nullptr);

// ---- Text conversion (text.cpp) ---------------------------------------------
std::string WideToUtf8(const wchar_t* text, size_t length);
std::string WideToUtf8(const std::wstring& text);
// The platform's own windows (the message boxes) write with the game's font
// renderer too. The font is opened on first use; 0 when no face exists.
int MessageBoxFont();
int FontLineHeight(int fontHandle);
// Draws one line in one colour onto a 0x00RRGGBB picture, clipped to it.
void DrawTextOnto(uint32_t* pixels, int width, int height, int x, int y, const std::wstring& text, uint32_t color,
                  int fontHandle);

// ---- Headless scripted mode (script.cpp) -------------------------------------
// A script of a whole long session is far smaller; a larger one is a mistake
// or an attack and is refused before it is read.
constexpr long long MAX_SCRIPT_SIZE = 4LL << 20;
// True when PLATFORM_SCRIPT named a script (or a test began headless mode).
bool Headless();
// Frame number in progress: 1 before the first ScreenFlip.
int CurrentFrame();
// Scripted input of the current frame.
bool ScriptKeyHeld(int keyCode);
int ScriptPadBits();
int ScriptJoypadCount();
bool ScriptWindowClosed();
// Next queued message-box answer: IDYES, IDNO, or 0 when none is queued.
int ScriptNextAnswer();
bool ScriptInitFails();  // `initfail`: DxLib_Init returns -1
// `loads N`: at most N finished loads become visible per ScreenFlip (0: all).
int ScriptLoadsPerFlip();
// Called by ScreenFlip after the picture is final: shots, the frame limit, the
// test hook; advances the frame counter.
void ScriptAfterFlip();
// Virtual clock in milliseconds (advanced only by WaitTimer).
int64_t VirtualNowMs();
void VirtualAdvanceMs(int64_t ms);

// ---- Log (log.cpp) ----------------------------------------------------------
// One line per event to the file PLATFORM_LOG names, if any. Thread-safe.
void Log(const std::string& line);
bool LogEnabled();

// ---- Window (system.cpp) ----------------------------------------------------
bool LibraryRunning();
// Presents the back buffer in the window (no-op when headless or closed).
void PresentBackBuffer();
// Pumps the OS events once: keyboard snapshot, controllers, close.
void PumpEvents();
bool RealKeyHeld(int keyCode);
int RealPadBits();
int RealJoypadCount();

// ---- Test hooks -------------------------------------------------------------
// Tests may link the platform and drive it in-process.
namespace test {
// Whether a graph's picture holds its pixels now (a full-screen one between
// its draws keeps only its file).
bool GraphPixelsKept(int handle);
// Begins headless mode with a script given as text (as PLATFORM_SCRIPT would).
// Returns false and fills `error` when the script is refused.
bool BeginHeadless(const std::string& scriptText, std::string* error = nullptr);
// Moves the scripted run to a frame without flipping (no shots, no limit).
void SetScriptFrame(int frame);
// Called after every ScreenFlip with the frame number just completed.
void SetFlipHook(std::function<void(int frame)> hook);
// From the next key read on, exactly these keys are held, whatever the script
// says, until ReleaseHeldKeys gives the keys back to the script. The pad is
// not affected.
void HoldKeys(const std::vector<int>& keyCodes);
void ReleaseHeldKeys();
// The sound device is taken to be absent when the platform starts: sounds load
// silent and the mixer runs no thread (a process that forks needs that).
void SetSoundDeviceAbsent(bool absent);
// Routes log lines to a callback in addition to PLATFORM_LOG.
void SetLogSink(std::function<void(const std::string&)> sink);
// Uses an archive file other than ./data.bin.
void SetArchivePath(const std::string& path);
// A graph handle made from 0xAARRGGBB pixels, as if loaded from a PNG.
int LoadGraphFromPixels(int width, int height, const uint32_t* argb);
// The length of a loaded sound in milliseconds (-1 for an invalid handle).
int SoundLengthMs(int soundHandle);
// Lets a real (not scripted) run start on a video driver that shows nothing,
// as the tests of the window do with SDL's dummy driver.
void AllowInvisibleVideo(bool allowed);
// Takes the window's real size to be width x height, as a window that does
// not follow a full-screen switch reports it; 0, 0 asks the system again.
void PretendWindowSize(int width, int height);
// The next file replacement tries this name first for its new file.
void PlanTemporaryName(const std::string& name);
// Whether a loaded sound streams from its compressed bytes, and whether it
// reads them from the data archive as it plays rather than holding them.
bool SoundStreams(int soundHandle);
bool SoundStreamsFromArchive(int soundHandle);
// Sounds longer than `ms` stream from then on (-1: the usual length).
void SetStreamFromMs(int ms);
// What one voice of a sound gives, in the opened format, for `frames` frames
// (16-bit samples, channels interleaved; silence after a sound that ends).
std::vector<int16_t> SoundSamples(int soundHandle, bool loop, size_t frames);
}  // namespace test

}  // namespace platform
