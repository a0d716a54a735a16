#include "shell/loading_screen.h"

#include "platform/platform.h"
#include "shell/startup.h"
#include "stage/assets.h"

// A failed load shows as an invalid handle; textures are tested first. The
// tile sheet counts as a texture: without it the terrain would be invisible.
static void TestLoadedHandles() {
    bool textureFailed = CheckHandleASyncLoad(tileGraph[0]) == -1;
    for (int slot = 0; slot < TEXTURE_SLOTS && !textureFailed; slot++) {
        if (textureFiles[slot] && CheckHandleASyncLoad(textureHandles[slot]) == -1) textureFailed = true;
    }
    if (textureFailed) ShowFatalError(L"テクスチャーの読み込みに失敗しました。");
    for (int i = 0; i < BGM_COUNT; i++) {
        if (CheckHandleASyncLoad(bgmHandles[i]) == -1) ShowFatalError(L"サウンドの読み込みに失敗しました。");
    }
    for (int i = 0; i < SOUND_COUNT; i++) {
        if (CheckHandleASyncLoad(soundHandles[i]) == -1) ShowFatalError(L"サウンドの読み込みに失敗しました。");
    }
}

static void DrawCell(int sheet, int srcX, int width, int height, int x, int y) {
    int cell = DerivationGraph(srcX, 0, width, height, sheet);
    DrawRotaGraph(x, y, 1.0, 0.0, cell, TRUE);
    DeleteGraph(cell);
}

void RunLoadingScreen(int splashGraph, int waitGraph) {
    int initialPendingLoads = GetASyncLoadNum();
    float barTarget = 0.0f;
    float shownBarWidth = 0.0f;
    int spriteCell = 0;
    int spriteCellFrames = 0;
    if (ProcessMessage() != 0) return;
    for (;;) {
        ClearDrawScreen();
        TestLoadedHandles();
        // The bar follows the text with one frame of delay, closing a fifth
        // of the distance each frame.
        shownBarWidth += (barTarget - shownBarWidth) * 0.2f;
        int x = static_cast<int>(shownBarWidth);
        DrawCell(splashGraph, spriteCell * 40, 40, 80, x, 408);
        DrawCell(waitGraph, 0, 200, 120, x, 300);
        int pending = GetASyncLoadNum();
        // Nothing queued at all is everything loaded, not 0 / 0.
        barTarget = initialPendingLoads > 0 ? static_cast<float>(initialPendingLoads - pending) /
                                                  static_cast<float>(initialPendingLoads) * 640.0f
                                            : 640.0f;
        double percent = static_cast<double>(barTarget / 640.0f) * 100.0;
        int width = GetDrawFormatStringWidthToHandle(font24, L"読み込み中... %.0f％", percent);
        DrawFillBox(0, 448, x, 480, GetColor(0, 255, 192));
        DrawFormatStringToHandle(320 - width / 2, 450, GetColor(255, 255, 255), font24, L"読み込み中... %.0f％",
                                 percent);
        spriteCellFrames += 1;
        if (spriteCellFrames == 3) {
            spriteCellFrames = 0;
            spriteCell = spriteCell == 5 ? 0 : spriteCell + 1;
        }
        ScreenFlip();
        if (GetASyncLoadNum() == 0) {
            // A load that failed while this frame was shown is still reported.
            TestLoadedHandles();
            return;
        }
        if (ProcessMessage() != 0) return;
    }
}
