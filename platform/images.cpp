// Graph handles: loading, cutting, deleting and drawing images.
//
// A handle names a rectangle of a shared image, so LoadDivGraph cells and
// DerivationGraph cuts share their parent's pixels and deleting one of them
// never frees what the others draw. The table is the main thread's; only the
// decoding of an asynchronous load runs on a worker, into an image that no
// one reads until the job has been waited for.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "internal.h"
#include "platform.h"
#include "png_decode.h"
#include "raster.h"

namespace platform {

// About three times what the sample data's pictures take (22.5 MB).
LoadBudget pictureBudget{64LL << 20};

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
    // Each row cut into runs of one kind (RUN_CLEAR, RUN_OPAQUE, RUN_MIXED),
    // left to right, each run RUN_KIND | the column just past its end; row y's
    // runs are runs[rowRuns[y]] up to runs[rowRuns[y + 1]]. Drawing skips
    // clear runs, copies opaque ones and blends only the mixed ones. A list
    // of runs rather than a run per pixel: most rows hold a few runs, and a
    // table per pixel would cost half as much again as the pixels.
    std::vector<uint16_t> runs;
    std::vector<uint32_t> rowRuns;
    int job = 0;                       // the load's async job; 0 when loaded in place
    std::atomic<bool> decoded{false};  // written by the loader
    bool waited = false;               // main thread only
    bool ok = false;                   // main thread only, once waited
    long long budgeted = 0;            // its share of pictureBudget
    // A full-screen picture keeps its file between the frames that draw it:
    // its pixels are decoded when it is drawn and dropped once it has gone
    // unseen for a while (its runs stay). Its decoded size stays in the
    // budget, taken when the load checked it, so a decode never fails on it.
    std::vector<uint8_t> file;
    int lastDrawn = 0;  // the frame count when it was last drawn
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() { pictureBudget.Give(budgeted); }
};

struct Rect {
    long long x, y, w, h;
};

struct Graph {
    std::shared_ptr<Image> image;
    int x = 0, y = 0, w = 0, h = 0;  // the handle's part of the image
    bool whole = false;              // the whole image, its size known once loaded
    // Per row of the part inside the image: RUN_CLEAR or RUN_OPAQUE when the
    // whole row is, else RUN_MIXED. Filled at the first draw; a cell whose
    // rows are uniform is then drawn without reading its runs.
    std::vector<uint16_t> rowKinds;
    // The smallest box of the part holding every pixel that is not clear,
    // in the image's coordinates; found at the first turned draw.
    Rect shown = {0, 0, 0, 0};
    bool shownKnown = false;
    int generation = 0;
    bool used = false;
};

constexpr int MAX_GRAPHS = 0x10000;  // the slot field of a handle
// A freed slot waits behind this many others before it is handed out again,
// so a stale handle seldom meets its slot's next owner (the generation tells
// them apart anyway).
constexpr size_t SLOT_REUSE_DELAY = 256;

struct GraphTable {
    std::vector<Graph> slots;
    std::deque<int> freeSlots;
};

GraphTable& Table() {
    static GraphTable* table = new GraphTable;  // outlives every exit path
    return *table;
}

constexpr uint16_t RUN_CLEAR = 0 << 14, RUN_OPAQUE = 1 << 14, RUN_MIXED = 2 << 14;
constexpr uint16_t RUN_KIND = 3 << 14, RUN_LENGTH = (1 << 14) - 1;  // widths stay below 2^14
// Clear and opaque runs shorter than these next to mixed ones are blended
// with them: one blend of a few more pixels costs less than a call per run.
constexpr int SHORT_CLEAR_RUN = 16, SHORT_OPAQUE_RUN = 32;
// Mixed rows up to this wide are blended whole rather than run by run.
constexpr int NARROW_SPAN = 64;

uint16_t PixelKind(uint32_t pixel) {
    const uint32_t a = pixel >> 24;
    return a == 0 ? RUN_CLEAR : a == 255 ? RUN_OPAQUE : RUN_MIXED;
}

