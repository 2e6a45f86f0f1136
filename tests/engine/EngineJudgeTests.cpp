// Listen (only what the enhancement adds) and Level Match (Bypass at the processed loudness).
#include "engine/EnhancerEngine.h"
#include "EngineHarness.h"
#include "Signals.h"

#include "support/ShortTermLoudness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr double fs = 48000;

EngineSettings settings (float presence, float air, float trimDb, float mix, bool stereoAir = false)
{
    EngineSettings s;
    s.presence = presence;
    s.air = air;
    s.trimDb = trimDb;
    s.mix = mix;
    s.stereoAir = stereoAir;
    s.clean = false;
    s.silk = 0.2f;
    return s;
}

// Speech-like material: noise shaped by a syllable envelope, with pauses, different in each channel.
Channels voiceLike (int length, int channels)
{
    Channels out;
    for (int ch = 0; ch < channels; ++ch)
    {
        auto x = signals::noise (length, 0.4f, (uint32_t) (7 + ch));
        const auto tone = signals::sine (180.0 + 40.0 * ch, fs, length, 0.3f);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / fs;
            const double syllable = std::max (0.0, std::sin (signals::twoPi * 3.1 * t));
            const double phrase = std::fmod (t, 2.5) < 2.0 ? 1.0 : 0.0;  // half a second of pause in every 2.5 s
            x[(size_t) i] = (float) ((x[(size_t) i] * 0.5 + tone[(size_t) i]) * syllable * phrase);
        }
        out.push_back (x);
    }
    return out;
}

Channels run (EngineSettings s, const Channels& input, int block = 256)
{
    EnhancerEngine engine;
    engine.settings = s;
    engine.prepare (fs, (int) input.size());
    auto out = input;
    runInBlocks (engine, out, block);
    return out;
}

double shortTermLufs (const Channels& audio, size_t end)
{
    std::vector<const float*> channels;
    for (const auto& ch : audio)
        channels.push_back (ch.data());
    return ::shortTermLufs (channels, end, fs);
}
} // namespace

TEST (Listen, IsTheNormalOutputLessTheInputAtTheOutputGain)
{
    struct Case
    {
        const char* name;
        EngineSettings settings;
        int channels;
    };
    const Case cases[] = {
        { "stereo, trim +4 dB, mix 70 %", settings (0.8f, 1.0f, 4.0f, 0.7f), 2 },
        { "stereo air", settings (0.3f, 0.9f, -3.0f, 1.0f, true), 2 },
        { "mono", settings (1.0f, 0.6f, 2.0f, 1.0f), 1 },
    };
    for (const auto& c : cases)
    {
        const auto input = voiceLike ((int) fs, c.channels);
        auto listening = c.settings;
        listening.listen = true;
        const auto normal = run (c.settings, input), added = run (listening, input);
        const float gain = std::pow (10.0f, c.settings.trimDb / 20.0f);
        double worst = 0, loudest = 0;
        for (size_t ch = 0; ch < input.size(); ++ch)
            for (size_t i = 0; i < input[0].size(); ++i)
            {
                worst = std::max (worst, (double) std::abs (normal[ch][i] - (added[ch][i] + input[ch][i] * gain)));
                loudest = std::max (loudest, (double) std::abs (added[ch][i]));
            }
        EXPECT_LT (worst, 2e-6) << c.name;
        EXPECT_GT (loudest, 0.01) << c.name << ": the enhancement is heard";
    }
}

TEST (Listen, AddsNothingWhereTheEnhancementAddsNothing)
{
    // Trim alone (no lift) and Mix 0 add nothing, whatever the output gain.
    for (const auto& s : { settings (0.0f, 0.0f, 6.0f, 1.0f), settings (1.0f, 1.0f, -4.0f, 0.0f) })
    {
        auto listening = s;
        listening.listen = true;
        const auto out = run (listening, voiceLike ((int) fs, 2));
        for (const auto& channel : out)
            EXPECT_LT (signals::rms (channel.data(), (int) channel.size()), 1e-6);
    }
}

