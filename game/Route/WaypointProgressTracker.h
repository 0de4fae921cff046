// Keeps a car's progress along its circuit and moves the target its AI driver steers toward.
#pragma once

#include "Route/WaypointCircuit.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace Route {

/// How the target moves: smoothly ahead of the car along the route, or from waypoint to waypoint.
enum class ProgressStyle { SmoothAlongRoute = 0, PointToPoint = 1 };

/// One per car. Every rendered frame (while `circuit` is set) it advances `progressDistance` to
/// follow the car and places `target` ahead of it along the route, further ahead the faster the car
/// goes. Distances are metres of route; the speed estimate is metres per second. Main thread only.
class WaypointProgressTracker : public platform::Behaviour {
public:
    /// The route followed; set by the car's circuit chooser. Empty: the update does nothing.
    platform::Handle<WaypointCircuit> circuit;

    float lookAheadForTargetOffset = 5;     ///< fixed look-ahead of the target, metres of route
    float lookAheadForTargetFactor = 0.1f;  ///< extra target look-ahead per m/s of estimated speed
    float lookAheadForSpeedOffset = 10;     ///< fixed look-ahead of the heading sample, metres
    float lookAheadForSpeedFactor = 0.2f;   ///< extra heading look-ahead per m/s of estimated speed
    ProgressStyle progressStyle = ProgressStyle::SmoothAlongRoute;
    float pointToPointThreshold = 4;  ///< PointToPoint: distance at which the target moves on

    /// The object the car's AI driver steers toward. Created at the first frame when content gives none.
    platform::Handle<platform::SceneObject> target;
    /// Metres travelled along the route, not wrapped: it keeps growing past the loop length. Never
    /// lowered by the update.
    float progressDistance = 0;

    /// The route sample at `progressDistance`, written by each update.
    RoutePoint progressPoint() const { return progressPoint_; }

    /// If `target` is absent, creates a scene-root object "<car> Waypoint Target" for it; then Reset().
    void OnFirstFrame() override;
    /// The update of every frame, with the engine's frame time.
    void OnFrame() override;

    /// Progress back to 0 (and, in PointToPoint style, the target onto waypoint 0). The speed
    /// estimate stays; the next speed is measured from where the car stands now, so a car just put
    /// back at its start does not read the jump as speed.
    void Reset();
    /// Sets the progress to `distance` (a checkpoint's saved progress) and measures the next speed
    /// from where the car stands now.
    void SetTargetPosition(float distance);
    /// One update of `deltaTime` seconds (what OnFrame runs).
    void UpdateProgress(float deltaTime);

    /// The smoothed speed estimate, m/s (SmoothAlongRoute only).
    float Speed() const { return speed; }
    /// PointToPoint: index of the waypoint the target stands on.
    int ProgressNum() const { return progressNum; }

private:
    RoutePoint progressPoint_{};
    int progressNum = 0;
    platform::Vector3 lastPosition{};
    float speed = 0;
};

}  // namespace Route
