// Pickups, the HUD gauges and the small stage props: stars, hearts, items,
// lifts, the thrown hammer, the barrier bubble and the goal flag.
#include <cmath>

#include "gen/art.h"
#include "gen/art_icons.h"

namespace {

// Draws the pickups, gauges and stage props, each Draw function returning a finished canvas with
// its colours looked up by name in the Art it is given. Some helpers here serve other drawings
// too: DrawClipped gives a drawing its own cell, while DrawStarShape, DrawFireball and
// DrawItemIcon paint onto a canvas the caller owns, around a centre and at a size the caller
// picks. Shapes are laid from back to front, so moving a call changes what covers what. No state
// survives between calls.
constexpr float PI = 3.14159265f;

// Joins two round lobes and a triangle pointing down. The lobes sit 0.48 r off the middle with
// radius 0.52 r, so they overlap slightly in the centre and reach r at the sides. The shape runs
// from 0.77 r above cy to 0.9 r below it.
Shape HeartShape(float cx, float cy, float r) {
    float lobe = r * 0.52f;
    return Union({Circle(cx - r * 0.48f, cy - r * 0.25f, lobe), Circle(cx + r * 0.48f, cy - r * 0.25f, lobe),
                  Polygon({{cx - r * 0.98f, cy - r * 0.1f}, {cx + r * 0.98f, cy - r * 0.1f}, {cx, cy + r * 0.9f}})});
}

void DrawHeartShape(Canvas& c, const Art& art, float cx, float cy, float r, float line) {
    Rgba ink = art.C("outline"), red = art.C("heart");
    Outlined(c, HeartShape(cx, cy, r),
             Radial(cx - r * 0.4f, cy - r * 0.5f, r * 1.6f, Shade(red, 1.3f), Shade(red, 0.85f)), ink, line);
    Fill(c, Ellipse(cx - r * 0.45f, cy - r * 0.35f, r * 0.22f, r * 0.15f), WithAlpha(Hex(0xffffff), 0.9f));
}

}  // namespace

// Runs draw on a fresh canvas of w by h and then pastes the result at (x, y). The callback
// therefore works in coordinates local to the cell, and whatever it draws past the edge cannot
// reach a neighbouring frame.
void DrawClipped(Canvas& sheet, int x, int y, int w, int h, const std::function<void(Canvas&)>& draw) {
    Canvas cell = MakeCanvas(w, h);
    draw(cell);
    Paste(sheet, cell, x, y);
}

void DrawStarShape(Canvas& c, const Art& art, float cx, float cy, float r, Rgba body, Rgba shine) {
    Rgba ink = art.C("outline");
    Shape s = Star(cx, cy, r, r * 0.5f, 5);
    // The outline grows with the star but never drops below 1: r 7.2 would give 0.86 and gets 1,
    // while r 17 gives 2.04.
    float line = std::max(1.0f, r * 0.12f);
    Outlined(c, s, Radial(cx - r * 0.3f, cy - r * 0.4f, r * 1.3f, Shade(body, 1.25f), Shade(body, 0.85f)), ink, line);
    Fill(c, Ellipse(cx - r * 0.25f, cy - r * 0.25f, r * 0.16f, r * 0.24f), shine);
}

void DrawFireball(Canvas& c, const Art& art, float cx, float cy, float r) {
    Fill(c, Circle(cx, cy, r * 1.45f), WithAlpha(art.C("flame.glow"), 0.3f));
    Outlined(c, Circle(cx, cy, r), Radial(cx - r * 0.3f, cy - r * 0.3f, r * 1.2f, art.C("flame.core"), art.C("flame")),
             art.C("fireball.rim"), std::max(1.0f, r * 0.14f));
    Fill(c, Circle(cx - r * 0.35f, cy - r * 0.35f, r * 0.25f), WithAlpha(Hex(0xffffff), 0.85f));
}

