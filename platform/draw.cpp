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
bool clearsDeferred = false;

// While a clear is put off, the back buffer's picture is the backdrop: black
// with, over it, the deferred screen-wide opaque draws in their order. Each
// row is cut into blocks of 8 pixels; a block is written with the backdrop
// (settled) only when a draw is about to reach it, or when the frame is
// shown. A draw that only blends into a few boxes therefore costs the
// backdrop in those boxes alone.
constexpr int BLOCK = 8;
constexpr int BLOCKS = SCREEN_WIDTH / BLOCK;
static_assert(SCREEN_WIDTH % BLOCK == 0 && BLOCKS <= 128);
using BlockMask = unsigned __int128;

bool backdropPending = false;
BlockMask settledBlocks[SCREEN_HEIGHT];
BackdropDraw deferredDraws[MAX_BACKDROP_DRAWS];
int deferredCount = 0;
const uint32_t* backdropRows[SCREEN_HEIGHT];  // per row, the source pixel of x 0, or null for black
int backdropStrides[SCREEN_HEIGHT];

// The blocks that may no longer show the tile layer's kept picture
// (kept_tiles.cpp) as it was last laid into the back buffer: every write to
// the back buffer marks the blocks it reaches. Elsewhere the back buffer
// still holds that picture, so laying the same picture again in the next
// frame copies only the marked blocks. With keptLaid false every block
// counts as marked.
bool keptLaid = false;
BlockMask drawnBlocks[SCREEN_HEIGHT];

BlockMask BlocksBelow(int b) { return b >= 128 ? ~BlockMask(0) : (BlockMask(1) << b) - 1; }
BlockMask BlockRange(int b0, int b1) { return BlocksBelow(b1) & ~BlocksBelow(b0); }
int LowestBlock(BlockMask m) {
    const uint64_t low = static_cast<uint64_t>(m);
    return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<uint64_t>(m >> 64));
}

// Rows y0..y1-1, columns x0..x1-1 of the backdrop into the back buffer;
// the rows show the same deferred draw (or black).
void WriteBackdropRows(int y0, int y1, int x0, int x1) {
    uint32_t* dst = backBuffer + y0 * SCREEN_WIDTH + x0;
    if (const uint32_t* from = backdropRows[y0]) {
        raster::spans->copy(dst, SCREEN_WIDTH, from + x0, backdropStrides[y0], x1 - x0, y1 - y0);
    } else {
        for (int y = y0; y < y1; ++y, dst += SCREEN_WIDTH) std::fill(dst, dst + (x1 - x0), 0u);
    }
}

// Settles the blocks of `range` not settled yet in rows y0..y1-1, and marks
// `mark` settled too: a band of rows whose open blocks are alike (as the
// rows of a box mostly are) at a time.
void SettleBlocks(int y0, int y1, BlockMask range, BlockMask mark) {
    for (int y = y0; y < y1;) {
        BlockMask open = ~settledBlocks[y] & range;
        int next = y + 1;
        while (next < y1 && (~settledBlocks[next] & range) == open &&
               (backdropRows[next] == nullptr ? backdropRows[y] == nullptr
                                              : backdropRows[next] == backdropRows[next - 1] + backdropStrides[y]))
            ++next;
        for (int k = y; k < next; ++k) {
            settledBlocks[k] |= range | mark;
            drawnBlocks[k] |= range | mark;
        }
        while (open != 0) {
            const int first = LowestBlock(open);
            const int end = first + LowestBlock(~(open >> first));
            WriteBackdropRows(y, next, first * BLOCK, end * BLOCK);
            open &= ~BlockRange(first, end);
        }
        y = next;
    }
}

void MarkDrawn(int y0, int y1, BlockMask range) {
    for (int y = y0; y < y1; ++y) drawnBlocks[y] |= range;
}

// The box clamped to the screen; false when nothing of it is on the screen.
bool ClampToScreen(int& x0, int& y0, int& x1, int& y1) {
    x0 = std::clamp(x0, 0, SCREEN_WIDTH);
    x1 = std::clamp(x1, x0, SCREEN_WIDTH);
    y0 = std::clamp(y0, 0, SCREEN_HEIGHT);
    y1 = std::clamp(y1, y0, SCREEN_HEIGHT);
    return x0 < x1 && y0 < y1;
}
}  // namespace

