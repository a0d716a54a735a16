// The tile sheet and the sheets that stand in for some of its cells (switch
// floors, count blocks, the star switch). Each cell is drawn from its line in
// assets/art/tiles.txt; neighbouring cells of one family tile seamlessly.
#include <cmath>
#include <cstdint>
#include <functional>

#include "gen/art.h"
#include "gen/art_icons.h"

namespace {

// Paints pictures made of 32-pixel cells from vector shapes. DrawTileSheet hands each TileSpec to
// DrawCell, which turns the code into a position and the picture name into a call of one painter;
// the other two public functions lay out fixed rows of switches and blocks themselves. A painter
// gets the cell's top left corner, looks its colours up by name in Art and works from back to
// front, so the order of its fills matters. Shapes that continue into a neighbour are drawn past
// the cell and cut off at its border. Painters that write letters or numbers go through DrawText
// and need the font opened beforehand.
constexpr float PI = 3.14159265f;
// Ground insets its fill by this much, which leaves that width of the ink body showing as the
// outline.
constexpr float TILE_LINE = 1.5f;

// Hashes the seed with shifts and odd multipliers and keeps no state, so a given seed yields the
// same number on every run and the sheets come out identical each time.
float Rand(uint32_t seed) {
    seed ^= seed >> 16;
    seed *= 0x7feb352dU;
    seed ^= seed >> 15;
    seed *= 0x846ca68bU;
    seed ^= seed >> 16;
    // The low 24 bits over 2^24 fit a float exactly, so the result lies in [0, 1) and cannot round
    // up to 1.
    return (seed & 0xffffff) / 16777216.0f;
}

// Doubles as the clip for shapes that overrun their cell on purpose.
Shape CellRect(float x, float y) { return Rect(x, y, x + 32, y + 32); }

// True marks a side that is exposed and gets a line. DrawCell fills this by position, so the order
// of the fields counts.
struct Edges {
    bool top, left, right, bottom;
};

// The block outline of a cell whose exposed edges are drawn and whose other
// edges continue into the neighbours (so they get no line and no rounding).
Shape EdgeShape(float x, float y, Edges e, float radius) {
    // A hidden side is pushed out by 10, more than the radius of 6 that Ground passes, so the
    // rounded corner falls outside the cell and is clipped away. With x = 64 and no left edge the
    // shape starts at 54.
    float x0 = e.left ? x : x - 10, x1 = e.right ? x + 32 : x + 42;
    float y0 = e.top ? y : y - 10, y1 = e.bottom ? y + 32 : y + 42;
    return Intersect(RoundRect(x0, y0, x1, y1, radius), CellRect(x, y));
}

// Scatters count ellipses below the given top offset. The tile code feeds the seed, so cells of
// one family get different patterns that stay put from run to run.
void Specks(Canvas& c, float x, float y, int code, int count, Rgba colour, float top) {
    for (int i = 0; i < count; ++i) {
        // Each speck uses s, s + 1 and s + 2; the step of 131 keeps those seeds apart from the
        // next speck's.
        uint32_t s = static_cast<uint32_t>(code * 977 + i * 131);
        // Centres stay within 5 to 27 across and top + 3 to 27 down: top 10 gives 13 to 27. The
        // widest speck reaches 3.5 to either side, so it keeps inside the cell.
        float sx = x + 5 + Rand(s) * 22, sy = y + top + 3 + Rand(s + 1) * (27 - top - 3);
        float r = 1.1f + Rand(s + 2) * 1.4f;
        Fill(c, Ellipse(sx, sy, r * 1.4f, r), colour);
    }
}

void Ground(Canvas& c, const Art& art, float x, float y, int code, const std::string& fam, Edges e) {
    Rgba ink = art.C("outline");
    Rgba soil = art.C(fam + ".soil"), soilDark = art.C(fam + ".soil.dark");
    Shape body = EdgeShape(x, y, e, 6);
    Shape inner = Grow(body, -TILE_LINE);
    Fill(c, body, ink);
    bool stone = fam == "tower" || fam == "space" || fam == "cave";
    Fill(c, inner, Linear(0, y, soil, 0, y + 32, Mix(soil, soilDark, 0.35f)));
    if (stone) {
        // Dressed stone or hull plates: seams on a 16-pixel grid, staggered by row.
        Rgba seam = WithAlpha(soilDark, 0.9f);
        for (int row = 0; row < 2; ++row) {
            float sy = y + row * 16;
            if (row == 1 || !e.top) Fill(c, Intersect(Rect(x, sy - 0.6f, x + 32, sy + 0.6f), inner), seam);
            float sx = x + (row ? 0 : 16);
            Fill(c, Intersect(Rect(sx - 0.6f, sy, sx + 0.6f, sy + 16), inner), seam);
            Fill(c, Intersect(Rect(x + 1, sy + 1.2f, x + 32, sy + 2.6f), inner), WithAlpha(Shade(soil, 1.2f), 0.7f));
        }
        if (fam == "space")
            for (float rx : {4.0f, 28.0f})
                for (float ry : {4.0f, 20.0f})
                    Outlined(c, Circle(x + rx, y + ry, 1.3f), Shade(soil, 1.3f), soilDark, 0.8f);
    } else {
        Specks(c, x, y, code, 4, art.C(fam + ".speck"), e.top ? 10 : 0);
    }
    if (e.top) {
        Rgba surface = art.C(fam + ".surface"), surfaceDark = art.C(fam + ".surface.dark");
        // A wavy surface layer; the wave period divides the cell so tops join up.
        auto edge = [&](float px) { return y + 9 + 1.6f * std::sin((px - x) * 2 * PI / 16); };
        Shape layer =
            Intersect(inner, Shape{[=](float px, float py) { return py - edge(px); }, {x, y, x + 32, y + 14}});
        Shape under =
            Intersect(inner, Shape{[=](float px, float py) { return py - edge(px) - 2; }, {x, y, x + 32, y + 16}});
        Fill(c, under, surfaceDark);
        Fill(c, layer, Linear(0, y, Shade(surface, 1.15f), 0, y + 10, surface));
        if (!stone && fam != "volcano")
            for (int i = 0; i < 3; ++i) {
                float bx = x + 6 + i * 10 + Rand(code * 7 + i) * 3;
                Fill(c, Intersect(Line(bx, y + 4, bx + 1.5f, y + 7, 1.1f), inner),
                     WithAlpha(Shade(surface, 1.35f), 0.9f));
            }
        if (fam == "volcano")
            for (int i = 0; i < 2; ++i) {
                float bx = x + 8 + i * 14;
                Fill(c, Intersect(Polyline({{bx, y + 12}, {bx + 3, y + 18}, {bx + 1, y + 24}}, 1.4f), inner),
                     art.C("volcano.glow"));
            }
    } else if (fam == "volcano" && (code % 3) == 0) {
        Fill(c, Intersect(Polyline({{x + 10, y + 6}, {x + 14, y + 14}, {x + 12, y + 22}}, 1.3f), inner),
             art.C("volcano.glow"));
    }
}

// Covers the cell with mortar and lays two courses of bricks over it, the mortar showing through
// the gaps. Both colours come from the family name.
void Brick(Canvas& c, const Art& art, float x, float y, const std::string& fam) {
    Rgba mortar = art.C("brick." + fam + ".mortar"), face = art.C("brick." + fam);
    Fill(c, CellRect(x, y), mortar);
    for (int row = 0; row < 2; ++row)
        for (int k = -1; k < 2; ++k) {
            // The lower course is shifted by 8. Its brick for k = -1 spans -7 to 7.5 and the one
            // for k = 1 spans 25 to 39.5; clipped, they are the two halves of one brick across the
            // border, since 25 - 32 is -7.
            float bx = x + k * 16 + (row ? 8 : 0) + 1, by = y + row * 16 + 1;
            Shape b = Intersect(RoundRect(bx, by, bx + 14.5f, by + 14, 1.5f), CellRect(x, y));
            Fill(c, b, Linear(0, by, Shade(face, 1.12f), 0, by + 14, Shade(face, 0.85f)));
            Fill(c, Intersect(Rect(bx + 1, by + 1, bx + 13.5f, by + 2.5f), b), WithAlpha(Shade(face, 1.35f), 0.8f));
        }
}

void Block(Canvas& c, const Art& art, float x, float y, const std::string& fam) {
    Rgba ink = art.C("outline"), face = art.C("block." + fam);
    Shape b = RoundRect(x + 0.5f, y + 0.5f, x + 31.5f, y + 31.5f, 3);
    Fill(c, b, ink);
    Fill(c, Grow(b, -1.5f), Shade(face, 0.7f));
    Fill(c, RoundRect(x + 2, y + 2, x + 28, y + 28, 2), Shade(face, 1.3f));
    Fill(c, RoundRect(x + 4, y + 4, x + 28.5f, y + 28.5f, 2), Linear(x, y, Shade(face, 1.05f), x + 32, y + 32, face));
    if (fam == "metal" || fam == "dark")
        for (float rx : {7.0f, 25.0f})
            for (float ry : {7.0f, 25.0f})
                Outlined(c, Circle(x + rx, y + ry, 1.6f), Shade(face, 1.3f), Shade(face, 0.6f), 0.8f);
    if (fam == "gold") {
        Fill(c, Star(x + 11, y + 11, 4, 1.3f, 4), WithAlpha(Hex(0xffffff), 0.9f));
        Fill(c, Line(x + 18, y + 25, x + 25, y + 18, 1.5f), WithAlpha(Hex(0xffffff), 0.6f));
    }
    if (fam == "ice" || fam == "glass") {
        Fill(c, Line(x + 8, y + 14, x + 14, y + 8, 2), WithAlpha(Hex(0xffffff), 0.8f));
        Fill(c, Line(x + 9, y + 20, x + 20, y + 9, 1.2f), WithAlpha(Hex(0xffffff), 0.6f));
    }
    if (fam == "stone") Fill(c, Polyline({{x + 20, y + 6}, {x + 23, y + 12}, {x + 21, y + 15}}, 1), Shade(face, 0.7f));
}

void Crate(Canvas& c, const Art& art, float x, float y) {
    Rgba ink = art.C("outline"), wood = art.C("crate"), dark = Shade(wood, 0.7f);
    Outlined(c, RoundRect(x + 1.5f, y + 1.5f, x + 30.5f, y + 30.5f, 2), wood, ink, 1.5f);
    Stroke(c, RoundRect(x + 5, y + 5, x + 27, y + 27, 1), dark, 1.6f);
    Fill(c, Intersect(Line(x + 5, y + 27, x + 27, y + 5, 3.5f), Rect(x + 5, y + 5, x + 27, y + 27)), dark);
    Fill(c, Intersect(Line(x + 5, y + 27, x + 27, y + 5, 1.5f), Rect(x + 5, y + 5, x + 27, y + 27)),
         Shade(wood, 1.15f));
}

void Planks(Canvas& c, const Art& art, float x, float y) {
    Rgba wood = art.C("crate"), dark = Shade(wood, 0.65f);
    Fill(c, CellRect(x, y), dark);
    for (int i = 0; i < 4; ++i) {
        float py = y + i * 8;
        Fill(c, Rect(x, py + 0.8f, x + 32, py + 7.2f), Linear(0, py, Shade(wood, 1.1f), 0, py + 8, Shade(wood, 0.9f)));
        // Joints alternate between 24 on even boards and 8 on odd ones, so no two adjacent boards
        // break at the same place.
        float nx = x + ((i % 2) ? 8 : 24);
        Fill(c, Rect(nx - 0.6f, py + 0.8f, nx + 0.6f, py + 7.2f), dark);
    }
}

void Pillar(Canvas& c, const Art& art, float x, float y, int part) {
    Rgba ink = art.C("outline"), stone = art.C("pillar");
    Paint shade = Linear(x + 5, 0, Shade(stone, 1.2f), x + 27, 0, Shade(stone, 0.75f));
    Shape shaft = Rect(x + 7, y - 2, x + 25, y + 34);
    Outlined(c, Intersect(shaft, CellRect(x, y)), shade, ink, 1.5f);
    for (float fx : {13.0f, 19.0f})
        Fill(c, Intersect(Line(x + fx, y, x + fx, y + 32, 1.2f), CellRect(x, y)), Shade(stone, 0.7f));
    if (part == 0) Outlined(c, RoundRect(x + 2, y + 2, x + 30, y + 12, 2), shade, ink, 1.5f);
    if (part == 2) Outlined(c, RoundRect(x + 2, y + 20, x + 30, y + 30, 2), shade, ink, 1.5f);
}

// A pipe drawn on a 64 x 64 scratch picture, of which the cell takes one
// quarter. what is "pipe.<form>.<half>", e.g. "pipe.mouth.left.upper".
void Pipe(Canvas& c, const Art& art, float x, float y, const std::string& what) {
    Rgba ink = art.C("outline"), pipe = art.C("pipe"), light = art.C("pipe.light"), dark = art.C("pipe.dark");
    std::vector<std::string> part;
    for (size_t at = 5; at <= what.size();) {
        size_t dot = what.find('.', at);
        if (dot == std::string::npos) dot = what.size();
        part.push_back(what.substr(at, dot - at));
        at = dot + 1;
    }
    std::string form = part[0], half = part.back();
    std::string dir = form == "mouth" ? part[1] : form == "band" ? part[1] : form;
    bool vertical = dir == "up" || dir == "down" || dir == "vertical" || form == "box";
    Canvas s = MakeCanvas(64, 64);
    // Everything is drawn as a vertical pipe and turned for the horizontal ones.
    Paint body = [=](float px, float) {
        float t = (px - 3) / 58;
        if (t < 0.22f) return Mix(pipe, light, t / 0.22f);
        if (t < 0.35f) return light;
        return Mix(light, dark, std::min(1.0f, (t - 0.35f) / 0.65f));
    };
    auto band = [&](float y0, float y1) {
        Outlined(s, RoundRect(1, y0, 63, y1, 3), body, ink, 1.6f);
        Fill(s, Rect(4, y0 + 2, 60, y0 + 3.5f), WithAlpha(Shade(light, 1.3f), 0.7f));
    };
    if (form == "box") {
        Outlined(s, RoundRect(1.5f, 1.5f, 62.5f, 62.5f, 8), body, ink, 1.6f);
        Stroke(s, RoundRect(7, 7, 57, 57, 5), WithAlpha(dark, 0.8f), 1.5f);
        for (float rx : {10.0f, 54.0f})
            for (float ry : {10.0f, 54.0f}) Outlined(s, Circle(rx, ry, 2), light, ink, 1);
    } else {
        Outlined(s, Rect(4, -4, 60, 68), body, ink, 1.6f);
        if (form == "mouth") {
            // The rim, with the dark opening at the pipe's end.
            bool atStart = dir == "up" || dir == "left";
            if (atStart) {
                band(1, 18);
                Fill(s, Ellipse(32, 3.5f, 25, 2.6f), WithAlpha(Hex(0x000000), 0.5f));
            } else {
                band(46, 63);
                Fill(s, Ellipse(32, 60.5f, 25, 2.6f), WithAlpha(Hex(0x000000), 0.5f));
            }
        }
        if (form == "band") band(9, 23);
    }
    bool second = half == "right" || half == "lower" || half == "bottomright";
    int qx = 0, qy = 0;
    if (form == "box") {
        qx = (half == "topright" || half == "bottomright") ? 32 : 0;
        qy = (half == "bottomleft" || half == "bottomright") ? 32 : 0;
    } else {
        qx = second ? 32 : 0;
        qy = (dir == "down" || dir == "right") ? 32 : 0;
    }
    if (!vertical) {
        // Turn the scratch picture a quarter: its top becomes the left side.
        Canvas t = MakeCanvas(64, 64);
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i) t.At(i, j) = s.At(j, i);
        s = t;
        std::swap(qx, qy);
    }
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i)
            BlendPixel(c, static_cast<int>(x) + i, static_cast<int>(y) + j, s.At(qx + i, qy + j), 1);
}

