#pragma once

#include <cstdint>

#include "GameEngine/Infrastracture/Singletons/Singleton.h"
#include "Managers/MoneyPlayerData.h"

namespace Managers {

/// The persistent money balance: level rewards add to it, the garage shop spends it.
class MoneyManager final : public GameEngine::Infrastracture::Singletons::Singleton {
public:
    /// The balance; listeners of playerData.money run on every change.
    MoneyPlayerData playerData;

    /// Balance + value (saturating at the 32-bit bounds, then clamped to 0 … 2147483647), then saved.
    void AddMoney(int32_t value);
    /// Balance − value, as AddMoney: a balance that would fall below 0 becomes 0. Then saved.
    void RemoveMoney(int32_t value);

private:
    void SetBalance(int64_t balance);
};

}  // namespace Managers
