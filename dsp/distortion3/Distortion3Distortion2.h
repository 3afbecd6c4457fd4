#pragma once

#include "dsp/ModelFrame.h"

class Distortion3Distortion2 : public ModelFrame
{
public:
    Distortion3Distortion2() : ModelFrame ("Distortion3Distortion2") {}
};
