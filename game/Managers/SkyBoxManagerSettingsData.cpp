/*
 * Holds the fixed colour values of the sky's looks and the arithmetic that mixes them. The
 * constructor allocates one shared set for each look. Lerp and Clone only read their inputs and
 * return newly allocated sets, so a transition can start from or head for a shared look without
 * altering it.
 */
#include "Managers/SkyBoxManagerSettingsData.h"

#include "platform/log.h"

namespace Managers {

using platform::Color;

SkyBoxManagerSettingsData::SkyBoxManagerSettingsData()
    : defaultColor(std::make_shared<SkyBoxColorData>(Color{0.5333334f, 1.0f, 0.9411765f, 1.0f},
                                                     Color{0.4f, 0.68f, 0.72f, 1.0f},
                                                     Color{0.23f, 0.5f, 1.0f, 1.0f})),
      ultaColor(std::make_shared<SkyBoxColorData>(Color{0.0f, 0.8862745f, 0.42352942f, 1.0f},
                                                  Color{0.6509804f, 1.0f, 0.0f, 1.0f},
                                                  Color{1.0f, 0.4745098f, 0.0f, 1.0f})),
      failColor(std::make_shared<SkyBoxColorData>(Color{1, 0, 0, 1}, Color{1, 0, 0, 1}, Color{1, 0, 0, 1})) {}

// Halfway from the default set to the red one, t = 0.5, the top colour's red is (0.5333334 + 1) /
// 2, about 0.77, and its green is (1 + 0) / 2 = 0.5.
std::shared_ptr<SkyBoxManagerSettingsData::SkyBoxColorData> SkyBoxManagerSettingsData::SkyBoxColorData::Lerp(
    const SkyBoxColorData* data1, const SkyBoxColorData* data2, float t) {
    static const SkyBoxColorData black{Color::Black(), Color::Black(), Color::Black()};
    if (!data1 || !data2) {
        platform::log::Error("[SkyBoxColorData::Lerp] a colour set is missing; it counts as black");
        if (!data1)
            data1 = &black;
        // Each pointer is replaced separately, so one missing set still gives a fade to or from
        // black.
        if (!data2)
            data2 = &black;
    }
    // Color::Lerp clamps t to 0…1.
    return std::make_shared<SkyBoxColorData>(Color::Lerp(data1->topColor, data2->topColor, t),
                                             Color::Lerp(data1->centerColor, data2->centerColor, t),
                                             Color::Lerp(data1->bottomColor, data2->bottomColor, t));
}

std::shared_ptr<SkyBoxManagerSettingsData::SkyBoxColorData>
SkyBoxManagerSettingsData::SkyBoxColorData::Clone() const {
    return std::make_shared<SkyBoxColorData>(topColor, centerColor, bottomColor);
}

}  // namespace Managers
