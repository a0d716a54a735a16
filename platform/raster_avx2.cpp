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
        __m128i four() {
            const __m256i at =
                _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(pv, 32), rowStride), _mm256_srli_epi64(pu, 32));
            pu = _mm256_add_epi64(pu, stepU);
            pv = _mm256_add_epi64(pv, stepV);
            return _mm256_i64gather_epi32(base, at, 4);
        }
        R next() {
            const __m128i low = four();
            return _mm256_set_m128i(four(), low);
        }
    };
};

#define RASTER_VECTOR 1
#include "raster_spans.inc"

}  // namespace

const Spans avx2Spans = {ImageSpan, OpaqueSpan, CoverageSpan, FillSpan, CopySpan, TurnedSpan};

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
