// The player step: walking, jumping, gravity and limits on both devices, the
// pipe phases, the return after a hazard, capture, invincibility, the title
// autopilot, and the drawing read back from the back buffer.
//
// Most cases stand the player on the bottom edge of the map, which carries
// him like a floor; a few run the terrain collision after him, as a play
// frame does, where the difference matters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/fade.h"
#include "shell/intro_pause.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "shell/title.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/invincibility.h"
#include "stage/markers.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/player_draw.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "stage/switches.h"
#include "support/shell_globals.h"

namespace {

constexpr int MAP_ROWS = 15;
constexpr float FLOOR_Y = MAP_ROWS * 32 - 64;  // 416: the map's bottom edge

struct Frame {
    float x, y, velX, velY;
    int airborne;
};

class Player : public testing::Test {
protected:
    void SetUp() override {
        ResetShellGlobals();
        mapWidth = 200;
        mapHeight = MAP_ROWS;
        playerX = 100.0f;
        playerY = FLOOR_Y;
        textureHandles[0] = textureHandles[38] = 0;
    }

    // Runs the player step over frames 1..n of a script. With the controller
    // chosen, the pause check samples the pad after the player, as in a play
    // frame, so the player sees the previous frame's sample.
    std::vector<Frame> Run(const std::string& script, int n, const std::function<void(int)>& before = nullptr,
                           void (*afterPlayer)() = nullptr) {
        std::vector<Frame> frames;
        EXPECT_TRUE(platform::test::BeginHeadless("joypads 1\n" + script));
        for (int frame = 1; frame <= n; frame++) {
            if (before) before(frame);
            UpdatePlayer();
            if (afterPlayer) afterPlayer();
            if (inputDevice == INPUT_CONTROLLER) HandlePauseKey();
            frames.push_back({playerX, playerY, playerVelX, playerVelY, playerAirborne});
            ScreenFlip();
        }
        return frames;
    }
};

// Frames are 1-based: frames[k - 1] is the state after frame k.
int FirstFrame(const std::vector<Frame>& frames, const std::function<bool(const Frame&)>& test) {
    for (size_t i = 0; i < frames.size(); i++) {
        if (test(frames[i])) return static_cast<int>(i) + 1;
    }
    return 0;
}

TEST_F(Player, WalkingReachesTopSpeedAndStopsByDevice) {
    // Right held in frames 1..60, released from 61.
    struct Case {
        int device;
        const char* script;
        int topFrame, stopFrame;
        float stopDistance;
    } cases[] = {
        {INPUT_KEYBOARD, "key right 1 60\n", 44, 97, 98.1f},  // 37 frames of 0.15
        {INPUT_CONTROLLER, "pad 0x4 1 60\n", 45, 80, 47.7f},  // a frame late; 19 frames of 0.30
    };
    for (const Case& c : cases) {
        SetUp();
        inputDevice = c.device;
        auto frames = Run(c.script, 120);
        int top = FirstFrame(frames, [](const Frame& f) { return f.velX == 5.5f; });
        EXPECT_EQ(top, c.topFrame) << c.device;
        EXPECT_NEAR(frames[top - 2].velX, 5.375f, 1e-4f) << c.device;
        EXPECT_EQ(frames[59].velX, 5.5f) << c.device;
        int stop = FirstFrame(frames, [](const Frame& f) { return f.velX == 0.0f && f.x > 200.0f; });
        EXPECT_EQ(stop, c.stopFrame) << c.device;
        int lastAtTop = c.device == INPUT_KEYBOARD ? 60 : 61;
        EXPECT_NEAR(frames[stop - 1].x - frames[lastAtTop - 1].x, c.stopDistance, 0.01f) << c.device;
        EXPECT_EQ(playerFacing, 0);
    }
}

TEST_F(Player, BothDirectionsKeepTheSpeedAndFaceRight) {
    for (int device : {INPUT_KEYBOARD, INPUT_CONTROLLER}) {
        SetUp();
        inputDevice = device;
        playerVelX = -3.0f;
        playerFacing = 1;
        auto frames = Run("key left 1 10\nkey right 1 10\npad 0x6 1 10\n", 10, [](int frame) {
            if (frame == 1) padState = PAD_INPUT_LEFT | PAD_INPUT_RIGHT;
        });
        EXPECT_NEAR(frames.back().velX, -3.0f, 1e-5f) << device;
        EXPECT_EQ(playerFacing, 0) << device;
    }
}

TEST_F(Player, TheControllerActsOneFrameAfterTheKeyboard) {
    // Walk and jump start in frame 3 of the script.
    struct Case {
        int device;
        const char* script;
        int firstFrame;
    } cases[] = {
        {INPUT_KEYBOARD, "key right 3 10\nkey z 3 10\n", 3},
        {INPUT_CONTROLLER, "pad 0x14 3 10\n", 4},
    };
    for (const Case& c : cases) {
        SetUp();
        inputDevice = c.device;
        auto frames = Run(c.script, 10);
        EXPECT_EQ(FirstFrame(frames, [](const Frame& f) { return f.velX > 0.0f; }), c.firstFrame) << c.device;
        EXPECT_EQ(FirstFrame(frames, [](const Frame& f) { return f.velY < -5.0f; }), c.firstFrame) << c.device;
        // The latch holds what the device gave: 1 for the key, the bit for the pad.
        EXPECT_EQ(jumpLatch, c.device == INPUT_KEYBOARD ? 1 : PAD_INPUT_1) << c.device;
    }
}

TEST_F(Player, HeldAndTappedJumpsFromStanding) {
    struct Case {
        const char* script;
        float rise;
        int riseFrames;
    } cases[] = {
        {"key z 1 80\n", 117.0f, 39},
        {"key z 1 1\n", 45.75f, 15},
    };
    for (const Case& c : cases) {
        SetUp();
        auto frames = Run(c.script, 80);
        float highest = FLOOR_Y;
        int rising = 0;
        for (const Frame& f : frames) {
            if (f.y >= highest) break;
            highest = f.y;
            rising++;
        }
        EXPECT_NEAR(FLOOR_Y - highest, c.rise, 0.01f) << c.script;
        EXPECT_EQ(rising, c.riseFrames) << c.script;
    }
}

TEST_F(Player, AJumpNeedsAFreshPressAndAFreeLatch) {
    struct Case {
        int latch;
        const char* script;
        int jumpFrame;  // 0: none in 12 frames
    } cases[] = {
        {0, "key z 1 12\n", 1},
        {2, "key z 1 3\nkey z 6 8\n", 6},  // a ceiling bump blocks the next frame's press
        {1, "key z 1 1\nkey z 5 5\n", 5},  // a spring's latch likewise
        {1, "key z 1 12\n", 0},            // a key held from before landing never jumps
    };
    for (const Case& c : cases) {
        SetUp();
        jumpLatch = c.latch;
        // Standing on terrain that keeps him up and leaves the latch alone.
        auto frames = Run(c.script, 12, [](int) {
            if (playerVelY >= 0.0f) {
                playerY = 300.0f;
                playerVelY = 0.0f;
                playerAirborne = 0;
            }
        });
        EXPECT_EQ(FirstFrame(frames, [](const Frame& f) { return f.velY < -5.0f; }), c.jumpFrame) << c.script;
    }
}

TEST_F(Player, TheMapBottomIsAFloorThatFreesTheLatch) {
    playerY = 200.0f;
    playerAirborne = 1;
    jumpLatch = 1;
    // Falls, stands, and with the key held jumps again as soon as he lands.
    auto frames = Run("key z 60 200\n", 200);
    EXPECT_EQ(frames[58].y, FLOOR_Y);
    EXPECT_EQ(frames[58].airborne, 0);
    EXPECT_EQ(frames[58].velY, 5.5f);  // the floor carries him but does not stop his speed
    EXPECT_FLOAT_EQ(frames[59].velY, -5.85f);
    size_t relanding = 61;
    while (relanding < frames.size() && frames[relanding].y != FLOOR_Y) relanding++;
    ASSERT_LT(relanding + 1, frames.size());
    EXPECT_LT(frames[relanding + 1].velY, -5.0f);
}

TEST_F(Player, GravityByItemsButtonAndRelief) {
    // Intro banner running: gravity acts but nothing moves or brakes him.
    struct Case {
        int air, jump, held;
        float velX, increment;
    } cases[] = {
        {0, 0, 1, 0.0f, 0.15f},   {0, 0, 0, 0.0f, 0.4f},   {0, 1, 1, 0.0f, 0.12f},   {0, 1, 0, 0.0f, 0.3f},
        {1, 0, 1, 0.0f, 0.095f},  {1, 0, 0, 0.0f, 0.2f},   {1, 1, 1, 0.0f, 0.08f},   {1, 1, 0, 0.0f, 0.14f},
        {0, 0, 0, -0.01f, 0.39f}, {0, 0, 0, 5.5f, 0.375f}, {0, 0, 1, -3.0f, 0.125f},
    };
    for (const Case& c : cases) {
        SetUp();
        stageRunning = 0;
        hasAirItem = c.air;
        hasJumpItem = c.jump;
        playerVelX = c.velX;
        auto frames = Run(c.held ? "key z 1 2\n" : "", 2);
        EXPECT_NEAR(frames[0].velY, c.increment, 1e-6f) << c.air << c.jump << c.held << " " << c.velX;
        EXPECT_NEAR(frames[1].velY, 2 * c.increment, 1e-6f) << c.air << c.jump << c.held << " " << c.velX;
        EXPECT_EQ(frames[1].y, FLOOR_Y);
    }
}

TEST_F(Player, FallAndRiseLimitsInAirAndWater) {
    struct Case {
        int air, water;
        float fastestFall;
    } cases[] = {{0, 0, 5.5f}, {0, 1, 2.5f}, {1, 0, 2.2f}, {1, 1, 1.0f}};
    for (const Case& c : cases) {
        SetUp();
        stageRunning = 0;
        hasAirItem = c.air;
        playerInWater = c.water;
        auto frames = Run("", 60);
        EXPECT_EQ(frames.back().velY, c.fastestFall) << c.air << c.water;
        EXPECT_EQ(frames.back().airborne, 1);
        // A jump from the water starts at the rise limit.
        SetUp();
        hasAirItem = c.air;
        playerInWater = c.water;
        frames = Run("key z 1 1\n", 1);
        EXPECT_FLOAT_EQ(frames[0].velY, c.water == 1 ? -4.5f : c.air == 1 ? -5.905f : -5.85f) << c.air << c.water;
    }
}

TEST_F(Player, ASlowedPlayerCrawlsAndCannotJump) {
    playerSlowed = 1;
    auto frames = Run("key right 1 40\nkey z 1 40\n", 40);
    EXPECT_EQ(frames.back().velX, 1.375f);
    EXPECT_EQ(FirstFrame(frames, [](const Frame& f) { return f.velY < 0.0f; }), 0);
}

TEST_F(Player, ClearBannerAndGameOverFreezeTheControls) {
    struct Case {
        int clear, gameOver;
        float velYStep;
        bool moves;
    } cases[] = {
        {CLEAR_DESCENDING, GAME_OVER_NONE, 0.275f, true},
        {CLEAR_HOLDING, GAME_OVER_NONE, 0.0f, true},
        {CLEAR_NONE, GAME_OVER_FADING, 0.0f, false},
    };
    for (const Case& c : cases) {
        SetUp();
        clearState = c.clear;
        gameOverState = c.gameOver;
        playerY = 200.0f;
        playerVelX = 3.0f;
        playerVelY = 1.0f;
        auto frames = Run("key left 1 4\nkey z 1 4\n", 4);
        EXPECT_EQ(frames[3].velX, 3.0f) << c.clear << c.gameOver;
        EXPECT_NEAR(frames[3].velY, 1.0f + 4 * c.velYStep, 1e-5f) << c.clear << c.gameOver;
        EXPECT_EQ(frames[3].x, c.moves ? 112.0f : 100.0f) << c.clear << c.gameOver;
        EXPECT_EQ(playerFacing, 0);
    }
}

TEST_F(Player, BoundsOfTheMapAndOfAFixedArena) {
    struct Case {
        int follow;
        float scroll;
        const char* script;
        float startX, endX;
    } cases[] = {
        {1, 0.0f, "key left 1 100\n", 100.0f, 0.0f},
        {1, 0.0f, "key right 1 100\n", 6250.0f, 6368.0f},      // 200 columns
        {0, -1000.0f, "key left 1 100\n", 1100.0f, 1000.0f},   // the screen's left edge
        {0, -1000.0f, "key right 1 100\n", 1500.0f, 1608.0f},  // 608 - scrollX
    };
    for (const Case& c : cases) {
        SetUp();
        cameraFollow = c.follow;
        scrollX = c.scroll;
        playerX = c.startX;
        playerY = -50.0f;
        auto frames = Run(c.script, 100);
        EXPECT_EQ(frames.back().x, c.endX) << c.script << c.follow;
        EXPECT_GE(frames[0].y, 0.0f);
    }
}

TEST_F(Player, WindPushesWithoutWalkingAndWalkingCyclesEightFrames) {
    windForce = 1.0f;
    auto frames = Run("", 20);
    EXPECT_NEAR(frames.back().x, 120.0f, 1e-4f);
    EXPECT_EQ(playerAnimFrame, 0);

    for (const char* script : {"key right 1 200\n", "key left 1 200\n"}) {
        SetUp();
        playerX = 3000.0f;
        std::vector<int> advances;
        int last = 0;
        Run(script, 200, [&](int) {
            if (playerAnimFrame != last) advances.push_back(playerAnimFrame);
            last = playerAnimFrame;
        });
        ASSERT_GE(advances.size(), 9u) << script;
        for (size_t i = 0; i < 9; i++) EXPECT_EQ(advances[i], static_cast<int>((i + 1) % 8)) << script;
    }
}

TEST_F(Player, TheWalkCycleStepsWhenTheDistancePassesNineAndAHalf) {
    // One frame without keys: friction takes 0.15 off the speed, then the
    // move adds the rest to the distance walked.
    struct Case {
        float distance, velX;
        int animFrame;
    } cases[] = {{9.0f, 0.7f, 1}, {9.0f, 0.6f, 0}, {-9.0f, -0.7f, 1}, {-9.0f, -0.6f, 0}};
    for (const Case& c : cases) {
        SetUp();
        walkDistance = c.distance;
        playerVelX = c.velX;
        Run("", 1);
        EXPECT_EQ(playerAnimFrame, c.animFrame) << c.distance << " " << c.velX;
        EXPECT_EQ(walkDistance == 0.0f, c.animFrame == 1) << c.distance << " " << c.velX;
    }
}

TEST_F(Player, PipeEntryNeedsTheExactMouthAndForSidesAStandingPlayer) {
    struct Case {
        int contact;
        const char* key;
        int pad;
        int airborne;
        float velY;
        int warp;
    } cases[] = {
        {3, "down", 0x1, 1, 2.0f, WARP_ENTER_DOWN},  // down and up never ask whether he stands
        {12, "up", 0x8, 1, -3.0f, WARP_ENTER_UP},
        {48, "right", 0x4, 0, 0.0f, WARP_ENTER_RIGHT},
        {192, "left", 0x2, 0, 0.0f, WARP_ENTER_LEFT},
        {48, "right", 0x4, 1, 0.0f, WARP_NONE},  // falling into a side pipe
        {192, "left", 0x2, 0, 0.5f, WARP_NONE},
        {51, "down", 0x1, 0, 0.0f, WARP_NONE},  // two mouths at once
        {1, "down", 0x1, 0, 0.0f, WARP_NONE},   // half a mouth
        {3, "up", 0x8, 0, 0.0f, WARP_NONE},
    };
    for (int device : {INPUT_KEYBOARD, INPUT_CONTROLLER}) {
        for (const Case& c : cases) {
            SetUp();
            inputDevice = device;
            padState = c.pad;  // sampled in the frame before
            playerY = 200.0f;
            playerAirborne = c.airborne;
            playerVelY = c.velY;
            pipeContactBits = c.contact;
            Run(std::string("key ") + c.key + " 1 1\npad " + std::to_string(c.pad) + " 1 1\n", 1);
            EXPECT_EQ(warpState, c.warp) << device << " " << c.contact << c.key;
            EXPECT_EQ(pipeFrames, c.warp == WARP_NONE ? 0 : 1) << device << " " << c.contact << c.key;
        }
    }
}

TEST_F(Player, PipeTravelTakes40FramesInAnd31MovesOut) {
    playerY = 200.0f;
    playerVelX = 2.0f;
    windForce = 1.0f;
    pipeContactBits = PIPE_MOUTH_BELOW;
    auto frames = Run("key down 1 1\nkey right 1 40\nkey z 1 40\n", 40,
                      [](int frame) { EXPECT_EQ(pipeWarpRequest, 0) << frame; });
    EXPECT_EQ(pipeWarpRequest, 1);
    EXPECT_EQ(frames[0].y, 202.0f);
    EXPECT_EQ(frames.back().y, 280.0f);
    EXPECT_EQ(frames.back().x, 100.0f);  // no walking, wind or speed in a pipe
    EXPECT_EQ(pipeFrames, 40);

    // The shell's warp after the flip, then the way out.
    pipeDestX = 400.0f;
    pipeDestY = 300.0f;
    areaBackgroundIndex = 3;
    MovePlayerToExitPipe();
    pipeWarpRequest = 0;
    EXPECT_EQ(warpState, WARP_EXIT_DOWN);
    EXPECT_EQ(playerX, 416.0f);
    EXPECT_EQ(playerY, 236.0f);
    EXPECT_EQ(backgroundIndex, 3);
    EXPECT_EQ(scrollX, 304.0f - 416.0f);
    frames = Run("", 33);
    EXPECT_EQ(frames[30].y, 236.0f + 62.0f);
    EXPECT_EQ(frames[31].velY, 0.4f);  // the 32nd frame ends the phase and then falls normally
    EXPECT_EQ(pipeFrames, 0);
}

TEST_F(Player, AGameOverDuringTravelDoesNotStopIt) {
    warpState = WARP_ENTER_RIGHT;
    pipeFrames = 30;
    lifePerDifficulty[DIFFICULTY_NORMAL] = 0;
    auto frames = Run("", 10);
    EXPECT_EQ(gameOverState, GAME_OVER_FADING);
    EXPECT_EQ(frames.back().x, 120.0f);
    EXPECT_EQ(pipeWarpRequest, 1);
}

TEST_F(Player, TheGameOverStartsOnlyInPlayWhenTheLifeIsGone) {
    struct Case {
        int title;
        int8_t life;
        int state;
    } cases[] = {{0, 1, GAME_OVER_NONE}, {0, 0, GAME_OVER_FADING}, {0, -3, GAME_OVER_FADING}, {1, 0, GAME_OVER_NONE}};
    for (const Case& c : cases) {
        SetUp();
        titleMode = c.title;
        lifePerDifficulty[DIFFICULTY_NORMAL] = c.life;
        Run("", 1);
        EXPECT_EQ(gameOverState, c.state) << c.title << " " << int(c.life);
    }
}

TEST_F(Player, TheReturnAfterAHazardFliesStraightBackUnlessTheJumpItemPullsHimDown) {
    for (int jumpItem : {0, 1}) {
        SetUp();
        hasJumpItem = jumpItem;
        playerX = 400.0f;
        playerY = 100.0f;
        lastLandX = 160.0f;
        lastLandY = 352.0f;
        fellIntoHazard = 1;
        windForce = 1.0f;  // moves him once, then the return holds it at 0
        int arrival = 0;
        float farthestOffLine = 0.0f;
        Run("key left 1 60\nkey z 1 60\n", 60, [&](int frame) {
            if (arrival != 0) return;
            EXPECT_EQ(playerFacing, 0) << frame;  // the controls are dead until he is back
            if (frame == 1) return;
            // Off the line from his place after the first frame to the target.
            float ax = 401.0f - lastLandX, ay = 100.0f - lastLandY;
            float px = playerX - lastLandX, py = playerY - lastLandY;
            farthestOffLine = std::max(farthestOffLine, std::fabs(ax * py - ay * px) / std::hypot(ax, ay));
            if (fellIntoHazard == 0) arrival = frame - 1;
        });
        ASSERT_GT(arrival, 0) << jumpItem;
        EXPECT_LE(arrival, 30) << jumpItem;  // 348 px at 12.5 px per frame
        EXPECT_EQ(windForce, 0.0f);
        if (jumpItem == 0) {
            EXPECT_LT(farthestOffLine, 0.01f);
        } else {
            EXPECT_GT(farthestOffLine, 0.2f);
        }
    }
}

TEST_F(Player, TheReturnEndsStrictlyWithinEightPixels) {
    struct Case {
        float dx, dy;
        int stillReturning;
    } cases[] = {{7.9f, -7.9f, 0}, {8.0f, 0.0f, 1}, {0.0f, -8.0f, 1}};
    for (const Case& c : cases) {
        SetUp();
        stageRunning = 0;  // nothing moves him
        lastLandX = 200.0f;
        lastLandY = 300.0f;
        playerX = lastLandX + c.dx;
        playerY = lastLandY + c.dy;
        fellIntoHazard = 1;
        Run("", 1);
        EXPECT_EQ(fellIntoHazard, c.stillReturning) << c.dx << " " << c.dy;
        EXPECT_EQ(playerVelX == 0.0f && playerVelY == 0.0f, c.stillReturning == 0);
    }
}

TEST_F(Player, TenFreshPressesFreeACaughtPlayer) {
    struct Case {
        const char* script;
        int pausedUntil;
        int caught, count;
    } cases[] = {
        {"key z 2\nkey z 4\nkey z 6\nkey z 8\nkey z 10\nkey z 12\nkey z 14\nkey z 16\nkey z 18\nkey z 20\n", 0, 0, 0},
        {"key z 2\nkey z 4\nkey z 6\nkey z 8\nkey z 10\nkey z 12\nkey z 14\nkey z 16\nkey z 18\n", 0, 1, 10},
        {"key z 1 30\n", 0, 1, 2},                    // a held key is one press
        {"key z 2\nkey z 4\nkey z 6 30\n", 5, 1, 2},  // paused presses do not count
    };
    for (const Case& c : cases) {
        SetUp();
        playerCaught = 1;
        escapePressCount = 1;
        playerInvincible = 1;
        playerInvincibleTimer = 240;
        int pausedUntil = c.pausedUntil;
        Run(c.script, 30, [&](int frame) { paused = frame <= pausedUntil ? 1 : 0; });
        EXPECT_EQ(playerCaught, c.caught) << c.script;
        EXPECT_EQ(escapePressCount, c.count) << c.script;
        EXPECT_EQ(playerX, 100.0f);
    }
    // The last case's five paused frames kept the timer: 25 of 30 counted.
    EXPECT_EQ(playerInvincibleTimer, 240 - 25);
}

TEST_F(Player, FreedLateHeIsNotInvincibleAndGameOverPressesDoNotCount) {
    // Nine presses, then the tenth in frame `lastPress`: before the catch's 240
    // frames run out the 180 lengthen them; after, the timer alone is set.
    struct Case {
        int lastPress;
        int gameOverUntil;
        int caught, invincible, timer;
    } cases[] = {{100, 0, 0, 1, 180}, {260, 0, 0, 0, 180}, {100, 100, 1, 1, 140}};
    for (const Case& c : cases) {
        SetUp();
        playerCaught = 1;
        escapePressCount = 1;
        playerInvincible = 1;
        playerInvincibleTimer = 240;
        std::string script;
        for (int frame = 2; frame <= 18; frame += 2) script += "key z " + std::to_string(frame) + "\n";
        script += "key z " + std::to_string(c.lastPress) + "\n";
        int gameOverUntil = c.gameOverUntil;
        Run(script, c.lastPress, [&](int frame) {
            gameOverState = frame >= 2 && frame <= gameOverUntil ? GAME_OVER_WAITING : GAME_OVER_NONE;
        });
        EXPECT_EQ(playerCaught, c.caught) << c.lastPress << " " << c.gameOverUntil;
        EXPECT_EQ(playerInvincible, c.invincible) << c.lastPress << " " << c.gameOverUntil;
        EXPECT_EQ(playerInvincibleTimer, c.timer) << c.lastPress << " " << c.gameOverUntil;
    }
}

TEST_F(Player, InvincibilityRunsOutButFreezesWhilePaused) {
    playerInvincible = 1;
    playerInvincibleTimer = 5;
    Run("", 3, [](int frame) { paused = frame == 2 ? 1 : 0; });
    EXPECT_EQ(playerInvincibleTimer, 3);
    Run("", 3);
    EXPECT_EQ(playerInvincible, 0);
    EXPECT_EQ(playerInvincibleTimer, 0);
}

TEST_F(Player, TheAutopilotWalksRightAtItsOwnTopSpeedAndNeverJumps) {
    titleMode = 1;
    playerVelY = 0.0f;
    pipeContactBits = PIPE_MOUTH_BELOW;
    auto frames = Run("key left 1 40\nkey z 1 40\nkey down 1 40\n", 40, [](int) { pipeContactBits = 3; });
    EXPECT_NEAR(frames[12].velX, 2.86f, 1e-5f);
    EXPECT_EQ(frames[13].velX, 2.9729729f);
    EXPECT_EQ(frames.back().velX, 2.9729729f);
    EXPECT_EQ(FirstFrame(frames, [](const Frame& f) { return f.velY < 0.0f; }), 0);
    EXPECT_EQ(warpState, WARP_NONE);
    EXPECT_EQ(playerFacing, 0);
    EXPECT_EQ(jumpLatch, 0);
    // Slowed, and with no friction once the walk stops.
    SetUp();
    titleMode = 1;
    playerSlowed = 1;
    frames = Run("", 20);
    EXPECT_EQ(frames.back().velX, 1.1f);
    SetUp();
    titleMode = 1;
    stageRunning = 0;
    playerVelX = 2.0f;
    frames = Run("", 5);
    EXPECT_EQ(frames.back().velX, 2.0f);
}

TEST_F(Player, TheDemoFinishesAPipePhaseLeftFromPlayAndWarpsItself) {
    RegisterFadeRoutine(FadeScreen);
    titleMode = 1;
    warpState = WARP_ENTER_RIGHT;
    pipeFrames = 30;
    pipeDestX = 640.0f;
    pipeDestY = 320.0f;
    switchAActive = 1;
    switchATimer = 300;
    windZone = 0;
    windState = WIND_BLOW_LEFT;
    auto frames = Run("", 9);
    EXPECT_EQ(frames.back().x, 118.0f);
    EXPECT_EQ(warpState, WARP_ENTER_RIGHT);
    // The 40th frame: the warp between two fades of 52 frames each, then the
    // first move out.
    ASSERT_TRUE(platform::test::BeginHeadless(""));
    ASSERT_EQ(DxLib_Init(), 0);
    UpdatePlayer();
    EXPECT_EQ(platform::CurrentFrame(), 1 + 104);
    DxLib_End();
    frames = {{playerX, playerY, playerVelX, playerVelY, playerAirborne}};
    EXPECT_EQ(warpState, WARP_EXIT_RIGHT);
    EXPECT_EQ(pipeWarpRequest, 0);
    EXPECT_EQ(frames[0].x, 640.0f - 64.0f + 2.0f);
    EXPECT_EQ(frames[0].y, 288.0f);
    EXPECT_EQ(windState, WIND_OFF);
    EXPECT_EQ(switchAActive, 1);         // unlike the shell's warp, which ends it
    EXPECT_EQ(switchATimer, 300 - 104);  // it went on counting in the fade frames
    frames = Run("", 32);
    EXPECT_EQ(frames[30].x, 576.0f + 64.0f);  // 32 moves on the title
    EXPECT_EQ(warpState, WARP_NONE);
}

// ---- On terrain, with the collision after the player as in a play frame ----

class PlayerOnTerrain : public Player {
protected:
    void SetUp() override {
        Player::SetUp();
        std::memset(tileMap, 0, sizeof tileMap);
        mapWidth = 40;
        mapHeight = 20;
        for (int column = 0; column < 40; column++) tileMap[column][15][0] = 24;  // ground at y 480
        stageGimmick = GIMMICK_NONE;
        airGauge = 256;
        airTick = 0;
        playerX = 320.0f;
        playerY = 416.0f;
    }
    std::vector<Frame> RunOnTerrain(const std::string& script, int n) {
        CollidePlayerWithTiles();  // as the fade-in before the first frame does
        return Run(script, n, nullptr, CollidePlayerWithTiles);
    }
};

std::vector<int> JumpFrames(const std::vector<Frame>& frames) {
    std::vector<int> at;
    for (size_t i = 0; i < frames.size(); i++) {
        if (frames[i].velY < -4.0f && (i == 0 || frames[i - 1].velY > -4.0f)) at.push_back(static_cast<int>(i) + 1);
    }
    return at;
}

TEST_F(PlayerOnTerrain, AKeyHeldThroughTheLandingDoesNotJumpAgain) {
    // Unlike the map's bottom edge, ground leaves the latch alone.
    auto frames = RunOnTerrain("key z 1 100\nkey z 111 112\n", 140);
    EXPECT_EQ(JumpFrames(frames), (std::vector<int>{1, 111}));
    EXPECT_EQ(frames[99].y, 416.0f);
    EXPECT_EQ(frames[99].airborne, 0);
    EXPECT_EQ(frames[99].velY, 0.0f);
}

TEST_F(PlayerOnTerrain, WaterLimitsTheRiseAndTheFall) {
    for (int column = 5; column < 16; column++)
        for (int row = 8; row < 15; row++) tileMap[column][row][0] = 9;
    auto frames = RunOnTerrain("key z 1 1\n", 80);
    EXPECT_EQ(frames[0].velY, -4.5f);
    float fastestFall = 0.0f;
    for (const Frame& f : frames) fastestFall = std::max(fastestFall, f.velY);
    EXPECT_EQ(fastestFall, 2.5f);
    EXPECT_EQ(frames.back().y, 416.0f);
}

// ---- Sounds -------------------------------------------------------------------

TEST_F(Player, JumpAndPipeSoundsOnlyWithEffectsOn) {
    LoadLoggedSounds("stage_player_test");
    for (int effects : {1, 0}) {
        SetUp();
        seEnabled = effects;
        ClearSoundLog();
        Run("key z 1 1\n", 2);
        pipeContactBits = PIPE_MOUTH_ABOVE;
        Run("key up 1 1\n", 1);
        std::vector<std::string> expected;
        if (effects == 1) expected = {"play data/sound/jump.mp3 back", "play data/sound/pipe.mp3 back"};
        EXPECT_EQ(SoundLog(), expected) << effects;
    }
    platform::test::SetLogSink(nullptr);
    platform::test::SetArchivePath("");
    for (int& handle : soundHandles) handle = 0;
}

// ---- Drawing ---------------------------------------------------------------

// Player sheet: the cell of column c and row r is opaque only in its own
// band of rows 12r..12r+11, so the base sprite and both overlays all show.
// Red tells the row, green the column, blue the x inside the cell.
uint32_t PlayerSheetPixel(int c, int r, int i) {
    return 0xFF000000u | static_cast<uint32_t>(40 + 40 * r) << 16 | static_cast<uint32_t>(20 + 25 * c) << 8 |
           static_cast<uint32_t>(i * 8);
}

int MakePlayerSheet() {
    std::vector<uint32_t> pixels(256 * 320, 0);
    for (int y = 0; y < 320; y++)
        for (int x = 0; x < 256; x++) {
            int r = y / 64, c = x / 32;
            if ((y % 64) / 12 == r) pixels[y * 256 + x] = PlayerSheetPixel(c, r, x % 32);
        }
    return platform::test::LoadGraphFromPixels(256, 320, pixels.data());
}

// Barrier sheet: 3 x 2 opaque cells of 96 x 96; red by column, green by row.
uint32_t BarrierSheetPixel(int c, int r, int i) {
    return 0xFF000000u | static_cast<uint32_t>(100 + 50 * c) << 16 | static_cast<uint32_t>(50 + 100 * r) << 8 |
           static_cast<uint32_t>(i * 2);
}

int MakeBarrierSheet() {
    std::vector<uint32_t> pixels(288 * 192);
    for (int y = 0; y < 192; y++)
        for (int x = 0; x < 288; x++) pixels[y * 288 + x] = BarrierSheetPixel(x / 96, y / 96, x % 96);
    return platform::test::LoadGraphFromPixels(288, 192, pixels.data());
}

uint32_t Screen(int x, int y) { return platform::backBuffer[y * platform::SCREEN_WIDTH + x]; }
uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFF; }
// The platform's blend of an opaque pixel over black at a blend parameter.
int Div255(int x) { return (x + 255) >> 8; }
uint32_t Scaled(uint32_t rgb, int alpha, bool invert) {
    uint32_t out = 0;
    int coverage = Div255(255 * alpha);
    for (int shift : {16, 8, 0}) {
        int s = static_cast<int>(rgb >> shift & 0xFF);
        if (invert) s = 255 - s;
        out |= static_cast<uint32_t>(Div255(s * coverage)) << shift;
    }
    return out;
}