void DrawItemIcon(Canvas& c, const Art& art, const std::string& kind, float cx, float cy, float r) {
    Rgba ink = art.C("outline");
    float lw = std::max(1.0f, r * 0.1f);
    if (kind == "fire") {
        std::vector<std::pair<float, float>> outer, inner;
        for (int i = 0; i < 24; ++i) {
            float t = i / 24.0f * 2 * PI;
            // A teardrop with its point up.
            float w = std::sin(t / 2);
            float px = std::sin(t) * w * 0.85f, py = -std::cos(t);
            outer.push_back({cx + px * r * 0.95f, cy + py * r * 0.95f + r * 0.1f});
            inner.push_back({cx + px * r * 0.5f, cy + py * r * 0.55f + r * 0.45f});
        }
        Outlined(c, Union(Polygon(outer), Circle(cx, cy + r * 0.35f, r * 0.55f)),
                 Linear(0, cy - r, art.C("flame.core"), 0, cy + r, art.C("flame")), ink, lw);
        Fill(c, Union(Polygon(inner), Circle(cx, cy + r * 0.55f, r * 0.3f)), art.C("flame.core"));
    } else if (kind == "jump") {
        Rgba spring = art.C("item.spring");
        std::vector<std::pair<float, float>> coil;
        for (int i = 0; i <= 6; ++i)
            coil.push_back({cx + ((i % 2) ? r * 0.6f : -r * 0.6f), cy + r * 0.85f - i * r * 0.22f});
        Outlined(c, Polyline(coil, r * 0.2f), Shade(spring, 1.3f), ink, lw);
        Outlined(c, RoundRect(cx - r * 0.85f, cy - r * 0.6f, cx + r * 0.85f, cy - r * 0.35f, r * 0.1f), spring, ink,
                 lw);
        Outlined(c, Polygon({{cx, cy - r}, {cx + r * 0.5f, cy - r * 0.62f}, {cx - r * 0.5f, cy - r * 0.62f}}),
                 Hex(0xffffff), ink, lw);
        Outlined(c, RoundRect(cx - r * 0.85f, cy + r * 0.75f, cx + r * 0.85f, cy + r, r * 0.1f), spring, ink, lw);
    } else if (kind == "air") {
        Rgba b = art.C("item.bubble");
        Outlined(c, Circle(cx - r * 0.15f, cy + r * 0.1f, r * 0.78f),
                 Radial(cx - r * 0.4f, cy - r * 0.3f, r * 1.2f, Shade(b, 1.5f), b), ink, lw);
        Outlined(c, Circle(cx + r * 0.62f, cy - r * 0.62f, r * 0.3f), Shade(b, 1.3f), ink, lw);
        Fill(c, Ellipse(cx - r * 0.45f, cy - r * 0.25f, r * 0.2f, r * 0.13f), Hex(0xffffff));
        Fill(c,
             Intersect(Ring(cx - r * 0.15f, cy + r * 0.1f, r * 0.55f, lw * 1.2f),
                       Rect(cx, cy + r * 0.3f, cx + r, cy + r)),
             WithAlpha(Hex(0xffffff), 0.8f));
    } else if (kind == "barrier") {
        Rgba s = art.C("item.shield");
        Shape shield = Union(RoundRect(cx - r * 0.8f, cy - r * 0.9f, cx + r * 0.8f, cy + r * 0.1f, r * 0.2f),
                             Polygon({{cx - r * 0.8f, cy}, {cx + r * 0.8f, cy}, {cx, cy + r}}));
        Outlined(c, shield, Linear(cx - r, 0, Shade(s, 1.35f), cx + r, 0, Shade(s, 0.8f)), ink, lw);
        Fill(c, Star(cx, cy - r * 0.15f, r * 0.45f, r * 0.2f, 5), Hex(0xffffff));
    }
}

Canvas DrawItems(const Art& art) {
    Canvas c = MakeCanvas(160, 32);
    // The position in this list is the cell's column in the sheet. The second entry stays empty
    // because that cell holds the fireball, which is drawn separately and brings its own halo.
    const char* kinds[] = {"fire", "", "jump", "air", "barrier"};
    for (int k = 0; k < 5; ++k) {
        float cx = k * 32 + 16.0f;
        if (k == 1) {
            DrawFireball(c, art, cx, 16, 7);
            continue;
        }
        Fill(c, Circle(cx, 16, 15), WithAlpha(art.C("item.glow"), 0.35f));
        DrawItemIcon(c, art, kinds[k], cx, 16, 12.5f);
    }
    return c;
}

Canvas DrawStar(const Art& art) {
    Canvas c = MakeCanvas(16, 16);
    DrawStarShape(c, art, 8, 8.5f, 7.2f, art.C("star"), art.C("star.shine"));
    return c;
}

