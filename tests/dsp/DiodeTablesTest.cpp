// Checks the compiled-in diode tables against the figures they were fitted to, read back the
// way the clipping stages read them. Every measured error is printed.

#include "resources/tables/DiodeTables.h"
#include "dsp/diode/Diode1TableReader.h"
#include "dsp/diode/Diode2TableReaderPCA4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using DiodeTables::curveEntries;
using DiodeTables::gridPoints;

// Prints every comparison, passing or not, and checks the absolute error against limit. With a
// want of 0.0 it becomes a check that got stays within limit of zero, as the basis and oddness
// checks use it.
void expectWithin (const std::string& figure, double got, double want, double limit)
{
    const double error = got - want;
    std::printf ("  %-40s got %.9f  want %.9f  error %+.3e  (limit %.0e)\n", figure.c_str(), got, want, error,
                 limit);
    EXPECT_LE (std::fabs (error), limit) << figure;
}

// Compares raw bits with memcmp rather than ==, so 0.0f and -0.0f count as different and equal
// values must match to the last bit. Both figures print with 17 significant digits so any
// difference shows.
void expectExact (const std::string& figure, float got, float want)
{
    std::printf ("  %-40s got %.17g  want %.17g  %s\n", figure.c_str(), (double)got, (double)want,
                 std::memcmp (&got, &want, sizeof (float)) == 0 ? "exact" : "DIFFERENT");
    EXPECT_EQ (0, std::memcmp (&got, &want, sizeof (float))) << figure;
}

// Builds a label such as "y(0.5)" from at ("y", 0.5). snprintf cuts anything past 63 characters.
std::string at (const char* what, double x)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%s(%g)", what, x);
    return text;
}

// A curve read the way its clipping stage reads it.
struct CurveProbe
{
    // Gives the reader the curve's input range and entry count before the table, the same setup a
    // clipping stage uses.
    explicit CurveProbe (const float* table)
    {
        reader.setRange (DiodeTables::curveMinimum, DiodeTables::curveMaximum, curveEntries);
        reader.setTable (table);
    }

    // Returns whatever lookup leaves in x. The sample-value checks expect that to be the curve's
    // output, for example about 0.445 at input 0.5 on the Rat curve.
    double operator() (double x) const
    {
        reader.lookup (x);
        return x;
    }

    // The input at which the curve first reaches y (between 0 and the table's end).
    double inputReaching (double y) const
    {
        // Bisection over 0 to 4.4, the largest input the samples use. Sixty halvings shrink the
        // interval to about 4e-18, far below the 1e-3 the crossings are checked to. It finds the
        // one crossing only because the curves rise strictly, which the oddness test checks. A y
        // never reached below 4.4 gives an answer near 4.4.
        double low = 0.0, high = 4.4;
        // When the curve at middle is still below y, the crossing lies above it, so low moves up;
        // otherwise high moves down.
        for (int i = 0; i < 60; ++i)
        {
            const double middle = 0.5 * (low + high);
            ((*this) (middle) < y ? low : high) = middle;
        }
        return 0.5 * (low + high);
    }

    Diode1TableReader reader;
};

// A grid read at one of the eight rates; rate index 0 is 44.1 kHz at 1x, 7 is 48 kHz at 8x.
struct GridProbe
{
    // Range, tables, sample rate and factor index are all set before update. The rate index comes
    // from base rate and factor index together: (44100, 0) gives index 0 and (48000, 3) gives
    // index 7, as the one-step test asserts.
    GridProbe (const DiodeTables::Grid& grid, float baseRate, int factorIndex)
    {
        reader.setRange (DiodeTables::gridInputMinimum, DiodeTables::gridInputMaximum, gridPoints,
                         DiodeTables::gridStateMinimum, DiodeTables::gridStateMaximum, gridPoints);
        reader.setTables (grid.planes, grid.basis, grid.mean);
        reader.setSampleRate (baseRate);
        reader.setFactorIndex (factorIndex);
        reader.update();
    }

    // One step of the grid: the output for input x given previous as the last output, read back
    // from x as in CurveProbe.
    double step (double x, double previous)
    {
        reader.lookup (x, previous);
        return x;
    }

    // Where a constant input leaves the reader after long enough.
    double settle (double x)
    {
        // clearState first, so each constant input starts from the same zero history. 44100
        // samples is one second at the 44.1 kHz base rate, long enough for the listed settled
        // outputs to hold within 5e-3.
        reader.clearState();
        double y = 0.0;
        for (int i = 0; i < 44100; ++i)
        {
            y = x;
            reader.processSampleMono (y);
        }
        return y;
    }

