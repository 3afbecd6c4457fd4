#pragma once

#include "dsp/filters/FxSZBase.h"

// Fixed input network of the Heavy circuit: an inverting second-order high-pass with a
// gain of about -57 in the audio band. update loads the prototype after every reset.
class DS1InputStage : public FxSZBase2
{
public:
    void update() override;
};
