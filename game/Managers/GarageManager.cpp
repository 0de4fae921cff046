/*
 * Keeps the shop's car catalogue along with the player's chosen car and unlocks. Loading filters
 * the resource entries into one list, which the lookup and the random unlock then search, so it
 * has to be filled first. Once loaded, the stored car id is checked against that list and replaced
 * if it matches nothing. A change of the current car or an unlock is saved right away.
 */
#include "Managers/GarageManager.h"

#include "GameEngine/Extensions/IListExtensions.h"
#include "GameEngine/Utilities/Utils.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace Managers {

using Game::Data::ShopElementData;

void GarageManager::OnSystemReady() {
    LoadData();
    if (_shopData.empty())
        return;
    const int current = playerData.currentCarId.Get();
    // A plain search, because GetShopDataById would log an error for a miss that is handled here.
    for (const auto& entry : _shopData)
        if (entry->id == current)
            return;
    // Car 0 is preferred, else the first loaded one: with ids 3 and 5 and a stored 9, car 3 is
    // chosen.
    const int fallback = GetShopDataById(0) ? 0 : _shopData.front()->id;
    platform::log::Warning(
        "[GarageManager::OnSystemReady] stored car id {0} is not in the catalogue; using car {1}", current,
        fallback);
    SetCar(fallback);
}

void GarageManager::LoadData() {
    _shopData.clear();
    for (auto& entry : GameEngine::Utilities::Utils::LoadResourcesByType<ShopElementData>(ShopDataPath)) {
        if (!entry || !Admit(entry))
            continue;
        entry->OnEnabled();
        _shopData.push_back(std::move(entry));
    }
    if (_shopData.empty())
        platform::log::Error("[GarageManager::LoadData] no car data under \"{0}\"", ShopDataPath);
}

// The first loaded entry keeps a contested id. The method is const for the manager only: it may
// still change the entry's price.
bool GarageManager::Admit(const std::shared_ptr<ShopElementData>& entry) const {
    using GameEngine::Utilities::Utils;
    // Two cars with one id would share one unlock key and hide each other from GetShopDataById.
    for (const auto& kept : _shopData)
        if (kept->id == entry->id) {
            platform::log::Warning(
                "[GarageManager::LoadData] {0}: /id: car id {1} is already the id of {2}; this car is left "
                "out",
                Utils::ResourceFileOf(entry), entry->id, Utils::ResourceFileOf(kept));
            return false;
        }
    if (entry->price < 0) {
        platform::log::Warning("[GarageManager::LoadData] {0}: /price: price {1} is negative; using 0",
                               Utils::ResourceFileOf(entry), entry->price);
        entry->price = 0;
    }
    return true;
}

void GarageManager::SetCar(int id) {
    playerData.currentCarId.Set(id);
    playerData.currentCarId.Save();
}

int GarageManager::UnlockRandomClosedCar() {
    std::vector<ShopElementData*> closed;
    for (const auto& entry : _shopData)
        if (!entry->IsOpened().Get())
            closed.push_back(entry.get());
    if (closed.empty()) {
        platform::log::Warning("[GarageManager::UnlockRandomClosedCar] every car is already open");
        return -1;
    }
    ShopElementData& car = *GameEngine::Extensions::IListExtensions::Random(closed);
    car.IsOpened().Set(true);
    car.IsOpened().Save();
    return car.id;
}

// The catalogue keeps ownership and LoadData clears it, so do not hold the pointer across a
// reload.
ShopElementData* GarageManager::GetShopDataById(int id) const {
    for (const auto& entry : _shopData)
        if (entry->id == id)
            return entry.get();
    platform::log::Error("[GarageManager::GetShopDataById] no car with id {0}", id);
    return nullptr;
}

}  // namespace Managers
