// Rigid bodies, colliders, trigger volumes, physics layers and the world that steps them.
//
// A Rigidbody makes its object's hierarchy one moving body; every Collider below it (down to the next
// Rigidbody) is part of that body. A Collider with no Rigidbody above it is static; a static collider
// that a transform moves (a tweened obstacle part) is moved as a kinematic collider from then on.
//
// Events are collected during PhysicsWorld::Step, de-duplicated per pair of colliders and delivered
// after it, in this order: exits, then enters and contact begins, then stays. A behaviour receives the
// events of the colliders on its own object and, for a body, of every collider of that body.
// Everything here is main-thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderEntry;
struct BodyEntry;
}  // namespace physics_detail

inline constexpr int LayerCount = 32;
inline constexpr uint32_t AllLayers = 0xFFFFFFFFu;
/// The mask bit of one layer; 0 for a layer outside 0…31.
inline constexpr uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < LayerCount ? 1u << layer : 0u;
}

/// Names of the 32 layers and which pairs of layers collide (symmetric).
class CollisionMatrix {
public:
    /// Every layer collides with every layer; no layer has a name.
    CollisionMatrix();

    /// False when either layer is outside 0…31.
    bool Collides(int a, int b) const;
    /// Sets the rule for the pair in both directions; out-of-range layers are logged and ignored.
    void SetCollides(int a, int b, bool collide);
    /// Bit i is set when `layer` collides with layer i; 0 for a layer outside 0…31.
    uint32_t Mask(int layer) const;

    /// Empty for unnamed layers and layers outside 0…31.
    const std::string& Name(int layer) const;
    void SetName(int layer, std::string name);
    /// The layer with this name, or -1.
    int LayerOf(std::string_view name) const;

    bool operator==(const CollisionMatrix&) const = default;

private:
    std::array<uint32_t, LayerCount> masks_;
    std::array<std::string, LayerCount> names_;
};

/// The project's physics settings (assets/ProjectSettings/physics.json).
struct PhysicsSettings {
    CollisionMatrix layers;
    Vector3 gravity{0, -9.81f, 0};  ///< m/s²

    /// Reads the settings file: {"gravity": [x, y, z], "layers": [{"index": 8, "name": "Rivals",
    /// "collidesWith": ["Default", 9]}, …]}. Two layers collide when either one's list names the other;
    /// a layer with a list collides with nothing else; two layers without lists collide. A missing or
    /// malformed file, or a bad entry, is logged with the file name and what is wrong; whatever could
    /// not be read keeps its default (every layer collides).
    static PhysicsSettings Load(const std::filesystem::path& file);
    /// Same, from the file's text; `source` names it in messages.
    static PhysicsSettings Parse(std::string_view json, std::string_view source);
};

/// An axis-aligned box in world space, metres.
struct Bounds {
    Vector3 min, max;

