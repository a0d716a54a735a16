// Message boxes and opening the readme.
#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <thread>

#include "internal.h"
#include "platform.h"
#include "runtime.h"

extern char** environ;

namespace {

constexpr int IDOK = 1;

std::string Utf8(const wchar_t* text) {
    return text ? platform::WideToUtf8(text, std::wcslen(text)) : std::string();
}

// One log line per box, however many lines its text has.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

bool NoDisplay() {
    // The dummy and offscreen drivers have no box of their own, and SDL would
    // then still reach for an X11 display behind them.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

int AnswerOnStderr(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return 0;
}

int ShowBox(const std::string& text, const std::string& caption, unsigned int type, bool yesNo) {
    if (NoDisplay()) return AnswerOnStderr(text, caption);
    // A box must never hide behind a full-screen picture: leave full screen
    // for as long as it is up.
    SDL_Window* parent = platform::VisibleWindow();
    Uint32 fullscreen = parent ? SDL_GetWindowFlags(parent) & SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    if (fullscreen) SDL_SetWindowFullscreen(parent, 0);

    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    unsigned int icon = type & 0xF0;
    if (icon == MB_ICONERROR) flags |= SDL_MESSAGEBOX_ERROR;
    else if (icon == 0x30) flags |= SDL_MESSAGEBOX_WARNING;
    else flags |= SDL_MESSAGEBOX_INFORMATION;
    // The question texts name the buttons はい and いいえ, so those are their labels.
    const SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "はい"},
        {0, IDNO, "いいえ"},
    };
    const SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"},
    };
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = parent;
    data.title = caption.c_str();
    data.message = text.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yesNoButtons : okButton;
    int pressed = -1;
    int shown = SDL_ShowMessageBox(&data, &pressed);
    if (fullscreen) SDL_SetWindowFullscreen(parent, fullscreen);
    if (shown != 0) return AnswerOnStderr(text, caption);
    if (!yesNo) return IDOK;
    // Closing the box without a choice is neither yes nor no.
    return pressed == IDYES || pressed == IDNO ? pressed : 0;
}

void Spawn(const std::string& program, const std::string& argument) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string argv0 = program, argv1 = argument;
    char* argv[] = {argv0.data(), argv1.data(), nullptr};
    pid_t child = 0;
    int failed = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return;  // no opener installed: the menu simply stays
    // The game goes on at once; a thread of its own collects the child.
    std::thread([child] {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

int MessageBoxW(HWND, const wchar_t* text, const wchar_t* caption, unsigned int type) {
    std::string text8 = Utf8(text), caption8 = Utf8(caption);
    bool yesNo = (type & 0xF) == MB_YESNO;
    int answer;
    if (platform::Headless()) {
        answer = yesNo ? platform::ScriptNextAnswer() : IDOK;
    } else {
        answer = ShowBox(text8, caption8, type, yesNo);
    }
    char style[16];
    std::snprintf(style, sizeof style, "%x", type);
    platform::Log("msgbox " + std::string(style) + " " + std::to_string(answer) + " " + OneLine(text8));
    return answer;
}

HINSTANCE ShellExecuteW(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t*, const wchar_t*, int) {
    if (!file || (verb && std::wcscmp(verb, L"open") != 0)) return nullptr;
    std::string path = Utf8(file);
    if (path.empty()) return nullptr;
    // The viewer gets an absolute path as one argument: no shell, no search.
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).string();
    if (error) absolute = path;
    platform::Log("open " + absolute);
    if (!platform::Headless()) Spawn("xdg-open", absolute);
    // Above 32 means "started" to a caller that looks; the game does not.
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(33));
}
