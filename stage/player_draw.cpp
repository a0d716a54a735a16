#include "stage/player_draw.h"
#include "stage/invincibility.h"

#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/pipes.h"
#include "stage/player.h"

constexpr int PLAYER_WIDTH = 32;
constexpr int PLAYER_HEIGHT = 64;
constexpr int BARRIER_SIZE = 96;

void DrawPlayerCell(int sourceY) {
    // The sheet faces left, so a right-facing player is drawn mirrored.
    int x = static_cast<int>(scrollX + playerX);
    int y = static_cast<int>(scrollY + playerY);
    DrawRectGraph(x, y, playerAnimFrame * PLAYER_WIDTH, sourceY, PLAYER_WIDTH, PLAYER_HEIGHT,
                  textureHandles[TEX_PLAYER], TRUE, playerFacing == 0 ? TRUE : FALSE);
}

void DrawPlayerSprite(bool airItemRowAllowed) {
    if (airItemRowAllowed && hasAirItem == 1) DrawPlayerCell(PLAYER_ROW_AIR_ITEM);
    else DrawPlayerCell(hasFirePower == 1 ? PLAYER_ROW_FIRE_POWER : PLAYER_ROW_PLAIN);
}

void DrawCaughtAndSlowedOverlays() {
    if (playerCaught == 1) DrawPlayerCell(PLAYER_ROW_CAUGHT);
    if (playerSlowed == 1) DrawPlayerCell(PLAYER_ROW_SLOWED);
}

void DrawBarrier() {
    if (barrierActive != 1) return;
    // Taken before the countdown below, so a cooldown of 1 still draws this frame fainter and at
    // the slower alternation.
    bool cooling = barrierCooldown >= 1;
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, cooling ? 127 : 191);
    // The two rows alternate every frame, or every second frame while hits
    // are ignored.
    int sourceY = cooling ? (barrierAnimFrame >= 2 ? BARRIER_SIZE : 0)
                          : (barrierAnimFrame == 1 || barrierAnimFrame == 3 ? BARRIER_SIZE : 0);
    // Stays -1 for a hit count outside 1 to 3: nothing is drawn then, but the animation and
    // cooldown still advance.
    int sourceX = -1;
    if (barrierHits == 3) sourceX = 0;
    else if (barrierHits == 2) sourceX = BARRIER_SIZE;
    else if (barrierHits == 1) sourceX = 2 * BARRIER_SIZE;
    if (sourceX >= 0) {
        // Centred on the player and never mirrored.
        int x = static_cast<int>(scrollX + playerX - 32.0f);
        // Half the size difference centres it: (96 - 32) / 2 = 32 across and (96 - 64) / 2 = 16
        // up.
        int y = static_cast<int>(scrollY + playerY - 16.0f);
        DrawRectGraph(x, y, sourceX, sourceY, BARRIER_SIZE, BARRIER_SIZE, textureHandles[TEX_BARRIER], TRUE, FALSE);
    }
    barrierAnimFrame = (barrierAnimFrame + 1) % 4;
    if (barrierCooldown > 0) barrierCooldown -= 1;
}

void RestorePlayerDrawState() {
    SetDrawBright(255, 255, 255);
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}
