/*
 * Tests the diode table readers on small hand-built tables whose values are known exactly.
 * Diode1TableReader interpolates a one-dimensional curve from four neighbouring entries.
 * Diode2TableReaderPCA4 reads a grid over input and previous output, built from four planes
 * weighted per rate index plus a per-rate mean. lookup writes its result back into its argument,
 * and the two-dimensional reader also writes it into the previous-output argument; the helpers and
 * the twin reader use this to track state. The tests cover exact grid points, interpolation,
 * clamping of huge and non-numeric inputs, the mapping from sample rate and factor index to rate
 * and rate index, per-channel state, allocation-free lookups and factor requests from another
 * thread.
 */
#include "AllocationCounter.h"
#include "dsp/diode/Diode1TableReader.h"
#include "dsp/diode/Diode2TableReaderPCA4.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <thread>

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// A cubic in the entry index with exact float entries: the four-point interpolation must
// reproduce it between the entries.
double cubic (double i)
{
    // Expanded this is (i³ − 6i² + 4i − 8) / 64; at integer i it is a small integer over 64 and so
    // exact in float, e.g. i = 8 gives 152 / 64 = 2.375.
    return (((i - 6.0) * i + 4.0) * i - 8.0) / 64.0;
}

// Nine entries over -4..4, so the table position is the input + 4.
struct Curve
{
    std::array<float, 9> table{};
    Diode1TableReader reader;

    Curve()
    {
        for (int i = 0; i < 9; ++i)
            table[(size_t)i] = (float)cubic (i);
        // The table lives in the same object as the reader, so the pointer passed to setTable
        // stays valid for the reader's lifetime.
        reader.setRange (-4.0f, 4.0f, 9);
        reader.setTable (table.data());
    }

    double read (double x)
    {
        // lookup replaces x with the curve value.
        reader.lookup (x);
        return x;
    }
};

// A 3 x 5 grid: input -1..1 (position = x + 1), previous output -1..1 (position = 2 (y + 1)).
// Rate index 0 weights plane 0 alone, a plane linear in both axes; rate indices 1 to 3 weight
// planes 1 to 3 alone with a per-rate mean; 4 to 7 weight all four planes equally.
struct Grid
{
    static constexpr int nx = 3, ny = 5;
    // Plane k, row i, column j sits at k·15 + i·5 + j.
    std::array<float, 4 * nx * ny> planes{};
    // basis[8k + r] is the weight of plane k at rate index r.
    std::array<float, 32> basis{};
    std::array<float, 8> mean{};
    Diode2TableReaderPCA4 reader;

    static float plane (int k, int i, int j)
    {
        // The top corner, i = 2 and j = 4, is the only point where planes 1 and 2 hold ±1e8; the
        // grid-point test skips it and checks it on its own at the end.
        const bool top = i == nx - 1 && j == ny - 1;
        switch (k)
        {
            case 0:
                return 0.5f * (float)i + 0.125f * (float)j - 0.5f; // 1 at the top corner
            case 1:
                return top ? 1e8f : -(float)(i * 5 + j) / 16.0f;
            case 2:
                return top ? -1e8f : (float)(i - j) / 8.0f;
            default:
                return top ? 1.0f : (float)(i * j) / 32.0f;
        }
    }

    Grid()
    {
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < nx; ++i)
                for (int j = 0; j < ny; ++j)
                    planes[(size_t)(k * nx * ny + i * ny + j)] = plane (k, i, j);
        // Weight 1 when r ≥ 4 or r equals the plane, else 0: rate 2 weights only plane 2, and rate
        // 5 weights all four.
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 4; ++k)
                basis[(size_t)(8 * k + r)] = r >= 4 || r == k ? 1.0f : 0.0f;
        // Only the first four means are set; entries 4 to 7 keep the zero the array was
        // initialised with.
        for (int r = 0; r < 4; ++r)
            mean[(size_t)r] = (float)r / 1024.0f;

        // The input axis has 3 points 1 apart, and the previous-output axis 5 points 0.5 apart.
        reader.setRange (-1.0f, 1.0f, nx, -1.0f, 1.0f, ny);
        reader.setTables (planes.data(), basis.data(), mean.data());
    }

    void selectRate (float sampleRate, int factorIndex)
    {
        reader.setSampleRate (sampleRate);
        reader.setFactorIndex (factorIndex);
        // update turns the sample rate and factor index into the rate and rate index that lookup
        // uses.
        reader.update();
    }

    double read (double x, double previous)
    {
        reader.lookup (x, previous);
        // The two-dimensional lookup leaves its result in both arguments.
        EXPECT_EQ (x, previous);
        return x;
    }
};
} // namespace

