// Reading template, scene and data asset files into their loaded form.
#include <algorithm>

#include "resources/template_data.h"

namespace platform::detail {

namespace {

using nlohmann::json;

// Deeper object trees are refused: real content stays far below this, and the loader recurses once
// per level.
constexpr int MaxDepth = 64;
// Fallback for a node other than index 0 that has neither its own name nor a nested template's.
// Scene roots sit at index 1 and up, so an unnamed scene root gets this too, while an unnamed
// template root gets defaultName.
const std::string ChildName = "Object";

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Loading counts as a template because only a template or scene file still being read can answer
// that way here. Missing, BadPath and Broken have their own wording in Unusable and never reach
// this function from there.
std::string KindName(StoreAccess::Kind kind) {
    switch (kind) {
        case StoreAccess::Kind::Template:
        case StoreAccess::Kind::Loading:
            return "a template";
        case StoreAccess::Kind::Scene:
            return "a scene";
        case StoreAccess::Kind::Data:
            return "a data asset";
        default:
            return "nothing";
    }
}

// The referencing site's line for a resource that did not resolve to something usable.
std::string Unusable(const StoreAccess::Found& found, std::string_view resourcePath) {
    // The first three cases mean nothing usable was loaded. The default case means something did
    // load but is of the wrong kind for the caller, so a data asset reference that hits a template
    // reads: asset "Cars/Taxi" is a template.
    switch (found.kind) {
        case StoreAccess::Kind::Missing:
            return "asset " + Quoted(resourcePath) + " not found";
        case StoreAccess::Kind::BadPath:
            return "bad resource path " + Quoted(resourcePath) + ": " + found.detail;
        case StoreAccess::Kind::Broken:
            return "asset " + Quoted(resourcePath) + " could not be loaded";
        default:
            return "asset " + Quoted(resourcePath) + " is " + KindName(found.kind);
    }
}

/// Walks object paths and nested templates for the readers below.
struct View {
    // Not owned. It points at the template being read or at one held by a nested node's
    // shared_ptr, so a View must not outlive the tree it walks.
    const TemplateData* t;
    int node;
    ObjectAddress prefix;  // route of nested nodes leading into `t`
    // The result is the form TemplateData::Locate takes: each element but the last names a nesting
    // node, and the last is an index in `t`. With prefix {2} and node 1 it is {2, 1}.
    ObjectAddress Address() const {
        ObjectAddress a = prefix;
        a.push_back(node);
        return a;
    }
};

// Lists the children the built object will have, nested ones first and the node's own after them.
// If node 2 nests a template whose root has child 1, and node 2 also has its own child 3, the
// result holds addresses {2, 1} and {3}.
std::vector<View> ChildrenOf(const View& v) {
    const NodeSpec& n = v.t->nodes[static_cast<size_t>(v.node)];
    std::vector<View> out;
    // The nested root is viewed under this node's address, so its children carry the route through
    // this node. The recursion also covers a nested root that nests a further template, giving
    // addresses such as {2, 0, 1}.
    if (n.nested)
        out = ChildrenOf(View{n.nested.get(), 0, v.Address()});
    for (int c : n.children) out.push_back(View{v.t, c, v.prefix});
    return out;
}

// Asset links from any file: the referencing site reports what is wrong with the target.
TemplateRef LinkTemplate(LoadContext& ctx, StoreAccess& store, const std::string& jsonPath,
                         std::string_view resourcePath) {
    // A template still loading is accepted because a reference only stores a handle. Nested
    // refuses the same state, since it needs the finished node list at once.
    StoreAccess::Found found = store.Resolve(resourcePath);
    if (found.kind == StoreAccess::Kind::Template || found.kind == StoreAccess::Kind::Loading)
        return TemplateAccess::Make(found.templ);  // one still loading is complete before anyone builds it
    ctx.Error(jsonPath, found.kind == StoreAccess::Kind::Scene
                            ? "asset " + Quoted(resourcePath) + " is a scene, not a template"
                            : Unusable(found, resourcePath));
    return {};
}

// The target must be a data asset and its type must pass DerivesFrom(type). Either failure is
// reported at the referencing site and gives nullopt, so the link returned can be stored in a
// field declared with `type`.
std::optional<DataAssetLink> LinkData(LoadContext& ctx, StoreAccess& store, const std::string& jsonPath,
                                      std::string_view resourcePath, const RecordType& type) {
    StoreAccess::Found found = store.Resolve(resourcePath);
    if (found.kind != StoreAccess::Kind::Data) {
        ctx.Error(jsonPath, Unusable(found, resourcePath));
        return std::nullopt;
    }
    if (!found.data.type->DerivesFrom(type)) {
        ctx.Error(jsonPath, "asset " + Quoted(resourcePath) + " is a " + found.data.type->Name() +
                                ", not a " + type.Name());
        return std::nullopt;
    }
    return found.data;
}

/// The LoadContext of one template file: errors name the file, object paths resolve in its tree.
class TemplateReader final : public LoadContext {
public:
    // Both references are kept for the reader's life. The calls must come in order: AddNode for
    // the whole tree, then ReadFields once, because field values may name objects and components
    // that appear later in the file.
    TemplateReader(TemplateData& t, StoreAccess& store) : t_(t), store_(store) {}

