#pragma once

#include <stdexcept>

#include "GameEngine/Infrastracture/BehaviourExtended.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Utilities/TypeName.h"
#include "platform/handle.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace GameEngine::Infrastracture::Singletons {

/// A scene behaviour of which one instance per type is found or made on demand. T is the concrete class
/// (`class CameraController : public SceneSingleton<CameraController>`).
template <class T>
class SceneSingleton : public BehaviourExtended {
public:
    /// The cached instance if it is still alive; otherwise the first active T in the scene (with the
    /// error "Find more than one monosingleton with type " + short name when there are several);
    /// otherwise a new object named after T carrying a new T. Never absent.
    static T& GetInstance(platform::Scene& scene) {
        T* cached = _instance.Get();
        if (!cached || cached->Object().IsDestroyRequested() || &cached->GetScene() != &scene) {
            _instance.Reset();
            auto found = scene.template FindObjectsOfType<T>();
            if (!found.empty()) {
                _instance = found.front();
                if (found.size() > 1)
                    platform::log::Write(
                        platform::LogLevel::Error,
                        "Find more than one monosingleton with type " + Utilities::ShortTypeName<T>());
            }
        }
        if (!_instance) {
            platform::SceneObject& object = scene.CreateObject(Utilities::ShortTypeName<T>());
            _instance = &object.AddComponent<T>();
        }
        return *_instance.Get();
    }

    /// GetInstance in the registry's scene (SingletonManager::GetScene). Throws std::logic_error when the
    /// registry has none.
    static T& GetInstance() {
        platform::Scene* scene = SingletonManager::GetScene();
        if (!scene)
            throw std::logic_error("[SceneSingleton::GetInstance] no engine is running");
        return GetInstance(*scene);
    }

protected:
    SceneSingleton() = default;

private:
    static inline platform::Handle<T> _instance;
};

}  // namespace GameEngine::Infrastracture::Singletons
