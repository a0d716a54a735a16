// The back buffer, the draw state and the primitives: boxes, outlines and
// coverage masks (the glyphs of text.cpp), all clipped to the screen.
#include <algorithm>
#include <iterator>

#include "internal.h"
#include "platform.h"
#include "raster.h"

namespace platform {

// Page-aligned and a whole number of pages, so that presenting can put the
// window surface's own pages in its place (surface_alias.cpp).
alignas(4096) uint32_t backBuffer[SCREEN_WIDTH * SCREEN_HEIGHT];
// The loading screen draws before the game sets any state.
DrawState drawState = {DX_BLENDMODE_NOBLEND, 0, 255, 255, 255};

namespace {
// While this is on, ClearDrawScreen only records the clear, and the next draw that changes pixels
// carries it out.
bool clearsDeferred = false;
// True means the buffer still holds old pixels that count as black. Code that reads or partly
// overwrites the buffer must settle first.
bool clearPending = false;

// Both ranges are half-open. An empty row range does nothing, but x0 must not exceed x1.
void FillRows(int y0, int y1, int x0, int x1) {
    for (int y = y0; y < y1; ++y)
        std::fill(backBuffer + y * SCREEN_WIDTH + x0, backBuffer + y * SCREEN_WIDTH + x1, 0u);
}
}  // namespace

void DeferClears(bool on) {
    // A clear recorded so far is carried out before the switch, so none is left pending once
    // deferring is off.
    SettleClear();
    clearsDeferred = on;
}

bool ClearPending() { return clearPending; }

void SettleClear() {
    if (!clearPending) return;
    clearPending = false;
    std::fill(std::begin(backBuffer), std::end(backBuffer), 0u);
}

// Blackens everything except the box, which keeps its stale pixels. The caller must then overwrite
// every pixel of the box without reading it.
void SettleClearAround(int x0, int y0, int x1, int y1) {
    if (!clearPending) return;
    clearPending = false;
    x0 = std::clamp(x0, 0, SCREEN_WIDTH);
    // Using x0 as the lower bound turns an inverted box into an empty one: 50 to 20 becomes 50 to
    // 50, and the bands below then cover the whole screen.
    x1 = std::clamp(x1, x0, SCREEN_WIDTH);
    y0 = std::clamp(y0, 0, SCREEN_HEIGHT);
    y1 = std::clamp(y1, y0, SCREEN_HEIGHT);
    FillRows(0, y0, 0, SCREEN_WIDTH);
    if (x0 > 0) FillRows(y0, y1, 0, x0);
    if (x1 < SCREEN_WIDTH) FillRows(y0, y1, x1, SCREEN_WIDTH);
    FillRows(y1, SCREEN_HEIGHT, 0, SCREEN_WIDTH);
}

namespace raster {
namespace {
#include "raster_spans.inc"
}  // namespace

const Spans scalarSpans = {ImageSpan, OpaqueSpan, CoverageSpan, FillSpan, CopySpan};

namespace {

const Spans* BestSpans() {
#if defined(__x86_64__)
    // This runs as the initializer of spans, before main, so the CPU data is set up before it is
    // queried. The fallback needs no test because SSE2 belongs to every x86-64 CPU.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return &avx2Spans;
    return &sse2Spans;
#else
    return &scalarSpans;
#endif
}

}  // namespace

const Spans* spans = BestSpans();

// On false the current table stays in use. Levels 1 and 2 exist only on x86-64.
bool SelectSpans(int level) {
    switch (level) {
    case 0:
        spans = &scalarSpans;
        return true;
#if defined(__x86_64__)
    case 1:
        spans = &sse2Spans;
        return true;
    case 2:
        if (!__builtin_cpu_supports("avx2")) return false;
        spans = &avx2Spans;
        return true;
#endif
    default:
        return false;
    }
}

// Takes a clamped snapshot of drawState for one draw. NOBLEND ignores the stored parameter: with 0
// stored, param is still 255 and the draw is visible. ALPHA with 0 sets nothing, and callers then
// return before touching the buffer or a pending clear.
BlendSetup CurrentBlend() {
    BlendSetup b = {};
    const int mode = drawState.blendMode;
    b.param = mode == DX_BLENDMODE_NOBLEND ? 255 : std::clamp(drawState.blendParam, 0, 255);
    b.brightR = std::clamp(drawState.brightR, 0, 255);
    b.brightG = std::clamp(drawState.brightG, 0, 255);
    b.brightB = std::clamp(drawState.brightB, 0, 255);
    b.add = mode == DX_BLENDMODE_ADD;
    b.invert = mode == DX_BLENDMODE_INVSRC;
    b.scale = b.param < 255;
    b.tint = b.brightR != 255 || b.brightG != 255 || b.brightB != 255;
    b.nothing = b.param == 0;
    b.plainCopy = !b.add && !b.invert && !b.scale && !b.tint;
    return b;
}

// Tints before inverting, and the order matters: channel 255 at bright 128 becomes 128, then 127,
// while inverting first would give 0. The top byte is dropped, and b.param is left for the caller
// to apply.
uint32_t TintColor(uint32_t color, const BlendSetup& b) {
    const int shifts[3] = {16, 8, 0};
    const int bright[3] = {b.brightR, b.brightG, b.brightB};
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        uint32_t v = (color >> shifts[c]) & 0xFF;
        if (b.tint) v = Div255(v * static_cast<uint32_t>(bright[c]));
        if (b.invert) v = 255 - v;
        out |= v << shifts[c];
    }
    return out;
}

}  // namespace raster

