// What the window, clock, script, log and dialog files share beyond internal.h.
#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_Surface;

namespace platform {

// ---- Window (system.cpp) -----------------------------------------------------
// The main window while it is shown and not closed, else null: the only window
// a message box may sit on.
SDL_Window* VisibleWindow();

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
