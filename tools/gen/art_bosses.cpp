// The four bosses: the mole, the sea urchin, the boar and the giant witch.
// Their sheets are never mirrored by the game, so both facings are drawn.
#include <algorithm>
#include <cmath>

#include "gen/art.h"

namespace {

constexpr float PI = 3.14159265f;
using Pts = std::vector<std::pair<float, float>>;

void BigEyes(Canvas& c, const Art& art, float x0, float x1, float y, float r, float lookX, bool angry) {
    Rgba ink = art.C("outline");
    for (float ex : {x0, x1}) {
        Outlined(c, Ellipse(ex, y, r, r * 1.15f), Hex(0xffffff), ink, 2);
        Fill(c, Circle(ex + lookX * r * 0.35f, y + r * 0.15f, r * 0.55f), angry ? art.C("angry.eye") : ink);
        Fill(c, Circle(ex + lookX * r * 0.35f - r * 0.2f, y - r * 0.1f, r * 0.18f), Hex(0xffffff));
        if (angry) {
            float side = ex < (x0 + x1) / 2 ? 1 : -1;
            Fill(c,
                 Line(ex - r * 1.2f, y - r * 1.2f - side * r * 0.5f, ex + r * 1.2f, y - r * 1.2f + side * r * 0.5f,
                      r * 0.45f),
                 ink);
        }
    }
}

// Two open chevrons whose points face each other, like "> <"; x0 must be the left eye, or they
// would point outwards.
void SquintEyes(Canvas& c, const Art& art, float x0, float x1, float y, float r) {
    Rgba ink = art.C("outline");
    Fill(c, Polyline({{x0 - r, y - r * 0.7f}, {x0 + r * 0.6f, y}, {x0 - r, y + r * 0.7f}}, r * 0.4f), ink);
    Fill(c, Polyline({{x1 + r, y - r * 0.7f}, {x1 - r * 0.6f, y}, {x1 + r, y + r * 0.7f}}, r * 0.4f), ink);
}

void Sweat(Canvas& c, const Art& art, float x, float y, float r) {
    Outlined(c,
             Union(Circle(x, y, r),
                   Polygon({{x, y - r * 2.6f}, {x - r * 0.95f, y - r * 0.3f}, {x + r * 0.95f, y - r * 0.3f}})),
             art.C("slow.sweat"), art.C("outline"), 1.5f);
}

// Places three stars a third of a turn apart, the first at the top, on a ring flattened to 0.4 of
// its height. For r = 40 they sit at (0, -16), (34.6, 8) and (-34.6, 8) from the centre.
void Sparkles(Canvas& c, float cx, float cy, float r, Rgba colour) {
    for (int k = 0; k < 3; ++k) {
        float a = -PI / 2 + k * 2 * PI / 3;
        Fill(c, Star(cx + std::cos(a) * r, cy + std::sin(a) * r * 0.4f, 6, 1.6f, 4), colour);
    }
}

// The mole in a hard hat: head top ~40 px below the cell top, the rest of
// the body reaching down under the arena floor.
void Mole(Canvas& c, const Art& art, float x, bool hurt, bool angry) {
    Rgba ink = art.C("outline");
    Rgba fur = angry ? art.C("boss1.fur.angry") : art.C("boss1.fur");
    Rgba belly = art.C("boss1.belly"), nose = art.C("boss1.nose"), hat = art.C("boss1.hat");
    Shape body = Union(Ellipse(x + 64, 190, 58, 90), Circle(x + 64, 96, 50));
    Outlined(c, body, Radial(x + 50, 80, 150, Shade(fur, 1.25f), Shade(fur, 0.85f)), ink, 2.5f);
    Fill(c, Intersect(Grow(body, -3), Ellipse(x + 64, 200, 38, 70)), belly);
    // Claws raised at its sides.
    for (int side = -1; side <= 1; side += 2) {
        float hx = x + 64 + side * 47, hy = 158;
        Outlined(c, Ellipse(hx, hy, 13, 11), Shade(fur, 1.1f), ink, 2);
        for (int k = -1; k <= 1; ++k)
            Outlined(c,
                     Polygon({{hx + side * 6 + k * 7 - 3, hy - 8},
                              {hx + side * 8 + k * 8, hy - 20},
                              {hx + side * 6 + k * 7 + 3, hy - 8}}),
                     art.C("boss1.claw"), ink, 1.5f);
    }
    // Hard hat with a lamp.
    Shape hatShape =
        Union(Intersect(Ellipse(x + 64, 74, 44, 34), Rect(x, 0, x + 128, 74)), RoundRect(x + 12, 68, x + 116, 80, 6));
    Outlined(c, hatShape, Linear(0, 40, Shade(hat, 1.25f), 0, 80, Shade(hat, 0.85f)), ink, 2.5f);
    Outlined(c, RoundRect(x + 58, 38, x + 70, 76, 4), Shade(hat, 1.1f), ink, 2);
    Outlined(c, Circle(x + 64, 58, 9), art.C("boss1.lamp"), ink, 2);
    Fill(c, Circle(x + 61, 55, 3), Hex(0xffffff));
    if (angry) Fill(c, Polyline({{x + 30, 50}, {x + 38, 60}, {x + 34, 66}}, 2.5f), ink);  // a crack in the hat
    // Face.
    if (hurt) {
        SquintEyes(c, art, x + 44, x + 84, 96, 8);
        Sweat(c, art, x + 104, 88, 6);
        Sparkles(c, x + 64, 34, 40, art.C("star"));
    } else {
        BigEyes(c, art, x + 46, x + 82, 96, 8, 0, angry);
    }
    Outlined(c, Ellipse(x + 64, 113, 12, 9), Radial(x + 60, 109, 12, Shade(nose, 1.4f), nose), ink, 2);
    for (int side = -1; side <= 1; side += 2)
        for (int k = 0; k < 2; ++k)
            Fill(c, Line(x + 64 + side * 18, 114 + k * 6, x + 64 + side * 38, 110 + k * 10, 1.5f), ink);
    if (angry) {
        Outlined(c, RoundRect(x + 50, 126, x + 78, 138, 4), Hex(0x6a2a3a), ink, 2);
        Fill(c, Rect(x + 54, 127, x + 74, 131), Hex(0xffffff));
        for (float sx : {22.0f, 106.0f}) Fill(c, Circle(x + sx, 40, 8), WithAlpha(Hex(0xffffff), 0.7f));
    } else {
        Outlined(c, Rect(x + 58, 126, x + 70, 134), Hex(0xffffff), ink, 1.5f);
        Fill(c, Line(x + 64, 126, x + 64, 134, 1), ink);
    }
}

}  // namespace

