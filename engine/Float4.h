/*
 * Lets filter and transform code run the same arithmetic on four floats at once, with the
 * implementation chosen at compile time. Values come in through make, splat or load, go through
 * the operators and lane shuffles, and leave through store, lane0 or lane1. Both branches offer
 * callers the same operations in the same lane order, which is why kWeightingStep and
 * PowerSpectrum::compute need no platform code of their own; an operation added to one branch
 * needs its twin in the other.
 */
#pragma once

// A four-lane float vector for the engine's per-sample path: SSE on x86, plain
// arrays elsewhere. Every operation is an exact lane-wise IEEE operation, so vector
// code gives bit-identical results to the same formulas written with scalars.

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define OLMA_FLOAT4_SSE 1
 #include <emmintrin.h>
#else
 #define OLMA_FLOAT4_SSE 0
#endif

struct Float4
{
#if OLMA_FLOAT4_SSE
    // A register here but a float array in the other branch, so outside code that touches v
    // directly would build on one of them only.
    __m128 v;

    // The setr form takes its arguments in memory order, so a lands in lane 0; _mm_set_ps would
    // reverse the lanes.
    static Float4 make (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static Float4 splat (float x) noexcept                            { return { _mm_set1_ps (x) }; }
    // The unaligned load matters: PowerSpectrum passes pointers into std::vector<float> storage,
    // which need not lie on a 16-byte boundary.
    static Float4 load (const float* p) noexcept                      { return { _mm_loadu_ps (p) }; }
    void store (float* p) const noexcept                              { _mm_storeu_ps (p, v); }
    float lane0() const noexcept                                      { return _mm_cvtss_f32 (v); }
    float lane1() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
    // Lanes 2 and 3 moved down to lanes 0 and 1.
    Float4 upperPair() const noexcept                                 { return { _mm_movehl_ps (v, v) }; }
    // Lane 0 from `low`, lanes 1..3 from `rest`.
    static Float4 withLane0 (Float4 rest, Float4 low) noexcept        { return { _mm_move_ss (rest.v, low.v) }; }
    // Lanes 0 and 1 of `a`, then lanes 0 and 1 of `b`.
    static Float4 lowPairs (Float4 a, Float4 b) noexcept              { return { _mm_movelh_ps (a.v, b.v) }; }

    // Lane-wise a > b ? ifGreater : otherwise.
    static Float4 selectGreater (Float4 a, Float4 b, Float4 ifGreater, Float4 otherwise) noexcept
    {
        // Each mask lane is all ones where a > b and all zeros elsewhere. Equal values and NaN
        // compare false, so those lanes take `otherwise`, as the scalar branch's ?: does.
        const __m128 mask = _mm_cmpgt_ps (a.v, b.v);
        return { _mm_or_ps (_mm_and_ps (mask, ifGreater.v), _mm_andnot_ps (mask, otherwise.v)) };
    }

    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
#else
    float v[4];

    static Float4 make (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Float4 splat (float x) noexcept                            { return { { x, x, x, x } }; }
    static Float4 load (const float* p) noexcept                      { return { { p[0], p[1], p[2], p[3] } }; }
    void store (float* p) const noexcept                              { for (int i = 0; i < 4; ++i) p[i] = v[i]; }
    float lane0() const noexcept                                      { return v[0]; }
    float lane1() const noexcept                                      { return v[1]; }
    // The pair is repeated in lanes 2 and 3 to match what _mm_movehl_ps (v, v) leaves there.
    Float4 upperPair() const noexcept                                 { return { { v[2], v[3], v[2], v[3] } }; }
    static Float4 withLane0 (Float4 rest, Float4 low) noexcept        { rest.v[0] = low.v[0]; return rest; }
    static Float4 lowPairs (Float4 a, Float4 b) noexcept              { return { { a.v[0], a.v[1], b.v[0], b.v[1] } }; }

    static Float4 selectGreater (Float4 a, Float4 b, Float4 ifGreater, Float4 otherwise) noexcept
    {
        // ifGreater is a by-value copy, so it can double as the result: each lane is read before
        // it is overwritten.
        for (int i = 0; i < 4; ++i)
            ifGreater.v[i] = a.v[i] > b.v[i] ? ifGreater.v[i] : otherwise.v[i];
        return ifGreater;
    }

    template <typename Op>
    static Float4 map (Float4 a, Float4 b, Op op) noexcept
    {
        return { { op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3]) } };
    }
    friend Float4 operator+ (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x + y; }); }
    friend Float4 operator- (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x - y; }); }
    friend Float4 operator* (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x * y; }); }
    friend Float4 operator/ (Float4 a, Float4 b) noexcept { return map (a, b, [] (float x, float y) { return x / y; }); }
#endif
};
