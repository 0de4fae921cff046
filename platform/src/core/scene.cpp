/*
 * Maintains the object tree, computes world poses on demand and drives components through their
 * life. Changes to active or enabled state end in Scene::Activate, which compares the wanted state
 * with the recorded one and runs hooks only on a difference. Additions inside BeginBuild and
 * EndBuild wait until the outermost build closes. Destruction is queued by Destroy and carried out
 * by FlushDestroyed, so objects stay valid in between. A behaviour must pass through
 * RunFirstFrames before physics steps and frames reach it.
 */
#include "platform/scene.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/resources.h"

namespace platform {

// ------------------------------------------------------------------------------------------------
// Transform

void Transform::RefreshWorld() const {
    if (!parent_) {
        world_ = {localPosition_, localRotation_, localScale_};
    } else {
        const WorldPose& p = parent_->World();
        // Scale applies first, then rotation, then the parent's position: a parent at x = 10 with
        // scale 2 and no rotation puts a child at local x = 3 at 10 + 2 * 3 = 16. Scales multiply
        // axis by axis, so skew under a rotated, unevenly scaled parent is not represented.
        world_ = {p.position + p.rotation * Vector3::Scale(p.scale, localPosition_),
                  p.rotation * localRotation_, Vector3::Scale(p.scale, localScale_)};
    }
    worldStale_ = false;
    // Counts recomputed world poses, whereas version_ counts edits to the transform itself.
    ++worldVersion_;
}

// Stops at a transform that is already stale, relying on the rule that everything below it is
// stale too. This makes repeated edits between two reads cheap, but it means a refresh has to
// bring the parent up to date before the child.
void Transform::MarkWorldStale() {
    if (worldStale_)
        return;
    worldStale_ = true;
    for (Transform* child : children_) child->MarkWorldStale();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // An object without a parent is ordered by the scene's root list; one missing from that
        // list reports 0.
        const auto& roots = object_->scene_->roots_;
        auto it = std::find(roots.begin(), roots.end(), object_);
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

namespace {

template <class T>
void MoveWithin(std::vector<T*>& siblings, T* item, int index) {
    auto it = std::find(siblings.begin(), siblings.end(), item);
    if (it == siblings.end())
        return;
    // The item is removed first, so index refers to the list without it: moving A to 1 in A, B, C
    // gives B, A, C. Indexes past the end land last, and negative ones land first.
    siblings.erase(it);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, item);
}

}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (parent_)
        MoveWithin(parent_->children_, this, index);
    else
        MoveWithin(object_->scene_->roots_, object_, index);
}

void Transform::SetAsLastSibling() {
    // The count is one past the last valid slot; MoveWithin clamps it to the end after taking the
    // item out.
    SetSiblingIndex(parent_ ? parent_->ChildCount() : static_cast<int>(object_->scene_->roots_.size()));
}

// A transform counts as a child of itself, which lets SetParent refuse both itself and its
// descendants with one test.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor)
            return true;
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Follows one name per slash from this transform, with an empty path returning the transform
// itself. Empty parts and "." are skipped, so "./a//b" equals "a/b". The first child with a
// matching name is taken and there is no backtracking: if two children are called a and only the
// second holds b, "a/b" finds nothing. Inactive objects are matched too.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty() || name == ".")
            continue;
        const Transform* next = nullptr;
        for (Transform* c : current->children_)
            if (c->object_->Name() == name) {
                next = c;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

// Leaves the transform in neither a child list nor the root list, so the caller must place it
// again or free it.
void Transform::DetachFromParent() {
    if (!parent_)
        return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_)
        return;
    if (parent && parent->IsChildOf(*this)) {
        log::Error("[Transform::SetParent] cannot move '{0}' under its own descendant '{1}'", object_->Name(),
                   parent->object_->Name());
        return;
    }
    // Read before relinking, because afterwards the same local values would be combined with the
    // new parent's pose.
    WorldPose world = World();
    std::vector<SceneObject*>& roots = object_->scene_->roots_;
    // Roots are listed in the scene rather than under a parent, and DetachFromParent does nothing
    // for them.
    if (!parent_)
        std::erase(roots, object_);
    DetachFromParent();
    parent_ = parent;
    if (parent)
        parent->children_.push_back(this);
    else
        roots.push_back(object_);
    MarkWorldStale();
    // Without keepWorld the local values stay as they are, so the object moves along with its new
    // parent's frame.
    if (keepWorld) {
        SetPosition(world.position);
        SetRotation(world.rotation);
        Vector3 ps = parent ? parent->LossyScale() : Vector3::One();
        // A world scale of 6 under a parent scale of 2 becomes a local scale of 3. The field can
        // be written directly because the transform is already marked stale and version_ rises
        // below.
        localScale_ = {world.scale.x * SafeInverse(ps.x), world.scale.y * SafeInverse(ps.y),
                       world.scale.z * SafeInverse(ps.z)};
    }
    ++version_;
    object_->RefreshEffective();  // the new parent may be inactive (or active)
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    ++version_;
    MarkWorldStale();
}
void Transform::SetLocalRotation(Quaternion q) {
    // Unit length is kept here so that products of rotations do not stretch the vectors they turn.
    localRotation_ = q.Normalized();
    ++version_;
    MarkWorldStale();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    ++version_;
    MarkWorldStale();
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
    // Solves parent * local = q for local, so the inverse has to stand on the left.
    SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - Position();
    // A target at the transform's own position gives no direction, so the current rotation is
    // kept.
    if (d.SqrMagnitude() < 1e-12f)
        return;
    SetRotation(Quaternion::LookRotation(d, up));
}

