// The pixel arithmetic of the software rasterizer: one draw state turned into
// a blend setup, and the span routines every draw call ends in (draw.cpp,
// images.cpp). Kept free of the standard library so that the AVX2 build of the
// spans (raster_avx2.cpp) shares no inline code with the rest of the program.
//
// Every drawing mixes a source colour into the back buffer, per channel, in
// integers, with div255(x) = (x + 255) >> 8, which is x / 255 within one and
// exact when either factor is 0 or 255 (opaque stays opaque, invisible stays
// invisible):
//   s = div255(source * bright)          bright 255 leaves the source as it is
//   s = 255 - s                          INVSRC only: the source inverted
//   a = source alpha                     image alpha, glyph coverage, 255 for boxes
//   a = div255(a * param)                ALPHA, ADD and INVSRC (param 0..255)
//   out = div255(s * a + d * (255 - a))  NOBLEND, ALPHA, INVSRC
//   out = min(255, d + div255(s * a))    ADD
// The back buffer's top byte stays 0.
#pragma once

#include <cstdint>

namespace platform::raster {

struct BlendSetup {
    bool add;        // ADD
    bool invert;     // INVSRC
    bool scale;      // the parameter scales the source alpha (param < 255)
    bool tint;       // bright is not 255, 255, 255
    bool nothing;    // every pixel keeps its destination colour
    bool plainCopy;  // an opaque source pixel replaces the destination as it is
    int param;       // 0..255
    int brightR, brightG, brightB;
};

// The setup of the current draw state (draw.cpp), made again by
// DrawStateChanged whenever the draw state changes.
BlendSetup CurrentBlend();
void DrawStateChanged();
// The same with another blend mode and parameter, the bright as it is.
BlendSetup BlendOf(int mode, int param);
// A colour of a box or a glyph with bright and inversion applied.
uint32_t TintColor(uint32_t color, const BlendSetup& setup);

using TurnedRow = void (*)(uint32_t* dst, const uint32_t* pixels, uint64_t stride, int64_t u, int64_t v, int64_t du,
                           int64_t dv, int n, const BlendSetup& setup);

// Each routine works on `rows` rows of n pixels; strides count pixels (or
// coverage bytes) from one row to the next.
struct Spans {
    // Source pixels 0xAARRGGBB blended into dst.
    void (*image)(uint32_t* dst, int dstStride, const uint32_t* src, int srcStride, int n, int rows,
                  const BlendSetup& setup);
    // The same for source pixels that are all opaque (alpha 255).
    void (*opaque)(uint32_t* dst, int dstStride, const uint32_t* src, int srcStride, int n, int rows,
                   const BlendSetup& setup);
    // Coverage values (0..255) of one colour (already tinted) blended into dst.
    void (*coverage)(uint32_t* dst, int dstStride, const uint8_t* cov, int covStride, int n, int rows, uint32_t color,
                     const BlendSetup& setup);
    // One colour (already tinted) at alpha `alpha` blended into dst.
    void (*fill)(uint32_t* dst, int dstStride, int n, int rows, uint32_t color, int alpha, bool add);
    // Opaque source pixels copied into dst without their alpha.
    void (*copy)(uint32_t* dst, int dstStride, const uint32_t* src, int srcStride, int n, int rows);
    // The row routine for `setup` that blends n source pixels read along a
    // line into dst as `image` would blend them: pixel k is the one at column
    // (u + k * du) >> 32, row (v + k * dv) >> 32 of `pixels`, whose rows are
    // `stride` pixels apart. Every point must lie inside the picture. Chosen
    // once per draw, called once per row.
    TurnedRow (*turned)(const BlendSetup& setup);
};

extern const Spans scalarSpans;
extern const Spans sse2Spans;  // x86-64 only
extern const Spans avx2Spans;  // x86-64 only; needs a processor with AVX2

// The spans in use: the fastest this processor runs.
extern const Spans* spans;
// For tests: 0 scalar, 1 SSE2, 2 AVX2. Returns false when the processor lacks it.
bool SelectSpans(int level);

}  // namespace platform::raster
