#pragma once

#include "dsp/ds1/DS1DiodeStageOS.h"
#include "dsp/ds1/DS1GainStage.h"
#include "dsp/ds1/DS1InputStage.h"
#include "dsp/ds1/DS1ToneStage.h"
#include "dsp/gain/ModelVolumeStage.h"
#include "dsp/gain/OpampLimiter.h"
#include "dsp/model/ChainModel.h"

#include <tuple>

// "Heavy": a fixed high-gain input network into an op-amp limiter, the gain network on the
// Distortion pot, oversampled clipping through the DS1 diode network, a tone network and
// the output level, inverted. The input stage's fixed prototype is loaded by every update,
// the parameter updates included.
class DS1Distortion2 : public ChainModel<DS1Distortion2>
{
public:
    static constexpr float levelFactor = -1.2f;

    DS1Distortion2();

    const DS1GainStage& getGainStage() const noexcept { return gainStage_; }
    const DS1ToneStage& getToneStage() const noexcept { return toneStage_; }
    const DS1VolumeStage& getVolumeStage() const noexcept { return volumeStage_; }

private:
    friend ChainModel<DS1Distortion2>;

    static constexpr auto stages() noexcept
    {
        return std::make_tuple (&DS1Distortion2::inputStage_, &DS1Distortion2::opampLimiter_,
                                &DS1Distortion2::gainStage_, &DS1Distortion2::diodeStage_,
                                &DS1Distortion2::toneStage_, &DS1Distortion2::volumeStage_);
    }

    static constexpr auto pots() noexcept
    {
        return std::make_tuple (
            pot (ModelParameter::Distortion, &DS1Distortion2::gainStage_, &DS1GainStage::setPotPosition),
            pot (ModelParameter::Tone, &DS1Distortion2::toneStage_, &DS1ToneStage::setPotPosition),
            scaledPot (ModelParameter::Level, &DS1Distortion2::volumeStage_, &DS1VolumeStage::setGain,
                       levelFactor));
    }

    DS1InputStage inputStage_;
    OpampLimiter opampLimiter_;
    DS1GainStage gainStage_;
    DS1DiodeStageOS diodeStage_;
    DS1ToneStage toneStage_;
    DS1VolumeStage volumeStage_;
};

extern template class ChainModel<DS1Distortion2>;