// ------------------------------------------------------------------------------------------------
// Component

Transform& Component::GetTransform() const {
    return object_->GetTransform();
}
Scene& Component::GetScene() const {
    return object_->GetScene();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // Before attachment only the flag is stored; Activate reads it once the component is attached.
    if (object_ && attached_)
        object_->GetScene().Activate(*this);
}

// Works out the state afresh from the flags and the tree, while effective_ records the state
// Activate last acted on. The two can differ until Activate runs.
bool Component::IsEffective() const {
    return attached_ && enabled_ && object_ && object_->ActiveInHierarchy();
}

const std::string& Component::ContentSite() const {
    // A static empty string lets the function return a reference that outlives the call.
    static const std::string none;
    return site_ ? *site_ : none;
}

// With a site of "a/b" and the field "speed" this gives "a/b/speed". Without a site it falls back
// to the quoted object name, a space and the field.
std::string Component::Where(std::string_view field) const {
    if (site_)
        return field.empty() ? *site_ : *site_ + "/" + std::string(field);
    std::string out = "'" + (object_ ? object_->Name() : std::string()) + "'";
    return field.empty() ? out : out + " " + std::string(field);
}

std::string Component::TypeName() const {
    // The registry is the one the engine running this scene loads its content with.
    Engine* engine = object_ ? object_->GetScene().GetEngine() : nullptr;
    // The registered name wins; without an engine or an entry, the C++ type name is demangled
    // instead.
    if (engine)
        if (auto registered = engine->Resources().Types().NameOf(typeid(*this)); !registered.empty())
            return std::string(registered);
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates with malloc, so the buffer is ours to free; after a failure it is
    // null, which free accepts.
    std::free(demangled);
    // keep the class name only: templates name types without namespaces
    if (name.find('<') == std::string::npos) {
        // Names with template arguments are left whole, since their last "::" may lie inside the
        // brackets.
        size_t colon = name.rfind("::");
        if (colon != std::string::npos)
            name = name.substr(colon + 2);
    }
    return name;
}

// ------------------------------------------------------------------------------------------------
// SceneObject

SceneObject::SceneObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
    // One inactive ancestor is enough to make the object inactive, whatever its own flag says.
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (!t->Object().activeSelf_)
            return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    // Only this object's flag changes. Descendants keep theirs, so switching the object back on
    // restores the earlier mix.
    activeSelf_ = active;
    RefreshEffective();
}

void SceneObject::RefreshEffective() {
    VisitTree(true, [](SceneObject& o) {
        // The loop goes by index because a hook may add components and reallocate the vector.
        // Components whose state has not changed return from Activate at once.
        for (size_t i = 0; i < o.components_.size(); ++i) o.scene_->Activate(*o.components_[i]);
        return true;
    });
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::Warning("[SceneObject::SetLayer] layer {0} of '{1}' is outside 0…31; clamped", layer, name_);
        layer = std::clamp(layer, 0, 31);
    }
    // Compared after clamping, so asking for layer 40 on an object in layer 31 changes nothing.
    if (layer_ == layer)
        return;
    layer_ = layer;
    ++transform_.version_;  // systems keyed on layers re-read the object
    transform_.MarkWorldStale();
}

