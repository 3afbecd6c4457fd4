#pragma once

#include "dsp/model/ModelFrame.h"
#include "dsp/superlead/SuperLeadDiodeStageOS.h"
#include "dsp/superlead/SuperLeadDriveStage.h"
#include "dsp/superlead/SuperLeadToneStage.h"

// "Lead": inverting drive network on the Distortion pot, oversampled clipping through the
// SuperLead diode network, and a tone network that also holds the Level pot, followed by a
// fixed inverting gain. There is no output volume block: Level moves the tone network.
class SuperLeadDistortion2 : public ModelFrame
{
public:
    static constexpr float outputGain = -0.6f;

    SuperLeadDistortion2();

    const SuperLeadDriveStage& getDriveStage() const noexcept { return driveStage_; }
    const SuperLeadToneStage& getToneStage() const noexcept { return toneStage_; }

protected:
    DiodeStageOSBase* clippingStage() noexcept override { return &diodeStage_; }

    void setStageSampleRates (float sampleRate) override;
    void clearStages() override;
    void initialiseStages() override;
    void updateStages() override;
    void updateParameterStages() override;

    void setDistortionPot (float value) noexcept override { driveStage_.setPotPosition (value); }
    void setTonePot (float value) noexcept override { toneStage_.setTonePotPosition (value); }
    void setLevelTarget (float value) noexcept override { toneStage_.setLevelPotPosition (value); }
    void updateDistortionStage() override { driveStage_.update(); }
    void updateToneStage() override { toneStage_.update(); }
    void updateLevelStage() override { toneStage_.update(); }

    void processStagesStereo (float* left, float* right, int numSamples) override;
    void processStagesMono (float* samples, int numSamples) override;

private:
    SuperLeadDriveStage driveStage_;
    SuperLeadDiodeStageOS diodeStage_;
    SuperLeadToneStage toneStage_;
};
