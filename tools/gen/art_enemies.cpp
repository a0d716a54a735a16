// The eight enemy kinds. Sheets that the game mirrors show the enemy facing
// left; the others are drawn so they read the same from either side.
#include <algorithm>
#include <cmath>

#include "gen/art.h"

namespace {

// Paints the sprite sheets of the enemy kinds, one function per kind: each makes a canvas, looks
// up its colours by name in the Art passed in, lays shapes on it from back to front and returns
// it. Later shapes cover earlier ones, so the order of calls within a frame decides what stays
// visible. Kinds 1, 4, 5, 7 and the wing frames of kind 8 draw through DrawClipped, in coordinates
// that start at 0 in each cell; kinds 2 and 3 and the shots of kind 8 add the cell's offset
// themselves. Coordinates are pixels with y growing downwards. Nothing is kept between calls: a
// pose depends only on its frame number.
constexpr float PI = 3.14159265f;
// Outline width of the main shapes in kinds 1 to 5 and 7 and of the wings in kind 8. The ghost and
// the ray's hull pass wider values of their own, so a change here leaves them as they are.
constexpr float LINE = 1.3f;

using Pts = std::vector<std::pair<float, float>>;

// Two eyes looking towards (lookX, lookY), with optional brows.
void Eyes(Canvas& c, const Art& art, float x0, float x1, float y, float r, float lookX, float lookY, float brow) {
    Rgba ink = art.C("outline");
    for (float ex : {x0, x1}) {
        Outlined(c, Ellipse(ex, y, r, r * 1.15f), Hex(0xffffff), ink, 1);
        // The pupil moves 0.4 r and has a radius of 0.55 r, so for a look of length 1 straight
        // along an axis it reaches 0.95 r and stays inside the white. With r 2.4 and lookX -1 it
        // shifts 0.96 to the left and ends 2.28 from the eye's centre.
        Fill(c, Circle(ex + lookX * r * 0.4f, y + lookY * r * 0.4f, r * 0.55f), ink);
        // Zero means no brows at all, not level ones.
        if (brow != 0) {
            float side = ex < (x0 + x1) / 2 ? -1 : 1;
            // The side flips the slope so that the two brows mirror each other. A positive brow
            // lifts the inner ends and lowers the outer ones; a negative brow pulls the inner ends
            // down into a frown. The ends differ in height by twice the value.
            Fill(c, Line(ex - r, y - r * 1.3f - brow * side, ex + r, y - r * 1.3f + brow * side, 1.6f), ink);
        }
    }
}

// Draws an X of two diagonal strokes for each eye, reaching r from its centre on both axes. The
// gnome's squashed and burnt poses use it in place of Eyes.
void CrossEyes(Canvas& c, const Art& art, float x0, float x1, float y, float r) {
    Rgba ink = art.C("outline");
    for (float ex : {x0, x1}) {
        Fill(c, Line(ex - r, y - r, ex + r, y + r, 1.5f), ink);
        Fill(c, Line(ex - r, y + r, ex + r, y - r, 1.5f), ink);
    }
}

}  // namespace

// Kind 1: a spiked iron ball that nothing can harm; its spikes turn.
Canvas DrawEnemy1(const Art& art) {
    Canvas sheet = MakeCanvas(128, 32);
    Rgba ink = art.C("outline"), body = art.C("enemy1.body"), spike = art.C("enemy1.spike");
    for (int f = 0; f < 4; ++f)
        DrawClipped(sheet, f * 32, 0, 32, 32, [&](Canvas& c) {
            float cx = 16, cy = 16;
            float turn = f * (PI / 4) / 4;
            for (int k = 0; k < 8; ++k) {
                float a = turn + k * PI / 4;
                float ca = std::cos(a), sa = std::sin(a);
                Shape s = Polygon({{cx + ca * 15, cy + sa * 15},
                                   {cx + ca * 8 - sa * 3.2f, cy + sa * 8 + ca * 3.2f},
                                   {cx + ca * 8 + sa * 3.2f, cy + sa * 8 - ca * 3.2f}});
                Outlined(c, s, spike, ink, 1.1f);
            }
            Outlined(c, Circle(cx, cy, 10), Radial(cx - 3, cy - 4, 13, Shade(body, 1.4f), body), ink, LINE);
            Eyes(c, art, cx - 4, cx + 4, cy - 0.5f, 2.6f, 0, 0.3f, 1.2f);
            Fill(c, Line(cx - 3, cy + 5.5f, cx + 3, cy + 5.5f, 1.2f), ink);
        });
    return sheet;
}

