/*
 * Changes one coordinate of a world position by reading the whole vector, replacing x or y and
 * writing it back.
 */
#include "GameEngine/Extensions/TransformExtensions.h"

namespace GameEngine::Extensions {

void TransformExtensions::SetX(platform::Transform& transform, float newX) {
    platform::Vector3 p = transform.Position();
    p.x = newX;
    transform.SetPosition(p);
}

void TransformExtensions::SetY(platform::Transform& transform, float newY) {
    platform::Vector3 p = transform.Position();
    p.y = newY;
    transform.SetPosition(p);
}

}  // namespace GameEngine::Extensions
