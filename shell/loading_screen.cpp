#include "shell/loading_screen.h"

#include "platform/platform.h"
#include "shell/startup.h"
#include "stage/assets.h"

// A failed load shows as an invalid handle; textures are tested first.
static void TestLoadedHandles() {
    for (int slot = 0; slot < TEXTURE_SLOTS; slot++) {
        if (textureFiles[slot] && CheckHandleASyncLoad(textureHandles[slot]) == -1) {
            ShowFatalError(L"テクスチャーの読み込みに失敗しました。");
        }
    }
    for (int i = 0; i < BGM_COUNT; i++) {
        if (CheckHandleASyncLoad(bgmHandles[i]) == -1) ShowFatalError(L"サウンドの読み込みに失敗しました。");
    }
    for (int i = 0; i < SOUND_COUNT; i++) {
        if (CheckHandleASyncLoad(soundHandles[i]) == -1) ShowFatalError(L"サウンドの読み込みに失敗しました。");
    }
}

void RunLoadingScreen(int splashGraph, int waitGraph) {
    if (ProcessMessage() != 0) return;
    for (;;) {
        ClearDrawScreen();
        TestLoadedHandles();
        ScreenFlip();
        if (GetASyncLoadNum() == 0) return;
        if (ProcessMessage() != 0) return;
    }
}
