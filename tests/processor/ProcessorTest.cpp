#include "processor/TarquelVR5812AudioProcessor.h"

#include <gtest/gtest.h>

TEST (Processor, Constructs)
{
    TarquelVR5812AudioProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 12);
}
