// Builds a level's road at creation: the drivable surface, lane markings and the side barriers in bends,
// generated from the route of the level's middle lane.
#pragma once

#include "Route/WaypointCircuit.h"
#include "platform/handle.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace Content {

/// On creation, samples `circuit` every `sampleSpacing` metres and builds, as children of its own
/// object: "Surface" (a slab `roadWidth` wide and `thickness` deep whose top follows the route, with a
/// static mesh collider), "Markings" (edge and lane lines, visual only) and "Barriers" (walls along
/// both kerbs wherever the road bends, with a static mesh collider). Everything is on its object's
/// layer (0 in content). Lengths are metres, angles degrees.
///
/// The circuit must be created first (it caches its waypoints in its own OnCreated), so content lists
/// the waypoints holder before the road. A missing or unusable circuit, or a size outside its range
/// (widths, depths and spacings above 0, the others 0 or more, none above MaxSize), is logged and
/// nothing is built. A loop that would need more than MaxSections cross-sections gets MaxSections,
/// spaced wider, with a warning.
class RoadBuilder : public platform::Behaviour {
public:
    /// Metres: the largest value any of the size fields may have.
    static constexpr float MaxSize = 1000;
    /// Cross-sections of the longest road: 40 km at the usual 2 m, and meshes well inside what the
    /// physics library can walk.
    static constexpr int MaxSections = 20000;

    /// The route the road follows: the middle lane.
    platform::Handle<Route::WaypointCircuit> circuit;
    float roadWidth = 15;
    float thickness = 1.2f;      ///< depth of the slab below the route
    float sampleSpacing = 2;     ///< route metres between cross-sections
    float laneSpacing = 3;       ///< between lane centres; the markings divide the lanes
    float barrierHeight = 1.1f;  ///< above the road surface
    float barrierWidth = 0.6f;
    /// A bend is where the heading turns by more than bendAngle over bendWindow metres of route; barriers
    /// reach bendMargin metres beyond each bend.
    float bendAngle = 3;
    float bendWindow = 20;
    float bendMargin = 15;
    platform::Color roadColor{0.29f, 0.31f, 0.36f};
    platform::Color edgeColor = platform::Color::White();
    platform::Color barrierColor{0.91f, 0.29f, 0.37f};
    platform::Color barrierStripeColor = platform::Color::White();

    void OnCreated() override;

    /// Whether the road has a barrier at route distance `distance` (valid after creation).
    bool HasBarrierAt(float distance) const;
    /// Route metres between cross-sections as built (the spacing fitted to the loop); 0 before creation.
    float BuiltSpacing() const { return builtSpacing_; }

private:
    /// Every size field within its range; logs the first that is not.
    bool SizesAreUsable() const;

    std::vector<bool> barrier_;  // per cross-section
    float builtSpacing_ = 0;
};

}  // namespace Content
