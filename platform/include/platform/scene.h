// Scene objects, transforms, components and behaviours: the tree every game object lives in.
//
// Ownership: the Scene owns every SceneObject; a SceneObject owns its components. Destruction is
// requested (Scene::Destroy) and carried out at the end of the frame, children included, so code later
// in the same frame still sees the object. Hold anything kept across frames through a Handle.
// Everything here is main-thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

namespace platform {

class Scene;
class SceneObject;
class Component;
class Behaviour;
class Collider;
class Engine;
class PhysicsWorld;
class Time;
class Random;
class Input;
class TimerService;
class TaskScheduler;
class ResourceStore;
class KeyValueStore;
class TweenManager;
class Renderer;
class Window;
class AdService;
class AnalyticsService;
struct Contact;

/// Position, rotation and scale of a SceneObject relative to its parent, and its place among its
/// parent's children. Every SceneObject has exactly one; it lives and dies with it.
class Transform {
public:
    SceneObject& Object() const { return *object_; }

    // --- hierarchy -------------------------------------------------------------------------------
    Transform* Parent() const { return parent_; }
    /// Moves this object under `parent` (nullptr = scene root), as its last child (as the last root
    /// object when it becomes one).
    /// keepWorld = false keeps the local position/rotation/scale (so the world pose follows the new
    /// parent); keepWorld = true recomputes the local values so the world pose stays where it is.
    /// Reparenting under one's own descendant is refused (logged, nothing changes).
    void SetParent(Transform* parent, bool keepWorld = false);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    /// The i-th child in sibling order; nullptr when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    /// The place among the parent's children, or among the scene's root objects for a root object.
    int GetSiblingIndex() const;
    /// Moves this object to `index` (clamped) among its siblings: its parent's children, or the scene's
    /// root objects for a root object. The others keep their order.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    /// Finds a descendant by a slash-separated path of names ("Spawns/Player"), active or not.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform& Root();

    // --- local pose ------------------------------------------------------------------------------
    Vector3 LocalPosition() const { return localPosition_; }
    Quaternion LocalRotation() const { return localRotation_; }
    Vector3 LocalScale() const { return localScale_; }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    // --- world pose ------------------------------------------------------------------------------
    // The world pose is cached: a change of a transform's local pose or parent marks it and its
    // descendants stale, and the next read recomputes it from the parent's (itself cached) pose, so
    // reading is a copy when nothing above has moved. The values equal a walk down the chain.
    Vector3 Position() const { return World().position; }
    Quaternion Rotation() const { return World().rotation; }
    /// Product of the scales up the hierarchy (exact without rotated non-uniform parents).
    Vector3 LossyScale() const { return World().scale; }
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    Vector3 TransformPoint(Vector3 local) const {
        const WorldPose& w = World();
        return w.position + w.rotation * Vector3::Scale(w.scale, local);
    }
    /// A zero (or vanishing) world scale on an axis gives 0 on that axis.
    Vector3 InverseTransformPoint(Vector3 world) const {
        const WorldPose& w = World();
        Vector3 v = w.rotation.Inverse() * (world - w.position);
        return {v.x * SafeInverse(w.scale.x), v.y * SafeInverse(w.scale.y), v.z * SafeInverse(w.scale.z)};
    }
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }

    void Translate(Vector3 worldDelta) { SetPosition(Position() + worldDelta); }
    /// Rotates by Euler degrees about the local axes.
    void Rotate(Vector3 eulerDegrees) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }
    /// Turns the forward axis toward `target` (world point).
    void LookAt(Vector3 target, Vector3 up = Vector3::Up());

    /// Grows by one on every change of this transform's local pose or parent. Systems that mirror
    /// poses elsewhere (physics) compare it to skip unchanged objects; it does not see ancestors' moves.
    uint64_t Version() const { return version_; }
    /// Changes whenever Version of this transform or of an ancestor has changed since the last call, so
    /// it covers ancestors' moves; reading it costs a comparison when nothing above has moved.
    uint64_t WorldVersion() const {
        World();
        return worldVersion_;
    }