    void Error(const std::string& jsonPath, std::string_view message) override {
        // The JSON path is left out when empty, which is how the root node of a template is
        // addressed. Otherwise a line reads like "file: /children/0/layer: message".
        store_.Report(t_.file + ": " + (jsonPath.empty() ? "" : jsonPath + ": ") + std::string(message));
    }
    const TypeRegistry& Types() const override { return store_.Types(); }

    // Resolves a path of object names from the root of the file, not from the object that holds
    // the reference. An empty path or "." gives the template root, address {0}. Only names and "."
    // are understood, so ".." is looked up as an ordinary name.
    std::optional<ObjectAddress> FindObject(const std::string& jsonPath,
                                            std::string_view objectPath) override {
        View at{&t_, 0, {}};
        bool atHolder = t_.scene;  // a scene's node 0 holds the roots and is no object itself
        std::string_view rest = objectPath;
        while (!rest.empty()) {
            // Without a slash, substr(0, npos) takes the whole remainder and `rest` becomes empty,
            // which ends the loop. Empty segments are skipped below, so "Body//Wheel" and
            // "Body/Wheel/" both resolve like "Body/Wheel".
            size_t slash = rest.find('/');
            std::string_view name = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            if (name.empty() || name == ".")
                continue;
            bool found = false;
            // The first match wins among siblings of the same name, and since ChildrenOf puts
            // nested children first, one from the nested template hides a same-named child added
            // in this file. Names go through NodeName, so inherited and default names match as
            // well.
            for (const View& child : ChildrenOf(at)) {
                if (child.t->NodeName(child.node) != name)
                    continue;
                // Overwriting `at` here is fine because the list being walked was returned by
                // value, and the loop is left before it is used again.
                at = child;
                found = true;
                break;
            }
            if (!found) {
                Error(jsonPath, "no object " + Quoted(objectPath) + " in this template");
                return std::nullopt;
            }
            atHolder = false;
        }
        // Still set only when no name was consumed, as with "" or "." in a scene. Node 0 has no
        // object there, so its address must not be handed out.
        if (atHolder) {
            Error(jsonPath, "a scene file has several roots; name one of them (\"Root/Child\")");
            return std::nullopt;
        }
        return at.Address();
    }

    // An address that names nothing gives an empty list and no error, so the caller cannot tell it
    // from an object without components.
    std::vector<const RecordType*> ComponentTypes(const ObjectAddress& object) override {
        auto [t, node] = t_.Locate(object);
        return t ? t->ComponentTypes(node) : std::vector<const RecordType*>{};
    }

    TemplateRef LoadTemplate(const std::string& jsonPath, std::string_view resourcePath) override {
        return LinkTemplate(*this, store_, jsonPath, resourcePath);
    }
    std::optional<DataAssetLink> LoadDataAsset(const std::string& jsonPath, std::string_view resourcePath,
                                               const RecordType& type) override {
        return LinkData(*this, store_, jsonPath, resourcePath, type);
    }

