#pragma once

#include "dsp/ModelFrame.h"

// On the shared frame without its stage chain yet: passes audio through.
class Distortion3Distortion2 : public ModelFrame
{
public:
    Distortion3Distortion2() : ModelFrame ("Distortion3Distortion2") { initialiseModel(); }
};
