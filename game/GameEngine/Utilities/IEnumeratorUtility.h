#pragma once

#include <functional>
#include <memory>

#include "platform/tasks.h"

namespace GameEngine::Utilities {

class IEnumeratorUtility final {
public:
    IEnumeratorUtility() = delete;

    /// A two-step task for the task scheduler: the first step starts a wait of `seconds` of scaled game
    /// time, the first step at or after its end calls `callback` (if set) and ends the task. It cannot be
    /// reset, so the callback runs at most once.
    static std::shared_ptr<platform::ITask> WaitSeconds(float seconds, std::function<void()> callback = {});
};

}  // namespace GameEngine::Utilities
