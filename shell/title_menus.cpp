#include "shell/title_menus.h"

#include <cstdlib>
#include <cwchar>

#include "platform/platform.h"
#include "shell/save_file.h"
#include "shell/stage_select.h"
#include "shell/startup.h"
#include "shell/title.h"
#include "stage/assets.h"

int menuScreen = MENU_TITLE;
int menuCursor = 0;
int menuKeyWasDown[4] = {0, 0, 0, 0};
int replayMode = 0;

static unsigned int White() { return GetColor(255, 255, 255); }
static unsigned int Cyan() { return GetColor(0, 255, 255); }

MenuPresses ReadMenuKeys(bool withBack) {
    static const int KEYS[4] = {KEY_INPUT_UP, KEY_INPUT_DOWN, KEY_INPUT_RETURN, KEY_INPUT_TAB};
    static const int PAD_BITS[4] = {PAD_INPUT_UP, PAD_INPUT_DOWN, PAD_INPUT_1, PAD_INPUT_2};
    // Zeroed, so without Back its entry reads as neither down nor pressed.
    MenuPresses keys{};
    int count = withBack ? 4 : 3;
    if (inputDevice == INPUT_CONTROLLER) padState = GetJoypadInputState(DX_INPUT_PAD1);
    for (int i = 0; i < count; i++) {
        // The pad branch yields the masked bit itself, which need not be 1, so states are compared
        // with 0 and never with 1.
        keys.down[i] = inputDevice == INPUT_CONTROLLER ? padState & PAD_BITS[i] : CheckHitKey(KEYS[i]);
        keys.pressed[i] = keys.down[i] != 0 && menuKeyWasDown[i] == 0;
        // Acting marks the key at once, so a screen entered in this frame
        // does not act on it again.
        if (keys.pressed[i]) menuKeyWasDown[i] = 1;
    }
    return keys;
}

// Storing the released state is what lets a key act again: ReadMenuKeys only ever sets the mark.
// Without this call each key would work once. Back's memory stays untouched when withBack is
// false.
void RefreshMenuKeys(const MenuPresses& keys, bool withBack) {
    int count = withBack ? 4 : 3;
    for (int i = 0; i < count; i++) menuKeyWasDown[i] = keys.down[i];
}

void ClampMenuCursor(int rows) {
    if (menuCursor < 0) menuCursor = 0;
    if (menuCursor > rows - 1) menuCursor = rows - 1;
}

void MoveMenuCursor(const MenuPresses& keys) {
    if (keys.pressed[MENU_KEY_UP]) {
        menuCursor -= 1;
        PlaySoundEffect(SOUND_SELECT1);
    }
    if (keys.pressed[MENU_KEY_DOWN]) {
        menuCursor += 1;
        PlaySoundEffect(SOUND_SELECT1);
    }
}

void PlayConfirmSound() { PlaySoundEffect(SOUND_SELECT2); }

// A text 100 pixels wide centred on 320 starts at x 270.
void DrawCentredText(int centreX, int y, const wchar_t* text, int font, unsigned int color) {
    int length = static_cast<int>(std::wcslen(text));
    int width = GetDrawStringWidthToHandle(text, length, font);
    DrawNStringToHandle(centreX - width / 2, y, text, length, color, font, 0);
}

void DrawCursorMarker(int y, int spaces, int font) {
    wchar_t marker[80];
    int n = 0;
    marker[n++] = L'>';
    // The limit of 78 leaves room for the closing sign at index 78 and the terminator at 79, so at
    // most 77 spaces fit.
    for (int i = 0; i < spaces && n < 78; i++) marker[n++] = L' ';
    marker[n++] = L'<';
    marker[n] = 0;
    DrawCentredText(320, y, marker, font, Cyan());
}

// Rows of a screen centred on x 320, the cursor's row in cyan.
static void DrawMenuRows(const wchar_t* const* rows, const int* ys, int count, int spaces) {
    // The cursor indexes ys unchecked; callers must have clamped it to count rows.
    DrawCursorMarker(ys[menuCursor], spaces, font24);
    for (int i = 0; i < count; i++) DrawCentredText(320, ys[i], rows[i], font24, i == menuCursor ? Cyan() : White());
}

