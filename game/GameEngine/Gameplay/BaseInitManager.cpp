/*
 * Runs the singletons' life cycle from one scene behaviour: creation, waking, forwarded engine
 * events and teardown. The static _isInited turns away a later instance, while _completedRegistry
 * marks the instance that did the work, so the event handlers and the static reset act for that
 * one alone.
 */
#include "GameEngine/Gameplay/BaseInitManager.h"

#include "GameEngine/Infrastracture/Interfaces/IApplicationPause.h"
#include "GameEngine/Infrastracture/Interfaces/IAwake.h"
#include "GameEngine/Infrastracture/Interfaces/IFixedUpdate.h"
#include "GameEngine/Infrastracture/Interfaces/IQuit.h"
#include "GameEngine/Infrastracture/Interfaces/IUpdate.h"
#include "Invoker.h"
#include "platform/log.h"

namespace GameEngine::Gameplay {

using Infrastracture::Singletons::Singleton;
using Infrastracture::Singletons::SingletonManager;
namespace Interfaces = Infrastracture::Interfaces;

Infrastracture::Types::Event<> BaseInitManager::onSingletonsInited;

void BaseInitManager::ResetStaticState() {
    Invoker::Release();
    SingletonManager::Clear();
    onSingletonsInited.Clear();
    _isInited = false;
}

BaseInitManager::~BaseInitManager() {
    if (_completedRegistry)
        Invoker::Release();  // first, so that no tick queues work for singletons that are about to go
    while (!_owned.empty()) _owned.pop_back();  // reverse creation order; each leaves the registry
    // The registry is cleared only after the loop, because each singleton still takes itself out
    // of it while being destroyed.
    if (_completedRegistry)
        ResetStaticState();
}

void BaseInitManager::InitSingletons() {
    // Set before the callbacks run, so whatever they call already sees IsInited() as true.
    _isInited = true;
    onSingletonsInited.Invoke();
}

void BaseInitManager::OnCreated() {
    if (_isInited) {
        platform::log::Warning(
            "[BaseInitManager::OnCreated] the registry is already complete; '{0}' creates nothing",
            Object().Name());
        return;
    }
    // Set before anything is created, so that the destructor still releases the timers and resets
    // the static state if creation throws.
    _completedRegistry = true;
    // Before the first singleton is made: constructors already load persistent values from its store.
    SingletonManager::SetScene(&GetScene());
    InitSingletons();
    for (Interfaces::IAwake* s : SingletonManager::GetSingletons<Interfaces::IAwake>()) s->Awake();
}

void BaseInitManager::OnFrame() {
    if (!_completedRegistry)
        return;
    // The local pointer keeps this list alive through the loop even if the stored one is replaced
    // meanwhile.
    auto list = _updates.Current();
    for (Interfaces::IUpdate* s : *list) s->Update();
}

void BaseInitManager::OnPhysicsStep() {
    if (!_completedRegistry)
        return;
    auto list = _fixedUpdates.Current();
    for (Interfaces::IFixedUpdate* s : *list) s->FixedUpdate();
}

void BaseInitManager::OnPause(bool pauseStatus) {
    if (!_completedRegistry)
        return;
    // Pause and quit ask the registry at each event; only the frame and physics passes keep a
    // cached list.
    for (Interfaces::IApplicationPause* s : SingletonManager::GetSingletons<Interfaces::IApplicationPause>())
        s->OnApplicationPause(pauseStatus);
}

void BaseInitManager::OnQuit() {
    if (!_completedRegistry)
        return;
    for (Interfaces::IQuit* s : SingletonManager::GetSingletons<Interfaces::IQuit>()) s->OnApplicationQuit();
}

}  // namespace GameEngine::Gameplay