TEST (Diode1TableReader, IntegerPositionsReturnTheirEntryExactly)
{
    // Positions 1 to 6 are the interior ones, where four neighbouring entries exist.
    Curve curve;
    for (int position = 1; position <= 6; ++position)
        EXPECT_EQ (curve.read (position - 4.0), (double)curve.table[(size_t)position]) << position;
}

TEST (Diode1TableReader, InterpolatesTheCubicThroughFourEntries)
{
    Curve curve;
    // Fractions up to 6.999 stay within entries 5 to 8; the result is rounded to float before it
    // is returned, so it must equal its own float rounding.
    for (double position : {1.25, 2.5, 3.9, 5.75, 6.5, 6.999})
    {
        const double value = curve.read (position - 4.0);
        EXPECT_EQ (value, (double)(float)value) << "result is rounded to float";
        EXPECT_NEAR (value, cubic (position), 1e-6) << position;
    }
}

TEST (Diode1TableReader, ClampsAtBothEndsAndForInputsThatAreNotNumbers)
{
    Curve curve;
    const double first = curve.table[0];
    const double nextToLast = curve.table[7];
    // The last two entries must differ, so the rows can tell the last entry from the one before
    // it.
    ASSERT_NE (nextToLast, (double)curve.table[8]);

    struct Row
    {
        double input;
        double expected;
    };
    // Inputs below -3 (position 1) read the first entry, NaN of either sign included; the rows at
    // 3 (position 7) and above all read the next-to-last entry, not the last.
    const Row rows[] = {{-4.0, first},       {-3.5, first},     {-3.0001, first},    {-5.0, first},
                        {-1e300, first},     {-inf, first},     {notANumber, first}, {-notANumber, first},
                        {3.0, nextToLast},   {3.5, nextToLast}, {4.0, nextToLast},   {100.0, nextToLast},
                        {1e300, nextToLast}, {inf, nextToLast}};
    for (const auto& row : rows)
        EXPECT_EQ (curve.read (row.input), row.expected) << row.input;

    double left = notANumber, right = 1e300;
    // The stereo call clamps each channel on its own: NaN goes to the first entry and 1e300 to the
    // next-to-last.
    curve.reader.processSampleStereo (left, right);
    EXPECT_EQ (left, first);
    EXPECT_EQ (right, nextToLast);
    double mono = 0.0;
    // Input 0 is position 4, read exactly.
    curve.reader.processSampleMono (mono);
    EXPECT_EQ (mono, (double)curve.table[4]);
}