// kind names both the face colour and the icon, so a new kind needs an itemblock colour as well as
// an icon that DrawItemIcon can draw. The icon goes on last, over frame and studs.
void ItemBlock(Canvas& c, const Art& art, float x, float y, const std::string& kind) {
    Rgba ink = art.C("outline"), face = art.C("itemblock." + kind);
    Shape b = RoundRect(x + 1, y + 1, x + 31, y + 31, 5);
    Outlined(c, b, Linear(x, y, Shade(face, 1.25f), x + 32, y + 32, Shade(face, 0.85f)), ink, 1);
    Stroke(c, RoundRect(x + 4, y + 4, x + 28, y + 28, 3), WithAlpha(Hex(0xffffff), 0.45f), 1.2f);
    for (float rx : {5.5f, 26.5f})
        for (float ry : {5.5f, 26.5f}) Fill(c, Circle(x + rx, y + ry, 1.2f), Shade(face, 0.6f));
    DrawItemIcon(c, art, kind, x + 16, y + 16, 11);
}

void Conveyor(Canvas& c, const Art& art, float x, float y, bool left, int speed) {
    Rgba ink = art.C("outline"), belt = art.C("conveyor"), roller = art.C("conveyor.roller");
    Rgba arrow = art.C("conveyor.arrow" + std::to_string(speed));
    Fill(c, Rect(x, y + 1, x + 32, y + 31), ink);
    Fill(c, Rect(x, y + 2.5f, x + 32, y + 29.5f), belt);
    for (int i = 0; i < 4; ++i) Fill(c, Rect(x + i * 8 + 1, y + 2.5f, x + i * 8 + 4, y + 5.5f), Shade(belt, 0.7f));
    for (int i = 0; i < 4; ++i) Fill(c, Rect(x + i * 8 + 5, y + 26.5f, x + i * 8 + 8, y + 29.5f), Shade(belt, 0.7f));
    Fill(c, Rect(x, y + 8, x + 32, y + 24), Shade(belt, 0.75f));
    for (float rx : {8.0f, 24.0f}) Outlined(c, Circle(x + rx, y + 16, 5.5f), roller, ink, 1);
    float gap = 7;
    float start = 16 - (speed - 1) * gap / 2;
    for (int k = 0; k < speed; ++k) {
        float ax = x + start + k * gap, dir = left ? -1 : 1;
        Shape chevron = Polygon({{ax + dir * 4, y + 16},
                                 {ax - dir * 2, y + 10},
                                 {ax - dir * 2, y + 13},
                                 {ax + dir * 1, y + 16},
                                 {ax - dir * 2, y + 19},
                                 {ax - dir * 2, y + 22}});
        Outlined(c, chevron, arrow, ink, 1);
    }
}