    Vector3 Center() const { return (min + max) * 0.5f; }
    Vector3 Size() const { return max - min; }
    Vector3 Extents() const { return (max - min) * 0.5f; }
    bool Contains(Vector3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

/// One point of a solid contact.
struct ContactPoint {
    Vector3 point;     ///< world position, midway between the two surfaces
    Vector3 normal;    ///< unit world direction from the other side toward the receiving side
    float separation;  ///< metres; negative when the shapes overlap
};

/// A solid contact as the receiving side sees it. Transient: valid only during the OnContact /
/// OnContactStay call that receives it; copy what must be kept.
struct Contact {
    Collider* thisCollider = nullptr;   ///< the receiving side's collider
    Collider* otherCollider = nullptr;  ///< the collider touched
    Rigidbody* otherBody = nullptr;     ///< the touched collider's body; nullptr when it is static
    Vector3 relativeVelocity;           ///< the other body's velocity minus this body's, m/s
    std::span<const ContactPoint> points;

    /// The other body's object, or the other collider's object when it has no body.
    SceneObject& OtherObject() const;
};

/// Base of every collider. Fields are read when the collider joins the world (it becomes effective)
/// and compared every physics step afterwards, so changing them later takes effect at the next step.
/// A trigger or a static collider collides as its own object's layer; the solid colliders of a body
/// form one shape that collides as the layer of the body's object.
class Collider : public Component {
public:
    /// Offset of the shape in the object's local space (scaled with the object), metres.
    Vector3 center{};
    /// A trigger reports zone enter/stay/exit and never pushes; a solid collider reports contacts.
    bool isTrigger = false;

    /// The body this collider belongs to (the nearest effective Rigidbody on this object or above);
    /// nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;
    /// True while the collider takes part in the physics world.
    bool InWorld() const;
    /// The shape's centre in world space, from the current transforms.
    Vector3 WorldCenter() const;
    /// The world-space box around the shape, from the current transforms.
    Bounds WorldBounds() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnRemoved() override;
    void OnDestroyRequested() override;

    /// World-space bounds of the shape placed at `position`/`rotation` (already including `center`)
    /// with the object's world `scale`.
    virtual Bounds ShapeBounds(Vector3 position, Quaternion rotation, Vector3 scale) const = 0;

private:
    friend class PhysicsWorldAccess;
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderEntry* entry_ = nullptr;
};

/// A box of `size` metres (full edge lengths in local space).
class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};

protected:
    Bounds ShapeBounds(Vector3 position, Quaternion rotation, Vector3 scale) const override;
};

/// A sphere; the radius scales with the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

protected:
    Bounds ShapeBounds(Vector3 position, Quaternion rotation, Vector3 scale) const override;
};

/// A capsule along a local axis: `height` is the full length including both caps (at least 2 × radius).
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  ///< 0 = X, 1 = Y, 2 = Z

protected:
    Bounds ShapeBounds(Vector3 position, Quaternion rotation, Vector3 scale) const override;
};

/// A static triangle mesh (road surfaces, walls) in the object's local space. Only static and
/// kinematic use: a mesh under a dynamic body is left out of it (logged). Triangles are index triples;
/// both faces collide.
class MeshCollider : public Collider {
public:
    std::vector<Vector3> vertices;
    std::vector<int> triangles;

    /// Replaces the mesh; takes effect at the next physics step. Assigning the fields directly before
    /// the collider joins the world works too; afterwards use this so the change is seen.
    void SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles);
    /// Grows by one on every SetMesh.
    uint64_t MeshVersion() const { return meshVersion_; }

protected:
    Bounds ShapeBounds(Vector3 position, Quaternion rotation, Vector3 scale) const override;

private:
    uint64_t meshVersion_ = 0;
};

/// Makes the object's hierarchy one rigid body. A dynamic body is moved by the physics world, which
/// writes its pose back into the transform after every step; a kinematic body follows its transform
/// (tweens, code) and pushes dynamic bodies out of its way. Moving a dynamic body's transform from code
/// teleports it at the next step.
class Rigidbody : public Component {
public:
    float mass = 1.0f;          ///< kg; values ≤ 0 are treated as 1 kg (logged)
    float drag = 0.0f;          ///< linear damping, 1/s
    float angularDrag = 0.05f;  ///< angular damping, 1/s
    bool useGravity = true;
    bool isKinematic = false;
    Vector3 centerOfMass{};  ///< offset of the centre of mass in the object's local space, metres

    /// World linear velocity, m/s.
    Vector3 Velocity() const;
    void SetVelocity(Vector3 velocity);
    /// World angular velocity, radians per second about each axis.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 velocity);
    /// A force in newtons applied at the centre of mass during the next physics step (call it from
    /// OnPhysicsStep). Ignored for kinematic bodies.
    void AddForce(Vector3 force);
    /// An instantaneous change of momentum, N·s, at the centre of mass.
    void AddImpulse(Vector3 impulse);
    /// Wakes a sleeping body; bodies also wake when touched, pushed or given a velocity.
    void WakeUp();
    bool IsSleeping() const;
    /// True while the body takes part in the physics world.
    bool InWorld() const;

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnRemoved() override;

private:
    friend class PhysicsWorldAccess;
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyEntry* entry_ = nullptr;
    // Kept while the body is out of the world (not yet joined or disabled), applied when it joins.
    Vector3 velocity_{};
    Vector3 angularVelocity_{};
};

