#pragma once

#include <ebur128.h>

#include <vector>

// Short-term loudness (EBU R128: the 3 s before frame `end`) of planar channels, as libebur128
// measures it: an independent meter for what the engine's own level matching does.
inline double shortTermLufs (const std::vector<const float*>& channels, size_t end, double rate)
{
    const auto count = (unsigned int) channels.size();
    auto* meter = ebur128_init (count, (unsigned long) rate, EBUR128_MODE_S);
    std::vector<float> frames (end * count);
    for (size_t i = 0; i < end; ++i)
        for (unsigned int ch = 0; ch < count; ++ch)
            frames[i * count + ch] = channels[ch][i];
    ebur128_add_frames_float (meter, frames.data(), end);
    double lufs = 0;
    ebur128_loudness_shortterm (meter, &lufs);
    ebur128_destroy (&meter);
    return lufs;
}
