#pragma once

#include <memory>
#include <string>

#include "GameEngine/Infrastracture/Types/SaveableValue.h"
#include "platform/resources.h"

namespace Game::Data {

/// One car of the garage catalogue: a data asset under "Data/ShopData". The resource store keeps one
/// instance per asset for the whole run, so whoever loads the catalogue sees the same IsOpened value.
class ShopElementData final {
public:
    /// Key of a car's unlocked flag; {0} is the car id.
    static constexpr const char* IsOpenedKeyFormat = "IsShopElementOpened{0}";

    /// Unique car id; 0 is the car owned from the start.
    int id = 0;
    /// Shown on the shop's table element.
    std::string name;
    /// Kept per car; the shop charges the garage's one price instead.
    int price = 0;
    /// The car model placed under the player's agent and shown in the shop.
    platform::TemplateRef carTemplate;

    /// Whether the player owns the car: persistent under "IsShopElementOpened{id}", default true for car
    /// 0 and false for every other car. Created (and loaded from the store) by OnEnabled, or at the first
    /// call when OnEnabled has not run, so read it only once `id` is set.
    GameEngine::Infrastracture::Types::SaveableValue<bool>& IsOpened();

    /// The data asset's enable hook, run when the catalogue is loaded: creates IsOpened for this id. A
    /// second call changes nothing.
    void OnEnabled();

    /// Orders by id: −1, 0 or 1.
    int CompareTo(const ShopElementData& other) const;
    bool operator<(const ShopElementData& other) const { return CompareTo(other) < 0; }

private:
    std::unique_ptr<GameEngine::Infrastracture::Types::SaveableValue<bool>> _isOpened;
};

}  // namespace Game::Data