TEST (Listen, BypassAlwaysPassesTheInputAndEveryChangeGlides)
{
    const auto input = voiceLike ((int) fs, 2);
    EnhancerEngine engine;
    engine.settings = settings (1.0f, 1.0f, 3.0f, 1.0f);
    engine.settings.listen = true;
    engine.settings.bypass = true;
    engine.prepare (fs, 2);
    auto out = input;
    runInBlocks (engine, out, 256);
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < input[0].size(); ++i)
            ASSERT_NEAR (out[ch][i], input[ch][i], 1e-6) << "Bypass with Listen on plays the input";

    // A low tone that the enhancement hardly changes: Listen on is near silence, off is the tone.
    // A switch that jumped would move the output by about the tone's level in one sample.
    const auto tone = signals::sine (100.0, fs, (int) fs, 0.5f);
    const double toneStep = 0.5 * signals::twoPi * 100.0 / fs;
    engine.settings.bypass = false;
    engine.settings.listen = false;
    for (const auto& [listen, bypass] : { std::pair { true, false }, std::pair { false, false }, std::pair { true, false }, std::pair { true, true } })
    {
        engine.settings.listen = listen;
        engine.settings.bypass = bypass;
        Channels played { tone, tone };
        runInBlocks (engine, played, 256);
        double step = 0;
        for (size_t i = 1; i < played[0].size(); ++i)
            step = std::max (step, (double) std::abs (played[0][i] - played[0][i - 1]));
        EXPECT_LT (step, toneStep + 0.03) << "listen " << listen << ", bypass " << bypass;
        const double level = signals::rms (played[0].data() + 24000, 24000), toneLevel = 0.5 / std::sqrt (2.0);
        if (listen && ! bypass)
            EXPECT_LT (level, 0.1 * toneLevel) << "Listen hears only what is added, little at 100 Hz";
        else
            EXPECT_NEAR (level, toneLevel * (bypass ? 1.0 : std::pow (10.0, 3.0 / 20.0)), 0.02) << "listen " << listen << ", bypass " << bypass;
    }
}

TEST (LevelMatch, TheProcessedOutputIsBitForBitUnchanged)
{
    // Match changes only what Bypass plays: with Bypass off, also after a bypassed stretch, the
    // output is exactly the output without it.
    const auto input = voiceLike ((int) (3 * fs), 2);
    EnhancerEngine plain, matched;
    for (auto* e : { &plain, &matched })
    {
        e->settings = settings (0.7f, 0.9f, 2.0f, 1.0f);
        e->prepare (fs, 2);
    }
    matched.settings.match = true;
    const size_t third = input[0].size() / 3;
    for (int part = 0; part < 3; ++part)
    {
        for (auto* e : { &plain, &matched })
            e->settings.bypass = part == 1;
        Channels a, b;
        for (const auto& ch : input)
        {
            a.emplace_back (ch.begin() + (long) (part * third), ch.begin() + (long) ((part + 1) * third));
            b.push_back (a.back());
        }
        runInBlocks (plain, a, 333);
        runInBlocks (matched, b, 333);
        // Half a second after Bypass goes off the glide back has ended (20 ms time constant).
        const size_t from = part == 2 ? (size_t) (0.5 * fs) : 0;
        for (size_t ch = 0; ch < 2; ++ch)
            if (part != 1)
                EXPECT_EQ (std::memcmp (a[ch].data() + from, b[ch].data() + from, (a[ch].size() - from) * sizeof (float)), 0)
                    << "part " << part << ", channel " << ch;
            else
                EXPECT_NE (std::memcmp (a[ch].data(), b[ch].data(), a[ch].size() * sizeof (float)), 0) << "Bypass is matched";
    }
}

TEST (LevelMatch, BypassPlaysTheInputAtTheProcessedLoudness)
{
    struct Case
    {
        const char* name;
        EngineSettings settings;
        int channels;
        double expectedChangeLu;  // NaN: as the processed output
    };
    const double asProcessed = std::nan ("");
    const Case cases[] = {
        { "bright", settings (0.6f, 1.0f, 0.0f, 1.0f), 2, asProcessed },
        { "bright and quieter", settings (1.0f, 0.8f, -6.0f, 1.0f, true), 2, asProcessed },
        { "mono, half mix, louder", settings (0.5f, 0.7f, 3.0f, 0.5f), 1, asProcessed },
        { "beyond the +12 dB limit", settings (1.0f, 1.0f, 12.0f, 1.0f), 2, 12.0 },
    };
    for (const auto& c : cases)
    {
        const auto input = voiceLike ((int) (8 * fs), c.channels);
        const auto processed = run (c.settings, input);
        auto matching = c.settings;
        matching.match = true;
        matching.bypass = true;
        const auto bypassed = run (matching, input);
        const auto unmatched = run ([&] { auto s = c.settings; s.bypass = true; return s; }(), input);

        // Measured at moments inside a phrase and at its end, over the last 3 s each.
        for (const double at : { 4.5, 7.0, 7.4 })
        {
            const auto end = (size_t) (at * fs);
            const double want = std::isnan (c.expectedChangeLu) ? shortTermLufs (processed, end)
                                                                  : shortTermLufs (unmatched, end) + c.expectedChangeLu;
            EXPECT_NEAR (shortTermLufs (bypassed, end), want, 0.5) << c.name << " at " << at << " s";
        }
    }
}

