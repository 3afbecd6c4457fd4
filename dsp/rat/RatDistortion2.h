#pragma once

#include "dsp/ModelFrame.h"

class RatDistortion2 : public ModelFrame
{
public:
    RatDistortion2() : ModelFrame ("RatDistortion2") {}
};
