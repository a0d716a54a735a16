#include "gen/art_raster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

Box Expand(Box b, float by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

Box Merge(Box a, Box b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Projects the point onto the segment's line and clamps t to 0..1, so beyond either end the
// distance is to that endpoint. A zero-length segment uses t = 0 and acts as a point.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? Clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0;
    float qx = px - (ax + t * dx), qy = py - (ay + t * dy);
    return std::sqrt(qx * qx + qy * qy);
}

Box PointsBounds(const std::vector<std::pair<float, float>>& pts) {
    // Starts inverted so the first point replaces all four limits. With no points it stays
    // inverted and the pixel loops run zero times.
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (auto [x, y] : pts) b = Merge(b, {x, y, x, y});
    return b;
}

// Calls cover for every pixel centre in the bounds, clipped to the canvas. The extra pixel on each
// side leaves room for the soft edge, which reaches half a pixel past the shape.
template <class Cover>
void CoverBox(Canvas& canvas, Box bounds, const Paint& paint, Cover cover) {
    int x0 = std::max(0, static_cast<int>(std::floor(bounds.x0)) - 1);
    int y0 = std::max(0, static_cast<int>(std::floor(bounds.y0)) - 1);
    int x1 = std::min(canvas.width, static_cast<int>(std::ceil(bounds.x1)) + 1);
    int y1 = std::min(canvas.height, static_cast<int>(std::ceil(bounds.y1)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float c = cover(px, py);
            if (c > 0) BlendPixel(canvas, x, y, paint(px, py), c);
        }
    }
}

}  // namespace

Rgba Hex(unsigned rgb, float alpha) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba WithAlpha(Rgba c, float alpha) { return {c.r, c.g, c.b, alpha}; }

// Up to 1 the factor scales towards black; above 1 the excess is the share of the way to white.
// With 1.35 a channel of 0.4 becomes 0.4 + 0.6 * 0.35 = 0.61, and 2 or more gives white. Alpha is
// kept.
Rgba Shade(Rgba c, float f) {
    if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
    float t = std::min(1.0f, f - 1);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

Canvas MakeCanvas(int width, int height, Rgba fill) {
    Canvas c;
    c.width = width;
    c.height = height;
    c.pixels.assign(static_cast<size_t>(width) * height, fill);
    return c;
}

// Source-over compositing on colours that are not premultiplied by alpha. Pixels outside the
// canvas are ignored, so callers may draw past the edges.
void BlendPixel(Canvas& canvas, int x, int y, Rgba s, float coverage) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
    Rgba& d = canvas.At(x, y);
    float sa = Clamp01(s.a * coverage);
    if (sa <= 0) return;
    float outA = sa + d.a * (1 - sa);
    if (outA <= 0) return;
    float keep = d.a * (1 - sa);
    // Dividing by the new alpha turns the weighted sum back into a plain colour. Half-opaque over
    // half-opaque gives outA = 0.5 + 0.25 = 0.75, with the source weighing 0.5 / 0.75, two thirds.
    d.r = (s.r * sa + d.r * keep) / outA;
    d.g = (s.g * sa + d.g * keep) / outA;
    d.b = (s.b * sa + d.b * keep) / outA;
    d.a = outA;
}

void Paste(Canvas& canvas, const Canvas& picture, int x, int y, float opacity) {
    for (int j = 0; j < picture.height; ++j)
        for (int i = 0; i < picture.width; ++i) BlendPixel(canvas, x + i, y + j, picture.At(i, j), opacity);
}

// Swaps columns from both sides inwards; with an odd width the middle one stays put. Unlike the
// fills it doesn't clip, so the rectangle must lie within the canvas.
void MirrorRect(Canvas& canvas, int x, int y, int w, int h) {
    for (int j = y; j < y + h; ++j)
        for (int i = 0; i < w / 2; ++i) std::swap(canvas.At(x + i, j), canvas.At(x + w - 1 - i, j));
}

// Moves each colour towards its product with the tint: amount 0 changes nothing, 1 multiplies
// fully. Alpha is untouched, and the rectangle isn't clipped.
void TintRect(Canvas& canvas, int x, int y, int w, int h, Rgba tint, float amount) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            Rgba& p = canvas.At(i, j);
            Rgba t{p.r * tint.r, p.g * tint.g, p.b * tint.b, p.a};
            p = Mix(p, t, amount);
        }
}