Canvas DrawBlueStar(const Art& art) {
    Canvas c = MakeCanvas(24, 24);
    Fill(c, Circle(12, 12, 11.5f), WithAlpha(art.C("bluestar.glow"), 0.35f));
    DrawStarShape(c, art, 12, 12.8f, 10.5f, art.C("bluestar"), art.C("star.shine"));
    Fill(c, Star(19.5f, 4.5f, 3.5f, 0.8f, 4), Hex(0xffffff));
    return c;
}

Canvas DrawHeart(const Art& art) {
    Canvas c = MakeCanvas(16, 16);
    DrawHeartShape(c, art, 8, 8.3f, 7.3f, 1.1f);
    return c;
}

Canvas DrawHeart2(const Art& art) {
    Canvas c = MakeCanvas(32, 32);
    Fill(c, Circle(16, 16, 15.5f), WithAlpha(art.C("heart.glow"), 0.35f));
    DrawHeartShape(c, art, 16, 16.5f, 13, 1.5f);
    Fill(c, Star(26, 6, 4, 1, 4), Hex(0xffffff));
    return c;
}

Canvas DrawLift(const Art& art, int width) {
    Canvas c = MakeCanvas(width, 32);
    Rgba ink = art.C("outline"), plate = art.C("lift"), trim = art.C("lift.trim");
    float w = static_cast<float>(width);
    // Thrusters hang under the riding surface; the top edge is the surface itself.
    int thrusters = width > 100 ? 2 : 1;
    for (int i = 0; i < thrusters; ++i) {
        float tx = thrusters == 1 ? w / 2 : w * (i ? 0.72f : 0.28f);
        Fill(c, Ellipse(tx, 27, 7, 4.5f), WithAlpha(art.C("lift.jet"), 0.55f));
        Fill(c, Ellipse(tx, 25.5f, 4, 3), art.C("lift.jet"));
        Outlined(c, Polygon({{tx - 9, 12}, {tx + 9, 12}, {tx + 6, 23}, {tx - 6, 23}}), Shade(trim, 0.9f), ink, 1.3f);
    }
    Shape top = RoundRect(0.8f, 0.6f, w - 0.8f, 14, 4);
    Fill(c, top, ink);
    Fill(c, Grow(top, -1.5f), Linear(0, 0, Shade(plate, 1.2f), 0, 14, Shade(plate, 0.8f)));
    Fill(c, Rect(4, 9, w - 4, 11), trim);
    for (float rx = 10; rx < w - 5; rx += 20)
        Outlined(c, Circle(rx, 5.5f, 1.5f), Shade(plate, 1.4f), Shade(plate, 0.6f), 0.8f);
    return c;
}

Canvas DrawHammer(const Art& art) {
    Canvas c = MakeCanvas(32, 32);
    Rgba ink = art.C("outline"), wood = art.C("hammer.handle"), head = art.C("hammer.head");
    Outlined(c, RoundRect(13.5f, 11, 18.5f, 30, 2), Linear(13, 0, Shade(wood, 1.2f), 19, 0, Shade(wood, 0.8f)), ink,
             1.3f);
    Outlined(c, RoundRect(4, 3, 28, 14, 3.5f), Linear(0, 3, Shade(head, 1.25f), 0, 14, Shade(head, 0.8f)), ink, 1.3f);
    Fill(c, Rect(8, 3.5f, 10, 13.5f), Shade(head, 0.7f));
    Fill(c, Rect(22, 3.5f, 24, 13.5f), Shade(head, 0.7f));
    Fill(c, Rect(6, 5, 26, 6.5f), WithAlpha(Hex(0xffffff), 0.5f));
    return c;
}

