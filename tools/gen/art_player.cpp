// The hero Peko: a round mochi-like child with a leaf sprout, a tunic and a
// scarf. The sheet shows him facing left; the game mirrors him for the right.
#include <cmath>

#include "gen/art.h"

namespace {

constexpr float PI = 3.14159265f;

// Places the figure: coordinates are given on the 32 x 64 cell of a
// left-facing Peko and mapped to the target position, scale and facing.
struct Frame {
    float ox, oy, s;
    bool left;
    float X(float x) const { return ox + (left ? x : 32 - x) * s; }
    float Y(float y) const { return oy + y * s; }
    float L(float v) const { return v * s; }
    Shape Circ(float x, float y, float r) const { return Circle(X(x), Y(y), L(r)); }
    Shape Ell(float x, float y, float rx, float ry) const { return Ellipse(X(x), Y(y), L(rx), L(ry)); }
    Shape Seg(float x0, float y0, float x1, float y1, float t) const { return Line(X(x0), Y(y0), X(x1), Y(y1), L(t)); }
    Shape Poly(std::vector<std::pair<float, float>> pts) const {
        for (auto& p : pts) p = {X(p.first), Y(p.second)};
        return Polygon(pts);
    }
    Shape Path(std::vector<std::pair<float, float>> pts, float t) const {
        for (auto& p : pts) p = {X(p.first), Y(p.second)};
        return Polyline(pts, L(t));
    }
    Shape Box(float x0, float y0, float x1, float y1, float r) const {
        float a = X(x0), b = X(x1);
        return RoundRect(std::min(a, b), Y(y0), std::max(a, b), Y(y1), L(r));
    }
};

// Where the moving parts are in one frame of the walk.
struct Limbs {
    float bob;          // body rise in pixels (negative = up)
    float footX[2];     // x of the far and the near foot
    float footLift[2];  // how far each foot is off the ground
    float handX[2];     // x of the far and the near hand
    float handY[2] = {42, 42};
    float headY() const { return 19 + bob; }
};

Limbs WalkLimbs(float phase, float stride) {
    float a = 2 * PI * phase;
    Limbs l;
    l.bob = -std::round(1.5f * (1 - std::fabs(std::sin(a))));
    l.footX[0] = 16 + stride * std::sin(a);
    l.footX[1] = 16 - stride * std::sin(a);
    l.footLift[0] = std::max(0.0f, -std::cos(a)) * 3;
    l.footLift[1] = std::max(0.0f, std::cos(a)) * 3;
    l.handX[0] = 17 - 4 * std::sin(a);
    l.handX[1] = 15 + 4 * std::sin(a);
    return l;
}

const float LINE = 1.3f;

void DrawFigure(Canvas& c, const Art& art, const Frame& f, const Limbs& l, int outfit) {
    Rgba ink = art.C("outline");
    std::string o = outfit == 1 ? "fire." : "player.";
    Rgba skin = art.C("player.skin"), cheek = art.C("player.cheek");
    Rgba tunic = art.C(o + "tunic"), tunicDark = art.C(o + "tunic.dark"), scarf = art.C(o + "scarf");
    Rgba shoe = art.C("player.shoe");
    float lw = f.L(LINE);
    float b = l.bob;

    // Legs and the far hand sit behind the body.
    for (int i = 0; i < 2; ++i) {
        float fx = l.footX[i], fy = 59.5f - l.footLift[i];
        Outlined(c, f.Seg(16 + (i ? -3 : 3), 47 + b, fx, fy - 2, 4.2f), i ? tunicDark : Shade(tunicDark, 0.8f), ink,
                 lw);
        Outlined(c, f.Ell(fx - 1, fy, 4.6f, 3.0f), i ? shoe : Shade(shoe, 0.8f), ink, lw);
    }
    Outlined(c, f.Seg(17, 33 + b, l.handX[0] + 2, l.handY[0] - 1 + b, 3.6f), Shade(tunicDark, 0.8f), ink, lw);
    Outlined(c, f.Circ(l.handX[0] + 2, l.handY[0] + b, 2.5f), Shade(skin, 0.85f), ink, lw);

    // Tunic: a bell shape, darker at the hem.
    Shape body = f.Box(8, 29 + b, 24, 50 + b, 6.5f);
    Outlined(c, body, Linear(0, f.Y(32 + b), tunic, 0, f.Y(50 + b), tunicDark), ink, lw);
    if (outfit == 1) {
        // The fire outfit carries a flame badge on the chest.
        Shape flame = f.Poly({{19, 38 + b},
                              {17, 43 + b},
                              {18.5f, 47 + b},
                              {21.5f, 47 + b},
                              {23, 43 + b},
                              {21.5f, 40 + b},
                              {20.5f, 42.5f + b}});
        Outlined(c, flame, art.C("fire.badge"), ink, f.L(1));
    } else {
        Fill(c, f.Circ(12, 40 + b, 1.3f), Shade(tunic, 1.35f));
        Fill(c, f.Circ(12, 45 + b, 1.3f), Shade(tunic, 1.35f));
    }
    // Scarf with a tail flapping behind (to the right of a left-facing Peko).
    Outlined(c, f.Box(8.5f, 28 + b, 23.5f, 33 + b, 2.5f), scarf, ink, lw);
    Outlined(c, f.Poly({{21, 30 + b}, {28.5f, 32 + b + (l.bob < 0 ? -1.0f : 0.5f)}, {27.5f, 36 + b}, {21, 33 + b}}),
             Shade(scarf, 0.85f), ink, lw);

    // Head: a big soft round mochi.
    float hy = l.headY();
    Outlined(c, f.Ell(16, hy, 12.8f, 12.0f), Radial(f.X(12), f.Y(hy - 5), f.L(16), Shade(skin, 1.15f), skin), ink, lw);
    // Sprout (or a little flame with fire power) on top.
    if (outfit == 1) {
        Shape flame = f.Poly({{16, hy - 18},
                              {13, hy - 13},
                              {14, hy - 10.5f},
                              {18.5f, hy - 10.5f},
                              {19.5f, hy - 13.5f},
                              {18, hy - 15},
                              {17.5f, hy - 13}});
        Outlined(c, flame, Linear(0, f.Y(hy - 18), art.C("fire.badge"), 0, f.Y(hy - 10), art.C("fire.tunic")), ink, lw);
    } else {
        Outlined(c, f.Path({{16.5f, hy - 11.5f}, {16.5f, hy - 15}}, 1.6f), art.C("player.leaf.dark"), ink, f.L(0.9f));
        Outlined(c, f.Ell(13, hy - 16, 4, 2.2f), art.C("player.leaf"), ink, f.L(1.1f));
        Outlined(c, f.Ell(20, hy - 16.5f, 3.4f, 1.9f), art.C("player.leaf"), ink, f.L(1.1f));
    }
    // Face, turned to the left.
    for (float ex : {9.5f, 16.5f}) {
        Fill(c, f.Ell(ex, hy + 0.5f, 1.7f, 2.6f), ink);
        Fill(c, f.Circ(ex - 0.5f, hy - 0.7f, 0.75f), art.C("player.eye.shine"));
    }
    Fill(c, f.Ell(6.5f, hy + 4.5f, 2.2f, 1.3f), WithAlpha(cheek, 0.8f));
    Fill(c, f.Ell(19.5f, hy + 4.5f, 2.2f, 1.3f), WithAlpha(cheek, 0.8f));
    Fill(c, f.Path({{11.5f, hy + 4.8f}, {13, hy + 5.8f}, {14.5f, hy + 4.8f}}, 1.0f), ink);

    // The near hand swings in front.
    Outlined(c, f.Seg(15, 33 + b, l.handX[1] - 2, l.handY[1] - 1 + b, 3.6f), tunicDark, ink, lw);
    Outlined(c, f.Circ(l.handX[1] - 2, l.handY[1] + b, 2.5f), skin, ink, lw);

    if (outfit == 2) {
        // Air item: a glass bubble helmet fed by a small tank on the back.
        Outlined(c, f.Box(23, 31 + b, 29, 45 + b, 2.5f), art.C("air.tank"), ink, lw);
        Fill(c, f.Seg(25, 33 + b, 25, 42 + b, 1), Shade(art.C("air.tank"), 1.4f));
        Fill(c, f.Seg(25, 31 + b, 22, hy + 10, 1.6f), ink);
        Fill(c, f.Circ(16, hy, 15.5f), art.C("air.glass"));
        Stroke(c, f.Circ(16, hy, 15.5f), art.C("air.rim"), f.L(1.4f));
        Fill(c,
             Intersect(f.Ell(16, hy, 12.5f, 12.5f), Subtract(f.Circ(16, hy, 13.5f), f.Circ(17.5f, hy + 1.5f, 13.0f))),
             WithAlpha(Hex(0xffffff), 0.85f));
    }
}

// A frame of the "caught" overlay: vines binding Peko (drawn over any outfit).
void DrawCaught(Canvas& c, const Art& art, const Frame& f, const Limbs& l, float phase) {
    Rgba ink = art.C("outline"), vine = art.C("caught.vine"), leaf = art.C("caught.leaf");
    float b = l.bob, lw = f.L(1.1f);
    float w = std::sin(2 * PI * phase) * 1.2f;
    Outlined(c, f.Path({{5, 35 + b}, {11, 38 + b}, {18, 37 + b}, {27, 40 + b}}, 2.6f), vine, ink, lw);
    Outlined(c, f.Path({{5, 45 + b}, {12, 42 + b}, {20, 45 + b}, {27, 43 + b}}, 2.6f), vine, ink, lw);
    Outlined(c, f.Path({{27, 40 + b}, {29 + w, 48}, {27 - w, 55}, {30, 62}}, 2.2f), vine, ink, lw);
    Outlined(c, f.Path({{5, 45 + b}, {3 - w, 52}, {5 + w, 58}, {2, 63}}, 2.2f), vine, ink, lw);
    Outlined(c, f.Path({{6, 22 + b}, {3, 27 + b}, {5, 35 + b}}, 2.0f), vine, ink, lw);
    for (auto [x, y] : std::vector<std::pair<float, float>>{{11, 38}, {20, 45}, {28.5f, 50}, {3.5f, 54}})
        Outlined(c, f.Ell(x, y + (y < 47 ? b : 0) - 2, 1.9f, 1.2f), leaf, ink, f.L(0.8f));
}

// A frame of the "slowed" overlay: heavy eyelids, a sluggish swirl cloud and sweat.
void DrawSlowed(Canvas& c, const Art& art, const Frame& f, const Limbs& l, float phase) {
    Rgba ink = art.C("outline"), cloud = art.C("slow.cloud"), swirl = art.C("slow.swirl");
    float hy = l.headY();
    for (float ex : {9.5f, 16.5f}) {
        Fill(c, Intersect(f.Ell(ex, hy + 0.5f, 2.6f, 3.4f), Rect(0, 0, 1e4f, f.Y(hy + 0.6f))), art.C("player.skin"));
        Fill(c, f.Seg(ex - 2.3f, hy + 0.6f, ex + 2.3f, hy + 0.6f, 1.0f), ink);
    }
    float drift = std::sin(2 * PI * phase) * 1.0f;
    Shape puff =
        Union({f.Circ(11 + drift, 3.5f, 3.6f), f.Circ(16.5f + drift, 2.8f, 4.2f), f.Circ(22 + drift, 3.8f, 3.4f)});
    Outlined(c, puff, WithAlpha(cloud, 0.92f), ink, f.L(1.1f));
    std::vector<std::pair<float, float>> spiral;
    for (int i = 0; i <= 14; ++i) {
        float t = i / 14.0f, a = t * 3.2f * PI + phase * 2 * PI;
        spiral.push_back({16.5f + drift + std::cos(a) * (0.4f + 2.6f * t), 3.2f + std::sin(a) * (0.3f + 1.8f * t)});
    }
    Fill(c, f.Path(spiral, 0.9f), swirl);
    Shape drop = Union(f.Circ(26, hy - 3, 1.6f), f.Poly({{26, hy - 7.5f}, {24.6f, hy - 3.4f}, {27.4f, hy - 3.4f}}));
    Outlined(c, drop, art.C("slow.sweat"), ink, f.L(0.8f));
}

}  // namespace

