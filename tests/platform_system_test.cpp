// The window, the message pump, presenting and the dialogs of a real (not
// scripted) run, on SDL's dummy video driver: no window ever shows.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

// Every test starts with the library not yet started and calls DxLib_Init itself, because several
// of them set window options or swap the video driver first. SetUp selects the dummy drivers and
// collects log lines in the log member. TearDown undoes the process-wide settings so that no test
// inherits them from the one before.
class SystemTest : public testing::Test {
protected:
    void SetUp() override {
        // SDL reads these variables when its subsystems start, so they must be set before
        // DxLib_Init. The final 1 overwrites a value already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_FALSE(platform::Headless());
        platform::test::AllowInvisibleVideo(true);
        // The sink captures this, so TearDown must remove it before the fixture is destroyed;
        // otherwise a later log line would be pushed into a dead vector.
        platform::test::SetLogSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        // Runs even when the test has already ended the library or never started it.
        DxLib_End();
        platform::test::PretendWindowSize(0, 0);
        platform::test::AllowInvisibleVideo(false);
        platform::test::SetLogSink(nullptr);
    }
    std::vector<std::string> log;
};

// Setting the lowest bit of each colour byte keeps every pixel from being black, so picture and
// bars can't be mistaken for each other. Pixel (0, 0) gives 0x010101 and pixel (1, 0) gives 0x1EEF
// | 0x010101 = 0x011FEF.
uint32_t Pattern(int x, int y) { return 0x010101u | (static_cast<uint32_t>(x * 7919 + y * 104729) & 0xFFFFFF); }

void FillBackBuffer() {
    for (int y = 0; y < platform::SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < platform::SCREEN_WIDTH; ++x) {
            platform::backBuffer[y * platform::SCREEN_WIDTH + x] = Pattern(x, y);
        }
    }
}

// The pitch is counted in bytes and may exceed the width times four, so the row is found on a byte
// pointer before the cast to 32-bit pixels. The mask drops the top byte, which carries no colour
// in Pattern either.
uint32_t SurfacePixel(SDL_Surface* surface, int x, int y) {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

// Only queues the event; nothing happens to the window until the next ProcessMessage. The window
// must still exist, since its ID is read here.
void PushWindowClose(SDL_Window* window) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&event);
}

TEST_F(SystemTest, StartUpWindowIsHiddenUntilShownAndCarriesTheSettings) {
    // Before the start there is no window, and the pump answers -1, the same value it gives after
    // a close.
    EXPECT_EQ(GetMainWindowHandle(), nullptr);
    EXPECT_EQ(ProcessMessage(), -1);
    // These settings are made while no window exists, so they have to be remembered until
    // DxLib_Init creates one. The title, hidden and resizable checks below prove that they were.
    SetGraphMode(640, 480, 32, 60);
    SetMainWindowText(L"ぬるぺこ大冒険");
    ChangeWindowMode(TRUE);
    SetWindowVisibleFlag(FALSE);
    SetWindowIconID(101);
    SetWindowSizeChangeEnableFlag(TRUE, TRUE);
    ASSERT_EQ(DxLib_Init(), 0);
    auto* window = static_cast<SDL_Window*>(GetMainWindowHandle());
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "ぬるぺこ大冒険");
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(GetJoypadNum(), 0);
    EXPECT_EQ(GetJoypadInputState(DX_INPUT_PAD1), 0);
    EXPECT_EQ(ProcessMessage(), 0);
    // The same setter now has to act at once on the live window.
    SetWindowVisibleFlag(TRUE);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    // FALSE means full screen. The flags are read through the pointer fetched earlier, so both
    // switches must keep the same SDL window.
    EXPECT_EQ(ChangeWindowMode(FALSE), 0);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(ChangeWindowMode(TRUE), 0);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
}