namespace {

// A box clipped to the screen; false when nothing of it is on the screen.
// Only comparisons, so no coordinate can overflow.
bool ClipBox(int& x1, int& y1, int& x2, int& y2) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, SCREEN_WIDTH);
    y2 = std::min(y2, SCREEN_HEIGHT);
    // Also false for an empty or inverted box, so FillBox gets a positive width and height.
    return x1 < x2 && y1 < y2;
}

void FillBox(int x1, int y1, int x2, int y2, uint32_t color) {
    if (!ClipBox(x1, y1, x2, y2)) return;
    const raster::BlendSetup b = raster::CurrentBlend();
    if (b.nothing) return;
    const uint32_t c = raster::TintColor(color, b);
    const int width = x2 - x1;
    uint32_t* corner = backBuffer + y1 * SCREEN_WIDTH + x1;
    // At full strength without ADD the result doesn't depend on the old pixels, as any inversion
    // is already in c. Only the surroundings then need clearing. ADD reads the buffer even at 255,
    // so it takes the other branch.
    if (!b.add && b.param == 255) {
        SettleClearAround(x1, y1, x2, y2);
        for (int y = y1; y < y2; ++y, corner += SCREEN_WIDTH) std::fill_n(corner, width, c);
    } else {
        SettleClear();
        raster::spans->fill(corner, SCREEN_WIDTH, width, y2 - y1, c, b.param, b.add);
    }
}

}  // namespace

void BlendCoverage(int x, int y, const uint8_t* coverage, int width, int height, int pitch,
                   uint32_t color) {
    if (!coverage || width <= 0 || height <= 0 || pitch < width) return;
    // The edges are 64-bit because x + width can exceed an int. With x = -3 and width 10, columns
    // 0 to 6 are drawn and the mask starts 3 bytes into its row.
    const long long left = std::max<long long>(x, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + width, SCREEN_WIDTH);
    const long long top = std::max<long long>(y, 0);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, SCREEN_HEIGHT);
    if (left >= right || top >= bottom) return;
    const raster::BlendSetup b = raster::CurrentBlend();
    if (b.nothing) return;
    // The mask blends with what lies beneath, so the whole clear must be done first.
    SettleClear();
    const uint32_t c = raster::TintColor(color, b);
    const uint8_t* mask = coverage + (top - y) * pitch + (left - x);
    raster::spans->coverage(backBuffer + top * SCREEN_WIDTH + left, SCREEN_WIDTH, mask, pitch,
                            static_cast<int>(right - left), static_cast<int>(bottom - top), c, b);
}

}  // namespace platform

using platform::drawState;

int SetDrawScreen(int screen) { return screen == DX_SCREEN_BACK ? 0 : -1; }

// Always opaque black, whatever the blend mode and bright; both stay as set.
int ClearDrawScreen() {
    if (platform::clearsDeferred) {
        platform::clearPending = true;
    } else {
        std::fill(std::begin(platform::backBuffer), std::end(platform::backBuffer), 0u);
    }
    return 0;
}

// An unknown mode returns -1 and leaves both mode and parameter as they were.
int SetDrawBlendMode(int blendMode, int blendParam) {
    if (blendMode != DX_BLENDMODE_NOBLEND && blendMode != DX_BLENDMODE_ALPHA &&
        blendMode != DX_BLENDMODE_ADD && blendMode != DX_BLENDMODE_INVSRC)
        return -1;
    // Clamped as an int: the game passes 256 and 261 for "opaque" and -5 for
    // "invisible"; a byte would wrap them to 0, 5 and 251.
    drawState.blendMode = blendMode;
    drawState.blendParam = std::clamp(blendParam, 0, 255);
    return 0;
}

int SetDrawBright(int red, int green, int blue) {
    drawState.brightR = std::clamp(red, 0, 255);
    drawState.brightG = std::clamp(green, 0, 255);
    drawState.brightB = std::clamp(blue, 0, 255);
    return 0;
}

// Packs red, green and blue from bit 16 down, the layout TintColor unpacks: 300, 16, -1 gives
// 0xFF1000.
unsigned int GetColor(int red, int green, int blue) {
    return static_cast<unsigned int>(std::clamp(red, 0, 255)) << 16 |
           static_cast<unsigned int>(std::clamp(green, 0, 255)) << 8 |
           static_cast<unsigned int>(std::clamp(blue, 0, 255));
}

int DrawFillBox(int x1, int y1, int x2, int y2, unsigned int color) {
    platform::FillBox(x1, y1, x2, y2, color);
    return 0;
}

int DrawLineBox(int x1, int y1, int x2, int y2, unsigned int color) {
    // The right and bottom edges are exclusive. Past this test, y1 + 1 and y2 - 1 cannot overflow.
    if (x2 <= x1 || y2 <= y1) return 0;
    // Four edges that never overlap, so a translucent outline has even corners.
    using platform::FillBox;
    // For 10, 10, 14, 13 the top and bottom rows take 4 pixels each and the sides one each, in row
    // 11. A box one pixel high or wide skips the repeated edge, which would blend twice.
    FillBox(x1, y1, x2, y1 + 1, color);
    if (y2 - 1 > y1) FillBox(x1, y2 - 1, x2, y2, color);
    if (y2 - 1 > y1 + 1) {
        FillBox(x1, y1 + 1, x1 + 1, y2 - 1, color);
        if (x2 - 1 > x1) FillBox(x2 - 1, y1 + 1, x2, y2 - 1, color);
    }
    return 0;
}

int DrawBox(int x1, int y1, int x2, int y2, unsigned int color, int fillFlag) {
    return fillFlag ? DrawFillBox(x1, y1, x2, y2, color) : DrawLineBox(x1, y1, x2, y2, color);
}