namespace {

void AcornGnome(Canvas& c, const Art& art, float x, int pose) {
    Rgba ink = art.C("outline");
    bool burnt = pose == 2;
    Rgba body = burnt ? art.C("enemy2.burnt") : art.C("enemy2.body");
    Rgba cap = burnt ? Shade(art.C("enemy2.burnt"), 0.7f) : art.C("enemy2.cap");
    if (pose == 1) {
        // Squashed flat.
        Outlined(c, Ellipse(x + 16, 27, 13, 4.5f), body, ink, LINE);
        Outlined(c, Ellipse(x + 16, 22.5f, 11, 3.2f), cap, ink, LINE);
        CrossEyes(c, art, x + 11, x + 19, 27, 1.6f);
        Outlined(c, Rotate(RoundRect(x + 24, 25, x + 31, 29, 1.5f), x + 27, 27, 0.3f), art.C("hammer.head"), ink, 1);
        return;
    }
    // Feet, body, acorn cap with a stem; the raised hammer is behind him.
    if (!burnt) {
        Outlined(c, Line(x + 22, 20, x + 26, 8, 2.2f), art.C("hammer.handle"), ink, 1);
        Outlined(c, Rotate(RoundRect(x + 21, 2, x + 31, 8, 1.5f), x + 26, 5, -0.35f), art.C("hammer.head"), ink, 1);
    }
    for (float fx : {11.0f, 20.0f}) Outlined(c, Ellipse(x + fx, 29, 4, 2.2f), Shade(body, 0.7f), ink, 1);
    Outlined(c, Ellipse(x + 16, 20, 10, 9), Radial(x + 12, 16, 14, Shade(body, 1.2f), body), ink, LINE);
    Shape capShape = Intersect(Ellipse(x + 16, 14, 12, 8), Rect(x, 0, x + 32, 15));
    Outlined(c, capShape, cap, ink, LINE);
    for (float hx = 8; hx <= 24; hx += 4)
        Fill(c, Intersect(Line(x + hx, 7, x + hx + 2, 14, 0.9f), capShape), Shade(cap, 0.75f));
    Outlined(c, Line(x + 16, 6, x + 17, 2.5f, 2), Shade(cap, 0.8f), ink, 1);
    if (burnt) {
        CrossEyes(c, art, x + 9.5f, x + 16.5f, 19, 1.8f);
        for (float sx : {9.0f, 22.0f})
            Stroke(c, Intersect(Circle(x + sx, 4, 3), Rect(x + sx - 3, 0, x + sx, 7)), WithAlpha(art.C("smoke"), 0.9f),
                   1.4f);
        Fill(c, Circle(x + 25, 10, 2), WithAlpha(art.C("smoke"), 0.8f));
    } else {
        Eyes(c, art, x + 9.5f, x + 16.5f, 19, 2.4f, -1, 0, -1.3f);
        Fill(c, Line(x + 10, 24.5f, x + 14, 24, 1.2f), ink);
        Outlined(c, Circle(x + 6.5f, 22, 2.5f), Shade(body, 1.1f), ink, 1);
    }
}

}  // namespace

// Kind 2: the hammer thrower, an acorn gnome; alive, squashed, burnt.
Canvas DrawEnemy2(const Art& art) {
    Canvas c = MakeCanvas(96, 32);
    for (int pose = 0; pose < 3; ++pose) AcornGnome(c, art, pose * 32.0f, pose);
    return c;
}

namespace {

void SnailShell(Canvas& c, const Art& art, float cx, float cy, float r) {
    Rgba ink = art.C("outline"), shell = art.C("enemy3.shell");
    Outlined(c, Circle(cx, cy, r),
             Radial(cx - r * 0.3f, cy - r * 0.4f, r * 1.4f, Shade(shell, 1.3f), Shade(shell, 0.85f)), ink, LINE);
    Pts spiral;
    for (int i = 0; i <= 30; ++i) {
        float t = i / 30.0f, a = t * 4.2f * PI;
        spiral.push_back({cx + std::cos(a) * r * 0.78f * (1 - t), cy + std::sin(a) * r * 0.78f * (1 - t)});
    }
    Fill(c, Polyline(spiral, 1.6f), Shade(shell, 0.55f));
    Fill(c, Ellipse(cx - r * 0.45f, cy - r * 0.5f, r * 0.25f, r * 0.15f), WithAlpha(Hex(0xffffff), 0.8f));
}

}  // namespace

