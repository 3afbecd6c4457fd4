// Writes the diode tables that the plug-in compiles in, as raw little-endian floats:
//   rat.f32, distortion3.f32, crunchbox.f32           8193 entries over inputs -4.5 to 4.5
//   superlead_planes.f32, ds1_planes.f32              4 planes of 513 x 513 (input axis major,
//                                                     inputs -4.5 to 4.5, previous outputs -1 to 1)
//   superlead_basis.f32, ds1_basis.f32                4 rows of 8 rate weights
// Usage: TarquelTableGen <output directory>

#include "DiodeClipper.h"
#include "RatePca.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int curveEntries = 8193;
constexpr int gridPoints = 513;

bool writeFloats (const std::string& path, const std::vector<float>& data)
{
    std::FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite (data.data(), sizeof (float), data.size(), file) == data.size();
    return std::fclose (file) == 0 && written;
}

bool writeMemoryTables (const std::string& directory, const std::string& name, const MemoryClipper& clipper)
{
    std::vector<std::vector<double>> grids;
    for (double rate : diodeTableRates)
        grids.push_back (sampleGrid (clipper, rate, gridPoints, gridPoints));
    const RatePca pca = compressRates (grids);
    return writeFloats (directory + "/" + name + "_planes.f32", pca.planes) &&
           writeFloats (directory + "/" + name + "_basis.f32", pca.basis);
}
} // namespace

int main (int argc, char** argv)
{
    static_assert (sizeof (float) == 4, "tables are 32-bit floats");
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    const std::string directory = argv[1];

    const bool ok =
        writeFloats (directory + "/rat.f32", sampleCurve (ratClipper(), curveEntries, -0.0f)) &&
        writeFloats (directory + "/distortion3.f32",
                     sampleCurve (distortion3Clipper(), curveEntries, 0.0f)) &&
        writeFloats (directory + "/crunchbox.f32", sampleCurve (crunchBoxClipper(), curveEntries, 0.0f)) &&
        writeMemoryTables (directory, "superlead", superLeadClipper()) &&
        writeMemoryTables (directory, "ds1", ds1Clipper());
    if (!ok)
    {
        std::fprintf (stderr, "%s: cannot write the tables to %s\n", argv[0], directory.c_str());
        return 1;
    }
    return 0;
}
