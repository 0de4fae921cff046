#pragma once

namespace GameEngine::Utilities {

/// Base of the editable parameter records that user-interface elements expose; their values are set on
/// the element's template.
class BaseParams {
public:
    virtual ~BaseParams() = default;
};

}  // namespace GameEngine::Utilities
