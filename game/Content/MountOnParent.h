// Lets effects and camera aim points ride on an object that another template or tool writes.
#pragma once

#include <string>

#include "platform/scene.h"

namespace Content {

/// At creation, moves its object under the active object named `parentName` (a name or a slash path
/// from a root object), keeping its local position, rotation and scale, so it rides along from then on.
/// The parent is found by name so that the two may live in different templates, or in parts of the
/// scene written by different tools. No such object: logged, and the object stays where it is.
class MountOnParent final : public platform::Behaviour {
public:
    std::string parentName;

    void OnCreated() override;
};

}  // namespace Content
