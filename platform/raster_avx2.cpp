// The span routines with AVX2: eight pixels at a time. Built for AVX2 alone
// and chosen at run time, so the program still runs where AVX2 is missing;
// nothing else may live in this file, lest AVX2 code leak into shared inline
// functions.
#include "raster.h"

#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace platform::raster {
namespace {

struct V {
    using R = __m256i;
    static constexpr int N = 8;
    static R load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(uint32_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // Lanes 0..n-1 of all ones.
    static R firstLanes(int n) {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    // The first n (1..7) pixels; the rest of the vector is zero.
    static R loadPartial(const uint32_t* p, int n) {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), firstLanes(n));
    }
    static void storePartial(uint32_t* p, R v, int n) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), firstLanes(n), v);
    }
    // Eight coverage bytes, each spread over the four bytes of its pixel.
    static R spreadCoverage(uint64_t bytes) {
        __m128i x = _mm_cvtsi64_si128(static_cast<long long>(bytes));
        x = _mm_unpacklo_epi8(x, x);
        return _mm256_set_m128i(_mm_unpackhi_epi16(x, x), _mm_unpacklo_epi16(x, x));
    }
    static R loadCoverage(const uint8_t* p) {
        uint64_t c;
        __builtin_memcpy(&c, p, sizeof c);
        return spreadCoverage(c);
    }
    static R set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static R set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static R mullo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    static R add16(R a, R b) { return _mm256_add_epi16(a, b); }
    static R sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
    static R srli16(R a, int n) { return _mm256_srli_epi16(a, n); }
    static R slli16(R a, int n) { return _mm256_slli_epi16(a, n); }
    static R srli32(R a, int n) { return _mm256_srli_epi32(a, n); }
    static R slli32(R a, int n) { return _mm256_slli_epi32(a, n); }
    static R or_(R a, R b) { return _mm256_or_si256(a, b); }
    static R xor_(R a, R b) { return _mm256_xor_si256(a, b); }
    static R and_(R a, R b) { return _mm256_and_si256(a, b); }
    static R adds8(R a, R b) { return _mm256_adds_epu8(a, b); }
    // Pixels read along a line, eight at a time, from step k on: four points
    // a gather, their offsets worked out in 64-bit lanes.
    struct Walk {
        const int* base;
        __m256i pu, pv, stepU, stepV, rowStride;
        Walk(const uint32_t* pixels, uint64_t stride, int64_t u, int64_t v, int64_t du, int64_t dv, int k)
            : base(reinterpret_cast<const int*>(pixels)),
              stepU(_mm256_set1_epi64x(4 * du)),
              stepV(_mm256_set1_epi64x(4 * dv)),
              rowStride(_mm256_set1_epi64x(static_cast<long long>(stride))) {
            const int64_t uk =
                static_cast<int64_t>(static_cast<uint64_t>(u) + static_cast<uint64_t>(k) * static_cast<uint64_t>(du));
            const int64_t vk =
                static_cast<int64_t>(static_cast<uint64_t>(v) + static_cast<uint64_t>(k) * static_cast<uint64_t>(dv));
            pu = _mm256_add_epi64(_mm256_set1_epi64x(uk), _mm256_setr_epi64x(0, du, 2 * du, 3 * du));
            pv = _mm256_add_epi64(_mm256_set1_epi64x(vk), _mm256_setr_epi64x(0, dv, 2 * dv, 3 * dv));
        }
        // The offsets of the next four points, each in the low half of its 64-bit lane.
        __m256i offsets() {
            const __m256i at =
                _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(pv, 32), rowStride), _mm256_srli_epi64(pu, 32));
            pu = _mm256_add_epi64(pu, stepU);
            pv = _mm256_add_epi64(pv, stepV);
            return at;
        }
        // Eight points in one gather: the low halves of two sets of offsets
        // side by side.
        R next() {
            const __m256i low = offsets(), high = offsets();
            const __m256i packed = _mm256_castps_si256(
                _mm256_shuffle_ps(_mm256_castsi256_ps(low), _mm256_castsi256_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
            // Lanes come out as 0 1 4 5 | 2 3 6 7 of the eight: put them in order.
            const __m256i at = _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
            return _mm256_i32gather_epi32(base, at, 4);
        }
    };
};

#define RASTER_VECTOR 1
#include "raster_spans.inc"

// The starts of turned rows four at a time: the same operations in the same
// order as PlainTurnedStarts, lane by lane, so every bit is the same (no
// fused multiply-add: this file is built for AVX2 alone).
struct Quad {
    __m256d lo, hi;
};

