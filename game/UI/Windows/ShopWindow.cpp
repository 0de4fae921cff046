/*
 * Runs the garage shop: it turns the garage's catalogue into pages of car elements, keeps a
 * selected car with its large preview, and sells a random unlock at one price. The steps of Init
 * build on each other, as the loaded records feed the elements and the first element feeds the
 * selection. Opening the shop and buying both select by pressing an element, which checks
 * ownership and calls back into OnClickShopElement.
 */
#include "UI/Windows/ShopWindow.h"

#include <algorithm>
#include <string>

#include "Game/Data/ShopElementData.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Infrastracture/Storages/PrefsStorage.h"
#include "GameEngine/UI/Elements/BaseButton.h"
#include "GameEngine/Utilities/Utils.h"
#include "Managers/GarageManager.h"
#include "Managers/MoneyManager.h"
#include "UI/Elements/MoneyUIElement.h"
#include "UI/Windows/ShopTableElement.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace UI::Windows {

using GameEngine::Infrastracture::Singletons::SingletonManager;
using GameEngine::Utilities::Utils;

void ShopWindow::OnSystemReady() {
    UIWindow::OnSystemReady();
    _garageManager = SingletonManager::Get<Managers::GarageManager>();
    _moneyManager = SingletonManager::Get<Managers::MoneyManager>();
    // Needs both managers taken first: the catalogue and price come from one, the balance from the
    // other.
    Init();
    if (auto* container = _fields.Get(shopWindow, "shopWindow");
        container && uiManager && uiManager->elementsController)
        uiManager->elementsController->Create<Elements::MoneyUIElement>(container,
                                                                        GameEngine::UI::UIIndex::Forward);
}

void ShopWindow::Init() {
    LoadData();
    CreateElements();
    SelectFirstElement();
    SetPriceText();
    SetBuyButtonState();
}

void ShopWindow::LoadData() {
    _data.clear();
    if (const Managers::GarageManager* garage = _garageManager.Get())
        _data = garage->ShopData();
    else
        platform::log::Error("[ShopWindow::LoadData] there is no GarageManager; the shop shows no car");
    // Sorts the window's own list of shared records. Page order, element order and the car
    // selected on opening all follow from it.
    std::sort(_data.begin(), _data.end(), [](const auto& a, const auto& b) { return *a < *b; });
}

void ShopWindow::CreateElements() {
    _elements.clear();
    platform::ui::Pager* pager = _fields.Get(paginator, "paginator");
    const bool pages = static_cast<bool>(pageTemplate);
    // Checking the template's root here is what lets the loop below use GetComponent's result
    // without a null test.
    const bool elements = elementTemplate && elementTemplate.RootHas<ShopTableElement>();
    if (!pages)
        platform::log::Error("[ShopWindow] pageTemplate is not set in the template; it is skipped");
    if (!elements)
        platform::log::Error(
            "[ShopWindow] elementTemplate (a ShopTableElement template) is not set in the template; it is "
            "skipped");
    // Tested only after all the checks above, so one opening logs every missing piece and not just
    // the first.
    if (!pager || !pages || !elements || _data.empty())
        return;

    platform::SceneObject* page = nullptr;
    for (size_t i = 0; i < _data.size(); ++i) {
        // Opens a page at every ninth car, starting with the first, so page is set before it is
        // used. With 20 cars, i = 0, 9 and 18 open pages numbered 0, 1 and 2, and the last one
        // holds two cars.
        if (i % CarsPerPage == 0) {
            page = &platform::Instantiate(pageTemplate, GetScene());
            page->SetName(Utils::RemoveCloneFromName(page->Name()) + std::to_string(i / CarsPerPage));
            pager->AddPage(*page);
        }
        platform::SceneObject& copy = platform::Instantiate(elementTemplate, page->GetTransform());
        copy.SetName(Utils::RemoveCloneFromName(copy.Name()));
        auto* element = copy.GetComponent<ShopTableElement>();
        element->Init(_data[i], *this);
        _elements.emplace_back(element);
    }
    pager->RefreshLayout();
}

void ShopWindow::SelectFirstElement() {
    ShopTableElement* first = _elements.empty() ? nullptr : _elements.front().Get();
    if (!first) {
        platform::log::Error("[ShopWindow::SelectFirstElement] the shop has no car to select");
        return;
    }
    // Goes through the press, so the ownership check applies here too; a car not owned would leave
    // the selection and preview unchanged.
    first->OnClick();
}

