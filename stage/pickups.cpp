#include "stage/pickups.h"

#include <cstdint>

#include "common/play_state.h"
#include "core/pickups.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/fireballs.h"
#include "stage/player.h"
#include "stage/stage_table.h"

// One index across these four arrays is one block; the position is its top left corner in map
// pixels.
int starBlockX[MAX_STAR_BLOCKS], starBlockY[MAX_STAR_BLOCKS];
int starBlockState[MAX_STAR_BLOCKS];
int starBlockBurst[MAX_STAR_BLOCKS];
int starBlockCount = 0;
int starBlockBumped = 0;

// Life counts down in frames. The count covers expired slots too, so loops must test the active
// flag.
float flyingStarX[MAX_FLYING_STARS], flyingStarY[MAX_FLYING_STARS];
float flyingStarVelX[MAX_FLYING_STARS], flyingStarVelY[MAX_FLYING_STARS];
int flyingStarLife[MAX_FLYING_STARS], flyingStarActive[MAX_FLYING_STARS];
int flyingStarCount = 0;

int placedStarX[MAX_PLACED_STARS], placedStarY[MAX_PLACED_STARS], placedStarActive[MAX_PLACED_STARS];
int placedStarCount = 0;
int timedStarX[MAX_PLACED_STARS], timedStarY[MAX_PLACED_STARS], timedStarActive[MAX_PLACED_STARS];
int timedStarCount = 0;
int heartX[MAX_PLACED_STARS], heartY[MAX_PLACED_STARS], heartActive[MAX_PLACED_STARS];
int heartCount = 0;

// There is no horizontal speed: a blue star only rises, falls and bounces in its column.
float blueStarX[MAX_BLUE_STARS], blueStarY[MAX_BLUE_STARS], blueStarVelY[MAX_BLUE_STARS];
int blueStarLife[MAX_BLUE_STARS], blueStarActive[MAX_BLUE_STARS];
int blueStarCount = 0;

int itemX[MAX_ITEMS], itemY[MAX_ITEMS], itemKind[MAX_ITEMS], itemActive[MAX_ITEMS];
int itemCount = 0;

// The passes below only take the switch from 1 to 2; the timer has a meaning only while the state
// is 1.
int starSwitchState = 0;
int starSwitchTimer = 0;

// Indexed by difficulty, which must therefore stay within 0 to 2.
const int STARS_PER_EXTRA_LIFE[3] = {70, 100, 150};

