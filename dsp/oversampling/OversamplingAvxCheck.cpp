// The run-time check in front of the AVX unit (OversamplingAvx.cpp). It lives in a baseline
// unit of its own: the AVX unit must not run a single instruction before this answers.
#include "dsp/oversampling/OversamplingAvx.h"

#include <atomic>

namespace oversampling::avx
{
namespace
{
const bool processorHasAvx = (__builtin_cpu_init(), __builtin_cpu_supports ("avx") != 0);
std::atomic<bool> allowed{true};
} // namespace

bool isAvailable() noexcept
{
    return processorHasAvx && allowed.load (std::memory_order_relaxed);
}

void setAllowed (bool allow) noexcept
{
    allowed.store (allow, std::memory_order_relaxed);
}
} // namespace oversampling::avx
