/*
 * Supplies the generator for the list overloads that are given none, and throws when there is no
 * scene or the scene has no generator.
 */
#include "GameEngine/Extensions/IListExtensions.h"

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "platform/scene.h"

namespace GameEngine::Extensions {

platform::Random& IListExtensions::SharedRandom() {
    platform::Scene* scene = Infrastracture::Singletons::SingletonManager::GetScene();
    platform::Random* random = scene ? scene->GetRandom() : nullptr;
    if (!random)
        throw std::logic_error("[IListExtensions::Random] no engine is running");
    return *random;
}

}  // namespace GameEngine::Extensions
