#pragma once

// Circuit models of the five clipping networks and the solvers that sample them.
//
// Every network is driven by an op-amp output x (an ideal voltage source) through a series
// resistor R into a node y that an anti-parallel pair of diodes holds to ground. A diode obeys
// Shockley's law I = Is (exp (V / (n Vt)) - 1); the pair together draws 2 Is sinh (y / (n Vt)).
// Everything is solved in double precision and rounded to float only when written.

#include <vector>

// Memoryless network: KCL at the node, (x - y) / R = 2 Is sinh (y / (n Vt)), that is
//     x = y + 2 R Is sinh (y / (n Vt)).
// The curve y (x) is odd, rises strictly with slope 1 / (1 + 2 R Is / (n Vt)) at the origin
// (1 within 4e-7 for every set below) and grows only logarithmically once the diodes conduct.
struct StaticClipper
{
    double seriesOhms;     // R
    double saturationAmps; // Is of one diode
    double thermalVolts;   // n Vt of one diode

    // y for an input x, by Newton's method from above (the residual is convex for y > 0).
    double output (double x) const;
};

// Network with memory: as above with a capacitor C and a load resistor RL across the diodes:
//     C dy/dt = (x - y) / R - y / RL - 2 Is sinh (y / (n Vt)).
// One step of length T = 1 / rate, with x held over the step, by the backward Euler rule
// (L-stable, so the stiff diode current never rings) and a = T / (R C):
//     y1 - y0 = a (x - (1 + R / RL) y1 - 2 R Is sinh (y1 / (n Vt))).
// A constant input therefore settles exactly on the static curve of the same network.
struct MemoryClipper
{
    double seriesOhms;      // R
    double capacitorFarads; // C
    double loadOhms;        // RL
    double saturationAmps;  // Is of one diode
    double thermalVolts;    // n Vt of one diode

    // y1 for input x and previous output y0 at the given rate.
    double step (double x, double y0, double rate) const;
    // Where a constant input x settles.
    double settled (double x) const;
};

// Solves a y + b sinh (y / v) = s for y (a > 0, b >= 0, v > 0); odd in s.
double solveDiodeNode (double a, double b, double v, double s);

// Rates of the eight plane weightings, in rate-index order.
extern const double diodeTableRates[8];

// The networks behind the tables (values and how they were chosen: DiodeClipper.cpp).
StaticClipper ratClipper();
StaticClipper distortion3Clipper();
StaticClipper crunchBoxClipper();
MemoryClipper superLeadClipper();
MemoryClipper ds1Clipper();

// 1D table: entry i at input -4.5 + 9 i / (entries - 1), made exactly odd; the centre entry
// is written as the given zero (the Rat curve keeps -0.0 there).
std::vector<float> sampleCurve (const StaticClipper& clipper, int entries, float centre);

// 2D grid of one rate, input axis major: entry i * ny + j holds the step from previous output
// -1 + 2 j / (ny - 1) with input -4.5 + 9 i / (nx - 1); exactly odd about the centre.
std::vector<double> sampleGrid (const MemoryClipper& clipper, double rate, int nx, int ny);