void MeasureRuns(Image& img) {
    static_assert(PNG_MAX_SIDE <= RUN_LENGTH);
    struct Run {
        uint16_t kind;
        int start, length;
    };
    std::vector<Run> row;
    std::vector<uint16_t> runs;
    std::vector<uint32_t> rowRuns;
    rowRuns.reserve(static_cast<size_t>(img.height) + 1);
    for (int y = 0; y < img.height; ++y) {
        const uint32_t* px = img.pixels.data() + static_cast<size_t>(y) * img.width;
        row.clear();
        for (int x = 0; x < img.width; ++x) {
            const uint16_t kind = PixelKind(px[x]);
            if (row.empty() || row.back().kind != kind) row.push_back({kind, x, 0});
            ++row.back().length;
        }
        // A chain of short runs next to a mixed one joins it, whichever side
        // it lies on: one pass each way finds every such chain.
        auto absorb = [&](size_t i) {
            Run& r = row[i];
            const int shortRun = r.kind == RUN_CLEAR ? SHORT_CLEAR_RUN : SHORT_OPAQUE_RUN;
            const bool nextToMixed =
                (i > 0 && row[i - 1].kind == RUN_MIXED) || (i + 1 < row.size() && row[i + 1].kind == RUN_MIXED);
            if (r.length < shortRun && nextToMixed) r.kind = RUN_MIXED;
        };
        for (size_t i = 0; i < row.size(); ++i) absorb(i);
        for (size_t i = row.size(); i-- > 0;) absorb(i);
        rowRuns.push_back(static_cast<uint32_t>(runs.size()));
        for (size_t i = 0; i < row.size();) {
            size_t j = i + 1;
            while (j < row.size() && row[j].kind == row[i].kind) ++j;
            const int end = row[j - 1].start + row[j - 1].length;
            runs.push_back(static_cast<uint16_t>(row[i].kind | end));
            i = j;
        }
    }
    rowRuns.push_back(static_cast<uint32_t>(runs.size()));
    runs.shrink_to_fit();
    img.runs = std::move(runs);
    img.rowRuns = std::move(rowRuns);
}

// The run of row y that holds column x (0 <= x < width).
const uint16_t* RunAt(const Image& img, long long y, long long x) {
    const uint16_t* first = img.runs.data() + img.rowRuns[static_cast<size_t>(y)];
    const uint16_t* last = img.runs.data() + img.rowRuns[static_cast<size_t>(y) + 1];
    return std::upper_bound(first, last, x, [](long long column, uint16_t run) { return column < (run & RUN_LENGTH); });
}

// Pictures at least as large as the screen are kept as their files; the
// smaller ones (sprite sheets, tiles, the HUD) are drawn too often to pay a
// decode now and then.
constexpr long long KEPT_AS_FILE_FROM = static_cast<long long>(SCREEN_WIDTH) * SCREEN_HEIGHT;
// A picture kept as its file is dropped after this many frames unseen: long
// enough that one drawn every few frames (a blink) stays decoded, short
// enough that a stage left behind gives its background back at once.
constexpr int DROP_AFTER_FRAMES = 60;

int framesShown = 0;  // main thread only
// The pictures kept as files whose pixels are decoded, for GraphAfterFlip.
std::vector<std::weak_ptr<Image>>& DecodedFromFile() {
    static auto* list = new std::vector<std::weak_ptr<Image>>;
    return *list;
}

bool TakeBudget(Image& img, long long bytes) {
    if (!pictureBudget.Take(bytes)) return false;
    img.budgeted += bytes;
    return true;
}

bool LoadInto(Image& img, const std::wstring& path) {
    std::vector<uint8_t> bytes;
    if (!ArchiveReadFile(path, bytes)) {
        std::fprintf(stderr, "platform: cannot read %s\n", WideToUtf8(path).c_str());
        return false;
    }
    DecodedPng png;
    std::string error;
    auto allow = [&img](int width, int height) {
        return TakeBudget(img, static_cast<long long>(width) * height * static_cast<long long>(sizeof(uint32_t)));
    };
    bool ok = DecodePng(bytes.data(), bytes.size(), png, &error, allow);
    if (ok) {
        img.width = png.width;
        img.height = png.height;
        img.pixels = std::move(png.pixels);
        MeasureRuns(img);
        ok = TakeBudget(
            img, static_cast<long long>(img.runs.size() * sizeof(uint16_t) + img.rowRuns.size() * sizeof(uint32_t)));
        if (!ok) error = "picture beyond the budget of all pictures";
    }
    if (ok && static_cast<long long>(img.width) * img.height >= KEPT_AS_FILE_FROM) {
        ok = TakeBudget(img, static_cast<long long>(bytes.size()));
        if (ok) {
            img.file = std::move(bytes);
            img.pixels = std::vector<uint32_t>();
        } else {
            error = "picture beyond the budget of all pictures";
        }
    }
    if (!ok) {
        std::fprintf(stderr, "platform: cannot decode %s: %s\n", WideToUtf8(path).c_str(), error.c_str());
        // A failed picture keeps nothing, and none of the budget.
        img.width = img.height = 0;
        img.pixels = std::vector<uint32_t>();
        img.runs = std::vector<uint16_t>();
        img.rowRuns = std::vector<uint32_t>();
        img.file = std::vector<uint8_t>();
        pictureBudget.Give(img.budgeted);
        img.budgeted = 0;
    }
    return ok;
}

