#include "shell/fade.h"

#include <cstdlib>

#include "platform/platform.h"
#include "shell/frame_timing.h"
#include "shell/hud.h"
#include "shell/stage_loop.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/enemies.h"
#include "stage/lifts.h"
#include "stage/pickups.h"
#include "stage/player.h"
#include "stage/player_draw.h"
#include "stage/stage_loader.h"
#include "stage/switches.h"
#include "stage/tiles.h"

// The player stands still during a fade: he is drawn where he is, never in
// the air-item row.
static void DrawPlayerInPlace() {
    if (playerFacing == 0 || playerFacing == 1) DrawPlayerSprite(false);
}

static void RunFadeFrame(int direction, int alpha) {
    ClearDrawScreen();
    UpdateFpsCounter();
    DrawBackgroundAndWind();
    UpdateCamera();
    if (direction == FADE_OUT && stageHasBoss == 1) UpdateBosses();
    if (goalPresent == 1) {
        DrawGraph(static_cast<int>(goalX + scrollX), static_cast<int>(goalY + scrollY), textureHandles[TEX_GOAL_FLAG],
                  TRUE);
    }
    DrawBackgroundTiles();
    DrawPlayerInPlace();
    UpdatePickupsAndFireballs();
    DrawMapTiles();
    UpdateSwitchCountdowns();
    UpdateEnemies();
    if (stageHasBoss == 1) UpdateBosses();
    UpdateLifts();
    if (warpState == WARP_NONE) CollidePlayerWithTiles();
    UpdateMenusOrHud();
    // The platform clamps 261 and -5 to 255 and 0: the last two frames of a
    // fade are fully black or fully clear.
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, alpha);
    DrawFillBox(0, 0, 640, 480, GetColor(0, 0, 0));
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, alpha);
    ScreenFlip();
    WaitForNextFrame();
}

void FadeScreen(int direction) {
    if (direction == FADE_OUT || direction == FADE_IN) {
        int alpha = direction == FADE_OUT ? 1 : 255;
        int step = direction == FADE_OUT ? 5 : -5;
        // The step precedes the drawing: fading out shows 6, 11 up to 261, fading in 250, 245 down
        // to -5, 52 frames each.
        do {
            if (CheckHitKey(KEY_INPUT_ESCAPE) == 1) break;
            if (ProcessMessage() != 0) break;
            alpha += step;
            RunFadeFrame(direction, alpha);
        } while (direction == FADE_OUT ? alpha <= 256 : alpha >= 0);
        if (direction == FADE_IN) ClearDrawScreen();
    }
    // Reads the key afresh, even after a complete fade; a fade stopped by ProcessMessage alone
    // returns to the caller.
    if (CheckHitKey(KEY_INPUT_ESCAPE) == 1) {
        DxLib_End();
        std::exit(0);
    }
}
