#pragma once

#include "platform/ui.h"

namespace GameEngine::UI::Extentions {

/// Mirrors a UI graphic on its object about the graphic's own origin (its pivot): horizontally (x
/// negated), vertically (y negated), or both. Setting a flag rebuilds the graphic's mesh.
class UIFlip final : public platform::ui::MeshModifier {
public:
    bool horizontal() const { return m_Horizontal; }
    void horizontal(bool value);
    bool vertical() const { return m_Veritical; }
    void vertical(bool value);

    /// Every vertex position becomes (±x, ±y, 0).
    void ModifyMesh(platform::ui::VertexList& vertices) override;

    bool m_Horizontal = false;
    bool m_Veritical = false;
};

}  // namespace GameEngine::UI::Extentions