TEST (DiodeTableReaders, UpdateDerivesTheOversampledRateAndRateIndex)
{
    struct Row
    {
        float sampleRate;
        int factorIndex;
        float rate;
        int rateIndex; // -1: not a listed rate, the previous index stays
    };
    // The rate is sample rate × 2^index, e.g. 44100 × 8 = 352800 for index 3. The eight listed
    // rates, 44100 and 48000 times 1, 2, 4 and 8, get indices 0 to 7 in ascending order. 96000 and
    // 192000 at index 3 still give 384000. 68100 and 32000 give unlisted rates. Index -1 gives a
    // rate of 0, and index 40 gives 2147483647 × 44100.
    const Row rows[] = {
        {44100.0f, 0, 44100.0f, 0},   {44100.0f, 1, 88200.0f, 2},
        {44100.0f, 2, 176400.0f, 4},  {44100.0f, 3, 352800.0f, 6},
        {48000.0f, 0, 48000.0f, 1},   {48000.0f, 1, 96000.0f, 3},
        {48000.0f, 2, 192000.0f, 5},  {48000.0f, 3, 384000.0f, 7},
        {96000.0f, 3, 384000.0f, 7},  {192000.0f, 3, 384000.0f, 7},
        {68100.0f, 3, 544800.0f, -1}, {32000.0f, 0, 32000.0f, -1},
        {44100.0f, -1, 0.0f, -1},     {44100.0f, 40, 2147483647.0f * 44100.0f, -1},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (testing::Message() << row.sampleRate << " Hz, index " << row.factorIndex);
        Diode1TableReader curve;
        curve.setSampleRate (row.sampleRate);
        curve.setFactorIndex (row.factorIndex);
        curve.update();
        EXPECT_EQ (curve.getRate(), row.rate);

        Grid grid;
        // 48000 Hz at index 1 gives 96000 Hz and rate index 3, which the unlisted rows must leave
        // in place.
        grid.selectRate (48000.0f, 1); // index 3 before
        grid.selectRate (row.sampleRate, row.factorIndex);
        EXPECT_EQ (grid.reader.getRate(), row.rate);
        EXPECT_EQ (grid.reader.getRateIndex(), row.rateIndex < 0 ? 3 : row.rateIndex);

        // A second update with nothing changed gives the same rate and index.
        grid.reader.update();
        EXPECT_EQ (grid.reader.getRate(), row.rate);
        EXPECT_EQ (grid.reader.getRateIndex(), row.rateIndex < 0 ? 3 : row.rateIndex);
    }

    Diode2TableReaderPCA4 fresh;
    // Before any update the rate reads -1 and the rate index 0.
    EXPECT_EQ (fresh.getRate(), -1.0f);
    EXPECT_EQ (fresh.getRateIndex(), 0);
}

TEST (Diode2TableReaderPCA4, GridPointsReadThePlanesWeightedForTheRate)
{
    Grid grid;
    struct Row
    {
        float sampleRate;
        int factorIndex;
        int plane;
        float mean;
    };
    // These four settings give rate indices 0 to 3, so each grid point reads a single plane plus
    // that rate's mean.
    for (const Row rate : {Row{44100.0f, 0, 0, 0.0f}, Row{48000.0f, 0, 1, 1.0f / 1024.0f},
                           Row{44100.0f, 1, 2, 2.0f / 1024.0f}, Row{48000.0f, 1, 3, 3.0f / 1024.0f}})
    {
        grid.selectRate (rate.sampleRate, rate.factorIndex);
        for (int i = 0; i < Grid::nx; ++i)
            for (int j = 0; j < Grid::ny; ++j)
            {
                if (i == Grid::nx - 1 && j == Grid::ny - 1)
                    continue;
                // Plane value and mean are summed in float, then widened, so the comparison is
                // exact.
                const double expected = (double)(Grid::plane (rate.plane, i, j) + rate.mean);
                // Grid point (i, j) is input i - 1 and previous output j · 0.5 - 1.
                EXPECT_EQ (grid.read (i - 1.0, j * 0.5 - 1.0), expected)
                    << rate.plane << ": " << i << ", " << j;
            }
    }

    // Single-precision sum in a fixed order: (1e8 + 1) - 1e8 + 1 is 1, summed pairwise it is 0.
    grid.selectRate (48000.0f, 2);
    // 48000 Hz at index 2 is 192000 Hz, rate index 5, which weights all four planes with a zero
    // mean.
    EXPECT_EQ (grid.read (1.0, 1.0), 1.0);
}

