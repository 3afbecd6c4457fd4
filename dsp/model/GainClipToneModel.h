#pragma once

#include "dsp/model/ChainModel.h"

#include <tuple>
#include <type_traits>
#include <utility>

// The tone network's member under the name its circuit gives it: a filter stage ("Classic",
// "Pro") or a tone stage ("Metal").
template <class Stage>
struct FilterStageMember
{
    Stage filterStage_;
    static constexpr Stage FilterStageMember::*member = &FilterStageMember::filterStage_;
};

template <class Stage>
struct ToneStageMember
{
    Stage toneStage_;
    static constexpr Stage ToneStageMember::*member = &ToneStageMember::toneStage_;
};

// The common circuit shape on the model frame: a gain network on the Distortion pot, the
// oversampled clipping stage, a tone network on the Tone pot, and the output volume block
// at Level times Model::levelFactor. ToneMember is FilterStageMember or ToneStageMember. The
// model calls initialiseModel() in its constructor.
template <class Model, class GainStage, class DiodeStage, class ToneMember, class VolumeStage>
class GainClipToneModel : public ChainModel<Model>, protected ToneMember
{
    using ToneStage = std::decay_t<decltype (std::declval<ToneMember&>().*ToneMember::member)>;

public:
    explicit GainClipToneModel (const char* modelName)
        : ChainModel<Model> (modelName)
    {
    }

    const GainStage& getGainStage() const noexcept { return gainStage_; }
    const DiodeStage& getDiodeStage() const noexcept { return diodeStage_; }
    const ToneStage& getToneStage() const noexcept { return this->*toneStage(); }
    const VolumeStage& getVolumeStage() const noexcept { return volumeStage_; }

private:
    friend ChainModel<Model>;

    static constexpr ToneStage GainClipToneModel::*toneStage() noexcept { return ToneMember::member; }

    static constexpr auto stages() noexcept
    {
        return std::make_tuple (&GainClipToneModel::gainStage_, &GainClipToneModel::diodeStage_, toneStage(),
                                &GainClipToneModel::volumeStage_);
    }

    static constexpr auto pots() noexcept
    {
        return std::make_tuple (
            pot (ModelParameter::Distortion, &GainClipToneModel::gainStage_, &GainStage::setPotPosition),
            pot (ModelParameter::Tone, toneStage(), &ToneStage::setPotPosition),
            scaledPot (ModelParameter::Level, &GainClipToneModel::volumeStage_, &VolumeStage::setGain,
                       Model::levelFactor));
    }

    GainStage gainStage_;
    DiodeStage diodeStage_;
    VolumeStage volumeStage_;
};
