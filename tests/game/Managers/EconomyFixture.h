// Money and the garage on the rules content, with saves in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/prefs_store.h"
#include "rules_fixture.h"

namespace rules_test {

class Economy : public RulesTest {
protected:
    Managers::MoneyManager& Money() { return Manager<Managers::MoneyManager>(); }
    Managers::GarageManager& Garage() { return Manager<Managers::GarageManager>(); }
    int Balance() { return Money().playerData.money.Get(); }
    /// Stops the run and starts a new one on the same saves.
    void Restart() {
        StopEngine();
        GameEngine::Gameplay::BaseInitManager::ResetStaticState();
        Boot(saves.Path());
    }
    /// Writes entries straight into the save file, as an earlier run (or a damaged file) left them.
    void Store(const std::function<void(platform::KeyValueStore&)>& write) {
        platform::KeyValueStore store(saves.Path());
        write(store);
    }

    TempDir saves;
};

}  // namespace rules_test
