#include "dsp/oversampling/OversamplingFilter.h"

#include "dsp/oversampling/OversamplingAvx.h"

#include <algorithm>
#include <atomic>

namespace oversampling
{
namespace
{
struct CoefficientSet
{
    double b[numCoefficients];
    double a[numCoefficients];
};

// Equiripple low-passes, -3 dB at about 0.454 of the base rate and 90 dB down above about half
// of it, designed at the oversampled rate of each factor. The values are stored as the shortest
// decimals that read back as the designed doubles: do not round them.
constexpr CoefficientSet coefficientSets[maxFactorIndex] = {
    // 2x
    {{0.0028462845327064832, 0.010886888726810586, 0.03284602624029028, 0.07005326193424206,
      0.12429612759295457, 0.18209711240133666, 0.22858661889107285, 0.24586174381077103, 0.22858661889107285,
      0.18209711240133664, 0.12429612759295457, 0.07005326193424206, 0.032846026240290274,
      0.010886888726810586, 0.0028462845327064832},
     {1.0, -3.1840752213550263, 8.637634353359518, -15.368514642542806, 23.268983350791885,
      -27.742059171359163, 28.32373566233029, -23.85694698324243, 17.09021028805063, -10.109781367028354,
      4.942072900907159, -1.915983578719957, 0.5657188700588368, -0.11415132552863701, 0.01224324872765361}},
    // 4x
    {{0.00021791096865603215, -0.0011303776982491286, 0.003312494566371748, -0.006495390037302025,
      0.009661145993927195, -0.011523528582026734, 0.012106236912391972, -0.012072258839873609,
      0.012106236912391963, -0.01152352858202674, 0.009661145993927192, -0.006495390037302026,
      0.0033124945663717486, -0.001130377698249129, 0.00021791096865603215},
     {1.0, -9.963639453133228, 47.82777499025539, -145.98118315416983, 315.60553821166127, -510.2008881204604,
      634.9992887824305, -617.4018375018146, 470.82046995089826, -280.0511622546579, 127.84371802259118,
      -43.421073740106515, 10.371309926711554, -1.5594949753264877, 0.11140404052839488}},
    // 8x
    {{2.7041144637563127e-05, -0.00026356116955055626, 0.0012305886506587113, -0.003662500729112032,
      0.007826542436558536, -0.012859889323169725, 0.01699960034655677, -0.01859562647954075,
      0.016999600346556773, -0.012859889323169725, 0.007826542436558538, -0.003662500729112032,
      0.0012305886506587113, -0.0002635611695505562, 2.7041144637563127e-05},
     {1.0, -12.433714309750538, 72.27151281998046, -260.2351045712937, 648.3978577914551, -1182.3550704286988,
      1626.9986157920805, -1716.110051959284, 1394.0895280822358, -867.8970934340031, 407.5717985779166,
      -139.99272241543122, 33.24480021917602, -4.885552597652736, 0.3351964495031028}},
};
} // namespace

void loadCoefficients (int factorIndex, double* b, double* a) noexcept
{
    if (factorIndex >= 1 && factorIndex <= maxFactorIndex)
    {
        const auto& set = coefficientSets[factorIndex - 1];
        std::copy (set.b, set.b + numCoefficients, b);
        std::copy (set.a, set.a + numCoefficients, a);
        return;
    }

    std::fill (b, b + numCoefficients, 0.0);
    std::fill (a, a + numCoefficients, 0.0);
}
} // namespace oversampling

// Lives in a baseline unit: the AVX unit must not run a single instruction before this answers.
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
