/*
 * The chain model for Classic is instantiated once, in this unit.
 */
#include "dsp/distortion3/Distortion3Distortion2.h"

template class ChainModel<Distortion3Distortion2>;
