#pragma once

#include <algorithm>
#include <vector>

using Channels = std::vector<std::vector<float>>;

// Feeds `channels` through `engine` in place, in blocks of `blockSize` (the last may be shorter).
template <typename Engine>
void runInBlocks (Engine& engine, Channels& channels, int blockSize)
{
    const int length = (int) channels[0].size();
    std::vector<float*> pointers (channels.size());
    for (int start = 0; start < length; start += blockSize)
    {
        for (size_t ch = 0; ch < channels.size(); ++ch)
            pointers[ch] = channels[ch].data() + start;
        engine.process (pointers.data(), (int) channels.size(), std::min (blockSize, length - start));
    }
}