TEST (LevelMatch, TheGainHoldsThroughSilenceAndStartsAfreshWhenSwitchedOn)
{
    auto s = settings (1.0f, 1.0f, -2.0f, 1.0f);
    s.match = true;
    s.bypass = true;
    EnhancerEngine engine;
    engine.settings = s;
    engine.prepare (fs, 2);

    auto speech = voiceLike ((int) (4 * fs), 2);
    runInBlocks (engine, speech, 512);
    const float matched = engine.getMatchGain();
    EXPECT_GT (std::abs (20.0f * std::log10 (matched)), 0.5f) << "the setting changes the loudness";

    Channels silence { std::vector<float> ((size_t) (5 * fs), 0.0f), std::vector<float> ((size_t) (5 * fs), 0.0f) };
    silence[0][100] = 1e-5f;  // far below the gate
    runInBlocks (engine, silence, 512);
    // (only the piece the speech ended in still counts)
    EXPECT_NEAR (20.0f * std::log10 (engine.getMatchGain() / matched), 0.0f, 0.05f) << "silence does not move the gain";

    // Off and on again: the measure starts afresh and the gain is the trim until it has heard enough.
    engine.settings.match = false;
    runInBlocks (engine, silence, 512);
    EXPECT_EQ (engine.getMatchGain(), 1.0f);
    engine.settings.match = true;
    runInBlocks (engine, silence, 512);
    EXPECT_NEAR (engine.getMatchGain(), std::pow (10.0f, -2.0f / 20.0f), 1e-5f);
}

TEST (LevelMatch, AFlipStaysBetweenItsEnds)
{
    // A steady chord whose 10 ms windows hold whole periods (500 Hz, 3 kHz, 8 kHz, 12 kHz): its level
    // per window is constant wherever nothing changes, so a flip's course shows exactly.
    const int length = (int) (7 * fs), window = 480;
    Channels chord;
    for (int ch = 0; ch < 2; ++ch)
    {
        std::vector<float> x ((size_t) length, 0.0f);
        for (const auto& [frequency, amplitude] : { std::pair { 500.0, 0.2 }, { 3000.0, 0.08 }, { 8000.0, 0.05 }, { 12000.0, 0.03 } })
            for (int i = 0; i < length; ++i)
                x[(size_t) i] += (float) (amplitude * std::sin (signals::twoPi * frequency * i / fs + ch));
        chord.push_back (std::move (x));
    }
    const auto levelDb = [&] (const Channels& audio, int start)
    {
        double sum = 0.0;
        for (const auto& ch : audio)
            for (int i = start; i < start + window; ++i)
                sum += (double) ch[(size_t) i] * ch[(size_t) i];
        return 10.0 * std::log10 (sum / (2.0 * window));
    };

    for (const float trimDb : { -12.0f, -6.0f, 0.0f, 6.0f, 12.0f })
    {
        EnhancerEngine engine;
        engine.settings = settings (0.8f, 1.0f, trimDb, 1.0f);
        engine.settings.match = true;
        engine.prepare (fs, 2);
        auto out = chord;
        // Processed for 4 s (Level Match measures), bypassed for 1.5 s, then processed again.
        const int flipOn = (int) (4 * fs), flipOff = (int) (5.5 * fs);
        for (int start = 0; start < length; start += 256)
        {
            engine.settings.bypass = start >= flipOn && start < flipOff;
            const int n = std::min (256, length - start);
            float* channels[] = { out[0].data() + start, out[1].data() + start };
            engine.process (channels, 2, n);
        }
        for (const int flip : { flipOn, flipOff })
        {
            // The ends: the settled level before the flip, and 400 ms after it.
            const double before = levelDb (out, flip - window), after = levelDb (out, flip + (int) (0.4 * fs));
            double highest = -1e9, lowest = 1e9;
            for (int start = flip; start < flip + (int) (0.3 * fs); start += window)
            {
                highest = std::max (highest, levelDb (out, start));
                lowest = std::min (lowest, levelDb (out, start));
            }
            EXPECT_LE (highest, std::max (before, after) + 0.1) << "trim " << trimDb << (flip == flipOn ? ", Bypass on" : ", Bypass off");
            EXPECT_GE (lowest, std::min (before, after) - 0.1) << "trim " << trimDb << (flip == flipOn ? ", Bypass on" : ", Bypass off");
        }
    }
}
