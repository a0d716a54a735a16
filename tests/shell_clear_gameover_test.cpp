// The clear banner's timing and picture, and the game over: its fade, the
// wait, the continue prompt's held keys on both devices, and a second game
// over in the same stage.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/clear_gameover.h"
#include "stage/assets.h"
#include "stage/invincibility.h"
#include "stage/markers.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "support/effect_log.h"
#include "support/shell_globals.h"

namespace {

// Steps the clear banner and the game over one frame at a time on the game's global state, then
// checks pixels, state and the log of played effects. One-colour pictures, loaded once for the
// suite, let a single pixel tell which picture was drawn and how opaque it is. SetUp resets the
// globals before each test, and table tests call it again for each case. RunGameOver feeds
// scripted input to the sequence; it resets nothing, so a second call in the same test carries on
// from what the first left behind.
constexpr uint32_t CLEAR_COLOUR = 0xE04020;
constexpr uint32_t ALL_CLEAR_COLOUR = 0x20A0E0;

// Reads one pixel without its top byte. Nothing checks the coordinates, so they must lie on the
// screen.
uint32_t Screen(int x, int y) { return platform::backBuffer[y * platform::SCREEN_WIDTH + x] & 0xFFFFFF; }

class Overlays : public testing::Test {
protected:
    static void SetUpTestSuite() {
        LoadLoggedEffects("shell_clear_gameover_test");
        textureHandles[TEX_STAGE_CLEAR] = LoadPlainGraph(640, 100, CLEAR_COLOUR);
        textureHandles[TEX_ALL_STAGE_CLEAR] = LoadPlainGraph(640, 100, ALL_CLEAR_COLOUR);
        textureHandles[TEX_GAME_OVER] = LoadPlainGraph(640, 480, 0xFFFFFF);
    }
    static void TearDownTestSuite() { UnloadLoggedEffects(); }
    void SetUp() override {
        ResetShellGlobals();
        currentStage[difficulty] = 3;
        seEnabled = 1;
        clearOffset = continueTimer = continueCursor = 0;
        lifePerDifficulty[difficulty] = 0;
        starsPerDifficulty[difficulty] = 40;
        airGauge = 17;
        playerVelX = 4.0f;
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        ClearEffectLog();
    }
    // Runs the game-over sequence until the state is back to none, or for at
    // most `limit` frames; returns the frames run. `perFrame` sees each one.
    static int RunGameOver(const std::string& script, int limit, const std::function<void(int)>& perFrame = nullptr) {
        EXPECT_TRUE(platform::test::BeginHeadless("joypads 1\n" + script));
        if (gameOverState == GAME_OVER_NONE) gameOverState = GAME_OVER_FADING;
        int frame = 0;
        while (gameOverState != GAME_OVER_NONE && frame < limit) {
            frame++;
            ClearDrawScreen();
            EXPECT_EQ(RunGameOverSequence(), PLAY_CONTINUE);
            SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
            if (perFrame) perFrame(frame);
            ScreenFlip();
        }
        return frame;
    }
};

TEST_F(Overlays, TheBannerArrivesInFrame60AndEndsPlay89FramesLater) {
    clearState = CLEAR_DESCENDING;
    clearOffset = -480;
    int frame = 0, arrival = 0;
    float velX = playerVelX;
    PlayFrameResult result = PLAY_CONTINUE;
    // The limit of 500 ends the loop if the banner never finishes.
    while (result == PLAY_CONTINUE && frame < 500) {
        frame++;
        ClearDrawScreen();
        result = RunClearBanner();
        if (arrival == 0 && clearState == CLEAR_HOLDING) {
            arrival = frame;
            // Drawn twice in this frame: at offset -8 and at 0.
            EXPECT_EQ(Screen(10, 172), CLEAR_COLOUR);
            EXPECT_EQ(Screen(10, 279), CLEAR_COLOUR);
            EXPECT_EQ(Screen(10, 280), 0u);
            // The speed is damped 61 times in 60 frames, since the arrival frame does the work of
            // both states, as its double drawing shows. Repeated float multiplication gives the
            // same rounding as the game, which the exact comparison needs.
            for (int i = 0; i < 61; i++) velX *= 0.975f;
            EXPECT_EQ(playerVelX, velX);
        }
        if (frame == arrival + 1 && arrival != 0) {
            // One frame later the banner is drawn only at offset 0, so row 172 is black and the
            // picture starts at 180.
            EXPECT_EQ(Screen(10, 172), 0u);
            EXPECT_EQ(Screen(10, 180), CLEAR_COLOUR);
        }
    }
    EXPECT_EQ(arrival, 60);
    EXPECT_EQ(result, PLAY_LEAVE);
    EXPECT_EQ(frame, 60 + 89);
    EXPECT_EQ(clearState, CLEAR_HOLDING);
}

TEST_F(Overlays, TheLastStageShowsTheWholeGamesPictureHigherUp) {
    struct Case {
        int stage;
        int top;
        uint32_t colour;
    } cases[] = {{19, 180, CLEAR_COLOUR}, {20, 40, ALL_CLEAR_COLOUR}, {1, 180, CLEAR_COLOUR}};
    for (const Case& c : cases) {
        SetUp();
        currentStage[difficulty] = static_cast<int8_t>(c.stage);
        clearState = CLEAR_HOLDING;
        // While the banner holds, its offset must not move the picture: a shift by 5 would leave
        // the expected top row black.
        clearOffset = 5;
        ClearDrawScreen();
        RunClearBanner();
        EXPECT_EQ(Screen(320, c.top), c.colour) << c.stage;
        // The row above must be black, which pins the top edge exactly.
        EXPECT_EQ(Screen(320, c.top - 1), 0u) << c.stage;
    }
}

TEST_F(Overlays, TheGameOverFadesInWaitsAndPromptsInFrame78) {
    std::vector<int> brightness;
    int prompted = 0;
    RunGameOver("", 100, [&](int frame) {
        if (frame <= 19) brightness.push_back(static_cast<int>(Screen(10, 10) & 0xFF));
        if (prompted == 0 && gameOverState == GAME_OVER_PROMPT) prompted = frame;
        if (frame == 18) {
            EXPECT_EQ(gameOverState, GAME_OVER_WAITING);
        }
    });
    std::vector<int> expected;
    // Steps of 15 from 0 to 255 give 18 values, one for each of the first 18 frames. Frame 19 must
    // stay at 255.
    for (int alpha = 0; alpha <= 255; alpha += 15) expected.push_back(alpha);
    expected.push_back(255);
    EXPECT_EQ(brightness, expected);
    EXPECT_EQ(prompted, 78);
    EXPECT_EQ(gameOverState, GAME_OVER_PROMPT);
    EXPECT_EQ(TimesEffectPlayed("select1") + TimesEffectPlayed("select2"), 0);
}

TEST_F(Overlays, AHeldConfirmAnswersYesAsSoonAsThePromptShows) {
    struct Case {
        int device;
        const char* script;
    } cases[] = {{INPUT_KEYBOARD, "key return 1 200\n"}, {INPUT_CONTROLLER, "pad 0x10 1 200\n"}};
    for (const Case& c : cases) {
        SetUp();
        inputDevice = c.device;
        int frames = RunGameOver(c.script, 200);
        // The prompt first shows in frame 78, and the run ends in that same frame, so a key held
        // since frame 1 counts at once without a new press.
        EXPECT_EQ(frames, 78) << c.script;
        EXPECT_EQ(gameOverState, GAME_OVER_NONE);
        EXPECT_EQ(lifePerDifficulty[difficulty], DEFAULT_LIFE);
        EXPECT_EQ(starsPerDifficulty[difficulty], 0);
        EXPECT_EQ(airGauge, 256);
        EXPECT_EQ(playerInvincible, 1);
        EXPECT_EQ(playerInvincibleTimer, 240);
        // The timer is not cleared by a continue. The next game over starts its fade from this 61.
        EXPECT_EQ(continueTimer, 61);
        EXPECT_EQ(continueCursor, 0);
        EXPECT_EQ(TimesEffectPlayed("select2"), 1);
        EXPECT_EQ(TimesEffectPlayed("select1"), 0);
    }
    // The same with effects off: silent.
    SetUp();
    seEnabled = 0;
    RunGameOver("key return 1 200\n", 200);
    EXPECT_EQ(TimesEffectPlayed("select2"), 0);
}

TEST_F(Overlays, HeldLeftAndRightSwingTheCursorEveryFrame) {
    std::vector<int> sounds, cursor;
    RunGameOver("key left 1 90\nkey right 1 90\n", 80, [&](int frame) {
        if (frame >= 78) {
            sounds.push_back(TimesEffectPlayed("select1"));
            cursor.push_back(continueCursor);
        }
    });
    // In frame 78 the cursor goes from 0 to 1 with one sound. From then on each frame moves it to
    // 0 and back to 1, two sounds a frame, so the count runs 1, 3, 5.
    EXPECT_EQ(sounds, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(cursor, (std::vector<int>{1, 1, 1}));
    // Left alone brings it back to はい with one sound, and holding it more
    // plays nothing.
    ClearEffectLog();
    // The state is still the prompt, so no fade runs and the key acts in the first of these five
    // frames.
    RunGameOver("key left 1 5\n", 5);
    EXPECT_EQ(continueCursor, 0);
    EXPECT_EQ(TimesEffectPlayed("select1"), 1);
    EXPECT_EQ(gameOverState, GAME_OVER_PROMPT);
}

// There is no SetUp between the two runs, because the second depends on the timer left by the
// first.
TEST_F(Overlays, ASecondGameOverFadesFrom61AndPromptsInFrame73) {
    RunGameOver("key return 1 200\n", 200);
    ASSERT_EQ(gameOverState, GAME_OVER_NONE);
    int opaque = 0, prompted = 0;
    RunGameOver("", 100, [&](int frame) {
        if (opaque == 0 && (Screen(10, 10) & 0xFF) == 255) opaque = frame;
        if (frame == 1) {
            EXPECT_EQ(static_cast<int>(Screen(10, 10) & 0xFF), 61);
        }
        if (prompted == 0 && gameOverState == GAME_OVER_PROMPT) prompted = frame;
    });
    // The fade starts at 61 and adds 15 a frame: after 13 more frames it is at 61 + 195 = 256,
    // which shows as 255 in frame 14.
    EXPECT_EQ(opaque, 14);
    EXPECT_EQ(prompted, 73);
}

}  // namespace