void WriteBackdrop(uint32_t* row, int y, int x0, int x1) {
    if (x0 >= x1) return;
    // Deferred draws span the screen's width, so a row shows the last one
    // that reaches it, or black.
    const uint32_t* from = backdropRows[y];
    if (from) raster::spans->copy(row + x0, 0, from + x0, 0, x1 - x0, 1);
    else std::fill(row + x0, row + x1, 0u);
}

void DeferClears(bool on) {
    SettleClear();
    clearsDeferred = on;
    KeptPictureStale();
}

bool ClearPending() { return backdropPending; }

void SettleClear() {
    if (!backdropPending) return;
    SettleBlocks(0, SCREEN_HEIGHT, BlockRange(0, BLOCKS), 0);
    EndBackdrop();
}

void SettleInside(int x0, int y0, int x1, int y1) {
    if (!ClampToScreen(x0, y0, x1, y1)) return;
    const BlockMask range = BlockRange(x0 / BLOCK, (x1 + BLOCK - 1) / BLOCK);
    if (backdropPending) SettleBlocks(y0, y1, range, 0);
    else MarkDrawn(y0, y1, range);
}

void SettleUnder(int x0, int y0, int x1, int y1) {
    if (!ClampToScreen(x0, y0, x1, y1)) return;
    if (!backdropPending) {
        MarkDrawn(y0, y1, BlockRange(x0 / BLOCK, (x1 + BLOCK - 1) / BLOCK));
        return;
    }
    // Blocks the box covers whole need no backdrop; those it cuts do.
    const int whole0 = (x0 + BLOCK - 1) / BLOCK, whole1 = x1 / BLOCK;
    const BlockMask all = BlockRange(x0 / BLOCK, (x1 + BLOCK - 1) / BLOCK);
    const BlockMask whole = whole0 < whole1 ? BlockRange(whole0, whole1) : 0;
    SettleBlocks(y0, y1, all & ~whole, whole);
}

bool DeferBackdropDraw(const BackdropDraw& draw) {
    if (!backdropPending || deferredCount == MAX_BACKDROP_DRAWS) return false;
    if (draw.x0 != 0 || draw.x1 != SCREEN_WIDTH || draw.y0 < 0 || draw.y1 > SCREEN_HEIGHT || draw.y0 >= draw.y1)
        return false;
    // Over blocks already drawn on, the draw must happen now.
    for (int y = draw.y0; y < draw.y1; ++y)
        if (settledBlocks[y] != 0) return false;
    deferredDraws[deferredCount++] = draw;
    for (int y = draw.y0; y < draw.y1; ++y) {
        backdropRows[y] = draw.pixels + static_cast<ptrdiff_t>(y - draw.y0) * draw.stride;
        backdropStrides[y] = draw.stride;
    }
    return true;
}

int BackdropRuns(int y, BackdropRun* runs) {
    const BlockMask all = BlocksBelow(BLOCKS);
    const BlockMask settled = backdropPending ? settledBlocks[y] : all;
    const BlockMask drawn = keptLaid ? drawnBlocks[y] & ~settled : all & ~settled;
    if (settled == 0 && drawn == 0) {
        runs[0] = {0, SCREEN_WIDTH, false, false};
        return 1;
    }
    int count = 0;
    for (int b = 0; b < BLOCKS;) {
        const bool isSettled = (settled >> b) & 1, isDrawn = (drawn >> b) & 1;
        const BlockMask other = (isSettled ? ~settled : settled) | (isDrawn ? ~drawn : drawn);
        const BlockMask rest = other & ~BlocksBelow(b) & all;
        const int end = rest == 0 ? BLOCKS : LowestBlock(rest);
        runs[count++] = {b * BLOCK, end * BLOCK, isSettled, isDrawn};
        b = end;
    }
    return count;
}

int BackdropBand(int y, int* rows, BackdropRun* runs) {
    const int count = BackdropRuns(y, runs);
    const BlockMask settled = backdropPending ? settledBlocks[y] : BlocksBelow(BLOCKS);
    const BlockMask drawn = keptLaid ? drawnBlocks[y] : 0;
    int next = y + 1;
    if (backdropPending) {
        while (next < SCREEN_HEIGHT && settledBlocks[next] == settled && (!keptLaid || drawnBlocks[next] == drawn))
            ++next;
    } else {
        while (next < SCREEN_HEIGHT && (!keptLaid || drawnBlocks[next] == drawn)) ++next;
    }
    *rows = next - y;
    return count;
}