class PlayerDrawing : public Player {
protected:
    void SetUp() override {
        Player::SetUp();
        if (sheet == 0) sheet = MakePlayerSheet();
        if (barrier == 0) barrier = MakeBarrierSheet();
        textureHandles[0] = sheet;
        textureHandles[38] = barrier;
        paused = 1;  // he stands where he is put
        playerX = 200.0f;
        playerY = 300.0f;
        scrollX = -100.0f;
        scrollY = -200.0f;
    }
    void TearDown() override {
        DeleteGraph(sheet);
        DeleteGraph(barrier);
    }
    void DrawOneFrame() {
        ClearDrawScreen();
        UpdatePlayer();
    }
    // The band of sheet row r at the player's screen place (100, 100):
    // -1 when nothing is there, else the column drawn; mirrored tells whether
    // the cell's x 0 landed at the right edge.
    int BandColumn(int r, bool* mirrored) {
        uint32_t left = Screen(100, 100 + 12 * r), right = Screen(131, 100 + 12 * r);
        if (left == 0) return -1;
        *mirrored = (left & 0xFF) == 248 && (right & 0xFF) == 0;
        if ((left >> 16 & 0xFF) != static_cast<uint32_t>(40 + 40 * r)) return -2;
        return static_cast<int>(((left >> 8 & 0xFF) - 20) / 25);
    }
    int sheet = 0, barrier = 0;
};