// Each screen below moves the cursor, acts on a confirm and only then keeps
// the cursor on its rows: a move and a confirm in one frame confirm the moved
// cursor, and one moved past either end confirms nothing. The confirm sound
// still plays then: it answers the key, not the row.
static void RunTopMenu() {
    MenuPresses keys = ReadMenuKeys(false);
    MoveMenuCursor(keys);
    if (keys.pressed[MENU_KEY_CONFIRM]) {
        switch (menuCursor) {
        case 0: menuScreen = MENU_DIFFICULTY; break;
        case 1: ShellExecuteW(GetMainWindowHandle(), L"open", L"readme.txt", nullptr, nullptr, SW_SHOWNORMAL); break;
        case 2:
            menuScreen = MENU_OPTIONS;
            menuCursor = 0;
            break;
        case 3:
            // Nothing is stored: the options changed since the last save are dropped.
            DxLib_End();
            std::exit(0);
        }
        PlayConfirmSound();
    }
    RefreshMenuKeys(keys, false);
    ClampMenuCursor(4);
    if (menuScreen != MENU_TITLE) return;
    static const wchar_t* const ROWS[] = {L"ゲームスタート", L"あそびかた", L"オプション", L"おしまい"};
    static const int YS[] = {200, 240, 280, 320};
    DrawMenuRows(ROWS, YS, 4, 26);
}

static void RunDifficultyMenu() {
    static const wchar_t* const ROWS[] = {L"やさしい", L"ふつう", L"むずかしい", L"もどる"};
    static const int YS[] = {200, 240, 280, 360};
    static const wchar_t* const DESCRIPTIONS[4][3] = {
        {L"敵は少ない、アイテム入手はかんたん。", L"ボスは弱い。初心者向け。", L"全20ステージ(ボス面4ステージ)。"},
        {L"敵は普通、アイテム入手は普通レベル。", L"中級者向け。", L"全20ステージ(ボス面4ステージ)。"},
        {L"敵は最多、アイテム入手は困難。", L"ボスは強い。上級者向け。", L"全20ステージ(ボス面4ステージ)。"},
        {L"タイトルへ戻ります。", nullptr, nullptr},
    };
    // Drawn before its input, with the cursor as the last frame left it.
    ClampMenuCursor(4);
    DrawCentredText(320, 100, L"難易度を選択してください。", font24, White());
    for (int line = 0; line < 3; line++) {
        const wchar_t* text = DESCRIPTIONS[menuCursor][line];
        if (text) DrawCentredText(320, 130 + 20 * line, text, font18, White());
    }
    DrawMenuRows(ROWS, YS, 4, 18);

    MenuPresses keys = ReadMenuKeys(false);
    MoveMenuCursor(keys);
    if (keys.pressed[MENU_KEY_CONFIRM]) {
        if (menuCursor >= DIFFICULTY_EASY && menuCursor <= DIFFICULTY_HARD) {
            difficulty = menuCursor;
            menuScreen = MENU_CONTINUE_OR_NEW;
            menuCursor = 0;
        } else if (menuCursor == 3) {
            menuScreen = MENU_TITLE;
            menuCursor = 0;
        }
        PlayConfirmSound();
    }
    RefreshMenuKeys(keys, false);
    ClampMenuCursor(4);
}

// True when "つづきから" has opened the stage select, which then reads the
// keys in this same frame.
static bool RunContinueOrNewMenu() {
    MenuPresses keys = ReadMenuKeys(false);
    MoveMenuCursor(keys);
    if (keys.pressed[MENU_KEY_CONFIRM]) {
        PlayConfirmSound();
        if (menuCursor == 0) {
            menuScreen = MENU_STAGE_SELECT;
            menuCursor = reachedStage[difficulty] - 1;
            return true;
        }
        if (menuCursor == 1) {
            // The file decides, not what the title has in memory.
            AccessSaveFile(SAVE_LOAD);
            KeepLifeAndStarsForPlay();
            bool nothingToLose = reachedStage[difficulty] == 1 && lifePerDifficulty[difficulty] == DEFAULT_LIFE &&
                                 starsPerDifficulty[difficulty] == 0;
            // The cursor stays on row 1, so the question opens on "いいえ".
            menuScreen = nothingToLose ? MENU_FRESH_START : MENU_ERASE_CONFIRM;
        } else if (menuCursor == 2) {
            menuScreen = MENU_DIFFICULTY;
            menuCursor = 0;
        }
    }
    RefreshMenuKeys(keys, false);
    ClampMenuCursor(3);
    if (menuScreen != MENU_CONTINUE_OR_NEW) return false;
    static const wchar_t* const ROWS[] = {L"つづきから", L"はじめから", L"もどる"};
    static const int YS[] = {200, 240, 280};
    DrawMenuRows(ROWS, YS, 3, 18);
    return false;
}