private:
    friend class SceneObject;
    friend class Scene;
    struct WorldPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale{1, 1, 1};
    };
    explicit Transform(SceneObject* owner) : object_(owner) {}
    void DetachFromParent();
    static float SafeInverse(float v) { return std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v; }
    /// The cached world pose, recomputed first if it is stale.
    const WorldPose& World() const {
        if (worldStale_)
            RefreshWorld();
        return world_;
    }
    void RefreshWorld() const;
    /// Marks this transform and its descendants stale. A stale transform's descendants are all stale
    /// (a refresh refreshes the ancestors first), so the walk stops at one that already is.
    void MarkWorldStale();

    SceneObject* object_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    uint64_t version_ = 0;
    mutable WorldPose world_;
    mutable uint64_t worldVersion_ = 0;  // grows with every refresh of world_
    mutable bool worldStale_ = true;
};

/// Base of everything attached to a SceneObject. Platform components (colliders, bodies, renderers)
/// use the OnEnabled/OnDisabled/OnRemoved hooks to join and leave their systems; game code derives
/// from Behaviour instead.
class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& Object() const { return *object_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    /// A component is effective when it is enabled and its object is active in the hierarchy.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsEffective() const;

    /// The type name templates use, as registered with the engine running its scene; the C++ class name
    /// when it is not registered there or the scene runs on its own.
    std::string TypeName() const;
    const Lifetime& GetLifetime() const { return lifetime_; }
    /// Where content declared this component: "<file>: <JSON path of its entry>" for a component built
    /// from a template ("…/Level1.json: /children/1/components/0"), empty for one added in code.
    const std::string& ContentSite() const;
    /// For messages about the component or one of its fields: the content site with the field's JSON
    /// path ("…/Level1.json: /components/0/enemyCount"), or for a component added in code its object's
    /// name and the field ("'Level1' enemyCount").
    std::string Where(std::string_view field = {}) const;

    template <class T>
    T* GetComponent() const;
    /// This component as a Behaviour, or nullptr: a cheaper test than a dynamic_cast, for the loops
    /// that look at every component.
    Behaviour* AsBehaviour();
    /// A slot where one system (the UI layout) keeps what kind of component this is to it, so that its
    /// walk over every component each frame needs no casts: 0 until that system has looked.
    uint8_t CachedKind() const { return kind_; }
    void CacheKind(uint8_t kind) const { kind_ = kind; }

protected:
    /// Called once the component is attached and its fields are set; before any other hook.
    virtual void OnAttached() {}
    /// Called when the component becomes effective (enabled and active in hierarchy) / stops being so.
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    /// Called once, just before the component is freed (after OnDisabled if it was effective).
    virtual void OnRemoved() {}
    /// Called once when destruction of the component's object (or of one of its parents) is requested,
    /// before Scene::Destroy returns. From then on the object is not drawn or found; a platform
    /// component lets go here of what served only those (a renderer its mesh), so that whatever replaces
    /// the object in the same frame is built where that was, not beside it.
    virtual void OnDestroyRequested() {}

private:
    friend class SceneObject;
    friend class Scene;
    friend struct ComponentSiteAccess;  // the template builder records the site
    friend class Behaviour;
    SceneObject* object_ = nullptr;
    std::shared_ptr<const std::string> site_;  // shared by every copy of one template entry
    Lifetime lifetime_;
    bool enabled_ = true;
    bool effective_ = false;  // last state reported through OnEnabled/OnDisabled
    bool attached_ = false;
    bool behaviour_ = false;  // set by Behaviour's constructor
    mutable uint8_t kind_ = 0;
};

/// A component with the engine's hooks. Hooks run on the main thread only while the behaviour is
/// effective; an exception escaping a hook is caught by the loop, logged with the object and the hook,
/// and the loop goes on with the next call.
class Behaviour : public Component {
public:
    Behaviour() { behaviour_ = true; }
    /// Once, when instantiated (after every field of the copy is set), or when first activated for an
    /// object created inactive.
    virtual void OnCreated() {}
    /// Once, before the behaviour's first OnFrame and OnPhysicsStep, only while effective.
    virtual void OnFirstFrame() {}
    /// Every rendered frame.
    virtual void OnFrame() {}
    /// Every fixed physics step (0.02 s), before the physics world steps.
    virtual void OnPhysicsStep() {}
    /// Trigger volumes: `other` is the collider on the other side. Delivered after the physics step.
    virtual void OnZoneEnter(Collider& other) { (void)other; }
    virtual void OnZoneStay(Collider& other) { (void)other; }
    virtual void OnZoneExit(Collider& other) { (void)other; }
    /// Solid contacts: begin, and every step while touching. Delivered after the physics step.
    virtual void OnContact(const Contact& contact) { (void)contact; }
    virtual void OnContactStay(const Contact& contact) { (void)contact; }
    /// The application is paused (true) or resumed (false); the engine's quit is coming.
    virtual void OnPause(bool paused) { (void)paused; }
    virtual void OnQuit() {}
    /// Once, when the behaviour is destroyed (object or component), at the end of the frame.
    virtual void OnDestroyed() {}