// Four cells of 128 x 256 from left to right: calm, calm and hurt, angry, angry and hurt. The
// figure is drawn at x = 0 because DrawClipped places the origin at the cell's corner.
Canvas DrawBoss1(const Art& art) {
    Canvas c = MakeCanvas(512, 256);
    for (int k = 0; k < 4; ++k)
        DrawClipped(c, k * 128, 0, 128, 256, [&](Canvas& s) { Mole(s, art, 0, k % 2 == 1, k >= 2); });
    return c;
}

namespace {

// One spine pointing along angle a (0 = up, clockwise) inside a 32 x 32 cell.
void Spine(Canvas& c, const Art& art, float x, float y, float a, bool angry) {
    Rgba ink = art.C("outline");
    Rgba tip = angry ? art.C("boss2.spine.angry") : art.C("boss2.spine"),
         base = art.C(angry ? "boss2.body.angry" : "boss2.body");
    float dx = std::sin(a), dy = -std::cos(a);
    float cx = x + 16, cy = y + 16;
    float bx = cx - dx * 12, by = cy - dy * 12, tx = cx + dx * 13.5f, ty = cy + dy * 13.5f;
    Shape spike = Polygon({{bx - dy * 5.5f, by + dx * 5.5f}, {tx, ty}, {bx + dy * 5.5f, by - dx * 5.5f}});
    Outlined(c, spike, Linear(bx, by, base, tx, ty, tip), ink, 1.5f);
    Fill(c, Line(bx + dx * 4, by + dy * 4, tx - dx * 6, ty - dy * 6, 1.2f), WithAlpha(Hex(0xffffff), 0.6f));
}

// states: 0 circling, 1 spines out (shouting), 2 hurt, 3 asleep.
void Urchin(Canvas& c, const Art& art, float x, float y, int state, bool angry) {
    Rgba ink = art.C("outline");
    Rgba body = art.C(angry ? "boss2.body.angry" : "boss2.body"),
         stub = art.C(angry ? "boss2.spine.angry" : "boss2.spine");
    float cx = x + 64, cy = y + 64;
    if (state != 1) {
        // Short spines folded around the body; the long ones fly off in attacks.
        int n = 16;
        for (int k = 0; k < n; ++k) {
            float a = k * 2 * PI / n + (state == 3 ? 0.1f : 0);
            float len = state == 3 ? 50 : 56;
            float dx = std::sin(a), dy = -std::cos(a);
            Shape s = Polygon({{cx + dx * 36 - dy * 6, cy + dy * 36 + dx * 6},
                               {cx + dx * len, cy + dy * len},
                               {cx + dx * 36 + dy * 6, cy + dy * 36 - dx * 6}});
            Outlined(c, s, Linear(cx, cy, body, cx + dx * len, cy + dy * len, stub), ink, 1.5f);
        }
    }
    Shape ball = Circle(cx, cy, 41);
    Outlined(c, ball, Radial(cx - 14, cy - 16, 60, Shade(body, 1.4f), Shade(body, 0.85f)), ink, 2.5f);
    if (state == 1)
        for (int k = 0; k < 8; ++k) {
            float a = k * PI / 4;
            Outlined(c, Circle(cx + std::sin(a) * 33, cy - std::cos(a) * 33, 4), Shade(body, 0.6f), ink, 1.2f);
        }
    Fill(c, Ellipse(cx - 16, cy - 22, 10, 6), WithAlpha(Hex(0xffffff), 0.45f));
    Fill(c, Ellipse(cx - 24, cy + 10, 6, 3.5f), WithAlpha(art.C("player.cheek"), 0.7f));
    Fill(c, Ellipse(cx + 24, cy + 10, 6, 3.5f), WithAlpha(art.C("player.cheek"), 0.7f));
    if (state == 3) {
        for (float ex : {cx - 15, cx + 15})
            Fill(c, Polyline({{ex - 7, cy - 2}, {ex, cy + 3}, {ex + 7, cy - 2}}, 2.5f), ink);
        Fill(c, Ellipse(cx, cy + 16, 4, 3), ink);
        TextStyle st;
        st.size = 16;
        st.bold = 0.6f;
        st.fill = Solid(Hex(0xffffff));
        st.outline = ink;
        st.outlineWidth = 1.5f;
        DrawText(c, art, "z", x + 100, y + 26, st);
        st.size = 22;
        DrawText(c, art, "Z", x + 112, y + 12, st);
    } else if (state == 2) {
        for (float ex : {cx - 15, cx + 15}) {
            Pts sp;
            for (int i = 0; i <= 20; ++i) {
                float t = i / 20.0f, a = t * 4 * PI;
                sp.push_back({ex + std::cos(a) * 7 * t, cy - 2 + std::sin(a) * 7 * t});
            }
            Outlined(c, Circle(ex, cy - 2, 8.5f), Hex(0xffffff), ink, 1.5f);
            Fill(c, Polyline(sp, 1.6f), ink);
        }
        Outlined(c, Ellipse(cx, cy + 19, 7, 4), Hex(0x6a2a3a), ink, 1.5f);
        Sparkles(c, cx, y + 12, 34, art.C("star"));
    } else {
        BigEyes(c, art, cx - 15, cx + 15, cy - 4, 8, 0, angry);
        if (state == 1) Outlined(c, Ellipse(cx, cy + 19, 9, 8), Hex(0x6a2a3a), ink, 2);
        else if (angry)
            Outlined(
                c,
                Polygon({{cx - 10, cy + 22}, {cx - 5, cy + 16}, {cx, cy + 22}, {cx + 5, cy + 16}, {cx + 10, cy + 22}}),
                Hex(0xffffff), ink, 1.5f);
        else Fill(c, Polyline({{cx - 8, cy + 16}, {cx, cy + 21}, {cx + 8, cy + 16}}, 2.2f), ink);
    }
}

}  // namespace