    Diode2TableReaderPCA4 reader;
};

struct CurveCase
{
    const char* name;
    DiodeTables::Curve (*table)();
    // end is checked bit for bit against the last entry, and its negation against the first.
    float end;
    std::vector<std::pair<double, double>> values; // input, output within 1e-3
    double halfAt, ninetyAt;                       // where half and 90 % of the end are reached
};

const std::vector<CurveCase>& curveCases()
{
    // Some inputs appear twice, with outputs a few 1e-5 apart; both must hold within the 1e-3
    // limit. CrunchBox carries zeros for the crossing inputs, which skips its half and 90 %
    // checks.
    static const std::vector<CurveCase> cases{
        {"Rat",
         DiodeTables::rat,
         0.552409291267395f,
         {{0.1, 0.09998},
          {0.5, 0.44535},
          {0.5, 0.44539},
          {1.0, 0.50071},
          {1.0, 0.50072},
          {2.0, 0.52774},
          {2.0, 0.52775},
          {4.0, 0.54905},
          {4.4, 0.55177},
          {4.4, 0.5517719}},
         0.277,
         0.93},
        {"Distortion3",
         DiodeTables::distortion3,
         0.5139625072479248f,
         {{0.1, 0.09998},
          {0.5, 0.41710},
          {0.5, 0.41713},
          {1.0, 0.46380},
          {1.0, 0.46381},
          {2.0, 0.48969},
          {2.0, 0.48970},
          {4.0, 0.51064},
          {4.4, 0.51333},
          {4.4, 0.5133314}},
         0.258,
         0.97},
        {"CrunchBox",
         DiodeTables::crunchBox,
         1.6951578855514526f,
         {{1.5, 1.49856}, {2.0, 1.64355}, {3.0, 1.67639}, {4.0, 1.69030}},
         0.0,
         0.0},
    };
    return cases;
}

// mean holds eight expected floats, indexed like the basis rows. Each rate0 and rate7 row is x,
// previous output and expected G. settled pairs a constant input with where it settles. The rows
// are odd: G(-4.5, -1) is the negation of G(4.5, 1).
struct GridCase
{
    const char* name;
    DiodeTables::Grid (*table)();
    std::vector<float> mean;
    std::vector<std::vector<double>> rate0; // x, previous output, G
    std::vector<std::vector<double>> rate7;
    std::vector<std::pair<double, double>> settled;
};

const std::vector<GridCase>& gridCases()
{
    static const std::vector<GridCase> cases{
        {"SuperLead",
         DiodeTables::superLead,
         {3.326336434175815e-17f, -2.289556360771853e-17f, -1.198777109799817e-17f, -7.235861669981116e-18f,
          4.535913544925369e-18f, -3.0239423632835794e-18f, 2.53795162632729e-18f, -4.859907369562896e-19f},
         {{-4.5, -1, -0.50543},
          {-4.5, 0, -0.47149},
          {-4.5, 1, -0.02040},
          {0, -1, -0.47521},
          {0, 0, 0},
          {0, 1, 0.47521},
          {1.125, -1, -0.45536},
          {1.125, 0, 0.20725},
          {1.125, 1, 0.48657},
          {4.5, -1, 0.02040},
          {4.5, 0, 0.47149},
          {4.5, 1, 0.50543}},
         {{0, 1, 0.53185}, {4.5, 0, 0.11386}},
         {{0.1, 0.0995}, {0.5, 0.4016}, {1.0, 0.4453}, {2.0, 0.4707}, {4.0, 0.4914}}},
        {"DS1",
         DiodeTables::ds1,
         {-4.6223117327259203e-17f, 7.775851791300633e-18f, -7.862249813665062e-17f, -3.97432424888699e-17f,
          5.4862952650926573e-17f, 1.123178592076758e-17f, -2.591950597100211e-17f, 1.727967064733474e-18f},
         {{-4.5, -1, -0.53492},
          {-4.5, 0, -0.52919},
          {-4.5, 1, -0.51886},
          {0, -1, -0.44213},
          {0, 0, 0},
          {0, 1, 0.44213},
          {1.125, -1, 0.07363},
          {1.125, 0, 0.46140},
          {1.125, 1, 0.50044},
          {4.5, -1, 0.51886},
          {4.5, 0, 0.52919},
          {4.5, 1, 0.53492}},
         {{0, 1, 0.52853}, {4.5, 0, 0.46084}},
         {{0.1, 0.0998}, {0.5, 0.4308}, {1.0, 0.4814}, {2.0, 0.5078}, {4.0, 0.5289}}},
    };
    return cases;
}
} // namespace