// Kind 3: the shell walker, a snail: 3 walk frames, the shell, 4 shell shards.
Canvas DrawEnemy3(const Art& art) {
    Canvas c = MakeCanvas(256, 32);
    Rgba ink = art.C("outline"), slug = art.C("enemy3.body");
    for (int f = 0; f < 3; ++f) {
        float x = f * 32.0f;
        // Stretch is subtracted from the x of the head, stalks, eyes and mouth, so 2 pushes them
        // left and -1 draws them back. The foot's right end and the shell ignore it, which makes
        // the snail lengthen and shorten instead of sliding in its cell.
        float stretch = f == 1 ? 2.0f : f == 2 ? -1.0f : 0.0f;
        float stalk = f == 1 ? -1.0f : 0.0f;
        Shape foot = Union(RoundRect(x + 2 - stretch, 21, x + 30, 30, 4.5f), Circle(x + 7 - stretch, 21, 6));
        // Stalks come before the foot so that the head covers their lower ends; the eyeballs come
        // after it and sit on the tips.
        for (float sx : {4.0f, 9.0f})
            Outlined(c, Line(x + sx - stretch, 17, x + sx - 2 - stretch, 7 + stalk, 1.6f), slug, ink, 1);
        Outlined(c, foot, Linear(0, 15, Shade(slug, 1.15f), 0, 30, Shade(slug, 0.85f)), ink, LINE);
        for (float sx : {4.0f, 9.0f}) {
            Outlined(c, Circle(x + sx - 2 - stretch, 6.5f + stalk, 2.4f), Hex(0xffffff), ink, 1);
            Fill(c, Circle(x + sx - 2.8f - stretch, 6.8f + stalk, 1.2f), ink);
        }
        Fill(c, Line(x + 3 - stretch, 24, x + 6 - stretch, 25, 1), ink);
        SnailShell(c, art, x + 19, 16, 10.5f);
    }
    // With its centre at 18 and radius 12 the shell reaches down to y 30, the same level as the
    // underside of the walking foot.
    SnailShell(c, art, 96 + 16, 18, 12);
    // The four shards are the shell's quarters, each in the top-left corner of
    // its cell because the game places them 16 pixels apart.
    Canvas whole = MakeCanvas(32, 32);
    SnailShell(whole, art, 16, 16, 12);
    for (int k = 0; k < 4; ++k) {
        // Picks the quarter of the whole shell by column and row: k 0 to 3 give (0,0), (16,0),
        // (0,16) and (16,16).
        int qx = (k % 2) * 16, qy = (k / 2) * 16;
        float cx = 128 + 32.0f * k;
        Pts jag = {{1, 2}, {8, 0}, {15, 3}, {16, 9}, {13, 16}, {6, 14}, {0, 15}, {2, 8}};
        for (auto& p : jag) p = {cx + p.first, p.second};
        Shape shard = Polygon(jag);
        // The ink goes down first, 0.6 larger than the shard. The picture is later limited to the
        // shard shrunk by 1, so the ink left showing forms the outline.
        Fill(c, Grow(shard, 0.6f), ink);
        Canvas piece = MakeCanvas(32, 32);
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) {
                Rgba p = whole.At(qx + i, qy + j);
                // The round shell leaves the corners of its square empty, and the jagged outline
                // reaches into them. Those pixels take a plain shell colour, and alpha is then
                // forced to 1 so that no shard has holes or see-through edges.
                if (p.a < 0.5f) p = Shade(art.C("enemy3.shell"), 0.9f);
                p.a = 1;
                piece.At(i, j) = p;
            }
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 16; ++i) {
                // Distance is negative inside a shape, so this turns it into soft-edged coverage,
                // measured at the pixel's centre: -0.5 or less gives 1, -0.2 gives 0.7, and 0.5 or
                // more gives 0.
                float cov = std::clamp(0.5f - Grow(shard, -1.0f).distance(cx + i + 0.5f, j + 0.5f), 0.0f, 1.0f);
                BlendPixel(c, static_cast<int>(cx) + i, j, piece.At(i, j), cov);
            }
    }
    return c;
}