// The image of a path, decoding on a worker while the async flag is on;
// null when a load in place fails.
std::shared_ptr<Image> StartLoad(const wchar_t* path) {
    auto img = std::make_shared<Image>();
    if (AsyncFlagOn()) {
        img->job = AsyncSubmit([img, file = std::wstring(path)]() {
            const bool ok = LoadInto(*img, file);
            img->decoded = ok;
            return ok;
        });
        return img;
    }
    if (!LoadInto(*img, path)) return nullptr;
    img->waited = img->ok = true;
    return img;
}

int NewHandle(std::shared_ptr<Image> image, int x, int y, int w, int h, bool whole) {
    GraphTable& t = Table();
    int slot;
    if (t.freeSlots.size() > SLOT_REUSE_DELAY ||
        (static_cast<int>(t.slots.size()) >= MAX_GRAPHS && !t.freeSlots.empty())) {
        slot = t.freeSlots.front();
        t.freeSlots.pop_front();
    } else if (static_cast<int>(t.slots.size()) < MAX_GRAPHS) {
        slot = static_cast<int>(t.slots.size());
        t.slots.emplace_back();
    } else {
        return -1;
    }
    Graph& g = t.slots[slot];
    g.image = std::move(image);
    g.x = x;
    g.y = y;
    g.w = w;
    g.h = h;
    g.whole = whole;
    g.rowKinds.clear();
    g.shownKnown = false;
    g.used = true;
    return MakeHandle(HANDLE_GRAPH, g.generation, slot);
}

void Release(int slot) {
    GraphTable& t = Table();
    Graph& g = t.slots[slot];
    g.image.reset();
    g.used = false;
    g.generation = (g.generation + 1) & 0x3FF;
    t.freeSlots.push_back(slot);
}

Graph* Find(int handle) {
    if (HandleKindOf(handle) != HANDLE_GRAPH) return nullptr;
    GraphTable& t = Table();
    const int slot = HandleSlot(handle);
    if (slot >= static_cast<int>(t.slots.size())) return nullptr;
    Graph& g = t.slots[slot];
    if (!g.used || handle != MakeHandle(HANDLE_GRAPH, g.generation, slot)) return nullptr;
    return &g;
}

// The image once its load has finished; null when it failed. Waits for a
// pending load.
Image* Ready(Graph& g) {
    Image& img = *g.image;
    if (!img.waited) {
        img.ok = AsyncWait(img.job) && img.decoded.load();
        img.waited = true;
    }
    return img.ok ? &img : nullptr;
}

// The image with its pixels, decoded again if they were dropped; null when
// its load failed. Counts as drawn this frame.
Image* Drawable(Graph& g) {
    Image* img = Ready(g);
    if (!img || img->file.empty()) return img;
    img->lastDrawn = framesShown;
    if (!img->pixels.empty()) return img;
    DecodedPng png;
    // The same bytes decoded once already; only memory can fail them now.
    if (!DecodePng(img->file.data(), img->file.size(), png) || png.width != img->width || png.height != img->height)
        return nullptr;
    img->pixels = std::move(png.pixels);
    DecodedFromFile().push_back(g.image);
    return img;
}

Rect RectOf(const Graph& g, const Image& img) {
    if (g.whole) return {0, 0, img.width, img.height};
    return {g.x, g.y, g.w, g.h};
}

// The part of a rectangle that lies inside the image.
Rect InsideImage(Rect r, const Image& img) {
    const long long x0 = std::max(r.x, 0LL), y0 = std::max(r.y, 0LL);
    const long long x1 = std::min(r.x + r.w, static_cast<long long>(img.width));
    const long long y1 = std::min(r.y + r.h, static_cast<long long>(img.height));
    return {x0, y0, std::max(x1 - x0, 0LL), std::max(y1 - y0, 0LL)};
}

