// The physics world's step: the order of its work, the library's one internal step, and its timing.
#include <chrono>

#include "physics/world_internal.h"
#include "platform/log.h"

namespace platform {

using namespace physics_detail;
using namespace world_detail;
using Access = PhysicsWorldAccess;

void PhysicsWorld::Impl::Step(float dt) {
    if (stepping || delivering > 0) {
        log::Error("[PhysicsWorld::Step] called again from inside a step or its events; ignored");
        return;
    }
    if (!(dt > 0) || !std::isfinite(dt)) {
        log::Error("[PhysicsWorld::Step] time step {0} is not a positive number; step skipped", dt);
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    stepping = true;

    Flush();
    SyncBodies();
    SyncColliders();
    if (layerRefreshMask)
        RefreshLayerPairs();
    for (auto& v : vehicles)
        if (v->vehicle)
            ApplyVehicleInput(*this, *v, dt);

    // The library's own work: the wheels (rays, suspension, tyre impulses), then exactly one internal
    // step of dt. The wheels act before the step rather than after it (as a library action would), so
    // the chassis velocity read after the step is the one it moved with; a car at rest reads zero.
    auto solverStart = Clock::now();
    ++wheelPasses;
    for (auto& v : vehicles)
        if (v->vehicle)
            v->vehicle->updateVehicle(dt);
    world.stepSimulation(dt, 0, dt);
    auto solverEnd = Clock::now();

    WriteBack();
    Gather();
    stepping = false;
    Deliver();

    auto end = Clock::now();
    stats.steps++;
    stats.stepSeconds += std::chrono::duration<double>(end - start).count();
    stats.solverSeconds += std::chrono::duration<double>(solverEnd - solverStart).count();
}

}  // namespace platform