Canvas DrawBarrier(const Art& art) {
    Canvas c = MakeCanvas(288, 192);
    for (int hits = 3; hits >= 1; --hits) {
        Rgba colour = art.C("barrier." + std::to_string(hits));
        for (int row = 0; row < 2; ++row) {
            float cx = (3 - hits) * 96 + 48.0f, cy = row * 96 + 48.0f;
            Fill(c, Circle(cx, cy, 44), Radial(cx, cy, 44, WithAlpha(colour, 0.05f), WithAlpha(colour, 0.45f)));
            Stroke(c, Circle(cx, cy, 43), WithAlpha(Shade(colour, 1.4f), 0.95f), 2.5f);
            // The glints turn between the two frames; one orb per hit left circles it.
            float spin = row * PI / 4;
            for (int k = 0; k < 4; ++k) {
                float a = spin + k * PI / 2;
                Fill(c, Intersect(Ring(cx, cy, 38, 2), Rotate(Rect(cx - 3, cy - 50, cx + 3, cy), cx, cy, a)),
                     WithAlpha(Hex(0xffffff), 0.5f));
            }
            Fill(c, Ellipse(cx - 20, cy - 24, 9, 5), WithAlpha(Hex(0xffffff), 0.55f));
            for (int k = 0; k < hits; ++k) {
                float a = -PI / 2 + spin * 2 + k * 2 * PI / 3;
                float ox = cx + 43 * std::cos(a), oy = cy + 43 * std::sin(a);
                Outlined(c, Circle(ox, oy, 4), Shade(colour, 1.5f), WithAlpha(Shade(colour, 0.6f), 1), 1.2f);
            }
        }
    }
    return c;
}

// Builds its two palette names from the given one, so each gauge needs both a left and a right
// entry. The colour blends across the width and is then shaded by height.
Canvas DrawGauge(const Art& art, const std::string& name, int width, int height) {
    Canvas c = MakeCanvas(width, height);
    Rgba a = art.C("gauge." + name + ".left"), b = art.C("gauge." + name + ".right");
    float h = static_cast<float>(height);
    FillRectPaint(c, 0, 0, width, height, [=](float x, float y) {
        Rgba base = Mix(a, b, x / width);
        float v = y / h;
        // A glossy band near the top and a darker lower edge.
        if (v < 0.35f) return Shade(base, 1.0f + 0.35f * (1 - v / 0.35f));
        // Brightness falls from 1.35 at the top to 1 at 0.35 of the height, then on to 0.7 at the
        // bottom. Both formulas give 1 at the switch, so no line shows there.
        return Shade(base, 1.0f - 0.3f * (v - 0.35f) / 0.65f);
    });
    return c;
}

Canvas DrawGoalFlag(const Art& art) {
    Canvas c = MakeCanvas(160, 320);
    Rgba ink = art.C("outline"), pole = art.C("pole"), flag = art.C("goal.flag"), base = art.C("goal.base");
    float px = 14;
    Outlined(c, Rect(px - 3, 14, px + 3, 304), Linear(px - 3, 0, Shade(pole, 1.3f), px + 3, 0, Shade(pole, 0.8f)), ink,
             1.5f);
    Outlined(c, Circle(px, 11, 7), Radial(px - 2, 9, 8, Shade(art.C("goal.ball"), 1.4f), art.C("goal.ball")), ink,
             1.5f);
    // A waving banner; its hem follows a sine so it looks caught by the wind.
    auto wave = [](float x) { return 5 * std::sin((x - 17) / 22.0f); };
    std::vector<std::pair<float, float>> cloth;
    for (float x = 17; x <= 146; x += 4) cloth.push_back({x, 24 + wave(x)});
    for (float x = 146; x >= 17; x -= 4) cloth.push_back({x, 24 + 64 - (x - 17) * 0.12f + wave(x)});
    Shape banner = Polygon(cloth);
    Outlined(c, banner, Linear(17, 0, Shade(flag, 1.15f), 146, 0, Shade(flag, 0.85f)), ink, 1.8f);
    Fill(c,
         Intersect(Grow(banner, -4),
                   Shape{[=](float x, float y) { return std::fabs(y - 30 - wave(x)) - 2; }, {17, 20, 146, 40}}),
         WithAlpha(Hex(0xffffff), 0.6f));
    DrawStarShape(c, art, 70, 54 + wave(70), 17, art.C("star"), art.C("star.shine"));
    TextStyle st;
    st.size = 16;
    st.bold = 0.6f;
    st.fill = Solid(Hex(0xffffff));
    st.outline = ink;
    st.outlineWidth = 1.5f;
    DrawText(c, art, "GOAL", 118, 56 + wave(118), st);
    Outlined(c, RoundRect(1.5f, 302, 27, 318.5f, 3), Linear(0, 302, Shade(base, 1.2f), 0, 320, Shade(base, 0.8f)), ink,
             1.5f);
    Outlined(c, RoundRect(6, 296, 22, 304, 2), Shade(base, 1.1f), ink, 1.2f);
    return c;
}
