/*
 * Mirrors a graphic by changing the signs of its vertex coordinates each time its mesh is built.
 */
#include "GameEngine/UI/Extentions/UIFlip.h"

namespace GameEngine::UI::Extentions {

void UIFlip::horizontal(bool value) {
    m_Horizontal = value;
    SetGraphicDirty();
}

void UIFlip::vertical(bool value) {
    m_Veritical = value;
    SetGraphicDirty();
}

void UIFlip::ModifyMesh(platform::ui::VertexList& vertices) {
    for (int i = 0; i < vertices.Count(); ++i) {
        platform::ui::CanvasVertex v = vertices.Get(i);
        // With only the horizontal flag set, (10, 4) becomes (-10, 4, 0); other vertex data is
        // written back unchanged.
        v.position = {m_Horizontal ? -v.position.x : v.position.x, m_Veritical ? -v.position.y : v.position.y,
                      0};
        vertices.Set(i, v);
    }
}

}  // namespace GameEngine::UI::Extentions
