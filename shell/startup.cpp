#include "shell/startup.h"

#include <cstdio>
#include <cstdlib>

#include "archive_key.h"
#include "core/map_format.h"
#include "platform/platform.h"
#include "shell/fade.h"
#include "shell/loading_screen.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/title.h"
#include "stage/assets.h"

int font28 = 0, font40 = 0, font24 = 0, font18 = 0;

// The key lives in the program only in this form: each character lowered by
// its one-based position. Start-up restores it in place, once.
static wchar_t archiveKeyText[16] = ARCHIVE_KEY_SCRAMBLED;

constexpr unsigned int MESSAGE_ERROR = MB_TOPMOST | MB_ICONERROR;
constexpr unsigned int MESSAGE_QUESTION = MB_TOPMOST | MB_ICONINFORMATION | MB_YESNO;

void CreateFonts() {
    font28 = CreateFontToHandle(L"Meiryo", 28, 9, DX_FONTTYPE_ANTIALIASING_EDGE_4X4);
    font40 = CreateFontToHandle(L"Meiryo", 40, 9, DX_FONTTYPE_ANTIALIASING_EDGE_4X4);
    font24 = CreateFontToHandle(L"Meiryo", 24, 9, DX_FONTTYPE_ANTIALIASING_EDGE_4X4);
    font18 = CreateFontToHandle(L"Meiryo", 18, 9, DX_FONTTYPE_ANTIALIASING_EDGE_4X4);
}

void OpenDataArchive() {
    SetDXArchiveExtension(L"bin");
    // A second call must not raise the characters again. The loop stops at the first 0, so no
    // character of the key may become 0 when lowered by its position.
    static bool restored = false;
    if (!restored) {
        for (int i = 0; archiveKeyText[i] != 0; i++) archiveKeyText[i] += i + 1;
        restored = true;
    }
    SetDXArchiveKeyString(archiveKeyText);
}

static void AskInputDevice() {
    int answer =
        MessageBoxW(GetMainWindowHandle(),
                    L"操作方法を選択してください。\nはいボタンはキーボード\nいいえボタンはゲームコントローラー",
                    GAME_TITLE, MESSAGE_QUESTION);
    if (answer == IDYES) {
        inputDevice = INPUT_KEYBOARD;
    } else if (answer == IDNO) {
        inputDevice = INPUT_CONTROLLER;
        if (GetJoypadNum() >= 1) padState = GetJoypadInputState(DX_INPUT_PAD1);
        if (GetJoypadNum() == 0) {
            MessageBoxW(GetMainWindowHandle(),
                        L"ゲームコントローラーを認識できませんでした。\nゲームコントローラーが接続されているか確認して"
                        L"ください。\n操作方法はキーボードになります。",
                        GAME_TITLE, MESSAGE_ERROR);
            inputDevice = INPUT_KEYBOARD;
        }
    }
}

static void AskFullScreen() {
    int answer = MessageBoxW(GetMainWindowHandle(), L"フルスクリーンモードにしますか？", GAME_TITLE, MESSAGE_QUESTION);
    if (answer == IDYES) {
        SetWindowVisibleFlag(TRUE);
        if (ChangeWindowMode(FALSE) != 0) {
            MessageBoxW(GetMainWindowHandle(), L"フルスクリーンモードの切り替えに失敗しました。", GAME_TITLE,
                        MESSAGE_ERROR);
        }
    } else if (answer == IDNO) {
        ChangeWindowMode(TRUE);
    }
}

// Frees the pictures and sounds while DxLib is still running, since their handles mean nothing
// after DxLib_End.
void NormalExit() {
    InitGraph();
    InitSoundMem();
    DxLib_End();
}

int RunGame(HINSTANCE, HINSTANCE, LPSTR, int) {
    RegisterFadeRoutine(FadeScreen);
    SetGraphMode(640, 480, 32, 60);
    SetMainWindowText(GAME_TITLE);
    ChangeWindowMode(TRUE);
    SetWindowVisibleFlag(FALSE);
    SetWindowIconID(101);
    SetWindowSizeChangeEnableFlag(TRUE, TRUE);

    FILE* archiveFile = nullptr;
    if (fopen_s(&archiveFile, "data.bin", "rb") != 0 || archiveFile == nullptr) {
        MessageBoxW(GetMainWindowHandle(),
                    L"data.bin ファイルが見つかりませんでした。\nゲームを動作させるにはdata.bin のファイルが必要です。",
                    GAME_TITLE, MESSAGE_ERROR);
        return -1;
    }
    std::fclose(archiveFile);

    if (DxLib_Init() == -1) {
        MessageBoxW(GetMainWindowHandle(), L"Direct3Dの初期化に失敗しました。", GAME_TITLE, MESSAGE_ERROR);
        return -1;
    }

    AskInputDevice();
    AskFullScreen();
    SetWindowVisibleFlag(TRUE);
    SetDrawScreen(DX_SCREEN_BACK);

    CreateFonts();
    difficulty = DIFFICULTY_EASY;
    OpenDataArchive();

    int splashGraph = LoadGraph(L"data/texture/nurupeko.png", TRUE);
    int waitGraph = LoadGraph(L"data/texture/wait.png", TRUE);
    if (splashGraph == -1 || waitGraph == -1) ShowFatalError(L"テクスチャーの読み込みに失敗しました。");

    SetUseASyncLoadFlag(TRUE);
    LoadTextures();
    LoadSounds();
    SetUseASyncLoadFlag(FALSE);

    RunLoadingScreen(splashGraph, waitGraph);

    hammerVoice2 = DuplicateSoundMem(soundHandles[SOUND_HAMMER]);
    for (int i = 0; i < BGM_COUNT; i++) ChangeVolumeSoundMem(BGM_VOLUME, bgmHandles[i]);
    // A tile sheet too small for its 240 cells would leave the terrain it
    // lacks invisible: treat it as the broken texture it is. The last cell's
    // far corner lies inside only a sheet that holds every cell.
    int lastTileCorner = DerivationGraph(TILE_SIZE - 1, TILE_SIZE - 1, 1, 1, tileGraph[TILE_CELLS - 1]);
    if (lastTileCorner == -1) ShowFatalError(L"テクスチャーの読み込みに失敗しました。");
    DeleteGraph(lastTileCorner);
    magicBallGraph = DerivationGraph(416, 0, 96, 96, textureHandles[TEX_BOSS4]);
    // A boss sheet too small for the ball would give invisible balls that
    // still hurt: treat it as the broken texture it is.
    if (magicBallGraph == -1) ShowFatalError(L"テクスチャーの読み込みに失敗しました。");
    AccessSaveFile(SAVE_LOAD);

    // Every stage result unwinds to here, so a long session never deepens the stack.
    bool enterTitle = true;
    for (;;) {
        if (enterTitle) RunTitleScreen();
        StageResult result = RunStage();
        if (result == STAGE_EXIT) {
            NormalExit();
            return 0;
        }
        enterTitle = result == STAGE_TITLE;
    }
}
