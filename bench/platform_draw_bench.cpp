// One representative play frame drawn into the back buffer, its parts, and
// beside them the floor: one screen-sized memcpy and one full-screen blend of
// a translucent picture. Frame/0, /1 and /2 run on the plain, SSE2 and AVX2
// spans.
//
// Text is stood in for by BlendCoverage of 200 x 24 masks, the path every
// glyph takes into the back buffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/raster.h"

namespace {

using platform::SCREEN_HEIGHT;
using platform::SCREEN_WIDTH;

uint32_t Argb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// A sprite-like picture: an ellipse with a soft one-pixel rim on transparency.
std::vector<uint32_t> Blob(int w, int h, int seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * std::min(w, h) / 2.0;
            const int a = edge <= 0 ? 0 : edge >= 1 ? 255 : static_cast<int>(edge * 255);
            px[static_cast<size_t>(y) * w + x] = Argb(a, (x * 7 + seed) & 255, (y * 5) & 255, seed & 255);
        }
    return px;
}

// 36 of 32 x 32, 12 of 32 x 64, 6 of 64 x 64, 2 of 96 x 96 (the balls),
// 2 of 96 x 64, one 128 x 128 and one 128 x 256.
const int* SpriteSize(int i) {
    static const int sizes[][2] = {{32, 32}, {32, 64}, {64, 64}, {96, 96}, {96, 64}, {128, 128}, {128, 256}};
    if (i < 6) return sizes[0];
    if (i < 8) return sizes[3];
    if (i < 38) return sizes[0];
    if (i < 50) return sizes[1];
    if (i < 56) return sizes[2];
    if (i < 58) return sizes[4];
    return i == 58 ? sizes[5] : sizes[6];
}

struct Scene {
    int background = -1;
    int sheet = -1;
    int cells[240] = {};
    int sprites[60] = {};
    std::vector<uint8_t> mask;
    uint32_t source[SCREEN_WIDTH * SCREEN_HEIGHT];
    int translucent = -1;  // the floor's full-screen picture, alpha 128 throughout
};

Scene& TheScene() {
    static Scene* scene = [] {
        Scene* s = new Scene;
        std::vector<uint32_t> px(SCREEN_WIDTH * SCREEN_HEIGHT);
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) px[y * SCREEN_WIDTH + x] = Argb(255, x & 255, y & 255, 90);
        s->background = platform::test::LoadGraphFromPixels(SCREEN_WIDTH, SCREEN_HEIGHT, px.data());
        for (uint32_t& p : px) p = (p & 0xFFFFFF) | 0x80000000u;
        s->translucent = platform::test::LoadGraphFromPixels(SCREEN_WIDTH, SCREEN_HEIGHT, px.data());
        std::memcpy(s->source, px.data(), sizeof s->source);

        // The tile sheet, 16 x 15 cells of 32 x 32: most opaque, every third a
        // decoration with transparent parts and a soft rim.
        std::vector<uint32_t> sheet(512 * 480);
        for (int k = 0; k < 240; ++k) {
            const int cx = (k % 16) * 32, cy = (k / 16) * 32;
            const std::vector<uint32_t> blob = Blob(32, 32, k);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    sheet[(cy + y) * 512 + cx + x] = k % 3 == 2 ? blob[y * 32 + x] : Argb(255, k, x * 8, y * 8);
        }
        s->sheet = platform::test::LoadGraphFromPixels(512, 480, sheet.data());
        for (int k = 0; k < 240; ++k) s->cells[k] = DerivationGraph((k % 16) * 32, (k / 16) * 32, 32, 32, s->sheet);

        // The sizes of a busy boss-stage frame: mostly 32 x 32 enemies and
        // items, the player, a few big enemies and one boss.
        for (int i = 0; i < 60; ++i) {
            const int* size = SpriteSize(i);
            const std::vector<uint32_t> blob = Blob(size[0], size[1], i * 37);
            s->sprites[i] = platform::test::LoadGraphFromPixels(size[0], size[1], blob.data());
        }
        // Glyph-like coverage: strokes with soft sides on empty background.
        s->mask.resize(200 * 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 200; ++x) {
                const int phase = (x + y / 3) % 12;
                s->mask[y * 200 + x] = phase < 3 ? 255 : phase == 3 ? 128 : phase == 11 ? 64 : 0;
            }
        return s;
    }();
    return *scene;
}

