#pragma once

// Where the clipping stages find their compiled-in diode data. Each stage copies what it is
// given into arrays of its own; an empty source leaves the stage without a table, and its
// model then passes audio through untouched.
namespace diodetables
{
// A memoryless curve: count entries evenly spaced over the input range.
struct Curve
{
    const float* values = nullptr;
    int count = 0;
};

// A network with memory: four planes over the input/previous-output grid, the per-rate plane
// weights and the per-rate offsets.
struct Grid
{
    const float* planes = nullptr;
    int planeCount = 0; // floats, all planes
    const float* basis = nullptr;
    int basisCount = 0;
    const float* mean = nullptr;
    int meanCount = 0;
};

constexpr int curveEntries = 8193;
constexpr float curveMinimum = -4.5f;
constexpr float curveMaximum = 4.5f;

constexpr int gridPoints = 513;
constexpr float gridInputMinimum = -4.5f;
constexpr float gridInputMaximum = 4.5f;
constexpr float gridStateMinimum = -1.0f;
constexpr float gridStateMaximum = 1.0f;
constexpr int gridPlanes = 4;
constexpr int gridRates = 8;
constexpr int gridPlaneFloats = gridPlanes * gridPoints * gridPoints;
constexpr int gridBasisFloats = gridPlanes * gridRates;
constexpr int gridMeanFloats = gridRates;

Curve ratCurve() noexcept;
Curve distortion3Curve() noexcept;
Curve crunchBoxCurve() noexcept;
Grid superLeadGrid() noexcept;
Grid ds1Grid() noexcept;
} // namespace diodetables
