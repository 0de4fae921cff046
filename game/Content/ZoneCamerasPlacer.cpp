#include "Content/ZoneCamerasPlacer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "GameEngine/Infrastracture/Singletons/SingletonManager.h"
#include "Managers/LevelManager.h"
#include "Route/WaypointCircuit.h"
#include "VirtualCameraCollider.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace Content {

using GameEngine::Infrastracture::Singletons::SingletonManager;
using platform::Vector3;

namespace {

constexpr const char* ZonesObjectName = "CameraZones";
constexpr int ZonesLayer = 12;

Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

float YawOf(Vector3 direction) {
    return std::atan2(direction.x, direction.z) * platform::Rad2Deg;
}

/// The route's right-hand side at a heading, in the game's left-handed, Y-up world.
Vector3 RightOf(Vector3 direction) {
    return Vector3{direction.z, 0, -direction.x}.Normalized();
}

Route::WaypointCircuit* FirstCircuit(const Level& level) {
    if (!level.waypointsHolder)
        return nullptr;
    return level.waypointsHolder->Object().GetComponent<Route::WaypointCircuit>();
}

}  // namespace

void ZoneCamerasPlacer::OnSystemReady() {
    BehaviourExtended::OnSystemReady();
    _levelManager = SingletonManager::Get<Managers::LevelManager>();
    Managers::LevelManager* levels = _levelManager.Get();
    if (!levels)
        return;
    levels->CurrentLevel.AddListener(this, &ZoneCamerasPlacer::OnLevelChanged);
    OnLevelChanged(levels->CurrentLevel.Get());
}

void ZoneCamerasPlacer::OnDestroyed() {
    if (auto* levels = _levelManager.Get())
        levels->CurrentLevel.RemoveListener(this, &ZoneCamerasPlacer::OnLevelChanged);
    _levelManager.Reset();
    BehaviourExtended::OnDestroyed();
}

void ZoneCamerasPlacer::OnLevelChanged(platform::Handle<Level> newLevel) {
    if (Level* level = newLevel.Get())
        PlaceZones(*level);
}

std::vector<platform::SceneObject*> ZoneCamerasPlacer::PlaceZones(Level& level) {
    std::vector<platform::SceneObject*> zones;
    platform::Transform& levelTransform = level.GetTransform();
    if (levelTransform.Find(ZonesObjectName))
        return zones;
    Route::WaypointCircuit* circuit = FirstCircuit(level);
    if (!circuit || !circuit->IsValid()) {
        platform::log::Error(
            "[ZoneCamerasPlacer] level {0} has no usable waypoint circuit; it gets no zone cameras",
            level.Object().Name());
        return zones;
    }
    platform::SceneObject& holder = GetScene().CreateObject(ZonesObjectName, &levelTransform);
    int index = 0;
    for (const RouteBend& bend : FindBends(*circuit))
        zones.push_back(&BuildZone(*circuit, bend, holder.GetTransform(), index++));
    return zones;
}

