// What the picture generators share: the drawing parameters read from
// assets/art/, the Japanese font, and one drawing function per sheet.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gen/art_raster.h"

struct TileSpec {
    int code = 0;
    std::string picture;  // what the cell shows, e.g. "ground.top"
    std::string palette;  // which colour family, e.g. "grass"
};

struct FontFace;  // FreeType face, kept out of the sheets' sight

struct Art {
    std::map<std::string, Rgba> colours;
    std::map<std::string, std::string> texts;
    std::vector<TileSpec> tiles;
    std::shared_ptr<FontFace> font;
    // The first parameter a drawing asked for that the files do not have;
    // the sheet is then refused with its name.
    mutable std::string missing;

    Rgba C(const std::string& key) const;
    std::string T(const std::string& key) const;
};

// Reads palette.txt, texts.txt and tiles.txt from assetsDir/art and opens the
// font; false with a message naming the file (and line) at fault.
bool LoadArt(const std::string& assetsDir, Art* art, std::string* error);

// Text rendered with the Japanese font into a coverage mask.
struct TextMask {
    int width = 0, height = 0;
    std::vector<float> coverage;
    float At(int x, int y) const {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0 : coverage[static_cast<size_t>(y) * width + x];
    }
};

// margin: extra empty pixels kept around the ink (room for an outline).
TextMask RenderText(const Art& art, const std::string& utf8, int pixelSize, float bold, int margin);

struct TextStyle {
    int size = 24;
    float bold = 0;  // extra stroke weight in pixels
    Paint fill = Solid({1, 1, 1, 1});
    Rgba outline{0, 0, 0, 0};
    float outlineWidth = 0;
    Rgba shadow{0, 0, 0, 0};
    float shadowDx = 0, shadowDy = 0;
};

// Draws a line of text with its ink centred on (cx, cy).
void DrawText(Canvas& canvas, const Art& art, const std::string& utf8, float cx, float cy, const TextStyle& style);

// The sheets. Each returns its picture at the inventory's size.
Canvas DrawPlayerSheet(const Art& art);
Canvas DrawLoadingRunner(const Art& art);
Canvas DrawWaitSign(const Art& art);

Canvas DrawEnemy1(const Art& art);
Canvas DrawEnemy2(const Art& art);
Canvas DrawEnemy3(const Art& art);
Canvas DrawEnemy4(const Art& art);
Canvas DrawEnemy5(const Art& art);
Canvas DrawEnemy6(const Art& art);
Canvas DrawEnemy7(const Art& art);
Canvas DrawEnemy8(const Art& art);
Canvas DrawBoss1(const Art& art);
Canvas DrawBoss2(const Art& art);
Canvas DrawBoss3(const Art& art);
Canvas DrawBoss4(const Art& art);

Canvas DrawTileSheet(const Art& art);
Canvas DrawCountBlocks(const Art& art);
Canvas DrawStarSwitch(const Art& art);
Canvas DrawItems(const Art& art);
Canvas DrawStar(const Art& art);
Canvas DrawBlueStar(const Art& art);
Canvas DrawHeart(const Art& art);
Canvas DrawHeart2(const Art& art);
Canvas DrawLift(const Art& art, int width);
Canvas DrawHammer(const Art& art);
Canvas DrawBarrier(const Art& art);
Canvas DrawGauge(const Art& art, const std::string& name, int width, int height);
Canvas DrawGoalFlag(const Art& art);

Canvas DrawBackground(const Art& art, int index);
Canvas DrawWind(const Art& art);
Canvas DrawStageClear(const Art& art);
Canvas DrawAllStageClear(const Art& art);
Canvas DrawGameOver(const Art& art);
Canvas DrawPause(const Art& art);
Canvas DrawGameTitle(const Art& art);

// Draws one cell of a sheet on its own scratch picture (origin at the cell's
// top-left corner) so that nothing spills into the neighbouring cells.
void DrawClipped(Canvas& sheet, int x, int y, int w, int h, const std::function<void(Canvas&)>& draw);

// Shared figure pieces used by more than one sheet.
struct PlayerPose {
    float phase = 0;  // walk cycle 0..1
    int outfit = 0;   // 0 plain, 1 fire power, 2 air item
    bool facingLeft = true;
    float scale = 1;
    bool cheer = false;  // both arms raised
};
void DrawPlayerFigure(Canvas& canvas, const Art& art, float x, float y, const PlayerPose& pose);
// A five-pointed star pickup look, centred.
void DrawStarShape(Canvas& canvas, const Art& art, float cx, float cy, float r, Rgba body, Rgba shine);