    /// Pass 1: the object tree, poses and component types. Returns the node index or -1 when the node
    /// is left out.
    int AddNode(const json& j, const std::string& path, int parent, int depth) {
        // A refusal at any of the early returns drops the node together with its whole subtree,
        // since nothing has been added to t_.nodes yet. Problems found later, such as an unknown
        // member or a bad component, are reported but the node stays.
        if (!j.is_object()) {
            Error(path,
                  "expected an object node {\"name\": ..., \"components\": [...]}, got " + ShortDump(j));
            return -1;
        }
        // A template's root has depth 0 and a scene's roots have depth 1. Depth 64 is still
        // accepted and 65 is refused. Nested templates are counted separately, each from its own
        // root.
        if (depth > MaxDepth) {
            Error(path, "objects are nested more than " + std::to_string(MaxDepth) + " levels deep");
            return -1;
        }
        NodeSpec n;
        n.parent = parent;
        n.jsonPath = path;
        // Handled before the other members because a failure here rejects the node. A negative
        // parent marks the template root, for which ReadTemplate puts an empty node in place;
        // hence the two endings of the message.
        if (auto it = j.find("template"); it != j.end()) {
            n.nested = Nested(*it, path + "/template",
                              parent < 0 ? "; an empty object stands in" : "; the child is left out");
            if (!n.nested)
                return -1;  // its error is logged
        }
        // Every member is visited so that misspelled ones get reported. A reader that yields no
        // value leaves the optional unset, and the nested template's value or the default then
        // applies.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            std::string at = path + "/" + key;
            const json& v = it.value();
            if (key == "template" || key == "components" || key == "children")
                continue;
            if (key == "name")
                n.name = fields::ReadString(v, at, *this);
            else if (key == "active")
                n.active = fields::ReadBool(v, at, *this);
            else if (key == "tag")
                n.tag = fields::ReadString(v, at, *this);
            else if (key == "position")
                n.position = fields::ReadVector3(v, at, *this);
            else if (key == "rotation")
                n.rotation = fields::ReadRotation(v, at, *this);
            else if (key == "scale")
                n.scale = ReadScale(v, at);
            else if (key == "layer") {
                // 0 and 31 are passed as the limits. Only a value that ReadInteger returns is
                // stored, which also keeps the narrowing to int harmless.
                if (auto layer = fields::ReadInteger(v, at, *this, 0, 31))
                    n.layer = static_cast<int>(*layer);
            } else {
                Error(at, "unknown member " + Quoted(key) + " of an object node");
            }
        }
        // The index is the size before the push. Adding the node before its children are read is
        // what puts parents ahead of children and makes a template's root node 0. AddComponents
        // also needs the node in place, as it finds it by index.
        int index = static_cast<int>(t_.nodes.size());
        t_.nodes.push_back(std::move(n));
        if (auto it = j.find("components"); it != j.end())
            AddComponents(*it, path + "/components", index);
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) {
                Error(path + "/children", "expected an array of object nodes, got " + ShortDump(*it));
            } else {
                for (size_t k = 0; k < it->size(); ++k) {
                    // The recursive call appends to t_.nodes and may move its storage, so the
                    // result is kept in a local and the parent is looked up by index afterwards. A
                    // reference to the parent held across the call would dangle.
                    int child = AddNode((*it)[k], path + "/children/" + std::to_string(k), index, depth + 1);
                    if (child >= 0)
                        t_.nodes[static_cast<size_t>(index)].children.push_back(child);
                }
            }
        }
        return index;
    }

    /// Pass 2, once every object is known: field values, so references may point anywhere in the tree.
    void ReadFields() {
        // Each pending entry points into the parsed JSON, so that document must stay alive and
        // unchanged until this has run. The node list no longer grows at this point, which keeps
        // the `plan` reference valid while fields are read.
        for (const Pending& p : pending_) {
            ComponentSpec& plan = t_.nodes[static_cast<size_t>(p.node)].components[p.plan];
            // "type" and "enabled" were already consumed by AddComponents and are named here as
            // members that are not fields.
            plan.fields = plan.type->ReadFields(*p.entry, plan.jsonPath, *this, {"type", "enabled"});
        }
        pending_.clear();
    }