// The box of `bounds` that holds every pixel not clear: what a turned draw
// must read, the rest changing nothing it is drawn over.
Rect ShownPart(const Image& img, Rect bounds) {
    long long x0 = bounds.x + bounds.w, x1 = bounds.x, y0 = bounds.y + bounds.h, y1 = bounds.y;
    for (long long y = bounds.y; y < bounds.y + bounds.h; ++y) {
        const uint16_t* run = RunAt(img, y, bounds.x);
        const uint16_t* last = img.runs.data() + img.rowRuns[static_cast<size_t>(y) + 1];
        for (long long start = bounds.x; run < last && start < bounds.x + bounds.w; ++run) {
            const long long end = std::min<long long>(*run & RUN_LENGTH, bounds.x + bounds.w);
            if ((*run & RUN_KIND) != RUN_CLEAR) {
                x0 = std::min(x0, start);
                x1 = std::max(x1, end);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
            start = end;
        }
    }
    if (x0 >= x1 || y0 >= y1) return {bounds.x, bounds.y, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// floor and ceil of a value well inside the range of int64_t, without a call.
double Floor(double v) {
    const double t = static_cast<double>(static_cast<int64_t>(v));
    return t > v ? t - 1 : t;
}
double Ceil(double v) { return -Floor(-v); }

// Source columns c0..c1-1 of one image row into the back buffer from dst on;
// mirrored, column c1-1 lands at dst.
void DrawRow(uint32_t* dst, const Image& img, int row, int c0, int c1, bool mirror, const raster::BlendSetup& b,
             uint32_t* scratch) {
    const uint32_t* src = img.pixels.data() + static_cast<size_t>(row) * img.width;
    const raster::Spans& spans = *raster::spans;
    const uint16_t* run = RunAt(img, row, c0);
    for (int c = c0; c < c1; ++run) {
        const int len = std::min<int>(*run & RUN_LENGTH, c1) - c;
        const uint16_t kind = *run & RUN_KIND;
        if (kind != RUN_CLEAR) {
            const uint32_t* from = src + c;
            uint32_t* out = dst + (mirror ? c1 - c - len : c - c0);
            if (mirror) {
                for (int k = 0; k < len; ++k) scratch[k] = from[len - 1 - k];
                from = scratch;
            }
            if (kind == RUN_MIXED) {
                spans.image(out, 0, from, 0, len, 1, b);
            } else if (b.plainCopy) {
                spans.copy(out, 0, from, 0, len, 1);
            } else {
                spans.opaque(out, 0, from, 0, len, 1, b);
            }
        }
        c += len;
    }
}

const std::vector<uint16_t>& RowKinds(Graph& g, const Image& img, Rect bounds) {
    if (bounds.w <= 0 || bounds.h <= 0) {
        g.rowKinds.clear();
    } else if (g.rowKinds.size() != static_cast<size_t>(bounds.h)) {
        g.rowKinds.resize(static_cast<size_t>(bounds.h));
        for (long long j = 0; j < bounds.h; ++j) {
            const uint16_t run = *RunAt(img, bounds.y + j, bounds.x);
            g.rowKinds[j] = (run & RUN_LENGTH) >= bounds.x + bounds.w ? run & RUN_KIND : RUN_MIXED;
        }
    }
    return g.rowKinds;
}

// Draws the w x h source rectangle at (sx, sy) of the image at (destX, destY),
// mirrored left to right inside its own place when `turn` is set. Only the
// part inside `bounds` (the handle's part of the image, whose rows are of
// the kinds `rowKinds`) shows.
void DrawPart(const Image& img, Rect bounds, const std::vector<uint16_t>& rowKinds, long long sx, long long sy, int w,
              int h, int destX, int destY, bool turn) {
    if (w <= 0 || h <= 0) return;
    const raster::BlendSetup b = raster::CurrentBlend();
    if (b.nothing) return;
    // Columns i of the rectangle land at destX + i and show source column
    // sx + i, or sx + w - 1 - i when mirrored.
    long long i0 = std::max(0LL, -static_cast<long long>(destX));
    long long i1 = std::min<long long>(w, static_cast<long long>(SCREEN_WIDTH) - destX);
    if (turn) {
        i0 = std::max(i0, sx + w - (bounds.x + bounds.w));
        i1 = std::min(i1, sx + w - bounds.x);
    } else {
        i0 = std::max(i0, bounds.x - sx);
        i1 = std::min(i1, bounds.x + bounds.w - sx);
    }
    const long long j0 = std::max({0LL, -static_cast<long long>(destY), bounds.y - sy});
    const long long j1 =
        std::min({static_cast<long long>(h), static_cast<long long>(SCREEN_HEIGHT) - destY, bounds.y + bounds.h - sy});
    if (i0 >= i1 || j0 >= j1) return;
    {
        // Rows wholly opaque, drawn without a blend, leave nothing of what
        // lay under them (over a pending backdrop, only that matters).
        bool replaces = ClearPending() && !b.add && !b.scale;
        for (long long j = j0; j < j1 && replaces; ++j)
            replaces = rowKinds[static_cast<size_t>(sy + j - bounds.y)] == RUN_OPAQUE;
        const int x0 = static_cast<int>(destX + i0), y0 = static_cast<int>(destY + j0);
        const int x1 = static_cast<int>(destX + i1), y1 = static_cast<int>(destY + j1);
        if (replaces) {
            SettleUnder(x0, y0, x1, y1);
        } else {
            SettleInside(x0, y0, x1, y1);
        }
    }
    const int c0 = static_cast<int>(turn ? sx + w - i1 : sx + i0);
    const int c1 = static_cast<int>(turn ? sx + w - i0 : sx + i1);
    const int n = c1 - c0;
    const raster::Spans& spans = *raster::spans;
    uint32_t scratch[SCREEN_WIDTH];
    for (long long j = j0; j < j1;) {
        const long long row = sy + j;
        const uint16_t kind = rowKinds[static_cast<size_t>(row - bounds.y)];
        uint32_t* dst = backBuffer + (destY + j) * SCREEN_WIDTH + (destX + i0);
        const uint32_t* from = img.pixels.data() + static_cast<size_t>(row) * img.width + c0;
        if (kind == RUN_CLEAR) {
            ++j;
        } else if (kind == RUN_MIXED && n > NARROW_SPAN) {
            DrawRow(dst, img, static_cast<int>(row), c0, c1, turn, b, scratch);
            ++j;
        } else if (kind == RUN_MIXED && !turn) {
            // Narrow rows blend whole, a band of them in one call: cheaper
            // than walking a few short runs per row.
            long long end = j + 1;
            while (end < j1 && rowKinds[static_cast<size_t>(sy + end - bounds.y)] == RUN_MIXED) ++end;
            spans.image(dst, SCREEN_WIDTH, from, img.width, n, static_cast<int>(end - j), b);
            j = end;
        } else if (turn) {
            for (int k = 0; k < n; ++k) scratch[k] = from[n - 1 - k];
            if (kind == RUN_MIXED) {
                spans.image(dst, 0, scratch, 0, n, 1, b);
            } else if (b.plainCopy) {
                spans.copy(dst, 0, scratch, 0, n, 1);
            } else {
                spans.opaque(dst, 0, scratch, 0, n, 1, b);
            }
            ++j;
        } else {
            // A band of opaque rows goes in one call.
            long long end = j + 1;
            while (end < j1 && rowKinds[static_cast<size_t>(sy + end - bounds.y)] == RUN_OPAQUE) ++end;
            const int rows = static_cast<int>(end - j);
            if (b.plainCopy) {
                spans.copy(dst, SCREEN_WIDTH, from, img.width, n, rows);
            } else {
                spans.opaque(dst, SCREEN_WIDTH, from, img.width, n, rows, b);
            }
            j = end;
        }
    }
}

// The steps k with 0 <= p0 + k * dp < limit, narrowed into [lo, hi); `inverse`
// is 1 / dp, or 0 for a step too small to matter within a row.
void NarrowSteps(double p0, double dp, double inverse, double limit, double& lo, double& hi) {
    if (inverse == 0) {
        if (p0 < 0 || p0 >= limit) hi = lo;
        return;
    }
    double a = -p0 * inverse, b = (limit - p0) * inverse;
    if (dp < 0) std::swap(a, b);
    lo = std::max(lo, a);
    hi = std::min(hi, b);
}

}  // namespace
}  // namespace platform

namespace platform::raster {

void PlainTurnedStarts(const TurnedSetup& f, int top, int bottom, TurnedStart* starts) {
    for (int row = top; row < bottom; ++row) {
        TurnedStart& st = starts[row - top];
        st.k0 = st.k1 = 0;
        const double dy = row + 0.5 - f.y;
        const double u0 = f.dx * f.ic + dy * f.is + f.halfW - f.uMin;
        const double v0 = -f.dx * f.is + dy * f.ic + f.halfH - f.vMin;
        double lo = 0, hi = f.width;
        NarrowSteps(u0, f.ic, f.inverseIc, f.uSpan, lo, hi);
        NarrowSteps(v0, -f.is, f.inverseIs, f.vSpan, lo, hi);
        if (lo >= hi) continue;
        // The first step and the fixed-point start come from the whole part,
        // so every point read is the one it always was.
        st.k0 = static_cast<int>(std::max(0.0, Floor(lo) - 1));
        st.k1 = static_cast<int>(std::min<double>(f.width, Ceil(hi) + 1));
        st.u = static_cast<int64_t>(Floor((u0 + st.k0 * f.ic) * FIXED_ONE));
        st.v = static_cast<int64_t>(Floor((v0 - st.k0 * f.is) * FIXED_ONE));
        // The steps over the shown part, guessed the same way with a pixel
        // of slack each side; the test of each point decides exactly.
        // Along a side where the shown part is the whole part, the narrowing
        // above already holds.
        double shownLo = lo, shownHi = hi;
        if (!f.shownWholeU) NarrowSteps(u0 - f.shownU, f.ic, f.inverseIc, f.shownW, shownLo, shownHi);
        if (!f.shownWholeV) NarrowSteps(v0 - f.shownV, -f.is, f.inverseIs, f.shownH, shownLo, shownHi);
        st.s0 = static_cast<int>(std::max<double>(st.k0, Floor(shownLo) - 1));
        st.s1 = static_cast<int>(std::min<double>(st.k1, Ceil(shownHi) + 1));
    }
}

}  // namespace platform::raster

namespace platform {
namespace {

// Scaled by `scale` and turned by `angle` about the rectangle's centre, put on
// (x, y). Each screen pixel of the turned box takes the nearest source pixel
// under its centre (inverse mapping), so no gaps open at any angle.
void DrawTurned(const Image& img, Rect r, Rect shown, int x, int y, double scale, double angle) {
    if (!(scale >= 1e-6) || !std::isfinite(scale) || !std::isfinite(angle)) return;
    const raster::BlendSetup b = raster::CurrentBlend();
    if (b.nothing) return;
    const Rect bounds = InsideImage(r, img);
    if (bounds.w <= 0 || bounds.h <= 0 || shown.w <= 0 || shown.h <= 0) return;
    const double c = std::cos(angle), s = std::sin(angle);
    const double halfW = r.w * scale * 0.5, halfH = r.h * scale * 0.5;
    const double extentX = std::fabs(c) * halfW + std::fabs(s) * halfH;
    const double extentY = std::fabs(s) * halfW + std::fabs(c) * halfH;
    auto screenClamp = [](double v, int limit) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
    };
    const int left = screenClamp(std::floor(x - extentX) - 1, SCREEN_WIDTH);
    const int right = screenClamp(std::ceil(x + extentX) + 1, SCREEN_WIDTH);
    const int top = screenClamp(std::floor(y - extentY) - 1, SCREEN_HEIGHT);
    const int bottom = screenClamp(std::ceil(y + extentY) + 1, SCREEN_HEIGHT);
    if (left >= right || top >= bottom) return;
    SettleInside(left, top, right, bottom);

    // A positive angle turns clockwise on the y-down screen; the source point
    // under screen offset (dx, dy) is the offset turned back and unscaled.
    // Along a row the source point moves by (ic, -is) per pixel, stepped in
    // 32.32 fixed point.
    const double ic = c / scale, is = s / scale;
    const double inverseIc = std::fabs(ic) < 1e-12 ? 0 : 1 / ic;
    const double inverseIs = std::fabs(is) < 1e-12 ? 0 : -1 / is;
    const int width = right - left;
    const double rw = static_cast<double>(r.w), rh = static_cast<double>(r.h);
    // The part of the rectangle inside the picture, in the rectangle's own coordinates.
    const long long uMin = bounds.x - r.x, uSpan = bounds.w;
    const long long vMin = bounds.y - r.y, vSpan = bounds.h;
    const int64_t du = std::llround(ic * raster::FIXED_ONE), dv = std::llround(-is * raster::FIXED_ONE);
    // Only points inside the shown part are read: the rest of the picture is
    // clear, so it changes nothing.
    const double shownU = static_cast<double>(shown.x - bounds.x), shownV = static_cast<double>(shown.y - bounds.y);
    const int64_t uLow = static_cast<int64_t>(shown.x - bounds.x) << 32;
    const uint64_t uSize = static_cast<uint64_t>(shown.w) << 32;
    const int64_t vLow = static_cast<int64_t>(shown.y - bounds.y) << 32;
    const uint64_t vSize = static_cast<uint64_t>(shown.h) << 32;
    const bool shownWholeU = shown.x == bounds.x && shown.w == bounds.w;
    const bool shownWholeV = shown.y == bounds.y && shown.h == bounds.h;
    const uint32_t* pixels = img.pixels.data() + static_cast<size_t>(bounds.y) * img.width + bounds.x;
    const uint64_t stride = static_cast<uint64_t>(img.width);
    raster::TurnedSetup setup;
    setup.dx = left + 0.5 - x;
    setup.y = y;
    setup.ic = ic;
    setup.is = is;
    setup.inverseIc = inverseIc;
    setup.inverseIs = inverseIs;
    setup.halfW = rw * 0.5;
    setup.halfH = rh * 0.5;
    setup.uMin = static_cast<double>(uMin);
    setup.vMin = static_cast<double>(vMin);
    setup.uSpan = static_cast<double>(uSpan);
    setup.vSpan = static_cast<double>(vSpan);
    setup.width = width;
    setup.shownU = shownU;
    setup.shownV = shownV;
    setup.shownW = shown.w;
    setup.shownH = shown.h;
    setup.shownWholeU = shownWholeU;
    setup.shownWholeV = shownWholeV;
    raster::TurnedStart starts[SCREEN_HEIGHT];
    raster::spans->turnedStarts(setup, top, bottom, starts);
    // Every row's line first, then all are drawn in one go.
    raster::TurnedLine lines[SCREEN_HEIGHT];
    int count = 0;
    for (int row = top; row < bottom; ++row) {
        const raster::TurnedStart& st = starts[row - top];
        if (st.k0 >= st.k1) continue;
        // The source point moves in a straight line, so the steps whose point
        // lies inside the shown part are one stretch: found from both ends,
        // and only it is read and blended.
        auto inside = [&](int k) {
            const int64_t uk = st.u + (k - st.k0) * du - uLow, vk = st.v + (k - st.k0) * dv - vLow;
            return static_cast<uint64_t>(uk) < uSize && static_cast<uint64_t>(vk) < vSize;
        };
        int first = st.s0, last = st.s1 - 1;
        while (first <= last && !inside(first)) ++first;
        while (last >= first && !inside(last)) --last;
        if (first > last) continue;
        lines[count++] = {backBuffer + row * SCREEN_WIDTH + left + first, st.u + (first - st.k0) * du,
                          st.v + (first - st.k0) * dv, last + 1 - first};
    }
    raster::spans->turned(lines, count, pixels, stride, du, dv, b);
}

// A picture covering the screen's width with opaque rows, drawn without a
// blend or bright over a pending backdrop (the background), joins the
// backdrop instead of being drawn: see DeferBackdropDraw.
bool DeferOpaquePicture(const std::shared_ptr<Image>& image, Rect bounds, const std::vector<uint16_t>& rowKinds, Rect r,
                        int destX, int destY, int graph) {
    const raster::BlendSetup b = raster::CurrentBlend();
    if (!b.plainCopy || b.nothing) return false;
    const long long x0 = std::max<long long>(destX, destX + (bounds.x - r.x));
    const long long x1 = std::min<long long>(destX + (bounds.x + bounds.w - r.x), SCREEN_WIDTH);
    const long long y0 = std::max<long long>({0, destY + (bounds.y - r.y)});
    const long long y1 = std::min<long long>(destY + (bounds.y + bounds.h - r.y), SCREEN_HEIGHT);
    if (x0 > 0 || x1 < SCREEN_WIDTH || y0 >= y1) return false;
    for (long long y = y0; y < y1; ++y)
        if (rowKinds[static_cast<size_t>(r.y + (y - destY) - bounds.y)] != RUN_OPAQUE) return false;
    BackdropDraw draw;
    draw.owner = image;
    draw.stride = image->width;
    draw.pixels = image->pixels.data() + static_cast<size_t>(r.y + (y0 - destY)) * image->width + (r.x + (0 - destX));
    draw.x0 = 0;
    draw.x1 = SCREEN_WIDTH;
    draw.y0 = static_cast<int>(y0);
    draw.y1 = static_cast<int>(y1);
    draw.graph = graph;
    draw.sourceX = destX;
    draw.sourceY = destY;
    return DeferBackdropDraw(draw);
}

}  // namespace

bool CopyGraphPart(int handle, int srcX, int srcY, int width, int height, uint32_t* out, int outStride) {
    Graph* g = Find(handle);
    const Image* img = g ? Drawable(*g) : nullptr;
    if (!img) return false;
    const Rect r = RectOf(*g, *img);
    const Rect bounds = InsideImage(r, *img);
    // Columns i0..i1-1 and rows j0..j1-1 of the part lie inside the graph's bounds.
    const long long x = r.x + srcX, y = r.y + srcY;
    const long long i0 = std::clamp(bounds.x - x, 0LL, static_cast<long long>(width));
    const long long i1 = std::clamp(bounds.x + bounds.w - x, i0, static_cast<long long>(width));
    const long long j0 = std::clamp(bounds.y - y, 0LL, static_cast<long long>(height));
    const long long j1 = std::clamp(bounds.y + bounds.h - y, j0, static_cast<long long>(height));
    for (int j = 0; j < height; ++j) {
        uint32_t* to = out + static_cast<ptrdiff_t>(j) * outStride;
        if (j < j0 || j >= j1) {
            std::fill_n(to, width, 0u);
            continue;
        }
        const uint32_t* from =
            img->pixels.data() + static_cast<size_t>(y + j) * img->width + static_cast<size_t>(x + i0);
        std::fill(to, to + i0, 0u);
        std::copy(from, from + (i1 - i0), to + i0);
        std::fill(to + i1, to + width, 0u);
    }
    return true;
}

int GraphAsyncState(int handle) {
    Graph* g = Find(handle);
    if (!g) return -1;
    const Image& img = *g->image;
    if (img.job != 0) return AsyncState(img.job);
    return img.ok || img.decoded ? 0 : -1;
}

void GraphShutdown() { InitGraph(); }

void GraphAfterFlip() {
    ++framesShown;
    // Only pictures unseen for frames go, so none of them is under a
    // backdrop still waiting to be shown.
    auto& list = DecodedFromFile();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::weak_ptr<Image>& weak) {
                                  std::shared_ptr<Image> img = weak.lock();
                                  if (!img) return true;
                                  if (framesShown - img->lastDrawn <= DROP_AFTER_FRAMES) return false;
                                  img->pixels = std::vector<uint32_t>();
                                  return true;
                              }),
               list.end());
}

