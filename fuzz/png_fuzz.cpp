// The PNG decoder on hostile pictures, and the cell cutting and drawing of
// what it accepts.
#include <cstdint>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/png_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static runs the start-up once per process; if it fails, every later input returns at
    // once.
    static bool started = platform::test::BeginHeadless("") && DxLib_Init() == 0;
    if (!started) return 0;
    platform::DecodedPng png;
    std::string error;
    if (!platform::DecodePng(data, size, png, &error)) return 0;
    int graph = platform::test::LoadGraphFromPixels(png.width, png.height, png.pixels.data());
    // The + 1 keeps the cell at least one pixel wide and high, and it still fits: width 1 gives 0
    // + 1, width 6 gives 2 + 4.
    int cell = DerivationGraph(png.width / 3, png.height / 3, png.width / 2 + 1, png.height / 2 + 1, graph);
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
    DrawGraph(-png.width / 2, 100, graph, TRUE);
    DrawRotaGraph(320, 240, 1.5, 0.7, cell, TRUE);
    // Blend mode outlives this call, so it is reset before the next input.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    DeleteGraph(cell);
    DeleteGraph(graph);
    return 0;
}
