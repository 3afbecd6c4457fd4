/*
 * Compresses the eight per-rate grids into four float planes and four rows of rate weights.
 * compressRates builds the symmetric 8 x 8 matrix of inner products between the grids and hands it
 * to jacobiEigen, which rotates it in place until it is diagonal and collects the rotations as
 * eigenvectors. The diagonal left in gram is then read as the eigenvalues that rank the
 * eigenvectors. The four largest are sign-fixed, stored as basis rows, and used to project every
 * grid point into the planes.
 */
#include "RatePca.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Must equal the eight entries of diodeTableRates and the 8-weight rows of the header.
constexpr int rates = 8;
constexpr int components = 4;
using Matrix = std::array<std::array<double, rates>, rates>;

// Cyclic Jacobi rotations: eigenvalues on the diagonal of a, eigenvectors in the columns of v.
void jacobiEigen (Matrix& a, Matrix& v)
{
    for (int i = 0; i < rates; ++i)
        for (int j = 0; j < rates; ++j)
            v[i][j] = i == j ? 1.0 : 0.0;

    // Sweeps are capped at 100 because the off-diagonal sum need not reach exactly zero in
    // floating point.
    for (int sweep = 0; sweep < 100; ++sweep)
    {
        double offDiagonal = 0.0;
        for (int p = 0; p < rates; ++p)
            for (int q = p + 1; q < rates; ++q)
                offDiagonal += a[p][q] * a[p][q];
        if (offDiagonal == 0.0)
            break;

        for (int p = 0; p < rates; ++p)
            for (int q = p + 1; q < rates; ++q)
            {
                // Skipping zero entries avoids dividing by zero in theta; such a pair needs no
                // rotation.
                if (a[p][q] == 0.0)
                    continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                // t is the smaller root of t^2 + 2 theta t - 1 = 0, so the rotation stays within
                // 45 degrees; equal diagonal entries give theta = 0, t = 1 and c = s = 1/sqrt(2).
                const double t =
                    (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs (theta) + std::sqrt (theta * theta + 1.0));
                const double c = 1.0 / std::sqrt (t * t + 1.0);
                const double s = t * c;
                // Rotating columns, then rows, of a applies J^T a J, which zeroes a[p][q].
                for (int k = 0; k < rates; ++k)
                {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < rates; ++k)
                {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // Accumulating the same rotations into v leaves the eigenvectors in its columns,
                // matched to the diagonal of a.
                for (int k = 0; k < rates; ++k)
                {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
}
} // namespace

RatePca compressRates (const std::vector<std::vector<double>>& grids)
{
    // grids must hold eight grids of equal length; the length is taken from the first.
    const size_t size = grids[0].size();

    Matrix gram{};
    // Only the upper triangle is summed; the matrix is symmetric, so each sum is mirrored.
    for (int r = 0; r < rates; ++r)
        for (int s = r; s < rates; ++s)
        {
            double sum = 0.0;
            for (size_t p = 0; p < size; ++p)
                sum += grids[(size_t)r][p] * grids[(size_t)s][p];
            gram[r][s] = gram[s][r] = sum;
        }

    Matrix vectors{};
    jacobiEigen (gram, vectors);

    // After jacobiEigen, gram's diagonal holds the eigenvalues; order lists eigenvector columns
    // from largest to smallest.
    std::array<int, rates> order{};
    for (int i = 0; i < rates; ++i)
        order[(size_t)i] = i;
    std::sort (order.begin(), order.end(), [&] (int x, int y) { return gram[x][x] > gram[y][y]; });

    RatePca result;
    result.basis.resize (components * rates);
    result.planes.resize (components * size);
    for (int k = 0; k < components; ++k)
    {
        std::array<double, rates> w{};
        double sum = 0.0;
        for (int r = 0; r < rates; ++r)
            sum += (w[(size_t)r] = vectors[r][order[(size_t)k]]);
        // An eigenvector's sign is arbitrary; fix it so the output does not depend on rotation order.
        if (sum < 0.0)
            for (auto& x : w)
                x = -x;

        for (int r = 0; r < rates; ++r)
            result.basis[(size_t)(k * rates + r)] = (float)w[(size_t)r];
        // Because the basis rows are orthonormal, plane k is the grid set's coordinate along row
        // k, and summing basis times plane rebuilds each rate's grid.
        for (size_t p = 0; p < size; ++p)
        {
            double v = 0.0;
            for (int r = 0; r < rates; ++r)
                v += w[(size_t)r] * grids[(size_t)r][p];
            result.planes[(size_t)k * size + p] = (float)v;
        }
    }
    return result;
}