void Toggle(Canvas& c, const Art& art, float x, float y, const std::string& which, bool block) {
    Rgba ink = art.C("outline"), face = art.C("toggle." + which);
    Shape b = RoundRect(x + 1, y + 1, x + 31, y + 31, 4);
    Outlined(c, b, Linear(x, y, Shade(face, 1.2f), x + 32, y + 32, Shade(face, 0.8f)), ink, 1);
    if (block) {
        // Two arrows chasing each other: bump it to swap.
        Rgba w = Hex(0xffffff);
        Outlined(c, Polyline({{x + 9, y + 13}, {x + 22, y + 13}}, 2.2f), w, ink, 1);
        Outlined(c, Polygon({{x + 21, y + 8.5f}, {x + 26, y + 13}, {x + 21, y + 17.5f}}), w, ink, 1);
        Outlined(c, Polyline({{x + 23, y + 21}, {x + 10, y + 21}}, 2.2f), w, ink, 1);
        Outlined(c, Polygon({{x + 11, y + 16.5f}, {x + 6, y + 21}, {x + 11, y + 25.5f}}), w, ink, 1);
    } else {
        Stroke(c, RoundRect(x + 5, y + 5, x + 27, y + 27, 2), WithAlpha(Hex(0xffffff), 0.55f), 1.5f);
        if (which == "a") Outlined(c, Circle(x + 16, y + 16, 5), Shade(face, 1.35f), ink, 1);
        else
            Outlined(c, Polygon({{x + 16, y + 10}, {x + 22, y + 16}, {x + 16, y + 22}, {x + 10, y + 16}}),
                     Shade(face, 1.35f), ink, 1);
    }
}

void UsedBlock(Canvas& c, const Art& art, float x, float y) {
    Rgba ink = art.C("outline"), face = art.C("usedblock");
    Outlined(c, RoundRect(x + 1, y + 1, x + 31, y + 31, 4),
             Linear(x, y, Shade(face, 1.1f), x + 32, y + 32, Shade(face, 0.9f)), ink, 1);
    for (float rx : {6.0f, 26.0f})
        for (float ry : {6.0f, 26.0f})
            Outlined(c, Circle(x + rx, y + ry, 1.6f), Shade(face, 1.2f), Shade(face, 0.6f), 0.8f);
}

void StarBlock(Canvas& c, const Art& art, float x, float y) {
    Rgba ink = art.C("outline"), face = art.C("starblock");
    Outlined(c, RoundRect(x + 1, y + 1, x + 31, y + 31, 5),
             Linear(x, y, Shade(face, 1.3f), x + 32, y + 32, Shade(face, 0.85f)), ink, 1);
    Stroke(c, RoundRect(x + 4, y + 4, x + 28, y + 28, 3), WithAlpha(Hex(0xffffff), 0.4f), 1.2f);
    DrawStarShape(c, art, x + 16, y + 16.5f, 10, art.C("star"), art.C("star.shine"));
}

