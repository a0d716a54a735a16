// A small raster toolkit for the generator's drawings: shapes are signed
// distance functions in pixel units (negative inside), so every edge gets
// anti-aliased coverage from its distance, outlines are the same shape grown
// by the line width, and boolean combinations stay cheap.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // 0..1, straight (not premultiplied) alpha
};

Rgba Hex(unsigned rgb, float alpha = 1.0f);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba WithAlpha(Rgba c, float alpha);
Rgba Shade(Rgba c, float factor);  // < 1 darker, > 1 lighter (towards white)

struct Canvas {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
    Rgba& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgba& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Canvas MakeCanvas(int width, int height, Rgba fill = {});
// Source-over blend of one pixel; coverage scales the source alpha.
void BlendPixel(Canvas& canvas, int x, int y, Rgba colour, float coverage);
// Draws another canvas over this one with its top-left corner at (x, y).
void Paste(Canvas& canvas, const Canvas& picture, int x, int y, float opacity = 1.0f);
// Mirrors the rectangle left-right in place.
void MirrorRect(Canvas& canvas, int x, int y, int w, int h);
// Multiplies every pixel's colour (not alpha) by tint, for recoloured variants.
void TintRect(Canvas& canvas, int x, int y, int w, int h, Rgba tint, float amount);

struct Box {
    float x0, y0, x1, y1;
};

struct Shape {
    std::function<float(float, float)> distance;
    Box bounds;
    // True when distance never exceeds the true distance to the edge, which
    // lets a fill skip runs of pixels; approximations leave it false.
    bool exact = false;
};

Shape Circle(float cx, float cy, float r);
Shape Ellipse(float cx, float cy, float rx, float ry);
Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
Shape Rect(float x0, float y0, float x1, float y1);
// A line of the given thickness with round caps.
Shape Line(float x0, float y0, float x1, float y1, float thickness);
Shape Polyline(const std::vector<std::pair<float, float>>& points, float thickness);
Shape Polygon(const std::vector<std::pair<float, float>>& points);
Shape Ring(float cx, float cy, float r, float thickness);
// A regular star with n points.
Shape Star(float cx, float cy, float outer, float inner, int points, float rotation = 0);
Shape Union(const Shape& a, const Shape& b);
Shape Union(const std::vector<Shape>& shapes);
Shape Subtract(const Shape& a, const Shape& b);
Shape Intersect(const Shape& a, const Shape& b);
Shape Rotate(const Shape& s, float cx, float cy, float angle);
Shape Translate(const Shape& s, float dx, float dy);
// Grows (positive) or shrinks the shape by an amount of pixels.
Shape Grow(const Shape& s, float amount);

using Paint = std::function<Rgba(float, float)>;
Paint Solid(Rgba c);
Paint Linear(float x0, float y0, Rgba c0, float x1, float y1, Rgba c1);
Paint Radial(float cx, float cy, float r, Rgba inner, Rgba outer);

void Fill(Canvas& canvas, const Shape& shape, const Paint& paint);
void Fill(Canvas& canvas, const Shape& shape, Rgba colour);
// The house style: a dark line of the given width around a filled shape.
void Outlined(Canvas& canvas, const Shape& shape, const Paint& paint, Rgba line, float lineWidth);
void Outlined(Canvas& canvas, const Shape& shape, Rgba fill, Rgba line, float lineWidth);
// Only the outline ring, centred on the shape's edge.
void Stroke(Canvas& canvas, const Shape& shape, Rgba colour, float width);
// Fills a whole rectangle of pixels with a paint (no edge work): skies, veils.
void FillRectPaint(Canvas& canvas, int x0, int y0, int x1, int y1, const Paint& paint);
// Fills everything below the curve y = top(x) inside x0..x1 (anti-aliased
// vertically): hills, waves, dunes. An outline of lineWidth follows the curve.
void FillBelow(Canvas& canvas, int x0, int x1, const std::function<float(float)>& top, float bottom, const Paint& paint,
               Rgba line = {}, float lineWidth = 0);

bool WritePng(const std::string& path, const Canvas& canvas, std::string* error);
