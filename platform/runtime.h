// What the window, clock, script, log and dialog files share beyond internal.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;

namespace platform {

// ---- Window (system.cpp) -----------------------------------------------------
// The main window while it is shown and not closed, else null: the only window
// a message box may sit on.
SDL_Window* VisibleWindow();
// Whether a real run may use a video driver that shows nothing (tests only).
bool InvisibleVideoAllowed();

// ---- Message boxes (dialogs.cpp) ----------------------------------------------
// A box of our own: laid out, answered and drawn apart from any window, so a
// headless test sees the same picture and answers that a player gets.
struct BoxRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

enum BoxEventKind { BOX_KEY_DOWN, BOX_KEY_UP, BOX_MOUSE_DOWN, BOX_MOUSE_UP, BOX_CLOSE };
enum BoxKey {
    BOX_KEY_LEFT,
    BOX_KEY_RIGHT,
    BOX_KEY_TAB,
    BOX_KEY_BACK_TAB,
    BOX_KEY_RETURN,
    BOX_KEY_SPACE,
    BOX_KEY_ESCAPE
};
struct BoxEvent {
    BoxEventKind kind;
    int key = 0;       // a BoxKey, for the key events
    int x = 0, y = 0;  // in the box's pixels, for the mouse events
};

constexpr int BOX_NOTHING_ARMED = -1;
constexpr int BOX_CLOSE_ARMED = -2;  // the caption's close button
constexpr int BOX_ARMED_BY_MOUSE = -1;

struct DialogBox {
    std::wstring caption;
    std::vector<std::wstring> lines;
    unsigned int icon = 0;  // MB_ICON* bits of the style
    int font = 0, lineHeight = 0;
    int width = 0, height = 0;
    BoxRect captionBar, closeButton, iconArea, textArea, buttonStrip;
    int buttonCount = 0;
    BoxRect buttons[2];
    const wchar_t* labels[2] = {};
    int answers[2] = {};
    int dismissAnswer = 0;  // Escape and the close button
    int focus = 0;
    int armed = BOX_NOTHING_ARMED;  // a button index, or BOX_CLOSE_ARMED
    int armedBy = 0;                // the BoxKey that armed it, or BOX_ARMED_BY_MOUSE
    bool done = false;
    int answer = 0;
};

// False when no font can be opened: the box cannot be shown.
bool LayOutDialogBox(DialogBox& box, const wchar_t* text, const wchar_t* caption, unsigned int type);
void DialogBoxInput(DialogBox& box, const BoxEvent& event);
// `pixels` holds box.width x box.height, 0x00RRGGBB.
void DrawDialogBox(const DialogBox& box, uint32_t* pixels);

// ---- X server (x11.cpp) -------------------------------------------------------
// The window's size as the X server has it: after a switch to full screen
// without a window manager it stays small while SDL believes it grew. False
// when the window is not on X11.
bool X11WindowSize(SDL_Window* window, int& width, int& height);
// Stores the title in every title property as UTF-8.
void X11SetUtf8Title(SDL_Window* window, const char* title);

// ---- Drawing straight into the window surface (surface_alias.cpp) -----------
// Makes backBuffer share the pages of a window surface of its size and
// format in shared memory, its picture kept; false (and backBuffer its own
// again) for any other surface. True at once for the surface already shared.
bool AliasBackBuffer(SDL_Surface* surface);
// Gives backBuffer pages of its own again, its picture kept.
void UnaliasBackBuffer();

// ---- Window icon (icon.cpp) ------------------------------------------------
constexpr int ICON_SIZE = 32;
// The icon of resource 101 as 0xAARRGGBB, row after row.
void WindowIconPixels(uint32_t out[ICON_SIZE * ICON_SIZE]);

// ---- Clock (clock.cpp) -------------------------------------------------------
// True when the game read the clock or waited since the last call: a frame
// that paces itself needs no throttling at ScreenFlip.
bool TakeClockUsedSinceFlip();

// ---- Exit log (log.cpp) ------------------------------------------------------
// Logs `exit CODE` once per process, CODE as the parent sees it (status & 0xFF).
void LogExit(int status);
// Makes every later exit() and the return from main log its code.
void RegisterExitLog();

}  // namespace platform