void Bridge(Canvas& c, const Art& art, float x, float y) {
    Rgba ink = art.C("outline"), wood = art.C("bridge");
    // The posts come first because the deck, which reaches down to 11, has to cover their upper
    // ends at 10.
    for (float px : {7.0f, 25.0f}) Outlined(c, Line(x + px, y + 10, x + px, y + 20, 2.2f), Shade(wood, 0.7f), ink, 1);
    Fill(c, Rect(x, y + 0.5f, x + 32, y + 11), ink);
    // Ink and wood both span the full width, so lines appear along the top and bottom and none at
    // the sides, where the next plank cell joins.
    Fill(c, Rect(x, y + 1.8f, x + 32, y + 9.7f), Linear(0, y, Shade(wood, 1.15f), 0, y + 10, Shade(wood, 0.9f)));
    for (float px : {10.5f, 21.5f}) Fill(c, Rect(x + px - 0.6f, y + 1.8f, x + px + 0.6f, y + 9.7f), Shade(wood, 0.65f));
    Fill(c, Rect(x, y + 2.5f, x + 32, y + 3.6f), WithAlpha(Shade(wood, 1.4f), 0.7f));
}

// part is 0 for the left end, 1 for the middle and 2 for the right end; the slab takes up the top
// 13 pixels of the cell.
void Ledge(Canvas& c, const Art& art, float x, float y, int part) {
    Rgba ink = art.C("outline"), stone = art.C("ledge");
    // A side that continues is extended 8 pixels past the cell, more than the corner radius of 5,
    // so clipping leaves it straight. At x = 32 the left end spans 33 to 72 and is cut at 64.
    float x0 = part == 0 ? x + 1 : x - 8, x1 = part == 2 ? x + 31 : x + 40;
    Shape slab = Intersect(RoundRect(x0, y + 0.5f, x1, y + 13, 5), CellRect(x, y));
    Fill(c, slab, ink);
    Fill(c, Grow(slab, -1.5f), Linear(0, y, Shade(stone, 1.2f), 0, y + 13, Shade(stone, 0.8f)));
    Fill(c, Intersect(Rect(x, y + 3, x + 32, y + 4.2f), Grow(slab, -3)), WithAlpha(Hex(0xffffff), 0.5f));
    if (part != 1) {
        // Brackets hang under the two ends, at mirrored places 10 and 22, and overlap the slab's
        // lower edge by a pixel.
        float cx = part == 0 ? x + 10 : x + 22;
        Outlined(c, Polygon({{cx - 5, y + 12}, {cx + 5, y + 12}, {cx, y + 22}}), Shade(stone, 0.85f), ink, 1.2f);
    }
}

void Fading(Canvas& c, const Art& art, float x, float y, int part, const std::string& which) {
    Rgba ink = art.C("outline"), face = art.C("fade." + which);
    float x0 = part == 0 ? x + 1 : x - 8, x1 = part == 2 ? x + 31 : x + 40;
    Shape slab = Intersect(RoundRect(x0, y + 1, x1, y + 31, 6), CellRect(x, y));
    Fill(c, slab, ink);
    Fill(c, Grow(slab, -1.5f), Radial(x + 16, y + 12, 26, Shade(face, 1.4f), face));
    // A diamond lattice shows these are crystal and can fade.
    for (int k = -1; k < 3; ++k) {
        Fill(c, Intersect(Line(x + k * 16, y + 32, x + k * 16 + 32, y, 1.2f), Grow(slab, -3)),
             WithAlpha(Shade(face, 0.7f), 0.8f));
        Fill(c, Intersect(Line(x + k * 16, y, x + k * 16 + 32, y + 32, 1.2f), Grow(slab, -3)),
             WithAlpha(Shade(face, 0.7f), 0.8f));
    }
    Fill(c, Intersect(Rect(x, y + 3.5f, x + 32, y + 5), Grow(slab, -3)), WithAlpha(Hex(0xffffff), 0.7f));
}

void GlassBlock(Canvas& c, const Art& art, float x, float y) {
    Rgba ink = art.C("outline"), face = art.C("glass");
    Outlined(c, RoundRect(x + 1, y + 1, x + 31, y + 31, 3), Linear(x, y, Shade(face, 1.3f), x + 32, y + 32, face), ink,
             1.2f);
    Rgba crack = Shade(face, 0.55f);
    Fill(c, Polyline({{x + 4, y + 9}, {x + 12, y + 14}, {x + 16, y + 11}, {x + 22, y + 19}, {x + 28, y + 17}}, 1.2f),
         crack);
    Fill(c, Polyline({{x + 12, y + 14}, {x + 11, y + 22}, {x + 16, y + 28}}, 1.1f), crack);
    Fill(c, Polyline({{x + 22, y + 19}, {x + 21, y + 26}}, 1.0f), crack);
    Fill(c, Line(x + 6, y + 5, x + 10, y + 5, 1.4f), WithAlpha(Hex(0xffffff), 0.9f));
}

void Liquid(Canvas& c, const Art& art, float x, float y, int kind, const std::string& fam) {
    Rgba top = art.C(fam + ".top"), deep = art.C(fam + ".deep"), foam = art.C(fam + ".foam");
    if (kind == 0) {
        auto crest = [=](float px) { return y + 5 + 1.8f * std::sin((px - x) * 2 * PI / 16); };
        Fill(c,
             Intersect(Shape{[=](float px, float py) { return -(py - crest(px)); }, {x, y, x + 32, y + 32}},
                       CellRect(x, y)),
             Linear(0, y + 3, top, 0, y + 32, deep));
        Fill(c,
             Intersect(Shape{[=](float px, float py) { return std::fabs(py - crest(px) - 0.8f) - 1.1f; },
                             {x, y, x + 32, y + 12}},
                       CellRect(x, y)),
             foam);
        Fill(c, Line(x + 6, y + 12, x + 11, y + 12, 1.3f), WithAlpha(foam, 0.6f));
        Fill(c, Line(x + 20, y + 16, x + 26, y + 16, 1.3f), WithAlpha(foam, 0.6f));
    } else {
        Fill(c, CellRect(x, y), Linear(0, y, Mix(top, deep, 0.8f), 0, y + 32, deep));
        if (kind == 2) {
            for (auto [bx, by, r] :
                 std::vector<std::tuple<float, float, float>>{{9, 22, 3}, {20, 10, 2.2f}, {24, 24, 1.6f}}) {
                Stroke(c, Circle(x + bx, y + by, r), WithAlpha(foam, 0.85f), 1.1f);
                Fill(c, Circle(x + bx - r * 0.35f, y + by - r * 0.35f, r * 0.3f), WithAlpha(foam, 0.9f));
            }
        } else {
            Fill(c, Line(x + 5, y + 9, x + 10, y + 9, 1.2f), WithAlpha(foam, 0.35f));
            Fill(c, Line(x + 18, y + 22, x + 25, y + 22, 1.2f), WithAlpha(foam, 0.35f));
        }
    }
}

