// Building copies of loaded templates in a scene, and the template reference's own queries.
#include <stdexcept>

#include "platform/log.h"
#include "resources/template_data.h"

namespace platform {

struct ComponentSiteAccess {
    static void Set(Component& c, std::shared_ptr<const std::string> site) { c.site_ = std::move(site); }
};

using detail::ComponentSpec;
using detail::NodeSpec;
using detail::TemplateData;

namespace {

const std::string NoText;

/// The objects and components made for one template (and, inside it, for each nested one), indexed
/// like the template's nodes, so prepared references can find their targets.
struct Copy {
    std::vector<SceneObject*> objects;
    std::vector<std::vector<Component*>> components;  // per node, in template order; nullptr keeps a slot
    // Null at a plain node. At a node that holds a nested template, nested[i]->objects[0] and
    // objects[i] are the same object.
    std::vector<std::unique_ptr<Copy>> nested;
};

// Lets field appliers turn an address within a template into the live object or component of one
// particular copy. It keeps only a reference, so the Copy must outlive it.
class CopyContext final : public ApplyContext {
public:
    explicit CopyContext(const Copy& copy) : copy_(copy) {}

    SceneObject* Object(const ObjectAddress& address) const override {
        auto [copy, node] = Locate(address);
        return copy ? copy->objects[node] : nullptr;
    }
    Component* ComponentAt(const ObjectAddress& address, int index) const override {
        auto [copy, node] = Locate(address);
        if (!copy || index < 0 || static_cast<size_t>(index) >= copy->components[node].size())
            return nullptr;
        return copy->components[node][static_cast<size_t>(index)];
    }
    bool LinksAssets() const override { return true; }

private:
    // An address is a chain of node indices, each but the last naming a nested template to step
    // into. {2, 1} goes to nested[2] of this copy and gives node 1 there. An empty address, an
    // index out of range or a step through a node without a nested copy gives {nullptr, 0}.
    std::pair<const Copy*, size_t> Locate(const ObjectAddress& address) const {
        const Copy* c = &copy_;
        for (size_t k = 0; k < address.size(); ++k) {
            if (!c || address[k] < 0 || static_cast<size_t>(address[k]) >= c->objects.size())
                break;
            auto node = static_cast<size_t>(address[k]);
            if (k + 1 == address.size())
                return {c, node};
            c = c->nested[node].get();
        }
        return {nullptr, 0};
    }
    const Copy& copy_;
};

/// Keeps the scene in build mode for as long as it lives, so OnCreated waits for every field.
class BuildScope {
public:
    explicit BuildScope(Scene& scene) : scene_(scene) { scene_.BeginBuild(); }
    ~BuildScope() { scene_.EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    Scene& scene_;
};

// With keepMissing false, absent pose fields become zero position, identity rotation and unit
// scale. With it true, as for the root of a nested template, an absent field leaves what the
// nested template set, so an outer file that gives only a position keeps the inner rotation and
// scale.
void SetPose(SceneObject& o, const NodeSpec& n, bool keepMissing) {
    Transform& t = o.GetTransform();
    if (n.position || !keepMissing)
        t.SetLocalPosition(n.position.value_or(Vector3::Zero()));
    if (n.rotation || !keepMissing)
        t.SetLocalRotation(n.rotation.value_or(Quaternion::Identity()));
    if (n.scale || !keepMissing)
        t.SetLocalScale(n.scale.value_or(Vector3::One()));
    if (n.layer)
        o.SetLayer(*n.layer);
    if (n.tag)
        o.SetTag(*n.tag);
    if (n.active)
        o.SetActive(*n.active);
}

/// First pass: every object and component of the copy, with no field set yet.
void Create(const TemplateData& t, Scene& scene, Transform* parent, Copy& copy) {
    size_t count = t.nodes.size();
    copy.objects.assign(count, nullptr);
    copy.components.assign(count, {});
    copy.nested.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const NodeSpec& n = t.nodes[i];
        if (t.scene && i == 0)
            continue;  // the holder of a scene's roots is no object
        Transform* under = parent;
        // Nodes must come parents first, since a child looks up an object that an earlier round
        // made. A node whose parent is the scene holder finds a null slot there and stays under
        // `parent`.
        if (n.parent >= 0 && copy.objects[static_cast<size_t>(n.parent)])
            under = &copy.objects[static_cast<size_t>(n.parent)]->GetTransform();
        SceneObject* o;
        if (n.nested) {
            copy.nested[i] = std::make_unique<Copy>();
            // The nested template is built whole first, and its root becomes this node's object.
            // Its root components go to the front of the list, so those the outer file adds are
            // numbered after them: with two inherited, the first added one has slot 2.
            Create(*n.nested, scene, under, *copy.nested[i]);
            o = copy.nested[i]->objects[0];
            copy.components[i] = copy.nested[i]->components[0];
            if (n.name)
                o->SetName(*n.name);
        } else {
            o = &scene.CreateObject(t.NodeName(static_cast<int>(i)), under);
        }
        SetPose(*o, n, n.nested != nullptr);
        copy.objects[i] = o;
        for (const ComponentSpec& entry : n.components) {
            // An entry that adds nothing refers to a component inherited from the nested root.
            // Only its enabled flag is handled here; its fields wait for Apply. The slot is null
            // if that component could not be created.
            if (!entry.adds) {
                Component* existing = copy.components[i][static_cast<size_t>(entry.index)];
                if (existing && entry.enabled)
                    existing->SetEnabled(*entry.enabled);
                continue;
            }
            std::unique_ptr<Component> c;
            try {
                c = entry.type->CreateComponent();
            } catch (const std::exception& e) {
                log::Error("{0}: {1}: creating {2} threw: {3}", t.file, entry.jsonPath, entry.type->Name(),
                           e.what());
            }
            Component* raw = c.get();
            if (c) {
                ComponentSiteAccess::Set(*c, entry.site);
                if (entry.enabled)
                    c->SetEnabled(*entry.enabled);
                o->AddComponentRaw(std::move(c));
            }
            // Pushed even when null, because entry.index counts template entries; leaving out a
            // failed one would shift the later components to wrong slots.
            copy.components[i].push_back(raw);
        }
    }
}

/// Second pass: the field values, nested templates' own first so the outer file's values win.
void Apply(const TemplateData& t, const Copy& copy) {
    for (size_t i = 0; i < t.nodes.size(); ++i)
        if (copy.nested[i])
            Apply(*t.nodes[i].nested, *copy.nested[i]);
    // Each level gets its own context, because addresses in a template count from that template's
    // own nodes.
    CopyContext context(copy);
    for (size_t i = 0; i < t.nodes.size(); ++i) {
        for (const ComponentSpec& entry : t.nodes[i].components) {
            Component* c = copy.components[i][static_cast<size_t>(entry.index)];
            if (!c)
                continue;
            void* self = entry.type->Address(*c);
            for (const ErasedApplier& field : entry.fields) field(self, context);
        }
    }
}

Copy Build(const TemplateData& t, Scene& scene, Transform* parent) {
    BuildScope scope(scene);
    Copy copy;
    // All objects and components must exist before any field is applied, since a field may refer
    // to one that comes later in the file.
    Create(t, scene, parent, copy);
    Apply(t, copy);
    return copy;
}

const RecordType* RootComponentType(const TemplateData& t, int node, size_t index) {
    std::vector<const RecordType*> types = t.ComponentTypes(node);
    return index < types.size() ? types[index] : nullptr;
}

// Sets the fields of the `index`-th component of node `node` the way Apply would.
void ApplyTo(const TemplateData& t, int node, int index, Component& c, const ApplyContext& context) {
    const NodeSpec& n = t.nodes[static_cast<size_t>(node)];
    // Slots below the nested root's component count are inherited: with two there, indices 0 and 1
    // recurse and index 2 is an addition of this node. The recursion comes first so that the outer
    // file's values overwrite the nested ones, as in Apply.
    if (n.nested && static_cast<size_t>(index) < n.nested->ComponentTypes(0).size())
        ApplyTo(*n.nested, 0, index, c, context);
    for (const ComponentSpec& entry : n.components) {
        if (entry.index != index)
            continue;
        void* self = entry.type->Address(c);
        for (const ErasedApplier& field : entry.fields) field(self, context);
    }
}

// The site of the template entry that adds the `index`-th component of node `node`.
std::shared_ptr<const std::string> SiteOf(const TemplateData& t, int node, int index) {
    const NodeSpec& n = t.nodes[static_cast<size_t>(node)];
    // An inherited component gets the site from the nested template that adds it, even where the
    // outer file overrides its fields.
    if (n.nested && static_cast<size_t>(index) < n.nested->ComponentTypes(0).size())
        return SiteOf(*n.nested, 0, index);
    for (const ComponentSpec& entry : n.components)
        if (entry.adds && entry.index == index)
            return entry.site;
    return nullptr;
}

}  // namespace

// --- TemplateRef -------------------------------------------------------------------------------------

const std::string& TemplateRef::Path() const {
    return data_ ? data_->path : NoText;
}

const std::string& TemplateRef::Name() const {
    if (!data_)
        return NoText;
    // Node 0 of a scene only holds the roots, so a scene goes by its default name instead.
    return data_->scene ? data_->defaultName : data_->NodeName(0);
}

bool TemplateRef::IsScene() const {
    return data_ && data_->scene;
}

std::vector<const RecordType*> TemplateRef::RootComponentTypes() const {
    if (!data_ || data_->scene)
        return {};
    return data_->ComponentTypes(0);
}

// Finds the first root component type that `accepts` takes and returns a component of it, made on
// first use and kept in the template data by component index. Null when the reference is empty or
// a scene, when no type is accepted, or when creation failed.
const Component* TemplateRef::RootPrototype(const std::function<bool(const RecordType&)>& accepts) const {
    if (!data_ || data_->scene)
        return nullptr;
    std::vector<const RecordType*> types = data_->ComponentTypes(0);
    for (size_t k = 0; k < types.size(); ++k) {
        if (!accepts(*types[k]))
            continue;
        auto& slot = data_->prototypes[static_cast<int>(k)];
        // A slot left null by a failed creation is tried again on the next call.
        if (!slot) {
            const RecordType* type = RootComponentType(*data_, 0, k);
            try {
                slot = type->CreateComponent();
            } catch (const std::exception& e) {
                log::Error("{0}: creating {1} threw: {2}", data_->file, type->Name(), e.what());
            }
            if (slot) {
                ComponentSiteAccess::Set(*slot, SiteOf(*data_, 0, static_cast<int>(k)));
                ApplyTo(*data_, 0, static_cast<int>(k), *slot, detail::DetachedContext(false));
            }
        }
        return slot.get();
    }
    return nullptr;
}

// --- instantiation -----------------------------------------------------------------------------------

SceneObject& Instantiate(const TemplateRef& templ, Scene& scene, Transform* parent) {
    const auto& data = detail::TemplateAccess::Data(templ);
    if (!data)
        throw MissingObjectError("[Instantiate] the template is empty (it failed to load)");
    if (data->scene)
        throw std::invalid_argument("[Instantiate] " + data->file +
                                    " is a scene file; build it with BuildScene");
    if (parent && &parent->Object().GetScene() != &scene)
        throw std::invalid_argument("[Instantiate] the parent belongs to another scene");
    Copy copy = Build(*data, scene, parent);
    SceneObject& root = *copy.objects[0];
    root.SetName(root.Name() + "(Clone)");
    return root;
}

SceneObject& Instantiate(const TemplateRef& templ, Transform& parent) {
    return Instantiate(templ, parent.Object().GetScene(), &parent);
}

// An empty reference gives an empty list here, where Instantiate throws. An ordinary template is
// built too and yields its single root.
std::vector<SceneObject*> BuildScene(const TemplateRef& sceneFile, Scene& scene) {
    const auto& data = detail::TemplateAccess::Data(sceneFile);
    if (!data)
        return {};
    Copy copy = Build(*data, scene, nullptr);
    if (!data->scene)
        return {copy.objects[0]};
    std::vector<SceneObject*> roots;
    // Node 0 is the holder without an object, so the roots are its children.
    for (int child : data->nodes[0].children) roots.push_back(copy.objects[static_cast<size_t>(child)]);
    return roots;
}

}  // namespace platform