Component& SceneObject::AddComponentRaw(std::unique_ptr<Component> component, bool finish) {
    // Taken before the pointer is moved into the list; the component itself stays at the same
    // address.
    Component& c = *component;
    // Makes the cached type matches out of date, so the next query sees the new component.
    ++scene_->componentsVersion_;
    c.object_ = this;
    components_.push_back(std::move(component));
    if (Behaviour* b = c.AsBehaviour())
        scene_->Register(b);
    if (scene_->buildDepth_ > 0 || !finish) {
        if (scene_->buildDepth_ == 0) {
            log::Warning(
                "[SceneObject::AddComponentRaw] deferred component outside a template build; finishing now");
        } else {
            // Attachment waits for EndBuild, so the hooks run against the finished tree.
            scene_->pendingCreate_.push_back(&c);
            return c;
        }
    }
    // Must be set before Activate, which ignores components that are not attached.
    c.attached_ = true;
    c.OnAttached();
    scene_->Activate(c);
    return c;
}

// ------------------------------------------------------------------------------------------------
// Scene

Scene::Scene(Engine* engine) : engine_(engine) {}

Time* Scene::GetTime() const {
    // A scene may exist without an engine, so callers of this and the following accessors have to
    // handle null.
    return engine_ ? &engine_->GetTime() : nullptr;
}
Random* Scene::GetRandom() const {
    return engine_ ? &engine_->GetRandom() : nullptr;
}
Input* Scene::GetInput() const {
    return engine_ ? &engine_->GetInput() : nullptr;
}
TimerService* Scene::Timers() const {
    return engine_ ? &engine_->Timers() : nullptr;
}
TaskScheduler* Scene::Tasks() const {
    return engine_ ? &engine_->Tasks() : nullptr;
}
ResourceStore* Scene::Resources() const {
    return engine_ ? &engine_->Resources() : nullptr;
}
KeyValueStore* Scene::Prefs() const {
    return engine_ ? &engine_->Prefs() : nullptr;
}
TweenManager* Scene::Tweens() const {
    return engine_ ? &engine_->Tweens() : nullptr;
}
Renderer* Scene::GetRenderer() const {
    return engine_ ? engine_->GetRenderer() : nullptr;
}
Window* Scene::GetWindow() const {
    return engine_ ? engine_->GetWindow() : nullptr;
}
AdService* Scene::Ads() const {
    return engine_ ? &engine_->Ads() : nullptr;
}
AnalyticsService* Scene::Analytics() const {
    return engine_ ? &engine_->Analytics() : nullptr;
}

Scene::~Scene() {
    // Tear everything down with the usual hooks so platform components leave their systems.
    for (SceneObject* root : std::vector<SceneObject*>(roots_)) Destroy(*root);
    FlushDestroyed();
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    // Each object has its own allocation, so references stay good while objects_ grows.
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(this, std::move(name))));
    SceneObject& o = *objects_.back();
    if (parent) {
        // Linked directly instead of through SetParent: a new object has no components whose state
        // would need refreshing.
        o.transform_.parent_ = parent;
        parent->children_.push_back(&o.transform_);
    } else {
        roots_.push_back(&o);
    }
    return o;
}

// Marks the subtree and queues its top; nothing is freed until FlushDestroyed.
void Scene::Destroy(SceneObject& object) {
    if (object.destroyRequested_)
        return;
    // The whole subtree is marked before any hook runs, so a hook that destroys another object
    // inside it returns at once instead of queueing it again.
    object.VisitTree(true, [](SceneObject& o) {
        o.destroyRequested_ = true;
        return true;
    });
    destroyObjects_.push_back(&object);
    object.VisitTree(true, [](SceneObject& o) {
        for (const auto& c : o.components_)
            if (c->attached_)
                c->OnDestroyRequested();
        return true;
    });
}

void Scene::Destroy(Component& component) {
    if (std::find(destroyComponents_.begin(), destroyComponents_.end(), &component) ==
        destroyComponents_.end())
        destroyComponents_.push_back(&component);
}

