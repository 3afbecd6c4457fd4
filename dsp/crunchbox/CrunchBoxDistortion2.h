#pragma once

#include "dsp/ModelFrame.h"

class CrunchBoxDistortion2 : public ModelFrame
{
public:
    CrunchBoxDistortion2() : ModelFrame ("CrunchBoxDistortion2") {}
};