TEST_F(SystemTest, FlipShowsTheBackBufferScaledWithBlackBars) {
    SetWindowSizeChangeEnableFlag(TRUE, TRUE);
    ASSERT_EQ(DxLib_Init(), 0);
    auto* window = static_cast<SDL_Window*>(GetMainWindowHandle());
    ASSERT_NE(window, nullptr);
    FillBackBuffer();
    struct Case {
        int windowW, windowH;
        // The smaller of the two ratios decides the scale, and the spare space is split evenly.
        // For 1280 x 1200 the ratios are 2 and 2.5, so the picture is 1280 x 960 and leaves 240
        // rows, 120 of them above it.
        int x, y, scale;  // where the picture lands, at a whole scale
    } cases[] = {
        {640, 480, 0, 0, 1},
        {960, 480, 160, 0, 1},
        {1280, 1200, 0, 120, 2},
    };
    for (const Case& c : cases) {
        SDL_SetWindowSize(window, c.windowW, c.windowH);
        ProcessMessage();
        ScreenFlip();
        // Fetched anew for each case, because SDL invalidates a window surface when the window is
        // resized.
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        ASSERT_NE(surface, nullptr);
        // The loops below index by the requested size, so a smaller surface has to stop the test
        // before they read past its end.
        ASSERT_EQ(surface->w, c.windowW);
        ASSERT_EQ(surface->h, c.windowH);
        // Mismatches are counted and checked once per case; an expectation per pixel could print
        // over a million failures for the largest window.
        int wrong = 0, wrongBars = 0;
        for (int y = 0; y < c.windowH; ++y) {
            for (int x = 0; x < c.windowW; ++x) {
                int px = x - c.x, py = y - c.y;
                bool inside = px >= 0 && py >= 0 && px < 640 * c.scale && py < 480 * c.scale;
                uint32_t got = SurfacePixel(surface, x, y);
                if (inside) {
                    // Whole division maps each scale x scale block back to one source pixel. In
                    // the last case window pixel (5, 123) becomes (5, 3) inside the picture and
                    // must show source pixel (2, 1).
                    wrong += got != Pattern(px / c.scale, py / c.scale);
                } else {
                    wrongBars += got != 0;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.windowW << "x" << c.windowH;
        EXPECT_EQ(wrongBars, 0) << c.windowW << "x" << c.windowH;
    }
}

// Without a window manager the window stays 640 x 480 after the switch while
// SDL takes it for the whole (dummy) screen: the picture must fit the window
// that is really there, not be cut to the corner of a screen-sized one.
TEST_F(SystemTest, FullScreenFitsTheWindowThatIsReallyThere) {
    ASSERT_EQ(DxLib_Init(), 0);
    auto* window = static_cast<SDL_Window*>(GetMainWindowHandle());
    SetWindowVisibleFlag(TRUE);
    FillBackBuffer();
    // Set before the switch, so that the size reported for the window already differs from SDL's
    // screen size when full screen begins.
    platform::test::PretendWindowSize(640, 480);
    ASSERT_EQ(ChangeWindowMode(FALSE), 0);
    ProcessMessage();
    ScreenFlip();
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    // With a surface no wider than 640, fitting the window and fitting the screen would give the
    // same picture, and the test would prove nothing.
    ASSERT_GT(surface->w, 640) << "the dummy screen must be larger than the window for this test";
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) wrong += SurfacePixel(surface, x, y) != Pattern(x, y);
    }
    EXPECT_EQ(wrong, 0);
}

// A key pressed and released between two frames is held for the next frame
// alone. Pushed events leave SDL's keyboard state untouched, just like a tap
// that is over before the frame reads it.
TEST_F(SystemTest, KeyTapBetweenFramesIsHeldForOneFrame) {
    ASSERT_EQ(DxLib_Init(), 0);
    for (SDL_EventType type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = SDL_SCANCODE_TAB;
        SDL_PushEvent(&event);
    }
    // The events are still in the queue, so the key can't count as held before the pump has run.
    EXPECT_EQ(CheckHitKey(KEY_INPUT_TAB), 0);
    ProcessMessage();
    EXPECT_EQ(CheckHitKey(KEY_INPUT_TAB), 1);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_ESCAPE), 0);
    // No new key event is waiting, so this second pump has to end the tap.
    ProcessMessage();
    EXPECT_EQ(CheckHitKey(KEY_INPUT_TAB), 0);
}

TEST_F(SystemTest, CloseIsStickyAndTheGameGoesOnHarmlessly) {
    ASSERT_EQ(DxLib_Init(), 0);
    auto* window = static_cast<SDL_Window*>(GetMainWindowHandle());
    EXPECT_EQ(ProcessMessage(), 0);
    PushWindowClose(window);
    EXPECT_EQ(ProcessMessage(), -1);
    EXPECT_EQ(ProcessMessage(), -1);
    // The close hides the window but doesn't destroy it: the handle stays usable until DxLib_End.
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    SetWindowVisibleFlag(TRUE);
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) << "a closed window came back";
    ClearDrawScreen();
    ScreenFlip();
    EXPECT_EQ(ProcessMessage(), -1);
    EXPECT_EQ(DxLib_End(), 0);
    EXPECT_EQ(GetMainWindowHandle(), nullptr);
    EXPECT_EQ(DxLib_End(), 0);
    EXPECT_EQ(ProcessMessage(), -1);
    // A later start begins with an open window again.
    ASSERT_EQ(DxLib_Init(), 0);
    EXPECT_EQ(ProcessMessage(), 0);
}