void Scene::FlushDestroyed() {
    // Hooks run here may request more destruction; keep going until nothing is pending.
    for (int round = 0; round < 64 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
        std::vector<SceneObject*> roots;
        // Emptying the queues first sends requests made by hooks into the next round, leaving the
        // lists walked here unchanged.
        roots.swap(destroyObjects_);
        std::vector<Component*> comps;
        comps.swap(destroyComponents_);

        std::unordered_set<const SceneObject*> doomedObjects;
        std::vector<SceneObject*> order;
        for (SceneObject* r : roots) {
            r->VisitTree(true, [&](SceneObject& o) {
                // When a parent and its child are both queued, the child is met twice but ended
                // once.
                if (doomedObjects.insert(&o).second)
                    order.push_back(&o);
                return true;
            });
        }
        std::unordered_set<const Component*> doomedComponents;
        std::vector<Component*> ending;
        for (SceneObject* o : order)
            for (auto& c : o->components_)
                if (doomedComponents.insert(c.get()).second)
                    ending.push_back(c.get());
        for (Component* c : comps)
            if (doomedComponents.insert(c).second)
                ending.push_back(c);

        // Each component gets OnDisabled if it was effective, OnDestroyed if it was created and
        // OnRemoved if it was attached, and then its lifetime ends. Freeing waits until the loop
        // is over, so a hook can still reach other components that are ending.
        for (Component* c : ending) {
            bool wasEffective = c->effective_;
            c->effective_ = false;
            Behaviour* b = c->AsBehaviour();
            if (wasEffective) {
                if (b)
                    Guarded(*b, "OnDisabled", [&] { b->OnDisabled(); });
                else
                    c->OnDisabled();
            }
            if (b && b->created_)
                Guarded(*b, "OnDestroyed", [&] { b->OnDestroyed(); });
            if (c->attached_) {
                // An exception from one component is logged so that the rest of the teardown still
                // happens.
                try {
                    c->OnRemoved();
                } catch (const std::exception& e) {
                    log::Error("[Scene] OnRemoved of {0} on '{1}' threw: {2}", c->TypeName(),
                               c->Object().Name(), e.what());
                }
            }
            c->lifetime_.End();
        }
        for (SceneObject* o : order) o->lifetime_.End();

        // Drop the ended components from every list that may still point at them.
        ++componentsVersion_;
        auto gone = [&](Behaviour* b) { return doomedComponents.count(b) != 0; };
        std::erase_if(behaviours_, gone);
        std::erase_if(pendingStart_, gone);
        std::erase_if(pendingCreate_, [&](Component* c) { return doomedComponents.count(c) != 0; });

        for (Component* c : comps) {
            if (doomedObjects.count(&c->Object()))
                continue;  // freed with its object below
            auto& list = c->Object().components_;
            std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        // Only the queued tops need detaching, because a surviving parent may still list them;
        // deeper links vanish along with the subtree.
        for (SceneObject* r : roots) r->transform_.DetachFromParent();
        std::erase_if(roots_, [&](SceneObject* o) { return doomedObjects.count(o) != 0; });
        // Erasing the owning pointers frees the objects and their components, so this has to
        // follow the clean-up of the raw pointer lists.
        std::erase_if(objects_, [&](const std::unique_ptr<SceneObject>& p) {
            return doomedObjects.count(p.get()) != 0;
        });
    }
}

// A plain name searches active objects at any depth in creation order, while a path has to start
// at a root. If one root has the right name but not the rest of the path, later roots of the same
// name are tried.
SceneObject* Scene::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& o : objects_)
            if (!o->destroyRequested_ && o->name_ == nameOrPath && o->ActiveInHierarchy())
                return o.get();
        return nullptr;
    }
    std::string_view rootName = nameOrPath.substr(0, slash);
    for (SceneObject* o : roots_) {
        if (o->destroyRequested_ || o->name_ != rootName)
            continue;
        Transform* t = o->transform_.Find(nameOrPath.substr(slash + 1));
        if (t && t->Object().ActiveInHierarchy())
            return &t->Object();
    }
    return nullptr;
}

void Scene::Register(Behaviour* b) {
    behaviours_.push_back(b);
}

