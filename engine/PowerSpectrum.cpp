#include "PowerSpectrum.h"

#include "Float4.h"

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
    // Stage by stage (a stage of `span` butterflies per group starts at `span - 1`), so that four
    // butterflies load their twiddles at once.
    for (int span = 1; span < half; span *= 2)
        for (int j = 0; j < span; ++j)
        {
            stageCosines.push_back (cosines[(size_t) (j * (length / (2 * span)))]);
            stageSines.push_back (sines[(size_t) (j * (length / (2 * span)))]);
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
        const float* const c = stageCosines.data() + (half - 1);
        const float* const s = stageSines.data() + (half - 1);
        for (int start = 0; start < n; start += 2 * half)
        {
            float* const ar = xr + start;
            float* const ai = xi + start;
            float* const br = ar + half;
            float* const bi = ai + half;
            int j = 0;
            for (; j + 4 <= half; j += 4)
            {
                const Float4 wc = Float4::load (c + j), ws = Float4::load (s + j);
                const Float4 pr = Float4::load (br + j), pi = Float4::load (bi + j);
                const Float4 qr = Float4::load (ar + j), qi = Float4::load (ai + j);
                const Float4 tr = wc * pr - ws * pi, ti = wc * pi + ws * pr;
                (qr - tr).store (br + j);
                (qi - ti).store (bi + j);
                (qr + tr).store (ar + j);
                (qi + ti).store (ai + j);
            }
            for (; j < half; ++j)
            {
                const float tr = c[j] * br[j] - s[j] * bi[j], ti = c[j] * bi[j] + s[j] * br[j];
                br[j] = ar[j] - tr;
                bi[j] = ai[j] - ti;
                ar[j] += tr;
                ai[j] += ti;
            }
        }
    }
    power.resize ((size_t) n + 1);
    // X[k] = E[k] + W^k O[k], with E = (Z[k] + conj Z[n-k]) / 2 and O = (Z[k] - conj Z[n-k]) / 2i.
    for (int k = 0; k <= n; ++k)
    {
        const int m = k < n ? k : 0, mirror = k > 0 ? n - k : 0;  // k and n - k, modulo n
        const float er = 0.5f * (xr[m] + xr[mirror]), ei = 0.5f * (xi[m] - xi[mirror]);
        const float or_ = 0.5f * (xi[m] + xi[mirror]), oi = -0.5f * (xr[m] - xr[mirror]);
        const float c = k < n ? wr[k] : -1.0f, s = k < n ? wi[k] : 0.0f;
        const float real = er + c * or_ - s * oi, imag = ei + c * oi + s * or_;
        power[(size_t) k] = real * real + imag * imag;
    }
}
