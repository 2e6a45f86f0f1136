#include "PowerSpectrum.h"

#include <cmath>

PowerSpectrum::PowerSpectrum (int frameLength) : length (frameLength)
{
    const double pi = 3.14159265358979323846;
    const int half = length / 2;
    window.resize ((size_t) length);
    for (int i = 0; i < length; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / length));
    // The twiddles of the whole frame: the half-length transform uses every other one.
    cosines.resize ((size_t) half);
    sines.resize ((size_t) half);
    for (int i = 0; i < half; ++i)
    {
        cosines[(size_t) i] = (float) std::cos (2.0 * pi * i / length);
        sines[(size_t) i] = (float) -std::sin (2.0 * pi * i / length);
    }
    re.resize ((size_t) half);
    im.resize ((size_t) half);
    bitReversed.resize ((size_t) half);
    int bits = 0;
    while ((1 << bits) < half)
        ++bits;
    for (int i = 0; i < half; ++i)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        bitReversed[(size_t) i] = r;
    }
}

void PowerSpectrum::compute (const float* frame, std::vector<float>& power) noexcept
{
    // A real frame of N as a complex one of N/2 (even samples real, odd imaginary), transformed,
    // then separated into the real frame's spectrum.
    const int n = length / 2;
    float* const xr = re.data();
    float* const xi = im.data();
    const float* const wr = cosines.data();
    const float* const wi = sines.data();
    for (int i = 0; i < n; ++i)
    {
        const auto to = (size_t) bitReversed[(size_t) i];
        xr[to] = frame[2 * i] * window[(size_t) (2 * i)];
        xi[to] = frame[2 * i + 1] * window[(size_t) (2 * i + 1)];
    }
    for (int half = 1; half < n; half *= 2)
    {
        const int stride = length / (2 * half);  // every other twiddle of the whole frame's
        for (int start = 0; start < n; start += 2 * half)
            for (int j = 0; j < half; ++j)
            {
                const int a = start + j, b = a + half;
                const float c = wr[j * stride], s = wi[j * stride];
                const float tr = c * xr[b] - s * xi[b], ti = c * xi[b] + s * xr[b];
                xr[b] = xr[a] - tr;
                xi[b] = xi[a] - ti;
                xr[a] += tr;
                xi[a] += ti;
            }
    }
    power.resize ((size_t) n + 1);
    // X[k] = E[k] + W^k O[k], with E = (Z[k] + conj Z[n-k]) / 2 and O = (Z[k] - conj Z[n-k]) / 2i.
    for (int k = 0; k <= n; ++k)
    {
        const int m = k % n, mirror = (n - k) % n;
        const float er = 0.5f * (xr[m] + xr[mirror]), ei = 0.5f * (xi[m] - xi[mirror]);
        const float or_ = 0.5f * (xi[m] + xi[mirror]), oi = -0.5f * (xr[m] - xr[mirror]);
        const float c = k < n ? wr[k] : -1.0f, s = k < n ? wi[k] : 0.0f;
        const float real = er + c * or_ - s * oi, imag = ei + c * oi + s * or_;
        power[(size_t) k] = real * real + imag * imag;
    }
}
