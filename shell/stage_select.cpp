#include "shell/stage_select.h"

#include "platform/platform.h"
#include "shell/save_file.h"
#include "shell/startup.h"
#include "shell/title.h"
#include "shell/title_menus.h"

int selectableStageCount = STAGE_COUNT;
int selectedStageIndex = 0;
int notSelectableTimer = 0;

static int HighestStageReached() { return reachedStage[difficulty]; }

void HandleStageSelectInput() {
    MenuPresses keys = ReadMenuKeys(true);
    MoveMenuCursor(keys);
    // Here, unlike the other screens, the cursor is kept on the list before a
    // confirm looks at it: a stage index moved past either end would start or
    // replay a stage that does not exist.
    ClampMenuCursor(menuScreen == MENU_REPLAY_CONFIRM ? 2 : STAGE_COUNT);
    int r = HighestStageReached();
    if (keys.pressed[MENU_KEY_CONFIRM]) {
        int c = menuCursor;
        if (menuScreen == MENU_STAGE_SELECT) {
            if (r <= c) {
                notSelectableTimer = 90;
                menuScreen = MENU_NOT_SELECTABLE;
            } else if (r > c + 1) {
                // The question remembers the stage it was asked about.
                selectedStageIndex = c;
                menuScreen = MENU_REPLAY_CONFIRM;
                menuCursor = 0;
            } else {
                selectedStageIndex = c;
                menuScreen = MENU_START_SELECTED;
                replayMode = 0;
            }
        } else if (menuScreen == MENU_REPLAY_CONFIRM) {
            if (c == 0) {
                replayMode = 1;
                menuScreen = MENU_START_SELECTED;
            } else {
                menuScreen = MENU_STAGE_SELECT;
                menuCursor = r - 1;
                replayMode = 0;
            }
        }
        PlayConfirmSound();
    }
    if (keys.pressed[MENU_KEY_BACK]) {
        menuScreen = MENU_CONTINUE_OR_NEW;
        menuCursor = 0;
        PlayConfirmSound();
    }
    RefreshMenuKeys(keys, true);
}

bool DrawStageList() {
    selectableStageCount = STAGE_COUNT;
    int n = selectableStageCount;
    ClampMenuCursor(n);
    unsigned int white = GetColor(255, 255, 255);
    DrawCentredText(320, 80, L"ステージを選択してください。", font24, white);
    if (menuScreen == MENU_STAGE_SELECT) {
        const wchar_t* hint = inputDevice == INPUT_KEYBOARD ? L"カーソルキーでステージ選択、TABキーで戻る"
                                                            : L"十字ボタンでステージ選択、ボタン2で戻る";
        DrawCentredText(320, 120, hint, font24, white);
    }
    DrawCentredText(320, 156, L"現在の挑戦中のステージ", font18, white);
    int r = HighestStageReached();
    // Only a stage that exists has a name; 21 is every stage cleared.
    if (r >= 1 && r <= n) {
        int width = GetDrawFormatStringWidthToHandle(font18, L"%s", stageNames[r - 1]);
        DrawFormatStringToHandle(320 - width / 2, 176, GetColor(128, 224, 255), font18, L"%s", stageNames[r - 1]);
    } else if (r == n + 1) {
        DrawCentredText(320, 176, L"全ステージクリアー済み", font18, GetColor(255, 112, 192));
    }
    if (menuScreen == MENU_NOT_SELECTABLE) {
        DrawCentredText(320, 160, L"このステージはまだ選べません。", font24, GetColor(255, 0, 0));
        // Counts drawn frames: from 90 it falls below 0 on the 91st.
        notSelectableTimer -= 1;
        if (notSelectableTimer < 0) {
            menuScreen = MENU_STAGE_SELECT;
            notSelectableTimer = 0;
        }
    }
    // The cursor keeps to the middle row; near both ends the list stops and
    // the cursor moves to the outer rows.
    int first = menuCursor - 2;
    if (first < 0) first = 0;
    if (first > n - 5) first = n - 5;
    // With 20 stages, cursor 10 gives first = 8 and the marker at y 280; cursor 19 gives 17, cut
    // to 15, and the marker at y 360. The list needs at least 5 stages, or first would end up
    // negative.
    DrawCursorMarker(200 + 40 * (menuCursor - first), 64, font18);
    for (int row = 0; row < 5; row++) {
        int stage = first + row;
        DrawCentredText(320, 200 + 40 * row, stageNames[stage], font18,
                        stage == menuCursor ? GetColor(0, 255, 255) : white);
    }
    // The other screens must not overwrite selectedStageIndex: during the question the cursor is
    // an answer, 0 or 1, not a stage.
    if (menuScreen != MENU_STAGE_SELECT) return false;
    selectedStageIndex = menuCursor;
    return true;
}

void DrawReplayConfirm() {
    ClampMenuCursor(2);
    unsigned int white = GetColor(255, 255, 255);
    DrawCentredText(320, 120, L"このステージはクリアー済みです。", font24, white);
    DrawCentredText(320, 160, L"現在選択したステージをプレイするこになります。", font24, white);
    DrawCentredText(320, 200, L"セーブデータは記録されません。", font24, white);
    DrawCentredText(320, 240, L"よろしいですか？", font24, white);
    DrawCursorMarker(320 + 40 * menuCursor, 20, font24);
    DrawCentredText(320, 320, L"はい", font24, menuCursor == 0 ? GetColor(0, 255, 255) : white);
    DrawCentredText(320, 360, L"いいえ", font24, menuCursor == 1 ? GetColor(0, 255, 255) : white);
}

void StartSelectedStage() {
    currentStage[difficulty] = static_cast<int8_t>(selectedStageIndex + 1);
    menuScreen = MENU_LEAVE_TITLE;
}
