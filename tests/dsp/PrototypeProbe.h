#pragma once

#include <cmath>
#include <complex>
#include <vector>

// The analog prototype a stage hands to its filter, in ascending powers of s.
struct Prototype
{
    std::vector<double> denominator;
    std::vector<double> numerator;

    std::complex<double> response (double frequencyHz) const
    {
        const std::complex<double> s (0.0, 2.0 * M_PI * frequencyHz);
        return evaluate (numerator, s) / evaluate (denominator, s);
    }

    // |H(j 2 pi f)| in decibels.
    double magnitudeDb (double frequencyHz) const
    {
        return 20.0 * std::log10 (std::abs (response (frequencyHz)));
    }

    double dcGain() const { return numerator[0] / denominator[0]; }

private:
    static std::complex<double> evaluate (const std::vector<double>& c, std::complex<double> s)
    {
        std::complex<double> sum = 0.0;
        for (size_t i = c.size(); i-- > 0;)
            sum = sum * s + c[i];
        return sum;
    }
};

// A stage that also records every prototype its update builds.
template <typename Stage>
class PrototypeProbe : public Stage
{
public:
    void setAnalogCoefficients (const double* denominator, const double* numerator) override
    {
        constexpr int size = Stage::order + 1;
        last.denominator.assign (denominator, denominator + size);
        last.numerator.assign (numerator, numerator + size);
        Stage::setAnalogCoefficients (denominator, numerator);
    }

    Prototype last;
};

// The prototype a one-pot stage builds at a pot position.
template <typename Stage>
Prototype prototypeAt (float potPosition)
{
    PrototypeProbe<Stage> stage;
    stage.setPotPosition (potPosition);
    stage.update();
    return stage.last;
}