TEST (Diode2TableReaderPCA4, InterpolatesBilinearlyAndHoldsTheEdges)
{
    Grid grid;
    grid.selectRate (44100.0f, 0); // plane 0: 0.5 i + 0.125 j - 0.5
    // Input -0.25 is position 0.75 and previous output 0.25 is position 2.5; plane 0 is linear, so
    // the bilinear read gives 0.375 + 0.3125 - 0.5 = 0.1875 exactly.
    EXPECT_EQ (grid.read (-0.25, 0.25), 0.5 * 0.75 + 0.125 * 2.5 - 0.5);

    struct Row
    {
        double input, previous, expected;
    };
    // Previous output 0 is column 2. Input beyond the range holds at row 2 (0.5·2 + 0.25 - 0.5 =
    // 0.75) or row 0 (-0.25). NaN reads as the low end on either axis, and previous output beyond
    // the range holds at column 0 or 4.
    const Row rows[] = {
        {5.0, 0.0, 0.75},
        {1e300, 0.0, 0.75},
        {inf, 0.0, 0.75},
        {-7.0, 0.0, -0.25},
        {-inf, 0.0, -0.25},
        {notANumber, 0.0, -0.25},
        {0.0, 3.0, 0.5},
        {0.0, 1e300, 0.5},
        {0.0, -2.0, 0.0},
        {0.0, notANumber, 0.0},
        {notANumber, notANumber, -0.5},
        {1.5, -1.5, 0.5},
        {0.9, 1.0, 0.5 * 1.9}, // the input axis still interpolates while the state axis holds
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ (grid.read (row.input, row.previous), row.expected)
            << row.input << ", " << row.previous;
}

TEST (Diode2TableReaderPCA4, EachChannelReadsAgainstItsOwnPreviousOutput)
{
    Grid grid, twin;
    grid.selectRate (44100.0f, 0);
    twin.selectRate (44100.0f, 0);

    // The twin is given each channel's previous output explicitly; its lookup writes the new
    // output back into previousLeft or previousRight, carrying the state forward.
    double previousLeft = 0.0, previousRight = 0.0;
    for (double x : {0.5, -0.3, 0.8, 0.1})
    {
        double left = x, right = -0.5 * x;
        grid.reader.processSampleStereo (left, right);
        double expectedLeft = x, expectedRight = -0.5 * x;
        twin.reader.lookup (expectedLeft, previousLeft);
        twin.reader.lookup (expectedRight, previousRight);
        EXPECT_EQ (left, expectedLeft);
        EXPECT_EQ (right, expectedRight);
    }

    // Mono continues from the left channel's output; clearState returns both to zero.
    double mono = 0.2, expected = 0.2;
    // Mono reads against the left channel's previous output.
    grid.reader.processSampleMono (mono);
    twin.reader.lookup (expected, previousLeft);
    EXPECT_EQ (mono, expected);

    // clearState zeroes both channels' previous output, so the same 0.2 on each side gives the
    // same result as a read from zero.
    grid.reader.clearState();
    double left = 0.2, right = 0.2, fromZero = 0.2, zero = 0.0;
    grid.reader.processSampleStereo (left, right);
    twin.reader.lookup (fromZero, zero);
    EXPECT_EQ (left, fromZero);
    EXPECT_EQ (right, fromZero);
}

TEST (DiodeTableReaders, LookupsDoNotAllocate)
{
    Curve curve;
    Grid grid;
    // Created after the readers are built, so only the lookups below are counted.
    const AllocationCounter counter;
    double left = 0.3, right = -0.3;
    curve.reader.processSampleStereo (left, right);
    curve.reader.processSampleMono (left);
    grid.reader.processSampleStereo (left, right);
    grid.reader.processSampleMono (left);
    EXPECT_EQ (counter.count(), 0);
}

// The factor request may come from the parameter thread while the reader is updated and read.
TEST (DiodeTableReaders, FactorRequestsFromAnotherThreadAreSafe)
{
    Curve curve;
    Grid grid;
    // At 48000 Hz each factor index 0 to 3 gives a listed rate, with rate indices 1, 3, 5 and 7,
    // so an odd index after every update shows the reader never lands outside these.
    grid.reader.setSampleRate (48000.0f);
    std::atomic<bool> done{false};

    std::thread parameterThread (
        [&]
        {
            for (int i = 0; !done.load(); ++i)
            {
                // i & 3 cycles the request through 0 to 3.
                curve.reader.setFactorIndex (i & 3);
                grid.reader.setFactorIndex (i & 3);
            }
        });

    for (int i = 0; i < 20000; ++i)
    {
        curve.reader.update();
        grid.reader.update();
        double left = 0.3, right = -0.3;
        curve.reader.processSampleStereo (left, right);
        grid.reader.processSampleStereo (left, right);
        ASSERT_EQ (grid.reader.getRateIndex() % 2, 1);
    }
    // done stops the loop, and join waits for the thread before the readers go out of scope.
    done = true;
    parameterThread.join();
}
