// Drawing the tile layers, read back from the back buffer with a sheet whose
// every cell has its own colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "shell/frame_timing.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/pickups.h"
#include "stage/stage_table.h"
#include "stage/switches.h"
#include "stage/tiles.h"
#include "support/shell_globals.h"

namespace {

uint32_t SheetColour(int sheet, int column, int row) { return 0x00800000u | (sheet << 16) | (column << 8) | row; }

class Tiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        static bool made = false;
        if (!made) {
            LoadColouredTiles();
            for (int slot : {24, 29}) {
                std::vector<uint32_t> cells(1088 * 96);
                for (int y = 0; y < 96; y++)
                    for (int x = 0; x < 1088; x++)
                        cells[y * 1088 + x] = 0xFF000000u | SheetColour(slot, x / 32, y / 32);
                textureHandles[slot] = platform::test::LoadGraphFromPixels(1088, 96, cells.data());
            }
            made = true;
        }
        ResetShellGlobals();
        mapWidth = 64;
        mapHeight = 32;
        ClearDrawScreen();
    }
    uint32_t Pixel(int x, int y) { return platform::backBuffer[y * 640 + x]; }
};

TEST_F(Tiles, RoundsHalfAwayFromZeroAndDrawsOnlyTheWindow) {
    tileMap[5][0][0] = 24;
    scrollX = -100.5f;  // column 5 at 59.5: drawn at 60
    DrawMapTiles();
    EXPECT_EQ(Pixel(60, 0), TileColour(24));
    EXPECT_EQ(Pixel(59, 0), 0u);
    EXPECT_EQ(windowFirstColumn, 3);

    ClearDrawScreen();
    tileMap[3][0][0] = 25;
    tileMap[2][0][0] = 26;
    scrollX = -100.25f;  // column 3 at -4.25: drawn at -4; column 2 at -36.25: not at all
    DrawMapTiles();
    EXPECT_EQ(Pixel(0, 0), TileColour(25));
    EXPECT_EQ(Pixel(27, 0), TileColour(25));
    EXPECT_EQ(Pixel(28, 0), 0u);
}

TEST_F(Tiles, ACellReachingOnePixelIntoTheScreenIsDrawn) {
    struct Case {
        float scroll;
        bool inkAtLeftEdge;
    } cases[] = {{-32.0f, false}, {-31.5f, false}, {-31.4f, true}, {-0.5f, true}};
    for (const Case& c : cases) {
        SetUp();
        tileMap[0][0][0] = 30;
        scrollX = c.scroll;
        DrawMapTiles();
        EXPECT_EQ(Pixel(0, 0) == TileColour(30), c.inkAtLeftEdge) << c.scroll;
    }
}

TEST_F(Tiles, TheToggleSwapsTilesAndConveyorPictures) {
    tileMap[0][0][0] = 2;
    tileMap[1][0][0] = 3;
    tileMap[2][0][0] = 96;
    tileMap[3][0][0] = 103;
    DrawMapTiles();
    EXPECT_EQ(Pixel(0, 0), TileColour(2));
    EXPECT_EQ(Pixel(32, 0), 0u);
    EXPECT_EQ(Pixel(64, 0), TileColour(96));
    EXPECT_EQ(Pixel(96, 0), TileColour(103));
    ClearDrawScreen();
    toggleSwitch = 1;
    DrawMapTiles();
    EXPECT_EQ(Pixel(0, 0), 0u);
    EXPECT_EQ(Pixel(32, 0), TileColour(3));
    EXPECT_EQ(Pixel(64, 0), TileColour(97));
    EXPECT_EQ(Pixel(96, 0), TileColour(102));
}

TEST_F(Tiles, SwitchFloorsCountBlocksAndTheStarSwitchUseTheirSheets) {
    tileMap[0][0][0] = 112;  // floor A
    tileMap[1][0][0] = 116;  // count block B (back layer while idle)
    tileMap[2][0][0] = 118;  // star switch
    DrawBackgroundTiles();
    DrawMapTiles();
    EXPECT_EQ(Pixel(0, 0), SheetColour(24, 0, 0));
    EXPECT_EQ(Pixel(32, 0), SheetColour(24, 2, 1));
    EXPECT_EQ(Pixel(64, 0), SheetColour(29, 0, 0));
    ClearDrawScreen();
    switchAActive = switchBActive = 1;
    starSwitchState = 1;
    DrawBackgroundTiles();
    DrawMapTiles();
    EXPECT_EQ(Pixel(0, 0), SheetColour(24, 1, 0));
    EXPECT_EQ(Pixel(32, 0), 0u);  // a running count block is drawn by the countdown, not here
    EXPECT_EQ(Pixel(64, 0), SheetColour(29, 1, 0));
    ClearDrawScreen();
    starSwitchState = 2;
    DrawMapTiles();
    EXPECT_EQ(Pixel(64, 0), 0u);
}

