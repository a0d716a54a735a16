// What SDL leaves wrong about a window on an X server, mended with Xlib on
// the display SDL opened.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <initializer_list>

#include "runtime.h"

namespace platform {
namespace {

bool X11WindowOf(SDL_Window* window, Display*& display, Window& x11Window) {
    if (!window) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    x11Window = info.info.x11.window;
    return display != nullptr && x11Window != 0;
}

}  // namespace

bool X11WindowSize(SDL_Window* window, int& width, int& height) {
    Display* display = nullptr;
    Window x11Window = 0;
    if (!X11WindowOf(window, display, x11Window)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, x11Window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return width > 0 && height > 0;
}

// SDL stores WM_NAME as Latin-1 text of the UTF-8 bytes, so a task bar that
// reads it rather than _NET_WM_NAME shows mojibake. Both get the UTF-8 bytes,
// typed UTF8_STRING, which every current client reads.
void X11SetUtf8Title(SDL_Window* window, const char* title) {
    Display* display = nullptr;
    Window x11Window = 0;
    if (!title || !X11WindowOf(window, display, x11Window)) return;
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title);
    int length = static_cast<int>(std::strlen(title));
    for (const char* name : {"WM_NAME", "_NET_WM_NAME"}) {
        Atom property = XInternAtom(display, name, False);
        XChangeProperty(display, x11Window, property, utf8, 8, PropModeReplace, bytes, length);
    }
    XFlush(display);
}

}  // namespace platform
