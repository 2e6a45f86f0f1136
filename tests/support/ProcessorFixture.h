#pragma once

#include "TempDocuments.h"

#include "processor/OlmaProcessor.h"

// A processor made inside a temporary Documents folder, for one test.
class ProcessorFixture : public TempDocuments
{
protected:
    void SetUp() override
    {
        TempDocuments::SetUp();
        processor = std::make_unique<OlmaProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        TempDocuments::TearDown();
    }

    std::unique_ptr<OlmaProcessor> processor;
};
