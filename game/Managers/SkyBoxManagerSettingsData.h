#pragma once

#include <memory>

#include "GameEngine/Infrastracture/Singletons/BaseSingletonSettingsData.h"
#include "platform/math.h"

namespace Managers {

/// The sky's three colour sets, built in code: the default look, the ultimate ability's look and the
/// red of a crash; and where the three bands sit in the race camera's view.
class SkyBoxManagerSettingsData final
    : public GameEngine::Infrastracture::Singletons::BaseSingletonSettingsData {
public:
    /// One look of the three-band sky. Sets are shared by pointer: the sky manager remembers the very set
    /// it wrote last, and a finished transition leaves the sky on its target set itself.
    class SkyBoxColorData final {
    public:
        SkyBoxColorData(platform::Color topColor, platform::Color centerColor, platform::Color bottomColor)
            : topColor(topColor), centerColor(centerColor), bottomColor(bottomColor) {}

        /// A new set whose colours are the component-wise blends (r, g, b and alpha) of the matching
        /// colours of `data1` and `data2` at `t`, clamped to 0…1. An absent set counts as black, with a
        /// logged error.
        static std::shared_ptr<SkyBoxColorData> Lerp(const SkyBoxColorData* data1,
                                                     const SkyBoxColorData* data2, float t);
        /// A new set with the same three colours.
        std::shared_ptr<SkyBoxColorData> Clone() const;

        platform::Color topColor;     ///< "_Color1"
        platform::Color centerColor;  ///< "_Color2"
        platform::Color bottomColor;  ///< "_Color3"
    };

    SkyBoxManagerSettingsData();

    /// Normal play: 136/255/240 at the top, a teal horizon, a blue bottom.
    std::shared_ptr<SkyBoxColorData> defaultColor;
    /// While the ultimate ability is active: green, lime and orange.
    std::shared_ptr<SkyBoxColorData> ultaColor;
    /// The flash after the player's car is hit: red in all three bands.
    std::shared_ptr<SkyBoxColorData> failColor;

    /// The follow camera sees about 25 degrees of sky above the ground, so the three bands are fitted
    /// there: the pure horizon colour this many degrees above the horizon (RendererSettings::
    /// skyCenterDegrees) ...
    float skyCenterDegrees = 9.0f;
    /// ... and the top and bottom colours reached this many degrees above and below it
    /// (RendererSettings::skyBandDegrees).
    float skyBandDegrees = 14.0f;
};

}  // namespace Managers
