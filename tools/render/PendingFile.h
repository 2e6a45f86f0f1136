#pragma once

#include "RenderError.h"

#include "common/SafeWrite.h"

#include <functional>

// A file of a render written beside its target and moved into place only once proven (SafeWrite);
// failures as RenderError.
class PendingFile
{
public:
    explicit PendingFile (const juce::File& target) : file (target)
    {
        if (! file.openedOk())
            throw RenderError { file.getError() };
    }

    juce::FileOutputStream& stream() { return *file.stream(); }
    juce::File handOverFile() { return file.handOverFile(); }

    void commit (const std::function<juce::Result (const juce::File&)>& verify = {})
    {
        if (const auto result = file.commit (verify); result.failed())
            throw RenderError { result.getErrorMessage() };
    }

private:
    SafeWrite file;
};
