#include "Managers/MoneyManager.h"

#include <algorithm>
#include <limits>

namespace Managers {

void MoneyManager::AddMoney(int32_t value) {
    SetBalance(static_cast<int64_t>(playerData.money.Get()) + value);
}

void MoneyManager::RemoveMoney(int32_t value) {
    SetBalance(static_cast<int64_t>(playerData.money.Get()) - value);
}

void MoneyManager::SetBalance(int64_t balance) {
    // The sum is taken in 64 bits and saturated, so a huge reward cannot wrap the balance to negative
    // before the clamp filter sees it.
    const int64_t saturated = std::clamp<int64_t>(balance, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max());
    playerData.money.Set(static_cast<int32_t>(saturated));
    playerData.money.Save();
}

}  // namespace Managers
