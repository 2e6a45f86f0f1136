#include "PowerSpectrum.h"

#include <cmath>

PowerSpectrum::PowerSpectrum (int frameLength) : length (frameLength)
{
    const double pi = 3.14159265358979323846;
    window.resize ((size_t) length);
    for (int i = 0; i < length; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / length));
    twiddles.resize ((size_t) length / 2);
    for (int i = 0; i < length / 2; ++i)
        twiddles[(size_t) i] = std::polar (1.0f, (float) (-2.0 * pi * i / length));
    buffer.resize ((size_t) length);
    bitReversed.resize ((size_t) length);
    int bits = 0;
    while ((1 << bits) < length)
        ++bits;
    for (int i = 0; i < length; ++i)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        bitReversed[(size_t) i] = r;
    }
}

void PowerSpectrum::compute (const float* frame, std::vector<float>& power) noexcept
{
    for (int i = 0; i < length; ++i)
        buffer[(size_t) bitReversed[(size_t) i]] = { frame[i] * window[(size_t) i], 0.0f };
    for (int half = 1; half < length; half *= 2)
    {
        const int stride = length / (2 * half);
        for (int start = 0; start < length; start += 2 * half)
            for (int j = 0; j < half; ++j)
            {
                const auto t = twiddles[(size_t) (j * stride)] * buffer[(size_t) (start + j + half)];
                const auto u = buffer[(size_t) (start + j)];
                buffer[(size_t) (start + j)] = u + t;
                buffer[(size_t) (start + j + half)] = u - t;
            }
    }
    power.resize ((size_t) length / 2 + 1);
    for (int k = 0; k <= length / 2; ++k)
        power[(size_t) k] = std::norm (buffer[(size_t) k]);
}
