// Named-axis input: what the game reads ("Jump", "Horizontal"), fed by devices and by the autoplay driver.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace platform {

/// Axes are named floats in -1…1. Several sources (mouse, touch, keyboard, gamepad, the autoplay driver)
/// feed an axis; its value is the source value with the largest magnitude. Main thread only.
class Input {
public:
    /// The axis value, 0 for an axis nobody has fed and for every axis while blocked.
    float GetAxis(std::string_view axis) const;
    /// Sets what `source` contributes to `axis` until changed; the value is clamped to -1…1.
    void SetAxisSource(std::string_view axis, std::string_view source, float value);
    /// Drops every source's contribution (focus lost: nothing stays held).
    void ReleaseAll();

    /// While blocked (a full-screen ad over the game) every axis reads 0; sources keep what they feed, so
    /// a key still held when the block ends drives again. Not counted: the last call decides.
    void SetAxesBlocked(bool blocked) { blocked_ = blocked; }
    bool AxesBlocked() const { return blocked_; }

private:
    bool blocked_ = false;
    std::map<std::string, std::map<std::string, float, std::less<>>, std::less<>> axes_;
};

}  // namespace platform
