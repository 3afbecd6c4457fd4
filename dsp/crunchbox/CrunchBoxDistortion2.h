#pragma once

#include "dsp/ModelFrame.h"

// On the shared frame without its stage chain yet: passes audio through.
class CrunchBoxDistortion2 : public ModelFrame
{
public:
    CrunchBoxDistortion2() : ModelFrame ("CrunchBoxDistortion2") { initialiseModel(); }
};