void DrawPlayerFigure(Canvas& canvas, const Art& art, float x, float y, const PlayerPose& pose) {
    Frame f{x, y, pose.scale, pose.facingLeft};
    Limbs l = WalkLimbs(pose.phase, 5);
    if (pose.cheer) {
        l.handX[0] = 29, l.handX[1] = 3;
        l.handY[0] = l.handY[1] = 24;
    }
    DrawFigure(canvas, art, f, l, pose.outfit);
}

Canvas DrawPlayerSheet(const Art& art) {
    Canvas c = MakeCanvas(256, 320);
    for (int col = 0; col < 8; ++col) {
        float phase = col / 8.0f;
        Frame f{col * 32.0f, 0, 1, true};
        Limbs l = WalkLimbs(phase, 5);
        DrawFigure(c, art, f, l, 0);
        f.oy = 64;
        DrawFigure(c, art, f, l, 1);
        f.oy = 128;
        DrawCaught(c, art, f, l, phase);
        f.oy = 192;
        DrawSlowed(c, art, f, l, phase);
        f.oy = 256;
        DrawFigure(c, art, f, l, 2);
    }
    return c;
}

Canvas DrawLoadingRunner(const Art& art) {
    // The runner rides the growing end of the loading bar, so he faces right.
    Canvas c = MakeCanvas(240, 80);
    for (int k = 0; k < 6; ++k) {
        Frame f{k * 40.0f, 0, 1.25f, false};
        Limbs l = WalkLimbs(k / 6.0f, 6.5f);
        l.bob -= 1;
        DrawFigure(c, art, f, l, 0);
    }
    return c;
}

