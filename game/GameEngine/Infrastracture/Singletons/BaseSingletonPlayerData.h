#pragma once

namespace GameEngine::Infrastracture::Singletons {

/// Base of a manager's player record: the player's own state, mostly observable or persistent values.
/// Records hold listeners, so they are not copied.
class BaseSingletonPlayerData {
public:
    virtual ~BaseSingletonPlayerData() = default;
    BaseSingletonPlayerData(const BaseSingletonPlayerData&) = delete;
    BaseSingletonPlayerData& operator=(const BaseSingletonPlayerData&) = delete;

protected:
    BaseSingletonPlayerData() = default;
};

}  // namespace GameEngine::Infrastracture::Singletons
