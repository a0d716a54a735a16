// Presenting on a real X server (a private Xvfb): each flip shows the back
// buffer's picture in the window, the back buffer drawing straight into the
// window surface where the server shares its memory (MIT-SHM) and copied into
// it where the server does not.
// GoogleTest before Xlib, whose macros (None, Bool) would rename its names.
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

extern char** environ;

namespace {

using platform::backBuffer;
using platform::SCREEN_HEIGHT;
using platform::SCREEN_WIDTH;

// An X server of the test's own, on the display number it picks itself.
class PrivateXServer {
public:
    explicit PrivateXServer(bool sharedMemory) {
        int ready[2];
        if (pipe(ready) != 0) return;
        const std::string fd = std::to_string(ready[1]);
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", fd,          "-screen",
                                              "0",    "800x600x24", "-nolisten", "tcp"};
        if (!sharedMemory) arguments.insert(arguments.end(), {"-extension", "MIT-SHM"});
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        const bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (!started) pid_ = -1;
        // The server writes its display number once it takes clients; the
        // pipe ends empty when it cannot start.
        std::string number;
        char c;
        while (started && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~PrivateXServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& Name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

uint32_t Pattern(int x, int y, int frame) {
    return static_cast<uint32_t>(x * 7919 + y * 104729 + frame * 65599) & 0xFFFFFF;
}

class X11Present : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        server_ = std::make_unique<PrivateXServer>(GetParam());
        // scripts/deps installs Xvfb, so a server that does not start is a fault.
        ASSERT_FALSE(server_->Name().empty()) << "Xvfb did not start";
        setenv("DISPLAY", server_->Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("PLATFORM_PRESENT", "surface", 1);  // the way without a GPU, whatever this machine has
        viewer_ = XOpenDisplay(server_->Name().c_str());
        ASSERT_NE(viewer_, nullptr);
        SetGraphMode(640, 480, 32, 60);
        ChangeWindowMode(TRUE);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        auto* window = static_cast<SDL_Window*>(GetMainWindowHandle());
        ASSERT_NE(window, nullptr);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
        window_ = info.info.x11.window;
        ProcessMessage();
    }
    void TearDown() override {
        DxLib_End();
        if (viewer_) XCloseDisplay(viewer_);
        server_.reset();
    }
    // The window's pixels that differ from the back buffer. A flip returns
    // once the server has taken the picture.
    int WrongPixels() {
        XImage* shown = XGetImage(viewer_, window_, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, AllPlanes, ZPixmap);
        if (!shown) return -1;
        int wrong = 0;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                wrong += (XGetPixel(shown, x, y) & 0xFFFFFF) != (backBuffer[y * SCREEN_WIDTH + x] & 0xFFFFFF);
        XDestroyImage(shown);
        return wrong;
    }

    std::unique_ptr<PrivateXServer> server_;
    Display* viewer_ = nullptr;
    Window window_ = 0;
};

TEST_P(X11Present, EveryFlipShowsTheBackBuffer) {
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) backBuffer[y * SCREEN_WIDTH + x] = Pattern(x, y, frame);
        ScreenFlip();
        EXPECT_EQ(WrongPixels(), 0);
        // A frame that draws over part of the last one keeps the rest.
        ProcessMessage();
        DrawBox(100 + frame * 50, 80, 300, 200 + frame * 40, GetColor(255, 255, 255), TRUE);
        ScreenFlip();
        EXPECT_EQ(WrongPixels(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutSharedMemory, X11Present, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "SharedMemory" : "NoSharedMemory";
                         });

}  // namespace
