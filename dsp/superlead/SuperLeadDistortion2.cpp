/*
 * Builds the Lead model under its name and instantiates ChainModel once.
 */
#include "dsp/superlead/SuperLeadDistortion2.h"

SuperLeadDistortion2::SuperLeadDistortion2()
    : ChainModel ("SuperLeadDistortion2")
{
    initialiseModel();
}

template class ChainModel<SuperLeadDistortion2>;
