// Stage maps as text: a legend from characters to the codes of the three
// layers, the rows as drawn, and difficulty marks so that one source gives
// the easy, normal and hard maps of a stage. assets/maps/README.md describes
// the format.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/map_format.h"

// How a terrain item picks its tile from the cells around it. Two cells are
// of one piece when the terrain items they hold on that difficulty have the
// same shape and first code; past the map's sides and bottom the piece goes
// on, above its top it does not.
enum TileShape {
    SHAPE_PLAIN,    // "t34": always 34
    SHAPE_SURFACE,  // "t9^10": 9 on top of the piece, 10 under the top
    SHAPE_GROUND,   // "t24*": the ground family 24..31 (top, inner, top-left,
                    // top-right, left side, right side, underside, lone block)
    SHAPE_ROW,      // "t122-123-124": left end, middle, right end of a row
};

struct LegendItem {
    int layer = LAYER_TERRAIN;
    int code = 0;
    TileShape shape = SHAPE_PLAIN;
    int second = 0, third = 0;  // the other codes of a surface or a row
    int difficulties = 7;       // bit 0 easy, bit 1 normal, bit 2 hard
};

struct MapLegend {
    std::map<char, std::vector<LegendItem>> entries;
};

// Parses legend lines ("X  t24 o3@nh m73  ; comment") into legend; entries
// replace those of the same character already there. fileName and the line
// numbers go into the error message.
bool ParseLegend(const std::string& text, const std::string& fileName, MapLegend* legend, std::string* error);

struct MapSource {
    int stage = 0;   // 1..20, or MAP_STAGE_DEMO (-1)
    FmfMap maps[3];  // easy, normal, hard
};

bool CompileMapSource(const std::string& text, const std::string& fileName, const MapLegend& defaults,
                      MapSource* source, std::string* error);

bool ReadTextFile(const std::string& path, std::string* text, std::string* error);