// Spikes pointing in a direction (dx, dy) from a base plate on the opposite side.
void Spikes(Canvas& c, const Art& art, float x, float y, const std::string& what, const std::string& fam) {
    Rgba ink = art.C("outline");
    if (what == "spikes.thorns") {
        Rgba vine = art.C("thorns"), thorn = art.C("thorns.tip");
        Outlined(c, Polyline({{x, y + 26}, {x + 8, y + 20}, {x + 16, y + 26}, {x + 24, y + 20}, {x + 32, y + 26}}, 4),
                 vine, ink, 1.2f);
        for (float tx : {4.0f, 12.0f, 20.0f, 28.0f})
            Outlined(c, Polygon({{x + tx - 3, y + 22}, {x + tx, y + 9}, {x + tx + 3, y + 22}}), thorn, ink, 1.2f);
        Fill(c, Rect(x, y + 28, x + 32, y + 32), Shade(vine, 0.8f));
        return;
    }
    bool crystal = what == "spikes.crystal";
    Rgba metal = crystal ? art.C("crystal") : art.C("spike." + fam);
    int dir = what == "spikes.up" || crystal ? 0 : what == "spikes.down" ? 1 : what == "spikes.left" ? 2 : 3;
    // Build pointing up, then turn the points.
    auto P = [&](float u, float v) -> std::pair<float, float> {
        switch (dir) {
        case 0: return {x + u, y + v};
        case 1: return {x + u, y + 32 - v};
        case 2: return {x + v, y + u};
        default: return {x + 32 - v, y + u};
        }
    };
    auto pts = [&](std::vector<std::pair<float, float>> uv) {
        for (auto& p : uv) p = P(p.first, p.second);
        return Polygon(uv);
    };
    int n = crystal ? 3 : 4;
    float w = 32.0f / n;
    for (int i = 0; i < n; ++i) {
        float u0 = i * w, tip = crystal ? (i == 1 ? 4 : 11) : 6;
        Shape spike = pts({{u0 + 0.8f, 27}, {u0 + w / 2, tip}, {u0 + w - 0.8f, 27}});
        Outlined(c, spike,
                 Linear(P(u0, 0).first, P(u0, 0).second, Shade(metal, 1.3f), P(u0 + w, 0).first, P(u0 + w, 0).second,
                        Shade(metal, 0.8f)),
                 ink, 1.2f);
    }
    Outlined(c, pts({{0.8f, 25}, {31.2f, 25}, {31.2f, 31.2f}, {0.8f, 31.2f}}), Shade(metal, 0.75f), ink, 1.2f);
}

// Joins three circles and a rectangle before filling, so the ink follows the outside of the whole
// bush and not each part.
void FrontThicket(Canvas& c, const Art& art, float x, float y) {
    Rgba ink = art.C("outline"), leaf = art.C("thicket");
    std::vector<Shape> parts = {Circle(x + 8, y + 20, 9), Circle(x + 20, y + 14, 10), Circle(x + 26, y + 23, 8),
                                Rect(x + 1, y + 22, x + 31, y + 32)};
    Shape bush = Intersect(Union(parts), CellRect(x, y));
    Fill(c, bush, ink);
    Fill(c, Grow(bush, -1.5f), Linear(0, y + 4, Shade(leaf, 1.2f), 0, y + 32, Shade(leaf, 0.75f)));
    // Small light ellipses stand for leaves; their positions are fixed, which makes all thicket
    // cells alike.
    for (auto [lx, ly] : std::vector<std::pair<float, float>>{{9, 17}, {19, 11}, {25, 20}, {14, 26}})
        Fill(c, Ellipse(x + lx, y + ly, 2.5f, 1.4f), WithAlpha(Shade(leaf, 1.4f), 0.8f));
}

void FrontFence(Canvas& c, const Art& art, float x, float y) {
    Rgba ink = art.C("outline"), iron = art.C("fence.iron");
    Outlined(c, Rect(x - 2, y + 8, x + 34, y + 11), iron, ink, 1);
    Outlined(c, Rect(x - 2, y + 24, x + 34, y + 27), iron, ink, 1);
    for (float px : {6.0f, 16.0f, 26.0f}) {
        // The bars are drawn after the rails and pass in front of them, and each then gets a
        // pointed tip over its upper end.
        Outlined(c, Rect(x + px - 1.5f, y + 5, x + px + 1.5f, y + 32), iron, ink, 1);
        Outlined(c, Polygon({{x + px - 3.5f, y + 6}, {x + px, y + 0.5f}, {x + px + 3.5f, y + 6}}), iron, ink, 1);
    }
    // Part of a cobweb: a circle of radius 12 around (x, y + 4), which the box cuts down to the
    // arc in the upper left. The thread drawn next starts at that centre and, being about 15.6
    // long, crosses the arc.
    Stroke(c, Shape{[=](float px, float py) { return std::hypot(px - x, py - y - 4) - 12; }, {x, y, x + 16, y + 16}},
           WithAlpha(art.C("fence.web"), 0.7f), 0.8f);
    Fill(c, Line(x, y + 4, x + 11, y + 15, 0.7f), WithAlpha(art.C("fence.web"), 0.7f));
}

// part is 0 for a top cell, 1 for the inside and 2 for a cloud standing alone, which differs from
// the numbering of Ledge and Fading.
void Cloud(Canvas& c, const Art& art, float x, float y, int part) {
    Rgba ink = art.C("outline"), cloud = art.C("cloudblock");
    std::vector<Shape> puffs;
    if (part == 0 || part == 2) {  // top or single: a bumpy top edge
        // Circles of radius 7.5 at 5, 16 and 27 overlap and rise to 2.5 pixels below the cell's
        // top, above the body that starts at 8.
        for (int i = 0; i < 3; ++i) puffs.push_back(Circle(x + 5 + i * 11, y + 10, 7.5f));
        // A top cell runs 10 pixels out at the sides and bottom, further than its radius of 8, and
        // is clipped flat there; a single one keeps its own rounded sides.
        float x0 = part == 2 ? x + 1 : x - 10, x1 = part == 2 ? x + 31 : x + 42;
        puffs.push_back(RoundRect(x0, y + 8, x1, part == 2 ? y + 30 : y + 42, 8));
    } else {
        // Overruns on all four sides, so no bump or rounding appears inside the cloud.
        puffs.push_back(Rect(x - 10, y - 10, x + 42, y + 42));
    }
    Shape body = Intersect(Union(puffs), CellRect(x, y));
    Fill(c, body, ink);
    Fill(c, Grow(body, -1.5f), Linear(0, y, Hex(0xffffff), 0, y + 32, cloud));
    if (part != 1) Fill(c, Ellipse(x + 10, y + 8, 3, 1.5f), WithAlpha(Hex(0xffffff), 0.9f));
}

// ---- back-layer decorations -------------------------------------------------

void SignPost(Canvas& c, const Art& art, float x, float y, Shape board) {
    Rgba ink = art.C("outline"), wood = art.C("sign.wood");
    // The post reaches up to 16 and the board is laid over that end. Callers give the board's
    // shape and add the arrow or number afterwards.
    Outlined(c, Rect(x + 14, y + 16, x + 18, y + 32), Shade(wood, 0.75f), ink, 1.2f);
    Outlined(c, board, Linear(0, y, Shade(wood, 1.1f), 0, y + 20, wood), ink, 1.3f);
}

