// The kept tile layer: 21 x 16 cells of 32 x 32 pixels kept from frame to
// frame, each a copy of its picture with the alpha it is drawn at, stored
// in a ring so that a cell keeps its place while the camera moves: a cell
// column or row newly on the screen rewrites only its own cells. Drawing it
// puts every cell on the screen in a few long copies per row instead of a
// draw per cell, and over a pending backdrop (draw.cpp) it also keeps the
// picture of backdrop and cells together, reused while neither changes:
// then only the boxes other draws have reached since the clear get the
// cells drawn over them, the rest is one copy.
//
// Cells never overlap, so drawing them all at once gives every pixel what
// drawing them one by one gives it.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "internal.h"
#include "platform.h"
#include "raster.h"

namespace platform {
namespace {

constexpr int CELL = 32;
constexpr int RING_WIDTH = KEPT_COLUMNS * CELL, RING_HEIGHT = KEPT_ROWS * CELL;
constexpr uint8_t CELL_CLEAR = 0, CELL_OPAQUE = 1, CELL_MIXED = 2;

struct CellLook {
    int graph = 0, sourceX = 0, sourceY = 0;
    bool operator==(const CellLook& o) const {
        return graph == o.graph && sourceX == o.sourceX && sourceY == o.sourceY;
    }
};

uint32_t ring[RING_HEIGHT * RING_WIDTH];
// Per ring row and cell column: whether that row of the cell is clear, opaque or mixed.
uint8_t rowKinds[RING_HEIGHT][KEPT_COLUMNS];
CellLook looks[KEPT_ROWS][KEPT_COLUMNS];
// What a cell's pixels are blended with: its alpha, 255 for the draw state itself.
int cellAlpha[KEPT_ROWS][KEPT_COLUMNS];
unsigned ringVersion = 0;  // counts every rewritten cell

// The picture of backdrop and cells, and what it was made from.
struct KeptKey {
    int draws = 0;
    int graph[MAX_BACKDROP_DRAWS] = {}, sourceX[MAX_BACKDROP_DRAWS] = {}, sourceY[MAX_BACKDROP_DRAWS] = {};
    int y0[MAX_BACKDROP_DRAWS] = {}, y1[MAX_BACKDROP_DRAWS] = {};
    int columnX[KEPT_COLUMNS] = {}, rowY[KEPT_ROWS] = {};
    unsigned version = 0;
    int brightR = 0, brightG = 0, brightB = 0, blendMode = 0, blendParam = 0;
    bool operator==(const KeptKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
uint32_t kept[SCREEN_WIDTH * SCREEN_HEIGHT];
KeptKey keptKey, lastKey;
bool keptMade = false, lastKeyValid = false;

// A stretch of the screen row whose cells lie side by side in the ring.
struct Stretch {
    int screenX0, screenX1;  // screen columns covered
    int ringX0;              // ring column of screenX0
};

struct Placement {
    Stretch stretches[KEPT_COLUMNS];
    int stretchCount = 0;
    int ringRow[SCREEN_HEIGHT];  // per screen row, or -1 where no cell row lies
};

Placement Place(const int* columnX, const int* rowY) {
    Placement p;
    // Cell columns in screen order; neighbours in both the ring and the
    // screen share one stretch.
    int order[KEPT_COLUMNS], shown = 0;
    for (int c = 0; c < KEPT_COLUMNS; ++c)
        if (columnX[c] > -CELL && columnX[c] < SCREEN_WIDTH) order[shown++] = c;
    std::sort(order, order + shown, [&](int a, int b) { return columnX[a] < columnX[b]; });
    for (int i = 0; i < shown; ++i) {
        const int c = order[i];
        Stretch* last = p.stretchCount ? &p.stretches[p.stretchCount - 1] : nullptr;
        const bool joins = last && i > 0 && order[i - 1] == (c + KEPT_COLUMNS - 1) % KEPT_COLUMNS &&
                           columnX[order[i - 1]] + CELL == columnX[c];
        if (joins) {
            last->screenX1 = columnX[c] + CELL;
        } else {
            p.stretches[p.stretchCount++] = {columnX[c], columnX[c] + CELL, c * CELL};
        }
    }
    std::fill(std::begin(p.ringRow), std::end(p.ringRow), -1);
    for (int r = 0; r < KEPT_ROWS; ++r)
        for (int y = std::max(rowY[r], 0); y < std::min(rowY[r] + CELL, SCREEN_HEIGHT); ++y)
            if (rowY[r] > -CELL && rowY[r] < SCREEN_HEIGHT) p.ringRow[y] = r * CELL + (y - rowY[r]);
    return p;
}

// The blends cells are drawn with: [0] the draw state's, [1] ALPHA at the cell's alpha.
struct CellBlends {
    raster::BlendSetup state;
    raster::BlendSetup alpha[256];
    bool made[256];
};

const raster::BlendSetup& BlendForCell(CellBlends& blends, int alpha) {
    if (alpha == 255) return blends.state;
    if (!blends.made[alpha]) {
        blends.alpha[alpha] = raster::BlendOf(DX_BLENDMODE_ALPHA, alpha);
        blends.made[alpha] = true;
    }
    return blends.alpha[alpha];
}

// Ring rows rr .. rr+rows-1, ring columns rx .. rx+n-1 (not wrapping), over
// dst (`stride` pixels a row); the rows' cells are of the same kinds.
void DrawRingPiece(uint32_t* dst, int stride, int rr, int rows, int rx, int n, CellBlends& blends) {
    const raster::Spans& spans = *raster::spans;
    const uint8_t* kinds = rowKinds[rr];
    const int* alphas = cellAlpha[rr / CELL];
    const uint32_t* src = ring + rr * RING_WIDTH;
    int x = rx;
    const int end = rx + n;
    while (x < end) {
        const int column = x / CELL;
        const uint8_t kind = kinds[column];
        const int alpha = alphas[column];
        int stop = std::min((column + 1) * CELL, end);
        while (stop < end && kinds[stop / CELL] == kind && alphas[stop / CELL] == alpha)
            stop = std::min(stop + CELL, end);
        const int len = stop - x;
        uint32_t* out = dst + (x - rx);
        const raster::BlendSetup& b = BlendForCell(blends, alpha);
        if (kind != CELL_CLEAR && !b.nothing) {
            if (kind == CELL_MIXED) spans.image(out, stride, src + x, RING_WIDTH, len, rows, b);
            else if (b.plainCopy) spans.copy(out, stride, src + x, RING_WIDTH, len, rows);
            else spans.opaque(out, stride, src + x, RING_WIDTH, len, rows, b);
        }
        x = stop;
    }
}

// The cells over screen rows y0..y1-1, columns x0..x1-1, of `picture` (a
// 640 x 480 picture), a band of rows of the same kinds at a time.
void DrawCellsOver(uint32_t* picture, int y0, int y1, int x0, int x1, const Placement& p, CellBlends& b) {
    for (int y = y0; y < y1;) {
        const int rr = p.ringRow[y];
        int next = y + 1;
        if (rr < 0) {
            y = next;
            continue;
        }
        while (next < y1 && p.ringRow[next] == rr + (next - y) && p.ringRow[next] % CELL != 0 &&
               std::memcmp(rowKinds[p.ringRow[next]], rowKinds[rr], KEPT_COLUMNS) == 0)
            ++next;
        uint32_t* row = picture + y * SCREEN_WIDTH;
        for (int s = 0; s < p.stretchCount; ++s) {
            const Stretch& st = p.stretches[s];
            int a = std::max({x0, st.screenX0, 0}), e = std::min({x1, st.screenX1, SCREEN_WIDTH});
            while (a < e) {
                const int rx = (st.ringX0 + (a - st.screenX0)) % RING_WIDTH;
                const int n = std::min(e - a, RING_WIDTH - rx);
                DrawRingPiece(row + a, SCREEN_WIDTH, rr, next - y, rx, n, b);
                a += n;
            }
        }
        y = next;
    }
}

KeptKey KeyOf(const int* columnX, const int* rowY) {
    KeptKey k;
    int count = 0;
    const BackdropDraw* draws = BackdropDraws(&count);
    k.draws = count;
    for (int i = 0; i < count; ++i) {
        k.graph[i] = draws[i].graph;
        k.sourceX[i] = draws[i].sourceX;
        k.sourceY[i] = draws[i].sourceY;
        k.y0[i] = draws[i].y0;
        k.y1[i] = draws[i].y1;
    }
    std::copy(columnX, columnX + KEPT_COLUMNS, k.columnX);
    std::copy(rowY, rowY + KEPT_ROWS, k.rowY);
    k.version = ringVersion;
    k.brightR = drawState.brightR;
    k.brightG = drawState.brightG;
    k.brightB = drawState.brightB;
    k.blendMode = drawState.blendMode;
    k.blendParam = drawState.blendParam;
    return k;
}

}  // namespace
}  // namespace platform

using namespace platform;

int SetKeptCell(int column, int row, int graphHandle, int srcX, int srcY, int alpha) {
    if (column < 0 || column >= KEPT_COLUMNS || row < 0 || row >= KEPT_ROWS) return -1;
    alpha = std::clamp(alpha, 0, 255);
    if (cellAlpha[row][column] != alpha) {
        // A fading cell: the same pixels under another alpha.
        cellAlpha[row][column] = alpha;
        ++ringVersion;
    }
    const CellLook look = {graphHandle, srcX, srcY};
    if (looks[row][column] == look) return 0;
    looks[row][column] = look;
    ++ringVersion;
    uint32_t* cell = ring + row * CELL * RING_WIDTH + column * CELL;
    if (!CopyGraphPart(graphHandle, srcX, srcY, CELL, CELL, cell, RING_WIDTH)) {
        for (int j = 0; j < CELL; ++j) std::fill_n(cell + j * RING_WIDTH, CELL, 0u);
    }
    for (int j = 0; j < CELL; ++j) {
        const uint32_t* px = cell + j * RING_WIDTH;
        uint32_t all = 0xFFFFFFFFu, any = 0;
        for (int i = 0; i < CELL; ++i) {
            all &= px[i];
            any |= px[i];
        }
        const uint32_t allAlpha = all >> 24, anyAlpha = any >> 24;
        rowKinds[row * CELL + j][column] = allAlpha == 255 ? CELL_OPAQUE : anyAlpha == 0 ? CELL_CLEAR : CELL_MIXED;
    }
    return 0;
}

int DrawKeptCells(const int* columnX, const int* rowY) {
    if (!columnX || !rowY) return -1;
    CellBlends b;
    b.state = raster::CurrentBlend();
    std::fill(std::begin(b.made), std::end(b.made), false);
    const Placement p = Place(columnX, rowY);
    BackdropRun runs[MAX_BACKDROP_RUNS];
    if (!ClearPending()) {
        DrawCellsOver(backBuffer, 0, SCREEN_HEIGHT, 0, SCREEN_WIDTH, p, b);
        KeptPictureStale();
        return 0;
    }
    const KeptKey key = KeyOf(columnX, rowY);
    const bool same = lastKeyValid && key == lastKey;
    lastKey = key;
    lastKeyValid = true;
    if (!same) {
        // A new picture: written where it is still pending, not kept, until
        // it shows again in the next frame.
        keptMade = false;
        for (int y = 0; y < SCREEN_HEIGHT; ++y) {
            const int count = BackdropRuns(y, runs);
            for (int i = 0; i < count; ++i)
                if (!runs[i].settled) WriteBackdrop(backBuffer + y * SCREEN_WIDTH, y, runs[i].x0, runs[i].x1);
        }
        EndBackdrop();
        DrawCellsOver(backBuffer, 0, SCREEN_HEIGHT, 0, SCREEN_WIDTH, p, b);
        KeptPictureStale();
        return 0;
    }
    if (!keptMade || !(keptKey == key)) {
        for (int y = 0; y < SCREEN_HEIGHT; ++y) WriteBackdrop(kept + y * SCREEN_WIDTH, y, 0, SCREEN_WIDTH);
        DrawCellsOver(kept, 0, SCREEN_HEIGHT, 0, SCREEN_WIDTH, p, b);
        keptKey = key;
        keptMade = true;
        KeptPictureStale();
    }
    // Where the last frame laid this same picture and nothing has drawn
    // since, the back buffer holds it already.
    for (int y = 0; y < SCREEN_HEIGHT;) {
        int rows = 0;
        const int count = BackdropBand(y, &rows, runs);
        for (int i = 0; i < count; ++i) {
            const BackdropRun& r = runs[i];
            if (r.settled) {
                DrawCellsOver(backBuffer, y, y + rows, r.x0, r.x1, p, b);
            } else if (r.drawn) {
                for (int k = y; k < y + rows; ++k)
                    std::memcpy(backBuffer + k * SCREEN_WIDTH + r.x0, kept + k * SCREEN_WIDTH + r.x0,
                                static_cast<size_t>(r.x1 - r.x0) * sizeof *backBuffer);
            }
        }
        y += rows;
    }
    KeptPictureLaid();
    EndBackdrop();
    return 0;
}