Canvas DrawWaitSign(const Art& art) {
    Canvas c = MakeCanvas(200, 120);
    Rgba ink = art.C("outline"), wood = art.C("sign.wood"), dark = art.C("sign.wood.dark");
    for (float px : {46.0f, 154.0f}) Outlined(c, RoundRect(px - 5, 70, px + 5, 118, 2), dark, ink, 2);
    Shape board = RoundRect(6, 8, 194, 88, 12);
    Outlined(c, board, Linear(0, 8, Shade(wood, 1.12f), 0, 88, wood), ink, 2.5f);
    for (float gy : {30.0f, 52.0f, 70.0f})
        Fill(c, Intersect(Line(16, gy, 184, gy + 3, 1.2f), Grow(board, -5)), WithAlpha(dark, 0.45f));
    Stroke(c, RoundRect(13, 15, 187, 81, 8), WithAlpha(dark, 0.8f), 1.5f);
    TextStyle st;
    st.size = 22;
    st.bold = 0.6f;
    st.fill = Solid(art.C("sign.text"));
    DrawText(c, art, art.T("wait.line1"), 100, 34, st);
    DrawText(c, art, art.T("wait.line2"), 100, 62, st);
    for (float nx : {22.0f, 178.0f}) Outlined(c, Circle(nx, 20, 2.5f), art.C("sign.nail"), ink, 1);
    return c;
}