void Deco(Canvas& c, const Art& art, float x, float y, const std::string& what, const std::string& arg) {
    Rgba ink = art.C("outline");
    float lw = 1.2f;
    if (what == "deco.flower") {
        Rgba petal = art.C("flower." + arg), stem = art.C("plant");
        Outlined(c, Polyline({{x + 16, y + 31}, {x + 16, y + 16}}, 2), stem, ink, 1);
        Outlined(c, Ellipse(x + 11, y + 25, 4, 2), stem, ink, 1);
        for (int k = 0; k < 5; ++k) {
            float a = k * 2 * PI / 5 - PI / 2;
            Outlined(c, Circle(x + 16 + 5 * std::cos(a), y + 12 + 5 * std::sin(a), 3.6f), petal, ink, lw);
        }
        Outlined(c, Circle(x + 16, y + 12, 3), art.C("flower.heart"), ink, 1);
    } else if (what == "deco.grass") {
        Rgba g = art.C("plant");
        for (auto [bx, tx, ty] :
             std::vector<std::tuple<float, float, float>>{{8, 4, 16}, {13, 12, 10}, {18, 20, 12}, {23, 28, 18}})
            Outlined(c, Polygon({{x + bx - 3, y + 32}, {x + tx, y + ty}, {x + bx + 3, y + 32}}), g, ink, 1);
    } else if (what == "deco.bush") {
        Rgba g = art.C("plant");
        Outlined(c,
                 Union({Circle(x + 9, y + 24, 7), Circle(x + 17, y + 19, 9), Circle(x + 25, y + 24, 6.5f),
                        Rect(x + 3, y + 24, x + 30, y + 32)}),
                 Linear(0, y + 10, Shade(g, 1.2f), 0, y + 32, Shade(g, 0.85f)), ink, lw);
        Fill(c, Ellipse(x + 14, y + 16, 3, 1.6f), WithAlpha(Hex(0xffffff), 0.4f));
    } else if (what == "deco.sprouts") {
        Rgba g = art.C("plant");
        for (float sx : {10.0f, 22.0f}) {
            Outlined(c, Line(x + sx, y + 32, x + sx, y + 22, 1.8f), g, ink, 1);
            Outlined(c, Ellipse(x + sx - 4, y + 20, 4, 2.2f), Shade(g, 1.15f), ink, 1);
            Outlined(c, Ellipse(x + sx + 4, y + 20, 4, 2.2f), Shade(g, 1.15f), ink, 1);
        }
    } else if (what == "deco.pebbles") {
        Rgba r = art.C("pebble");
        Outlined(c, Ellipse(x + 11, y + 27, 7, 4.5f), r, ink, lw);
        Outlined(c, Ellipse(x + 23, y + 28.5f, 5, 3), Shade(r, 0.85f), ink, lw);
        Fill(c, Ellipse(x + 9, y + 25, 2.5f, 1.2f), WithAlpha(Hex(0xffffff), 0.5f));
    } else if (what == "deco.fence") {
        Rgba wood = art.C("sign.wood");
        Outlined(c, Rect(x - 2, y + 17, x + 34, y + 21), wood, ink, 1);
        Outlined(c, Rect(x - 2, y + 25, x + 34, y + 29), wood, ink, 1);
        for (float px : {8.0f, 24.0f})
            Outlined(c,
                     Polygon({{x + px - 3, y + 32},
                              {x + px - 3, y + 14},
                              {x + px, y + 11},
                              {x + px + 3, y + 14},
                              {x + px + 3, y + 32}}),
                     Shade(wood, 1.1f), ink, 1);
    } else if (what.rfind("deco.sign.", 0) == 0) {
        SignPost(c, art, x, y, RoundRect(x + 3, y + 3, x + 29, y + 20, 3));
        std::string d = what.substr(10);
        float ax = x + 16, ay = y + 11.5f;
        std::vector<std::pair<float, float>> a = {{-7, -2}, {1, -2}, {1, -6}, {8, 0}, {1, 6}, {1, 2}, {-7, 2}};
        float ang = d == "right" ? 0 : d == "left" ? PI : d == "up" ? -PI / 2 : PI / 2;
        for (auto& p : a) {
            float px = p.first * 1.1f, py = p.second * 1.1f;
            p = {ax + px * std::cos(ang) - py * std::sin(ang), ay + px * std::sin(ang) + py * std::cos(ang)};
        }
        Fill(c, Polygon(a), art.C("sign.text"));
    } else if (what.rfind("deco.cloud", 0) == 0) {
        Rgba cl = art.C("cloud.deco");
        std::vector<Shape> p;
        if (what == "deco.cloud.left")
            p = {Circle(x + 22, y + 16, 10), Circle(x + 12, y + 21, 7), Rect(x + 6, y + 21, x + 40, y + 28)};
        else if (what == "deco.cloud.middle")
            p = {Circle(x + 8, y + 12, 9), Circle(x + 24, y + 14, 10), Rect(x - 8, y + 16, x + 40, y + 28)};
        else if (what == "deco.cloud.right")
            p = {Circle(x + 10, y + 15, 10), Circle(x + 21, y + 21, 7), Rect(x - 8, y + 21, x + 26, y + 28)};
        else p = {Circle(x + 12, y + 18, 7), Circle(x + 20, y + 15, 8), RoundRect(x + 4, y + 17, x + 28, y + 25, 4)};
        Shape cloud = Intersect(Union(p), CellRect(x, y));
        Fill(c, cloud, WithAlpha(ink, 0.6f));
        Fill(c, Grow(cloud, -1.3f), Linear(0, y + 4, Hex(0xffffff), 0, y + 28, cl));
    } else if (what == "deco.seaweed") {
        Rgba g = art.C("seaweed");
        for (float sx : {10.0f, 21.0f}) {
            std::vector<std::pair<float, float>> pts;
            for (int i = 0; i <= 8; ++i) pts.push_back({x + sx + 3 * std::sin(i * 0.9f + sx), y + 32 - i * 3.4f});
            Outlined(c, Polyline(pts, 3.6f), g, ink, 1);
        }
    } else if (what == "deco.coral") {
        Rgba g = art.C("coral");
        Outlined(c,
                 Union({Line(x + 16, y + 32, x + 16, y + 14, 4), Line(x + 16, y + 22, x + 8, y + 12, 3.5f),
                        Line(x + 16, y + 20, x + 25, y + 9, 3.5f), Line(x + 8, y + 12, x + 7, y + 5, 3),
                        Line(x + 25, y + 9, x + 27, y + 4, 3)}),
                 g, ink, lw);
    } else if (what == "deco.shell") {
        Rgba g = art.C("shell.deco");
        Shape sh = Intersect(Circle(x + 16, y + 30, 12), Rect(x, y, x + 32, y + 30));
        Outlined(c, sh, g, ink, lw);
        for (float a : {-0.9f, -0.3f, 0.3f, 0.9f})
            Fill(c,
                 Intersect(Line(x + 16, y + 29, x + 16 + 12 * std::sin(a), y + 29 - 12 * std::cos(a), 1), Grow(sh, -1)),
                 Shade(g, 0.75f));
    } else if (what == "deco.tombstone") {
        Rgba g = art.C("tomb");
        Outlined(c, Union(Circle(x + 16, y + 13, 9), Rect(x + 7, y + 13, x + 25, y + 31)),
                 Linear(x + 7, 0, Shade(g, 1.2f), x + 25, 0, Shade(g, 0.8f)), ink, lw);
        Fill(c, Rect(x + 15, y + 10, x + 17, y + 22), Shade(g, 0.6f));
        Fill(c, Rect(x + 12, y + 13, x + 20, y + 15), Shade(g, 0.6f));
        Outlined(c, Rect(x + 4, y + 29, x + 28, y + 32), Shade(g, 0.7f), ink, 1);
    } else if (what == "deco.deadtree") {
        Rgba g = art.C("deadtree");
        Outlined(c,
                 Union({Line(x + 16, y + 32, x + 15, y + 12, 4), Line(x + 15, y + 18, x + 6, y + 9, 2.5f),
                        Line(x + 15, y + 14, x + 25, y + 6, 2.5f), Line(x + 6, y + 9, x + 3, y + 10, 1.8f),
                        Line(x + 25, y + 6, x + 28, y + 8, 1.8f)}),
                 g, ink, lw);
    } else if (what == "deco.candle") {
        Outlined(c, RoundRect(x + 12, y + 14, x + 20, y + 31, 2), art.C("candle"), ink, lw);
        Fill(c, Circle(x + 16, y + 9, 7), WithAlpha(art.C("flame.glow"), 0.35f));
        Outlined(c,
                 Union(Circle(x + 16, y + 10, 2.6f),
                       Polygon({{x + 13.6f, y + 9.5f}, {x + 16, y + 3}, {x + 18.4f, y + 9.5f}})),
                 art.C("flame"), ink, 1);
    } else if (what == "deco.lantern") {
        Fill(c, Line(x + 16, y, x + 16, y + 8, 1.2f), ink);
        Fill(c, Circle(x + 16, y + 18, 12), WithAlpha(art.C("flame.glow"), 0.25f));
        Outlined(c, RoundRect(x + 9, y + 9, x + 23, y + 28, 5), art.C("lantern"), ink, lw);
        Fill(c, RoundRect(x + 12, y + 13, x + 20, y + 24, 3), art.C("flame"));
        Outlined(c, Rect(x + 11, y + 7, x + 21, y + 10), Shade(art.C("lantern"), 0.6f), ink, 1);
    } else if (what == "deco.crystal") {
        Rgba g = art.C("crystal");
        Outlined(c, Polygon({{x + 10, y + 32}, {x + 8, y + 14}, {x + 13, y + 5}, {x + 17, y + 14}, {x + 16, y + 32}}),
                 Shade(g, 1.1f), ink, lw);
        Outlined(c, Polygon({{x + 16, y + 32}, {x + 18, y + 17}, {x + 23, y + 11}, {x + 27, y + 19}, {x + 25, y + 32}}),
                 g, ink, lw);
        Fill(c, Line(x + 11, y + 12, x + 12, y + 24, 1.2f), WithAlpha(Hex(0xffffff), 0.7f));
    } else if (what == "deco.twinkle") {
        Rgba g = art.C("twinkle");
        Fill(c, Star(x + 16, y + 16, 11, 2.2f, 4), g);
        Fill(c, Star(x + 7, y + 7, 4, 1, 4), WithAlpha(g, 0.8f));
        Fill(c, Star(x + 25, y + 25, 3.5f, 0.9f, 4), WithAlpha(g, 0.8f));
    } else if (what == "deco.window") {
        Rgba frame = art.C("window.frame"), glass = art.C("window.glass");
        Shape w = Union(Circle(x + 16, y + 13, 10), Rect(x + 6, y + 13, x + 26, y + 30));
        Outlined(c, w, frame, ink, lw);
        Fill(c, Grow(w, -2.5f), Linear(0, y + 4, Shade(glass, 1.3f), 0, y + 30, glass));
        Fill(c, Rect(x + 15, y + 4, x + 17, y + 30), frame);
        Fill(c, Rect(x + 6, y + 16, x + 26, y + 18), frame);
    } else if (what == "deco.torch") {
        Fill(c, Circle(x + 16, y + 9, 11), WithAlpha(art.C("flame.glow"), 0.3f));
        Outlined(c, Polygon({{x + 12, y + 14}, {x + 20, y + 14}, {x + 18, y + 31}, {x + 14, y + 31}}),
                 art.C("sign.wood.dark"), ink, lw);
        Outlined(
            c,
            Union(Circle(x + 16, y + 11, 4.5f), Polygon({{x + 11.8f, y + 10}, {x + 16, y + 1}, {x + 20.2f, y + 10}})),
            art.C("flame"), ink, 1);
        Fill(c, Circle(x + 16, y + 11.5f, 2), art.C("flame.core"));
    } else if (what == "deco.pennant") {
        Outlined(c, Line(x + 8, y + 3, x + 8, y + 32, 2.2f), art.C("pole"), ink, 1);
        Outlined(c, Polygon({{x + 9, y + 4}, {x + 28, y + 10}, {x + 9, y + 16}}), art.C("pennant"), ink, lw);
        Outlined(c, Circle(x + 8, y + 3, 2), art.C("pennant.ball"), ink, 1);
    } else if (what == "deco.number") {
        SignPost(c, art, x, y, RoundRect(x + 3, y + 1, x + 29, y + 24, 4));
        TextStyle st;
        st.size = 20;
        st.bold = 0.8f;
        st.fill = Solid(art.C("sign.text"));
        DrawText(c, art, arg, x + 16, y + 12.5f, st);
    }
}