private:
    struct Pending {
        int node;
        size_t plan;
        const json* entry;
    };

    static std::string ShortDump(const json& j) {
        if (j.is_object())
            return "an object";
        if (j.is_array())
            return "an array";
        // The replace handler substitutes invalid UTF-8; the default one would throw while an
        // error message is being built. Text over 60 bytes is cut there and gets three dots, so
        // the result is at most 63 bytes.
        std::string s = j.dump(-1, ' ', false, json::error_handler_t::replace);
        return s.size() > 60 ? s.substr(0, 60) + "..." : s;
    }

    // A single number means uniform scale, so 2 becomes {2, 2, 2}. Anything else must be readable
    // as a vector.
    std::optional<Vector3> ReadScale(const json& v, const std::string& at) {
        if (v.is_number()) {
            auto s = fields::ReadNumber(v, at, *this, MaxCoordinate);
            if (!s)
                return std::nullopt;
            float f = static_cast<float>(*s);
            return Vector3{f, f, f};
        }
        return fields::ReadVector3(v, at, *this);
    }

    std::shared_ptr<const TemplateData> Nested(const json& v, const std::string& at,
                                               const std::string& outcome) {
        if (!v.is_string()) {
            Error(at, "expected a template path, got " + ShortDump(v));
            return nullptr;
        }
        const std::string& resourcePath = v.get_ref<const std::string&>();
        StoreAccess::Found found = store_.Resolve(resourcePath);
        switch (found.kind) {
            case StoreAccess::Kind::Template:
                return found.templ;
            // The nested file is still being read further up the call chain, so this file is part
            // of its own content, directly or through others. Copying it would never end, and its
            // node list is incomplete now.
            case StoreAccess::Kind::Loading:
                Error(at, "template " + Quoted(resourcePath) + " contains itself" + outcome);
                return nullptr;
            case StoreAccess::Kind::Scene:
                Error(at, "asset " + Quoted(resourcePath) + " is a scene, not a template" + outcome);
                return nullptr;
            default:
                Error(at, Unusable(found, resourcePath) + outcome);
                return nullptr;
        }
    }

    // Decides for each entry whether it adjusts a component of the nested root or adds a new one.
    // With inherited types [A, B] and entries B, C, C, the indexes are 1 (adds false), 2 and 3. A
    // bad entry is reported and skipped without using up an index.
    void AddComponents(const json& list, const std::string& path, int node) {
        if (!list.is_array()) {
            Error(path, "expected an array of components, got " + ShortDump(list));
            return;
        }
        // This reference stays valid because nothing in this function appends to t_.nodes.
        NodeSpec& n = t_.nodes[static_cast<size_t>(node)];
        std::vector<const RecordType*> inherited;
        if (n.nested)
            inherited = n.nested->ComponentTypes(0);
        int added = 0;
        for (size_t k = 0; k < list.size(); ++k) {
            const json& entry = list[k];
            std::string at = path + "/" + std::to_string(k);
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                Error(at, "expected a component {\"type\": \"Name\", ...}, got " + ShortDump(entry));
                continue;
            }
            const std::string& typeName = entry["type"].get_ref<const std::string&>();
            const RecordType* type = store_.Types().Find(typeName);
            if (!type) {
                Error(at + "/type", "unknown component type " + Quoted(typeName));
                continue;
            }
            if (!type->IsComponent()) {
                Error(at + "/type", typeName + " is a record type, not a component");
                continue;
            }
            ComponentSpec plan;
            plan.type = type;
            plan.jsonPath = at;
            // Held through a shared_ptr so that copies of the object can share one string.
            plan.site = std::make_shared<const std::string>(t_.file + ": " + at);
            if (auto e = entry.find("enabled"); e != entry.end())
                plan.enabled = fields::ReadBool(*e, at + "/enabled", *this);
            // Matching is by exact type, and the first inherited component of that type is taken.
            // Types added by this list are not put into `inherited`, so repeating a new type adds
            // another component, whereas repeating an inherited one targets the same component
            // again.
            auto same = std::find(inherited.begin(), inherited.end(), type);
            if (same != inherited.end()) {
                plan.adds = false;
                plan.index = static_cast<int>(same - inherited.begin());
            } else if (type->IsAbstract()) {
                Error(at + "/type", typeName + " is abstract; name one of its concrete types");
                continue;
            } else {
                // Counts on from the nested components in the order of addition.
                // TemplateData::ComponentTypes builds its list in the same order, and the two must
                // stay in step for an index to name the right component.
                plan.index = static_cast<int>(inherited.size()) + added++;
            }
            n.components.push_back(std::move(plan));
            // The component is recorded by position because later entries can move the vector's
            // storage. The entry itself is kept as a pointer into the JSON and read in ReadFields.
            pending_.push_back({node, n.components.size() - 1, &entry});
        }
    }

    TemplateData& t_;
    StoreAccess& store_;
    std::vector<Pending> pending_;
};

