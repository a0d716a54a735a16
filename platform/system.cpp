// Window, library start and end, message pump, presenting.
//
// The window settings the game makes before DxLib_Init are only recorded and
// applied when the window is created. The window is created hidden, so the
// start-up questions come before anything shows.
//
// Presenting: the picture is the 640 x 480 back buffer, scaled to the window
// with nearest filtering and black bars so it keeps 4:3. With a GPU it goes
// through an SDL renderer (a streaming texture). Without one, SDL's renderer
// ends in Mesa's software OpenGL, which keeps a dozen threads busy for a
// picture this size, so then the back buffer is blitted straight onto the
// window surface instead. PLATFORM_PRESENT=surface or =renderer forces a way.
// The picture is fitted to the window's size as the system has it, not as SDL
// believes it: without a window manager a full-screen switch leaves the
// window small while SDL takes it for the size of the screen.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "internal.h"
#include "platform.h"
#include "runtime.h"

namespace platform {
namespace {

constexpr int WINDOW_ICON_ID = 101;
// The loading screen flips as fast as it can; this keeps it from spinning
// (but a frame whose loads finish meanwhile is shown at once).
constexpr auto MIN_FLIP_INTERVAL = std::chrono::milliseconds(15);
constexpr int STICK_THRESHOLD = 16384;

struct WindowSettings {
    std::string title;
    bool windowed = true;
    bool visible = true;
    bool resizable = false;
    int iconId = 0;
};
WindowSettings settings;

bool running = false;
bool closed = false;
bool sdlStarted = false;
SDL_Window* window = nullptr;

enum Presenter { PRESENT_NONE, PRESENT_RENDERER, PRESENT_SURFACE };
Presenter presenter = PRESENT_NONE;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
SDL_Surface* backSurface = nullptr;  // wraps backBuffer without copying

Uint8 keySnapshot[SDL_NUM_SCANCODES];
// Keys that went down since the last pump. A tap that is over before the
// next frame never shows in SDL's keyboard state, so it reads as held for
// that one frame instead of being lost.
Uint8 keysDownSincePump[SDL_NUM_SCANCODES];

// The window's size as the system has it (see the top of the file).
int windowWidth = SCREEN_WIDTH, windowHeight = SCREEN_HEIGHT;
int pretendedWidth = 0, pretendedHeight = 0;  // test hook: 0 asks the system
// Tests run the real window on SDL's dummy driver, which shows nothing.
bool invisibleVideoAllowed = false;

struct Pad {
    SDL_JoystickID id;
    SDL_GameController* controller;  // null for a joystick SDL has no mapping for
    SDL_Joystick* joystick;
};
std::vector<Pad> pads;  // in order of connection; pads[0] is joypad 1

bool flippedBefore = false;
std::chrono::steady_clock::time_point lastFlip;

// ---- Window -------------------------------------------------------------

SDL_Window* CreateGameWindow() {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (!settings.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* created = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                           SCREEN_WIDTH, SCREEN_HEIGHT, flags);
    X11SetUtf8Title(created, settings.title.c_str());
    return created;
}

void MeasureWindow() {
    if (!window) return;
    if (pretendedWidth > 0 && pretendedHeight > 0) {
        windowWidth = pretendedWidth;
        windowHeight = pretendedHeight;
    } else if (!X11WindowSize(window, windowWidth, windowHeight)) {
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    }
}

void ApplyIcon() {
    if (!window || settings.iconId != WINDOW_ICON_ID) return;
    static uint32_t pixels[ICON_SIZE * ICON_SIZE];
    WindowIconPixels(pixels);
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, ICON_SIZE, ICON_SIZE, 32, ICON_SIZE * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

void ApplyCursor() { SDL_ShowCursor(settings.windowed ? SDL_ENABLE : SDL_DISABLE); }

// ---- Presenter ----------------------------------------------------------

bool DriverIs(const char* name) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, name) == 0;
}

bool EnvIsTrue(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0;
}

// Whether a GPU driver could serve OpenGL at all. Without a device node Mesa
// can only fall back to its software rasterizer.
bool GpuDevicePresent() {
    if (EnvIsTrue("LIBGL_ALWAYS_SOFTWARE")) return false;
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidiactl", error)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

// True when the renderer draws on the CPU after all (SDL's software renderer,
// or OpenGL answered by llvmpipe, softpipe or swrast).
bool RendererIsSoftware(SDL_Renderer* candidate) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(candidate, &info) != 0) return true;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    if (!name) return false;
    std::string lower(reinterpret_cast<const char*>(name));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software"}) {
        if (lower.find(soft) != std::string::npos) return true;
    }
    return false;
}