Shape Circle(float cx, float cy, float r) {
    return {[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, {cx - r, cy - r, cx + r, cy + r}, true};
}

// Uses an estimate of the distance, accurate near the edge, and so does not set the exact flag.
// Nearly equal radii go to Circle, which does. With radii 4 and 2, the point 8 to the right has k0
// = 2 and k1 = 0.5, giving 2 * 1 / 0.5 = 4.
Shape Ellipse(float cx, float cy, float rx, float ry) {
    if (std::fabs(rx - ry) < 1e-3f) return Circle(cx, cy, rx);
    return {[=](float x, float y) {
                float px = x - cx, py = y - cy;
                float k0 = std::hypot(px / rx, py / ry);
                float k1 = std::hypot(px / (rx * rx), py / (ry * ry));
                // At the centre k0 and k1 are both 0, and the division below would yield NaN.
                if (k1 < 1e-6f) return -std::min(rx, ry);
                return k0 * (k0 - 1) / k1;
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    float r = std::min(radius, std::min(hx, hy));
    return {[=](float x, float y) {
                float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
                float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
            },
            {x0, y0, x1, y1},
            true};
}

Shape Rect(float x0, float y0, float x1, float y1) { return RoundRect(x0, y0, x1, y1, 0); }

Shape Line(float x0, float y0, float x1, float y1, float thickness) {
    float h = thickness / 2;
    return {[=](float x, float y) { return SegmentDistance(x, y, x0, y0, x1, y1) - h; },
            {std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h},
            true};
}

Shape Polyline(const std::vector<std::pair<float, float>>& pts, float thickness) {
    float h = thickness / 2;
    return {[=](float x, float y) {
                float best = 1e9f;
                for (size_t i = 0; i + 1 < pts.size(); ++i)
                    best = std::min(
                        best, SegmentDistance(x, y, pts[i].first, pts[i].second, pts[i + 1].first, pts[i + 1].second));
                return best - h;
            },
            Expand(PointsBounds(pts), h), true};
}

Shape Polygon(const std::vector<std::pair<float, float>>& pts) {
    return {[=](float x, float y) {
                float best = 1e9f;
                bool inside = false;
                size_t n = pts.size();
                // j trails i and starts at the last point, so the outline closes without repeating
                // the first one.
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    auto [xi, yi] = pts[i];
                    auto [xj, yj] = pts[j];
                    best = std::min(best, SegmentDistance(x, y, xj, yj, xi, yi));
                    // Even-odd rule: each edge crossed to the right of the point flips inside. The
                    // uneven comparison counts a shared vertex once and rules out yi == yj, so the
                    // division is never by zero.
                    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
                }
                return inside ? -best : best;
            },
            PointsBounds(pts), true};
}

Shape Ring(float cx, float cy, float r, float thickness) {
    float h = thickness / 2;
    return {[=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - h; },
            {cx - r - h, cy - r - h, cx + r + h, cy + r + h},
            true};
}

Shape Star(float cx, float cy, float outer, float inner, int points, float rotation) {
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < points * 2; ++i) {
        // The quarter turn back puts the first tip at the top, since y grows downwards. Five
        // points make ten vertices, 36 degrees apart, alternating outer and inner.
        float a = rotation + static_cast<float>(M_PI) * i / points - static_cast<float>(M_PI) / 2;
        float r = (i % 2) ? inner : outer;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return Polygon(pts);
}

Shape Union(const Shape& a, const Shape& b) {
    auto da = a.distance, db = b.distance;
    return {[=](float x, float y) { return std::min(da(x, y), db(x, y)); }, Merge(a.bounds, b.bounds),
            a.exact && b.exact};
}

Shape Union(const std::vector<Shape>& shapes) {
    // The list must hold at least one shape, as front() on an empty vector is undefined.
    Shape s = shapes.front();
    for (size_t i = 1; i < shapes.size(); ++i) s = Union(s, shapes[i]);
    return s;
}

Shape Subtract(const Shape& a, const Shape& b) {
    auto da = a.distance, db = b.distance;
    return {[=](float x, float y) { return std::max(da(x, y), -db(x, y)); }, a.bounds, a.exact && b.exact};
}

Shape Intersect(const Shape& a, const Shape& b) {
    auto da = a.distance, db = b.distance;
    Box bb{std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0), std::min(a.bounds.x1, b.bounds.x1),
           std::min(a.bounds.y1, b.bounds.y1)};
    return {[=](float x, float y) { return std::max(da(x, y), db(x, y)); }, bb, a.exact && b.exact};
}

// Turns the sample point back by the angle instead of turning the shape. The new bounds enclose
// the four rotated corners, so they may be looser than the shape.
Shape Rotate(const Shape& s, float cx, float cy, float angle) {
    float c = std::cos(angle), sn = std::sin(angle);
    auto d = s.distance;
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (float x : {s.bounds.x0, s.bounds.x1})
        for (float y : {s.bounds.y0, s.bounds.y1}) {
            float rx = cx + (x - cx) * c - (y - cy) * sn, ry = cy + (x - cx) * sn + (y - cy) * c;
            b = Merge(b, {rx, ry, rx, ry});
        }
    return {[=](float x, float y) {
                float dx = x - cx, dy = y - cy;
                return d(cx + dx * c + dy * sn, cy - dx * sn + dy * c);
            },
            b, s.exact};
}

Shape Translate(const Shape& s, float dx, float dy) {
    auto d = s.distance;
    return {[=](float x, float y) { return d(x - dx, y - dy); },
            {s.bounds.x0 + dx, s.bounds.y0 + dy, s.bounds.x1 + dx, s.bounds.y1 + dy},
            s.exact};
}

// Moves the edge outwards by amount; a negative one shrinks the shape, as the sign board's grain
// lines use it. The bounds are then left at their old size, which still encloses everything.
Shape Grow(const Shape& s, float amount) {
    auto d = s.distance;
    return {[=](float x, float y) { return d(x, y) - amount; }, Expand(s.bounds, std::max(0.0f, amount)), s.exact};
}

Paint Solid(Rgba c) {
    return [=](float, float) { return c; };
}

Paint Linear(float x0, float y0, Rgba c0, float x1, float y1, Rgba c1) {
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    return [=](float x, float y) {
        // The position along the axis is clamped, so each end colour continues past its end. From
        // y = 0 to 10, a sample at 2.5 gets a quarter of c1. Coinciding ends give c0 everywhere.
        float t = len2 > 0 ? Clamp01(((x - x0) * dx + (y - y0) * dy) / len2) : 0;
        return Mix(c0, c1, t);
    };
}

Paint Radial(float cx, float cy, float r, Rgba inner, Rgba outer) {
    return [=](float x, float y) { return Mix(inner, outer, Clamp01(std::hypot(x - cx, y - cy) / r)); };
}

void Fill(Canvas& canvas, const Shape& shape, const Paint& paint) {
    const auto& distance = shape.distance;
    Box b = shape.bounds;
    int x0 = std::max(0, static_cast<int>(std::floor(b.x0)) - 1);
    int y0 = std::max(0, static_cast<int>(std::floor(b.y0)) - 1);
    int x1 = std::min(canvas.width, static_cast<int>(std::ceil(b.x1)) + 1);
    int y1 = std::min(canvas.height, static_cast<int>(std::ceil(b.y1)) + 1);
    for (int y = y0; y < y1; ++y) {
        float py = y + 0.5f;
        for (int x = x0; x < x1;) {
            float px = x + 0.5f;
            float d = distance(px, py);
            // An exact distance bounds how far the edge is, so whole runs of
            // pixels well outside can be skipped and runs well inside need no test.
            int run = shape.exact ? static_cast<int>(std::fabs(d) - 1) : 0;
            if (d > 0 && run > 1) {
                x += run;
                continue;
            }
            if (d < 0 && run > 1) {
                int end = std::min(x1, x + run);
                for (; x < end; ++x) BlendPixel(canvas, x, y, paint(x + 0.5f, py), 1);
                continue;
            }
            // Turns distance into coverage across one pixel: full at -0.5, half on the edge, none
            // at 0.5.
            float c = Clamp01(0.5f - d);
            if (c > 0) BlendPixel(canvas, x, y, paint(px, py), c);
            ++x;
        }
    }
}

void Fill(Canvas& canvas, const Shape& shape, Rgba colour) { Fill(canvas, shape, Solid(colour)); }

// The line colour fills the whole grown shape, not just a rim, so a translucent paint lets it show
// through. Use Stroke when the inside must stay untouched.
void Outlined(Canvas& canvas, const Shape& shape, const Paint& paint, Rgba line, float lineWidth) {
    Fill(canvas, Grow(shape, lineWidth), line);
    Fill(canvas, shape, paint);
}

void Outlined(Canvas& canvas, const Shape& shape, Rgba fill, Rgba line, float lineWidth) {
    Outlined(canvas, shape, Solid(fill), line, lineWidth);
}

void Stroke(Canvas& canvas, const Shape& shape, Rgba colour, float width) {
    const auto& d = shape.distance;
    float h = width / 2;
    // The band is centred on the edge, half the width to each side, hence the bounds widened by h.
    CoverBox(canvas, Expand(shape.bounds, h), Solid(colour),
             [&](float x, float y) { return Clamp01(0.5f - (std::fabs(d(x, y)) - h)); });
}

// Whole-pixel edges without anti-aliasing; x1 and y1 are exclusive.
void FillRectPaint(Canvas& canvas, int x0, int y0, int x1, int y1, const Paint& paint) {
    x0 = std::max(0, x0), y0 = std::max(0, y0);
    x1 = std::min(canvas.width, x1), y1 = std::min(canvas.height, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) BlendPixel(canvas, x, y, paint(x + 0.5f, y + 0.5f), 1);
}

void FillBelow(Canvas& canvas, int x0, int x1, const std::function<float(float)>& top, float bottom, const Paint& paint,
               Rgba line, float lineWidth) {
    constexpr int SUB = 4;
    x0 = std::max(0, x0), x1 = std::min(canvas.width, x1);
    int yEnd = std::min(canvas.height, static_cast<int>(std::ceil(bottom)));
    for (int x = x0; x < x1; ++x) {
        float tops[SUB];
        float highest = 1e9f;
        for (int s = 0; s < SUB; ++s) {
            tops[s] = top(x + (s + 0.5f) / SUB);
            highest = std::min(highest, tops[s]);
        }
        for (int y = std::max(0, static_cast<int>(std::floor(highest))); y < yEnd; ++y) {
            float lineCov = 0, fillCov = 0;
            for (int s = 0; s < SUB; ++s) {
                float t = tops[s], u = t + lineWidth;
                lineCov += Clamp01(std::min(static_cast<float>(y + 1), u) - std::max(static_cast<float>(y), t));
                fillCov += Clamp01(y + 1 - std::max(static_cast<float>(y), u));
            }
            if (lineWidth > 0 && lineCov > 0) BlendPixel(canvas, x, y, line, lineCov / SUB);
            if (fillCov > 0) BlendPixel(canvas, x, y, paint(x + 0.5f, y + 0.5f), fillCov / SUB);
        }
    }
}

namespace {

// Kept free of C++ objects: libpng reports errors by longjmp.
bool EncodePng(FILE* file, int width, int height, const unsigned char* rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // A fixed level and no time chunk: the same picture gives the same bytes.
    png_set_compression_level(png, 6);
    // No Paeth rows: libpng unfilters them a byte at a time, the slowest
    // part of the game's start-up after inflating, and on these drawn
    // pictures the other filters pack almost as tightly.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_AVG);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgba + static_cast<size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const Canvas& canvas, std::string* error) {
    std::vector<unsigned char> rgba(static_cast<size_t>(canvas.width) * canvas.height * 4);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Rgba& p = canvas.pixels[i];
        auto q = [](float v) { return static_cast<unsigned char>(std::lround(Clamp01(v) * 255)); };
        // Clamps before rounding, so 0.5 becomes 128 and out-of-range values can't wrap. Pixels
        // whose alpha rounds to 0 are stored as all zeros, whatever colour they held.
        unsigned char a = q(p.a);
        rgba[i * 4 + 0] = a ? q(p.r) : 0;
        rgba[i * 4 + 1] = a ? q(p.g) : 0;
        rgba[i * 4 + 2] = a ? q(p.b) : 0;
        rgba[i * 4 + 3] = a;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot create " + path;
        return false;
    }
    bool ok = EncodePng(file, canvas.width, canvas.height, rgba.data());
    // fclose stands first so that it runs even after a failed encode. Its result counts too,
    // because buffered data may only reach the disk on closing.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) *error = "cannot write the PNG " + path;
    return ok;
}
