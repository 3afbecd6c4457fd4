#pragma once

#include "dsp/model/ModelFrame.h"

#include <tuple>
#include <type_traits>

// One pot of a model: the parameter that moves it, the stage member that holds it and that
// stage's setter. A scaled pot passes value times factor (Level into a volume stage). The stage
// is updated when its parameter is.
template <class Model, class Stage, class Setter>
struct StagePot
{
    int parameter;
    Stage Model::*stage;
    Setter set;
    bool scaled;
    float factor;
};

template <class Model, class Stage, class Setter>
constexpr StagePot<Model, Stage, Setter> pot (int parameter, Stage Model::*stage, Setter set) noexcept
{
    return {parameter, stage, set, false, 1.0f};
}

template <class Model, class Stage, class Setter>
constexpr StagePot<Model, Stage, Setter> scaledPot (int parameter, Stage Model::*stage, Setter set,
                                                    float factor) noexcept
{
    return {parameter, stage, set, true, factor};
}

// The frame's stage hooks, written once over the chain a model declares: Model::stages() returns
// its stage members in processing order (std::make_tuple of member pointers), Model::pots() its
// pots. Both are resolved at compile time and every stage call names the member's own class, so
// the chain adds no virtual call: the frame makes one into processStages per block. A stage
// derived from ModuleBase runs per sample in double; the one derived from DiodeStageOSBase is the
// clipping stage, and the only stage the parameter updates leave alone (its filters follow the
// oversampling factor, not the pots). Each model's source file instantiates its ChainModel (the
// header declares it extern), so the hooks are built once, with the engine library's settings.
template <class Model>
class ChainModel : public ModelFrame
{
public:
    using ModelFrame::ModelFrame;

protected:
    DiodeStageOSBase* clippingStage() noexcept override;
    void forEachStage (StageCall call, float sampleRate) override;
    void setPot (int parameter, float value) noexcept override;
    void updatePot (int parameter) override;
    void processStages (float* left, float* right, int numSamples) override;

private:
    template <class StageRef>
    static constexpr bool isClipping = std::is_base_of_v<DiodeStageOSBase, std::decay_t<StageRef>>;

    Model& self() noexcept { return static_cast<Model&> (*this); }

    template <class Visit>
    void forEach (Visit&& visit)
    {
        std::apply ([this, &visit] (auto... member) { (visit (self().*member), ...); }, Model::stages());
    }

    template <class Visit>
    static void forEachPot (Visit&& visit)
    {
        std::apply ([&visit] (const auto&... p) { (visit (p), ...); }, Model::pots());
    }

    template <class Stage>
    static void runStereo (Stage& stage, float* left, float* right, int numSamples)
    {
        if constexpr (std::is_base_of_v<ModuleBase, Stage>)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                double l = left[i];
                double r = right[i];
                stage.Stage::processSampleStereo (l, r);
                left[i] = (float)l;
                right[i] = (float)r;
            }
        }
        else
        {
            stage.Stage::processStereo (left, right, numSamples);
        }
    }

    template <class Stage>
    static void runMono (Stage& stage, float* samples, int numSamples)
    {
        if constexpr (std::is_base_of_v<ModuleBase, Stage>)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                double s = samples[i];
                stage.Stage::processSampleMono (s);
                samples[i] = (float)s;
            }
        }
        else
        {
            stage.Stage::processMono (samples, numSamples);
        }
    }
};

template <class Model>
DiodeStageOSBase* ChainModel<Model>::clippingStage() noexcept
{
    DiodeStageOSBase* clipping = nullptr;
    forEach (
        [&clipping] (auto& stage)
        {
            if constexpr (isClipping<decltype (stage)>)
                clipping = &stage;
        });
    return clipping;
}

template <class Model>
void ChainModel<Model>::forEachStage (StageCall call, float sampleRate)
{
    forEach (
        [call, sampleRate] (auto& stage)
        {
            using Stage = std::decay_t<decltype (stage)>;
            switch (call)
            {
                case StageCall::setSampleRate:
                    stage.Stage::setSampleRate (sampleRate);
                    break;
                case StageCall::clearState:
                    stage.Stage::clearState();
                    break;
                case StageCall::initialise:
                    stage.Stage::initialise();
                    break;
                case StageCall::update:
                    stage.Stage::update();
                    break;
                case StageCall::updateParameters:
                    if constexpr (!isClipping<Stage&>)
                        stage.Stage::update();
                    break;
            }
        });
}

template <class Model>
void ChainModel<Model>::setPot (int parameter, float value) noexcept
{
    forEachPot (
        [this, parameter, value] (const auto& p)
        {
            if (p.parameter == parameter)
                (self().*p.stage.*p.set) (p.scaled ? value * p.factor : value);
        });
}

template <class Model>
void ChainModel<Model>::updatePot (int parameter)
{
    forEachPot (
        [this, parameter] (const auto& p)
        {
            if (p.parameter == parameter)
            {
                auto& stage = self().*p.stage;
                using Stage = std::decay_t<decltype (stage)>;
                stage.Stage::update();
            }
        });
}

template <class Model>
void ChainModel<Model>::processStages (float* left, float* right, int numSamples)
{
    if (right != nullptr)
        forEach ([left, right, numSamples] (auto& stage) { runStereo (stage, left, right, numSamples); });
    else
        forEach ([left, numSamples] (auto& stage) { runMono (stage, left, numSamples); });
}