void StopRenderer() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
}

bool CreateTexture() {
    if (texture) SDL_DestroyTexture(texture);
    texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH, SCREEN_HEIGHT);
    return texture != nullptr;
}

// `checkSoftware`: give up the renderer when it turns out to draw on the CPU.
bool StartRenderer(bool checkSoftware) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) return false;
    if ((checkSoftware && RendererIsSoftware(renderer)) || !CreateTexture()) {
        StopRenderer();
        return false;
    }
    presenter = PRESENT_RENDERER;
    return true;
}

bool StartSurface() {
    // Must be set before the window's first surface: it keeps SDL from
    // putting the window surface itself on an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!backSurface) {
        backSurface = SDL_CreateRGBSurfaceWithFormatFrom(backBuffer, SCREEN_WIDTH, SCREEN_HEIGHT, 32, SCREEN_WIDTH * 4,
                                                         SDL_PIXELFORMAT_RGB888);
    }
    if (!backSurface || !SDL_GetWindowSurface(window)) return false;
    presenter = PRESENT_SURFACE;
    return true;
}

bool StartPresenter() {
    const char* forced = std::getenv("PLATFORM_PRESENT");
    std::string choice = forced ? forced : "";
    if (choice == "surface") return StartSurface() || StartRenderer(false);
    if (choice == "renderer") return StartRenderer(false) || StartSurface();
    bool cpuOnly = DriverIs("dummy") || DriverIs("offscreen") || (DriverIs("x11") && !GpuDevicePresent());
    if (cpuOnly) return StartSurface() || StartRenderer(false);
    if (StartRenderer(true)) return true;
    // The probe turned the window into an OpenGL window; a fresh one keeps
    // the surface path free of it. It is still hidden, so nobody sees this.
    SDL_DestroyWindow(window);
    window = CreateGameWindow();
    if (!window) return false;
    return StartSurface() || StartRenderer(false);
}

// The largest 4:3 rectangle centred in a w x h area.
SDL_Rect Letterbox(int w, int h) {
    SDL_Rect r;
    if (static_cast<long long>(w) * SCREEN_HEIGHT > static_cast<long long>(h) * SCREEN_WIDTH) {
        r.h = h;
        r.w = static_cast<int>(static_cast<long long>(h) * SCREEN_WIDTH / SCREEN_HEIGHT);
    } else {
        r.w = w;
        r.h = static_cast<int>(static_cast<long long>(w) * SCREEN_HEIGHT / SCREEN_WIDTH);
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

void PresentToSurface() {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) {
        UnaliasBackBuffer();
        return;
    }
    // Past the window's real size the surface is never seen.
    int w = std::min(target->w, windowWidth), h = std::min(target->h, windowHeight);
    SDL_Rect picture = Letterbox(w, h);
    if (picture.w <= 0 || picture.h <= 0) return;
    Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);
    SDL_Rect bars[2];
    if (picture.x > 0) {
        bars[0] = {0, 0, picture.x, h};
        bars[1] = {picture.x + picture.w, 0, w - picture.x - picture.w, h};
    } else {
        bars[0] = {0, 0, w, picture.y};
        bars[1] = {0, picture.y + picture.h, w, h - picture.y - picture.h};
    }
    // A window of the picture's own size can have the game draw straight
    // into its surface; then there is nothing to copy.
    bool unscaled = picture.w == SCREEN_WIDTH && picture.h == SCREEN_HEIGHT;
    if (unscaled && picture.x == 0 && picture.y == 0 && AliasBackBuffer(target)) {
        SDL_UpdateWindowSurface(window);
        return;
    }
    UnaliasBackBuffer();
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, black);
    }
    if (unscaled) {
        SDL_BlitSurface(backSurface, nullptr, target, &picture);
    } else {
        SDL_BlitScaled(backSurface, nullptr, target, &picture);  // nearest: tiles show no seams
    }
    SDL_UpdateWindowSurface(window);
}

