// Text in a play frame: the HUD and banner strings come from the cache, so a
// frame should pay only for blending their coverage.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

struct Fonts {
    int font18, font24, font28, font40;
};

Fonts OpenFonts() {
    auto make = [](int size) {
        return CreateFontToHandle(L"Meiryo", size, 9, DX_FONTTYPE_ANTIALIASING_EDGE_4X4, -1, -1, FALSE, -1);
    };
    return {make(18), make(24), make(28), make(40)};
}

// Ten strings as a play frame with the pause banner up draws them.
void DrawTenStrings(const Fonts& f) {
    const unsigned white = GetColor(255, 255, 255);
    DrawFormatStringToHandle(18, 18, white, f.font28, L"ステージ:%s", L"1-1");
    DrawNStringToHandle(336, 18, L"体力:", 3, white, f.font28);
    DrawNStringToHandle(260, 50, L"STAR:", 5, white, f.font18);
    DrawNStringToHandle(280, 70, L"AIR:", 4, white, f.font18);
    DrawFormatStringToHandle(160, 440, white, f.font18, L"%sの体力:", L"魔王");
    int w = GetDrawFormatStringWidthToHandle(f.font40, L"ステージ:%s", L"1-1");
    DrawFormatStringToHandle(320 - w / 2, 240, white, f.font40, L"ステージ:%s", L"1-1");
    w = GetDrawFormatStringWidthToHandle(f.font24, L"%s", L"はじまりの草原");
    DrawFormatStringToHandle(320 - w / 2, 288, white, f.font24, L"%s", L"はじまりの草原");
    DrawNStringToHandle(192, 360, L"はい", 2, GetColor(0, 255, 255), f.font24);
    DrawNStringToHandle(384, 360, L"いいえ", 3, white, f.font24);
    DrawFormatString(560, 464, white, L"%.2fFPS", 60.0);
}

void BM_TenCachedStrings(benchmark::State& state) {
    Fonts f = OpenFonts();
    DrawTenStrings(f);  // fills the cache
    for (auto _ : state) {
        DrawTenStrings(f);
        benchmark::DoNotOptimize(platform::backBuffer[0]);
    }
    platform::TextShutdown();
}
BENCHMARK(BM_TenCachedStrings)->Unit(benchmark::kMicrosecond);

// A string never seen before: the loading percentage or a new stage title.
void BM_UncachedString(benchmark::State& state) {
    Fonts f = OpenFonts();
    int n = 0;
    for (auto _ : state) {
        DrawFormatStringToHandle(100, 450, GetColor(255, 255, 255), f.font24, L"読み込み中... %d％", n++);
        benchmark::DoNotOptimize(platform::backBuffer[0]);
    }
    platform::TextShutdown();
}
BENCHMARK(BM_UncachedString)->Unit(benchmark::kMicrosecond);

// Credit lines far outside the screen must cost next to nothing.
void BM_OffScreenCreditLine(benchmark::State& state) {
    Fonts f = OpenFonts();
    std::wstring line = std::wstring(26, L' ') + L"スタッフ";
    int y = -3000;
    for (auto _ : state) {
        DrawNStringToHandle(100, y--, line.c_str(), line.size(), GetColor(255, 255, 255), f.font24);
        if (y < -100000) y = -3000;
    }
    platform::TextShutdown();
}
BENCHMARK(BM_OffScreenCreditLine)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