TEST_F(PlayerDrawing, RowsByStateOverlaysAndMirroring) {
    struct Case {
        int title, fire, air, caught, slowed, facing;
        std::vector<int> rows;  // the rows drawn, base first
    } cases[] = {
        {0, 0, 0, 0, 0, 0, {PLAYER_ROW_PLAIN}},
        {0, 1, 0, 0, 0, 1, {PLAYER_ROW_FIRE_POWER}},
        {0, 1, 1, 0, 0, 0, {PLAYER_ROW_AIR_ITEM}},    // the air item wins in play
        {1, 1, 1, 0, 0, 0, {PLAYER_ROW_FIRE_POWER}},  // but not on the title
        {0, 0, 0, 1, 1, 1, {PLAYER_ROW_PLAIN, PLAYER_ROW_CAUGHT, PLAYER_ROW_SLOWED}},
        {1, 0, 1, 1, 0, 0, {PLAYER_ROW_PLAIN, PLAYER_ROW_CAUGHT}},
    };
    for (const Case& c : cases) {
        SetUp();
        titleMode = c.title;
        hasFirePower = c.fire;
        hasAirItem = c.air;
        playerCaught = c.caught;
        playerSlowed = c.slowed;
        playerFacing = c.facing;
        playerAnimFrame = 5;
        DrawOneFrame();
        for (int r = 0; r < 5; r++) {
            bool expected = false;
            for (int row : c.rows) expected |= row == r * 64;
            bool mirrored = false;
            int column = BandColumn(r, &mirrored);
            EXPECT_EQ(column, expected ? 5 : -1) << "row " << r * 64 << " title " << c.title;
            if (expected) {
                EXPECT_EQ(mirrored, c.facing == 0) << "row " << r * 64;
            }
        }
        // Nothing outside the 32 x 64 box.
        EXPECT_EQ(Screen(99, 100), 0u);
        EXPECT_EQ(Screen(132, 100), 0u);
    }
}

