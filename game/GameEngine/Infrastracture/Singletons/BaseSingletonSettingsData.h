#pragma once

namespace GameEngine::Infrastracture::Singletons {

/// Base of a manager's settings record: fixed tuning values set in code when the manager creates it.
class BaseSingletonSettingsData {
public:
    virtual ~BaseSingletonSettingsData() = default;

protected:
    BaseSingletonSettingsData() = default;
};

}  // namespace GameEngine::Infrastracture::Singletons
