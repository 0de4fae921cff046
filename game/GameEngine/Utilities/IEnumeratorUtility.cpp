/*
 * Hands the wait to a platform task that takes over the callback, so nothing is kept here between
 * calls.
 */
#include "GameEngine/Utilities/IEnumeratorUtility.h"

namespace GameEngine::Utilities {

std::shared_ptr<platform::ITask> IEnumeratorUtility::WaitSeconds(float seconds,
                                                                 std::function<void()> callback) {
    return std::make_shared<platform::WaitSecondsTask>(seconds, std::move(callback));
}

}  // namespace GameEngine::Utilities