void PresentWithRenderer() {
    int outputW = 0, outputH = 0;
    if (SDL_GetRendererOutputSize(renderer, &outputW, &outputH) != 0) return;
    int w = std::min(outputW, windowWidth), h = std::min(outputH, windowHeight);
    SDL_Rect picture = Letterbox(w, h);
    // OpenGL counts from the bottom of the real window while SDL places the
    // picture on the output it believes in, so a window smaller than SDL's
    // idea sees the bottom of that output.
    SDL_RendererInfo info;
    if (h < outputH && SDL_GetRendererInfo(renderer, &info) == 0 && std::strncmp(info.name, "opengl", 6) == 0)
        picture.y += outputH - h;
    SDL_UpdateTexture(texture, nullptr, backBuffer, SCREEN_WIDTH * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &picture);
    SDL_RenderPresent(renderer);
}

// ---- Pads and events ------------------------------------------------------

void OpenPad(int deviceIndex) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Pad& pad : pads) {
        if (pad.id == id) return;
    }
    Pad pad{id, nullptr, nullptr};
    if (SDL_IsGameController(deviceIndex)) {
        pad.controller = SDL_GameControllerOpen(deviceIndex);
        if (pad.controller) pad.joystick = SDL_GameControllerGetJoystick(pad.controller);
    } else {
        pad.joystick = SDL_JoystickOpen(deviceIndex);
    }
    if (pad.joystick) pads.push_back(pad);
}

void ClosePadHandles(const Pad& pad) {
    if (pad.controller) SDL_GameControllerClose(pad.controller);
    else if (pad.joystick) SDL_JoystickClose(pad.joystick);
}

void ClosePad(SDL_JoystickID id) {
    for (size_t i = 0; i < pads.size(); ++i) {
        if (pads[i].id == id) {
            ClosePadHandles(pads[i]);
            pads.erase(pads.begin() + static_cast<long>(i));
            return;
        }
    }
}

void CloseWindowByPlayer() {
    // The game runs on after a close (saving, title music, the normal exit),
    // so the window only disappears; it is destroyed by DxLib_End.
    closed = true;
    if (window) SDL_HideWindow(window);
}

int ControllerBits(SDL_GameController* c) {
    auto button = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
    int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    int bits = 0;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y > STICK_THRESHOLD) bits |= PAD_INPUT_DOWN;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -STICK_THRESHOLD) bits |= PAD_INPUT_LEFT;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > STICK_THRESHOLD) bits |= PAD_INPUT_RIGHT;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -STICK_THRESHOLD) bits |= PAD_INPUT_UP;
    constexpr struct {
        SDL_GameControllerButton button;
        int bit;
    } BUTTONS[] = {
        {SDL_CONTROLLER_BUTTON_A, PAD_INPUT_1},
        {SDL_CONTROLLER_BUTTON_B, PAD_INPUT_2},
        {SDL_CONTROLLER_BUTTON_X, PAD_INPUT_3},
        {SDL_CONTROLLER_BUTTON_Y, PAD_INPUT_4},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_INPUT_5},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_INPUT_6},
        {SDL_CONTROLLER_BUTTON_BACK, PAD_INPUT_7},
        {SDL_CONTROLLER_BUTTON_START, PAD_INPUT_8},
    };
    for (const auto& entry : BUTTONS) {
        if (button(entry.button)) bits |= entry.bit;
    }
    return bits;
}

// A joystick without a controller mapping: first hat and two axes for the
// directions, its first eight buttons for buttons 1 to 8.
int JoystickBits(SDL_Joystick* j) {
    int bits = 0;
    int x = SDL_JoystickNumAxes(j) >= 2 ? SDL_JoystickGetAxis(j, 0) : 0;
    int y = SDL_JoystickNumAxes(j) >= 2 ? SDL_JoystickGetAxis(j, 1) : 0;
    Uint8 hat = SDL_JoystickNumHats(j) >= 1 ? SDL_JoystickGetHat(j, 0) : SDL_HAT_CENTERED;
    if ((hat & SDL_HAT_DOWN) || y > STICK_THRESHOLD) bits |= PAD_INPUT_DOWN;
    if ((hat & SDL_HAT_LEFT) || x < -STICK_THRESHOLD) bits |= PAD_INPUT_LEFT;
    if ((hat & SDL_HAT_RIGHT) || x > STICK_THRESHOLD) bits |= PAD_INPUT_RIGHT;
    if ((hat & SDL_HAT_UP) || y < -STICK_THRESHOLD) bits |= PAD_INPUT_UP;
    int buttons = std::min(SDL_JoystickNumButtons(j), 8);
    for (int i = 0; i < buttons; ++i) {
        if (SDL_JoystickGetButton(j, i)) bits |= PAD_INPUT_1 << i;
    }
    return bits;
}

