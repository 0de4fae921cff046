// The garage shop on the shipped content: the game idle on the start screen with saves in a folder of the
// test's own, the shop opened with the start screen's Garage button, presses made through the canvas.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../ScreensFixture.h"
#include "Game/Data/ShopElementData.h"
#include "GameEngine/UI/Elements/BaseButton.h"
#include "Gameplay/PlayerControl.h"
#include "Managers/GarageManager.h"
#include "Managers/MoneyManager.h"
#include "UI/Elements/Buttons/ShopButton.h"
#include "UI/Windows/ShopTableElement.h"
#include "UI/Windows/ShopWindow.h"
#include "platform/prefs_store.h"
#include "platform/render.h"
#include "run_process.h"

namespace screens_test {

class Shop : public Screens {
protected:
    /// Writes entries straight into the save file, as an earlier run left them.
    void Store(const std::function<void(platform::KeyValueStore&)>& write) {
        platform::KeyValueStore store(saves.Path());
        write(store);
    }
    /// The game on the saves, idle with the start screen up.
    void Boot() { Screens::Boot(saves.Path()); }
    /// Ends the run and empties the save folder, for a run from a fresh install.
    void FreshSaves() {
        engine.reset();
        GameEngine::Gameplay::BaseInitManager::ResetStaticState();
        for (const auto& entry : std::filesystem::directory_iterator(saves.Path()))
            std::filesystem::remove_all(entry.path());
    }

    /// Presses the start screen's Garage button; the shop is ready and laid out when it returns.
    UI::Windows::ShopWindow& Open() {
        auto* button = Newest<UI::Elements::Buttons::ShopButton>();
        if (!button || !Tap(*button))
            throw std::logic_error("no Garage button to press");
        Frames(3);
        auto* shop = Newest<UI::Windows::ShopWindow>();
        if (!shop || !shop->IsReady())
            throw std::logic_error("the shop did not open");
        return *shop;
    }
    /// A finger on the middle of a part of the shop.
    bool Press(const platform::SceneObject& part) {
        auto* rect = part.GetComponent<platform::ui::RectLayout>();
        return rect && engine->UI().Tap(*rect);
    }
    bool PressBuy(UI::Windows::ShopWindow& shop) { return shop.buyButton && Press(shop.buyButton->Object()); }

    Managers::GarageManager& Garage() { return Manager<Managers::GarageManager>(); }
    Managers::MoneyManager& Money() { return Manager<Managers::MoneyManager>(); }
    int CurrentCar() { return Garage().playerData.currentCarId.Get(); }
    std::vector<int> OpenCars() {
        std::vector<int> ids;
        for (const auto& car : Garage().ShopData())
            if (car->IsOpened().Get())
                ids.push_back(car->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    /// Names of the models on the preview place that are not on their way out.
    static std::vector<std::string> Previewed(const UI::Windows::ShopWindow& shop) {
        std::vector<std::string> names;
        for (const platform::Transform* child : shop.objectPreviewPlace->Children())
            if (child->Object().ActiveSelf() && !child->Object().IsDestroyRequested())
                names.push_back(child->Object().Name());
        return names;
    }
    /// The name of the car model the player's agent shows.
    std::string PlayerModel() {
        auto* player = Scene().FindObjectOfType<Gameplay::PlayerControl>();
        platform::SceneObject* model = player ? player->currentCarObject.Get() : nullptr;
        return model ? model->Name() : "";
    }
    /// The name a copy of car `id`'s template has.
    std::string ModelName(int id) { return Garage().GetShopDataById(id)->carTemplate.Name() + "(Clone)"; }

    testsupport::TempDir saves;
};

}  // namespace screens_test