Canvas DrawBoss2(const Art& art) {
    Canvas c = MakeCanvas(512, 256);
    for (int row = 0; row < 2; ++row) {
        bool angry = row == 1;
        float y = row * 128.0f;
        for (int state = 0; state < 3; ++state)
            DrawClipped(c, state * 128, static_cast<int>(y), 128, 128,
                        [&](Canvas& s) { Urchin(s, art, 0, 0, state, angry); });
    }
    DrawClipped(c, 384, 0, 128, 128, [&](Canvas& s) { Urchin(s, art, 0, 0, 3, false); });
    for (int mood = 0; mood < 2; ++mood)
        for (int i = 0; i < 8; ++i)
            DrawClipped(c, 384 + 32 * (i % 4), 128 + 32 * (i / 4) + 64 * mood, 32, 32,
                        [&](Canvas& s) { Spine(s, art, 0, 0, i * PI / 4, mood == 1); });
    return c;
}

namespace {

// The boar facing left. The game keeps it on a floor line that puts the
// cell's bottom edge a row below the arena's ground, under the boss panel:
// its feet stand BOAR_FEET_ABOVE_CELL_BOTTOM pixels higher, on that ground.
constexpr float BOAR_FEET_ABOVE_CELL_BOTTOM = 28;
void Boar(Canvas& c, const Art& art, float x, float y, bool angry) {
    Rgba ink = art.C("outline");
    Rgba fur = art.C(angry ? "boss3.fur.angry" : "boss3.fur"), mane = art.C(angry ? "boss3.mane.angry" : "boss3.mane");
    Rgba snout = art.C("boss3.snout"), tusk = art.C("boss3.tusk");
    for (float lx : {50.0f, 80.0f, 126.0f, 152.0f}) {
        bool front = lx == 50.0f || lx == 126.0f;
        Outlined(c, RoundRect(x + lx - 9, y + 88, x + lx + 9, y + 122, 5), Shade(fur, front ? 0.95f : 0.75f), ink, 2);
        Outlined(c, RoundRect(x + lx - 10, y + 116, x + lx + 10, y + 127, 3), art.C("boss3.hoof"), ink, 2);
    }
    // Curly tail and a spiky mane along the back (the stomp lands there).
    Pts tail;
    for (int i = 0; i <= 16; ++i) {
        float t = i / 16.0f, a = t * 2.5f * PI;
        tail.push_back({x + 176 + std::cos(a) * 8 * (1 - t * 0.5f), y + 52 + std::sin(a) * 8 * (1 - t * 0.5f)});
    }
    Outlined(c, Polyline(tail, 3.5f), fur, ink, 1.5f);
    Pts spikes;
    for (int k = 0; k <= 8; ++k) {
        float t = k / 8.0f, px = x + 56 + t * 110;
        float base = y + 54 - 16 * std::sin(t * PI);
        spikes.push_back({px, base + 16});
        if (k < 8) spikes.push_back({px + 7, base - 10});
    }
    spikes.push_back({x + 166, y + 78});
    spikes.push_back({x + 56, y + 78});
    Outlined(c, Polygon(spikes), Linear(0, y + 30, Shade(mane, 1.3f), 0, y + 70, mane), ink, 2);
    Shape body = Ellipse(x + 110, y + 73, 68, 33);
    Outlined(c, body, Radial(x + 90, y + 50, 100, Shade(fur, 1.25f), Shade(fur, 0.85f)), ink, 2.5f);
    // Head to the left with snout and tusks.
    Shape head = Ellipse(x + 46, y + 70, 36, 30);
    Outlined(c, head, Radial(x + 36, y + 58, 50, Shade(fur, 1.3f), fur), ink, 2.5f);
    Outlined(c, Polygon({{x + 52, y + 44}, {x + 64, y + 30}, {x + 72, y + 50}}), Shade(fur, 0.9f), ink, 2);
    Outlined(c, RoundRect(x + 6, y + 68, x + 34, y + 94, 10), Radial(x + 16, y + 76, 24, Shade(snout, 1.3f), snout),
             ink, 2);
    for (float nx : {15.0f, 26.0f}) Fill(c, Ellipse(x + nx, y + 81, 2.5f, 4), Shade(snout, 0.5f));
    Outlined(c, Polygon({{x + 32, y + 92}, {x + 22, y + 72}, {x + 38, y + 90}}), tusk, ink, 1.8f);
    Outlined(c, Polygon({{x + 44, y + 94}, {x + 40, y + 76}, {x + 50, y + 92}}), tusk, ink, 1.8f);
    BigEyes(c, art, x + 38, x + 60, y + 58, 6, -1, true);
    if (angry) {
        for (int k = 0; k < 3; ++k)
            Fill(c, Circle(x + 4 - k * 2, y + 90 - k * 8, 5 + k * 1.5f), WithAlpha(Hex(0xffffff), 0.75f));
        Fill(c, Polyline({{x + 96, y + 54}, {x + 116, y + 62}, {x + 104, y + 70}, {x + 124, y + 78}}, 3),
             WithAlpha(Shade(fur, 0.6f), 0.9f));
    }
}

}  // namespace

