// The play frame and the stage loop: the order of the frame read back from
// its picture, its gates, the goal and the boss defeats starting the clear,
// the per-stage reset, and the stage start's sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/clear_gameover.h"
#include "shell/fade.h"
#include "shell/frame_timing.h"
#include "shell/intro_pause.h"
#include "shell/save_file.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/invincibility.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "support/game_run.h"
#include "support/map_fixture.h"
#include "support/shell_globals.h"

namespace {

constexpr uint32_t PLAYER_COLOUR = 0x00C03050;
constexpr uint32_t FLAG_COLOUR = 0x0020A0E0;
const std::string CLEAR_SOUND = "play data/sound/stageclear.mp3 back";

// Stage 1-1 of the normal difficulty: a floor under a player standing at
// column 20.
FixtureMap StageMap() {
    FixtureMap map(60, 20);
    for (int column = 0; column < 60; column++) map.Set(0, column, 12, 24);
    map.Set(1, 20, 11, 31);  // the player starts at (640, 320)
    return map;
}

class PlayFrame : public testing::Test {
protected:
    // The player stands on the floor of row 12 at world (640, 320), shown at
    // screen (313, 240) once the camera has made its step.
    void SetUp() override {
        // A closed window stays closed until the library starts again, and
        // its end releases every handle: each case starts it afresh. The
        // sounds load before the start, so they load silent.
        DxLib_End();
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        LoadLoggedSounds("shell_stage_loop_test",
                         {{"map/map211.fmf", StageMap().Bytes()}, {"map/map244.fmf", StageMap().Bytes()}});
        LoadColouredTiles();
        textureHandles[0] = LoadPlainGraph(256, 320, PLAYER_COLOUR);
        textureHandles[8] = LoadPlainGraph(32, 64, FLAG_COLOUR);
        ASSERT_EQ(DxLib_Init(), 0);

        ResetShellGlobals();
        mapWidth = 60;
        mapHeight = 20;
        for (int column = 0; column < 60; column++) tileMap[column][12][0] = 24;
        playerX = 640.0f;
        playerY = 320.0f;
        scrollX = -326.0f;  // 10 pixels short of where the camera heads
        scrollY = -80.0f;
        ClearSoundLog();
        ClearDrawScreen();
    }
    static uint32_t Pixel(int x, int y) { return platform::backBuffer[y * 640 + x]; }
    static std::vector<std::string> Stops() {
        std::vector<std::string> stops;
        for (const std::string& line : SoundLog())
            if (line.rfind("stop ", 0) == 0) stops.push_back(line);
        return stops;
    }
};

TEST_F(PlayFrame, DrawsFlagBackLayerPlayerAndFrontLayerInThatOrderAfterTheCamera) {
    goalPresent = 1;
    goalX = 400;  // far left of the player: the goal box is not reached
    goalY = 320;
    tileMap[12][10][0] = 178;  // back layer over the top of the flag
    tileMap[20][10][0] = 177;  // back layer under the player's head
    tileMap[20][11][0] = 12;   // front layer over his legs, not solid
    platform::backBuffer[300 * 640 + 630] = 0xFFFFFF;
    ASSERT_EQ(RunPlayFrame(), PLAY_CONTINUE);

    // The camera moved before anything was drawn: every picture sits at the
    // new scroll -326.95, so the player's column starts at screen x 313.
    EXPECT_FLOAT_EQ(scrollX, -326.95f);
    EXPECT_EQ(Pixel(313, 250), PLAYER_COLOUR);
    EXPECT_EQ(Pixel(312, 250), 0u);
    EXPECT_EQ(Pixel(320, 250), PLAYER_COLOUR);   // over the back layer
    EXPECT_EQ(Pixel(320, 280), TileColour(12));  // under the front layer
    EXPECT_EQ(Pixel(80, 250), TileColour(178));  // the back layer covers the flag
    EXPECT_EQ(Pixel(95, 250), FLAG_COLOUR);
    EXPECT_EQ(Pixel(80, 290), FLAG_COLOUR);
    EXPECT_EQ(Pixel(630, 300), 0u);  // the frame began with a cleared screen
}

TEST_F(PlayFrame, AFadeFrameDrawsTheSameLayersWithThePlayerInPlace) {
    goalPresent = 1;
    goalX = 400;
    goalY = 320;
    tileMap[12][10][0] = 178;
    tileMap[20][10][0] = 177;
    tileMap[20][11][0] = 12;
    scrollX = -336.0f;  // on the player already: the pictures stay put
    std::vector<uint32_t> last;
    platform::test::SetFlipHook([&last](int) { last.assign(platform::backBuffer, platform::backBuffer + 640 * 480); });
    FadeScreen(FADE_IN);
    platform::test::SetFlipHook(nullptr);
    ASSERT_EQ(last.size(), 640u * 480u);
    // The last frame of the fade-in is fully clear.
    auto pixel = [&last](int x, int y) { return last[y * 640 + x]; };
    EXPECT_EQ(pixel(310, 250), PLAYER_COLOUR);
    EXPECT_EQ(pixel(310, 280), TileColour(12));
    EXPECT_EQ(pixel(70, 250), TileColour(178));
    EXPECT_EQ(pixel(90, 250), FLAG_COLOUR);
    EXPECT_EQ(pixel(70, 290), FLAG_COLOUR);
    EXPECT_EQ(playerX, 640.0f);
    // The cleared screen is what a fade-in leaves behind, unflipped.
    EXPECT_EQ(Pixel(310, 250), 0u);
}

TEST_F(PlayFrame, AFadeFrameCollidesUnlessInAPipeAndNeverStartsTheClear) {
    struct Case {
        int warp, hazard;
        bool collides;
    } cases[] = {{WARP_NONE, 0, true}, {WARP_NONE, 1, true}, {WARP_EXIT_DOWN, 0, false}};
    for (const Case& c : cases) {
        SetUp();
        warpState = c.warp;
        fellIntoHazard = c.hazard;
        playerInWater = 7;  // every collision call starts by clearing it
        // Standing in the goal box: a fade has no goal test.
        goalPresent = 1;
        goalX = 600;
        goalY = 300;
        FadeScreen(FADE_OUT);
        EXPECT_EQ(playerInWater != 7, c.collides) << c.warp << " " << c.hazard;
        EXPECT_EQ(clearState, CLEAR_NONE);
    }
}

TEST_F(PlayFrame, CollisionFollowsThePlayersMoveButNotInAPipeOrDuringAReturn) {
    // Falling into the floor's landing window: the collision of the same
    // frame sets him on the floor exactly.
    playerY = 317.0f;
    playerVelY = 2.0f;
    playerAirborne = 1;
    RunPlayFrame();
    EXPECT_EQ(playerY, 320.0f);
    EXPECT_EQ(playerAirborne, 0);

    struct Case {
        int warp, hazard;
        bool collides;
    } cases[] = {{WARP_NONE, 0, true}, {WARP_ENTER_DOWN, 0, false}, {WARP_EXIT_UP, 0, false}, {WARP_NONE, 1, false}};
    for (const Case& c : cases) {
        SetUp();
        warpState = c.warp;
        fellIntoHazard = c.hazard;
        lastLandX = 640.0f;  // a return heads straight up, far from here
        lastLandY = 0.0f;
        playerInWater = 7;  // every collision call starts by clearing it
        RunPlayFrame();
        EXPECT_EQ(playerInWater != 7, c.collides) << c.warp << " " << c.hazard;
    }
}

TEST_F(PlayFrame, TheGoalBoxStartsTheClearOnceWithItsSoundAndStopsTheStageMusic) {
    // The box is goalX - 32 < x < goalX + 160 and goalY - 64 < y < goalY + 320, strictly.
    struct Case {
        float x, y;
        int pausedFlag, running;
        bool inside;
    } cases[] = {
        {968.0f, 200.0f, 0, 1, false},  {968.5f, 200.0f, 0, 1, true},   {1159.5f, 200.0f, 0, 1, true},
        {1160.0f, 200.0f, 0, 1, false}, {1050.0f, 36.0f, 0, 1, false},  {1050.0f, 36.5f, 0, 1, true},
        {1050.0f, 419.5f, 0, 1, true},  {1050.0f, 420.0f, 0, 1, false}, {1050.0f, 200.0f, 1, 1, true},  // while paused
        {1050.0f, 200.0f, 0, 0, true},  // while the intro banner runs
    };
    for (const Case& c : cases) {
        SetUp();
        goalPresent = 1;
        goalX = 1000;
        goalY = 100;
        mapHeight = 40;
        seEnabled = 1;
        bgmEnabled = 1;
        playerX = c.x;
        playerY = c.y;
        paused = c.pausedFlag;
        stageRunning = c.running;
        RunPlayFrame();
        if (c.inside) RunPlayFrame();  // the clear is already running: no second start
        EXPECT_EQ(clearState != CLEAR_NONE, c.inside) << c.x << " " << c.y;
        EXPECT_EQ(SoundLogCount(CLEAR_SOUND), c.inside ? 1 : 0) << c.x << " " << c.y;
        std::vector<std::string> expectedStops;
        if (c.inside) {
            expectedStops = {"stop data/bgm/stage1.mp3", "stop data/bgm/stage2.mp3", "stop data/bgm/stage3.mp3",
                             "stop data/bgm/stage4.mp3", "stop data/bgm/boss.mp3"};
        }
        EXPECT_EQ(Stops(), expectedStops) << c.x << " " << c.y;
    }
}

TEST_F(PlayFrame, ABossDefeatStartsTheClearOnceAndNotAfterTheGoal) {
    struct Case {
        int active[4];
        int clearBefore;
        int sounds;
    } cases[] = {
        {{-1, 0, 0, 0}, CLEAR_NONE, 1}, {{0, 0, 0, -1}, CLEAR_NONE, 1},       {{0, -1, -1, 0}, CLEAR_NONE, 1},
        {{1, 1, 1, 1}, CLEAR_NONE, 0},  {{0, 0, -1, 0}, CLEAR_DESCENDING, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        seEnabled = 1;
        boss1Active = c.active[0];
        boss2Active = c.active[1];
        boss3Active = c.active[2];
        boss4Active = c.active[3];
        clearState = c.clearBefore;
        RunPlayFrame();
        EXPECT_EQ(SoundLogCount(CLEAR_SOUND), c.sounds) << c.active[0] << c.active[1] << c.active[2] << c.active[3];
        EXPECT_EQ(clearState != CLEAR_NONE, c.sounds == 1 || c.clearBefore != CLEAR_NONE);
    }
}

TEST_F(PlayFrame, StartingTheClearSetsTheBannerAndSoundsOnlyWhenAsked) {
    seEnabled = 1;
    bgmEnabled = 1;
    StartStageClear(false);
    EXPECT_EQ(clearState, CLEAR_DESCENDING);
    EXPECT_EQ(clearOffset, -480);
    EXPECT_TRUE(SoundLog().empty());
    StartStageClear(true);
    EXPECT_EQ(SoundLogCount(CLEAR_SOUND), 1);
    EXPECT_EQ(Stops().size(), 5u);
    // With music off nothing is stopped; with effects off nothing plays.
    ClearSoundLog();
    seEnabled = 0;
    bgmEnabled = 0;
    StartStageClear(true);
    EXPECT_TRUE(SoundLog().empty());
}

TEST_F(PlayFrame, TheBlinkTimerStepsAfterTheTilesInEveryPlayFrameButNotInAFade) {
    // At 255 on its way down, a fading tile is drawn fully opaque in this
    // frame; the step to 254 comes after the drawing.
    tileMap[15][10][0] = 125;
    blinkTimer = 255;
    pulseDirection = 1;
    RunPlayFrame();
    EXPECT_EQ(Pixel(lroundf(15 * 32 + scrollX) + 5, 245), TileColour(125));
    EXPECT_EQ(blinkTimer, 254);

    // Paused and under the intro banner it runs on.
    for (int gate = 0; gate < 2; gate++) {
        SetUp();
        paused = gate == 0;
        stageRunning = gate == 0 ? 1 : 0;
        for (int i = 0; i < 3; i++) RunPlayFrame();
        EXPECT_EQ(blinkTimer, 3) << gate;
    }

    SetUp();
    FadeScreen(FADE_IN);
    EXPECT_EQ(blinkTimer, 0);
}

TEST_F(PlayFrame, TheFrameRateTextShowsTheFigureOnlyWhenChosen) {
    auto corner = [] {
        std::vector<uint32_t> pixels;
        for (int y = 440; y < 480; y++)
            for (int x = 500; x < 640; x++) pixels.push_back(Pixel(x, y));
        return pixels;
    };
    // What the frame must show: the figure with two decimals, white, in the
    // default font at (560, 464).
    auto expected = [&corner](const wchar_t* text) {
        ClearDrawScreen();
        DrawFormatString(560, 464, GetColor(255, 255, 255), L"%ls", text);
        return corner();
    };
    const std::vector<uint32_t> black(140 * 40, 0u);
    fpsValue = 59.94f;
    RunPlayFrame();
    EXPECT_EQ(corner(), black);

    fpsShown = 1;
    RunPlayFrame();
    std::vector<uint32_t> shown = corner();
    EXPECT_EQ(shown, expected(L"59.94FPS"));
    EXPECT_NE(shown, black);

    fpsValue = 0.0f;
    RunPlayFrame();
    EXPECT_EQ(corner(), expected(L"0.00FPS"));
}

TEST_F(PlayFrame, EscapeOrAClosedWindowLeavesWithoutDrawing) {
    for (const char* script : {"key escape 1\n", "close 1\n"}) {
        SetUp();
        ASSERT_TRUE(platform::test::BeginHeadless(script));
        platform::backBuffer[0] = 0x123456;
        blinkTimer = 7;
        EXPECT_EQ(RunPlayFrame(), PLAY_LEAVE) << script;
        EXPECT_EQ(platform::backBuffer[0], 0x123456u) << script;
        EXPECT_EQ(blinkTimer, 7) << script;
        EXPECT_EQ(platform::CurrentFrame(), 1) << script;  // no flip either
    }
}

// ---- The per-stage reset ---------------------------------------------------

TEST(ResetPlayState, SetsEveryValueOfTheListAndTheDemoKeepsItsTwo) {
    constexpr int KEPT = -1000;  // the demo leaves this one as it was
    struct IntValue {
        int* value;
        int atStage, atDemo;
    } ints[] = {
        {&cameraFollow, 1, 1},
        {&itemCount, 0, 0},
        {&flyingStarCount, 0, 0},
        {&blueStarCount, 0, 0},
        {&stageRunning, 0, 1},
        {&introPhase, INTRO_SLIDE_IN, INTRO_SLIDE_IN},
        {&introOffsetX, 640, 640},
        {&introHoldFrames, 0, 0},
        {&pipeContactBits, 0, 0},
        {&pipeFrames, 0, 0},
        {&airTick, 0, 0},
        {&airGauge, 256, 256},
        {&playerInWater, 0, 0},
        {&clearState, 0, 0},
        {&clearOffset, 0, 0},
        {&gameOverState, 0, 0},
        {&continueTimer, 0, 0},
        {&playerFacing, 0, 0},
        {&continueCursor, 0, 0},
        {&starSwitchState, 0, 0},
        {&playerCaught, 0, 0},
        {&escapePressCount, 0, 0},
        {&playerInvincible, 0, 0},
        {&playerInvincibleTimer, 0, 0},
        {&playerSlowed, 0, 0},
        {&windSpriteX, 0, 0},
        {&windSpriteY, 0, 0},
        {&windPassCount, 0, 0},
        {&windState, WIND_IDLE, WIND_IDLE},
        {&windZone, 0, 0},
        {&hasFirePower, 0, 0},
        {&toggleSwitch, 0, 0},
        {&hasAirItem, 0, 0},
        {&fellIntoHazard, 0, 0},
        {&warpState, 0, KEPT},
        {&hasJumpItem, 0, KEPT},
        {&playerAnimFrame, 0, 0},
        {&pulseDirection, 0, 0},
        {&blinkTimer, 0, 0},
        {&barrierActive, 0, 0},
        {&barrierCooldown, 0, 0},
        {&barrierHits, 0, 0},
        {&barrierAnimFrame, 0, 0},
    };
    float* floats[] = {&playerVelX, &playerVelY, &walkDistance};
    for (bool demo : {false, true}) {
        for (IntValue& v : ints) *v.value = 77;
        for (float* f : floats) *f = 7.5f;
        ResetPlayState(demo);
        for (const IntValue& v : ints) {
            int expected = demo ? v.atDemo : v.atStage;
            EXPECT_EQ(*v.value, expected == KEPT ? 77 : expected) << demo << " #" << (&v - ints);
        }
        for (float* f : floats) EXPECT_EQ(*f, 0.0f) << demo;
    }
}

// ---- The stage start -------------------------------------------------------

TEST_F(PlayFrame, TheStageStartStopsTheWindAndStartsTheWorldsMusic) {
    struct Case {
        int stage;
        int effects, music;
        std::vector<std::string> lines;
    } cases[] = {
        {1, 1, 1, {"stop data/sound/wind.mp3", "play data/bgm/stage1.mp3 loop"}},
        {19, 1, 1, {"stop data/sound/wind.mp3", "play data/bgm/stage4.mp3 loop"}},
        {1, 0, 1, {"play data/bgm/stage1.mp3 loop"}},
        {1, 1, 0, {"stop data/sound/wind.mp3"}},
    };
    for (const Case& c : cases) {
        SetUp();
        // The window closes during the fade-in: the first play frame leaves and
        // the fade-out ends at once.
        ASSERT_TRUE(platform::test::BeginHeadless("close 3\n"));
        currentStage[DIFFICULTY_NORMAL] = static_cast<int8_t>(c.stage);
        seEnabled = static_cast<uint8_t>(c.effects);
        bgmEnabled = static_cast<uint8_t>(c.music);
        paused = 1;
        boss2Active = -1;
        stageHasBoss = 1;
        EXPECT_EQ(RunStage(), STAGE_AGAIN) << c.stage;
        EXPECT_EQ(SoundLog(), c.lines) << c.stage << c.effects << c.music;
        // The head cleared what the last stage left; the reset and the loader
        // did the rest.
        EXPECT_EQ(paused, 0);
        EXPECT_EQ(boss2Active, 0);
        EXPECT_EQ(stageHasBoss, 0);
        EXPECT_EQ(stageRunning, 0);
        EXPECT_EQ(playerX, 640.0f);
    }
}

TEST_F(PlayFrame, TheStageLoopHeadEndsTheGameOnEscapeOrAClose) {
    for (const char* script : {"key escape 1\n", "close 1\n"}) {
        SetUp();
        ASSERT_TRUE(platform::test::BeginHeadless(script));
        bgmEnabled = 1;
        ClearSoundLog();
        EXPECT_EQ(RunStage(), STAGE_EXIT) << script;
        EXPECT_TRUE(SoundLog().empty()) << script;  // nothing loaded, nothing started
    }
}

// ---- Leaving from play, through the real game --------------------------------

TEST(StageLoop, EscapeInARunningPlayFrameEndsTheGameWithCodeZero) {
    // Counted as if stage 1 followed the loading screen: its fade-in runs in
    // frames 2 to 53 and the intro banner lets play run from frame 313. Escape in frame 400 ends that play frame, and
    // the fade-out that follows sees the key and ends the game at once,
    // whether the key is held on or not.
    for (const char* keys : {"key escape 400\n", "key escape 400 500\n"}) {
        std::string folder = MakeTestFolder("escape-in-play");
        CopySampleData(folder);
        GameRun run = RunGameScript(folder, ThroughTitle(std::string("answer yes\nanswer no\n") + keys +
                                                         "shot 399 before.png\nshot 401 after.png\nlimit 700\n"));
        EXPECT_EQ(run.exitCode, 0) << keys << run.stderrText;
        ASSERT_FALSE(run.log.empty());
        EXPECT_EQ(run.log.back(), "exit 0") << keys;
        EXPECT_TRUE(LogHas(run, "play data/bgm/stage1.mp3 loop")) << keys;
        EXPECT_FALSE(ReadWholeFile(folder + "/before.png").empty()) << keys;
        EXPECT_TRUE(ReadWholeFile(folder + "/after.png").empty()) << keys;  // no frame after the escape
    }
}

}  // namespace
