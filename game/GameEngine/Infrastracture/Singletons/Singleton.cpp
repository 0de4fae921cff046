/*
 * Runs a singleton's init hook and takes it out of the registry at the end of its life.
 * OnSystemReady is either called directly or queued, depending on whether the registry is
 * complete.
 */
#include "GameEngine/Infrastracture/Singletons/Singleton.h"

#include <typeinfo>

#include "GameEngine/Gameplay/BaseInitManager.h"
#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "GameEngine/Utilities/TypeName.h"
#include "platform/log.h"

namespace GameEngine::Infrastracture::Singletons {

Singleton::~Singleton() {
    // Forget stays silent for an object that was never registered or was already removed by
    // Dispose.
    SingletonManager::Forget(*this);
}

void Singleton::UpdateText() {
    if (isInited) {
        platform::log::Info("[Singleton::Init] {0} was already inited", ShortName());
        return;
    }
    if (Gameplay::BaseInitManager::IsInited()) {
        OnSystemReady();
    } else {
        // Held through a handle: a singleton destroyed before the registry completes is skipped.
        platform::Handle<Singleton> self(this);
        Gameplay::BaseInitManager::onSingletonsInited.Add([self] {
            if (Singleton* s = self.Get())
                s->OnSystemReady();
        });
    }
    // Set last, so isInited is still false while a direct OnSystemReady call runs.
    isInited = true;
}

void Singleton::Dispose() {
    isInited = false;
    SingletonManager::Remove(*this);
}

std::string Singleton::ShortName() const {
    // typeid on a polymorphic object yields its most-derived class, except during construction or
    // destruction.
    return Utilities::ShortTypeName(typeid(*this));
}

}  // namespace GameEngine::Infrastracture::Singletons