// Kind 4: the fish that fireballs knock away; its tail beats.
Canvas DrawEnemy4(const Art& art) {
    Canvas sheet = MakeCanvas(128, 32);
    Rgba ink = art.C("outline"), body = art.C("enemy4.body"), fin = art.C("enemy4.fin"), belly = art.C("enemy4.belly");
    for (int f = 0; f < 4; ++f)
        DrawClipped(sheet, f * 32, 0, 32, 32, [&](Canvas& c) {
            float x = 0;
            float beat = std::sin(f * PI / 2) * 4;
            Outlined(c, Polygon({{x + 22, 16}, {x + 31, 8 + beat}, {x + 29, 16}, {x + 31, 24 + beat}}), fin, ink, LINE);
            Outlined(c, Polygon({{x + 10, 8}, {x + 16, 2.5f}, {x + 21, 8}}), fin, ink, LINE);
            Shape fish = Ellipse(x + 14, 16, 12, 9);
            Outlined(c, fish, body, ink, LINE);
            Fill(c, Intersect(Grow(fish, -1), Ellipse(x + 14, 21, 10, 5)), belly);
            Stroke(c, Intersect(Circle(x + 7, 15, 7), Rect(x + 11, 8, x + 16, 22)), Shade(body, 0.7f), 1.2f);
            Outlined(c, Circle(x + 7.5f, 13.5f, 3.3f), Hex(0xffffff), ink, 1);
            Fill(c, Circle(x + 6.6f, 13.8f, 1.7f), ink);
            Fill(c, Line(x + 3, 19, x + 6, 19.5f, 1.1f), ink);
            Outlined(c, Ellipse(x + 17, 20, 3.2f, 1.6f + beat * 0.1f), fin, ink, 1);
        });
    return sheet;
}

// Kind 5: the catcher, a jellyfish whose tentacles wave.
Canvas DrawEnemy5(const Art& art) {
    Canvas sheet = MakeCanvas(128, 32);
    Rgba ink = art.C("outline"), dome = art.C("enemy5.dome"), tent = art.C("caught.vine");
    for (int f = 0; f < 4; ++f)
        DrawClipped(sheet, f * 32, 0, 32, 32, [&](Canvas& c) {
            float x = 0;
            float ph = f * PI / 2;
            for (int k = 0; k < 4; ++k) {
                float tx = x + 7 + k * 6;
                Pts pts;
                for (int i = 0; i <= 6; ++i) pts.push_back({tx + 2.2f * std::sin(ph + i * 0.9f + k), 15 + i * 2.5f});
                Outlined(c, Polyline(pts, 2), tent, ink, 1);
            }
            Shape bell = Union(Intersect(Ellipse(x + 16, 14, 12.5f, 11), Rect(x, 0, x + 32, 16)),
                               RoundRect(x + 3.5f, 12, x + 28.5f, 18, 3));
            Outlined(c, bell, Radial(x + 12, 7, 18, Shade(dome, 1.35f), dome), ink, LINE);
            Fill(c, Ellipse(x + 11, 7, 3.5f, 2), WithAlpha(Hex(0xffffff), 0.7f));
            Eyes(c, art, x + 12, x + 20, 12, 2.2f, 0, 0.4f, -0.6f);
            Fill(c, Polyline({{x + 14, 16.5f}, {x + 16, 17.5f}, {x + 18, 16.5f}}, 1), ink);
        });
    return sheet;
}