TEST_F(PlayerDrawing, PositionsAreTruncatedNotRounded) {
    struct Case {
        float scroll, x;
        int screenX;
    } cases[] = {{-100.5f, 100.0f, 0}, {-0.75f, 100.25f, 99}, {0.0f, 100.99f, 100}};
    for (const Case& c : cases) {
        SetUp();
        scrollX = c.scroll;
        playerX = c.x;
        playerFacing = 1;
        DrawOneFrame();
        EXPECT_EQ(Rgb(Screen(c.screenX, 100)), Rgb(PlayerSheetPixel(0, 0, 0))) << c.x;
        if (c.screenX > 0) {
            EXPECT_EQ(Screen(c.screenX - 1, 100), 0u) << c.x;
        }
    }
}

TEST_F(PlayerDrawing, TheBlinkInvertsTwoFramesOfFourAndFreezesWhilePaused) {
    paused = 0;
    stageRunning = 0;  // counted but not moved
    playerFacing = 1;
    playerInvincible = 1;
    playerInvincibleTimer = 10;
    uint32_t plain = Rgb(PlayerSheetPixel(0, 0, 0));
    std::vector<bool> inverted;
    for (int frame = 0; frame < 6; frame++) {
        paused = frame == 1 || frame == 2 ? 1 : 0;
        DrawOneFrame();
        uint32_t seen = Screen(100, 100);
        EXPECT_TRUE(seen == plain || seen == Scaled(plain, 127, true)) << frame;
        inverted.push_back(seen != plain);
    }
    // Timer 9, paused 9, 9, then 8, 7, 6: phases 1, 1, 1, 0, 3, 2.
    EXPECT_EQ(inverted, (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(playerInvincibleTimer, 6);
}

TEST_F(PlayerDrawing, TheBarrierByHitsCooldownAndAnimation) {
    struct Case {
        int hits, cooldown;
        std::vector<int> rows;  // barrier row seen in frames 1..4 (-1 none)
        int alpha;
    } cases[] = {
        {3, 0, {0, 1, 0, 1}, 191},
        {2, 5, {0, 0, 1, 1}, 127},
        {1, 0, {0, 1, 0, 1}, 191},
        {0, 0, {-1, -1, -1, -1}, 0},  // still up, not drawn
    };
    for (const Case& c : cases) {
        SetUp();
        barrierActive = 1;
        barrierHits = c.hits;
        barrierCooldown = c.cooldown;
        for (int frame = 0; frame < 4; frame++) {
            DrawOneFrame();
            // The corner of the 96 x 96 cell, outside the player: over black.
            uint32_t seen = Screen(100 - 32, 100 - 16);
            if (c.rows[frame] < 0) {
                EXPECT_EQ(seen, 0u);
                continue;
            }
            int column = c.hits == 3 ? 0 : c.hits == 2 ? 1 : 2;
            EXPECT_EQ(seen, Scaled(Rgb(BarrierSheetPixel(column, c.rows[frame], 0)), c.alpha, false))
                << c.hits << " frame " << frame;
        }
        // Counted down also while paused, never below 0.
        EXPECT_EQ(barrierCooldown, c.cooldown > 4 ? c.cooldown - 4 : 0);
        EXPECT_EQ(barrierAnimFrame, 0);
        EXPECT_EQ(platform::drawState.blendMode, DX_BLENDMODE_NOBLEND);
    }
    // Never mirrored, and never drawn on the title.
    SetUp();
    barrierActive = 1;
    barrierHits = 3;
    playerFacing = 0;
    paused = 0;
    stageRunning = 0;
    DrawOneFrame();
    EXPECT_EQ(Screen(100 - 32, 100 - 16) & 0xFF, 0u);
    titleMode = 1;
    DrawOneFrame();
    EXPECT_EQ(Screen(100 - 32, 100 - 16), 0u);
}

}  // namespace