std::vector<RouteBend> ZoneCamerasPlacer::FindBends(Route::WaypointCircuit& circuit) const {
    std::vector<RouteBend> bends;
    if (!circuit.IsValid() || circuit.Distances().empty() || !(sampleSpacing > 0))
        return bends;
    const float length = circuit.Distances().back();
    // Capped before it becomes an int, so a fine spacing on a long loop cannot overflow or stall.
    constexpr int MaxSamples = 20000;
    const float wanted = length / sampleSpacing;
    const bool tooMany = !(wanted <= static_cast<float>(MaxSamples));
    if (tooMany)
        platform::log::Warning(
            "[ZoneCamerasPlacer] {0}: the {1} m loop would take {2} heading samples; {3} are taken instead",
            Where("sampleSpacing"), length, wanted, MaxSamples);
    const int samples = std::max(8, tooMany ? MaxSamples : static_cast<int>(wanted));
    const float step = length / static_cast<float>(samples);

    auto yawAt = [&](float d) { return YawOf(circuit.GetRoutePoint(d).direction); };

    // The turn rate at each sample is taken over turnWindow metres of route around it, which smooths out
    // the small wobbles of a spline through waypoints. Runs of samples that turn faster than
    // minTurnRate one way make a bend; a change of direction starts a new one.
    const float window = std::max(turnWindow, step);
    RouteBend current;
    bool inBend = false;
    auto close = [&] {
        if (!inBend)
            return;
        inBend = false;
        const bool clear = current.start >= routeClearance && current.end <= length - routeClearance;
        if (clear && std::fabs(current.turn) >= minBendTurn)
            bends.push_back(current);
    };
    for (int i = 0; i < samples; ++i) {
        const float at = (static_cast<float>(i) + 0.5f) * step;
        const float rate =
            platform::mathf::DeltaAngle(yawAt(at - window * 0.5f), yawAt(at + window * 0.5f)) / window;
        const bool turning = std::fabs(rate) > minTurnRate;
        if (inBend && (!turning || (rate > 0) != (current.turn > 0)))
            close();
        if (!turning)
            continue;
        if (!inBend) {
            inBend = true;
            current = {static_cast<float>(i) * step, static_cast<float>(i) * step, 0};
        }
        current.end = static_cast<float>(i + 1) * step;
        current.turn += rate * step;
    }
    close();

    std::stable_sort(bends.begin(), bends.end(), [](const RouteBend& a, const RouteBend& b) {
        return std::fabs(a.turn) > std::fabs(b.turn);
    });
    if (bends.size() > static_cast<size_t>(std::max(0, maxZones)))
        bends.resize(static_cast<size_t>(std::max(0, maxZones)));
    return bends;
}

platform::SceneObject& ZoneCamerasPlacer::BuildZone(Route::WaypointCircuit& circuit, const RouteBend& bend,
                                                    platform::Transform& parent, int index) {
    const float middle = (bend.start + bend.end) * 0.5f;
    const float half = std::min(bend.end - bend.start, maxZoneLength) * 0.5f;
    const Vector3 first = circuit.GetRoutePosition(middle - half);
    const Vector3 last = circuit.GetRoutePosition(middle + half);
    const Route::RoutePoint apex = circuit.GetRoutePoint(middle);

    // The box lies along the chord of the covered stretch and reaches from the chord out to the bend's
    // outer side, so the whole road of the stretch is inside it.
    Vector3 along = Flat(last - first);
    const float chord = along.Magnitude();
    along = chord > 1 ? along / chord : Flat(apex.direction).Normalized();
    const Vector3 chordCentre = (first + last) * 0.5f;
    const Vector3 sagitta = Flat(apex.position - chordCentre);
    const float bulge = sagitta.Magnitude();

    platform::SceneObject& zone = GetScene().CreateObject("CameraZone" + std::to_string(index), &parent);
    zone.SetActive(false);  // every field first, then the creation hooks and the physics world
    zone.SetLayer(ZonesLayer);
    zone.GetTransform().SetPosition(chordCentre + sagitta * 0.5f +
                                    Vector3{0, apex.position.y - chordCentre.y + zoneHeight * 0.5f - 1, 0});
    zone.GetTransform().SetRotation(platform::Quaternion::LookRotation(along, Vector3::Up()));
    auto& box = zone.AddComponent<platform::BoxCollider>();
    box.isTrigger = true;
    box.size = {bulge + roadWidth + 2 * zoneMargin, zoneHeight, std::max(chord, roadWidth)};

    // The camera stands high on the inside of the bend and turns with the car as it goes round.
    const Vector3 inside =
        bulge > 0.5f ? (sagitta / bulge) * -1.0f : RightOf(apex.direction) * (bend.turn > 0 ? 1.0f : -1.0f);
    platform::SceneObject& shot = GetScene().CreateObject("Camera", &zone.GetTransform());
    shot.GetTransform().SetPosition(apex.position + inside * cameraInset + Vector3{0, cameraHeight, 0});
    shot.GetTransform().LookAt(apex.position);
    auto& camera = shot.AddComponent<platform::VirtualCamera>();
    camera.priority = VirtualCameraCollider::DefaultPriority;
    camera.fieldOfView = cameraFieldOfView;
    camera.rotationDamping = 0.15f;

    auto& collider = zone.AddComponent<VirtualCameraCollider>();
    collider.virtualCamera = &camera;
    zone.SetActive(true);
    return zone;
}

}  // namespace Content
