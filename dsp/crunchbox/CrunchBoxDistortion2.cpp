/*
 * Explicit instantiation matching the extern template declared in the header.
 */
#include "dsp/crunchbox/CrunchBoxDistortion2.h"

template class ChainModel<CrunchBoxDistortion2>;
