#pragma once

#include <vector>

// Compresses the grids of the eight rates to four principal components over the rates: the
// basis rows are the unit eigenvectors of the 8 x 8 matrix of grid inner products with the
// largest eigenvalues, the planes the grids projected on them. The reader rebuilds the grid of
// rate r as sum over k of basis[8 k + r] * plane_k. The grids are odd, so their means are zero
// and need no removal.
struct RatePca
{
    std::vector<float> planes; // 4 planes of the grid size, plane-major
    std::vector<float> basis;  // 4 rows of 8 weights
};

RatePca compressRates (const std::vector<std::vector<double>>& grids);