void DrawTiles(const Scene& s) {
    // Scrolled by a fraction of a cell, so the window's edge cells clip.
    for (int layer = 0; layer < 2; ++layer)
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 21; ++col) {
                const int cell = s.cells[(layer * 97 + row * 21 + col) % 240];
                if ((col + row + layer) % 3 == 0) {
                    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 127);
                } else {
                    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
                }
                DrawGraph(col * 32 - 13, row * 32 - 7, cell, TRUE);
            }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

// Sprites 0..5 are thrown hammers and 6..7 magic balls, drawn turned.
void DrawSprites(const Scene& s) {
    for (int i = 0; i < 60; ++i) {
        const int x = (i * 97) % 600 - 20, y = (i * 53) % 420 - 10;
        if (i < 6) {
            DrawRotaGraph(x, y, 1.0, i * 0.7 + 0.3, s.sprites[i], TRUE);
        } else if (i < 8) {
            DrawRotaGraph(x, y, 0.666666f, i * 0.5, s.sprites[i], TRUE);
        } else {
            DrawRectGraph(x, y, 0, 0, SpriteSize(i)[0], SpriteSize(i)[1], s.sprites[i], TRUE, i % 3 == 0);
        }
    }
}

void DrawText(const Scene& s) {
    for (int i = 0; i < 10; ++i)
        platform::BlendCoverage(20 + i * 37, 30 + i * 40, s.mask.data(), 200, 24, 200, 0xFFFFFF);
}

void DrawFade() {
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
    DrawFillBox(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, GetColor(0, 0, 0));
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

void DrawFrame(const Scene& s) {
    ClearDrawScreen();
    DrawGraph(0, 0, s.background, TRUE);
    DrawTiles(s);
    DrawSprites(s);
    DrawText(s);
    DrawFade();
}

void UseSpans(benchmark::State& state, int level) {
    if (!platform::raster::SelectSpans(level)) state.SkipWithError("not on this processor");
}

void UseBestSpans() {
    if (!platform::raster::SelectSpans(2)) platform::raster::SelectSpans(1);
}

void Frame(benchmark::State& state) {
    const Scene& s = TheScene();
    UseSpans(state, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DrawFrame(s);
        benchmark::ClobberMemory();
    }
    UseBestSpans();
}
BENCHMARK(Frame)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void FrameTiles(benchmark::State& state) {
    const Scene& s = TheScene();
    for (auto _ : state) {
        DrawTiles(s);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FrameTiles)->Unit(benchmark::kMicrosecond);

void FrameSprites(benchmark::State& state) {
    const Scene& s = TheScene();
    for (auto _ : state) {
        DrawSprites(s);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FrameSprites)->Unit(benchmark::kMicrosecond);

void FrameText(benchmark::State& state) {
    const Scene& s = TheScene();
    for (auto _ : state) {
        DrawText(s);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FrameText)->Unit(benchmark::kMicrosecond);

void FrameFadeBox(benchmark::State& state) {
    TheScene();
    for (auto _ : state) {
        DrawFade();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FrameFadeBox)->Unit(benchmark::kMicrosecond);

void FloorMemcpy(benchmark::State& state) {
    const Scene& s = TheScene();
    for (auto _ : state) {
        std::memcpy(platform::backBuffer, s.source, sizeof platform::backBuffer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FloorMemcpy)->Unit(benchmark::kMicrosecond);

// A picture of alpha 128 over the whole screen: every pixel blended.
void FloorAlphaBlend(benchmark::State& state) {
    const Scene& s = TheScene();
    UseSpans(state, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DrawGraph(0, 0, s.translucent, TRUE);
        benchmark::ClobberMemory();
    }
    UseBestSpans();
}
BENCHMARK(FloorAlphaBlend)->Arg(2)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void FarOffScreenDraws(benchmark::State& state) {
    const Scene& s = TheScene();
    for (auto _ : state) {
        DrawGraph(0, -100000, s.background, TRUE);
        DrawRotaGraph(5000, 240, 1.0, 1.0, s.sprites[6], TRUE);
        platform::BlendCoverage(-3000, 30, s.mask.data(), 200, 24, 200, 0xFFFFFF);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FarOffScreenDraws);

}  // namespace

BENCHMARK_MAIN();