/// The LoadContext of a data asset file: no objects to refer to.
class DataReader final : public LoadContext {
public:
    // The file name is kept by reference, so the string must outlive the reader.
    DataReader(const std::string& file, StoreAccess& store) : file_(file), store_(store) {}

    void Error(const std::string& jsonPath, std::string_view message) override {
        store_.Report(file_ + ": " + (jsonPath.empty() ? "" : jsonPath + ": ") + std::string(message));
    }
    const TypeRegistry& Types() const override { return store_.Types(); }
    // Reports and fails for every path, so an object reference in a data asset never yields an
    // address.
    std::optional<ObjectAddress> FindObject(const std::string& jsonPath, std::string_view) override {
        Error(jsonPath, "object references need a template; a data asset has no objects");
        return std::nullopt;
    }
    std::vector<const RecordType*> ComponentTypes(const ObjectAddress&) override { return {}; }
    TemplateRef LoadTemplate(const std::string& jsonPath, std::string_view resourcePath) override {
        return LinkTemplate(*this, store_, jsonPath, resourcePath);
    }
    std::optional<DataAssetLink> LoadDataAsset(const std::string& jsonPath, std::string_view resourcePath,
                                               const RecordType& type) override {
        return LinkData(*this, store_, jsonPath, resourcePath, type);
    }

private:
    const std::string& file_;
    StoreAccess& store_;
};

}  // namespace

// --- TemplateData ----------------------------------------------------------------------------------

const std::string& TemplateData::NodeName(int i) const {
    // The node's own name comes first, then the nested root's, found by the same rule in its own
    // template. An unnamed node that nests an unnamed root therefore takes the nested file's
    // defaultName, not the generic child name.
    const NodeSpec& n = nodes[static_cast<size_t>(i)];
    if (n.name)
        return *n.name;
    if (n.nested)
        return n.nested->NodeName(0);
    return i == 0 ? defaultName : ChildName;
}

// Nested types come first, then the entries that add. Entries with adds false are skipped because
// their component is already in the nested part; counting them would shift the later indexes.
std::vector<const RecordType*> TemplateData::ComponentTypes(int i) const {
    const NodeSpec& n = nodes[static_cast<size_t>(i)];
    std::vector<const RecordType*> out;
    if (n.nested)
        out = n.nested->ComponentTypes(0);
    for (const ComponentSpec& c : n.components)
        if (c.adds)
            out.push_back(c.type);
    return out;
}

// Each element but the last must be a node that nests a template, and the walk continues inside
// that template. {2, 1} means node 1 of the template nested by node 2. An empty address, an index
// out of range or a step through a node without nesting gives {nullptr, -1}.
std::pair<const TemplateData*, int> TemplateData::Locate(const ObjectAddress& address) const {
    const TemplateData* t = this;
    for (size_t k = 0; k < address.size(); ++k) {
        int node = address[k];
        if (!t || node < 0 || static_cast<size_t>(node) >= t->nodes.size())
            return {nullptr, -1};
        if (k + 1 == address.size())
            return {t, node};
        t = t->nodes[static_cast<size_t>(node)].nested.get();
    }
    return {nullptr, -1};
}

// --- readers ---------------------------------------------------------------------------------------

void ReadTemplate(const json& root, TemplateData& out, StoreAccess& store) {
    TemplateReader reader(out, store);
    // The presence of "objects" alone makes the file a scene, whatever its value. A root that is
    // not a JSON object has no such member and falls through to AddNode, which reports it.
    if (root.contains("objects")) {
        out.scene = true;
        // The holder must be added before any root so that it takes index 0, which is passed to
        // AddNode as the parent of each root.
        out.nodes.push_back(NodeSpec{});
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "objects")
                reader.Error("/" + it.key(), "unknown member " + Quoted(it.key()) + " of a scene");
        const json& objects = root["objects"];
        if (!objects.is_array()) {
            reader.Error("/objects", "expected an array of object nodes");
        } else {
            for (size_t k = 0; k < objects.size(); ++k) {
                int child = reader.AddNode(objects[k], "/objects/" + std::to_string(k), 0, 1);
                if (child >= 0)
                    out.nodes[0].children.push_back(child);
            }
        }
    } else if (reader.AddNode(root, "", -1, 0) < 0) {
        // The root itself was refused (its nested template is missing): an empty object stands in, so
        // the file still yields a template and the error above explains why it is bare.
        out.nodes.push_back(NodeSpec{});
    }
    // Runs only after the whole tree exists, and while `root` is still alive for the pending
    // entries that point into it.
    reader.ReadFields();
}