TEST_F(SystemTest, MessageBoxWithoutDisplayWritesToStderr) {
    for (bool started : {false, true}) {
        if (started) {
            // The first pass left this switched off, and DxLib_Init would then refuse the dummy
            // driver.
            platform::test::AllowInvisibleVideo(true);
            ASSERT_EQ(DxLib_Init(), 0);
        }
        // The window may run on the dummy driver here, a box may not.
        platform::test::AllowInvisibleVideo(false);
        log.clear();
        testing::internal::CaptureStderr();
        int answer = MessageBoxW(GetMainWindowHandle(), L"フルスクリーンモードにしますか？", L"ぬるぺこ大冒険",
                                 MB_TOPMOST | MB_ICONINFORMATION | MB_YESNO);
        std::string text = testing::internal::GetCapturedStderr();
        // 0 is neither IDYES nor IDNO, so a caller can tell that nobody answered.
        EXPECT_EQ(answer, 0);
        EXPECT_NE(text.find("ぬるぺこ大冒険: フルスクリーンモードにしますか？"), std::string::npos) << text;
        // The log line holds the flags in hex, the answer and the text. 40044 is MB_TOPMOST
        // (0x40000), MB_ICONINFORMATION (0x40) and MB_YESNO (0x4) combined.
        EXPECT_EQ(log, std::vector<std::string>{"msgbox 40044 0 フルスクリーンモードにしますか？"});
    }
}

// The start leaves the compose setting as the player had it, set or not:
// the readme's opener and whatever it starts inherit it.
TEST_F(SystemTest, StartLeavesTheComposeSettingAsItWas) {
    for (const char* own : {"/home/player/.XCompose", static_cast<const char*>(nullptr)}) {
        if (own) setenv("XCOMPOSEFILE", own, 1);
        else unsetenv("XCOMPOSEFILE");
        ASSERT_EQ(DxLib_Init(), 0);
        const char* after = std::getenv("XCOMPOSEFILE");
        if (own) EXPECT_STREQ(after, own);
        else EXPECT_EQ(after, nullptr) << after;
        DxLib_End();
    }
}

TEST_F(SystemTest, NoDisplayMeansInitFails) {
    struct Case {
        const char* driver;
        bool invisibleAllowed;
    } cases[] = {{"no-such-display", true}, {"dummy", false}, {"offscreen", false}};
    SetMainWindowText(L"ぬるぺこ大冒険");  // the player reads the game's name, not the call's
    for (const Case& c : cases) {
        setenv("SDL_VIDEODRIVER", c.driver, 1);
        platform::test::AllowInvisibleVideo(c.invisibleAllowed);
        testing::internal::CaptureStderr();
        EXPECT_EQ(DxLib_Init(), -1) << c.driver;
        std::string text = testing::internal::GetCapturedStderr();
        EXPECT_NE(text.find("ぬるぺこ大冒険: no display to show the window on ("), std::string::npos) << text;
        EXPECT_EQ(GetMainWindowHandle(), nullptr);
        EXPECT_EQ(ProcessMessage(), -1);
        EXPECT_EQ(DxLib_End(), 0);
    }
}

// Fills in the scancode but not the key symbol, so it only reaches code that reads scancodes.
void PushKey(SDL_EventType type, SDL_Scancode key) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    SDL_PushEvent(&event);
}

