#pragma once

#include <memory>
#include <string>

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "UI/Elements/TemplateFields.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/render.h"
#include "platform/resources.h"

namespace Game::Data {
class ShopElementData;
}

namespace UI::Windows {

class ShopWindow;

/// One car of the garage shop on its table: a small 3D model of the car over the opened background
/// when the player owns it, a black silhouette of it over the closed background when not. A press on
/// an owned car selects it in the window; a press on a car not owned does nothing.
///
/// The window creates the element from its template and calls Init at once; the element reads nothing
/// before that. Main thread only.
class ShopTableElement final : public GameEngine::Infrastracture::BehaviourExtended {
public:
    /// The model on the table: local scale and position under the element, in canvas units, and the
    /// world rotation from Euler degrees.
    static constexpr platform::Vector3 ModelScale{50, 50, 50};
    static constexpr platform::Vector3 ModelPosition{0, -60, -250};
    static constexpr platform::Vector3 ModelEulerAngles{18, 143, -13};

    /// The two backgrounds: exactly one is active, the opened one while the car is owned.
    platform::SceneObject* openedBkg = nullptr;
    platform::SceneObject* closedBkg = nullptr;
    /// The silhouette of a car not owned (a data asset). Unset, the plain black unlit look is used and
    /// the gap is logged once.
    std::shared_ptr<platform::Material> blackMaterial;
    /// The car's name, copied from the catalogue by Init.
    std::string shopDataName;

    /// The car of this element; empty before Init.
    const std::shared_ptr<Game::Data::ShopElementData>& Data() const { return _data; }
    /// The model shown on the table; empty before Init or when the car has no template.
    platform::SceneObject* ShopObject() const { return _shopObject.Get(); }

    /// Takes the car and the owning window, builds the model and sets both looks.
    void Init(std::shared_ptr<Game::Data::ShopElementData> data, ShopWindow& window);
    /// Builds the model again and sets both looks: after a purchase, the new car loses its silhouette
    /// and its closed background. The old model goes at once from view (destroyed at the end of the frame).
    void ReInit();
    /// Bound to the element's press in its template: an owned car is selected in the window; a car not
    /// owned changes nothing.
    void OnClick();
    /// A copy of `carTemplate` under this element at the table's scale, position and rotation; nullptr
    /// (logged) for an empty template.
    platform::SceneObject* CreateSceneObject(const platform::TemplateRef& carTemplate);
    /// openedBkg active exactly when the car is owned, closedBkg exactly when it is not.
    void SetElementState();
    /// For a car not owned, blackMaterial on the mesh of the model's root and of each of its direct
    /// children; deeper meshes keep their own materials. An owned car's model is left as it is.
    void SetSceneObjectState(platform::SceneObject* model);

private:
    bool Owned() const;
    platform::Material Silhouette();

    std::shared_ptr<Game::Data::ShopElementData> _data;
    platform::Handle<ShopWindow> _window;
    platform::Handle<platform::SceneObject> _shopObject;
    UI::Elements::TemplateFields _fields{"ShopTableElement"};
    bool _reportedNoMaterial = false;
};

}  // namespace UI::Windows
