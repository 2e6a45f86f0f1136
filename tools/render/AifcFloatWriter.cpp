/*
 * Writes a fixed-size AIFF-C header followed by interleaved big-endian floats. The constructor
 * writes the header with a frame count of zero to reserve its place, write appends samples and
 * counts frames, and flush rewrites the header with the current count. The ok flag is shared by
 * all of them: once a step fails, later writes and flushes do nothing but report it.
 */
#include "AifcFloatWriter.h"

#include <cmath>

namespace
{
const char compressionName[] = "32-bit floating point";  // odd length + its count byte: even
constexpr int commChunkSize = 18 + 4 + 1 + (int) sizeof (compressionName) - 1;
// FORM with its type, the FVER chunk, COMM's chunk header and payload, then SSND up to the first
// sample: 12 + 12 + 8 + 44 + 16 = 92 bytes.
constexpr int headerSize = 12 + 12 + 8 + commChunkSize + 16;

// The 80-bit IEEE 754 extended number AIFF stores its sample rate in.
void writeExtended (juce::OutputStream& out, double value)
{
    int exponent = 0;
    const double mantissa = std::frexp (value, &exponent);  // value = mantissa · 2^exponent, mantissa in [0.5, 1)
    // The format's bias is 16383 for a mantissa in [1, 2); frexp's lies in [0.5, 1), hence one
    // less. 48000 is 0.732 · 2^16 and stores 16398.
    out.writeShortBigEndian ((short) (value > 0 ? exponent + 16382 : 0));
    // The scaled mantissa has its top bit set, too large for a signed 64-bit number, so it is
    // converted through the unsigned type.
    out.writeInt64BigEndian ((juce::int64) (juce::uint64) std::ldexp (mantissa, 64));
}
} // namespace

AifcFloatWriter::AifcFloatWriter (juce::OutputStream* destination, double rate, unsigned int channels)
    : AudioFormatWriter (destination, "AIFF-C", rate, channels, 32)
{
    usesFloatingPointData = true;
    ok = writeHeader();
}

AifcFloatWriter::~AifcFloatWriter()
{
    flush();
}

bool AifcFloatWriter::writeHeader()
{
    if (! output->setPosition (0))
        return false;

    const auto dataBytes = (juce::int64) framesWritten * numChannels * 4;
    auto& out = *output;
    out.write ("FORM", 4);
    // A chunk's size leaves out its own 8 bytes of name and size.
    out.writeIntBigEndian ((int) (headerSize - 8 + dataBytes));
    out.write ("AIFC", 4);

    out.write ("FVER", 4);
    out.writeIntBigEndian (4);
    out.writeIntBigEndian ((int) 0xA2805140u);  // AIFF-C version 1

    out.write ("COMM", 4);
    out.writeIntBigEndian (commChunkSize);
    out.writeShortBigEndian ((short) numChannels);
    out.writeIntBigEndian ((int) framesWritten);
    out.writeShortBigEndian (32);
    writeExtended (out, sampleRate);
    out.write ("fl32", 4);
    out.writeByte ((char) (sizeof (compressionName) - 1));
    out.write (compressionName, sizeof (compressionName) - 1);

    out.write ("SSND", 4);
    out.writeIntBigEndian ((int) (8 + dataBytes));
    out.writeIntBigEndian (0);  // offset
    out.writeIntBigEndian (0);  // block size
    return out.getPosition() == headerSize;
}

bool AifcFloatWriter::write (const int** samplesToWrite, int numSamples)
{
    if (! ok || numSamples <= 0)
        return ok;

    // Interleaved big-endian floats; a missing channel pointer writes silence.
    scratch.setSize ((size_t) numSamples * numChannels * 4);
    auto* bytes = static_cast<char*> (scratch.getData());
    for (int i = 0; i < numSamples; ++i)
        for (unsigned int ch = 0; ch < numChannels; ++ch)
        {
            // The interface passes int pointers, but with usesFloatingPointData set they point to
            // floats.
            const auto* channel = reinterpret_cast<const float*> (samplesToWrite[ch]);
            const float sample = channel != nullptr ? channel[i] : 0.0f;
            juce::uint32 bits;
            std::memcpy (&bits, &sample, 4);
            const auto be = juce::ByteOrder::swapIfLittleEndian (bits);
            std::memcpy (bytes, &be, 4);
            bytes += 4;
        }

    ok = output->write (scratch.getData(), scratch.getSize());
    // Frames count only once they are written, so the header never promises samples that failed.
    if (ok)
        framesWritten += (juce::uint32) numSamples;
    return ok;
}

bool AifcFloatWriter::flush()
{
    if (! ok)
        return false;

    const auto end = output->getPosition();
    // Returning to the end lets writing go on after a flush in mid-stream.
    ok = writeHeader() && output->setPosition (end);
    output->flush();
    return ok;
}
