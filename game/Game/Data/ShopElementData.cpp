/*
 * Creates a car's saved unlocked flag when it is first needed and orders cars by id.
 */
#include "Game/Data/ShopElementData.h"

#include <fmt/format.h>

namespace Game::Data {

GameEngine::Infrastracture::Types::SaveableValue<bool>& ShopElementData::IsOpened() {
    if (!_isOpened)
        OnEnabled();
    return *_isOpened;
}

void ShopElementData::OnEnabled() {
    if (_isOpened)
        return;
    // The id sets both key and default: 3 gives "IsShopElementOpened3" and false, 0 gives true.
    _isOpened = std::make_unique<GameEngine::Infrastracture::Types::SaveableValue<bool>>(
        fmt::format(fmt::runtime(IsOpenedKeyFormat), id), id == 0);
}

int ShopElementData::CompareTo(const ShopElementData& other) const {
    if (id < other.id)
        return -1;
    if (id > other.id)
        return 1;
    return 0;
}

}  // namespace Game::Data
