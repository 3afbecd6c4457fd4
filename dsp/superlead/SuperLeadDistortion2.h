#pragma once

#include "dsp/ModelFrame.h"

class SuperLeadDistortion2 : public ModelFrame
{
public:
    SuperLeadDistortion2() : ModelFrame ("SuperLeadDistortion2") {}
};
