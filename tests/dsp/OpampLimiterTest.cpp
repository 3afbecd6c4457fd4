/*
 * Checks the limiter's mono and stereo steps against exact doubles: input passes unchanged up to
 * the threshold, bends through a knee above it, and holds at the float value of 4.4 from about
 * 4.66 upward, mirrored for negative input.
 */
#include "dsp/gain/OpampLimiter.h"

#include <gtest/gtest.h>

TEST (OpampLimiter, KneeAndCeilingGiveExactValues)
{
    const struct
    {
        double input, expected;
    } cases[] = {
        {1.0, 1.0},
        {4.0, 4.0},
        {4.153867856, (double)4.153867856f}, // at the threshold: only the float rounding
        {4.2, 4.197775363922119},
        {4.4, 4.337132453918457},
        {4.6, 4.3967156410217285},
        {4.660716391, 4.400000095367432},
        {5.0, 4.400000095367432},
        {10.0, 4.400000095367432},
        {-5.0, -4.400000095367432},
        {-4.2, -4.197775363922119},
        {0.1, (double)0.1f},
    };

    OpampLimiter limiter;
    for (const auto& c : cases)
    {
        double sample = c.input;
        limiter.processSampleMono (sample);
        // Exact equality holds because each expected value carries the float rounding the limiter
        // applies, as the 0.1 case shows.
        EXPECT_EQ (sample, c.expected) << c.input;
    }

    double left = 4.6, right = -10.0;
    limiter.processSampleStereo (left, right);
    EXPECT_EQ (left, 4.3967156410217285);
    EXPECT_EQ (right, -4.400000095367432);
}