Canvas DrawBoss3(const Art& art) {
    Canvas c = MakeCanvas(384, 256);
    for (int row = 0; row < 2; ++row) {
        float y = row * 128.0f;
        for (int k = 0; k < 2; ++k)
            DrawClipped(c, k * 192, static_cast<int>(y), 192, 128,
                        [&](Canvas& s) { Boar(s, art, 0, -BOAR_FEET_ABOVE_CELL_BOTTOM, row == 1); });
        MirrorRect(c, 192, static_cast<int>(y), 192, 128);
    }
    return c;
}

namespace {

// The giant witch faces left, towards the arena. Her staff's orb is at the
// casting point, the left edge 128 px above her feet cell.
void Witch(Canvas& c, const Art& art, float x, bool angry) {
    Rgba ink = art.C("outline");
    Rgba robe = art.C(angry ? "boss4.robe.angry" : "boss4.robe"), trim = art.C("boss4.trim");
    Rgba skin = art.C("boss4.skin"), hair = art.C(angry ? "boss4.hair.angry" : "boss4.hair");
    if (angry)
        Fill(c, Ellipse(x + 100, 230, 96, 200),
             Radial(x + 100, 230, 200, WithAlpha(art.C("boss4.aura"), 0.5f), WithAlpha(art.C("boss4.aura"), 0)));
    // Hair streaming behind her.
    Pts hairPts = {{x + 96, 96},   {x + 150, 110}, {x + 178, 170}, {x + 186, 240},
                   {x + 160, 230}, {x + 170, 280}, {x + 136, 250}, {x + 118, 170}};
    if (angry)
        hairPts = {{x + 96, 96},   {x + 160, 100}, {x + 190, 150}, {x + 178, 190}, {x + 191, 236},
                   {x + 158, 222}, {x + 176, 290}, {x + 134, 248}, {x + 118, 170}};
    Outlined(c, Polygon(hairPts), Linear(0, 100, Shade(hair, 1.2f), 0, 280, Shade(hair, 0.8f)), ink, 2.5f);
    // Robe: a long bell down to the cell's bottom edge.
    Pts robePts = {{x + 84, 170}, {x + 132, 170}, {x + 168, 330}, {x + 186, 412}, {x + 40, 412}, {x + 56, 300}};
    Shape robeShape = Polygon(robePts);
    Outlined(c, robeShape, Linear(x + 40, 0, Shade(robe, 1.25f), x + 186, 0, Shade(robe, 0.8f)), ink, 2.5f);
    Fill(c, Intersect(Grow(robeShape, -2.5f), Rect(x, 392, x + 192, 404)), trim);
    for (auto [sx, sy] : Pts{{80, 260}, {130, 300}, {96, 350}, {150, 372}, {70, 388}})
        Fill(c, Star(x + sx, sy, 6, 2.4f, 5), WithAlpha(trim, 0.9f));
    Outlined(c, RoundRect(x + 72, 176, x + 144, 190, 6), trim, ink, 2);
    // Arm reaching forward to the staff.
    Outlined(c, Polyline({{x + 92, 188}, {x + 56, 232}, {x + 30, 250}}, 16), Shade(robe, 1.1f), ink, 2.5f);
    Outlined(c, Circle(x + 32, 252, 9), skin, ink, 2);
    // The staff: a crescent moon around the casting orb.
    Outlined(c, Line(x + 30, 262, x + 36, 412, 6), art.C("boss4.staff"), ink, 2);
    Shape moon = Subtract(Circle(x + 24, 254, 20), Circle(x + 14, 248, 17));
    Outlined(c, moon, art.C("goal.ball"), ink, 2);
    Fill(c, Circle(x + 18, 254, 13),
         Radial(x + 18, 254, 13, WithAlpha(art.C("boss4.ball.core"), 0.9f), WithAlpha(art.C("boss4.ball"), 0)));
    // Head and face, looking left.
    Outlined(c, Ellipse(x + 100, 130, 34, 38), Radial(x + 90, 118, 44, Shade(skin, 1.1f), skin), ink, 2.5f);
    Outlined(c, Polygon({{x + 70, 104}, {x + 136, 96}, {x + 130, 138}, {x + 112, 116}, {x + 84, 120}}), hair, ink, 2);
    if (angry) {
        for (float ex : {82.0f, 106.0f}) {
            Outlined(c, Ellipse(x + ex, 136, 7, 5), art.C("angry.eye"), ink, 2);
            Fill(c, Line(x + ex - 9, 124 + (ex < 90 ? -2.0f : 3.0f), x + ex + 8, 124 + (ex < 90 ? 3.0f : -2.0f), 3),
                 ink);
        }
        Outlined(c, Polygon({{x + 82, 156}, {x + 102, 152}, {x + 96, 162}}), Hex(0x6a2a3a), ink, 2);
    } else {
        for (float ex : {82.0f, 106.0f}) {
            Outlined(c, Ellipse(x + ex, 136, 6, 7), Hex(0xffffff), ink, 2);
            Fill(c, Circle(x + ex - 2.5f, 137, 3.5f), art.C("boss4.eye"));
        }
        Fill(c, Polyline({{x + 84, 156}, {x + 93, 160}, {x + 101, 155}}, 2.5f), ink);
    }
    Fill(c, Ellipse(x + 74, 150, 5, 3), WithAlpha(art.C("player.cheek"), 0.6f));
    // The tall bent hat.
    Pts hat = {{x + 52, 100}, {x + 150, 92}, {x + 150, 100}, {x + 124, 84}, {x + 118, 40},
               {x + 150, 10}, {x + 108, 28}, {x + 84, 82},   {x + 52, 100}};
    Outlined(c, Polygon(hat), Linear(0, 10, Shade(art.C("boss4.hat"), 1.25f), 0, 100, art.C("boss4.hat")), ink, 2.5f);
    Outlined(c, Ellipse(x + 100, 94, 56, 9), art.C("boss4.hat"), ink, 2.5f);
    Fill(c, Polygon({{x + 87, 80}, {x + 123, 77}, {x + 124, 86}, {x + 86, 89}}), trim);
    Fill(c, Star(x + 106, 60, 7, 3, 5), trim);
}

}  // namespace