void KeptPictureStale() { keptLaid = false; }

void KeptPictureLaid() {
    keptLaid = true;
    std::copy(std::begin(settledBlocks), std::end(settledBlocks), std::begin(drawnBlocks));
}

const BackdropDraw* BackdropDraws(int* count) {
    *count = backdropPending ? deferredCount : 0;
    return deferredDraws;
}

void EndBackdrop() {
    backdropPending = false;
    for (int i = 0; i < deferredCount; ++i) deferredDraws[i].owner.reset();
    deferredCount = 0;
}

namespace raster {
namespace {
#include "raster_spans.inc"
}  // namespace

const Spans scalarSpans = {ImageSpan, OpaqueSpan, CoverageSpan, FillSpan, CopySpan, TurnedSpan, PlainTurnedStarts};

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

bool SelectSpans(int level) {
    switch (level) {
    case 0: spans = &scalarSpans; return true;
#if defined(__x86_64__)
    case 1: spans = &sse2Spans; return true;
    case 2:
        if (!__builtin_cpu_supports("avx2")) return false;
        spans = &avx2Spans;
        return true;
#endif
    default: return false;
    }
}

namespace {
// The setup of the draw state, made again only when the state changes: the
// game sets the blend mode and bright around nearly every draw, mostly to
// what they already are.
BlendSetup currentSetup = BlendOf(DX_BLENDMODE_NOBLEND, 0);
}  // namespace

BlendSetup CurrentBlend() { return currentSetup; }

void DrawStateChanged() { currentSetup = BlendOf(drawState.blendMode, drawState.blendParam); }

BlendSetup BlendOf(int mode, int param) {
    BlendSetup b = {};
    b.param = mode == DX_BLENDMODE_NOBLEND ? 255 : std::clamp(param, 0, 255);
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
    if (!b.add && b.param == 255) {
        SettleUnder(x1, y1, x2, y2);
        for (int y = y1; y < y2; ++y, corner += SCREEN_WIDTH) std::fill_n(corner, width, c);
    } else {
        SettleInside(x1, y1, x2, y2);
        raster::spans->fill(corner, SCREEN_WIDTH, width, y2 - y1, c, b.param, b.add);
    }
}

}  // namespace

void BlendCoverage(int x, int y, const uint8_t* coverage, int width, int height, int pitch, uint32_t color) {
    if (!coverage || width <= 0 || height <= 0 || pitch < width) return;
    const long long left = std::max<long long>(x, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + width, SCREEN_WIDTH);
    const long long top = std::max<long long>(y, 0);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, SCREEN_HEIGHT);
    if (left >= right || top >= bottom) return;
    const raster::BlendSetup b = raster::CurrentBlend();
    if (b.nothing) return;
    SettleInside(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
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
        platform::EndBackdrop();
        platform::backdropPending = true;
        std::fill(std::begin(platform::settledBlocks), std::end(platform::settledBlocks), 0);
        std::fill(std::begin(platform::backdropRows), std::end(platform::backdropRows), nullptr);
    } else {
        std::fill(std::begin(platform::backBuffer), std::end(platform::backBuffer), 0u);
        platform::KeptPictureStale();
    }
    return 0;
}

int SetDrawBlendMode(int blendMode, int blendParam) {
    if (blendMode != DX_BLENDMODE_NOBLEND && blendMode != DX_BLENDMODE_ALPHA && blendMode != DX_BLENDMODE_ADD &&
        blendMode != DX_BLENDMODE_INVSRC)
        return -1;
    // Clamped as an int: the game passes 256 and 261 for "opaque" and -5 for
    // "invisible"; a byte would wrap them to 0, 5 and 251.
    blendParam = std::clamp(blendParam, 0, 255);
    if (drawState.blendMode == blendMode && drawState.blendParam == blendParam) return 0;
    drawState.blendMode = blendMode;
    drawState.blendParam = blendParam;
    platform::raster::DrawStateChanged();
    return 0;
}

int SetDrawBright(int red, int green, int blue) {
    red = std::clamp(red, 0, 255);
    green = std::clamp(green, 0, 255);
    blue = std::clamp(blue, 0, 255);
    if (drawState.brightR == red && drawState.brightG == green && drawState.brightB == blue) return 0;
    drawState.brightR = red;
    drawState.brightG = green;
    drawState.brightB = blue;
    platform::raster::DrawStateChanged();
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