// Kind 6: a drowsy ghost that slows whoever it touches; it trails to the right.
Canvas DrawEnemy6(const Art& art) {
    Canvas c = MakeCanvas(64, 64);
    Rgba ink = art.C("outline"), body = art.C("enemy6.body");
    Pts outline;
    for (int i = 0; i <= 20; ++i) {
        float a = PI + i * PI / 20;  // the round head, left to right over the top
        outline.push_back({30 + 21 * std::cos(a), 28 + 20 * std::sin(a)});
    }
    // A wavy hem that streams off to the right into a tail.
    outline.push_back({51, 34});
    outline.push_back({60, 46});
    outline.push_back({52, 45});
    for (int i = 0; i <= 8; ++i) {
        float t = i / 8.0f;
        // The hem runs from right to left, with even points at y 47 and odd ones at 52. It must go
        // back this way to continue the outline that crossed the head from left to right; the
        // other direction would make the polygon cross itself.
        outline.push_back({50 - t * 41, 48 + ((i % 2) ? 4.0f : -1.0f)});
    }
    outline.push_back({9, 28});
    Shape ghost = Polygon(outline);
    Outlined(c, ghost, Linear(0, 8, Shade(body, 1.2f), 0, 52, Shade(body, 0.85f)), WithAlpha(ink, 1), 1.8f);
    Fill(c, Ellipse(22, 16, 6, 3), WithAlpha(Hex(0xffffff), 0.55f));
    // Half-shut eyes, a yawn and a tiny arm reaching forward.
    for (float ex : {18.0f, 31.0f}) {
        // Keeping only the part below y 27 leaves the lower half of each eye, and the stroke along
        // the cut forms the heavy lid.
        Fill(c, Intersect(Ellipse(ex, 27, 4, 4.5f), Rect(0, 27, 64, 40)), ink);
        Fill(c, Line(ex - 4.5f, 27, ex + 4.5f, 27, 1.6f), ink);
    }
    Outlined(c, Ellipse(24, 37, 3.2f, 4), art.C("enemy6.mouth"), ink, 1.3f);
    Outlined(c, Ellipse(10, 36, 4, 3), body, ink, 1.3f);
    Fill(c, Ellipse(14, 33, 2.6f, 1.5f), WithAlpha(art.C("player.cheek"), 0.6f));
    Fill(c, Ellipse(35, 33, 2.6f, 1.5f), WithAlpha(art.C("player.cheek"), 0.6f));
    // The sluggish swirl it leaves on its victims.
    Pts spiral;
    for (int i = 0; i <= 16; ++i) {
        float t = i / 16.0f, a = t * 3.5f * PI;
        // Winds outwards for 1.75 turns, from 0.5 to 5.5 across and 4.5 down, which makes it
        // slightly flat.
        spiral.push_back({47 + std::cos(a) * (0.5f + 5 * t), 12 + std::sin(a) * (0.5f + 4 * t)});
    }
    Fill(c, Polyline(spiral, 1.6f), art.C("slow.swirl"));
    return c;
}

// Kind 7: a hot bean that leaps up (stretched, eyes up) and drops (squashed, eyes down).
Canvas DrawEnemy7(const Art& art) {
    Canvas sheet = MakeCanvas(64, 32);
    Rgba ink = art.C("outline"), body = art.C("enemy7.body"), belly = art.C("enemy7.belly");
    for (int f = 0; f < 2; ++f)
        DrawClipped(sheet, f * 32, 0, 32, 32, [&](Canvas& c) {
            float cx = 16;
            bool rising = f == 0;
            float rx = rising ? 9.5f : 12.5f, ry = rising ? 13 : 10;
            float cy = rising ? 15 : 17;
            // Spines on the crown show it hurts to touch.
            for (int k = -2; k <= 2; ++k) {
                float a = -PI / 2 + k * 0.45f;
                float bx = cx + std::cos(a) * rx * 0.85f, by = cy + std::sin(a) * ry * 0.85f;
                Outlined(c,
                         Polygon({{bx - 2.5f, by + 1},
                                  {cx + std::cos(a) * (rx + 4), cy + std::sin(a) * (ry + 4)},
                                  {bx + 2.5f, by + 1}}),
                         art.C("enemy7.spike"), ink, 1);
            }
            Shape bean = Ellipse(cx, cy, rx, ry);
            Outlined(c, bean, Radial(cx - 3, cy - 5, ry * 1.5f, Shade(body, 1.3f), body), ink, LINE);
            Fill(c, Intersect(Grow(bean, -1), Ellipse(cx, cy + ry * 0.45f, rx * 0.7f, ry * 0.45f)), belly);
            Eyes(c, art, cx - 3.8f, cx + 3.8f, cy - 1, 2.6f, 0, rising ? -1.0f : 1.0f, 1.0f);
            if (rising)
                for (float sx : {-5.0f, 0.0f, 5.0f})
                    Fill(c, Line(cx + sx, 29.5f, cx + sx, 31.5f, 1.4f), WithAlpha(ink, 0.6f));
            else
                for (float sx : {-7.0f, 7.0f}) Fill(c, Line(cx + sx, 1, cx + sx, 4, 1.4f), WithAlpha(ink, 0.6f));
        });
    return sheet;
}