// Two cells of 192 px hold the calm and the angry witch, which leaves the columns from 384 on for
// the ball.
Canvas DrawBoss4(const Art& art) {
    Canvas c = MakeCanvas(512, 416);
    for (int k = 0; k < 2; ++k) DrawClipped(c, k * 192, 0, 192, 416, [&](Canvas& s) { Witch(s, art, 0, k == 1); });
    // The magic ball at (416, 0); it is shown turning at two thirds of its size.
    float cx = 464, cy = 48;
    Rgba ball = art.C("boss4.ball"), core = art.C("boss4.ball.core"), ink = art.C("outline");
    // The glow is drawn straight onto the sheet, without clipping. Its radius of 47 around (464,
    // 48) keeps it within the 96 px square that starts at x = 416; a larger one would spill over.
    Fill(c, Circle(cx, cy, 47), Radial(cx, cy, 47, WithAlpha(ball, 0.7f), WithAlpha(ball, 0)));
    Outlined(c, Circle(cx, cy, 32), Radial(cx - 8, cy - 10, 42, core, ball), ink, 3);
    for (int k = 0; k < 3; ++k) {
        float a = k * 2 * PI / 3;
        Pts arm;
        // Each arm runs from the centre out to 26 px while bending by 2.2 radians, about 126
        // degrees, so it ends inside the ball's radius of 32.
        for (int i = 0; i <= 10; ++i) {
            float t = i / 10.0f;
            arm.push_back({cx + std::cos(a + t * 2.2f) * 26 * t, cy + std::sin(a + t * 2.2f) * 26 * t});
        }
        Fill(c, Polyline(arm, 4.5f), WithAlpha(Hex(0xffffff), 0.65f));
    }
    // Covers the point where the three arms meet.
    Fill(c, Star(cx, cy, 12, 5, 5), Hex(0xffffff));
    return c;
}
