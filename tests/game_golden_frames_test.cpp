// Golden frames: what the player sees on every screen and of every actor,
// held pixel for pixel against the pictures in tests/golden/. The screens come
// from the real game in the scripted mode, one run per input device; the
// actors, the bosses, the HUD, the banners and the staff roll from scenes
// drawn in-process, the actors over a plain backdrop so that blending and
// transparency show. NURUPEKO_WRITE_GOLDEN=1 (scripts/golden) writes the
// pictures that changed instead of comparing them; a mismatch names the scene
// and leaves the drawn picture and a difference picture in <build>/golden-out/.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/png_decode.h"
#include "shell/clear_gameover.h"
#include "shell/hud.h"
#include "shell/save_file.h"
#include "shell/staff_roll.h"
#include "shell/stage_loop.h"
#include "shell/startup.h"
#include "shell/title_menus.h"
#include "stage/assets.h"
#include "stage/background.h"
#include "stage/boar.h"
#include "stage/bosses.h"
#include "stage/camera.h"
#include "stage/enemies.h"
#include "stage/fireballs.h"
#include "stage/flyers.h"
#include "stage/hammer_thrower.h"
#include "stage/invincibility.h"
#include "stage/lifts.h"
#include "stage/markers.h"
#include "stage/mole.h"
#include "stage/pickups.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/sea_urchin.h"
#include "stage/shell_walker.h"
#include "stage/stage_loader.h"
#include "stage/stage_table.h"
#include "stage/witch.h"
#include "support/game_run.h"
#include "support/shell_globals.h"

namespace {

namespace fs = std::filesystem;

// ---- Pictures and their goldens --------------------------------------------

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row
};

bool WritingGoldens() {
    const char* value = std::getenv("NURUPEKO_WRITE_GOLDEN");
    return value && *value && std::string(value) != "0";
}

std::string GoldenPath(const std::string& scene) {
    return std::string(TEST_SOURCE_DIR) + "/tests/golden/" + scene + ".png";
}

std::string OutputPath(const std::string& scene, const char* suffix) {
    fs::path folder = fs::path(TEST_BINARY_DIR) / "golden-out";
    fs::create_directories(folder);
    return (folder / (scene + suffix)).string();
}

bool LoadPicture(const std::string& path, Picture& picture) {
    std::string bytes = ReadWholeFile(path);
    platform::DecodedPng png;
    if (bytes.empty() || !platform::DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), png)) {
        return false;
    }
    picture.width = png.width;
    picture.height = png.height;
    picture.pixels.resize(png.pixels.size());
    for (size_t i = 0; i < png.pixels.size(); i++) picture.pixels[i] = png.pixels[i] & 0xFFFFFF;
    return true;
}