namespace test {
bool GraphPixelsKept(int handle) {
    Graph* g = Find(handle);
    const Image* img = g ? Ready(*g) : nullptr;
    return img && !img->pixels.empty();
}
}  // namespace test

namespace test {
int LoadGraphFromPixels(int width, int height, const uint32_t* argb) {
    if (!argb || width <= 0 || height <= 0 || width > PNG_MAX_SIDE || height > PNG_MAX_SIDE ||
        static_cast<long long>(width) * height > PNG_MAX_PIXELS)
        return -1;
    auto img = std::make_shared<Image>();
    img->width = width;
    img->height = height;
    img->pixels.assign(argb, argb + static_cast<size_t>(width) * height);
    MeasureRuns(*img);
    img->waited = img->ok = true;
    return NewHandle(std::move(img), 0, 0, 0, 0, true);
}
}  // namespace test

}  // namespace platform

using namespace platform;

int LoadGraph(const wchar_t* path, int) {
    if (!path) return -1;
    std::shared_ptr<Image> img = StartLoad(path);
    if (!img) return -1;
    return NewHandle(std::move(img), 0, 0, 0, 0, true);
}

int LoadDivGraph(const wchar_t* path, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleArray) {
    if (!handleArray || allNum <= 0 || allNum > MAX_GRAPHS) return -1;
    std::fill(handleArray, handleArray + allNum, -1);
    if (!path || xNum <= 0 || yNum <= 0 || xSize <= 0 || ySize <= 0 || xSize > PNG_MAX_SIDE || ySize > PNG_MAX_SIDE)
        return -1;
    std::shared_ptr<Image> img = StartLoad(path);
    if (!img) return -1;
    // Cell k is column k % xNum, row k / xNum of the sheet; cells reaching
    // past the picture show only what lies inside it.
    for (int k = 0; k < allNum; ++k) {
        handleArray[k] = NewHandle(img, (k % xNum) * xSize, (k / xNum) * ySize, xSize, ySize, false);
        if (handleArray[k] == -1) {
            for (int i = 0; i < k; ++i) DeleteGraph(handleArray[i]);
            std::fill(handleArray, handleArray + allNum, -1);
            return -1;
        }
    }
    return 0;
}