void DrawCell(Canvas& c, const Art& art, const TileSpec& t) {
    float x = (t.code % 16) * 32.0f, y = (t.code / 16) * 32.0f;
    const std::string& p = t.picture;
    if (p.rfind("ground.", 0) == 0) {
        std::string part = p.substr(7);
        Edges e{part == "top" || part == "topleft" || part == "topright" || part == "single",
                part == "topleft" || part == "left" || part == "single",
                part == "topright" || part == "right" || part == "single", part == "bottom" || part == "single"};
        Ground(c, art, x, y, t.code, t.palette, e);
    } else if (p == "brick") Brick(c, art, x, y, t.palette);
    else if (p == "block") Block(c, art, x, y, t.palette);
    else if (p == "crate") Crate(c, art, x, y);
    else if (p == "planks") Planks(c, art, x, y);
    else if (p == "pillar.top") Pillar(c, art, x, y, 0);
    else if (p == "pillar.middle") Pillar(c, art, x, y, 1);
    else if (p == "pillar.base") Pillar(c, art, x, y, 2);
    else if (p.rfind("pipe.", 0) == 0) Pipe(c, art, x, y, p);
    else if (p == "itemblock") ItemBlock(c, art, x, y, t.palette);
    else if (p == "conveyor.left" || p == "conveyor.right")
        Conveyor(c, art, x, y, p == "conveyor.left", std::stoi(t.palette));
    else if (p == "toggle.tile") Toggle(c, art, x, y, t.palette, false);
    else if (p == "toggle.block") Toggle(c, art, x, y, t.palette, true);
    else if (p == "usedblock") UsedBlock(c, art, x, y);
    else if (p == "starblock") StarBlock(c, art, x, y);
    else if (p == "oneway.bridge") Bridge(c, art, x, y);
    else if (p == "oneway.ledge.left") Ledge(c, art, x, y, 0);
    else if (p == "oneway.ledge.middle") Ledge(c, art, x, y, 1);
    else if (p == "oneway.ledge.right") Ledge(c, art, x, y, 2);
    else if (p == "fade.left") Fading(c, art, x, y, 0, t.palette);
    else if (p == "fade.middle") Fading(c, art, x, y, 1, t.palette);
    else if (p == "fade.right") Fading(c, art, x, y, 2, t.palette);
    else if (p == "glassblock") GlassBlock(c, art, x, y);
    else if (p == "liquid.surface") Liquid(c, art, x, y, 0, t.palette);
    else if (p == "liquid.deep") Liquid(c, art, x, y, 1, t.palette);
    else if (p == "liquid.bubbles") Liquid(c, art, x, y, 2, t.palette);
    else if (p.rfind("spikes.", 0) == 0) Spikes(c, art, x, y, p, t.palette);
    else if (p == "front.thicket") FrontThicket(c, art, x, y);
    else if (p == "front.fence") FrontFence(c, art, x, y);
    else if (p == "cloud.top") Cloud(c, art, x, y, 0);
    else if (p == "cloud.inner") Cloud(c, art, x, y, 1);
    else if (p == "cloud.single") Cloud(c, art, x, y, 2);
    else if (p.rfind("deco.", 0) == 0) Deco(c, art, x, y, p, t.palette);
    else if (art.missing.empty())
        art.missing = "tile picture \"" + p + "\" (tiles.txt, code " + std::to_string(t.code) + ")";
}