// Four planes of 513 × 513 floats and a basis of four vectors of eight, later read as basis[8 * a
// + r]. The plane walk with gridPoints relies on these counts.
TEST (DiodeTables, EmbeddedSizesMatchTheReaders)
{
    const struct
    {
        const char* name;
        size_t count, expected;
    } sizes[] = {
        {"Rat curve", DiodeTables::rat().count, (size_t)curveEntries},
        {"Distortion3 curve", DiodeTables::distortion3().count, (size_t)curveEntries},
        {"CrunchBox curve", DiodeTables::crunchBox().count, (size_t)curveEntries},
        {"SuperLead planes", DiodeTables::superLead().planeCount, (size_t)4 * 513 * 513},
        {"SuperLead basis", DiodeTables::superLead().basisCount, (size_t)32},
        {"DS1 planes", DiodeTables::ds1().planeCount, (size_t)4 * 513 * 513},
        {"DS1 basis", DiodeTables::ds1().basisCount, (size_t)32},
    };
    for (const auto& s : sizes)
    {
        std::printf ("  %-20s %zu floats (want %zu)\n", s.name, s.count, s.expected);
        EXPECT_EQ (s.expected, s.count) << s.name;
    }
}

TEST (DiodeCurves, AreOddStrictlyRisingWithUnitSlopeAndExactEnds)
{
    // 9.0 / 8192 is the input step when 8192 intervals span -4.5 to 4.5, the inputs the end
    // entries are labelled with.
    const double spacing = 9.0 / 8192.0;
    for (const auto& c : curveCases())
    {
        SCOPED_TRACE (c.name);
        std::printf ("%s curve\n", c.name);
        const float* t = c.table().values;

        int oddFailures = 0, riseFailures = 0;
        for (int i = 0; i < curveEntries; ++i)
        {
            // Exact float comparison. The centre entry is compared with its own negation, which
            // holds only for zero of either sign.
            oddFailures += t[i] != -t[curveEntries - 1 - i];
            riseFailures += i > 0 && !(t[i] > t[i - 1]);
        }
        std::printf ("  entries breaking oddness %d, not rising %d\n", oddFailures, riseFailures);
        EXPECT_EQ (0, oddFailures);
        EXPECT_EQ (0, riseFailures);

        // Zero compares equal whatever its sign, so the sign is checked separately: only Rat
        // stores -0.0f at the centre.
        EXPECT_EQ (0.0f, t[4096]);
        EXPECT_EQ (std::string (c.name) == "Rat", std::signbit (t[4096])) << "sign of the centre entry";

        expectExact ("entry 8192 (input 4.5)", t[curveEntries - 1], c.end);
        expectExact ("entry 0 (input -4.5)", t[0], -c.end);
        // Central difference over the entries either side of the centre, two steps apart. A slope
        // of 1 means small inputs pass through unchanged.
        expectWithin ("slope at 0", ((double)t[4097] - (double)t[4095]) / (2.0 * spacing), 1.0, 1e-6);
    }
}

TEST (DiodeCurves, MeetTheirSampleValues)
{
    for (const auto& c : curveCases())
    {
        SCOPED_TRACE (c.name);
        std::printf ("%s curve\n", c.name);
        const CurveProbe curve (c.table().values);
        for (const auto& [x, y] : c.values)
            expectWithin (at ("y", x), curve (x), y, 1e-3);
        // A zero halfAt marks a case without crossing figures, here CrunchBox.
        if (c.halfAt > 0.0)
        {
            // For Rat, half the end is about 0.2762, which the curve should reach at input 0.277.
            expectWithin ("input reaching half the end", curve.inputReaching (0.5 * c.end), c.halfAt, 1e-3);
            expectWithin ("input reaching 90 % of the end", curve.inputReaching (0.9 * c.end), c.ninetyAt,
                          1e-3);
        }
    }
}

