#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <memory>

// Where JUCE 7 and JUCE 8 differ for the tests (the product's one difference is in
// common/JuceCompat.h).
// Dispatching one message from the system's queue, as the framework's own loop does (declared in
// its sources only; a namespace of its own since JUCE 8). For code that runs the message loop a
// little at a time without modal loops; false when nothing was waiting.
#if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#else
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
#endif

namespace compat
{
inline bool dispatchNextMessage()
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue (true);
#else
    return juce::dispatchNextMessageOnSystemQueue (true);
#endif
}
} // namespace compat

// A writer of `format` onto `stream`, which it owns from then on (the stream is dropped when no
// writer can be made). The framework's options since JUCE 8.0.9, its older arguments before;
// 32 bits is floating point either way, as it always was.
namespace compat
{
inline std::unique_ptr<juce::AudioFormatWriter> createWriter (juce::AudioFormat& format, std::unique_ptr<juce::OutputStream> stream,
                                                              double sampleRate, int channels, int bits)
{
    if (stream == nullptr)
        return nullptr;
#if JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && (JUCE_MINOR_VERSION > 0 || JUCE_BUILDNUMBER >= 9))
    return format.createWriterFor (stream, juce::AudioFormatWriterOptions().withSampleRate (sampleRate).withNumChannels (channels)
                                               .withBitsPerSample (bits));
#else
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, bits, {}, 0));
    if (writer != nullptr)
        stream.release();
    return writer;
#endif
}
} // namespace compat