// Kind 8: a big bat-winged gloom ray; nine wing-beat frames, then five shot
// frames that the game adds onto the screen (so they glow on transparency).
Canvas DrawEnemy8(const Art& art) {
    Canvas sheet = MakeCanvas(1024, 64);
    Rgba ink = art.C("outline"), body = art.C("enemy8.body"), wing = art.C("enemy8.wing"), eye = art.C("enemy8.eye");
    for (int f = 0; f < 9; ++f)
        DrawClipped(sheet, f * 96, 0, 96, 64, [&](Canvas& c) {
            float x = 0;
            float beat = std::cos(f * 2 * PI / 9);  // 1 wings up, -1 wings down
            for (int side = -1; side <= 1; side += 2) {
                float sx = x + 48 + side * 14, sy = 40;
                float tipX = x + 48 + side * 46, tipY = 24 - beat * 18;
                float midX = x + 48 + side * 32, midY = 34 - beat * 14;
                Pts membrane = {{sx, sy - 6},
                                {midX, midY - 4},
                                {tipX, tipY},
                                {x + 48 + side * 38, tipY + 14},
                                {x + 48 + side * 30, midY + 10},
                                {x + 48 + side * 22, sy + 8},
                                {sx, sy + 6}};
                Outlined(c, Polygon(membrane), Linear(0, tipY, Shade(wing, 1.2f), 0, sy + 10, Shade(wing, 0.8f)), ink,
                         LINE);
                Fill(c, Line(sx, sy - 5, tipX, tipY, 1.4f), Shade(wing, 0.6f));
                Fill(c, Line(midX, midY - 3, x + 48 + side * 30, midY + 9, 1.2f), Shade(wing, 0.6f));
            }
            // The solid part of the craft sits low in the cell, where it hurts.
            Shape hull = Ellipse(x + 48, 46, 22, 12);
            Outlined(c, hull, Radial(x + 42, 40, 26, Shade(body, 1.35f), body), ink, 1.5f);
            Outlined(c, Polygon({{x + 36, 36}, {x + 39, 27}, {x + 43, 35}}), body, ink, 1.2f);
            Outlined(c, Polygon({{x + 53, 35}, {x + 57, 27}, {x + 60, 36}}), body, ink, 1.2f);
            Fill(c, Circle(x + 48, 45, 9), WithAlpha(eye, 0.35f));
            Outlined(c, Ellipse(x + 48, 45, 6.5f, 5.5f), Radial(x + 47, 44, 7, Shade(eye, 1.5f), eye), ink, 1.2f);
            Fill(c, Ellipse(x + 48, 45, 1.6f, 4), ink);
            for (float fx : {42.0f, 54.0f})
                Outlined(c, Polygon({{x + fx - 2, 54}, {x + fx, 59}, {x + fx + 2, 54}}), Hex(0xffffff), ink, 1);
        });
    Rgba glow = art.C("enemy8.shot"), core = art.C("enemy8.shot.core");
    for (int k = 0; k < 5; ++k) {
        float cx = 864 + k * 32 + 16.0f, cy = 16;
        float pulse = 0.75f + 0.25f * std::cos(k * 2 * PI / 5);
        Fill(sheet, Circle(cx, cy, 15 * pulse), Radial(cx, cy, 15 * pulse, WithAlpha(glow, 0.9f), WithAlpha(glow, 0)));
        Fill(sheet, Circle(cx, cy, 7 * pulse), Radial(cx, cy, 7 * pulse, core, WithAlpha(glow, 0.9f)));
        for (int r = 0; r < 4; ++r) {
            float a = k * 0.4f + r * PI / 2;
            Fill(sheet,
                 Line(cx + std::cos(a) * 4, cy + std::sin(a) * 4, cx + std::cos(a) * 13 * pulse,
                      cy + std::sin(a) * 13 * pulse, 1.5f),
                 WithAlpha(core, 0.7f));
        }
    }
    return sheet;
}
