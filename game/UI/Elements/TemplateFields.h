// Template fields a HUD element reads: unset ones are reported once and skipped, never dereferenced.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"

namespace UI::Elements {

/// Reads an element's template references. A reference the template leaves unset (or whose object is
/// gone) reads as nullptr and writes one error naming the element and the field, the first time only,
/// so a broken template costs one line in the log rather than one per frame or per value change.
class TemplateFields {
public:
    /// `owner`: the element's class name, for the messages.
    explicit TemplateFields(std::string_view owner) : _owner(owner) {}

    template <class T>
    T* Get(const platform::Handle<T>& field, std::string_view name) {
        return Checked(field.Get(), name);
    }
    template <class T>
    T* Get(T* field, std::string_view name) {
        return Checked(field, name);
    }
    /// Entry `index` of a list field (`name`[index] in the message).
    template <class T>
    T* Get(const std::vector<platform::Handle<T>>& list, size_t index, std::string_view name) {
        T* value = list[index].Get();
        if (!value)
            Report(std::string(name) + "[" + std::to_string(index) + "]");
        return value;
    }

private:
    template <class T>
    T* Checked(T* value, std::string_view name) {
        if (!value)
            Report(std::string(name));
        return value;
    }
    /// Logs "[<owner>] <name> is not set in the template; it is skipped" unless it did already.
    void Report(std::string name);

    std::string_view _owner;
    std::vector<std::string> _reported;
};

}  // namespace UI::Elements
