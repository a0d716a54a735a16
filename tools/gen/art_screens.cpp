// The nine stage backgrounds, the wind gust, and the full-screen pictures:
// banners, game over, pause and the title logo.
#include <cmath>
#include <cstdint>

#include "gen/art.h"

namespace {

constexpr float PI = 3.14159265f;
using Pts = std::vector<std::pair<float, float>>;

// A small fixed-seed generator so scattered stars and bubbles land in the
// same places on every run.
struct Scatter {
    // The seed itself is the starting state, so each scene picks its layout with one number, as in
    // Scatter s{7}. Draws come from a single sequence: adding, removing or reordering one Range
    // call in a scene moves everything scattered after it.
    uint32_t state;
    float Next() {
        // Unsigned arithmetic wraps at 32 bits, and the sequence relies on that wrap.
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits and keeps 24, which a float holds exactly. The largest value is
        // 16777215 / 16777216, so the result is at least 0 and stays below 1.
        return ((state >> 8) & 0xffffff) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// Paints the whole canvas whatever y0 and y1 are; they only place the two ends of the gradient. It
// overwrites what is there, so it has to come first in a scene.
void Sky(Canvas& c, Rgba top, Rgba bottom, float y0 = 0, float y1 = 480) {
    FillRectPaint(c, 0, 0, c.width, c.height, Linear(0, y0, top, 0, y1, bottom));
}

Shape CloudShape(float cx, float cy, float w) {
    float h = w * 0.32f;
    return Union({Circle(cx - w * 0.28f, cy, h * 0.75f), Circle(cx, cy - h * 0.45f, h * 1.0f),
                  Circle(cx + w * 0.28f, cy - h * 0.1f, h * 0.8f),
                  RoundRect(cx - w * 0.5f, cy - h * 0.2f, cx + w * 0.5f, cy + h * 0.6f, h * 0.4f)});
}

void CloudPuff(Canvas& c, float cx, float cy, float w, Rgba body, Rgba line) {
    Shape s = CloudShape(cx, cy, w);
    // The shape is one union, so the line follows only the outer silhouette and not the circles
    // inside it. The gradient moves with cy and w, so puffs of different sizes are shaded alike.
    Outlined(c, s, Linear(0, cy - w * 0.4f, Shade(body, 1.1f), 0, cy + w * 0.2f, Shade(body, 0.93f)), line, 2);
}

// Rolling hills: a sum of sines as the skyline.
void Hills(Canvas& c, float base, float amp, float freq, float phase, Rgba fill, Rgba line, float bottomShade = 0.85f) {
    auto top = [=](float x) {
        return base - amp * (0.6f * std::sin(x * freq + phase) + 0.4f * std::sin(x * freq * 2.3f + phase * 1.7f));
    };
    FillBelow(c, 0, c.width, top, static_cast<float>(c.height),
              Linear(0, base - amp, Shade(fill, 1.08f), 0, c.height, Shade(fill, bottomShade)), line, 2);
}

void RoundTree(Canvas& c, float x, float ground, float size, Rgba leaf, Rgba trunk, Rgba line) {
    Outlined(c, RoundRect(x - size * 0.12f, ground - size * 0.9f, x + size * 0.12f, ground + 4, 3), trunk, line, 2);
    Outlined(c,
             Union(Circle(x, ground - size * 1.25f, size * 0.55f),
                   Circle(x - size * 0.35f, ground - size * 0.95f, size * 0.38f)),
             Radial(x - size * 0.2f, ground - size * 1.5f, size, Shade(leaf, 1.2f), leaf), line, 2);
}

Canvas Grassland(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    Sky(c, art.C("bg0.sky.top"), art.C("bg0.sky.bottom"));
    Fill(c, Circle(540, 80, 90),
         Radial(540, 80, 90, WithAlpha(art.C("bg0.sun"), 0.5f), WithAlpha(art.C("bg0.sun"), 0)));
    Outlined(c, Circle(540, 80, 34), art.C("bg0.sun"), WithAlpha(Shade(art.C("bg0.sun"), 0.85f), 1), 3);
    Rgba cloud = art.C("bg0.cloud"), cloudLine = art.C("bg0.cloud.line");
    CloudPuff(c, 120, 90, 150, cloud, cloudLine);
    CloudPuff(c, 360, 60, 110, cloud, cloudLine);
    CloudPuff(c, 420, 170, 90, cloud, cloudLine);
    Hills(c, 300, 40, 0.012f, 0.5f, art.C("bg0.hill.far"), art.C("bg0.hill.far.line"));
    Hills(c, 370, 30, 0.018f, 2.0f, art.C("bg0.hill.near"), art.C("bg0.hill.near.line"));
    for (auto [tx, sz] : Pts{{90, 40}, {250, 30}, {470, 44}, {590, 28}}) {
        float ground = 375 - 30 * (0.6f * std::sin(tx * 0.018f + 2.0f) + 0.4f * std::sin(tx * 0.018f * 2.3f + 3.4f));
        RoundTree(c, tx, ground, sz, art.C("bg0.tree"), art.C("bg0.trunk"), art.C("bg0.hill.near.line"));
    }
    Scatter s{7};
    for (int i = 0; i < 40; ++i) {
        float x = s.Range(0, 640), y = s.Range(400, 475);
        Fill(c, Circle(x, y, 2.2f), WithAlpha(i % 2 ? art.C("flower.yellow") : Hex(0xffffff), 0.85f));
    }
    return c;
}

Canvas Sea(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    Sky(c, art.C("bg1.top"), art.C("bg1.bottom"));
    // Light shafts from the surface.
    for (int k = 0; k < 5; ++k) {
        float x = 60 + k * 135;
        Fill(c, Polygon({{x, 0}, {x + 50, 0}, {x - 40, 480}, {x - 140, 480}}),
             Linear(0, 0, WithAlpha(Hex(0xffffff), 0.16f), 0, 420, WithAlpha(Hex(0xffffff), 0)));
    }
    Hills(c, 360, 40, 0.01f, 1.0f, art.C("bg1.rock"), art.C("bg1.rock.line"));
    // A far rock arch.
    Outlined(c, Subtract(Ellipse(470, 360, 110, 120), Ellipse(470, 380, 60, 80)), art.C("bg1.rock"),
             art.C("bg1.rock.line"), 2);
    Hills(c, 430, 14, 0.02f, 0.3f, art.C("bg1.sand"), art.C("bg1.sand.line"));
    Scatter s{11};
    for (int i = 0; i < 9; ++i) {
        float x = s.Range(10, 630);
        Pts weed;
        for (int j = 0; j <= 10; ++j) weed.push_back({x + 6 * std::sin(j * 0.8f + i), 470 - j * s.Range(7, 10)});
        Outlined(c, Polyline(weed, 7), art.C("bg1.weed"), art.C("bg1.rock.line"), 1.5f);
    }
    for (int i = 0; i < 30; ++i) {
        float x = s.Range(0, 640), y = s.Range(20, 420), r = s.Range(2, 7);
        Stroke(c, Circle(x, y, r), WithAlpha(Hex(0xffffff), 0.45f), 1.5f);
        Fill(c, Circle(x - r * 0.35f, y - r * 0.35f, r * 0.28f), WithAlpha(Hex(0xffffff), 0.6f));
    }
    return c;
}

Canvas WindyHills(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    Sky(c, art.C("bg2.sky.top"), art.C("bg2.sky.bottom"));
    Rgba streak = WithAlpha(Hex(0xffffff), 0.7f);
    for (auto [x, y, w] : std::vector<std::tuple<float, float, float>>{
             {80, 70, 220}, {380, 110, 260}, {200, 180, 180}, {520, 40, 160}}) {
        Fill(c, Union(Ellipse(x, y, w * 0.5f, 12), Ellipse(x + w * 0.15f, y - 8, w * 0.3f, 10)),
             WithAlpha(art.C("bg2.cloud"), 0.85f));
        Fill(c, Line(x - w * 0.6f, y + 18, x + w * 0.4f, y + 18, 2), streak);
    }
    Hills(c, 320, 55, 0.009f, 0.2f, art.C("bg2.hill.far"), art.C("bg2.line"));
    // A windmill on the far hill.
    float mx = 470, my = 262;
    Outlined(c, Polygon({{mx - 14, my + 60}, {mx - 7, my}, {mx + 7, my}, {mx + 14, my + 60}}), art.C("bg2.mill"),
             art.C("bg2.line"), 2);
    for (int k = 0; k < 4; ++k) {
        float a = 0.4f + k * PI / 2;
        Outlined(c, Rotate(RoundRect(mx - 4, my - 52, mx + 4, my - 4, 2), mx, my, a), Hex(0xffffff), art.C("bg2.line"),
                 1.5f);
    }
    Outlined(c, Circle(mx, my, 5), art.C("bg2.mill"), art.C("bg2.line"), 1.5f);
    Hills(c, 390, 35, 0.015f, 1.3f, art.C("bg2.hill.near"), art.C("bg2.line"));
    Scatter s{5};
    for (int i = 0; i < 60; ++i) {
        float x = s.Range(0, 640), y = s.Range(410, 480);
        Fill(c, Polyline({{x, y}, {x + 4, y - 8}, {x + 12, y - 12}}, 2),
             WithAlpha(Shade(art.C("bg2.hill.near"), 1.25f), 0.9f));
    }
    for (int i = 0; i < 10; ++i) {
        float x = s.Range(0, 600), y = s.Range(200, 420);
        Fill(c, Polyline({{x, y}, {x + 40, y - 3}, {x + 80, y + 2}}, 2), WithAlpha(Hex(0xffffff), 0.5f));
    }
    return c;
}

Canvas Underground(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    Sky(c, art.C("bg3.top"), art.C("bg3.bottom"));
    Rgba rock = art.C("bg3.rock"), line = art.C("bg3.line");
    Hills(c, 340, 50, 0.01f, 2.0f, Shade(rock, 1.1f), line);
    Scatter s{3};
    for (int i = 0; i < 14; ++i) {
        float x = i * 48 + s.Range(0, 30), len = s.Range(40, 120), w = s.Range(14, 28);
        Outlined(c, Polygon({{x - w, -4}, {x + w, -4}, {x + s.Range(-4, 4), len}}),
                 Linear(0, 0, rock, 0, len, Shade(rock, 0.8f)), line, 2);
    }
    Hills(c, 440, 18, 0.03f, 0.0f, rock, line);
    for (int i = 0; i < 8; ++i) {
        float x = s.Range(10, 630), h = s.Range(30, 80), w = s.Range(12, 22);
        Outlined(c, Polygon({{x - w, 482}, {x + w, 482}, {x, 440 - h}}),
                 Linear(0, 400, Shade(rock, 1.2f), 0, 480, rock), line, 2);
    }
    // Glowing crystals give the cave its light.
    for (int i = 0; i < 6; ++i) {
        float x = s.Range(30, 610), y = s.Range(180, 330);
        Rgba glow = art.C("bg3.crystal");
        Fill(c, Circle(x, y, 40), Radial(x, y, 40, WithAlpha(glow, 0.35f), WithAlpha(glow, 0)));
        Outlined(c, Polygon({{x - 6, y + 10}, {x - 8, y - 4}, {x, y - 18}, {x + 8, y - 4}, {x + 6, y + 10}}), glow,
                 line, 1.5f);
        Fill(c, Line(x - 3, y - 6, x - 1, y + 4, 1.5f), WithAlpha(Hex(0xffffff), 0.8f));
    }
    return c;
}

Canvas AboveClouds(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    Sky(c, art.C("bg4.sky.top"), art.C("bg4.sky.bottom"), 0, 360);
    Fill(c, Circle(120, 110, 120),
         Radial(120, 110, 120, WithAlpha(art.C("bg4.sun"), 0.6f), WithAlpha(art.C("bg4.sun"), 0)));
    Fill(c, Circle(120, 110, 40), art.C("bg4.sun"));
    // A floating island far away.
    Outlined(c, Polygon({{430, 170}, {540, 170}, {510, 200}, {490, 230}, {470, 205}}), art.C("bg4.island"),
             art.C("bg4.line"), 2);
    Outlined(c, RoundRect(425, 160, 545, 174, 7), art.C("bg0.hill.near"), art.C("bg4.line"), 2);
    RoundTree(c, 470, 164, 22, art.C("bg0.tree"), art.C("bg0.trunk"), art.C("bg4.line"));
    // A sea of clouds in three layers, bumps made of arcs.
    for (int layer = 0; layer < 3; ++layer) {
        float base = 330 + layer * 55, r = 34 - layer * 4, phase = layer * 23.0f;
        Rgba body = Shade(art.C("bg4.cloud"), 1.0f - layer * 0.04f);
        auto top = [=](float x) {
            float u = std::fmod(x + phase + 1000, r * 1.6f) - r * 0.8f;
            return base - std::sqrt(std::max(0.0f, r * r - u * u)) * 0.7f;
        };
        FillBelow(c, 0, 640, top, 480, Linear(0, base - r, Hex(0xffffff), 0, base + 60, body), art.C("bg4.cloud.line"),
                  2);
    }
    return c;
}

Canvas HauntedNight(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    Sky(c, art.C("bg5.sky.top"), art.C("bg5.sky.bottom"));
    Scatter s{17};
    for (int i = 0; i < 60; ++i)
        Fill(c, Circle(s.Range(0, 640), s.Range(0, 300), s.Range(0.6f, 1.6f)),
             WithAlpha(Hex(0xffffff), s.Range(0.4f, 0.9f)));
    Rgba moon = art.C("bg5.moon");
    Fill(c, Circle(470, 120, 110), Radial(470, 120, 110, WithAlpha(moon, 0.4f), WithAlpha(moon, 0)));
    Fill(c, Circle(470, 120, 58), Radial(455, 105, 70, Shade(moon, 1.1f), Shade(moon, 0.9f)));
    for (auto [x, y, r] : std::vector<std::tuple<float, float, float>>{{450, 100, 10}, {490, 140, 7}, {480, 95, 5}})
        Fill(c, Circle(x, y, r), WithAlpha(Shade(moon, 0.8f), 0.7f));
    Hills(c, 360, 30, 0.01f, 1.0f, art.C("bg5.hill.far"), art.C("bg5.line"));
    // Bare trees and crooked graves on the near hill.
    Rgba tree = art.C("bg5.tree");
    for (auto [x, h] : Pts{{90, 150}, {560, 120}}) {
        Outlined(c,
                 Union({Line(x, 420, x + 4, 420 - h, 12), Line(x + 3, 420 - h * 0.6f, x - 40, 420 - h * 0.95f, 6),
                        Line(x + 3, 420 - h * 0.75f, x + 44, 420 - h * 1.05f, 6),
                        Line(x - 40, 420 - h * 0.95f, x - 52, 420 - h * 0.9f, 4),
                        Line(x + 44, 420 - h * 1.05f, x + 58, 420 - h * 1.12f, 4)}),
                 tree, art.C("bg5.line"), 1.5f);
    }
    Hills(c, 420, 16, 0.02f, 0.4f, art.C("bg5.hill.near"), art.C("bg5.line"));
    for (int i = 0; i < 6; ++i) {
        float x = 150 + i * 70 + s.Range(-10, 10), y = 410 + s.Range(0, 10);
        Outlined(
            c, Rotate(Union(Circle(x, y - 18, 10), Rect(x - 10, y - 18, x + 10, y + 10)), x, y, s.Range(-0.15f, 0.15f)),
            art.C("bg5.grave"), art.C("bg5.line"), 1.5f);
    }
    for (int k = 0; k < 3; ++k)
        Fill(c, Ellipse(120 + k * 220, 445 - k * 8, 170, 18), WithAlpha(art.C("bg5.mist"), 0.35f));
    for (int i = 0; i < 5; ++i) {
        float x = s.Range(40, 600), y = s.Range(180, 330);
        Fill(c, Circle(x, y, 12),
             Radial(x, y, 12, WithAlpha(art.C("bg5.wisp"), 0.8f), WithAlpha(art.C("bg5.wisp"), 0)));
    }
    return c;
}

Canvas Volcano(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    Sky(c, art.C("bg6.sky.top"), art.C("bg6.sky.bottom"));
    Rgba line = art.C("bg6.line");
    for (auto [x, y, w] : std::vector<std::tuple<float, float, float>>{{160, 90, 200}, {420, 60, 240}, {560, 150, 140}})
        Fill(c, CloudShape(x, y, w), WithAlpha(art.C("bg6.smoke"), 0.75f));
    // The volcano with its glowing crater and lava streams.
    Shape cone = Polygon({{60, 480}, {260, 170}, {380, 170}, {600, 480}});
    Outlined(c, cone, Linear(0, 170, art.C("bg6.mountain.top"), 0, 480, art.C("bg6.mountain")), line, 2.5f);
    Fill(c, Ellipse(320, 170, 62, 10), art.C("bg6.lava"));
    Fill(c, Circle(320, 150, 90),
         Radial(320, 150, 90, WithAlpha(art.C("bg6.lava"), 0.5f), WithAlpha(art.C("bg6.lava"), 0)));
    for (auto [x0, x1] : Pts{{290, 230}, {345, 420}}) {
        Pts flow;
        for (int i = 0; i <= 10; ++i) {
            float t = i / 10.0f;
            flow.push_back({x0 + (x1 - x0) * t + 8 * std::sin(t * 9), 172 + t * 240});
        }
        Fill(c, Polyline(flow, 9), art.C("bg6.lava"));
        Fill(c, Polyline(flow, 3.5f), art.C("bg6.lava.hot"));
    }
    Hills(c, 440, 16, 0.02f, 0.8f, art.C("bg6.ground"), line);
    Scatter s{23};
    for (int i = 0; i < 40; ++i) {
        float x = s.Range(0, 640), y = s.Range(40, 420);
        Fill(c, Circle(x, y, s.Range(1, 2.5f)), WithAlpha(art.C("bg6.lava.hot"), s.Range(0.5f, 1.0f)));
    }
    return c;
}

Canvas OuterSpace(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    Sky(c, art.C("bg7.top"), art.C("bg7.bottom"));
    Fill(c, Ellipse(200, 300, 260, 120),
         Radial(200, 300, 260, WithAlpha(art.C("bg7.nebula"), 0.35f), WithAlpha(art.C("bg7.nebula"), 0)));
    Fill(c, Ellipse(480, 150, 200, 90),
         Radial(480, 150, 200, WithAlpha(art.C("bg7.nebula2"), 0.3f), WithAlpha(art.C("bg7.nebula2"), 0)));
    Scatter s{29};
    for (int i = 0; i < 160; ++i)
        Fill(c, Circle(s.Range(0, 640), s.Range(0, 480), s.Range(0.5f, 1.5f)),
             WithAlpha(Hex(0xffffff), s.Range(0.4f, 1.0f)));
    for (int i = 0; i < 8; ++i)
        Fill(c, Star(s.Range(0, 640), s.Range(0, 480), 5, 1, 4), WithAlpha(Hex(0xffffff), 0.9f));
    // A ringed planet and a small moon.
    Rgba planet = art.C("bg7.planet"), line = art.C("bg7.line");
    Shape ringBack =
        Intersect(Rotate(Subtract(Ellipse(470, 330, 130, 30), Ellipse(470, 330, 105, 19)), 470, 330, -0.25f),
                  Rect(0, 0, 640, 330));
    Fill(c, ringBack, art.C("bg7.ring"));
    Outlined(c, Circle(470, 330, 80), Radial(440, 300, 120, Shade(planet, 1.3f), Shade(planet, 0.75f)), line, 2);
    for (float by : {300.0f, 330.0f, 360.0f})
        Fill(c, Intersect(Circle(470, 330, 79), Rect(380, by - 5, 560, by + 5)), WithAlpha(Shade(planet, 0.8f), 0.5f));
    Fill(c,
         Intersect(Rotate(Subtract(Ellipse(470, 330, 130, 30), Ellipse(470, 330, 105, 19)), 470, 330, -0.25f),
                   Rect(0, 330, 640, 480)),
         art.C("bg7.ring"));
    Outlined(c, Circle(120, 110, 26), Radial(112, 100, 36, Hex(0xffffff), art.C("bg7.moon")), line, 2);
    Fill(c, Circle(126, 116, 5), WithAlpha(Shade(art.C("bg7.moon"), 0.8f), 0.8f));
    return c;
}

// The inside of the witch's tower. It scrolls upward forever, so every shape
// is drawn again one picture height above and below to join top and bottom.
Canvas WitchTower(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    Rgba stone = art.C("bg8.stone"), mortar = art.C("bg8.mortar");
    FillRectPaint(c, 0, 0, 640, 480, Solid(mortar));
    // An even number of courses, so the stagger carries on across the seam.
    for (int row = 0; row < 16; ++row)
        for (int k = -1; k < 11; ++k) {
            float x = k * 64 + (row % 2 ? 32 : 0) + 2, y = row * 30 + 2;
            float tone = 0.9f + 0.1f * std::sin(k * 1.7f + row * 2.3f);
            Fill(c, RoundRect(x, y, x + 60, y + 26, 4),
                 Linear(0, y, Shade(stone, tone * 1.1f), 0, y + 26, Shade(stone, tone * 0.9f)));
        }
    auto wrapped = [&](const std::function<void(float)>& draw) {
        for (float dy : {-480.0f, 0.0f, 480.0f}) draw(dy);
    };
    Rgba line = art.C("bg8.line");
    // Two arched windows per turn, showing the night outside.
    for (auto [wx, wy] : Pts{{150, 120}, {490, 360}})
        wrapped([&, wx = wx, wy = wy](float dy) {
            Shape arch = Union(Circle(wx, wy - 40 + dy, 44), Rect(wx - 44, wy - 40 + dy, wx + 44, wy + 60 + dy));
            Outlined(c, Grow(arch, 8), art.C("bg8.frame"), line, 2);
            Fill(c, arch, Linear(0, wy - 84 + dy, art.C("bg5.sky.top"), 0, wy + 60 + dy, art.C("bg5.sky.bottom")));
            Fill(c, Circle(wx + 14, wy - 40 + dy, 14), art.C("bg5.moon"));
            Fill(c, Rect(wx - 3, wy - 84 + dy, wx + 3, wy + 60 + dy), art.C("bg8.frame"));
            Fill(c, Rect(wx - 44, wy + 4 + dy, wx + 44, wy + 10 + dy), art.C("bg8.frame"));
        });
    // Torches with warm glows, and hanging banners.
    for (auto [tx, ty] : Pts{{490, 120}, {150, 360}})
        wrapped([&, tx = tx, ty = ty](float dy) {
            Fill(c, Circle(tx, ty + dy, 80),
                 Radial(tx, ty + dy, 80, WithAlpha(art.C("flame.glow"), 0.45f), WithAlpha(art.C("flame.glow"), 0)));
            Outlined(
                c,
                Polygon(
                    {{tx - 10, ty + 8 + dy}, {tx + 10, ty + 8 + dy}, {tx + 5, ty + 40 + dy}, {tx - 5, ty + 40 + dy}}),
                art.C("bg8.frame"), line, 2);
            Outlined(c,
                     Union(Circle(tx, ty + dy, 9),
                           Polygon({{tx - 8.5f, ty - 2 + dy}, {tx, ty - 26 + dy}, {tx + 8.5f, ty - 2 + dy}})),
                     art.C("flame"), line, 2);
            Fill(c, Circle(tx, ty + 2 + dy, 4.5f), art.C("flame.core"));
        });
    for (auto [bx, by] : Pts{{320, 40}, {40, 250}, {600, 250}})
        wrapped([&, bx = bx, by = by](float dy) {
            Outlined(
                c,
                Polygon({{bx - 26, by + dy},
                         {bx + 26, by + dy},
                         {bx + 26, by + 110 + dy},
                         {bx, by + 90 + dy},
                         {bx - 26, by + 110 + dy}}),
                Linear(bx - 26, 0, Shade(art.C("bg8.banner"), 1.15f), bx + 26, 0, Shade(art.C("bg8.banner"), 0.85f)),
                line, 2);
            Fill(c, Star(bx, by + 45 + dy, 14, 6, 5), art.C("boss4.trim"));
            Outlined(c, RoundRect(bx - 32, by - 6 + dy, bx + 32, by + 4 + dy, 3), art.C("bg8.frame"), line, 1.5f);
        });
    // Darker at the sides so the middle reads as the tower's depth.
    FillRectPaint(c, 0, 0, 640, 480, [](float x, float) {
        float e = std::fabs(x - 320) / 320;
        return Rgba{0.05f, 0.02f, 0.1f, 0.45f * e * e};
    });
    return c;
}

}  // namespace

Canvas DrawBackground(const Art& art, int index) {
    switch (index) {
    case 0: return Grassland(art);
    case 1: return Sea(art);
    case 2: return WindyHills(art);
    case 3: return Underground(art);
    case 4: return AboveClouds(art);
    case 5: return HauntedNight(art);
    case 6: return Volcano(art);
    case 7: return OuterSpace(art);
    default: return WitchTower(art);
    }
}

Canvas DrawWind(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    Scatter s{41};
    Rgba streak = art.C("wind.streak");
    for (int i = 0; i < 34; ++i) {
        float x = s.Range(-40, 560), y = s.Range(10, 470), len = s.Range(90, 260), bend = s.Range(-14, 14);
        Pts pts;
        for (int j = 0; j <= 12; ++j) {
            float t = j / 12.0f;
            // The bend term is zero at both ends and largest in the middle, so a streak bows
            // without moving its ends. The small ripple is shifted by i so that streaks do not
            // wave in step.
            pts.push_back({x + len * t, y + bend * std::sin(t * PI) + 3 * std::sin(t * 9 + i)});
        }
        float w = s.Range(2, 5);
        Fill(c, Polyline(pts, w), WithAlpha(streak, s.Range(0.25f, 0.55f)));
        if (i % 5 == 0) {
            // Some streaks curl at their tip.
            Pts curl;
            for (int j = 0; j <= 14; ++j) {
                float a = j / 14.0f * 1.6f * PI;
                // Follows 1.6 * PI, or 288 degrees, of a circle of radius 14 centred below the
                // streak's end. At a = 0 the point is (x + len, y), so the curl joins the tip to
                // within the 3 pixel ripple.
                curl.push_back({x + len + 14 * std::sin(a), y + 14 - 14 * std::cos(a)});
            }
            Fill(c, Polyline(curl, w), WithAlpha(streak, 0.45f));
        }
    }
    for (int i = 0; i < 7; ++i) {
        float x = s.Range(40, 600), y = s.Range(40, 440), a = s.Range(0, PI);
        Outlined(c, Rotate(Ellipse(x, y, 8, 4), x, y, a), art.C("wind.leaf"), art.C("outline"), 1.2f);
    }
    return c;
}

namespace {

// Thickness and outline follow the size: 54 gives a bold of about 2.5 and an outline of 4.5. top
// and bottom are canvas rows, not offsets from the text, so callers that move the text must move
// them as well.
TextStyle BannerStyle(const Art& art, int size, float top, float bottom) {
    TextStyle st;
    st.size = size;
    st.bold = size / 22.0f;
    st.fill = Linear(0, top, art.C("banner.fill.top"), 0, bottom, art.C("banner.fill.bottom"));
    st.outline = art.C("outline");
    st.outlineWidth = size / 12.0f;
    st.shadow = WithAlpha(art.C("outline"), 0.5f);
    st.shadowDx = 3;
    st.shadowDy = 4;
    return st;
}

}  // namespace

Canvas DrawStageClear(const Art& art) {
    Canvas c = MakeCanvas(640, 120);
    for (auto [x, y, r] :
         std::vector<std::tuple<float, float, float>>{{40, 40, 16}, {600, 44, 16}, {74, 90, 9}, {568, 92, 9}})
        DrawStarShape(c, art, x, y, r, art.C("star"), art.C("star.shine"));
    DrawText(c, art, art.T("stageclear"), 320, 62, BannerStyle(art, 54, 34, 92));
    return c;
}

Canvas DrawAllStageClear(const Art& art) {
    Canvas c = MakeCanvas(640, 400);
    Fill(c, Ellipse(320, 230, 300, 170),
         Radial(320, 230, 300, WithAlpha(art.C("banner.glow"), 0.55f), WithAlpha(art.C("banner.glow"), 0)));
    Scatter s{53};
    // Fireworks.
    for (auto [fx, fy, r] :
         std::vector<std::tuple<float, float, float>>{{110, 220, 60}, {530, 220, 66}, {320, 200, 26}}) {
        Rgba col = art.C(fx < 300 ? "firework.a" : fx > 400 ? "firework.b" : "firework.c");
        for (int k = 0; k < 16; ++k) {
            float a = k * 2 * PI / 16;
            Fill(c,
                 Line(fx + std::cos(a) * r * 0.3f, fy + std::sin(a) * r * 0.3f, fx + std::cos(a) * r,
                      fy + std::sin(a) * r, 3),
                 WithAlpha(col, 0.9f));
            Fill(c, Circle(fx + std::cos(a) * r * 1.1f, fy + std::sin(a) * r * 1.1f, 3), col);
        }
    }
    // Confetti.
    for (int i = 0; i < 70; ++i) {
        float x = s.Range(0, 640), y = s.Range(0, 400);
        const char* names[] = {"firework.a", "firework.b", "firework.c", "star"};
        Fill(c, Rotate(Rect(x - 4, y - 2, x + 4, y + 2), x, y, s.Range(0, PI)), art.C(names[i % 4]));
    }
    DrawText(c, art, art.T("allstageclear"), 320, 80, BannerStyle(art, 58, 50, 110));
    TextStyle sub = BannerStyle(art, 40, 130, 170);
    sub.fill = Linear(0, 130, Hex(0xffffff), 0, 170, art.C("banner.sub"));
    DrawText(c, art, art.T("allstageclear.sub"), 320, 150, sub);
    // Peko cheering among stars.
    PlayerPose pose;
    pose.scale = 2.6f;
    pose.phase = 0;
    pose.facingLeft = false;
    pose.cheer = true;
    DrawPlayerFigure(c, art, 320 - 16 * 2.6f, 392 - 64 * 2.6f, pose);
    for (auto [x, y, r] :
         std::vector<std::tuple<float, float, float>>{{230, 260, 18}, {410, 250, 20}, {200, 350, 12}, {445, 345, 14}})
        DrawStarShape(c, art, x, y, r, art.C("star"), art.C("star.shine"));
    return c;
}

Canvas DrawGameOver(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    FillRectPaint(c, 0, 0, 640, 480, Radial(320, 200, 420, art.C("gameover.centre"), art.C("gameover.edge")));
    // A cracked heart above the words; the band below stays plain for the prompt.
    Rgba ink = art.C("outline");
    Shape heart = Union({Circle(300, 110, 26), Circle(340, 110, 26), Polygon({{276, 122}, {364, 122}, {320, 172}})});
    Outlined(c, heart, Linear(0, 80, Shade(art.C("heart"), 0.9f), 0, 170, Shade(art.C("heart"), 0.6f)), ink, 3);
    // Drawn over the finished heart in the outline's colour, so the zigzag reads as a split.
    Fill(c, Polyline({{322, 88}, {312, 112}, {328, 128}, {314, 150}, {320, 170}}, 4), ink);
    TextStyle st;
    st.size = 64;
    st.bold = 2.5f;
    st.fill = Linear(0, 190, art.C("gameover.text.top"), 0, 250, art.C("gameover.text.bottom"));
    st.outline = ink;
    st.outlineWidth = 5;
    st.shadow = WithAlpha(Hex(0x000000), 0.6f);
    st.shadowDx = 3;
    st.shadowDy = 4;
    DrawText(c, art, art.T("gameover"), 320, 222, st);
    return c;
}

Canvas DrawPause(const Art& art) {
    Canvas c = MakeCanvas(640, 480, art.C("pause.veil"));
    Rgba ink = art.C("outline");
    // Mark and words stand between the HUD's rows (down to y 90) and the
    // stage's name at y 240; the HUD still shows through the veil.
    for (float bx : {204.0f, 236.0f}) Outlined(c, RoundRect(bx, 124, bx + 16, 172, 4), Hex(0xffffff), ink, 3);
    TextStyle st = BannerStyle(art, 56, 120, 176);
    st.fill = Linear(0, 120, Hex(0xffffff), 0, 176, art.C("pause.text"));
    DrawText(c, art, art.T("pause"), 356, 148, st);
    TextStyle latin = st;
    latin.size = 24;
    latin.bold = 1;
    latin.outlineWidth = 2.5f;
    DrawText(c, art, art.T("pause.latin"), 320, 202, latin);
    return c;
}

Canvas DrawGameTitle(const Art& art) {
    Canvas c = MakeCanvas(640, 480);
    Rgba ink = art.C("outline");
    // The logo keeps to a band above y 78: the menus write their headers from
    // y 80 down, and the version text stands at (512, 60), so the right-hand
    // end of the band stays clear below y 56.
    Shape plate = Union({Ellipse(282, 50, 226, 22), Circle(132, 38, 22), Circle(208, 30, 25), Circle(298, 28, 24),
                         Circle(384, 32, 24), Circle(452, 42, 20)});
    Fill(c, Grow(plate, 3), WithAlpha(ink, 0.5f));
    Fill(c, plate, Linear(0, 4, WithAlpha(Hex(0xffffff), 0.95f), 0, 72, WithAlpha(art.C("title.plate"), 0.95f)));
    TextStyle st;
    st.size = 54;
    st.bold = 2.5f;
    st.fill = Linear(0, 20, art.C("title.fill.top"), 0, 64, art.C("title.fill.bottom"));
    st.outline = ink;
    st.outlineWidth = 4.5f;
    st.shadow = WithAlpha(art.C("title.shadow"), 0.8f);
    st.shadowDx = 3;
    st.shadowDy = 3;
    DrawText(c, art, art.T("title"), 290, 40, st);
    PlayerPose pose;
    pose.scale = 1.05f;
    pose.phase = 0.125f;
    pose.facingLeft = false;
    DrawPlayerFigure(c, art, 30, 5, pose);
    for (auto [x, y, r] :
         std::vector<std::tuple<float, float, float>>{{88, 16, 9}, {536, 20, 11}, {586, 38, 8}, {612, 14, 6}})
        DrawStarShape(c, art, x, y, r, art.C("star"), art.C("star.shine"));
    return c;
}
