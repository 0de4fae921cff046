// The loaded form of a template or scene file, shared by the loader, the store and instantiation.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/detail/field_reader.h"
#include "platform/registry.h"
#include "platform/resources.h"

namespace platform::detail {

/// Every coordinate, size, scale and angle a file gives stays within this, in metres (or degrees, or a
/// scale factor): 100 km, beyond which single-precision positions lose centimetres and the physics
/// library's trees lose their footing.
constexpr double MaxCoordinate = 100000;

struct TemplateData;

/// One component entry of an object node, with its field values read and checked.
struct ComponentSpec {
    const RecordType* type = nullptr;
    std::vector<ErasedApplier> fields;
    std::optional<bool> enabled;
    int index = 0;     ///< position in the object's final component list (nested ones first)
    bool adds = true;  ///< false: sets fields of a component the nested template already puts there
    std::string jsonPath;
    std::shared_ptr<const std::string> site;  ///< "<file>: <jsonPath>", given to every copy
};

/// One object node. A nested node copies another template's root (and its subtree) and then applies
/// its own values on top; unset optionals keep the nested template's values (or the defaults).
struct NodeSpec {
    int parent = -1;
    std::vector<int> children;
    std::shared_ptr<const TemplateData> nested;
    std::optional<std::string> name;
    std::optional<bool> active;
    std::optional<int> layer;
    std::optional<std::string> tag;
    std::optional<Vector3> position;
    std::optional<Quaternion> rotation;
    std::optional<Vector3> scale;
    std::vector<ComponentSpec> components;
    std::string jsonPath;
};

struct TemplateData {
    std::string path;             ///< the path it was loaded by
    std::string file;             ///< the file as messages name it
    std::string defaultName;      ///< the root's name when the node has none: the file's own name
    bool scene = false;           ///< node 0 is then a holder without an object; its children are the roots
    std::vector<NodeSpec> nodes;  ///< node 0 is the root; parents come before their children
    /// The registry its component types belong to, kept alive while any copy of the template exists.
    std::shared_ptr<const TypeRegistry> types;

    /// Detached root components made by TemplateRef::Prototype, by component index.
    mutable std::map<int, std::unique_ptr<Component>> prototypes;

    /// The name the object of node `i` gets.
    const std::string& NodeName(int i) const;
    /// Registered types of the components of node `i`'s object, in order.
    std::vector<const RecordType*> ComponentTypes(int i) const;
    /// The template that holds the node at `address` (walking nested nodes) and that node's index;
    /// nullptr for an address that names nothing.
    std::pair<const TemplateData*, int> Locate(const ObjectAddress& address) const;
};

struct TemplateAccess {
    static TemplateRef Make(std::shared_ptr<const TemplateData> data) { return TemplateRef(std::move(data)); }
    static const std::shared_ptr<const TemplateData>& Data(const TemplateRef& ref) { return ref.data_; }
};

/// What reading a template needs from the store.
class StoreAccess {
public:
    enum class Kind { Missing, BadPath, Broken, Loading, Template, Scene, Data };
    struct Found {
        Kind kind = Kind::Missing;
        std::shared_ptr<const TemplateData> templ;
        DataAssetLink data{};
        std::string detail;  ///< why a path was rejected
    };
    /// Writes one error line (once: repeats of the same line are dropped).
    virtual void Report(const std::string& line) = 0;
    /// The registry the store reads every file with.
    virtual const TypeRegistry& Types() const = 0;
    /// Loads (or finds cached) the resource at `resourcePath`.
    virtual Found Resolve(std::string_view resourcePath) = 0;

protected:
    ~StoreAccess() = default;
};

/// Fills `out` (path, file and defaultName already set) from the parsed file `root`: a node, or
/// {"objects": [nodes]} for a scene. Every problem is reported through `store`.
void ReadTemplate(const nlohmann::json& root, TemplateData& out, StoreAccess& store);

/// Creates a data asset of the type `root["type"]` names and sets its fields; nullopt after reporting.
/// `publish` is called with the new instance before its fields are read, so assets that refer back
/// to it find it.
std::optional<DataAssetLink> ReadDataAsset(const nlohmann::json& root, const std::string& file,
                                           StoreAccess& store,
                                           const std::function<void(const DataAssetLink&)>& publish);

/// An ApplyContext with no objects: for prototypes (no asset links) and data assets (with them).
class DetachedContext final : public ApplyContext {
public:
    explicit DetachedContext(bool linksAssets) : linksAssets_(linksAssets) {}
    SceneObject* Object(const ObjectAddress&) const override { return nullptr; }
    Component* ComponentAt(const ObjectAddress&, int) const override { return nullptr; }
    bool LinksAssets() const override { return linksAssets_; }

private:
    bool linksAssets_;
};

}  // namespace platform::detail