// Switch floors, count blocks and the numbers they count down with.
void SwitchFloor(Canvas& c, const Art& art, float x, float y, Rgba colour, const std::string& letter, bool pressed) {
    Rgba ink = art.C("outline"), base = art.C("switch.base");
    Outlined(c, RoundRect(x + 1, y + 20, x + 31, y + 31, 3), Linear(0, y + 20, Shade(base, 1.2f), 0, y + 31, base), ink,
             1);
    float top = pressed ? 16 : 6;
    Outlined(c, RoundRect(x + 5, y + top, x + 27, y + 23, 4),
             Linear(0, y + top, Shade(colour, pressed ? 1.5f : 1.2f), 0, y + 23, Shade(colour, pressed ? 1.1f : 0.85f)),
             ink, 1);
    if (pressed) Fill(c, Ellipse(x + 16, y + 14, 11, 3), WithAlpha(Shade(colour, 1.6f), 0.6f));
    TextStyle st;
    st.size = pressed ? 8 : 12;
    st.bold = 0.5f;
    st.fill = Solid(Hex(0xffffff));
    st.outline = ink;
    st.outlineWidth = 1;
    DrawText(c, art, letter, x + 16, y + (top + 23) / 2, st);
}

void CountBlock(Canvas& c, const Art& art, float x, float y, Rgba colour, const std::string& label, bool ghost) {
    Rgba ink = art.C("outline");
    Shape b = RoundRect(x + 1.5f, y + 1.5f, x + 30.5f, y + 30.5f, 4);
    if (ghost) {
        // Idle: only a dashed outline, the block is not there yet.
        Fill(c, b, WithAlpha(colour, 0.18f));
        for (int i = 0; i < 12; ++i) {
            float t0 = i / 12.0f;
            // Walks clockwise from the top left corner around a square with sides of 29, so t = 1
            // is 116 pixels. For t = 0.3, d is 34.8, which is 5.8 pixels down the right side.
            auto at = [&](float t) -> std::pair<float, float> {
                float d = t * 116;
                if (d < 29) return {x + 1.5f + d, y + 1.5f};
                if (d < 58) return {x + 30.5f, y + 1.5f + d - 29};
                if (d < 87) return {x + 30.5f - (d - 58), y + 30.5f};
                return {x + 1.5f, y + 30.5f - (d - 87)};
            };
            // Each dash covers 0.04 of the way round, about 4.6 pixels. With twelve of them a side
            // gets three, and starting 0.01 late keeps every dash clear of the corners.
            auto a = at(t0 + 0.01f), e = at(t0 + 0.05f);
            Fill(c, Line(a.first, a.second, e.first, e.second, 1.8f), WithAlpha(Shade(colour, 0.8f), 0.9f));
        }
    } else {
        Outlined(c, b, Linear(x, y, Shade(colour, 1.25f), x + 32, y + 32, Shade(colour, 0.8f)), ink, 1);
        Stroke(c, RoundRect(x + 4.5f, y + 4.5f, x + 27.5f, y + 27.5f, 2), WithAlpha(Hex(0xffffff), 0.45f), 1);
    }
    TextStyle st;
    // Two digits are set slightly smaller so that they fit the same block.
    st.size = label.size() > 1 ? 17 : 19;
    st.bold = 0.7f;
    st.fill = Solid(ghost ? WithAlpha(Shade(colour, 0.8f), 0.9f) : Hex(0xffffff));
    // A ghost keeps the style's default outline settings and draws its label in the block's own
    // colour.
    if (!ghost) {
        st.outline = ink;
        st.outlineWidth = 1.4f;
    }
    DrawText(c, art, label, x + 16, y + 16, st);
}

}  // namespace

// The canvas holds 16 columns by 15 rows, so codes 0 to 239 have a place on it. Specs are drawn in
// list order, and a later one with the same code paints over the earlier.
Canvas DrawTileSheet(const Art& art) {
    Canvas c = MakeCanvas(512, 480);
    for (const TileSpec& t : art.tiles) DrawCell(c, art, t);
    return c;
}

// One row per letter with 34 cells: the switch up, the switch pressed, the ghost block and 31
// numbered blocks, which makes 34 * 32 = 1088 pixels.
Canvas DrawCountBlocks(const Art& art) {
    Canvas c = MakeCanvas(1088, 96);
    const char* letters[] = {"A", "B", "C"};
    for (int row = 0; row < 3; ++row) {
        Rgba colour = art.C(std::string("switch.") + letters[row]);
        float y = row * 32.0f;
        SwitchFloor(c, art, 0, y, colour, letters[row], false);
        SwitchFloor(c, art, 32, y, colour, letters[row], true);
        CountBlock(c, art, 64, y, colour, letters[row], true);
        // k = 0 puts "1" at 96 and k = 30 puts "31" at 1056, so the number n is found at 64 + 32 *
        // n.
        for (int k = 0; k < 31; ++k) CountBlock(c, art, 96 + 32.0f * k, y, colour, std::to_string(k + 1), false);
    }
    return c;
}

Canvas DrawStarSwitch(const Art& art) {
    Canvas c = MakeCanvas(64, 32);
    Rgba ink = art.C("outline"), base = art.C("switch.base"), face = art.C("starswitch");
    for (int k = 0; k < 2; ++k) {
        float x = k * 32.0f;
        bool running = k == 1;
        Outlined(c, RoundRect(x + 1, 20, x + 31, 31, 3), Linear(0, 20, Shade(base, 1.2f), 0, 31, base), ink, 1);
        float top = running ? 15 : 6;
        if (running) Fill(c, Circle(x + 16, 14, 14), WithAlpha(art.C("star"), 0.35f));
        Outlined(c, RoundRect(x + 4, top, x + 28, 23, 5), Linear(0, top, Shade(face, 1.25f), 0, 23, Shade(face, 0.85f)),
                 ink, 1);
        float r = running ? 5 : 6.5f;
        DrawStarShape(c, art, x + 16, top + (23 - top) / 2, r, art.C("star"), art.C("star.shine"));
    }
    return c;
}
