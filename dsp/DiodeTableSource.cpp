#include "dsp/DiodeTableSource.h"

// The generated tables are not part of the build yet: every source is empty, so the clipping
// stages report no table and their models pass audio through until the data is linked in.
namespace diodetables
{
namespace
{
// Per-rate offsets of the two grids, in rate-index order.
constexpr float superLeadMean[gridMeanFloats] = { 3.326336434175815e-17f,  -2.289556360771853e-17f,
                                                  -1.198777109799817e-17f, -7.235861669981116e-18f,
                                                  4.535913544925369e-18f,  -3.0239423632835794e-18f,
                                                  2.53795162632729e-18f,   -4.859907369562896e-19f };
constexpr float ds1Mean[gridMeanFloats] = { -4.6223117327259203e-17f, 7.775851791300633e-18f,
                                            -7.862249813665062e-17f,  -3.97432424888699e-17f,
                                            5.4862952650926573e-17f,  1.123178592076758e-17f,
                                            -2.591950597100211e-17f,  1.727967064733474e-18f };
} // namespace

Curve ratCurve() noexcept { return {}; }
Curve distortion3Curve() noexcept { return {}; }
Curve crunchBoxCurve() noexcept { return {}; }
Grid superLeadGrid() noexcept { return { nullptr, 0, nullptr, 0, superLeadMean, gridMeanFloats }; }
Grid ds1Grid() noexcept { return { nullptr, 0, nullptr, 0, ds1Mean, gridMeanFloats }; }
} // namespace diodetables