void ShopWindow::SetPriceText() {
    const Managers::GarageManager* garage = _garageManager.Get();
    if (auto* text = _fields.Get(priceText, "priceText"); text && garage)
        text->SetText(std::to_string(garage->data.price));
}

void ShopWindow::SetBuyButtonState() {
    GameEngine::UI::Elements::BaseButton* button = _fields.Get(buyButton, "buyButton");
    if (!button)
        return;
    // An empty catalogue has no closed car either, so the button is also removed when no car was
    // loaded.
    if (AnyClosed())
        button->SetEnabled(HasEnoughMoney());
    else
        button->Object().SetActive(false);
}

bool ShopWindow::HasEnoughMoney() const {
    const Managers::GarageManager* garage = _garageManager.Get();
    const Managers::MoneyManager* money = _moneyManager.Get();
    // A balance equal to the price is enough: at a price of 300, 300 buys and 299 does not. A
    // missing manager counts as too little money.
    return garage && money && money->playerData.money.Get() >= garage->data.price;
}

void ShopWindow::OnClickShopElement(ShopTableElement& shopTableElement) {
    // Holds its own share of the record, so the selection does not depend on the element that was
    // pressed.
    _selectedData = shopTableElement.Data();
    if (!_selectedData)
        return;
    // Clears every child of the preview place, including any the template put there, not only the
    // last model.
    if (platform::Transform* place = _fields.Get(objectPreviewPlace, "objectPreviewPlace"))
        for (platform::Transform* child : place->Children()) {
            child->Object().SetActive(false);  // out of view now, gone at the end of the frame
            GetScene().Destroy(child->Object());
        }
    CreatePreviewSceneObject(_selectedData->carTemplate);
    // Runs even when no preview could be built: a missing place or car template does not stop the
    // car from becoming current.
    if (Managers::GarageManager* garage = _garageManager.Get())
        garage->SetCar(_selectedData->id);
}

void ShopWindow::OnBuyButtonClick() {
    Managers::GarageManager* garage = _garageManager.Get();
    Managers::MoneyManager* money = _moneyManager.Get();
    // The dimmed button can still be pressed, so the balance is checked again here.
    if (!HasEnoughMoney() || !garage || !money)
        return;
    {
        // The unlock, the current car and the balance are stored as one: a purchase cut short by a
        // failed save or a killed process leaves neither the money spent nor the car given.
        GameEngine::Infrastracture::Storages::SaveGroup purchase;
        // The unlock comes before the payment, so a negative id leaves the method with the balance
        // untouched.
        const int id = garage->UnlockRandomClosedCar();
        if (id < 0) {
            SetBuyButtonState();
            return;  // nothing was left to unlock (logged by the garage)
        }
        // Rebuilds every element, as ReInit reads ownership afresh; cars whose ownership did not
        // change come out looking the same.
        for (const auto& element : _elements)
            if (ShopTableElement* e = element.Get())
                e->ReInit();
        // The press gets past the ownership check because the car was unlocked above. It stays
        // inside the group so that the change of current car is stored with the purchase.
        for (const auto& element : _elements)
            if (ShopTableElement* e = element.Get(); e && e->Data() && e->Data()->id == id)
                e->OnClick();
        money->RemoveMoney(garage->data.price);
    }
    // Set after the price is taken, so the look follows the new balance. At a price of 500, a
    // balance of 700 drops to 200 and the button dims, or it disappears if that was the last
    // closed car.
    SetBuyButtonState();
}

platform::SceneObject* ShopWindow::CreatePreviewSceneObject(const platform::TemplateRef& carTemplate) {
    platform::Transform* place = _fields.Get(objectPreviewPlace, "objectPreviewPlace");
    if (!place)
        return nullptr;
    if (!carTemplate) {
        platform::log::Error("[ShopWindow::CreatePreviewSceneObject] car {0} has no carTemplate",
                             _selectedData ? _selectedData->id : -1);
        return nullptr;
    }
    platform::SceneObject& model = platform::Instantiate(carTemplate, *place);
    platform::Transform& t = model.GetTransform();
    t.SetLocalScale(PreviewScale);
    t.SetLocalPosition(PreviewPosition);
    t.SetEulerAngles(PreviewEulerAngles);
    return &model;
}

bool ShopWindow::AnyClosed() const {
    return std::any_of(_data.begin(), _data.end(), [](const auto& car) { return !car->IsOpened().Get(); });
}

}  // namespace UI::Windows