// Written as small as libpng makes them: the goldens live in the repository.
bool SavePicture(const std::string& path, const Picture& picture) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x++) {
            uint32_t p = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            row[x * 3 + 0] = static_cast<png_byte>(p >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

std::string Hex(uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", colour & 0xFFFFFF);
    return text;
}

// The scene's picture must equal its golden. On a mismatch the difference
// picture shows the golden dimmed to grey, with every pixel that differs in
// magenta.
void ExpectGolden(const std::string& scene, const Picture& drawn) {
    Picture golden;
    bool found = LoadPicture(GoldenPath(scene), golden);
    bool sameSize = found && golden.width == drawn.width && golden.height == drawn.height;
    if (sameSize && golden.pixels == drawn.pixels) return;
    if (WritingGoldens()) {
        EXPECT_TRUE(SavePicture(GoldenPath(scene), drawn))
            << "scene " << scene << ": cannot write " << GoldenPath(scene);
        std::printf("wrote %s\n", GoldenPath(scene).c_str());
        return;
    }
    std::string drawnPath = OutputPath(scene, ".png");
    SavePicture(drawnPath, drawn);
    if (!sameSize) {
        ADD_FAILURE() << "scene " << scene << ": "
                      << (found ? "the golden picture has another size" : "no golden picture") << " at "
                      << GoldenPath(scene) << "; drawn " << drawn.width << " x " << drawn.height << " in " << drawnPath
                      << " (scripts/golden writes the goldens again)";
        return;
    }
    Picture difference = golden;
    int count = 0, left = drawn.width, right = -1, top = drawn.height, bottom = -1, firstAt = -1;
    for (size_t i = 0; i < drawn.pixels.size(); i++) {
        uint32_t g = golden.pixels[i];
        uint32_t grey = (((g >> 16) & 0xFF) + ((g >> 8) & 0xFF) + (g & 0xFF)) / 12;
        difference.pixels[i] = grey << 16 | grey << 8 | grey;
        if (drawn.pixels[i] == g) continue;
        difference.pixels[i] = 0xFF00FF;
        int x = static_cast<int>(i % drawn.width), y = static_cast<int>(i / drawn.width);
        if (count++ == 0) firstAt = static_cast<int>(i);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    std::string differencePath = OutputPath(scene, ".diff.png");
    SavePicture(differencePath, difference);
    ADD_FAILURE() << "scene " << scene << ": " << count << " pixels differ from " << GoldenPath(scene) << " within x "
                  << left << ".." << right << ", y " << top << ".." << bottom << " (first at (" << firstAt % drawn.width
                  << ", " << firstAt / drawn.width << "): drawn " << Hex(drawn.pixels[firstAt]) << ", golden "
                  << Hex(golden.pixels[firstAt]) << "); drawn " << drawnPath << ", difference " << differencePath;
}

// ---- Screens through the real game -----------------------------------------

constexpr const char* KEYBOARD_WINDOWED = "answer yes\nanswer no\n";
constexpr const char* CONTROLLER_WINDOWED = "answer no\nanswer no\njoypads 1\n";

// The title has faded in by then.
constexpr int FIRST_MENU_FRAME = 60;
// From the confirm that starts a stage: the title's fade-out and the stage's
// fade-in, 52 frames each, then the intro banner (which slides in 5 pixels a
// frame over 128 frames, stays 91 and slides out over 40) before play runs.
constexpr int BANNER_FROM_CONFIRM = 105;
constexpr int PLAY_FROM_CONFIRM = BANNER_FROM_CONFIRM + 259;

// A part of the screen: a menu's golden keeps the band its texts are drawn in,
// since the logo and the demo around them are the top menu's golden.
struct Box {
    int x = 0, y = 0, width = platform::SCREEN_WIDTH, height = platform::SCREEN_HEIGHT;
};
constexpr Box WHOLE_SCREEN{};

Picture Cropped(const Picture& picture, const Box& box) {
    Picture part;
    part.width = box.width;
    part.height = box.height;
    for (int y = box.y; y < box.y + box.height; y++) {
        for (int x = box.x; x < box.x + box.width; x++) part.pixels.push_back(picture.pixels[y * picture.width + x]);
    }
    return part;
}

// A script of presses, each held for one frame and released for one; a shot
// comes a frame later still, when the screen a press reached is drawn whole.
struct ShotScript {
    std::string text;
    int frame = FIRST_MENU_FRAME;
    std::vector<std::pair<std::string, Box>> scenes;

    explicit ShotScript(const char* start) : text(start) {}
    void Press(const std::string& key, int times = 1) {
        for (int i = 0; i < times; i++) {
            text += "key " + key + " " + std::to_string(frame) + "\n";
            frame += 2;
        }
    }
    void Pad(int bits) {
        text += "pad " + std::to_string(bits) + " " + std::to_string(frame) + "\n";
        frame += 2;
    }
    void ShotAt(int at, const std::string& scene, const Box& box = WHOLE_SCREEN) {
        text += "shot " + std::to_string(at) + " " + scene + ".png\n";
        scenes.push_back({scene, box});
    }
    void Shot(const std::string& scene, const Box& box = WHOLE_SCREEN) {
        ShotAt(frame + 1, scene, box);
        frame += 2;
    }
};

// Where each menu screen draws its texts and its cursor.
constexpr Box DIFFICULTY_TEXTS{96, 96, 448, 296};
constexpr Box CONTINUE_ROWS{160, 192, 320, 120};
constexpr Box ERASE_QUESTION{16, 136, 608, 136};
constexpr Box STAGE_LIST{0, 76, 640, 316};
constexpr Box REPLAY_QUESTION{16, 116, 608, 276};
constexpr Box OPTION_ROWS{0, 192, 640, 160};
// With the frame rate in the bottom right-hand corner.
constexpr Box OPTION_ROWS_AND_FRAME_RATE{0, 192, 640, 288};
// Where a screen differs from one held whole: the stage select's hint line,
// its refusal (the hint gives way to the red line) and its current-stage line,
// the pause screen's hint and the intro banner's two lines.
constexpr Box STAGE_SELECT_HINT{0, 116, 640, 36};
constexpr Box STAGE_SELECT_REFUSAL{0, 116, 640, 84};
constexpr Box STAGE_SELECT_CURRENT{0, 152, 640, 48};
constexpr Box PAUSE_HINT{0, 356, 640, 36};
constexpr Box INTRO_BANNER{0, 236, 640, 84};

// Runs the script in a folder of its own (with the save given) until a frame
// after its last shot, and holds every shot to its golden.
void RunAndCompare(const std::string& name, ShotScript script, const std::vector<uint8_t>& save) {
    std::string folder = MakeTestFolder(name);
    CopySampleData(folder);
    if (!save.empty()) {
        std::ofstream(folder + "/save.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(save.data()), static_cast<std::streamsize>(save.size()));
    }
    script.text += "limit " + std::to_string(script.frame + 1) + "\n";
    GameRun run = RunGameScript(folder, script.text);
    ASSERT_EQ(run.exitCode, 3) << run.stderrText;
    for (const auto& [scene, box] : script.scenes) {
        Picture shot;
        if (!LoadPicture(folder + "/" + scene + ".png", shot)) {
            ADD_FAILURE() << "scene " << scene << ": the game wrote no picture";
            continue;
        }
        ExpectGolden(scene, Cropped(shot, box));
    }
}

// Easy part-way (stage 3 reached, a life lost and some stars), normal
// completed, hard untouched; music and effects on, no frame rate.
std::vector<uint8_t> SaveWithProgress() {
    reachedStage[DIFFICULTY_EASY] = 3;
    reachedStage[DIFFICULTY_NORMAL] = 21;
    reachedStage[DIFFICULTY_HARD] = 1;
    lifePerDifficulty[DIFFICULTY_EASY] = 5;
    lifePerDifficulty[DIFFICULTY_NORMAL] = lifePerDifficulty[DIFFICULTY_HARD] = DEFAULT_LIFE;
    starsPerDifficulty[DIFFICULTY_EASY] = 12;
    starsPerDifficulty[DIFFICULTY_NORMAL] = starsPerDifficulty[DIFFICULTY_HARD] = 0;
    bgmEnabled = seEnabled = 1;
    fpsShown = 0;
    std::vector<uint8_t> bytes(SAVE_SIZE);
    BuildSaveBytes(bytes.data());
    return bytes;
}

TEST(GoldenScreens, LoadingTitleMenusIntroBannerAndPauseWithTheKeyboard) {
    ShotScript loading(KEYBOARD_WINDOWED);
    loading.text += "loads 4\n";
    loading.frame = 8;
    loading.ShotAt(1, "loading-screen-first-frame");
    loading.ShotAt(8, "loading-screen-part-way");
    RunAndCompare("golden-loading", loading, {});

    ShotScript s(KEYBOARD_WINDOWED);
    s.Shot("title-menu");
    s.Press("return");
    s.Shot("title-difficulty-easy", DIFFICULTY_TEXTS);
    s.Press("down");
    s.Shot("title-difficulty-normal", DIFFICULTY_TEXTS);
    s.Press("down");
    s.Shot("title-difficulty-hard", DIFFICULTY_TEXTS);
    s.Press("down");
    s.Shot("title-difficulty-back", DIFFICULTY_TEXTS);
    s.Press("up", 3);
    s.Press("return");  // やさしい
    s.Shot("title-continue", CONTINUE_ROWS);
    s.Press("down");
    s.Press("return");  // はじめから, with progress to lose
    s.Shot("title-erase-question", ERASE_QUESTION);
    s.Press("return");  // いいえ
    s.Press("return");  // つづきから: the cursor on stage 3
    s.Press("up", 2);
    s.Shot("title-stage-select-first", STAGE_LIST);
    s.Press("down", 19);
    s.Shot("title-stage-select-last", STAGE_LIST);
    s.Press("return");  // stage 20, not reached
    int refused = s.frame - 2;
    s.Shot("title-stage-select-refusal", STAGE_SELECT_REFUSAL);
    s.Press("up", 19);
    s.frame = std::max(s.frame, refused + 92);
    s.Press("return");  // stage 1, cleared
    s.Shot("title-replay-question", REPLAY_QUESTION);
    s.Press("tab");
    s.Press("down", 2);
    s.Press("return");  // もどる
    s.Press("down");
    s.Press("return");  // ふつう
    s.Press("return");  // つづきから: every stage cleared
    s.Shot("title-stage-select-all-cleared", STAGE_SELECT_CURRENT);
    s.Press("tab");
    s.Press("down", 2);
    s.Press("return");
    s.Press("down", 3);
    s.Press("return");  // back to the top menu
    s.Press("down", 2);
    s.Press("return");  // オプション
    s.Shot("title-options", OPTION_ROWS);
    s.Press("return");
    s.Press("down");
    s.Press("return");
    s.Press("down");
    s.Press("return");  // every option flipped
    s.Shot("title-options-flipped", OPTION_ROWS_AND_FRAME_RATE);
    s.Press("return");  // the frame rate off again
    s.Press("down");
    s.Press("return");
    s.Press("up", 2);
    s.Press("return");
    s.Press("return");  // やさしい
    s.Press("return");  // つづきから
    int confirm = s.frame;
    s.Press("return");  // stage 3 starts
    // 160 pixels right of its centred place, then centred.
    s.ShotAt(confirm + BANNER_FROM_CONFIRM + 96, "intro-banner-sliding-in", INTRO_BANNER);
    s.ShotAt(confirm + BANNER_FROM_CONFIRM + 150, "intro-banner");
    s.frame = confirm + PLAY_FROM_CONFIRM + 2;
    s.Press("tab");
    s.Shot("pause-keyboard");
    RunAndCompare("golden-keyboard", s, SaveWithProgress());
}

TEST(GoldenScreens, StageSelectAndPauseWithAController) {
    ShotScript s(CONTROLLER_WINDOWED);
    s.Pad(PAD_INPUT_1);  // ゲームスタート
    s.Pad(PAD_INPUT_1);  // やさしい
    s.Pad(PAD_INPUT_1);  // つづきから
    s.Shot("title-stage-select-controller", STAGE_SELECT_HINT);
    int confirm = s.frame;
    s.Pad(PAD_INPUT_1);
    s.frame = confirm + PLAY_FROM_CONFIRM + 2;
    s.Pad(PAD_INPUT_8);
    s.Shot("pause-controller", PAUSE_HINT);
    RunAndCompare("golden-controller", s, SaveWithProgress());
}

// ---- Scenes drawn in-process -------------------------------------------------

Picture Screen(int x = 0, int y = 0, int width = platform::SCREEN_WIDTH, int height = platform::SCREEN_HEIGHT) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    for (int row = y; row < y + height; row++) {
        for (int column = x; column < x + width; column++) {
            picture.pixels.push_back(platform::backBuffer[row * platform::SCREEN_WIDTH + column] & 0xFFFFFF);
        }
    }
    return picture;
}

class GoldenScenes : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        platform::test::SetArchivePath(std::string(TEST_RUN_DIR) + "/data.bin");
        ASSERT_EQ(DxLib_Init(), 0);
        CreateFonts();
        OpenDataArchive();
        LoadTextures();
        while (GetASyncLoadNum() > 0) ScreenFlip();
        magicBallGraph = DerivationGraph(416, 0, 96, 96, textureHandles[TEX_BOSS4]);
    }
    static void TearDownTestSuite() {
        DxLib_End();
        platform::test::SetArchivePath("");
    }

    // An empty world of a frame that does not run (paused, no overlay is
    // drawn since only the actors' routines are called), the player far from
    // everything and invincible, and the plain backdrop.
    void SetUp() override {
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        ResetShellGlobals();
        paused = 1;
        playerX = playerY = -5000.0f;
        playerInvincible = 1;
        enemy1Count = enemy2Count = enemy3Count = enemy4Count = enemy5Count = 0;
        enemy6Count = enemy7Count = enemy8Count = 0;
        routeMarkerCount = 0;
        liftCount = 0;
        for (int& active : fireballActive) active = 0;
        maxFireballs = 6;
        starBlockCount = flyingStarCount = placedStarCount = timedStarCount = heartCount = 0;
        blueStarCount = itemCount = 0;
        backgroundIndex = 0;
        windState = WIND_OFF;
        for (int& active : boss1ShotActive) active = 0;
        for (int& active : boss4ShotActive) active = 0;
        boss1Hurt = boss1HurtTimer = boss2Hurt = boss2HurtTimer = boss3Hurt = boss3HurtTimer = 0;
        stageCodeText = L"1-1";
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        SetDrawBright(255, 255, 255);
        Backdrop();
    }
    static void Backdrop() {
        ClearDrawScreen();
        DrawFillBox(0, 0, 640, 480, GetColor(64, 96, 128));
    }
};

// ---- Enemies, hammers and lifts ----

void PlaceFollower(int* x, int* y, int* frame, int i, int atX, int atY, int cell) {
    x[i] = atX;
    y[i] = atY;
    frame[i] = cell;
}

// The player stands above the middle of the screen: what faces him shows it.
TEST_F(GoldenScenes, EveryEnemyKindInEachDrawnState) {
    const std::vector<std::pair<const char*, std::function<void()>>> scenes = {
        {"enemy1-walking-frames",
         [] {
             enemy1Count = 4;
             for (int i = 0; i < 4; i++) {
                 PlaceFollower(enemy1X, enemy1Y, enemy1Frame, i, 160 + 96 * i, 240, i);
                 enemy1Alive[i] = 1;
                 enemy1AnimTimer[i] = 0;
             }
         }},
        // Alive toward the player on each side, squashed, burnt; the first
        // thrower's hammers turned by their x.
        {"enemy2-thrower-facing-poses-and-hammers",
         [] {
             enemy2Count = 4;
             const int x[4] = {100, 200, 440, 540};
             const int state[4] = {1, 2, 1, 3};
             for (int i = 0; i < 4; i++) {
                 enemy2X[i] = x[i];
                 enemy2Y[i] = 300;
                 enemy2State[i] = state[i];
                 enemy2DeathTimer[i] = 60;
                 enemy2ThrowTimer[i] = 0;
                 for (int j = 0; j < HAMMERS_PER_THROWER; j++) enemy2HammerActive[i][j] = 0;
             }
             const float hammerX[4] = {60.0f, 150.0f, 241.0f, 333.0f};
             for (int j = 0; j < 4; j++) {
                 enemy2HammerActive[0][j] = 1;
                 enemy2HammerX[0][j] = hammerX[j];
                 enemy2HammerY[0][j] = 160.0f + 12.0f * j;
             }
         }},
        // Walking left, walking right (mirrored), the third walk frame, a
        // shell at rest, a sliding shell, and a broken walker's four pieces.
        {"enemy3-walking-shells-and-pieces",
         [] {
             enemy3Count = 6;
             const int x[6] = {60, 140, 220, 300, 380, 460};
             const int state[6] = {0, 0, 0, 4, 5, 6};
             const int velocity[6] = {-2, 2, -2, 0, 4, 2};
             for (int i = 0; i < 6; i++) {
                 enemy3X[i] = x[i];
                 enemy3Y[i] = 300;
                 enemy3State[i] = state[i];
                 enemy3VelX[i] = velocity[i];
                 enemy3Alive[i] = 1;
                 enemy3Frame[i] = i < 3 ? i : 0;
                 enemy3AnimTimer[i] = 0;
                 enemy3HitCount[i] = 0;
             }
             const float pieceX[4] = {440.0f, 500.0f, 452.0f, 520.0f};
             const float pieceY[4] = {260.0f, 250.0f, 330.0f, 320.0f};
             for (int p = 0; p < 4; p++) {
                 enemy3PieceX[p][5] = pieceX[p];
                 enemy3PieceY[p][5] = pieceY[p];
             }
         }},
        // Moving left, moving right, stopped with the player right and left
        // of it, and knocked away both ways in red.
        {"enemy4-facing-and-knocked",
         [] {
             enemy4Count = 6;
             const int x[6] = {60, 140, 220, 380, 460, 540};
             const int velocity[6] = {-2, 2, 0, 0, 9, -9};
             const int state[6] = {1, 1, 1, 1, 2, 3};
             for (int i = 0; i < 6; i++) {
                 PlaceFollower(enemy4X, enemy4Y, enemy4Frame, i, x[i], 240, i % 4);
                 enemy4VelX[i] = velocity[i];
                 enemy4VelY[i] = 0;
                 enemy4State[i] = state[i];
                 enemy4AnimTimer[i] = 0;
             }
         }},
        {"enemy5-walking-frames",
         [] {
             enemy5Count = 4;
             for (int i = 0; i < 4; i++) {
                 PlaceFollower(enemy5X, enemy5Y, enemy5Frame, i, 160 + 96 * i, 240, i);
                 enemy5Alive[i] = 1;
                 enemy5AnimTimer[i] = 0;
             }
         }},
        // Moving left, at the turn (speed 0) and moving right: only the
        // leftward one is unmirrored.
        {"enemy6-facing",
         [] {
             enemy6Count = 3;
             const float velocity[3] = {-3.0f, 0.0f, 3.0f};
             for (int i = 0; i < 3; i++) {
                 enemy6X[i] = 120.0f + 160.0f * i;
                 enemy6Y[i] = 200.0f;
                 enemy6VelX[i] = velocity[i];
                 enemy6Phase[i] = 0.0f;
                 enemy6Alive[i] = 1;
             }
         }},
        // Rising, falling, and one waiting hidden at home, which draws nothing.
        {"enemy7-rising-falling-and-hidden",
         [] {
             enemy7Count = 3;
             const int state[3] = {0, 1, 2};
             const float velocity[3] = {-6.0f, 6.0f, 0.0f};
             for (int i = 0; i < 3; i++) {
                 enemy7X[i] = 200.0f + 120.0f * i;
                 enemy7Y[i] = enemy7HomeY[i] = 240.0f;
                 enemy7VelX[i] = 0.0f;
                 enemy7VelY[i] = velocity[i];
                 enemy7State[i] = state[i];
                 enemy7WaitTimer[i] = 20;
                 enemy7Alive[i] = 1;
             }
         }},
        // Two flyers in other body frames; the first one's five shots, one
        // per frame, added onto the backdrop and the second flyer.
        {"enemy8-bodies-and-shots",
         [] {
             enemy8Count = 2;
             const float x[2] = {60.0f, 360.0f};
             const float y[2] = {80.0f, 300.0f};
             const int frame[2] = {0, 5};
             for (int i = 0; i < 2; i++) {
                 enemy8X[i] = x[i];
                 enemy8Y[i] = y[i];
                 enemy8Frame[i] = frame[i];
                 enemy8AnimTimer[i] = 0;
                 enemy8FireTimer[i] = 0;
                 enemy8Phase[i] = 0.0f;
                 enemy8Alive[i] = 1;
                 for (int k = 0; k < ENEMY8_SHOTS; k++) enemy8ShotActive[i][k] = 0;
             }
             for (int k = 0; k < ENEMY8_SHOTS; k++) {
                 enemy8ShotActive[0][k] = 1;
                 enemy8ShotX[0][k] = 180.0f + 52.0f * k;
                 enemy8ShotY[0][k] = 160.0f + 36.0f * k;
                 enemy8ShotFrame[0][k] = k;
                 enemy8ShotAnimTimer[0][k] = 0;
             }
         }},
    };
    for (const auto& [name, place] : scenes) {
        SetUp();
        playerX = 320.0f;
        playerY = 100.0f;
        place();
        UpdateEnemies();
        ExpectGolden(name, Screen());
    }
}

TEST_F(GoldenScenes, BothLifts) {
    liftCount = 2;
    const int x[2] = {100, 300}, y[2] = {200, 320}, kind[2] = {1, 2};
    for (int i = 0; i < 2; i++) {
        liftX[i] = liftInitX[i] = x[i];
        liftY[i] = liftInitY[i] = y[i];
        liftKind[i] = kind[i];
        liftDirection[i] = DIR_LEFT;
        liftVelX[i] = liftVelY[i] = 0;
        liftState[i] = 0;
        liftRidden[i] = -1;
        liftWaitTimer[i] = 0;
        liftActive[i] = 1;
    }
    UpdateLifts();
    ExpectGolden("lifts-short-and-long", Screen());
}

// ---- Bosses ----

// One boss block after another on the same picture, each set up by its own
// step; `running` calls run the game (paused 0) for the states that draw
// only then.
void DrawBossStates(const std::vector<std::function<void()>>& states, bool running = false) {
    paused = running ? 0 : 1;
    for (const auto& state : states) {
        state();
        UpdateBosses();
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

TEST_F(GoldenScenes, EachBossInEachStateWithItsFlash) {
    // The mole: asleep; hurt, in the inverted and the plain half of its
    // flash; its second phase with three hammers in the air; and hurt then.
    SetUp();
    stageHasBoss = 1;
    boss1Active = 1;
    auto mole = [](int x, int state, float ratio, int hurtTimer) {
        return [=] {
            boss1X = x;
            boss1Y = boss1HomeY = 210;
            boss1State = state;
            boss1Frame = 0;
            boss1HpRatio = ratio;
            boss1Hurt = hurtTimer > 0 ? 1 : 0;
            boss1HurtTimer = hurtTimer;
            for (int& active : boss1ShotActive) active = 0;
        };
    };
    std::function<void()> moleWithHammers = [m = mole(384, MOLE_ATTACKING, 0.4f, 0)] {
        m();
        for (int j = 0; j < 3; j++) {
            boss1ShotActive[j] = 1;
            boss1ShotX[j] = 300.0f + 97.0f * j;
            boss1ShotY[j] = 120.0f - 30.0f * j;
        }
    };
    DrawBossStates({mole(0, MOLE_ASLEEP, 1.0f, 0), mole(128, MOLE_RISING, 1.0f, 120), mole(256, MOLE_RISING, 1.0f, 118),
                    moleWithHammers, mole(512, MOLE_SINKING, 0.4f, 121)});
    ExpectGolden("boss1-mole-states-flash-and-hammers", Screen());

    // The sea urchin, calm and angry: asleep, circling, hurt (both halves of
    // the flash), bouncing with its spines out, its spines flying, and the
    // angry second volley and defeat.
    auto urchin = [](float x, float y, int state, int angry, int hurtTimer, float ratio) {
        return [=] {
            boss2X = x;
            boss2Y = y;
            boss2VelX = boss2VelY = 0.0f;
            boss2State = state;
            boss2Angry = angry;
            boss2Timer = 30;
            boss2HitCount = 0;
            boss2Hurt = hurtTimer > 0 ? 1 : 0;
            boss2HurtTimer = hurtTimer;
            boss2HpRatio = ratio;
        };
    };
    // Spines a few steps out from their places, along their courses.
    auto spinesOut = [](float x, float y, float steps, float speed) {
        const float placeX[8] = {48, 96, 120, 96, 48, 0, -24, 0};
        const float placeY[8] = {-24, 0, 48, 96, 120, 96, 48, 0};
        const float dirX[8] = {0, 0.5f, 1, 0.5f, 0, -0.5f, -1, -0.5f};
        const float dirY[8] = {-1, -0.5f, 0, 0.5f, 1, 0.5f, 0, -0.5f};
        for (int k = 0; k < BOSS2_SPINES; k++) {
            boss2SpineX[k] = x + placeX[k] + dirX[k] * speed * steps;
            boss2SpineY[k] = y + placeY[k] + dirY[k] * speed * steps;
        }
    };
    SetUp();
    stageHasBoss = 1;
    boss2Active = 1;
    auto calmVolley = urchin(400.0f, 290.0f, URCHIN_VOLLEY, 0, 0, 1.0f);
    DrawBossStates({urchin(16.0f, 16.0f, URCHIN_ASLEEP, 0, 0, 1.0f),
                    urchin(168.0f, 16.0f, URCHIN_UP_RIGHT_SIDE, 0, 0, 1.0f),
                    urchin(320.0f, 16.0f, URCHIN_DOWN_LEFT_SIDE, 0, 120, 1.0f),
                    urchin(472.0f, 16.0f, URCHIN_LEFT_ALONG_TOP, 0, 118, 1.0f),
                    urchin(40.0f, 300.0f, URCHIN_BOUNCING, 0, 0, 1.0f), [=] {
                        calmVolley();
                        spinesOut(400.0f, 290.0f, 5.0f, 7.0f);
                    }});
    ExpectGolden("boss2-sea-urchin-calm-states", Screen());

    SetUp();
    stageHasBoss = 1;
    boss2Active = 1;
    auto angryVolley = urchin(440.0f, 300.0f, URCHIN_SECOND_VOLLEY, 1, 0, 0.4f);
    DrawBossStates(
        {urchin(16.0f, 16.0f, URCHIN_RIGHT_ALONG_BOTTOM, 1, 0, 0.4f),
         urchin(168.0f, 16.0f, URCHIN_UP_RIGHT_SIDE, 1, 120, 0.4f), urchin(320.0f, 16.0f, URCHIN_SINKING, 1, 0, 0.4f),
         urchin(472.0f, 16.0f, URCHIN_RELOADING, 1, 0, 0.4f), urchin(40.0f, 300.0f, URCHIN_HOLDING, 1, 0, 0.4f), [=] {
             angryVolley();
             spinesOut(440.0f, 300.0f, 3.0f, 10.0f);
         }});
    ExpectGolden("boss2-sea-urchin-angry-states", Screen());

    // The boar, drawn 64 pixels above its position: asleep, charging left,
    // hurt in its inverted half; in its second phase hopping, charging left
    // and sinking in its defeat.
    SetUp();
    stageHasBoss = 1;
    boss3Active = 1;
    auto boar = [](float x, float y, int state, float ratio, int hurtTimer) {
        return [=] {
            boss3X = x;
            boss3Y = y;
            boss3VelX = boss3VelY = 0.0f;
            boss3State = state;
            boss3HpRatio = ratio;
            boss3Hurt = hurtTimer > 0 ? 1 : 0;
            boss3HurtTimer = hurtTimer;
        };
    };
    DrawBossStates({boar(0.0f, 150.0f, BOAR_ASLEEP, 1.0f, 0), boar(220.0f, 150.0f, BOAR_CHARGE_LEFT, 1.0f, 0),
                    boar(440.0f, 150.0f, BOAR_CHARGE_LEFT, 1.0f, 120), boar(0.0f, 380.0f, BOAR_FIRST_FAST_HOP, 0.4f, 0),
                    boar(220.0f, 380.0f, BOAR_FAST_CHARGE_LEFT, 0.4f, 0), boar(440.0f, 380.0f, BOAR_SINKING, 0.0f, 0)});
    ExpectGolden("boss3-boar-states-and-flash", Screen());

    // The witch, drawn 384 pixels above her position, in her first and
    // second attack states, each with magic balls (which show only while the
    // game runs) turned by their x.
    SetUp();
    stageHasBoss = 1;
    boss4Active = 1;
    auto witch = [](float x, int state, float ratio, float firstBallX) {
        return [=] {
            boss4X = x;
            boss4Y = 440.0f;
            boss4State = state;
            boss4Timer = 10;
            boss4HpRatio = ratio;
            for (int j = 0; j < BOSS4_BALLS; j++) boss4ShotActive[j] = 0;
            for (int j = 0; j < 3; j++) {
                boss4ShotActive[j] = 1;
                boss4ShotX[j] = firstBallX + 70.0f * j;
                boss4ShotY[j] = 150.0f + 90.0f * j;
                boss4ShotVelX[j] = -3.0f;
                boss4ShotVelY[j] = 1.0f;
            }
        };
    };
    playerInvincible = 1;
    DrawBossStates({witch(20.0f, WITCH_FIRST_ATTACK, 1.0f, 250.0f), witch(428.0f, WITCH_SECOND_ATTACK, 0.4f, 330.0f)},
                   true);
    ExpectGolden("boss4-witch-states-and-balls", Screen());
}

// ---- Background, wind, fireballs and the barrier ----

TEST_F(GoldenScenes, WindRisingBackgroundFireballsAndBarrier) {
    stageGimmick = GIMMICK_WIND;
    windState = WIND_BLOW_LEFT;
    windSpriteX = -220;
    windSpriteY = 0;
    DrawBackgroundAndWind();
    ExpectGolden("wind-gust", Screen());

    // Background 9 is drawn twice, 480 apart; the band around the seam shows
    // both copies.
    SetUp();
    stageGimmick = GIMMICK_NONE;
    backgroundIndex = 9;
    bgScrollY = -100;
    DrawBackgroundAndWind();
    ExpectGolden("background-rising-seam", Screen(0, 300, 640, 160));

    SetUp();
    hasFirePower = 1;
    const float x[3] = {150.0f, 300.0f, 451.0f}, y[3] = {200.0f, 260.0f, 230.0f};
    for (int i = 0; i < 3; i++) {
        fireballActive[i] = 1;
        fireballLife[i] = 100;
        fireballX[i] = x[i];
        fireballY[i] = y[i];
        fireballVelX[i] = i == 1 ? -6.0f : 6.0f;
        fireballVelY[i] = 1.0f;
    }
    UpdatePickupsAndFireballs();
    ExpectGolden("fireballs", Screen());

    // Three hits left (ready), two (hits ignored, every second frame's row)
    // and one; the players under them facing right, left with the fire
    // power, and caught and slowed with the air item.
    SetUp();
    playerInvincible = 0;
    struct Barrier {
        float x;
        int hits, cooldown, animFrame, facing, fire, air, caught, slowed;
    } barriers[] = {
        {120.0f, 3, 0, 1, 0, 0, 0, 0, 0}, {300.0f, 2, 60, 2, 1, 1, 0, 0, 0}, {480.0f, 1, 0, 0, 0, 0, 1, 1, 1}};
    for (const Barrier& b : barriers) {
        playerX = b.x;
        playerY = 220.0f;
        playerVelX = playerVelY = 0.0f;
        playerFacing = b.facing;
        playerAnimFrame = 0;
        hasFirePower = b.fire;
        hasAirItem = b.air;
        playerCaught = b.caught;
        playerSlowed = b.slowed;
        barrierActive = 1;
        barrierHits = b.hits;
        barrierCooldown = b.cooldown;
        barrierAnimFrame = b.animFrame;
        UpdatePlayer();
    }
    ExpectGolden("barrier-hits-three-two-one", Screen());
}

// ---- HUD ----

TEST_F(GoldenScenes, HudWithEachBossPanel) {
    struct Panel {
        const char* scene;
        int boss;
        int hp, max;
    } panels[] = {{"hud-boss1-mole", 1, 180, 300},
                  {"hud-boss2-sea-urchin", 2, 420, 600},
                  {"hud-boss3-boar", 3, 600, 1800},
                  {"hud-boss4-witch", 4, 4000, 5000}};
    int* active[4] = {&boss1Active, &boss2Active, &boss3Active, &boss4Active};
    int* state[4] = {&boss1State, &boss2State, &boss3State, &boss4State};
    int* hp[4] = {&boss1Hp, &boss2Hp, &boss3Hp, &boss4Hp};
    int* max[4] = {&boss1HpMax, &boss2HpMax, &boss3HpMax, &boss4HpMax};
    int* shown[4] = {&boss1HpShown, &boss2HpShown, &boss3HpShown, &boss4HpShown};
    const wchar_t* codes[4] = {L"1-5(ボス)", L"2-5(ボス)", L"3-5(ボス)", L"4-5(ボス)"};
    for (const Panel& panel : panels) {
        SetUp();
        paused = 0;
        int b = panel.boss - 1;
        stageHasBoss = 1;
        stageCodeText = codes[b];
        lifePerDifficulty[difficulty] = static_cast<int8_t>(3 + 4 * b);
        starsPerDifficulty[difficulty] = static_cast<uint8_t>(25 * b + 10);
        airGauge = b % 2 == 0 ? 256 : 100 + 40 * b;
        *active[b] = 1;
        *state[b] = 1;
        *hp[b] = *shown[b] = panel.hp;
        *max[b] = panel.max;
        RunHud();
        ExpectGolden(panel.scene, Screen());
    }
}

// ---- Play frames: the bosses in the frame's order, the banners and prompts ----

// A stage of 40 x 15 cells: ground along the two bottom rows, the player
// standing on it, a walker and a lift that waits, no background.
void SmallStage() {
    ResetShellGlobals();
    mapWidth = 40;
    mapHeight = 15;
    for (int c = 0; c < mapWidth; c++) {
        tileMap[c][13][0] = 24;
        tileMap[c][14][0] = 25;
    }
    playerX = 260.0f;
    playerY = 352.0f;
    playerFacing = 1;
    stageCodeText = L"1-3";
    backgroundIndex = 0;
    enemy1Count = 1;
    enemy1X[0] = 330;
    enemy1Y[0] = 384;
    enemy1Direction[0] = DIR_RIGHT;
    enemy1Speed[0] = 2;
    enemy1Frame[0] = enemy1AnimTimer[0] = 0;
    enemy1Alive[0] = 1;
    liftCount = 1;
    liftX[0] = liftInitX[0] = 240;
    liftY[0] = liftInitY[0] = 200;
    liftKind[0] = 1;
    liftDirection[0] = DIR_LEFT;
    liftState[0] = liftVelX[0] = liftVelY[0] = liftWaitTimer[0] = 0;
    liftRidden[0] = -1;
    liftActive[0] = 1;
}

TEST_F(GoldenScenes, PlayFramesWithTheBossBehindTheWorldTheBannersAndThePrompts) {
    // The witch waits (the player is within her reach); the back layer's
    // flower, the player, the front layer's block, the walker, the lift and
    // the HUD's panel all lie over her.
    SmallStage();
    stageCodeText = L"4-5(ボス)";
    stageHasBoss = 1;
    boss4Active = 1;
    boss4State = WITCH_WAITING;
    boss4X = 200.0f;
    boss4Y = 416.0f;
    boss4Hp = boss4HpShown = 1500;
    boss4HpMax = 2000;
    boss4HpRatio = 0.75f;
    tileMap[8][12][0] = 180;
    tileMap[9][8][0] = 38;
    RunPlayFrame();
    ExpectGolden("play-frame-boss-behind-the-world", Screen());

    struct Overlay {
        const char* scene;
        int clear, clearFrom, stage, gameOver, timer, cursor;
    } overlays[] = {
        {"clear-banner-descending", CLEAR_DESCENDING, -240, 3, GAME_OVER_NONE, 0, 0},
        {"clear-banner", CLEAR_HOLDING, 10, 3, GAME_OVER_NONE, 0, 0},
        {"clear-banner-last-stage", CLEAR_HOLDING, 10, 20, GAME_OVER_NONE, 0, 0},
        {"game-over-fading-in", CLEAR_NONE, 0, 3, GAME_OVER_FADING, 120, 0},
        {"game-over-continue-yes", CLEAR_NONE, 0, 3, GAME_OVER_PROMPT, 61, 0},
        {"game-over-continue-no", CLEAR_NONE, 0, 3, GAME_OVER_PROMPT, 61, 1},
    };
    for (const Overlay& o : overlays) {
        SetUp();
        SmallStage();
        lifePerDifficulty[difficulty] = o.gameOver == GAME_OVER_NONE ? 4 : 0;
        currentStage[difficulty] = static_cast<int8_t>(o.stage);
        clearState = o.clear;
        clearOffset = o.clearFrom;
        gameOverState = o.gameOver;
        continueTimer = o.timer;
        continueCursor = o.cursor;
        RunPlayFrame();
        // The prompt's band: the picture behind it is the fading one's golden.
        ExpectGolden(o.scene, o.gameOver == GAME_OVER_PROMPT ? Screen(0, 284, 640, 140) : Screen());
    }
}

// ---- The staff roll ----

TEST_F(GoldenScenes, StaffRoll) {
    // The roll ends in the store of the completion: in a folder of its own.
    std::string folder = MakeTestFolder("golden-staff-roll");
    fs::path home = fs::current_path();
    fs::current_path(folder);
    // Held Return scrolls 2 pixels a frame; the window closes after the last
    // frame of interest, which ends the roll.
    const std::map<int, std::string> frames = {
        {191, "staff-roll-first-lines"}, {441, "staff-roll-middle-lines"}, {741, "staff-roll-last-lines"}};
    ASSERT_TRUE(platform::test::BeginHeadless("close 742\n"));
    difficulty = DIFFICULTY_EASY;
    currentStage[difficulty] = 20;
    reachedStage[difficulty] = 20;
    replayMode = 0;
    std::map<std::string, Picture> taken;
    platform::test::SetFlipHook([&](int frame) {
        auto found = frames.find(frame);
        if (found != frames.end()) taken[found->second] = Screen();
    });
    platform::test::HoldKeys({KEY_INPUT_RETURN});
    RunStaffRoll();
    platform::test::ReleaseHeldKeys();
    platform::test::SetFlipHook(nullptr);
    fs::current_path(home);
    for (const auto& [frame, scene] : frames) {
        if (taken.count(scene) == 0) {
            ADD_FAILURE() << "scene " << scene << ": the roll ended before frame " << frame;
            continue;
        }
        ExpectGolden(scene, taken[scene]);
    }
}

}  // namespace