/// What a raycast hit.
struct RaycastHit {
    Vector3 point;       ///< world position of the hit
    Vector3 normal;      ///< surface normal at the hit, unit length
    float distance = 0;  ///< metres from the ray's origin
    Collider* collider = nullptr;
    Rigidbody* body = nullptr;  ///< the collider's body; nullptr for a static collider
};

enum class QueryTriggers { Ignore, Collide };

/// Counters for profiling; times are wall-clock seconds summed over every step so far.
struct PhysicsStats {
    uint64_t steps = 0;
    double stepSeconds = 0;    ///< whole PhysicsWorld::Step: sync, vehicles, Bullet, write-back, events
    double solverSeconds = 0;  ///< the library's own work alone: wheel rays and suspension, collision, solver
    uint64_t eventsDelivered = 0;
};

/// The physics world of one scene. The engine creates it from the project settings and attaches it to
/// its scene; tests create one next to a bare Scene and call Attach themselves.
class PhysicsWorld {
public:
    explicit PhysicsWorld(PhysicsSettings settings = {});
    /// Reads the settings file (see PhysicsSettings::Load).
    explicit PhysicsWorld(const std::filesystem::path& settingsFile);
    /// Detaches from the scene; components still in the world are dropped from it (they stay
    /// attached to their objects and rejoin a world attached later).
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Makes this the world of `scene`: components that become effective from now on join it, and
    /// those already effective join now. A scene has one world; attaching to another scene detaches first.
    void Attach(Scene& scene);
    /// Leaves the scene; every component leaves the world (exits are delivered to no one).
    void Detach();
    Scene* AttachedScene() const { return scene_; }

    /// One fixed step of `dt` seconds: transforms moved since the last step are applied to kinematic
    /// and static colliders (dynamic bodies whose transform was set from code are teleported), vehicle
    /// input is applied, the library steps once, dynamic poses are written back to transforms, then
    /// the step's events are delivered (exits, enters/begins, stays). Called by the engine after every
    /// behaviour's OnPhysicsStep; not re-entrant (a call from an event hook is refused and logged).
    void Step(float dt);

    /// Switches collisions between two layers off (ignore = true) or on again. Takes effect at the next
    /// step, also for pairs already touching or overlapping, for solid contacts, triggers, vehicle
    /// wheel rays and queries made with CollisionMask().
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    const CollisionMatrix& Layers() const;
    /// The layers `layer` collides with under the current rule, as a mask for Raycast.
    uint32_t CollisionMask(int layer) const;

    /// The closest hit along `direction` (need not be unit length) within `maxDistance` metres among
    /// colliders whose layer is in `layerMask`. Triggers are hit only with QueryTriggers::Collide.
    /// Colliders that joined since the last step are included.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = AllLayers, QueryTriggers triggers = QueryTriggers::Ignore);

    Vector3 Gravity() const;
    void SetGravity(Vector3 gravity);

    const PhysicsStats& Stats() const;

    struct Impl;

private:
    friend class PhysicsWorldAccess;
    std::unique_ptr<Impl> impl_;
    Scene* scene_ = nullptr;
};

/// Conveniences on the world that `scene` has attached (Scene::Physics()). Without a world they log an
/// error and do nothing (queries report no hit).
class Physics {
public:
    static void IgnoreLayerCollision(const Scene& scene, int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(const Scene& scene, int a, int b);
    static bool Raycast(const Scene& scene, Vector3 origin, Vector3 direction, float maxDistance,
                        RaycastHit& hit, uint32_t layerMask = AllLayers,
                        QueryTriggers triggers = QueryTriggers::Ignore);
    /// The layer with this name in the world's settings, or -1.
    static int NameToLayer(const Scene& scene, std::string_view name);
    /// The world `scene` has attached; nullptr when none.
    static PhysicsWorld* World(const Scene& scene) { return scene.Physics(); }
};

}  // namespace platform
