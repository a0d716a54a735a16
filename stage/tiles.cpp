#include "stage/tiles.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/play_state.h"
#include "platform/platform.h"
#include "stage/assets.h"
#include "stage/camera.h"
#include "stage/collision.h"
#include "stage/pickups.h"
#include "stage/stage_table.h"
#include "stage/switches.h"

int windowFirstColumn = 0;
int windowFirstRow = 0;

// The 21 x 16 cells that can reach the screen. On a map smaller than the
// screen the scroll is positive and the window would start at a negative
// cell, which the grid does not have: it starts at 0 instead.
static void ComputeTileWindow() {
    windowFirstColumn = static_cast<int>(scrollX * -0.03125f);
    windowFirstRow = static_cast<int>(scrollY * -0.03125f);
    if (windowFirstColumn < 0) windowFirstColumn = 0;
    if (windowFirstRow < 0) windowFirstRow = 0;
}

// Calls draw(code, x, y) for every cell of the window that lies on the screen.
template <typename DrawCell>
static void ForEachVisibleCell(DrawCell draw) {
    ComputeTileWindow();
    for (int row = windowFirstRow; row < windowFirstRow + 16 && row < mapHeight; row++) {
        float worldY = row * 32.0f + scrollY;
        if (!(worldY > -32.0f && worldY < 480.0f)) continue;
        int y = static_cast<int>(lroundf(worldY));
        for (int column = windowFirstColumn; column < windowFirstColumn + 21 && column < mapWidth; column++) {
            float worldX = column * 32.0f + scrollX;
            if (!(worldX > -32.0f && worldX < 640.0f)) continue;
            draw(tileMap[column][row][0], static_cast<int>(lroundf(worldX)), y);
        }
    }
}

static bool SwitchRunning(int index) {
    const int active[] = {switchAActive, switchBActive, switchCActive};
    return active[index] != 0;
}

static void DrawCountBlockCell(int x, int y, int srcX, int switchIndex) {
    DrawRectGraph(x, y, srcX, switchIndex * 32, 32, 32, textureHandles[TEX_COUNT_BLOCK], TRUE, FALSE);
}

// Pictures of the sheet drawn behind the player: plants, signs and the like.
static bool IsDecoration(int code) {
    return (code >= 177 && code <= 204) || (code >= 208 && code <= 213) || (code >= 224 && code <= 229);
}

// Cells drawn opaque in front as they are: hurt tiles, the sea floor and
// ground, pipes, item blocks, the emptied block, clouds and ledges, rock.
static bool IsPlainFrontCell(int code) {
    return (code >= 4 && code <= 7) || (code >= 12 && code <= 95) || code == TILE_EMPTIED_ITEM_BLOCK ||
           (code >= 119 && code <= 124) || (code >= 132 && code <= 163);
}

// The water's pictures, drawn half seen through: the surface that is only a
// picture, and the water the player swims in.
static bool IsWaterPicture(int code) { return code == 8 || IsWater(code); }

void DrawBackgroundTiles() {
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    ForEachVisibleCell([](int code, int x, int y) {
        if (code == TILE_ONE_WAY_BACK || IsDecoration(code)) {
            DrawGraph(x, y, tileGraph[code], TRUE);
        } else if (IsCountBlock(code) && !SwitchRunning(SwitchOfCountBlock(code))) {
            DrawCountBlockCell(x, y, 64, SwitchOfCountBlock(code));
        }
    });
}

// The partner picture a conveyor or toggle block shows while the toggle is on.
static int ToggledPicture(int code) { return (code % 2 == 0) ? code + 1 : code - 1; }

// What the front layer shows in a cell: a 32 x 32 part of a picture and the
// alpha it is blended at (255 opaque; 0 nothing).
struct FrontLook {
    int graph, srcX, srcY, alpha;
};

static FrontLook LookOfFrontCell(int code) {
    // Codes past the sheet's 240 cells show nothing and have no picture.
    const int tile = code < TILE_CELLS ? tileGraph[code] : 0;
    if (code == TILE_TOGGLE_OFF_SOLID) return {toggleSwitch == 0 ? tile : 0, 0, 0, 255};
    if (code == TILE_TOGGLE_ON_SOLID) return {toggleSwitch == 1 ? tile : 0, 0, 0, 255};
    if (IsConveyor(code) || IsToggleBlock(code))
        return {tileGraph[toggleSwitch == 1 ? ToggledPicture(code) : code], 0, 0, 255};
    if (IsPlainFrontCell(code)) return {tile, 0, 0, 255};
    if (IsSwitchFloor(code)) {
        const int index = SwitchOfFloor(code);
        return {textureHandles[TEX_COUNT_BLOCK], SwitchRunning(index) ? 32 : 0, index * 32, 255};
    }
    if (IsStarSwitch(code)) {
        if (starSwitchState != 0 && starSwitchState != 1) return {0, 0, 0, 0};
        return {textureHandles[TEX_STAR_SWITCH], starSwitchState * 32, 0, 255};
    }
    if (IsWaterPicture(code)) return {tile, 0, 0, 127};
    if (IsFadingA(code)) return {tile, 0, 0, blinkTimer};
    // 256 at blinkTimer 0: taken as fully opaque.
    if (IsFadingB(code)) return {tile, 0, 0, std::min(256 - blinkTimer, 255)};
    if (code == TILE_BREAKABLE) return {tile, 0, 0, 128};
    return {0, 0, 0, 0};
}

// The front layer goes through the platform's kept cells: a cell is copied
// again only when what it shows changes (a toggle, a switch, a fading tile,
// a broken or emptied block, a new cell scrolled in), and the whole layer is
// drawn in one call. Cells never overlap, so this draws every pixel as a
// draw per cell would.
void DrawMapTiles() {
    ComputeTileWindow();
    int columnX[KEPT_COLUMNS], rowY[KEPT_ROWS];
    constexpr int OFF_SCREEN = -1000;
    std::fill(std::begin(columnX), std::end(columnX), OFF_SCREEN);
    std::fill(std::begin(rowY), std::end(rowY), OFF_SCREEN);
    for (int row = windowFirstRow; row < windowFirstRow + 16 && row < mapHeight; row++) {
        float worldY = row * 32.0f + scrollY;
        if (worldY > -32.0f && worldY < 480.0f) rowY[row % KEPT_ROWS] = static_cast<int>(lroundf(worldY));
    }
    for (int column = windowFirstColumn; column < windowFirstColumn + 21 && column < mapWidth; column++) {
        float worldX = column * 32.0f + scrollX;
        if (worldX > -32.0f && worldX < 640.0f) columnX[column % KEPT_COLUMNS] = static_cast<int>(lroundf(worldX));
    }
    for (int row = windowFirstRow; row < windowFirstRow + 16 && row < mapHeight; row++) {
        if (rowY[row % KEPT_ROWS] == OFF_SCREEN) continue;
        for (int column = windowFirstColumn; column < windowFirstColumn + 21 && column < mapWidth; column++) {
            if (columnX[column % KEPT_COLUMNS] == OFF_SCREEN) continue;
            const FrontLook look = LookOfFrontCell(tileMap[column][row][0]);
            SetKeptCell(column % KEPT_COLUMNS, row % KEPT_ROWS, look.graph, look.srcX, look.srcY, look.alpha);
        }
    }
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
    DrawKeptCells(columnX, rowY);
}
