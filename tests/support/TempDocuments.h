#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

// Points the product's Documents folder at a fresh temporary folder for one test, so no
// test ever reads or writes the real user's files.
class TempDocuments : public testing::Test
{
protected:
    void SetUp() override
    {
        documents = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("ziv-olma-test-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE (documents.createDirectory());
        setenv ("ZIV_OLMA_DOCUMENTS", documents.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        unsetenv ("ZIV_OLMA_DOCUMENTS");
        documents.deleteRecursively();
    }

    juce::File presetsFolder() const { return documents.getChildFile ("QUELLIX/ZIV-OLMA/Presets"); }
    juce::File kitFolder() const { return documents.getChildFile ("QUELLIX/ZIV"); }

    juce::File documents;
};