__m256d Floor4(__m256d v) { return _mm256_round_pd(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
__m256d Ceil4(__m256d v) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    return _mm256_xor_pd(Floor4(_mm256_xor_pd(v, sign)), sign);
}

// lo = max(lo, a) and hi = min(hi, b) with a, b the steps k where
// 0 <= p0 + k * dp < limit, as the plain NarrowSteps does it.
void Narrow4(__m256d p0, double dp, double inverse, double limit, Quad& q) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    if (inverse == 0) {
        const __m256d outside = _mm256_or_pd(_mm256_cmp_pd(p0, _mm256_setzero_pd(), _CMP_LT_OQ),
                                             _mm256_cmp_pd(p0, _mm256_set1_pd(limit), _CMP_GE_OQ));
        q.hi = _mm256_blendv_pd(q.hi, q.lo, outside);
        return;
    }
    const __m256d inv = _mm256_set1_pd(inverse);
    __m256d a = _mm256_mul_pd(_mm256_xor_pd(p0, sign), inv);
    __m256d b = _mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(limit), p0), inv);
    if (dp < 0) {
        const __m256d t = a;
        a = b;
        b = t;
    }
    // std::max(lo, a) is (lo < a ? a : lo); std::min(hi, b) is (b < hi ? b : hi).
    q.lo = _mm256_max_pd(a, q.lo);
    q.hi = _mm256_min_pd(b, q.hi);
}

void TurnedStarts(const TurnedSetup& f, int top, int bottom, TurnedStart* starts) {
    const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd(), fixed = _mm256_set1_pd(FIXED_ONE);
    const __m256d ic = _mm256_set1_pd(f.ic), is = _mm256_set1_pd(f.is);
    const __m256d dxIc = _mm256_set1_pd(f.dx * f.ic), minusDxIs = _mm256_set1_pd(-f.dx * f.is);
    const __m256d halfW = _mm256_set1_pd(f.halfW), halfH = _mm256_set1_pd(f.halfH);
    const __m256d uMin = _mm256_set1_pd(f.uMin), vMin = _mm256_set1_pd(f.vMin);
    const __m256d width = _mm256_set1_pd(f.width), y = _mm256_set1_pd(f.y), half = _mm256_set1_pd(0.5);
    for (int row = top; row < bottom; row += 4) {
        const __m256d rows = _mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(row), _mm_setr_epi32(0, 1, 2, 3)));
        const __m256d dy = _mm256_sub_pd(_mm256_add_pd(rows, half), y);
        const __m256d u0 = _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(dxIc, _mm256_mul_pd(dy, is)), halfW), uMin);
        const __m256d v0 = _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(minusDxIs, _mm256_mul_pd(dy, ic)), halfH), vMin);
        Quad q = {zero, width};
        Narrow4(u0, f.ic, f.inverseIc, f.uSpan, q);
        Narrow4(v0, -f.is, f.inverseIs, f.vSpan, q);
        const __m256d missing = _mm256_cmp_pd(q.lo, q.hi, _CMP_GE_OQ);
        const __m256d k0 = _mm256_max_pd(_mm256_sub_pd(Floor4(q.lo), one), zero);
        const __m256d k1 = _mm256_min_pd(_mm256_add_pd(Ceil4(q.hi), one), width);
        const __m256d u = Floor4(_mm256_mul_pd(_mm256_add_pd(u0, _mm256_mul_pd(k0, ic)), fixed));
        const __m256d v = Floor4(_mm256_mul_pd(_mm256_sub_pd(v0, _mm256_mul_pd(k0, is)), fixed));
        Quad shown = q;
        if (!f.shownWholeU) Narrow4(_mm256_sub_pd(u0, _mm256_set1_pd(f.shownU)), f.ic, f.inverseIc, f.shownW, shown);
        if (!f.shownWholeV) Narrow4(_mm256_sub_pd(v0, _mm256_set1_pd(f.shownV)), -f.is, f.inverseIs, f.shownH, shown);
        const __m256d s0 = _mm256_max_pd(_mm256_sub_pd(Floor4(shown.lo), one), k0);
        const __m256d s1 = _mm256_min_pd(_mm256_add_pd(Ceil4(shown.hi), one), k1);
        alignas(32) double k0s[4], k1s[4], s0s[4], s1s[4], us[4], vs[4], miss[4];
        _mm256_store_pd(k0s, k0);
        _mm256_store_pd(k1s, k1);
        _mm256_store_pd(s0s, s0);
        _mm256_store_pd(s1s, s1);
        _mm256_store_pd(us, u);
        _mm256_store_pd(vs, v);
        _mm256_store_pd(miss, missing);
        for (int lane = 0; lane < 4 && row + lane < bottom; ++lane) {
            TurnedStart& st = starts[row - top + lane];
            uint64_t missed;
            __builtin_memcpy(&missed, &miss[lane], sizeof missed);
            if (missed != 0) {
                st.k0 = st.k1 = 0;
                continue;
            }
            st.k0 = static_cast<int>(k0s[lane]);
            st.k1 = static_cast<int>(k1s[lane]);
            st.s0 = static_cast<int>(s0s[lane]);
            st.s1 = static_cast<int>(s1s[lane]);
            st.u = static_cast<int64_t>(us[lane]);
            st.v = static_cast<int64_t>(vs[lane]);
        }
    }
}

}  // namespace

const Spans avx2Spans = {ImageSpan, OpaqueSpan, CoverageSpan, FillSpan, CopySpan, TurnedSpan, TurnedStarts};

}  // namespace platform::raster

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace platform::raster {
const Spans avx2Spans = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
}

#endif