TEST_F(Tiles, FadingAndTranslucentTilesBlendAndTheModeEndsAtNoBlend) {
    tileMap[0][0][0] = 125;
    tileMap[1][0][0] = 128;
    tileMap[2][0][0] = 9;
    blinkTimer = 0;  // 125..127 invisible, 128..130 fully opaque (parameter 256)
    DrawMapTiles();
    EXPECT_EQ(Pixel(0, 0), 0u);
    EXPECT_EQ(Pixel(32, 0), TileColour(128));
    uint32_t water = Pixel(64, 0);
    EXPECT_NE(water, 0u);
    EXPECT_NE(water, TileColour(9));
    EXPECT_EQ(platform::drawState.blendMode, DX_BLENDMODE_NOBLEND);
    EXPECT_EQ(platform::drawState.blendParam, 0);

    // Also when no cell reaches the screen.
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, 99);
    scrollX = -100000.0f;
    DrawMapTiles();
    EXPECT_EQ(platform::drawState.blendMode, DX_BLENDMODE_NOBLEND);
    EXPECT_EQ(platform::drawState.blendParam, 0);
}

TEST_F(Tiles, ASmallMapDrawsFromItsFirstCell) {
    // The scroll stays positive on a map smaller than the screen: the window
    // must not reach negative cells.
    mapWidth = 10;
    mapHeight = 10;
    tileMap[0][0][0] = 40;
    scrollX = 320.0f;
    scrollY = 160.0f;
    DrawMapTiles();
    DrawBackgroundTiles();
    EXPECT_EQ(windowFirstColumn, 0);
    EXPECT_EQ(windowFirstRow, 0);
    EXPECT_EQ(Pixel(320, 160), TileColour(40));
}

TEST_F(Tiles, TheWindowReachesEveryEdgeOfTheScreen) {
    // The first cell is the one under the screen's top-left corner; the
    // window runs 21 columns and 16 rows from there, so a cell peeking in at
    // any edge is drawn, by both layers.
    struct Case {
        float scrollX, scrollY;
        int column, row;
        int x, y;  // a screen pixel the cell covers
    } cases[] = {
        {-40.0f, 0.0f, 1, 0, 5, 5},     // left: column 1 from x -8
        {-16.0f, 0.0f, 20, 0, 635, 5},  // right: column 20 from x 624
        {0.0f, -40.0f, 0, 1, 5, 5},     // top: row 1 from y -8
        {0.0f, -16.0f, 0, 15, 5, 475},  // bottom: row 15 from y 464
        {-16.0f, -16.0f, 20, 15, 635, 475}, {-1000.0f, -500.0f, 51, 30, 635, 475},
    };
    for (int code : {24, 177}) {
        for (const Case& c : cases) {
            SetUp();
            tileMap[c.column][c.row][0] = static_cast<uint8_t>(code);
            scrollX = c.scrollX;
            scrollY = c.scrollY;
            DrawBackgroundTiles();
            DrawMapTiles();
            EXPECT_EQ(Pixel(c.x, c.y), TileColour(code)) << code << " " << c.column << "," << c.row;
        }
    }
}

