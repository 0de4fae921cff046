/*
 * Shows one shop car as a model over one of two backgrounds and passes presses on to the window.
 * Init stores the car record and the window before anything is built, because every later step
 * reads them. Ownership is read from the record each time it is needed, so an unlock counts for
 * presses at once, while the looks change only when ReInit runs.
 */
#include "UI/Windows/ShopTableElement.h"

#include "Game/Data/ShopElementData.h"
#include "UI/Windows/ShopWindow.h"
#include "platform/log.h"

namespace UI::Windows {

void ShopTableElement::Init(std::shared_ptr<Game::Data::ShopElementData> data, ShopWindow& window) {
    _data = std::move(data);
    _window = &window;
    if (!_data) {
        platform::log::Error("[ShopTableElement::Init] {0} was given no car", Object().Name());
        return;
    }
    // Copied before the model is built, because CreateSceneObject puts this name in its error
    // message.
    shopDataName = _data->name;
    _shopObject = CreateSceneObject(_data->carTemplate);
    SetElementState();
    SetSceneObjectState(_shopObject.Get());
}

void ShopTableElement::ReInit() {
    if (platform::SceneObject* old = _shopObject.Get()) {
        // out of view now: the new model is drawn in this frame, the old one is gone at its end
        old->SetActive(false);
        GetScene().Destroy(*old);
    }
    // Dropped before the check for a car, so ShopObject() does not return the model being
    // destroyed when there is nothing to build.
    _shopObject.Reset();
    if (!_data)
        return;
    SetElementState();
    _shopObject = CreateSceneObject(_data->carTemplate);
    SetSceneObjectState(_shopObject.Get());
}

void ShopTableElement::OnClick() {
    ShopWindow* window = _window.Get();
    if (window && Owned())
        window->OnClickShopElement(*this);
}

platform::SceneObject* ShopTableElement::CreateSceneObject(const platform::TemplateRef& carTemplate) {
    if (!carTemplate) {
        platform::log::Error("[ShopTableElement::CreateSceneObject] car {0} ({1}) has no carTemplate",
                             _data ? _data->id : -1, shopDataName);
        return nullptr;
    }
    platform::SceneObject& model = platform::Instantiate(carTemplate, GetTransform());
    platform::Transform& t = model.GetTransform();
    t.SetLocalScale(ModelScale);
    t.SetLocalPosition(ModelPosition);
    t.SetEulerAngles(ModelEulerAngles);
    return &model;
}

void ShopTableElement::SetElementState() {
    const bool owned = Owned();
    if (auto* opened = _fields.Get(openedBkg, "openedBkg"))
        opened->SetActive(owned);
    if (auto* closed = _fields.Get(closedBkg, "closedBkg"))
        closed->SetActive(!owned);
}

void ShopTableElement::SetSceneObjectState(platform::SceneObject* model) {
    // Nothing here puts original materials back. A car that has become owned gets them from the
    // fresh model ReInit builds.
    if (!model || Owned())
        return;
    const platform::Material silhouette = Silhouette();
    if (auto* mesh = model->GetComponent<platform::MeshRenderer>())
        mesh->material = silhouette;
    for (platform::Transform* child : model->GetTransform().Children())
        if (auto* mesh = child->Object().GetComponent<platform::MeshRenderer>())
            mesh->material = silhouette;
}

bool ShopTableElement::Owned() const {
    // An element without a car counts as not owned, so its press is ignored.
    return _data && _data->IsOpened().Get();
}

platform::Material ShopTableElement::Silhouette() {
    if (blackMaterial)
        return *blackMaterial;
    // The flag belongs to this element and outlives ReInit. With the material unset, a table
    // showing five cars not owned logs five lines, and rebuilding them adds none.
    if (!_reportedNoMaterial) {
        _reportedNoMaterial = true;
        platform::log::Error(
            "[ShopTableElement] blackMaterial is not set in the template; cars not owned are drawn plain "
            "black");
    }
    return platform::Material::Silhouette();
}

}  // namespace UI::Windows
