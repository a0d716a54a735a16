#include "stage/background.h"

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"

int backgroundIndex = 0;
int areaBackgroundIndex = 0;
int bgScrollY = 0;
int windSpriteX = 0;
int windSpriteY = 0;
int windPassCount = 0;
int windState = WIND_IDLE;
float windForce = 0.0f;

constexpr int SCROLLING_BACKGROUND = 9;
constexpr int GUST_SPEED = 20;
constexpr float GUST_PUSH = 0.3f;
constexpr int GUST_PASSES = 3;
constexpr int WIND_PAUSE_FRAMES = 90;
constexpr float WIND_FORCE_LIMIT = 1.4f;
constexpr float WIND_DAMPING = 0.975f;

static const int backgroundSlots[SCROLLING_BACKGROUND + 1] = {
    -1, TEX_BG_00, TEX_BG_01, TEX_BG_02, TEX_BG_03, TEX_BG_04, TEX_BG_05, TEX_BG_06, TEX_BG_07, TEX_BG_08,
};

static void DrawBackground() {
    if (backgroundIndex < 1 || backgroundIndex > SCROLLING_BACKGROUND) return;
    int picture = textureHandles[backgroundSlots[backgroundIndex]];
    if (backgroundIndex != SCROLLING_BACKGROUND) {
        DrawGraph(0, 0, picture, TRUE);
        return;
    }
    // Two copies one screen apart rise 2 pixels a frame and start over
    // every 240 frames.
    DrawGraph(0, bgScrollY, picture, TRUE);
    DrawGraph(0, bgScrollY + 480, picture, TRUE);
    bgScrollY -= 2;
    if (bgScrollY % 480 == 0) bgScrollY = 0;
}

// One step of the gusts: three passes of the picture to the left, a pause,
// three to the right, another pause. A transition runs the new state's step
// in the same call, except the one back to idle.
static void StepWindMachine() {
    for (;;) {
        switch (windState) {
        case WIND_IDLE:
            if (stageRunning != 1) return;
            windSpriteX = 640;
            windPassCount = 0;
            PlaySoundEffect(SOUND_WIND);
            windState = WIND_BLOW_LEFT;
            continue;
        case WIND_BLOW_LEFT:
            windSpriteX -= GUST_SPEED;
            if (warpState == WARP_NONE) windForce += -GUST_PUSH;
            if (windSpriteX < -640) {
                windPassCount += 1;
                windSpriteX = 640;
            }
            if (windPassCount < GUST_PASSES) return;
            windPassCount = 0;
            PlaySoundEffect(SOUND_WIND);
            windState = WIND_PAUSE_LEFT;
            continue;
        case WIND_PAUSE_LEFT:
            windPassCount += 1;
            if (windPassCount <= WIND_PAUSE_FRAMES) return;
            windPassCount = 0;
            windSpriteX = -640;
            // The rightward gusts come without a sound.
            windState = WIND_BLOW_RIGHT;
            continue;
        case WIND_BLOW_RIGHT:
            windSpriteX += GUST_SPEED;
            if (warpState == WARP_NONE) windForce += GUST_PUSH;
            if (windSpriteX > 640) {
                windPassCount += 1;
                windSpriteX = -640;
            }
            if (windPassCount < GUST_PASSES) return;
            windPassCount = 0;
            PlaySoundEffect(SOUND_WIND);
            windState = WIND_PAUSE_RIGHT;
            continue;
        case WIND_PAUSE_RIGHT:
            windPassCount += 1;
            // Back to idle with the count left at 91: the next call's idle
            // step starts the cycle again.
            if (windPassCount > WIND_PAUSE_FRAMES) windState = WIND_IDLE;
            return;
        default:  // WIND_OFF: only a pipe warp leaves it
            return;
        }
    }
}

void DrawBackgroundAndWind() {
    DrawBackground();
    if (paused == 0 && gameOverState == GAME_OVER_NONE) {
        if (stageGimmick == GIMMICK_WIND) StepWindMachine();
        // Clamped before it is damped: the force the player feels never
        // exceeds 1.4 x 0.975.
        if (windForce < -WIND_FORCE_LIMIT) windForce = -WIND_FORCE_LIMIT;
        if (windForce > WIND_FORCE_LIMIT) windForce = WIND_FORCE_LIMIT;
        windForce = windForce * WIND_DAMPING;
    }
    if (windState == WIND_BLOW_LEFT || windState == WIND_BLOW_RIGHT) {
        DrawGraph(windSpriteX, windSpriteY, textureHandles[TEX_WIND], TRUE);
    }
}

void ResetWindForStage() {
    windSpriteX = 0;
    windSpriteY = 0;
    windPassCount = 0;
    windState = WIND_IDLE;
}
