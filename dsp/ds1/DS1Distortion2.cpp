/*
 * Constructs the Heavy model and instantiates its chain model once, here.
 */
#include "dsp/ds1/DS1Distortion2.h"

DS1Distortion2::DS1Distortion2()
    : ChainModel ("DS1Distortion2")
{
    initialiseModel();
}

template class ChainModel<DS1Distortion2>;
