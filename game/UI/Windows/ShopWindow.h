#pragma once

#include <memory>
#include <vector>

#include "GameEngine/UI/Elements/UIWindow.h"
#include "UI/Elements/TemplateFields.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/resources.h"

namespace platform {
class Transform;
namespace ui {
class Pager;
class Text;
}  // namespace ui
}  // namespace platform
namespace GameEngine::UI::Elements {
class BaseButton;
}
namespace Game::Data {
class ShopElementData;
}
namespace Managers {
class GarageManager;
class MoneyManager;
}  // namespace Managers

namespace UI::Windows {

class ShopTableElement;

/// The garage shop, opened by UIManager::OpenShop at the top level of the scene: every car of the
/// catalogue on a table element, nine to a page of the pager, the selected car large in the preview
/// place, one buy button that unlocks a random car the player does not own for the garage's one price,
/// the price, and the money balance.
///
/// It builds everything from scratch when it becomes ready, and opening it makes the first car of the
/// catalogue (the lowest id) the selected and current car. A close control of the template is bound to
/// Hide(); its hide effect takes it out of the scene. Fields the template leaves unset are logged once
/// and what needs them is skipped. Main thread only.
class ShopWindow final : public GameEngine::UI::Elements::UIWindow {
public:
    static constexpr int CarsPerPage = 9;
    /// The preview model: local scale and position under objectPreviewPlace, in canvas units, and the
    /// world rotation from Euler degrees.
    static constexpr platform::Vector3 PreviewScale{150, 150, 150};
    static constexpr platform::Vector3 PreviewPosition{0, -215, -250};
    static constexpr platform::Vector3 PreviewEulerAngles{18, 143, -13};

    /// Parent of the large preview model.
    platform::Transform* objectPreviewPlace = nullptr;
    /// The paged list the table elements stand on.
    platform::Handle<platform::ui::Pager> paginator;
    /// One table element (its root carries a ShopTableElement) and one page.
    platform::TemplateRef elementTemplate;
    platform::TemplateRef pageTemplate;
    platform::Handle<platform::ui::Text> priceText;
    GameEngine::UI::Elements::BaseButton* buyButton = nullptr;
    /// The container the money display is created under.
    platform::Transform* shopWindow = nullptr;

    /// LoadData, CreateElements, SelectFirstElement, SetPriceText, SetBuyButtonState, in this order.
    void Init();
    /// The catalogue the garage manager holds (the same records), sorted by ascending id.
    void LoadData();
    /// A page from pageTemplate for every nine cars, appended to the pager, and on it one table element
    /// per car in catalogue order; then the pager's layout is refreshed.
    void CreateElements();
    /// Presses the first table element: car 0 (always owned) becomes the selected and current car.
    void SelectFirstElement();
    /// priceText = the garage price; the catalogue's per-car prices are never shown.
    void SetPriceText();
    /// While some car is not owned, the buy button shows its full look with enough money and its dimmed
    /// look without (pressable either way); once every car is owned its object is deactivated for good.
    void SetBuyButtonState();
    /// The balance is at least the garage price.
    bool HasEnoughMoney() const;
    /// Selects the element's car: preview it and make it the current car (saved; the player's car
    /// changes its model at once).
    void OnClickShopElement(ShopTableElement& shopTableElement);
    /// Bound to the buy button: without enough money nothing changes. Otherwise a random car not owned
    /// is unlocked, every element is built again, the bought car is selected and becomes current, the
    /// price is taken, and the button's look is set again. The saves of a purchase are one commit of the
    /// store: the save file holds the whole purchase or none of it.
    void OnBuyButtonClick();
    /// A copy of `carTemplate` under objectPreviewPlace at the preview's scale, position and rotation;
    /// nullptr (logged) when there is no place or no template.
    platform::SceneObject* CreatePreviewSceneObject(const platform::TemplateRef& carTemplate);

    /// The table elements in catalogue order (empty before readiness).
    const std::vector<platform::Handle<ShopTableElement>>& Elements() const { return _elements; }
    /// The car selected last; nullptr before the first selection.
    const Game::Data::ShopElementData* SelectedData() const { return _selectedData.get(); }

protected:
    /// The window readiness, the garage and money managers, Init(), then the money display as the first
    /// child of shopWindow.
    void OnSystemReady() override;

private:
    bool AnyClosed() const;

    platform::Handle<Managers::GarageManager> _garageManager;
    platform::Handle<Managers::MoneyManager> _moneyManager;
    std::vector<platform::Handle<ShopTableElement>> _elements;
    std::vector<std::shared_ptr<Game::Data::ShopElementData>> _data;
    std::shared_ptr<Game::Data::ShopElementData> _selectedData;
    UI::Elements::TemplateFields _fields{"ShopWindow"};
};

}  // namespace UI::Windows
