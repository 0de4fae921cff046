// The resource store: templates, data assets and text loaded by resource path from assets/Resources,
// and the instantiation of templates into the scene. The file format is described in docs/templates.md.
//
// Every file is read and parsed once per store; every asset exists once (one shared instance). Load
// errors are logged once each, naming the file and the JSON path, and never throw: a missing or broken
// file gives an empty result, a bad value leaves its field at the type's default while the rest of the
// file still loads, and a child whose nested template cannot be loaded is left out.
// Main thread only.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/scene.h"

namespace platform {

namespace detail {
struct TemplateData;
struct TemplateAccess;
}  // namespace detail

/// A loaded template (or scene file): immutable and shared. Copies are cheap and compare equal when
/// they name the same loaded file. Empty when loading failed.
class TemplateRef {
public:
    TemplateRef() = default;

    explicit operator bool() const { return data_ != nullptr; }
    bool operator==(const TemplateRef& other) const { return data_ == other.data_; }

    /// The path it was loaded by ("Prefabs/Cars/Car2", "Scenes/Main"); empty for an empty reference.
    const std::string& Path() const;
    /// The root object's name in the template; copies made by Instantiate add "(Clone)".
    const std::string& Name() const;
    /// True for a scene file with several root objects: BuildScene builds it, Instantiate refuses it.
    bool IsScene() const;
    /// The registered types of the root object's components, in order; empty for a scene.
    std::vector<const RecordType*> RootComponentTypes() const;

    /// True when the root object carries a component that is a T.
    template <class T>
    bool RootHas() const {
        for (const RecordType* t : RootComponentTypes())
            if (t->DerivesFrom<T>())
                return true;
        return false;
    }
    /// A detached instance of the root's first component that is a T, with the template's values set,
    /// for reading a template's settings without building it (a level's index). References and asset
    /// links stay empty; it is never attached to a scene and gets no hooks. Lives as long as the
    /// template; nullptr when the root has no T.
    template <class T>
    const T* Prototype() const {
        return dynamic_cast<const T*>(RootPrototype([](const RecordType& t) { return t.DerivesFrom<T>(); }));
    }

private:
    friend struct detail::TemplateAccess;
    explicit TemplateRef(std::shared_ptr<const detail::TemplateData> data) : data_(std::move(data)) {}
    const Component* RootPrototype(const std::function<bool(const RecordType&)>& accepts) const;

    std::shared_ptr<const detail::TemplateData> data_;
};

/// Builds a copy of `templ` in `scene` under `parent` (nullptr = a root object), standing at the
/// template root's own position, rotation and scale (local to `parent`). The copy's root is named the
/// template's name + "(Clone)"; inactive objects are built inactive. Every behaviour of the copy gets
/// OnCreated only after all fields of the whole copy are set. Throws MissingObjectError for an empty
/// reference and std::invalid_argument for a scene file.
SceneObject& Instantiate(const TemplateRef& templ, Scene& scene, Transform* parent = nullptr);
/// The same under `parent`, in `parent`'s scene.
SceneObject& Instantiate(const TemplateRef& templ, Transform& parent);
/// Builds every root object of a scene file (or the one root of a template, keeping its name) in
/// `scene`; returns the roots in file order. Empty for an empty reference.
std::vector<SceneObject*> BuildScene(const TemplateRef& sceneFile, Scene& scene);

/// Loads resources by path from `<assets>/Resources`: "Prefabs/Levels/Level1" names
/// `<assets>/Resources/Prefabs/Levels/Level1.json`. Paths are relative, use '/', and may not leave the
/// folder (absolute paths and ".." segments are rejected with a logged error).
class ResourceStore {
public:
    /// `assetsDir` holds Resources/ and Scenes/; `types` names every type its files may use (shared
    /// with every template loaded here; std::invalid_argument when null). Logs its registration problems.
    ResourceStore(std::filesystem::path assetsDir, std::shared_ptr<const TypeRegistry> types);
    ~ResourceStore();
    ResourceStore(const ResourceStore&) = delete;
    ResourceStore& operator=(const ResourceStore&) = delete;

    const std::filesystem::path& AssetsDir() const;
    /// The registry this store reads its files with.
    const TypeRegistry& Types() const;

    /// The template at `path`; empty (and logged once) when it is missing, broken or not a template.
    TemplateRef LoadTemplate(std::string_view path);
    /// A scene file, by path relative to the assets folder ("Scenes/Main" = `<assets>/Scenes/Main.json`).
    TemplateRef LoadScene(std::string_view path);
    /// Every template file under `folder` (all depths), sorted by path. Data assets there are skipped;
    /// broken files are logged once and skipped.
    std::vector<TemplateRef> LoadAllTemplates(std::string_view folder);
    /// Every template under `folder` whose root carries a component that is a T, sorted by path.
    template <class T>
    std::vector<TemplateRef> LoadAllTemplates(std::string_view folder) {
        std::vector<TemplateRef> out;
        for (TemplateRef& t : LoadAllTemplates(folder))
            if (t.RootHas<T>())
                out.push_back(std::move(t));
        return out;
    }

    /// The data asset at `path` as a T (its registered type is T or derives from it); nullptr (and
    /// logged once) otherwise. The same instance for every call.
    template <class T>
    std::shared_ptr<T> LoadData(std::string_view path) {
        const RecordType* type = FindRecordType(std::type_index(typeid(T)));
        if (!type)
            return nullptr;
        auto link = LoadDataLink(path, *type);
        if (!link)
            return nullptr;
        return std::shared_ptr<T>(link->asset, link->type->template Cast<T>(link->asset.get()));
    }
    /// Every data asset under `folder` (all depths) whose type is T or derives from it, sorted by path.
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        const RecordType* type = FindRecordType(std::type_index(typeid(T)));
        if (!type)
            return out;
        for (const DataAssetLink& link : LoadAllDataLinks(folder, *type))
            out.push_back(std::shared_ptr<T>(link.asset, link.type->template Cast<T>(link.asset.get())));
        return out;
    }

    /// The file a data asset of this store was read from, as load errors name it; empty for anything
    /// else. For messages about a data asset's values (its fields sit at "/name" in that file).
    template <class T>
    std::string FileOf(const std::shared_ptr<T>& asset) const {
        return FileOfAsset(std::shared_ptr<const void>(asset));
    }

    /// The text of the file at `path` with any extension ("Other/names" finds Other/names.txt or
    /// Other/names.json; .txt first, then .json, then others by name). nullopt (logged once) when missing.
    std::optional<std::string> LoadText(std::string_view path);

    /// Reads `text` as the contents of a template or scene file called `fileName` in messages, without
    /// caching it. References to other resources load through this store as usual. For tools and fuzzing.
    TemplateRef ParseTemplate(std::string_view text, std::string_view fileName);

private:
    struct Impl;
    const RecordType* FindRecordType(std::type_index type);
    std::optional<DataAssetLink> LoadDataLink(std::string_view path, const RecordType& type);
    std::vector<DataAssetLink> LoadAllDataLinks(std::string_view folder, const RecordType& type);
    std::string FileOfAsset(const std::shared_ptr<const void>& asset) const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
