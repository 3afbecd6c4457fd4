#include "dsp/DiodeTableSource.h"

#include "resources/tables/DiodeTables.h"

// The clipping stages read the tables generated at build time and linked into the plug-in.
namespace diodetables
{
namespace
{
Curve curveOf (DiodeTables::Curve c) noexcept
{
    return { c.values, (int) c.count };
}

Grid gridOf (DiodeTables::Grid g) noexcept
{
    return { g.planes, (int) g.planeCount, g.basis, (int) g.basisCount, g.mean, DiodeTables::meanFloats };
}
} // namespace

Curve ratCurve() noexcept { return curveOf (DiodeTables::rat()); }
Curve distortion3Curve() noexcept { return curveOf (DiodeTables::distortion3()); }
Curve crunchBoxCurve() noexcept { return curveOf (DiodeTables::crunchBox()); }
Grid superLeadGrid() noexcept { return gridOf (DiodeTables::superLead()); }
Grid ds1Grid() noexcept { return gridOf (DiodeTables::ds1()); }
} // namespace diodetables