void ShutDownWindow() {
    std::memset(keySnapshot, 0, sizeof keySnapshot);
    std::memset(keysDownSincePump, 0, sizeof keysDownSincePump);
    for (const Pad& pad : pads) ClosePadHandles(pad);
    pads.clear();
    StopRenderer();
    UnaliasBackBuffer();
    if (backSurface) SDL_FreeSurface(backSurface);
    backSurface = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    presenter = PRESENT_NONE;
}

// A start-up problem as the player reads it on stderr: named after the game
// (the window's title, set before the start), not after the call that met it.
const char* GameName() { return settings.title.empty() ? "the game" : settings.title.c_str(); }

// SDL opens an X input method for typed text, which the game never reads;
// for it libX11's own method parses the locale's whole table of compose
// sequences, a third of SDL's start-up. An empty table while SDL starts
// skips that; the player's own setting is back before anything else (the
// readme's opener) could inherit the empty one.
bool StartSdlVideo() {
    const char* name = "XCOMPOSEFILE";
    const char* own = std::getenv(name);
    const std::string previous = own ? own : "";
    setenv(name, "/dev/null", 1);
    const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (own) setenv(name, previous.c_str(), 1);
    else unsetenv(name);
    return started;
}

int InitReal() {
    if (!StartSdlVideo()) {
        std::fprintf(stderr, "%s: no display to show the window on (%s)\n", GameName(), SDL_GetError());
        SDL_Quit();
        return -1;
    }
    sdlStarted = true;
    // Without a display SDL falls back to a driver that shows nothing; only
    // the scripted mode may run without a window.
    if (!invisibleVideoAllowed && (DriverIs("offscreen") || DriverIs("dummy"))) {
        std::fprintf(stderr, "%s: no display to show the window on (SDL's %s video driver shows none)\n", GameName(),
                     SDL_GetCurrentVideoDriver());
        SDL_Quit();
        sdlStarted = false;
        return -1;
    }
    // Without controller support the game still runs on the keyboard.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "%s: no controller support (%s)\n", GameName(), SDL_GetError());
    }
    window = CreateGameWindow();
    if (!window || !StartPresenter()) {
        std::fprintf(stderr, "%s: the window did not open (%s)\n", GameName(), SDL_GetError());
        ShutDownWindow();
        SDL_Quit();
        sdlStarted = false;
        return -1;
    }
    ApplyIcon();
    MeasureWindow();
    return 0;
}

}  // namespace

bool LibraryRunning() { return running; }
bool InvisibleVideoAllowed() { return invisibleVideoAllowed; }

SDL_Window* VisibleWindow() {
    if (!running || closed || !window) return nullptr;
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) ? window : nullptr;
}

void PresentBackBuffer() {
    if (!running || closed || !window || presenter == PRESENT_NONE) return;
    Uint32 flags = SDL_GetWindowFlags(window);
    if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_MINIMIZED)) return;
    if (presenter == PRESENT_SURFACE) PresentToSurface();
    else PresentWithRenderer();
}

void PumpEvents() {
    if (!running || !sdlStarted) return;
    // One pump a frame: SDL_PollEvent would pump (and ask the X server)
    // again for every event it hands out, the key repeats of a held key too.
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (event.type) {
        case SDL_QUIT: CloseWindowByPlayer(); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) CloseWindowByPlayer();
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) MeasureWindow();
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.scancode < SDL_NUM_SCANCODES) keysDownSincePump[event.key.keysym.scancode] = 1;
            break;
        case SDL_JOYDEVICEADDED: OpenPad(event.jdevice.which); break;
        case SDL_JOYDEVICEREMOVED: ClosePad(event.jdevice.which); break;
        case SDL_RENDER_DEVICE_RESET:
            if (renderer) CreateTexture();
            break;
        default: break;
        }
    }
    // One copy per pump, so two reads of a key within a frame always agree.
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    std::memset(keySnapshot, 0, sizeof keySnapshot);
    int copied = std::min(count, static_cast<int>(SDL_NUM_SCANCODES));
    if (state && copied > 0) std::memcpy(keySnapshot, state, static_cast<size_t>(copied));
    for (int key = 0; key < SDL_NUM_SCANCODES; ++key) keySnapshot[key] |= keysDownSincePump[key];
    std::memset(keysDownSincePump, 0, sizeof keysDownSincePump);
}