// The box in a real window: the keys waiting for it answer it, they never
// reach the game as key taps, and what is not the box's waits for the game.
TEST_F(SystemTest, MessageBoxTakesItsKeysAndLeavesTheRestToTheGame) {
    ASSERT_EQ(DxLib_Init(), 0);
    SetWindowVisibleFlag(TRUE);
    SDL_Event gameEvent{};
    gameEvent.type = SDL_USEREVENT;
    gameEvent.user.code = 15;
    SDL_PushEvent(&gameEvent);
    // This release must not confirm the box: the expected IDNO needs RIGHT to be handled before
    // RETURN answers.
    PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);  // the end of a press made before the box
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN);
    int answer = MessageBoxW(GetMainWindowHandle(), L"フルスクリーンモードにしますか？", L"ぬるぺこ大冒険",
                             MB_TOPMOST | MB_ICONINFORMATION | MB_YESNO);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(log, std::vector<std::string>{"msgbox 40044 7 フルスクリーンモードにしますか？"});
    SDL_Event left{};
    bool found = false;
    // Empties the queue without pumping for new events. Leftover key releases are tolerated; only
    // a key press counts as a failure.
    while (SDL_PeepEvents(&left, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        found = found || (left.type == SDL_USEREVENT && left.user.code == 15);
        EXPECT_NE(left.type, SDL_KEYDOWN) << "a key of the box was left for the game";
    }
    EXPECT_TRUE(found) << "the game's own event was lost";
    // The queue is empty by now, so a key reported as hit here could only come from a tap recorded
    // while the box was open.
    ProcessMessage();
    EXPECT_EQ(CheckHitKey(KEY_INPUT_RETURN), 0);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_RIGHT), 0);
}

// A stand-in for xdg-open records what it was given, then stays until told to
// go, so the test sees that the game did not wait for it and that it was reaped.
TEST_F(SystemTest, OpeningTheReadmeStartsTheOpenerWithoutWaiting) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(TEST_BINARY_DIR) / "test-runs" / "shell_execute";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path opened = folder / "opened.txt", go = folder / "go";
    {
        std::ofstream script(folder / "xdg-open");
        script << "#!/bin/sh\necho \"$$ $#:$1\" > '" << opened.string() << ".tmp'\n"
               << "mv '" << opened.string() << ".tmp' '" << opened.string() << "'\n"
               << "for i in $(seq 1200); do [ -e '" << go.string() << "' ] && exit 0; sleep 0.1; done\n";
    }
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (folder.string() + ":" + oldPath).c_str(), 1);
    ShellExecuteW(nullptr, L"open", L"readme.txt", nullptr, nullptr, SW_SHOWNORMAL);
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(log, std::vector<std::string>{"open " + (std::filesystem::current_path() / "readme.txt").string()});

    // The opener stays until told to go, however slow the machine; the bounds
    // of both waits only keep a broken opener from stalling the suite.
    auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 12000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return fs::exists(opened); })) << "the opener never ran";
    std::ifstream in(opened);
    int pid = 0;
    std::string arguments;
    in >> pid;
    std::getline(in >> std::ws, arguments);
    EXPECT_EQ(arguments, "1:" + (fs::current_path() / "readme.txt").string());
    fs::path proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc / "stat");
    std::string pidField, name, state;
    stat >> pidField >> name >> state;
    EXPECT_TRUE(!state.empty() && state != "Z") << "the game waited for the opener";
    std::ofstream(go).put('\n');
    EXPECT_TRUE(waitFor([&] { return !fs::exists(proc); })) << "the opener was left a zombie";
}

TEST(SystemClock, WaitTimerSleepsAtLeastItsTime) {
    int before = GetNowCount();
    auto start = std::chrono::steady_clock::now();
    WaitTimer(20);
    auto slept = std::chrono::steady_clock::now() - start;
    EXPECT_GE(slept, std::chrono::milliseconds(20));
    EXPECT_GE(GetNowCount() - before, 20);
    EXPECT_GE(GetNowCount(), 0);
}

TEST(FopenShim, ReportsFailureWithANullFile) {
    std::filesystem::path path = std::filesystem::path(TEST_BINARY_DIR) / "test-runs" / "fopen_s.dat";
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    // The order matters: the file was just removed, so reading fails, writing creates it, and
    // reading then succeeds.
    struct Case {
        const char* mode;
        bool opens;
    } cases[] = {{"rb", false}, {"wb", true}, {"rb", true}};
    for (const Case& c : cases) {
        // Starts as a non-null dummy, so the null check passes only if fopen_s itself clears the
        // pointer on failure.
        FILE* file = reinterpret_cast<FILE*>(0x1);
        errno_t result = fopen_s(&file, path.c_str(), c.mode);
        EXPECT_EQ(result == 0, c.opens) << c.mode;
        EXPECT_EQ(file != nullptr, c.opens) << c.mode;
        if (file) std::fclose(file);
    }
}

}  // namespace
