/*
 * Stores named colours and floats for a material and holds the sky's settings in that form.
 * Setters add or overwrite a value; getters fall back to black or zero with a warning when the
 * name was never set. The sky's material is created with its defaults on first use and handed out
 * by reference, so a change made through it is seen by all users.
 */
#include "platform/log.h"
#include "platform/render.h"

namespace platform {

void MaterialProperties::SetColor(std::string_view name, Color color) {
    auto it = colors_.find(name);
    if (it == colors_.end())
        colors_.emplace(std::string(name), color);
    else
        it->second = color;
}

Color MaterialProperties::GetColor(std::string_view name) const {
    auto it = colors_.find(name);
    if (it != colors_.end())
        return it->second;
    log::Warning("[MaterialProperties::GetColor] no colour property {0}", name);
    return Color::Black();
}

void MaterialProperties::SetFloat(std::string_view name, float value) {
    auto it = floats_.find(name);
    if (it == floats_.end())
        floats_.emplace(std::string(name), value);
    else
        it->second = value;
}

float MaterialProperties::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    if (it != floats_.end())
        return it->second;
    log::Warning("[MaterialProperties::GetFloat] no float property {0}", name);
    return 0.0f;
}

// Overwrites just these four properties; others set on the material stay.
void sky::ResetToDefaults(MaterialProperties& material) {
    material.SetColor(TopColor, Color::FromBytes(136, 255, 240));
    material.SetColor(CenterColor, Color(0.4f, 0.68f, 0.72f));
    material.SetColor(BottomColor, Color(0.23f, 0.5f, 1.0f));
    material.SetFloat(Intensity, 1.0f);
}

MaterialProperties& Renderer::SkyMaterial() {
    // One sky for the whole process, like a shared material asset: it outlives every renderer so
    // that headless runs and tests set and read it too.
    static MaterialProperties material = [] {
        // Runs once, on the first call, so later calls keep changed values.
        MaterialProperties m;
        sky::ResetToDefaults(m);
        return m;
    }();
    return material;
}

}  // namespace platform