static void RunEraseConfirm() {
    MenuPresses keys = ReadMenuKeys(false);
    MoveMenuCursor(keys);
    if (keys.pressed[MENU_KEY_CONFIRM]) {
        if (menuCursor == 0) {
            reachedStage[difficulty] = 1;
            lifePerDifficulty[difficulty] = DEFAULT_LIFE;
            starsPerDifficulty[difficulty] = 0;
            currentStage[difficulty] = 1;
            replayMode = 0;
            AccessSaveFile(SAVE_STORE);
            KeepLifeAndStarsForPlay();
            menuScreen = MENU_LEAVE_TITLE;
            menuCursor = 0;
        } else if (menuCursor == 1) {
            menuScreen = MENU_CONTINUE_OR_NEW;
            menuCursor = 0;
        }
        PlayConfirmSound();
    }
    RefreshMenuKeys(keys, false);
    ClampMenuCursor(2);
    if (menuScreen != MENU_ERASE_CONFIRM) return;
    DrawCentredText(320, 140, L"セーブデータが残ってます。消去していいですか？", font24, White());
    static const wchar_t* const ROWS[] = {L"はい", L"いいえ"};
    static const int YS[] = {200, 240};
    DrawMenuRows(ROWS, YS, 2, 18);
}

// Reads no keys and draws nothing; it passes straight on to play. RunContinueOrNewMenu comes here
// only when the reached stage is 1, with default life and no stars, so there is nothing to reset
// or store.
static void RunFreshStart() {
    currentStage[difficulty] = static_cast<int8_t>(reachedStage[difficulty]);
    replayMode = 0;
    menuScreen = MENU_LEAVE_TITLE;
}

static void RunOptionsMenu() {
    MenuPresses keys = ReadMenuKeys(false);
    MoveMenuCursor(keys);
    if (keys.pressed[MENU_KEY_CONFIRM]) {
        switch (menuCursor) {
        case 0:
            bgmEnabled ^= 1;
            if (bgmEnabled == 0) StopSoundMem(bgmHandles[BGM_TITLE]);
            else PlaySoundMem(bgmHandles[BGM_TITLE], DX_PLAYTYPE_LOOP, TRUE);
            break;
        case 1: seEnabled ^= 1; break;
        case 2: fpsShown ^= 1; break;
        case 3:
            menuScreen = MENU_TITLE;
            menuCursor = 2;
            break;
        }
        // After the flip: switching effects on is heard, switching them off is not.
        PlayConfirmSound();
    }
    RefreshMenuKeys(keys, false);
    ClampMenuCursor(4);
    if (menuScreen != MENU_OPTIONS) return;
    static const wchar_t* const LABELS[] = {L"音楽", L"効果音", L"FPS表示"};
    const uint8_t* values[] = {&bgmEnabled, &seEnabled, &fpsShown};
    DrawCursorMarker(200 + 40 * menuCursor, 48, font24);
    int valueWidth = GetDrawStringWidthToHandle(L"音楽", 2, font24);
    for (int row = 0; row < 3; row++) {
        int y = 200 + 40 * row;
        DrawCentredText(200, y, LABELS[row], font24, row == menuCursor ? Cyan() : White());
        const wchar_t* value = *values[row] == 1 ? L"オン" : L"オフ";
        DrawNStringToHandle(400 - valueWidth / 2, y, value, 2, White(), font24, 0);
    }
    DrawCentredText(320, 320, L"もどる", font24, menuCursor == 3 ? Cyan() : White());
}

static void DrawTopMenuFooter() {
    DrawCentredText(320, 440, L"(C) 2026 ぺこらぼ", font24, White());
    DrawStringToHandle(512, 60, L"Ver.1.20", White(), font24, 0);
}

void UpdateTitleMenus() {
    DrawGraph(0, 0, textureHandles[TEX_GAME_TITLE], TRUE);
    // Each screen's block runs on the screen as the blocks before it left it:
    // a screen entered from an earlier block already runs in this frame.
    if (menuScreen == MENU_TITLE) RunTopMenu();
    if (menuScreen == MENU_DIFFICULTY) RunDifficultyMenu();
    bool stageSelectOpened = false;
    if (menuScreen == MENU_CONTINUE_OR_NEW) stageSelectOpened = RunContinueOrNewMenu();
    if (!stageSelectOpened) {
        if (menuScreen == MENU_ERASE_CONFIRM) RunEraseConfirm();
        if (menuScreen == MENU_FRESH_START) {
            RunFreshStart();
            return;
        }
        if (menuScreen == MENU_OPTIONS) RunOptionsMenu();
    }
    // Relies on the stage-select screens having the consecutive values 8 to 10. Input comes before
    // drawing, so the tests below see the screen it has chosen.
    if (menuScreen >= MENU_STAGE_SELECT && menuScreen <= MENU_REPLAY_CONFIRM) HandleStageSelectInput();
    if (menuScreen == MENU_STAGE_SELECT || menuScreen == MENU_NOT_SELECTABLE) {
        if (DrawStageList()) return;
    }
    if (menuScreen == MENU_REPLAY_CONFIRM) DrawReplayConfirm();
    if (menuScreen == MENU_START_SELECTED) {
        StartSelectedStage();
        return;
    }
    // Tested last, so the footer also appears in the frame in which another screen returns to the
    // top menu.
    if (menuScreen == MENU_TITLE) DrawTopMenuFooter();
}
