#pragma once

#include <stdexcept>
#include <vector>

#include "platform/engine.h"

namespace GameEngine::Extensions {

class IListExtensions final {
public:
    IListExtensions() = delete;

    /// The element at an index drawn uniformly from 0 … count − 1 with `random`. An empty list throws
    /// std::out_of_range.
    template <class T>
    static const T& Random(const std::vector<T>& list, platform::Random& random) {
        if (list.empty())
            throw std::out_of_range("[IListExtensions::Random] the list is empty");
        return list[static_cast<size_t>(random.Range(0, static_cast<int>(list.size())))];
    }
    template <class T>
    static T& Random(std::vector<T>& list, platform::Random& random) {
        return const_cast<T&>(Random(static_cast<const std::vector<T>&>(list), random));
    }

    /// As above with the shared random generator of the registry's scene (SingletonManager::GetScene;
    /// std::logic_error without one).
    template <class T>
    static auto& Random(std::vector<T>& list) {
        return Random(list, SharedRandom());
    }
    template <class T>
    static const T& Random(const std::vector<T>& list) {
        return Random(list, SharedRandom());
    }

private:
    static platform::Random& SharedRandom();
};

}  // namespace GameEngine::Extensions