// The matches for a type are rebuilt only after a component was added or ended. The returned
// reference points into the cache, so a later query for the same type can change the list under a
// caller still looping over it. Inactive components are included.
const std::vector<Scene::TypeMatch>& Scene::MatchesOf(const std::type_info& type,
                                                      void* (*cast)(Component*)) const {
    TypeCache& cache = typeCaches_[std::type_index(type)];
    if (cache.version != componentsVersion_) {
        cache.matches.clear();
        for (const auto& o : objects_)
            for (const auto& c : o->components_)
                if (void* p = cast(c.get()))
                    cache.matches.push_back({c.get(), p});
        cache.version = componentsVersion_;
    }
    return cache.matches;
}

void Scene::CreateIfNeeded(Behaviour& b) {
    if (b.created_)
        return;
    // Set before the hook, so an activation triggered from inside OnCreated does not run it a
    // second time.
    b.created_ = true;
    Guarded(b, "OnCreated", [&] { b.OnCreated(); });
}

void Scene::Activate(Component& c) {
    if (!c.attached_)
        return;
    bool now = c.lifetime_.Alive() && c.enabled_ && c.object_->ActiveInHierarchy();
    if (now == c.effective_)
        return;
    // Recorded before the hooks, so a nested call from inside one compares against the new state.
    c.effective_ = now;
    Behaviour* b = c.AsBehaviour();
    if (now) {
        if (b) {
            CreateIfNeeded(*b);
            // OnCreated may have switched the object off again
            if (!c.effective_)
                return;
            Guarded(*b, "OnEnabled", [&] { b->OnEnabled(); });
            // Switching off and on again before the first frame can queue a behaviour twice; the
            // started_ test in RunFirstFrames lets it start once.
            if (!b->started_)
                pendingStart_.push_back(b);
        } else {
            c.OnEnabled();
        }
    } else {
        if (b)
            Guarded(*b, "OnDisabled", [&] { b->OnDisabled(); });
        else
            c.OnDisabled();
    }
}

void Scene::BeginBuild() {
    ++buildDepth_;
}

void Scene::EndBuild() {
    if (buildDepth_ == 0)
        return;
    // Builds nest, and only the outermost end releases the queued components.
    if (--buildDepth_ > 0)
        return;
    std::vector<Component*> pending;
    pending.swap(pendingCreate_);
    // Everything is attached before anything is activated, so an OnCreated hook finds the other
    // components of the build already attached.
    for (Component* c : pending) {
        c->attached_ = true;
        c->OnAttached();
    }
    for (Component* c : pending)
        if (c->lifetime_.Alive())
            Activate(*c);
}

void Scene::RunFirstFrames() {
    if (pendingStart_.empty())
        return;
    std::vector<Behaviour*> batch;
    // Behaviours activated by a first-frame hook go into the emptied list and start on the next
    // call.
    batch.swap(pendingStart_);
    for (Behaviour* b : batch) {
        // One that is switched off by now is dropped here; Activate queues it again when it comes
        // back, since started_ is still false.
        if (b->started_ || !b->effective_ || b->Object().destroyRequested_)
            continue;
        b->started_ = true;
        Guarded(*b, "OnFirstFrame", [&] { b->OnFirstFrame(); });
    }
}

void Scene::DispatchPhysicsStep() {
    // The starting size is fixed, so behaviours added by a hook wait for the next step, and the
    // second test in the loop covers a list that shrinks. The other dispatchers follow the same
    // pattern.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->effective_ || !b->started_ || b->Object().destroyRequested_)
            continue;
        Guarded(*b, "OnPhysicsStep", [&] { b->OnPhysicsStep(); });
    }
}

void Scene::DispatchFrame() {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->effective_ || !b->started_ || b->Object().destroyRequested_)
            continue;
        Guarded(*b, "OnFrame", [&] { b->OnFrame(); });
    }
}

void Scene::DispatchPause(bool paused) {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        // started_ is not required, so a behaviour still waiting for its first frame hears about a
        // pause; DispatchQuit does the same.
        if (!b->effective_)
            continue;
        Guarded(*b, "OnPause", [&] { b->OnPause(paused); });
    }
}

void Scene::DispatchQuit() {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n && i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i];
        if (!b->effective_)
            continue;
        Guarded(*b, "OnQuit", [&] { b->OnQuit(); });
    }
}

void Scene::ReportHookError(Behaviour& b, const char* hook, const char* what) {
    log::Error("[Engine] {0}.{1} on '{2}' threw: {3}", b.TypeName(), hook, b.Object().Name(), what);
}

}  // namespace platform