TEST_F(Tiles, EachLayerDrawsItsOwnCodes) {
    // The back layer: 105 and the decorations; the front layer: terrain.
    // Each code appears in exactly one of them, or in neither.
    struct Case {
        int code;
        bool back, front;
    } cases[] = {
        {105, true, false},  {177, true, false},  {204, true, false},  {208, true, false},  {213, true, false},
        {224, true, false},  {229, true, false},  {176, false, false}, {205, false, false}, {207, false, false},
        {214, false, false}, {223, false, false}, {230, false, false}, {0, false, false},   {1, false, false},
        {4, false, true},    {12, false, true},   {95, false, true},   {104, false, true},  {119, false, true},
        {124, false, true},  {132, false, true},  {163, false, true},  {164, false, false}, {106, false, false},
        {111, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        tileMap[3][2][0] = static_cast<uint8_t>(c.code);
        DrawBackgroundTiles();
        EXPECT_EQ(Pixel(100, 70) == TileColour(c.code), c.back) << c.code;
        ClearDrawScreen();
        DrawMapTiles();
        EXPECT_EQ(Pixel(100, 70) == TileColour(c.code), c.front) << c.code;
    }
}

TEST_F(Tiles, TranslucentTilesUseTheirOwnAlpha) {
    // Over black, a white cell drawn at alpha a shows grey a.
    int white = LoadPlainGraph(32, 32, 0xFFFFFF);
    struct Case {
        int code, blink, alpha;
    } cases[] = {
        {8, 0, 127},     {11, 200, 127},   // water
        {125, 100, 100}, {127, 254, 254},  // fading in with the timer
        {128, 100, 156}, {130, 1, 255},    // fading out against it (256 - 1 caps at 255)
        {131, 0, 128},   {131, 255, 128},  // the block that fireballs break
    };
    for (const Case& c : cases) {
        SetUp();
        int saved = tileGraph[c.code];
        tileGraph[c.code] = white;
        tileMap[1][1][0] = static_cast<uint8_t>(c.code);
        blinkTimer = c.blink;
        DrawMapTiles();
        EXPECT_EQ(Pixel(40, 40), 0x010101u * static_cast<uint32_t>(c.alpha)) << c.code << " at " << c.blink;
        tileGraph[c.code] = saved;
    }
    DeleteGraph(white);
}

}  // namespace

// ---- The kept layer against a draw per cell -----------------------------------