TEST (DiodeCurves, CrunchBoxFollowsItsInputUpToTheKnee)
{
    const float* t = DiodeTables::crunchBox().values;
    const CurveProbe curve (t);
    double worst = 0.0, worstAt = 0.0;
    // The steps of 0.0005 accumulate in double, so the last x sits near 1.32 rather than exactly
    // on it, after about 5281 points.
    for (double x = -1.32; x <= 1.32; x += 0.0005)
        if (std::fabs (curve (x) - x) > worst)
        {
            worst = std::fabs (curve (x) - x);
            worstAt = x;
        }
    std::printf ("  largest |y - x| for |x| <= 1.32: %.3e at %g\n", worst, worstAt);
    EXPECT_LE (worst, 1e-6);
    // Entry 5916 is input -4.5 + 5916 × 9 / 8192 ≈ 1.9995. That is why its value sits by the
    // 1.64355 listed for input 2.0.
    expectExact ("CrunchBox entry 5916", t[5916], 1.6435508728027344f);
}

TEST (DiodeGrids, BasisIsOrthonormalPlanesOddMeansAsGiven)
{
    const int planeSize = gridPoints * gridPoints;
    for (const auto& c : gridCases())
    {
        SCOPED_TRACE (c.name);
        std::printf ("%s grid\n", c.name);
        const DiodeTables::Grid grid = c.table();

        // Builds the 4 × 4 Gram matrix of the basis vectors over the eight rates and keeps its
        // largest departure from the identity.
        double basisError = 0.0;
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
            {
                double dot = 0.0;
                for (int r = 0; r < 8; ++r)
                    dot += (double)grid.basis[8 * a + r] * (double)grid.basis[8 * b + r];
                basisError = std::fmax (basisError, std::fabs (dot - (a == b ? 1.0 : 0.0)));
            }
        expectWithin ("basis orthonormality", basisError, 0.0, 1e-6);

        for (int k = 0; k < 4; ++k)
        {
            const float* plane = grid.planes + k * planeSize;
            double oddness = 0.0, largest = 0.0;
            for (int i = 0; i < gridPoints; ++i)
                for (int j = 0; j < gridPoints; ++j)
                {
                    // The mirror point (N-1-i, N-1-j) flips both the input and the state axis. An
                    // odd plane sums to zero there, checked to 2e-16.
                    const double v = plane[i * gridPoints + j];
                    const double mirror = plane[(gridPoints - 1 - i) * gridPoints + gridPoints - 1 - j];
                    oddness = std::fmax (oddness, std::fabs (v + mirror));
                    largest = std::fmax (largest, std::fabs (v));
                }
            std::printf ("  plane %d: largest magnitude %.4f\n", k, largest);
            expectWithin ("plane " + std::to_string (k) + " oddness", oddness, 0.0, 2e-16);
        }

        // Each mean must match its expected float bit for bit and stay below 1e-16 in magnitude.
        for (int r = 0; r < 8; ++r)
        {
            expectExact ("mean " + std::to_string (r), grid.mean[r], c.mean[(size_t)r]);
            EXPECT_LT (std::fabs (grid.mean[r]), 1e-16f);
        }
    }
}

TEST (DiodeGrids, MeetTheirOneStepValuesAt44kAnd384k)
{
    for (const auto& c : gridCases())
    {
        SCOPED_TRACE (c.name);
        std::printf ("%s grid\n", c.name);
        // rate7 pairs 48 kHz with factor index 3. The ASSERTs stop the case if the rate indices
        // are not 0 and 7.
        GridProbe rate0 (c.table(), 44100.0f, 0), rate7 (c.table(), 48000.0f, 3);
        ASSERT_EQ (0, rate0.reader.getRateIndex());
        ASSERT_EQ (7, rate7.reader.getRateIndex());
        for (const auto& g : c.rate0)
            expectWithin ("44.1 kHz G(" + std::to_string (g[0]) + ", " + std::to_string (g[1]) + ")",
                          rate0.step (g[0], g[1]), g[2], 5e-3);
        for (const auto& g : c.rate7)
            expectWithin ("384 kHz G(" + std::to_string (g[0]) + ", " + std::to_string (g[1]) + ")",
                          rate7.step (g[0], g[1]), g[2], 5e-3);
    }
}

TEST (DiodeGrids, ConstantInputsSettleOnTheirFixedPoints)
{
    for (const auto& c : gridCases())
    {
        SCOPED_TRACE (c.name);
        std::printf ("%s grid\n", c.name);
        // Settling is checked at rate index 0 only.
        GridProbe rate0 (c.table(), 44100.0f, 0);
        for (const auto& [x, y] : c.settled)
            expectWithin (at ("settles at, input ", x), rate0.settle (x), y, 5e-3);
    }
}