namespace {

constexpr int TILE_STAR_BLOCK = 106;
constexpr int TILE_USED_BLOCK = 104;
constexpr int BLUE_STAR_WORTH = 20;
// Below this many frames of life a star blinks before it goes.
constexpr int BLINK_LIFE = 120;

// The star count is an unsigned byte and wraps like one.
void CountStars(int worth, bool keepRemainder) {
    int threshold = STARS_PER_EXTRA_LIFE[difficulty];
    // With a threshold of 150, 149 stars and a blue star's 20 make 169: one life, and 19 stars
    // kept with keepRemainder, none without it. One call gives at most one life.
    starsPerDifficulty[difficulty] = static_cast<uint8_t>(starsPerDifficulty[difficulty] + worth);
    if (starsPerDifficulty[difficulty] < threshold) return;
    ChangeLife(1);
    starsPerDifficulty[difficulty] =
        keepRemainder ? static_cast<uint8_t>(starsPerDifficulty[difficulty] - threshold) : 0;
    PlaySoundEffect(SOUND_HEART);
}

// Scroll is added, not subtracted: with scrollX at -696, a star at map x 1010 is drawn at screen x
// 314.
int ScreenX(float x) { return static_cast<int>(x + scrollX); }
int ScreenY(float y) { return static_cast<int>(y + scrollY); }

// Full opacity with plenty of time left; then two frames shown, two hidden.
void BlendByTimeLeft(int framesLeft) {
    if (framesLeft >= BLINK_LIFE) {
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        return;
    }
    // Counting down from 119, the phases are 3, 2, 1, 0: hidden for 119 and 118, shown for 117 and
    // 116. Hiding is done with zero opacity, so the draw call itself still happens.
    int phase = framesLeft % 4;
    if (phase == 0 || phase == 1) SetDrawBlendMode(DX_BLENDMODE_ALPHA, 255);
    else if (phase == 2 || phase == 3) SetDrawBlendMode(DX_BLENDMODE_ALPHA, 0);
}

bool InRange(int code, int low, int high) { return code >= low && code <= high; }

// A cell outside the map is empty, on every side: a star may fly off the
// left or top edge, where the grid has no cells.
bool StarBouncesOff(int column, int row) {
    if (column < 0 || row < 0 || column >= mapWidth || row >= mapHeight) return false;
    // The map's own size is checked above; this second test keeps the index inside the array's
    // fixed bounds.
    if (column >= MAP_MAX_COLUMNS || row >= MAP_MAX_ROWS) return false;
    int code = tileMap[column][row][0];
    return InRange(code, 2, 7) || InRange(code, 12, 111) || InRange(code, 119, 124) || InRange(code, 131, 163);
}

// The 2 x 2 cells from the one under the position, rows outer.
template <typename Bounce>
void ForCellsUnder(float x, float y, Bounce bounce) {
    // A position of 40, 70 gives column 1, row 2, so columns 1 to 2 and rows 2 to 3 are tried.
    // That is enough for sprites of 16 or 24 pixels, which cannot span more than two cells either
    // way.
    int column = static_cast<int>(x / 32.0f);
    int row = static_cast<int>(y / 32.0f);
    for (int r = row; r <= row + 1; r++) {
        for (int c = column; c <= column + 1; c++) {
            if (StarBouncesOff(c, r)) bounce(static_cast<float>(c * 32), static_cast<float>(r * 32));
        }
    }
}

// Only as many stars as the table still holds: slots are never reused
// within a stage, so a map with many big blocks would otherwise overflow it.
void BurstStars(int block) {
    int burst = starBlockBurst[block];
    float velX, step;
    int life;
    // The first speed and the step fan the stars out evenly: six stars get -5, -3, -1, 1, 3 and 5.
    // Twenty end near +8.33, and the last case reaches about +14 at its fortieth star.
    if (burst == 6) {
        velX = -5.0f, step = 2.0f, life = 480;
    } else if (burst == 20) {
        velX = -8.333333f, step = 0.877193f, life = 600;
    } else {
        velX = -14.0f, step = 0.717948f, life = 720;
    }
    for (int i = 0; i < burst && flyingStarCount < MAX_FLYING_STARS; i++) {
        int n = flyingStarCount++;
        flyingStarX[n] = static_cast<float>(starBlockX[block] + 8);
        flyingStarY[n] = static_cast<float>(starBlockY[block] - 16);
        flyingStarVelX[n] = velX;
        flyingStarVelY[n] = -5.0f;
        flyingStarLife[n] = life;
        flyingStarActive[n] = 1;
        velX += step;
    }
}

void RunStarBlocks() {
    if (starBlockCount <= 0) return;
    MoveBody body = PlayerBody();
    for (int i = 0; i < starBlockCount; i++) {
        int& state = starBlockState[i];
        if (state < 1 || state > 3) continue;
        const float x = static_cast<float>(starBlockX[i]);
        const float y = static_cast<float>(starBlockY[i]);
        LandOnStarBlock(body, x, y);
        if (HeadBumpsStarBlock(body, x, y)) {
            starBlockBumped = 1;
            if (state == 1 || state == 3) {
                PlaySoundEffect(SOUND_ITEM_BLOCK);
                BurstStars(i);
                state = 2;
            }
        }
        if (state == 1 || state == 2) PushOutOfStarBlock(body, x, y);
        if (state == 1) DrawGraph(ScreenX(x), ScreenY(y), tileGraph[TILE_STAR_BLOCK], TRUE);
        if (state == 2) DrawGraph(ScreenX(x), ScreenY(y), tileGraph[TILE_USED_BLOCK], TRUE);
    }
    // A used block stops him too: he falls away from it.
    if (starBlockBumped == 1) FallAwayFromStarBlock(body);
    StorePlayerBody(body);
}

void RunFlyingStars() {
    for (int i = 0; i < flyingStarCount; i++) {
        if (flyingStarActive[i] != 1) continue;
        float& x = flyingStarX[i];
        float& y = flyingStarY[i];
        float& vx = flyingStarVelX[i];
        float& vy = flyingStarVelY[i];
        if (paused == 0 && gameOverState == GAME_OVER_NONE) {
            x += vx;
            // Drag limits the drift to about 25 times the starting speed, so a star thrown at 5
            // pixels a frame travels some 125 pixels if nothing stops it.
            vx *= 0.96f;
            y += vy;
            // The fall speed settles towards 3.8, less than the 8 pixel landing band below, so a
            // falling star does not skip over it.
            vy = (vy + 0.2f) * 0.95f;
        }
        if (x - 28 < playerX && playerX < x + 12 && y - 64 < playerY && playerY < y + 16) {
            flyingStarActive[i] = 0;
            PlaySoundEffect(SOUND_STAR);
            CountStars(1, false);
        }
        // The cells are chosen from the position before any bounce, but each cell tests the
        // corrected position, since x and y are references.
        ForCellsUnder(x, y, [&](float h, float l) {
            if (h - 16 < x && x < h + 32 && l - 16 < y && y < l - 8) {
                // Setting y to the band's edge makes the strict test fail for the neighbouring
                // cell. Otherwise a star over two adjacent tiles would be reversed twice and sink
                // in.
                vy = -vy;
                y = l - 16;
            }
            if (h - 16 < x && x < h + 32 && l + 24 < y && y < l + 32) {
                // Hitting the underside gives a fixed fall speed instead of a mirrored one.
                vy = 2.0f;
                y = l + 32;
            }
            if (h - 16 < x && x < h && l < y && y < l + 32) {
                vx = -vx;
                // One pixel clear of the side band, so the next cell does not turn the star back
                // again.
                x = h - 17;
            }
            if (h + 24 < x && x < h + 32 && l < y && y < l + 32) {
                vx = -vx;
                x = h + 33;
            }
        });
        // A game over freezes the stars in the air but lets them run out.
        if (paused == 0) {
            flyingStarLife[i] -= 1;
            if (flyingStarLife[i] <= 0) flyingStarActive[i] = 0;
        }
        // A star taken or expired in this frame is still drawn once more; the active flag only
        // takes effect in the next call.
        BlendByTimeLeft(flyingStarLife[i]);
        DrawRectGraph(ScreenX(x), ScreenY(y), 0, 0, 16, 16, textureHandles[TEX_STAR], TRUE, FALSE);
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

bool TouchesStar(int x, int y) { return InStarWindow(playerX, playerY, static_cast<float>(x), static_cast<float>(y)); }

void RunPlacedStars() {
    for (int i = 0; i < placedStarCount; i++) {
        if (placedStarActive[i] != 1) continue;
        if (TouchesStar(placedStarX[i], placedStarY[i])) {
            CountStars(1, false);
            PlaySoundEffect(SOUND_STAR);
            placedStarActive[i] = 0;
        }
        DrawRectGraph(ScreenX(static_cast<float>(placedStarX[i])), ScreenY(static_cast<float>(placedStarY[i])), 0, 0,
                      16, 16, textureHandles[TEX_STAR], TRUE, FALSE);
    }
}

// Seen and taken only while the star switch runs; once it is spent the
// stars left stay hidden for the rest of the stage.
void RunTimedStars() {
    if (starSwitchState != 1) return;
    for (int i = 0; i < timedStarCount; i++) {
        if (timedStarActive[i] != 1) continue;
        if (IsRunningFrame() && TouchesStar(timedStarX[i], timedStarY[i])) {
            CountStars(1, false);
            PlaySoundEffect(SOUND_STAR);
            timedStarActive[i] = 0;
        }
        BlendByTimeLeft(starSwitchTimer);
        DrawRectGraph(ScreenX(static_cast<float>(timedStarX[i])), ScreenY(static_cast<float>(timedStarY[i])), 0, 0, 16,
                      16, textureHandles[TEX_STAR], TRUE, FALSE);
    }
}

void CountDownStarSwitch() {
    if (IsRunningFrame() && starSwitchState == 1) {
        int t = starSwitchTimer;
        // Every second, then four times a second for the last two.
        if ((t >= 0 && t <= 119 && t % 15 == 0) || (t >= 120 && t % 60 == 0)) PlaySoundEffect(SOUND_SWITCH_COUNT);
        starSwitchTimer = t - 1;
        if (starSwitchTimer <= 0) starSwitchState = 2;
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

void RunBlueStars() {
    for (int i = 0; i < blueStarCount; i++) {
        if (blueStarActive[i] != 1) continue;
        float x = blueStarX[i];
        float& y = blueStarY[i];
        float& vy = blueStarVelY[i];
        // One flag governs both movement and ageing, so a game over stops a blue star's life too,
        // unlike a flying star's.
        bool moving = paused == 0 && gameOverState == GAME_OVER_NONE;
        if (moving) {
            y += vy;
            vy = (vy + 0.2f) * 0.95f;
        }
        if (x - 28 < playerX && playerX < x + 20 && y - 64 < playerY && playerY < y + 24) {
            blueStarActive[i] = 0;
            PlaySoundEffect(SOUND_STAR);
            // Worth many stars at once, so what exceeds the threshold is carried over.
            CountStars(BLUE_STAR_WORTH, true);
        }
        ForCellsUnder(x, y, [&](float h, float l) {
            // Only the tops of tiles count, with 24 for the larger sprite; a blue star passes
            // through sides and undersides.
            if (h - 16 < x && x < h + 32 && l - 24 < y && y < l - 16) {
                vy = -vy;
                y = l - 24;
            }
        });
        if (moving) {
            blueStarLife[i] -= 1;
            if (blueStarLife[i] <= 0) blueStarActive[i] = 0;
        }
        BlendByTimeLeft(blueStarLife[i]);
        DrawRectGraph(ScreenX(x), ScreenY(y), 0, 0, 24, 24, textureHandles[TEX_BLUE_STAR], TRUE, FALSE);
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

void RunHearts() {
    for (int i = 0; i < heartCount; i++) {
        if (heartActive[i] != 1) continue;
        const int x = heartX[i], y = heartY[i];
        // No cap here: the HUD cuts the life back to 20.
        if (InHeartWindow(playerX, playerY, static_cast<float>(x), static_cast<float>(y))) {
            heartActive[i] = 0;
            ChangeLife(1);
            PlaySoundEffect(SOUND_HEART);
        }
        DrawRectGraph(ScreenX(static_cast<float>(x)), ScreenY(static_cast<float>(y)), 0, 0, 32, 32,
                      textureHandles[TEX_HEART2], TRUE, FALSE);
    }
}

// The cell of item.png that shows each kind; the one at 32 is the fireball.
int ItemCell(int kind) {
    switch (kind) {
    case ITEM_FIRE_POWER: return 0;
    case ITEM_JUMP: return 64;
    case ITEM_AIR: return 96;
    case ITEM_BARRIER: return 128;
    default: return -1;
    }
}

void GiveItem(int kind) {
    switch (kind) {
    case ITEM_FIRE_POWER: hasFirePower = 1; break;
    case ITEM_JUMP: hasJumpItem = 1; break;
    case ITEM_AIR: hasAirItem = 1; break;
    case ITEM_BARRIER:
        barrierActive = 1;
        barrierCooldown = 0;
        barrierHits = 3;
        break;
    default: break;
    }
}

void RunItems() {
    for (int i = 0; i < itemCount; i++) {
        if (itemActive[i] != 1) continue;
        int cell = ItemCell(itemKind[i]);
        if (cell < 0) continue;
        const int x = itemX[i], y = itemY[i];
        // The lower bound is y itself, so an item is out of reach once his top is level with its
        // top or below it.
        if (x - 30 < playerX && playerX < x + 30 && y - 64 < playerY && playerY < y) {
            itemActive[i] = 0;
            GiveItem(itemKind[i]);
            PlaySoundEffect(SOUND_HEART);
        }
        DrawRectGraph(ScreenX(static_cast<float>(x)), ScreenY(static_cast<float>(y)), cell, 0, 32, 32,
                      textureHandles[TEX_ITEM], TRUE, FALSE);
    }
}

}  // namespace

void DropBlueStar(float x, float y) {
    // A full table drops nothing rather than write past its end.
    if (blueStarCount < 0 || blueStarCount >= MAX_BLUE_STARS) return;
    int n = blueStarCount++;
    blueStarX[n] = x;
    blueStarY[n] = y;
    // A slight hop: the speed goes from -0.95 to about -0.71 after one frame, then turns into a
    // fall.
    blueStarVelY[n] = -0.95f;
    blueStarActive[n] = 1;
    // Drawn solid for 240 frames, then blinking for the last 120.
    blueStarLife[n] = 360;
}

void UpdatePickupsAndFireballs() {
    // The blocks are drawn without setting a mode of their own, so one left over from earlier
    // drawing, such as the invincibility blink, must be cleared first.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    // Cleared once per call, before the blocks run; a stale 1 would push the player down in every
    // frame.
    starBlockBumped = 0;
    RunStarBlocks();
    RunFlyingStars();
    RunPlacedStars();
    RunTimedStars();
    CountDownStarSwitch();
    RunBlueStars();
    RunHearts();
    RunItems();
    UpdateFireballs();
}

void ResetPickupsForStage() {
    itemCount = 0;
    flyingStarCount = 0;
    blueStarCount = 0;
    starSwitchState = 0;
}