// The front layer drawn a cell at a time, each cell setting the blend mode
// five times: how it was drawn before the layer was kept.
void DrawFrontCellByCell() {
    int firstColumn = std::max(static_cast<int>(scrollX * -0.03125f), 0);
    int firstRow = std::max(static_cast<int>(scrollY * -0.03125f), 0);
    for (int row = firstRow; row < firstRow + 16 && row < mapHeight; row++) {
        float wy = row * 32.0f + scrollY;
        if (!(wy > -32.0f && wy < 480.0f)) continue;
        for (int column = firstColumn; column < firstColumn + 21 && column < mapWidth; column++) {
            float wx = column * 32.0f + scrollX;
            if (!(wx > -32.0f && wx < 640.0f)) continue;
            int x = static_cast<int>(lroundf(wx)), y = static_cast<int>(lroundf(wy));
            int code = tileMap[column][row][0];
            SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
            if (code == 2 || code == 3) {
                if (toggleSwitch == code - 2) DrawGraph(x, y, tileGraph[code], TRUE);
            } else if (code >= 96 && code <= 103) {
                DrawGraph(x, y, tileGraph[toggleSwitch == 1 ? (code % 2 == 0 ? code + 1 : code - 1) : code], TRUE);
            } else if ((code >= 4 && code <= 7) || (code >= 12 && code <= 95) || code == 104 ||
                       (code >= 119 && code <= 124) || (code >= 132 && code <= 163)) {
                DrawGraph(x, y, tileGraph[code], TRUE);
            } else if (code >= 112 && code <= 114) {
                const int active[] = {switchAActive, switchBActive, switchCActive};
                DrawRectGraph(x, y, active[code - 112] ? 32 : 0, (code - 112) * 32, 32, 32, textureHandles[24], TRUE,
                              FALSE);
            } else if (code == 118 && starSwitchState <= 1) {
                DrawRectGraph(x, y, starSwitchState * 32, 0, 32, 32, textureHandles[29], TRUE, FALSE);
            }
            SetDrawBlendMode(DX_BLENDMODE_ALPHA, 127);
            if (code >= 8 && code <= 11) DrawGraph(x, y, tileGraph[code], TRUE);
            SetDrawBlendMode(DX_BLENDMODE_ALPHA, blinkTimer);
            if (code >= 125 && code <= 127) DrawGraph(x, y, tileGraph[code], TRUE);
            SetDrawBlendMode(DX_BLENDMODE_ALPHA, 256 - blinkTimer);
            if (code >= 128 && code <= 130) DrawGraph(x, y, tileGraph[code], TRUE);
            SetDrawBlendMode(DX_BLENDMODE_ALPHA, 128);
            if (code == 131) DrawGraph(x, y, tileGraph[code], TRUE);
        }
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

// Frames of a play frame's drawing order (background, a sprite and a box
// under the tiles, the back layer, the front layer, a sprite over them), each frame
// changing what a kept picture would have to notice: nothing, the toggle, the
// blink, a switch, a scroll of a pixel and of half a pixel, a block emptied,
// the bright, the background. Drawn with the kept layer over a put-off
// clear, every frame must equal the draw per cell without one.
TEST_F(Tiles, TheKeptLayerDrawsWhatACellByCellDrawDoes) {
    std::vector<uint32_t> sky(640 * 480);
    for (size_t i = 0; i < sky.size(); i++) sky[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    const int background = platform::test::LoadGraphFromPixels(640, 480, sky.data());
    std::vector<uint32_t> soft(40 * 40);
    for (size_t i = 0; i < soft.size(); i++) soft[i] = static_cast<uint32_t>((i * 37) % 256) << 24 | 0x3366CC;
    const int sprite = platform::test::LoadGraphFromPixels(40, 40, soft.data());
    const int codes[] = {40, 9, 125, 128, 102, 97, 112, 118, 131, 104, 180, 2, 3, 60};
    struct Frame {
        void (*change)();
    } frames[] = {
        {[] {}},
        {[] {}},
        {[] {}},
        {[] { toggleSwitch = 1; }},
        {[] {}},
        {[] { blinkTimer = 40; }},
        {[] {}},
        {[] { switchAActive = 1; }},
        {[] { starSwitchState = 1; }},
        {[] {}},
        {[] { scrollX -= 1.0f; }},
        {[] {}},
        {[] { scrollX = -100.5f; }},
        {[] {}},
        {[] { scrollY -= 33.25f; }},
        {[] { tileMap[4][3][0] = 104; }},
        {[] {}},
        {[] { SetDrawBright(200, 255, 120); }},
        {[] {}},
        {[] { SetDrawBright(255, 255, 255); }},
        {[] { starSwitchState = 2; }},
        {[] {}},
    };
    // A sheet whose cells mix clear, opaque and half-seen pixels.
    int savedTiles[TILE_CELLS];
    std::copy(std::begin(tileGraph), std::end(tileGraph), savedTiles);
    std::vector<uint32_t> sheet(512 * 480);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 512; x++) {
            const uint32_t alpha[] = {0, 255, 128, 255, 255, 7};
            sheet[y * 512 + x] =
                alpha[(x / 3 + y / 5 + (y / 32) * 16 + x / 32) % 6] << 24 | TileColour((y / 32) * 16 + x / 32);
        }
    const int sheetGraph = platform::test::LoadGraphFromPixels(512, 480, sheet.data());
    for (int k = 0; k < TILE_CELLS; k++)
        tileGraph[k] = DerivationGraph((k % 16) * 32, (k / 16) * 32, 32, 32, sheetGraph);
    std::vector<std::vector<uint32_t>> reference;
    for (bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept" : "cell by cell");
        ResetShellGlobals();
        mapWidth = 64;
        mapHeight = 32;
        for (int column = 0; column < 64; column++)
            for (int row = 0; row < 32; row++)
                tileMap[column][row][0] =
                    static_cast<uint8_t>((column * 7 + row * 3) % 5 == 0 ? 0 : codes[(column + row * 5) % 14]);
        scrollX = -37.0f;
        scrollY = -20.0f;
        platform::DeferClears(kept);
        std::vector<std::vector<uint32_t>> pictures;
        for (size_t f = 0; f < std::size(frames); f++) {
            frames[f].change();
            ClearDrawScreen();
            // The last frames draw the background lower, as the rising one does.
            DrawGraph(0, f >= 20 ? 30 : 0, background, TRUE);
            if (f >= 20) DrawGraph(0, 30 - 480, background, TRUE);
            DrawGraph(static_cast<int>(f * 29 % 600), static_cast<int>(f * 17 % 440), sprite, TRUE);
            DrawFillBox(13 + static_cast<int>(f), 50, 77 + static_cast<int>(f), 90, GetColor(250, 20, 20));  // opaque
            DrawBackgroundTiles();
            if (kept) DrawMapTiles();
            else DrawFrontCellByCell();
            DrawGraph(static_cast<int>(f * 41 % 600), 200, sprite, TRUE);
            platform::SettleClear();
            pictures.emplace_back(platform::backBuffer, platform::backBuffer + 640 * 480);
        }
        if (!kept) {
            reference = pictures;
        } else {
            for (size_t f = 0; f < std::size(frames); f++) {
                size_t wrong = 0;
                for (size_t i = 0; i < reference[f].size(); i++) wrong += pictures[f][i] != reference[f][i];
                EXPECT_EQ(wrong, 0u) << "frame " << f;
            }
        }
    }
    platform::DeferClears(false);
    SetDrawBright(255, 255, 255);
    std::copy(std::begin(savedTiles), std::end(savedTiles), tileGraph);
}
