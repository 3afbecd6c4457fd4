#include "DiodeClipper.h"

#include <cmath>

double solveDiodeNode (double a, double b, double v, double s)
{
    if (s == 0.0)
        return 0.0;
    if (s < 0.0)
        return -solveDiodeNode (a, b, v, -s);

    // Both the linear and the diode term alone overshoot the root, so the smaller of their
    // roots starts Newton on the convex side, from where it falls monotonically to the root.
    double y = s / a;
    if (b > 0.0)
        y = std::fmin (y, v * std::asinh (s / b));

    for (int iteration = 0; iteration < 200; ++iteration)
    {
        const double residual = a * y + b * std::sinh (y / v) - s;
        const double slope = a + (b / v) * std::cosh (y / v);
        const double next = y - residual / slope;
        if (!(next < y))
            break; // no further monotone progress: converged to the last bit
        y = next;
    }
    return y;
}

double StaticClipper::output (double x) const
{
    return solveDiodeNode (1.0, 2.0 * seriesOhms * saturationAmps, thermalVolts, x);
}

double MemoryClipper::step (double x, double y0, double rate) const
{
    const double a = 1.0 / (rate * seriesOhms * capacitorFarads);
    const double loss = 1.0 + seriesOhms / loadOhms;
    return solveDiodeNode (1.0 + a * loss, 2.0 * a * seriesOhms * saturationAmps, thermalVolts, y0 + a * x);
}

double MemoryClipper::settled (double x) const
{
    return solveDiodeNode (1.0 + seriesOhms / loadOhms, 2.0 * seriesOhms * saturationAmps, thermalVolts, x);
}

const double diodeTableRates[8] = {44100.0,  48000.0,  88200.0,  96000.0,
                                   176400.0, 192000.0, 352800.0, 384000.0};

namespace
{
constexpr double curveEnd = 4.5;

// Is that takes the curve of a pair with series resistor R and n Vt exactly through (x, y).
double saturationThrough (double x, double y, double seriesOhms, double thermalVolts)
{
    return (x - y) / (2.0 * seriesOhms * std::sinh (y / thermalVolts));
}
} // namespace

// Rat: 1 kOhm from the op-amp into two silicon switching diodes, n Vt = 25 mV (n = 1 at
// 17 degrees C). Is (about 1.0 pA) is set so that the curve ends at 0.552409291267395 at 4.5,
// the limit the pedal's hard clipper reaches.
StaticClipper ratClipper()
{
    const double seriesOhms = 1000.0;
    const double thermalVolts = 0.025;
    const double end = (double)0.552409291267395f;
    return {seriesOhms, saturationThrough (curveEnd, end, seriesOhms, thermalVolts), thermalVolts};
}

// Distortion3: 10 kOhm into a silicon pair, n Vt = 24.955 mV, fitted to the knee (the inputs
// where the curve reaches 0.417 and 0.464); Is (about 0.45 pA) ends the curve at 0.5139625.
StaticClipper distortion3Clipper()
{
    const double seriesOhms = 10000.0;
    const double thermalVolts = 0.024955;
    const double end = (double)0.5139625072479248f;
    return {seriesOhms, saturationThrough (curveEnd, end, seriesOhms, thermalVolts), thermalVolts};
}

// CrunchBox: 1 kOhm into a pair of red LEDs. A real LED pair (n Vt about 50 mV) bends over
// far earlier than this pedal's curve, which stays equal to its input up to 1.32 and then
// turns hard. The diode law is kept but fitted as an effective diode: n Vt and Is are solved
// so that the curve passes exactly through 1.6435508728027344 at input 1.99951171875 (entry
// 5916) and ends at 1.6951578855514526; this gives n Vt = 25.0 mV and Is = 1e-32 A, a
// correction no physical part has, yet smooth, odd and strictly rising like the true law.
StaticClipper crunchBoxClipper()
{
    const double seriesOhms = 1000.0;
    const double end = (double)1.6951578855514526f;
    const double kneeInput = 1820.0 * (9.0 / 8192.0);
    const double kneeOutput = (double)1.6435508728027344f;

    // Is through the end point, as a function of n Vt, must also pass through the knee point;
    // the mismatch of the two rises with n Vt, so bisect on it.
    auto mismatch = [&] (double thermalVolts)
    {
        return std::log (saturationThrough (curveEnd, end, seriesOhms, thermalVolts)) -
               std::log (saturationThrough (kneeInput, kneeOutput, seriesOhms, thermalVolts));
    };
    double low = 0.020, high = 0.030;
    for (int i = 0; i < 200 && low < high; ++i)
    {
        const double middle = 0.5 * (low + high);
        if (middle == low || middle == high)
            break;
        (mismatch (middle) > 0.0 ? high : low) = middle;
    }
    const double thermalVolts = 0.5 * (low + high);
    return {seriesOhms, saturationThrough (curveEnd, end, seriesOhms, thermalVolts), thermalVolts};
}

// SuperLead: 10 kOhm into 10 nF in parallel with a silicon pair and a 1.65 MOhm load. The
// values are a least-maximum-error fit, under the backward Euler step, to the target one-step
// responses at 44.1 and 384 kHz and to the levels that steady inputs settle at (RC = 99.85 us).
// No single parameter set meets every target exactly: the fit spreads the miss evenly, at
// most 2.6e-3.
MemoryClipper superLeadClipper()
{
    return {10000.0, 9.9853778e-9, 1.6507598e6, 1.1848664e-12, 0.025067436};
}

// DS1: 2.2 kOhm into 10 nF in parallel with a silicon pair and a 68 kOhm load, fitted the
// same way (RC = 22.03 us; largest miss 2.9e-3).
MemoryClipper ds1Clipper()
{
    return {2200.0, 1.00139614e-8, 67853.6, 9.197036e-14, 0.022394283};
}

std::vector<float> sampleCurve (const StaticClipper& clipper, int entries, float centre)
{
    std::vector<float> table ((size_t)entries);
    const int middle = entries / 2;
    const double spacing = 2.0 * curveEnd / (double)(entries - 1);
    for (int i = middle + 1; i < entries; ++i)
    {
        const float y = (float)clipper.output ((double)(i - middle) * spacing);
        table[(size_t)i] = y;
        table[(size_t)(entries - 1 - i)] = -y;
    }
    table[(size_t)middle] = centre;
    return table;
}

std::vector<double> sampleGrid (const MemoryClipper& clipper, double rate, int nx, int ny)
{
    std::vector<double> grid ((size_t)nx * (size_t)ny);
    const double dx = 2.0 * curveEnd / (double)(nx - 1);
    const double dy = 2.0 / (double)(ny - 1);
    const int cx = nx / 2, cy = ny / 2;
    // The upper half (and the centre row up to the centre) is solved; the rest mirrors it.
    for (int i = cx; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
        {
            if (i == cx && j < cy)
                continue;
            const double g = (i == cx && j == cy)
                                 ? 0.0
                                 : clipper.step ((double)(i - cx) * dx, (double)(j - cy) * dy, rate);
            grid[(size_t)i * (size_t)ny + (size_t)j] = g;
            grid[(size_t)(nx - 1 - i) * (size_t)ny + (size_t)(ny - 1 - j)] = -g;
        }
    return grid;
}
