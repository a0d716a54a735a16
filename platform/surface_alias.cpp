// Drawing straight into the window surface.
//
// Where the window surface has exactly the back buffer's size, pitch and
// format and lives in memory shared with the display server (X11 with
// MIT-SHM), the pages of backBuffer are replaced by a second mapping of the
// surface's own pages: every draw then lands in the surface, and presenting
// sends it without copying the picture first. Anywhere else (a surface in
// private memory, a scaled window, another format) backBuffer keeps pages of
// its own and presenting copies it, as before. Either way backBuffer stays
// the same array at the same address, so nothing that draws can tell.
#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "internal.h"
#include "runtime.h"

namespace platform {
namespace {

constexpr size_t BACK_BUFFER_BYTES = sizeof backBuffer;
void* aliasedPixels = nullptr;  // the surface pixels backBuffer maps, or null

bool PageAligned(const void* address) {
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 && reinterpret_cast<uintptr_t>(address) % static_cast<uintptr_t>(page) == 0 &&
           BACK_BUFFER_BYTES % static_cast<size_t>(page) == 0;
}

bool Fits(const SDL_Surface* surface) {
    return surface && surface->pixels && surface->w == SCREEN_WIDTH && surface->h == SCREEN_HEIGHT &&
           surface->pitch == SCREEN_WIDTH * 4 && surface->format && surface->format->format == SDL_PIXELFORMAT_RGB888 &&
           PageAligned(surface->pixels) && PageAligned(backBuffer);
}

}  // namespace

bool AliasBackBuffer(SDL_Surface* surface) {
    if (surface && aliasedPixels == surface->pixels) return true;
    if (!Fits(surface)) {
        UnaliasBackBuffer();
        return false;
    }
    // An old size of 0 maps the same pages a second time; only a shared
    // mapping allows it, so a surface in private memory is refused here,
    // untouched. The picture drawn so far moves into the surface.
    std::vector<uint32_t> picture(backBuffer, backBuffer + SCREEN_WIDTH * SCREEN_HEIGHT);
    void* mapped = mremap(surface->pixels, 0, BACK_BUFFER_BYTES, MREMAP_MAYMOVE | MREMAP_FIXED, backBuffer);
    if (mapped == MAP_FAILED) {
        UnaliasBackBuffer();
        return false;
    }
    std::memcpy(backBuffer, picture.data(), BACK_BUFFER_BYTES);
    aliasedPixels = surface->pixels;
    return true;
}

void UnaliasBackBuffer() {
    if (!aliasedPixels) return;
    std::vector<uint32_t> picture(backBuffer, backBuffer + SCREEN_WIDTH * SCREEN_HEIGHT);
    // Should the fresh pages be refused, the shared ones stay: they remain
    // valid memory for as long as they are mapped, only no longer shown.
    if (mmap(backBuffer, BACK_BUFFER_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
        MAP_FAILED)
        return;
    std::memcpy(backBuffer, picture.data(), BACK_BUFFER_BYTES);
    aliasedPixels = nullptr;
}

}  // namespace platform