std::optional<DataAssetLink> ReadDataAsset(const json& root, const std::string& file, StoreAccess& store,
                                           const std::function<void(const DataAssetLink&)>& publish) {
    DataReader reader(file, store);
    // find gives end() for a value that is not an object, so a file holding, say, an array ends in
    // the same error as one without a type.
    auto typeIt = root.find("type");
    if (typeIt == root.end() || !typeIt->is_string()) {
        reader.Error("/type", "expected a data asset type name");
        return std::nullopt;
    }
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    const RecordType* type = store.Types().Find(typeName);
    if (!type) {
        reader.Error("/type", "unknown data asset type " + Quoted(typeName));
        return std::nullopt;
    }
    // The type must be a concrete record: components belong to objects, and an abstract type has
    // no instance to create.
    if (type->IsComponent() || type->IsAbstract()) {
        reader.Error("/type",
                     type->Name() + (type->IsComponent() ? " is a component type; data assets are records"
                                                         : " is abstract"));
        return std::nullopt;
    }
    // From here on the asset is returned even when some of its fields turn out bad. Those fields
    // have no applier to run and keep what CreateRecord gave them.
    DataAssetLink link{type->CreateRecord(), type};
    // Must stay ahead of ReadFields, which can load other assets that lead back to this one.
    // Whoever receives the link in that window sees an instance whose fields are not filled in
    // yet.
    publish(link);
    // Passing true makes the appliers store asset links. With false, the one from ReadTemplateRef
    // would return without touching its member.
    const DetachedContext linking(true);
    for (const ErasedApplier& f : type->ReadFields(root, "", reader, {"type"})) f(link.asset.get(), linking);
    return link;
}

}  // namespace platform::detail

// --- references to other resources --------------------------------------------------------------------

namespace platform::detail::fields {

namespace {
// Accepts only an object whose single member is a string "asset"; any extra member is reported as
// well. The pointer returned leads into `v` and is valid only as long as `v` is.
const nlohmann::json* AssetPath(const nlohmann::json& v, const std::string& path, LoadContext& ctx) {
    if (!v.is_object() || v.size() != 1 || !v.contains("asset") || !v["asset"].is_string()) {
        ReportKind(v, path, ctx, "a resource reference {\"asset\": \"Folder/Name\"}");
        return nullptr;
    }
    return &v["asset"];
}
}  // namespace

std::optional<Applier<TemplateRef>> ReadTemplateRef(const nlohmann::json& v, const std::string& path,
                                                    LoadContext& ctx) {
    // Null is a value, an empty reference to be assigned. It differs from nullopt, which means the
    // field could not be read and there is nothing to apply.
    if (v.is_null())
        return Assign(TemplateRef{});
    const nlohmann::json* asset = AssetPath(v, path, ctx);
    if (!asset)
        return std::nullopt;
    TemplateRef ref = ctx.LoadTemplate(path + "/asset", asset->get_ref<const std::string&>());
    if (!ref)
        return std::nullopt;
    // The store keeps every template for the whole run; a weak link lets templates name each other
    // (a car that names its own template) without keeping each other alive.
    std::weak_ptr<const detail::TemplateData> weak = detail::TemplateAccess::Data(ref);
    // The link is locked each time the applier runs, not when the file is read. If the template is
    // gone by then, the member becomes an empty reference. A context that links no assets leaves
    // the member as it was.
    return [weak](TemplateRef& member, const ApplyContext& ac) {
        if (!ac.LinksAssets())
            return;
        auto strong = weak.lock();
        member = strong ? detail::TemplateAccess::Make(std::move(strong)) : TemplateRef{};
    };
}

// Returns the link itself instead of an applier, leaving the assignment to the caller. Null gives
// a link without an asset that still carries the expected type, so it can be told from a failed
// read, which is nullopt.
std::optional<DataAssetLink> ReadDataAssetRef(const nlohmann::json& v, const std::string& path,
                                              LoadContext& ctx, const RecordType& type) {
    if (v.is_null())
        return DataAssetLink{nullptr, &type};
    const nlohmann::json* asset = AssetPath(v, path, ctx);
    if (!asset)
        return std::nullopt;
    return ctx.LoadDataAsset(path + "/asset", asset->get_ref<const std::string&>(), type);
}

}  // namespace platform::detail::fields
