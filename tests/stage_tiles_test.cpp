// Drawing the tile layers, read back from the back buffer with a sheet whose
// every cell has its own colour.
#include <gtest/gtest.h>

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

namespace {

uint32_t CellColour(int code) { return 0x00400000u | (static_cast<uint32_t>(code) << 8) | 0x11u; }
uint32_t SheetColour(int sheet, int column, int row) { return 0x00800000u | (sheet << 16) | (column << 8) | row; }

class Tiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        static bool made = false;
        if (!made) {
            std::vector<uint32_t> sheet(512 * 480);
            for (int y = 0; y < 480; y++)
                for (int x = 0; x < 512; x++) sheet[y * 512 + x] = 0xFF000000u | CellColour((y / 32) * 16 + x / 32);
            int sheetGraph = platform::test::LoadGraphFromPixels(512, 480, sheet.data());
            for (int k = 0; k < TILE_CELLS; k++) tileGraph[k] = DerivationGraph((k % 16) * 32, (k / 16) * 32, 32, 32, sheetGraph);
            for (int slot : {24, 29}) {
                std::vector<uint32_t> cells(1088 * 96);
                for (int y = 0; y < 96; y++)
                    for (int x = 0; x < 1088; x++) cells[y * 1088 + x] = 0xFF000000u | SheetColour(slot, x / 32, y / 32);
                textureHandles[slot] = platform::test::LoadGraphFromPixels(1088, 96, cells.data());
            }
            made = true;
        }
        for (int c = 0; c < 64; c++)
            for (int r = 0; r < 32; r++) tileMap[c][r][0] = 0;
        mapWidth = 64;
        mapHeight = 32;
        scrollX = scrollY = 0.0f;
        toggleSwitch = 0;
        switchAActive = switchBActive = switchCActive = 0;
        starSwitchState = 0;
        blinkTimer = 0;
        ClearDrawScreen();
    }
    uint32_t Pixel(int x, int y) { return platform::backBuffer[y * 640 + x]; }
};

TEST_F(Tiles, RoundsHalfAwayFromZeroAndDrawsOnlyTheWindow) {
    tileMap[5][0][0] = 24;
    scrollX = -100.5f;  // column 5 at 59.5: drawn at 60
    DrawMapTiles();
    EXPECT_EQ(Pixel(60, 0), CellColour(24));
    EXPECT_EQ(Pixel(59, 0), 0u);
    EXPECT_EQ(windowFirstColumn, 3);

    ClearDrawScreen();
    tileMap[3][0][0] = 25;
    tileMap[2][0][0] = 26;
    scrollX = -100.25f;  // column 3 at -4.25: drawn at -4; column 2 at -36.25: not at all
    DrawMapTiles();
    EXPECT_EQ(Pixel(0, 0), CellColour(25));
    EXPECT_EQ(Pixel(27, 0), CellColour(25));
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
        EXPECT_EQ(Pixel(0, 0) == CellColour(30), c.inkAtLeftEdge) << c.scroll;
    }
}

TEST_F(Tiles, TheToggleSwapsTilesAndConveyorPictures) {
    tileMap[0][0][0] = 2;
    tileMap[1][0][0] = 3;
    tileMap[2][0][0] = 96;
    tileMap[3][0][0] = 103;
    DrawMapTiles();
    EXPECT_EQ(Pixel(0, 0), CellColour(2));
    EXPECT_EQ(Pixel(32, 0), 0u);
    EXPECT_EQ(Pixel(64, 0), CellColour(96));
    EXPECT_EQ(Pixel(96, 0), CellColour(103));
    ClearDrawScreen();
    toggleSwitch = 1;
    DrawMapTiles();
    EXPECT_EQ(Pixel(0, 0), 0u);
    EXPECT_EQ(Pixel(32, 0), CellColour(3));
    EXPECT_EQ(Pixel(64, 0), CellColour(97));
    EXPECT_EQ(Pixel(96, 0), CellColour(102));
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
    EXPECT_EQ(Pixel(32, 0), CellColour(128));
    uint32_t water = Pixel(64, 0);
    EXPECT_NE(water, 0u);
    EXPECT_NE(water, CellColour(9));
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
    EXPECT_EQ(Pixel(320, 160), CellColour(40));
}

}  // namespace
