#pragma once

#include "platform/tasks.h"

class TaskCollectionExtensions final {
public:
    TaskCollectionExtensions() = delete;

    /// Appends a wait of `seconds` of scaled game time (IEnumeratorUtility::WaitSeconds without a
    /// callback) and returns the very collection passed, for chaining.
    static platform::TaskCollection& Add(platform::TaskCollection& taskCollection, float seconds);
};
