// The span routines with SSE2, which every x86-64 processor has: four pixels
// at a time.
#include "raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace platform::raster {
namespace {

struct V {
    using R = __m128i;
    static constexpr int N = 4;
    static R load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(uint32_t* p, R v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    // The first n (1..3) pixels; the rest of the vector is zero.
    static R loadPartial(const uint32_t* p, int n) {
        R x = _mm_cvtsi32_si128(static_cast<int>(p[0]));
        if (n >= 2) x = _mm_unpacklo_epi32(x, _mm_cvtsi32_si128(static_cast<int>(p[1])));
        if (n >= 3) x = _mm_unpacklo_epi64(x, _mm_cvtsi32_si128(static_cast<int>(p[2])));
        return x;
    }
    static void storePartial(uint32_t* p, R v, int n) {
        p[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
        if (n >= 2) p[1] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 4)));
        if (n >= 3) p[2] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
    }
    // Four coverage bytes, each spread over the four bytes of its pixel.
    static R spreadCoverage(uint64_t bytes) {
        R x = _mm_cvtsi32_si128(static_cast<int>(static_cast<uint32_t>(bytes)));
        x = _mm_unpacklo_epi8(x, x);
        return _mm_unpacklo_epi16(x, x);
    }
    static R loadCoverage(const uint8_t* p) {
        uint32_t c;
        __builtin_memcpy(&c, p, sizeof c);
        return spreadCoverage(c);
    }
    static R set16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static R set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static R mullo16(R a, R b) { return _mm_mullo_epi16(a, b); }
    static R add16(R a, R b) { return _mm_add_epi16(a, b); }
    static R sub16(R a, R b) { return _mm_sub_epi16(a, b); }
    static R srli16(R a, int n) { return _mm_srli_epi16(a, n); }
    static R slli16(R a, int n) { return _mm_slli_epi16(a, n); }
    static R srli32(R a, int n) { return _mm_srli_epi32(a, n); }
    static R slli32(R a, int n) { return _mm_slli_epi32(a, n); }
    static R or_(R a, R b) { return _mm_or_si128(a, b); }
    static R xor_(R a, R b) { return _mm_xor_si128(a, b); }
    static R and_(R a, R b) { return _mm_and_si128(a, b); }
    static R adds8(R a, R b) { return _mm_adds_epu8(a, b); }
    // Pixels read along a line, four at a time, from step k on.
    struct Walk {
        const uint32_t* pixels;
        uint64_t stride;
        int64_t u, v, du, dv;
        Walk(const uint32_t* p, uint64_t s, int64_t u0, int64_t v0, int64_t du0, int64_t dv0, int k)
            : pixels(p),
              stride(s),
              u(static_cast<int64_t>(static_cast<uint64_t>(u0) +
                                     static_cast<uint64_t>(k) * static_cast<uint64_t>(du0))),
              v(static_cast<int64_t>(static_cast<uint64_t>(v0) +
                                     static_cast<uint64_t>(k) * static_cast<uint64_t>(dv0))),
              du(du0),
              dv(dv0) {}
        uint32_t point() {
            const uint32_t p = pixels[static_cast<uint64_t>(v >> 32) * stride + static_cast<uint64_t>(u >> 32)];
            u += du;
            v += dv;
            return p;
        }
        R next() {
            const uint32_t a = point(), b = point(), c = point(), d = point();
            return _mm_setr_epi32(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
        }
    };
};

#define RASTER_VECTOR 1
#include "raster_spans.inc"

}  // namespace

const Spans sse2Spans = {ImageSpan, OpaqueSpan, CoverageSpan, FillSpan, CopySpan, TurnedSpan, PlainTurnedStarts};

}  // namespace platform::raster

#else

namespace platform::raster {
const Spans sse2Spans = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

#endif
