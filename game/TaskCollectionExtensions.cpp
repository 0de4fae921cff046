/*
 * Wraps the wait as a task and forwards it to the collection's own Add, returning that call's
 * result.
 */
#include "TaskCollectionExtensions.h"

#include "GameEngine/Utilities/IEnumeratorUtility.h"

platform::TaskCollection& TaskCollectionExtensions::Add(platform::TaskCollection& taskCollection,
                                                        float seconds) {
    return taskCollection.Add(GameEngine::Utilities::IEnumeratorUtility::WaitSeconds(seconds));
}
