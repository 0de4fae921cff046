#pragma once

#include <memory>
#include <vector>

#include "Game/Data/ShopElementData.h"
#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "Managers/GarageData.h"
#include "Managers/GaragePlayerData.h"

namespace Managers {

/// The car catalogue, which cars the player owns and which one is driven.
class GarageManager final : public GameEngine::Infrastracture::Singletons::Singleton {
public:
    /// Resource folder of the car data assets.
    static constexpr const char* ShopDataPath = "Data/ShopData";

    GaragePlayerData playerData;
    GarageData data;

    /// Fills the catalogue from "Data/ShopData", in the order the resource store returns the assets, and
    /// creates each car's IsOpened. Logs an error when the folder holds no car. A car whose id an earlier
    /// one already has is left out and a negative price reads as 0, each with a warning naming the files.
    void LoadData();
    /// Makes `id` the current car (listeners told) and saves it.
    void SetCar(int id);
    /// Unlocks one car the player does not own, chosen uniformly at random, saves its flag and returns
    /// its id. With every car owned nothing changes: a warning is logged and −1 returned.
    int UnlockRandomClosedCar();
    /// The first catalogue entry with this id; nullptr (and an error line) when there is none.
    Game::Data::ShopElementData* GetShopDataById(int id) const;

    /// The catalogue, for the shop window. Entries live for the whole run.
    const std::vector<std::shared_ptr<Game::Data::ShopElementData>>& ShopData() const { return _shopData; }

protected:
    /// LoadData(); a stored current car that names no catalogue entry (a damaged save) is logged and
    /// replaced by car 0, so the player's car always has a model.
    void OnSystemReady() override;

private:
    /// Whether `entry` may join the catalogue (its id is new); clamps its price to 0 and above.
    bool Admit(const std::shared_ptr<Game::Data::ShopElementData>& entry) const;

    std::vector<std::shared_ptr<Game::Data::ShopElementData>> _shopData;
};

}  // namespace Managers
