/*
 * Advances a stored progress along the route whenever the car has passed the route sample at that
 * progress, and places the target from the same state. Each update leaves the car's position
 * behind for the next one to measure speed from, so whatever sets the progress from outside must
 * set that position too, as Reset and SetTargetPosition do. Both styles maintain the progress and
 * its sample, but only the smooth style uses the speed and only the other uses the waypoint index.
 */
#include "Route/WaypointProgressTracker.h"

#include <algorithm>

#include "platform/engine.h"

namespace Route {

using platform::Quaternion;
using platform::Vector3;

void WaypointProgressTracker::OnFirstFrame() {
    if (!target)
        target = &GetScene().CreateObject(Object().Name() + " Waypoint Target");
    Reset();
}

void WaypointProgressTracker::OnFrame() {
    // Without a clock the step is 0, which skips the speed measurement but still updates target
    // and progress.
    const platform::Time* time = GetScene().GetTime();
    UpdateProgress(time ? time->DeltaTime() : 0.0f);
}

void WaypointProgressTracker::Reset() {
    progressDistance = 0;
    progressNum = 0;
    lastPosition = GetTransform().Position();
    if (progressStyle != ProgressStyle::PointToPoint || !circuit || !target)
        return;
    const auto& waypoints = circuit->Waypoints();
    if (waypoints.empty() || !waypoints.front())
        return;
    const platform::Transform& first = waypoints.front()->GetTransform();
    target->GetTransform().SetPositionAndRotation(first.Position(), first.Rotation());
}

void WaypointProgressTracker::SetTargetPosition(float distance) {
    progressDistance = distance;
    lastPosition = GetTransform().Position();
}

void WaypointProgressTracker::UpdateProgress(float deltaTime) {
    WaypointCircuit* route = circuit.Get();
    if (!route)
        return;
    const Vector3 pos = GetTransform().Position();

    if (progressStyle == ProgressStyle::SmoothAlongRoute) {
        if (deltaTime > 0) {
            float measured = (lastPosition - pos).Magnitude() / deltaTime;
            // Moves the estimate toward the measurement by a fraction equal to the frame time: at
            // 0.02 s, an estimate of 10 and a measurement of 20 give 10.2. The cap at 1 stops a
            // long frame from overshooting.
            speed = speed + (measured - speed) * std::min(deltaTime, 1.0f);
        }
        if (target) {
            RoutePoint targetPoint = route->GetRoutePoint(progressDistance + lookAheadForTargetOffset +
                                                          lookAheadForTargetFactor * speed);
            RoutePoint speedPoint = route->GetRoutePoint(progressDistance + lookAheadForSpeedOffset +
                                                         lookAheadForSpeedFactor * speed);
            // Position comes from the nearer sample and heading from the farther one; at 20 m/s
            // the default values put them 7 m and 14 m past the progress.
            target->GetTransform().SetPositionAndRotation(targetPoint.position,
                                                          Quaternion::LookRotation(speedPoint.direction));
        }
        progressPoint_ = route->GetRoutePoint(progressDistance);
        Vector3 delta = progressPoint_.position - pos;
        // A negative dot product means the sample lies behind the car in route direction. Half the
        // gap is added, so a 4 m gap moves the progress 2 m and the rest closes over later
        // updates.
        if (Vector3::Dot(delta, progressPoint_.direction) < 0)
            progressDistance += delta.Magnitude() * 0.5f;
    } else {
        const auto& waypoints = route->Waypoints();
        if (target && !waypoints.empty()) {
            // Moves on by at most one waypoint per update and wraps at the end: with 5 waypoints,
            // index 4 is followed by 0.
            if ((target->GetTransform().Position() - pos).Magnitude() < pointToPointThreshold)
                progressNum = (progressNum + 1) % static_cast<int>(waypoints.size());
            // An empty entry leaves the target where it was, so a car still within the threshold
            // steps past that entry on the next update.
            if (platform::SceneObject* waypoint = waypoints[static_cast<size_t>(progressNum)].Get()) {
                const platform::Transform& w = waypoint->GetTransform();
                target->GetTransform().SetPositionAndRotation(w.Position(), w.Rotation());
            }
        }
        progressPoint_ = route->GetRoutePoint(progressDistance);
        Vector3 delta = progressPoint_.position - pos;
        // Here the whole gap is added at once, unlike the smooth style.
        if (Vector3::Dot(delta, progressPoint_.direction) < 0)
            progressDistance += delta.Magnitude();
    }
    lastPosition = pos;
}

}  // namespace Route
