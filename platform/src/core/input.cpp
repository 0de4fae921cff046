/*
 * Keeps the latest value each named source gave for an axis and answers a query with the strongest
 * of them, so one source going idle does not wipe out another that is still pressed.
 */
#include "platform/input.h"

#include <algorithm>
#include <cmath>

namespace platform {

float Input::GetAxis(std::string_view axis) const {
    // Blocking hides the stored values without changing them.
    if (blocked_)
        return 0.0f;
    auto it = axes_.find(axis);
    if (it == axes_.end())
        return 0.0f;
    // The largest magnitude wins and keeps its sign: 0.4 and -0.9 give -0.9.
    float best = 0.0f;
    for (const auto& [source, value] : it->second)
        if (std::fabs(value) > std::fabs(best))
            best = value;
    return best;
}

void Input::SetAxisSource(std::string_view axis, std::string_view source, float value) {
    auto it = axes_.find(axis);
    if (it == axes_.end())
        it = axes_.emplace(std::string(axis), std::map<std::string, float, std::less<>>{}).first;
    auto& sources = it->second;
    auto s = sources.find(source);
    float v = std::clamp(value, -1.0f, 1.0f);
    if (s == sources.end())
        sources.emplace(std::string(source), v);
    else
        s->second = v;
}

void Input::ReleaseAll() {
    for (auto& [axis, sources] : axes_)
        for (auto& [source, value] : sources) value = 0.0f;
}

}  // namespace platform
