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

// A line of a turned draw: n pixels into dst, pixel k the one at column
// (u + k * du) >> 32, row (v + k * dv) >> 32 of the picture.
struct TurnedLine {
    uint32_t* dst;
    int64_t u, v;
    int n;
};

// A turned draw (images.cpp): what every row's start is worked out from.
// Screen row `row` sees the source point (u0, v0) at its first step, with
//   dy = row + 0.5 - y
//   u0 = dx * ic + dy * is + halfW - uMin
//   v0 = -dx * is + dy * ic + halfH - vMin
// and the point moves by (ic, -is) a step. `inverseIc` is 1 / ic and
// `inverseIs` -1 / is, or 0 for a step too small to matter within a row.
struct TurnedSetup {
    double dx, y, ic, is, inverseIc, inverseIs, halfW, halfH, uMin, vMin;
    double uSpan, vSpan, width;  // the part inside the picture, the steps of a row
    double shownU, shownV, shownW, shownH;
    bool shownWholeU, shownWholeV;
};
// 1.0 in the 32.32 fixed point that turned draws step their points in.
constexpr double FIXED_ONE = 4294967296.0;

// Where a row of a turned draw starts: steps k0..k1-1 have their point inside
// the part (k0 >= k1 when none has), steps s0..s1-1 hold those inside the
// shown part, with a step of slack each side; (u, v) is the point of step k0
// in 32.32 fixed point.
struct TurnedStart {
    int k0, k1, s0, s1;
    int64_t u, v;
};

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
    // Lines of source pixels read along a line (see TurnedLine) blended into
    // dst as `image` would blend them; the picture's rows are `stride`
    // pixels apart and every point must lie inside it. One call a draw.
    void (*turned)(const TurnedLine* lines, int count, const uint32_t* pixels, uint64_t stride, int64_t du, int64_t dv,
                   const BlendSetup& setup);
    // The starts of rows top..bottom-1 of a turned draw into `starts`, the
    // same from every build to the last bit.
    void (*turnedStarts)(const TurnedSetup& setup, int top, int bottom, TurnedStart* starts);
};

// The starts one row at a time (images.cpp).
void PlainTurnedStarts(const TurnedSetup& setup, int top, int bottom, TurnedStart* starts);

extern const Spans scalarSpans;
extern const Spans sse2Spans;  // x86-64 only
extern const Spans avx2Spans;  // x86-64 only; needs a processor with AVX2

// The spans in use: the fastest this processor runs.
extern const Spans* spans;
// For tests: 0 scalar, 1 SSE2, 2 AVX2. Returns false when the processor lacks it.
bool SelectSpans(int level);

}  // namespace platform::raster
