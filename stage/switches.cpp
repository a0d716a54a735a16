#include "stage/switches.h"

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/stage_table.h"

int switchAActive = 0, switchATimer = 0;
int switchBActive = 0, switchBTimer = 0;
int switchCActive = 0, switchCTimer = 0;

// The count-block sheet: the block showing n seconds is the cell at
// x 96 + 32 (n - 1); the sheet holds numbers up to 31 seconds.
constexpr int COUNT_BLOCK_FIRST_NUMBER_X = 96;
constexpr int COUNT_BLOCK_LONGEST_TIMER = 31 * 60;

// Draws the seconds left on every count block of one switch that the tile
// window holds. Unlike the tile layers, positions are truncated, not rounded.
static void DrawSecondsLeft(int countBlockCode, int sheetRow, int timer) {
    if (timer < 1 || timer > COUNT_BLOCK_LONGEST_TIMER) return;
    int firstColumn = static_cast<int>(scrollX * -0.03125f);
    int firstRow = static_cast<int>(scrollY * -0.03125f);
    // On a map smaller than the screen the window would begin at a negative
    // cell, which the grid does not have.
    if (firstColumn < 0) firstColumn = 0;
    if (firstRow < 0) firstRow = 0;
    int srcX = COUNT_BLOCK_FIRST_NUMBER_X + 32 * ((timer - 1) / 60);
    for (int row = firstRow; row < firstRow + 16 && row < mapHeight; row++) {
        for (int column = firstColumn; column < firstColumn + 21 && column < mapWidth; column++) {
            if (tileMap[column][row][0] != countBlockCode) continue;
            int x = static_cast<int>(column * 32 + scrollX);
            int y = static_cast<int>(row * 32 + scrollY);
            DrawRectGraph(x, y, srcX, sheetRow, 32, 32, textureHandles[TEX_COUNT_BLOCK], TRUE, FALSE);
        }
    }
}

static void StepSwitch(int& active, int& timer, int countBlockCode, int sheetRow) {
    if (active != 1) return;
    DrawSecondsLeft(countBlockCode, sheetRow, timer);
    // The tick is started whenever the timer stands on a whole second, so it
    // repeats in every frame that a pause or a game over holds it there.
    if (timer % 60 == 0) PlaySoundEffect(SOUND_SWITCH_COUNT);
    if (paused == 0 && gameOverState == GAME_OVER_NONE) timer -= 1;
    if (timer <= 0) {
        active = 0;
        timer = 0;
    }
}

void UpdateSwitchCountdowns() {
    StepSwitch(switchAActive, switchATimer, 115, 0);
    StepSwitch(switchBActive, switchBTimer, 116, 32);
    StepSwitch(switchCActive, switchCTimer, 117, 64);
}