bool RealKeyHeld(int keyCode) {
    if (keyCode < 0 || keyCode >= SDL_NUM_SCANCODES) return false;
    if (keyCode == SDL_SCANCODE_RETURN && keySnapshot[SDL_SCANCODE_KP_ENTER]) return true;
    return keySnapshot[keyCode] != 0;
}

int RealPadBits() {
    if (!running || pads.empty()) return 0;
    const Pad& pad = pads.front();
    return pad.controller ? ControllerBits(pad.controller) : JoystickBits(pad.joystick);
}

int RealJoypadCount() { return running ? static_cast<int>(pads.size()) : 0; }

}  // namespace platform

using namespace platform;

int SetGraphMode(int width, int height, int, int) { return width == SCREEN_WIDTH && height == SCREEN_HEIGHT ? 0 : -1; }

int SetMainWindowText(const wchar_t* text) {
    settings.title = text ? WideToUtf8(text, std::wcslen(text)) : std::string();
    if (window) {
        SDL_SetWindowTitle(window, settings.title.c_str());
        X11SetUtf8Title(window, settings.title.c_str());
    }
    return 0;
}

int ChangeWindowMode(int windowed) {
    if (!running || Headless() || !window) {
        settings.windowed = windowed != FALSE;
        return 0;
    }
    // Desktop full screen: no mode change, the picture is scaled with bars.
    Uint32 mode = windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window, mode) != 0) return -1;
    MeasureWindow();
    settings.windowed = windowed != FALSE;
    ApplyCursor();
    return 0;
}

int SetWindowVisibleFlag(int visible) {
    settings.visible = visible != FALSE;
    if (!running || !window || closed) return 0;
    if (settings.visible) {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
    } else {
        SDL_HideWindow(window);
    }
    return 0;
}

int SetWindowIconID(int iconId) {
    settings.iconId = iconId;
    ApplyIcon();
    return 0;
}

int SetWindowSizeChangeEnableFlag(int enable, int) {
    settings.resizable = enable != FALSE;
    if (window) SDL_SetWindowResizable(window, settings.resizable ? SDL_TRUE : SDL_FALSE);
    return 0;
}

int DxLib_Init() {
    if (running) return 0;
    closed = false;
    flippedBefore = false;
    std::memset(keySnapshot, 0, sizeof keySnapshot);
    std::memset(keysDownSincePump, 0, sizeof keysDownSincePump);
    if (Headless()) {
        // A scripted run must stay killable by the test that started it.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (ScriptInitFails()) return -1;
    } else if (InitReal() != 0) {
        return -1;
    }
    running = true;
    SoundInit();
    if (!Headless()) {
        ApplyCursor();
        if (settings.visible) SDL_ShowWindow(window);
        // Controllers already plugged in arrive as events: count them now.
        PumpEvents();
    }
    return 0;
}

int DxLib_End() {
    if (!running) return 0;
    AsyncShutdown();
    GraphShutdown();
    TextShutdown();
    SoundShutdown();
    ShutDownWindow();
    SDL_Quit();
    sdlStarted = false;
    running = false;
    return 0;
}

int ProcessMessage() {
    if (!running) return -1;
    if (Headless()) {
        if (ScriptWindowClosed()) closed = true;
    } else {
        PumpEvents();
    }
    return closed ? -1 : 0;
}

HWND GetMainWindowHandle() { return running && !Headless() ? static_cast<HWND>(window) : nullptr; }

int ScreenFlip() {
    SettleClear();
    if (running) AsyncPublishAtFlip();
    PresentBackBuffer();
    GraphAfterFlip();
    // Every frame that paces itself reads the clock; only the others (the
    // loading screen) are held to the minimum interval.
    bool paced = TakeClockUsedSinceFlip();
    if (running && !Headless() && !closed) {
        auto now = std::chrono::steady_clock::now();
        if (!paced && flippedBefore && now - lastFlip < MIN_FLIP_INTERVAL) {
            AsyncSleepUntil(lastFlip + MIN_FLIP_INTERVAL);
            now = std::chrono::steady_clock::now();
        }
        lastFlip = now;
        flippedBefore = true;
    }
    ScriptAfterFlip();
    return 0;
}

namespace platform::test {
void AllowInvisibleVideo(bool allowed) { invisibleVideoAllowed = allowed; }
void PretendWindowSize(int width, int height) {
    pretendedWidth = width;
    pretendedHeight = height;
    MeasureWindow();
}
}  // namespace platform::test