    bool HasStarted() const { return started_; }

private:
    friend class Scene;
    bool created_ = false;
    bool started_ = false;
};

inline Behaviour* Component::AsBehaviour() {
    return behaviour_ ? static_cast<Behaviour*>(this) : nullptr;
}

/// A named node of the scene. Created by Scene::CreateObject or by instantiating a template.
class SceneObject {
public:
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    /// The object's own flag.
    bool ActiveSelf() const { return activeSelf_; }
    /// True when this object and all its parents are active.
    bool ActiveInHierarchy() const;
    /// Changes the own flag; components whose effective state changes get OnEnabled/OnDisabled, and
    /// behaviours of an object created inactive get OnCreated on their first activation.
    void SetActive(bool active);

    /// Physics layer 0…31; values outside are clamped (and logged).
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    /// Tag text set by content (for example a route lane); empty by default.
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene& GetScene() const { return *scene_; }
    const Lifetime& GetLifetime() const { return lifetime_; }
    /// True between Scene::Destroy and the end of the frame.
    bool IsDestroyRequested() const { return destroyRequested_; }

    /// Creates a component of type T on this object. OnCreated runs at once for a behaviour when the
    /// object is active and not being built from a template (then it runs when the copy is complete).
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    /// Adds an already-constructed component (used by template instantiation).
    Component& AddComponentRaw(std::unique_ptr<Component> component, bool finish = true);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        return out;
    }
    /// This object first, then descendants depth-first in sibling order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        T* found = nullptr;
        VisitTree(includeInactive, [&](SceneObject& o) {
            if (!found)
                found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        VisitTree(includeInactive, [&](SceneObject& o) {
            for (T* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    /// This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->Parent())
            if (T* c = t->Object().GetComponent<T>())
                return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// Depth-first visit of this object and its descendants; `f` returns false to stop.
    /// With includeInactive = false, inactive subtrees are skipped.
    template <class F>
    bool VisitTree(bool includeInactive, F&& f) {
        if (!includeInactive && !ActiveInHierarchy())
            return true;
        if (!f(*this))
            return false;
        for (Transform* child : transform_.children_)
            if (!child->Object().VisitTree(includeInactive, f))
                return false;
        return true;
    }

private:
    friend class Scene;
    friend class Transform;
    SceneObject(Scene* scene, std::string name);
    void Attach(std::unique_ptr<Component> c) { AddComponentRaw(std::move(c), true); }
    void RefreshEffective();

    Scene* scene_;
    std::string name_;
    std::string tag_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    Lifetime lifetime_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    int buildDepth_ = 0;  // > 0 while a template copy is being built under this object
};

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

/// Where an escaping exception came from, for the loop's error line.
struct HookSite {
    const char* hook;
};

/// The set of all scene objects and the dispatcher of behaviour hooks.
class Scene {
public:
    explicit Scene(Engine* engine = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Creates an active object at the origin under `parent` (nullptr = root).
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Requests destruction of `object` and its descendants at the end of the frame. Repeated
    /// requests are harmless. Their components get OnDestroyRequested at once.
    void Destroy(SceneObject& object);
    /// Requests destruction of one component at the end of the frame.
    void Destroy(Component& component);
    /// Carries out every requested destruction now (the loop calls it at the end of each frame).
    /// Destroyed behaviours get OnDisabled (if effective) and OnDestroyed; components get OnRemoved.
    void FlushDestroyed();

    /// First active object with this name, or with this slash-separated path from a root object.
    SceneObject* Find(std::string_view nameOrPath) const;
    /// Every effective component of type T on active objects, in object creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        ForEachObjectOfType<T>([&](T& t) { out.push_back(&t); });
        return out;
    }
    template <class T>
    T* FindObjectOfType() const {
        T* found = nullptr;
        ForEachObjectOfType<T>([&](T& t) {
            if (!found)
                found = &t;
        });
        return found;
    }
    /// Calls `f(T&)` for every effective component of type T on active objects, in object creation
    /// order, without allocating once the type has been looked up since the last component change.
    /// `f` may not add or remove components (it may request destruction).
    template <class T, class F>
    void ForEachObjectOfType(F&& f) const {
        const std::vector<TypeMatch>& matches =
            MatchesOf(typeid(T), [](Component* c) -> void* { return dynamic_cast<T*>(c); });
        for (const TypeMatch& m : matches)
            if (m.component->effective_ && !m.component->object_->destroyRequested_)
                f(*static_cast<T*>(m.cast));
    }
    /// Root objects in their sibling order: creation order (or the order they became roots in) unless
    /// SetSiblingIndex moved one. Objects whose destruction is requested are still listed.
    std::vector<SceneObject*> Roots() const { return roots_; }
    size_t ObjectCount() const { return objects_.size(); }

    /// The engine that runs this scene; nullptr for a scene used on its own (tests).
    Engine* GetEngine() const { return engine_; }

    // --- engine services ---------------------------------------------------------------------------
    // What the components of this scene use of the engine, reached through their scene (never through
    // a global). Each is the running engine's and lives as long as the scene; all are nullptr for a
    // scene used on its own (tests), and GetRenderer/GetWindow also in headless runs. The clock behind
    // every time source is GetEngine()->GetClock(). Main thread only.

    /// Frame and game time.
    Time* GetTime() const;
    /// The shared seeded random generator: every draw of the run comes from it, in call order.
    Random* GetRandom() const;
    Input* GetInput() const;
    TimerService* Timers() const;
    TaskScheduler* Tasks() const;
    ResourceStore* Resources() const;
    KeyValueStore* Prefs() const;
    TweenManager* Tweens() const;
    /// The renderer's presentation services (settings, textures, overlays); nullptr without a window.
    Renderer* GetRenderer() const;
    Window* GetWindow() const;
    /// The ad network's SDK (the shipped house ads) and the analytics SDK.
    AdService* Ads() const;
    AnalyticsService* Analytics() const;
    /// The physics world this scene's colliders, bodies and vehicles join; nullptr when none is attached.
    /// Set by PhysicsWorld::Attach and cleared by its Detach / destruction; components look it up when
    /// they become effective.
    PhysicsWorld* Physics() const { return physics_; }
    void SetPhysics(PhysicsWorld* world) { physics_ = world; }

    // --- dispatch, called by the main loop in its documented order -------------------------------
    void RunFirstFrames();
    void DispatchPhysicsStep();
    void DispatchFrame();
    void DispatchPause(bool paused);
    void DispatchQuit();
    /// Runs one hook on a behaviour with the loop's exception guard. Physics events use it too.
    template <class F>
    void Guarded(Behaviour& b, const char* hook, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            ReportHookError(b, hook, e.what());
        } catch (...) {
            ReportHookError(b, hook, "unknown exception");
        }
    }

    /// Marks the start/end of a template copy under construction: behaviours added meanwhile get
    /// OnCreated only at EndBuild, after all their fields are set.
    void BeginBuild();
    void EndBuild();

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    void ReportHookError(Behaviour& b, const char* hook, const char* what);
    /// A component that is a T, and the same component as a T* (kept as void*).
    struct TypeMatch {
        Component* component;
        void* cast;
    };
    /// The components (in object creation order) that `cast` turns into a non-null pointer, cached per
    /// type until a component is added or removed.
    const std::vector<TypeMatch>& MatchesOf(const std::type_info& type, void* (*cast)(Component*)) const;
    void Register(Behaviour* b);
    void Activate(Component& c);  // effective-state change bookkeeping
    void CreateIfNeeded(Behaviour& b);
    void DestroyNow(SceneObject& o);

    Engine* engine_;
    PhysicsWorld* physics_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;        // the objects without a parent, in sibling order
    std::vector<Behaviour*> behaviours_;     // every live behaviour, creation order
    std::vector<Behaviour*> pendingStart_;   // effective behaviours waiting for OnFirstFrame
    std::vector<Component*> pendingCreate_;  // components added during a template build
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    int buildDepth_ = 0;
    uint64_t componentsVersion_ = 0;  // grows on every component added or removed
    struct TypeCache {
        uint64_t version = ~0ull;
        std::vector<TypeMatch> matches;
    };
    mutable std::unordered_map<std::type_index, TypeCache> typeCaches_;
};

}  // namespace platform