int DerivationGraph(int srcX, int srcY, int width, int height, int srcGraphHandle) {
    Graph* parent = Find(srcGraphHandle);
    if (!parent || width <= 0 || height <= 0) return -1;
    const Image* img = Ready(*parent);
    if (!img) return -1;
    const Rect p = InsideImage(RectOf(*parent, *img), *img);
    // Clipped to the parent's part of the picture; nothing of it inside: -1.
    const long long x0 = std::max(p.x + srcX, p.x), y0 = std::max(p.y + srcY, p.y);
    const long long x1 = std::min(p.x + srcX + width, p.x + p.w);
    const long long y1 = std::min(p.y + srcY + height, p.y + p.h);
    if (x0 >= x1 || y0 >= y1) return -1;
    return NewHandle(parent->image, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                     static_cast<int>(y1 - y0), false);
}

int DeleteGraph(int graphHandle) {
    if (!Find(graphHandle)) return -1;
    Release(HandleSlot(graphHandle));
    return 0;
}

int InitGraph() {
    GraphTable& t = Table();
    for (int slot = 0; slot < static_cast<int>(t.slots.size()); ++slot)
        if (t.slots[slot].used) Release(slot);
    return 0;
}

// The game always asks for transparency; the image's alpha applies either way.
int DrawGraph(int x, int y, int graphHandle, int) {
    Graph* g = Find(graphHandle);
    const Image* img = g ? Drawable(*g) : nullptr;
    if (!img) return -1;
    const Rect r = RectOf(*g, *img);
    const Rect bounds = InsideImage(r, *img);
    const std::vector<uint16_t>& kinds = RowKinds(*g, *img, bounds);
    if (ClearPending() && DeferOpaquePicture(g->image, bounds, kinds, r, x, y, graphHandle)) return 0;
    DrawPart(*img, bounds, kinds, r.x, r.y, static_cast<int>(r.w), static_cast<int>(r.h), x, y, false);
    return 0;
}

int DrawRectGraph(int destX, int destY, int srcX, int srcY, int width, int height, int graphHandle, int, int turnFlag) {
    Graph* g = Find(graphHandle);
    const Image* img = g ? Drawable(*g) : nullptr;
    if (!img) return -1;
    const Rect r = RectOf(*g, *img);
    const Rect bounds = InsideImage(r, *img);
    DrawPart(*img, bounds, RowKinds(*g, *img, bounds), r.x + srcX, r.y + srcY, width, height, destX, destY,
             turnFlag != 0);
    return 0;
}

int DrawRotaGraph(int x, int y, double extRate, double angle, int graphHandle, int) {
    Graph* g = Find(graphHandle);
    const Image* img = g ? Drawable(*g) : nullptr;
    if (!img) return -1;
    const Rect r = RectOf(*g, *img);
    if (!g->shownKnown) {
        g->shown = ShownPart(*img, InsideImage(r, *img));
        g->shownKnown = true;
    }
    DrawTurned(*img, r, g->shown, x, y, extRate, angle);
    return 0;
}
