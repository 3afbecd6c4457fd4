/*
 * Instantiates ChainModel for RatDistortion2 once here, matching the header's extern template.
 */
#include "dsp/rat/RatDistortion2.h"

template class ChainModel<RatDistortion2>;
