// Persistent values on a real key-value store in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "GameEngine/Infrastracture/Storages/PrefsStorage.h"
#include "GameEngine/Infrastracture/Types/SaveableValue.h"
#include "platform/prefs_store.h"
#include "run_process.h"

namespace storage_test {

using namespace GameEngine::Infrastracture::Types;
using GameEngine::Infrastracture::Storages::PrefsStorage;

// A store in a folder of its own that can be closed and opened again, as across a restart of the game.
class PersistentValue : public ::testing::Test {
protected:
    PersistentValue() { Restart(); }

    void Restart() {
        store.reset();
        store = std::make_unique<platform::KeyValueStore>(folder.Path());
    }
    template <class T>
    std::unique_ptr<PrefsStorage<T>> Storage() {
        return std::make_unique<PrefsStorage<T>>(store.get());
    }

    testsupport::TempDir folder;
    std::unique_ptr<platform::KeyValueStore> store;
};

}  // namespace storage_test
