/*
 * Finds resource files under the assets folder, parses each at most once and hands out templates,
 * scenes, data assets and texts. A request path is cleaned and becomes a key into a shared cache;
 * on a miss the file is read and its content decides whether the entry is a template, a scene or a
 * data asset. The entry enters the cache before its file is read, because reading one file may
 * load others, even ones that refer back to it. Texts have a cache of their own. Failed loads are
 * logged and give an empty result rather than an exception.
 */
#include <cxxabi.h>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/ui/graphics.h"
#include "resources/template_data.h"

namespace platform {

namespace fs = std::filesystem;
using detail::StoreAccess;
using nlohmann::json;

namespace {

constexpr std::uintmax_t MaxFileBytes = 64u << 20;  // far above any real content; a guard against accidents

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

/// A resource path made safe: '/'-separated segments with "." and empty ones dropped, or nullopt with
/// the reason when it could leave the folder it is relative to.
std::optional<std::string> CleanPath(std::string_view path, std::string& why) {
    // Example: "Cars//./Car2/" becomes "Cars/Car2". An empty path or "." gives an empty string,
    // not an error; callers that need a file check for that, while FilesUnder takes it as the
    // whole Resources folder.
    if (path.find('\0') != std::string_view::npos) {
        why = "it contains a NUL character";
        return std::nullopt;
    }
    if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) {
        why = "use '/' between folders and no drive letters";
        return std::nullopt;
    }
    if (!path.empty() && path.front() == '/') {
        why = "absolute paths are not allowed";
        return std::nullopt;
    }
    std::string out;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (segment.empty() || segment == ".")
            continue;
        // Refused even where the path would stay inside, as in "Cars/../Maps".
        if (segment == "..") {
            why = "\"..\" segments are not allowed";
            return std::nullopt;
        }
        if (!out.empty())
            out += '/';
        out += segment;
    }
    return out;
}

std::string StripJson(std::string path) {
    constexpr std::string_view Ext = ".json";
    // The path must be longer than the extension, so one that is just ".json" stays as it is. Only
    // one extension is removed: "a.json.json" gives "a.json".
    if (path.size() > Ext.size() && path.compare(path.size() - Ext.size(), Ext.size(), Ext) == 0)
        path.resize(path.size() - Ext.size());
    return path;
}

std::string LastSegment(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CppName(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

}  // namespace

// The store's state and the loading behind it. It is also the StoreAccess passed to the readers,
// so references met inside a file come back through Resolve and share the same cache.
struct ResourceStore::Impl final : StoreAccess {
    // What is known of one file. `kind` tells which member counts: templ for Template, Scene and
    // Loading, data for Data. Missing and Broken entries are kept as well, so the file is not
    // tried again.
    struct Entry {
        Kind kind = Kind::Missing;
        std::shared_ptr<detail::TemplateData> templ;
        DataAssetLink data{};
    };

    fs::path assetsDir;
    std::shared_ptr<const TypeRegistry> types;
    // Keyed by the path under the assets folder without ".json" ("Resources/Prefabs/Cars/Car2"); a std::map
    // so entries stay put while loading one file loads others.
    std::map<std::string, Entry, std::less<>> files;
    // Keyed by the cleaned path, with its extension if one was given. An empty optional records a
    // failed lookup, so it is not repeated.
    std::map<std::string, std::optional<std::string>, std::less<>> texts;
    // Lines already logged; Report writes a repeated line only once over the store's life.
    std::unordered_set<std::string> reported;

    void Report(const std::string& line) override {
        if (reported.insert(line).second)
            log::Write(LogLevel::Error, line);
    }
    const TypeRegistry& Types() const override { return *types; }

    Found Resolve(std::string_view resourcePath) override {
        Found found;
        auto clean = CleanPath(resourcePath, found.detail);
        if (!clean || clean->empty()) {
            found.kind = Kind::BadPath;
            if (found.detail.empty())
                found.detail = "the path is empty";
            return found;
        }
        // Resource paths are relative to Resources and may be given with or without ".json":
        // "Cars/Car2.json" and "Cars/Car2" share the key "Resources/Cars/Car2".
        const Entry& e = Load("Resources/" + StripJson(*clean));
        found.kind = e.kind;
        found.templ = e.templ;
        found.data = e.data;
        return found;
    }

    std::string FileName(const std::string& key) const {
        return (assetsDir / (key + ".json")).generic_string();
    }

    const Entry& Load(const std::string& key) {
        if (auto it = files.find(key); it != files.end())
            return it->second;
        // Entered before anything is read, so a nested request for the same key gets this entry as
        // it stands instead of starting the load again.
        Entry& e = files[key];
        std::string file = FileName(key);
        std::error_code ec;
        fs::path path = assetsDir / (key + ".json");
        if (!fs::is_regular_file(path, ec)) {
            // a picture without a settings file is a sprite with no border
            if (fs::is_regular_file(assetsDir / (key + ".png"), ec))
                MakeSprite(key, e, nullptr);
            return e;  // Missing: whoever asked says so in their own words
        }
        auto size = fs::file_size(path, ec);
        // file_size reports failure through `ec`. A file of exactly 64 MiB still passes.
        if (ec || size > MaxFileBytes) {
            e.kind = Kind::Broken;
            Report(file + ": " + (ec ? "cannot be read" : "is larger than 64 MiB"));
            return e;
        }
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in.good() && !in.eof()) {
            e.kind = Kind::Broken;
            Report(file + ": cannot be read");
            return e;
        }
        // "Resources/" is 10 characters long, so "Resources/Cars/Car2" is passed on as the path
        // "Cars/Car2". A key outside that folder, such as a scene's, is passed whole.
        Parse(text.str(), file, LastSegment(key), key.rfind("Resources/", 0) == 0 ? key.substr(10) : key, e,
              *this);
        // Settings that describe a sprite are only half of it: the picture of the same name is
        // loaded into the asset just parsed.
        if (e.kind == Kind::Data && e.data.type->DerivesFrom<ui::Sprite>())
            MakeSprite(key, e, e.data.type->Cast<ui::Sprite>(e.data.asset.get()));
        return e;
    }

    /// Reads the picture `key`.png into `sprite` (a new Sprite data asset in `e` when null). A sprite
    /// whose picture cannot be read is broken, like a file that cannot be parsed.
    void MakeSprite(const std::string& key, Entry& e, ui::Sprite* sprite) {
        const fs::path picture = assetsDir / (key + ".png");
        const RecordType* type = types->Find<ui::Sprite>();
        if (!sprite) {
            // Without a registered Sprite type there is nothing to create, and the entry stays
            // Missing.
            if (!type)
                return;
            e.data = {type->CreateRecord(), type};
            sprite = static_cast<ui::Sprite*>(e.data.asset.get());
        }
        std::string error;
        if (!sprite->LoadPicture(picture, error)) {
            Report(picture.generic_string() + ": cannot read the sprite's picture (" + error + ")");
            e.kind = Kind::Broken;
            e.data = {};
            return;
        }
        sprite->SetName(key.rfind("Resources/", 0) == 0 ? key.substr(10) : key);
        e.kind = Kind::Data;
    }

    /// Parses `text` into `e`; every problem goes to `report`.
    void Parse(const std::string& text, const std::string& file, const std::string& stem,
               const std::string& path, Entry& e, StoreAccess& report) {
        try {
            std::string why;
            std::optional<json> parsed = ParseJson(text, why, /*allowComments=*/true);
            if (!parsed) {
                e.kind = Kind::Broken;
                report.Report(file + ": " + why);
                return;
            }
            const json& root = *parsed;
            if (!root.is_object()) {
                e.kind = Kind::Broken;
                report.Report(file +
                              ": expected an object node, a scene {\"objects\": [...]} or a data asset "
                              "{\"type\": ...} at the top level");
                return;
            }
            // The key "type" at the top level decides: with it the file is a data asset, without
            // it a template or scene.
            if (root.contains("type")) {
                // The callback may publish the asset before ReadDataAsset returns; an empty result
                // afterwards still turns the entry into Broken.
                auto link = detail::ReadDataAsset(root, file, report, [&](const DataAssetLink& published) {
                    e.kind = Kind::Data;  // visible from here on, so assets that name it back find it
                    e.data = published;
                });
                if (!link)
                    e.kind = Kind::Broken;
                return;
            }
            e.templ = std::make_shared<detail::TemplateData>();
            e.templ->path = path;
            e.templ->file = file;
            e.templ->defaultName = stem;
            e.templ->types = types;
            // templ must be set before the kind becomes Loading: a file read during ReadTemplate
            // that refers back here gets this half-filled TemplateData, which is then completed in
            // place.
            e.kind = Kind::Loading;
            detail::ReadTemplate(root, *e.templ, report);
            e.kind = e.templ->scene ? Kind::Scene : Kind::Template;
        } catch (const std::exception& error) {
            // Nothing in reading is expected to throw; if something does, the file counts as broken.
            e.kind = Kind::Broken;
            e.templ.reset();
            report.Report(file + ": could not be loaded: " + error.what());
        }
    }

    /// Resource keys of every .json file under `folder` (relative to Resources), sorted.
    std::vector<std::string> FilesUnder(std::string_view folder) {
        std::vector<std::string> keys;
        std::string why;
        auto clean = CleanPath(folder, why);
        if (!clean) {
            Report("[ResourceStore] bad resource folder " + Quoted(folder) + ": " + why);
            return keys;
        }
        fs::path root = assetsDir / "Resources" / *clean;
        std::error_code ec;
        if (!fs::is_directory(root, ec)) {
            Report("[ResourceStore] no resource folder " + Quoted(folder) + " (" + root.generic_string() +
                   ")");
            return keys;
        }
        fs::path resources = assetsDir / "Resources";
        // The error_code forms keep the walk from throwing; an error while stepping ends it, and
        // the keys found so far are returned.
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".json")
                continue;
            std::string relative = it->path().lexically_relative(resources).generic_string();
            keys.push_back("Resources/" + StripJson(relative));
        }
        // Directory iteration has no defined order, so sorting makes the LoadAll methods give the
        // same order each time.
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

ResourceStore::ResourceStore(fs::path assetsDir, std::shared_ptr<const TypeRegistry> types)
    : impl_(std::make_unique<Impl>()) {
    if (!types)
        throw std::invalid_argument("a resource store needs the registry of the types content may name");
    impl_->assetsDir = std::move(assetsDir);
    impl_->types = std::move(types);
    // The registry only collects its registration problems; they reach the log here, once for each
    // store created.
    for (const std::string& problem : impl_->types->Problems()) log::Write(LogLevel::Error, problem);
}

ResourceStore::~ResourceStore() = default;

const fs::path& ResourceStore::AssetsDir() const {
    return impl_->assetsDir;
}

const TypeRegistry& ResourceStore::Types() const {
    return *impl_->types;
}

// Loading counts as success, so a reference can be handed out while its template is still being
// read. A scene file is returned too; Instantiate refuses it, BuildScene takes it.
TemplateRef ResourceStore::LoadTemplate(std::string_view path) {
    StoreAccess::Found found = impl_->Resolve(path);
    std::string file = impl_->FileName("Resources/" + StripJson(std::string(path)));
    switch (found.kind) {
        case StoreAccess::Kind::Template:
        case StoreAccess::Kind::Scene:
        case StoreAccess::Kind::Loading:
            return detail::TemplateAccess::Make(found.templ);
        case StoreAccess::Kind::BadPath:
            impl_->Report("[ResourceStore] bad resource path " + Quoted(path) + ": " + found.detail);
            break;
        case StoreAccess::Kind::Missing:
            impl_->Report(file + ": no such template");
            break;
        case StoreAccess::Kind::Data:
            impl_->Report(file + ": is a data asset, not a template");
            break;
        case StoreAccess::Kind::Broken:
            break;  // its own errors are logged
    }
    return {};
}

// Scene paths are relative to the assets folder itself, without the "Resources/" prefix that
// Resolve adds, so the path is cleaned here. A plain template is accepted as well, and BuildScene
// builds it as a single root.
TemplateRef ResourceStore::LoadScene(std::string_view path) {
    std::string why;
    auto clean = CleanPath(path, why);
    if (!clean || clean->empty()) {
        impl_->Report("[ResourceStore] bad scene path " + Quoted(path) + ": " +
                      (clean ? "the path is empty" : why));
        return {};
    }
    std::string key = StripJson(*clean);
    const Impl::Entry& e = impl_->Load(key);
    switch (e.kind) {
        case StoreAccess::Kind::Template:
        case StoreAccess::Kind::Scene:
        case StoreAccess::Kind::Loading:
            return detail::TemplateAccess::Make(e.templ);
        case StoreAccess::Kind::Missing:
            impl_->Report(impl_->FileName(key) + ": no such scene");
            break;
        case StoreAccess::Kind::Data:
            impl_->Report(impl_->FileName(key) + ": is a data asset, not a scene");
            break;
        default:
            break;
    }
    return {};
}

// Loads and caches each file under the folder to learn its kind. Scenes and data assets are passed
// over without a message; broken files have been logged by Load.
std::vector<TemplateRef> ResourceStore::LoadAllTemplates(std::string_view folder) {
    std::vector<TemplateRef> out;
    for (const std::string& key : impl_->FilesUnder(folder)) {
        const Impl::Entry& e = impl_->Load(key);
        if (e.kind == StoreAccess::Kind::Template)
            out.push_back(detail::TemplateAccess::Make(e.templ));
    }
    return out;
}

const RecordType* ResourceStore::FindRecordType(std::type_index type) {
    const RecordType* found = impl_->types->Find(type);
    if (!found)
        impl_->Report("[ResourceStore] type " + CppName(type) + " is not registered; it has no data assets");
    return found;
}

std::optional<DataAssetLink> ResourceStore::LoadDataLink(std::string_view path, const RecordType& type) {
    StoreAccess::Found found = impl_->Resolve(path);
    std::string file = impl_->FileName("Resources/" + StripJson(std::string(path)));
    switch (found.kind) {
        case StoreAccess::Kind::Data:
            // The link keeps the stored type, which may be more derived than the one asked for, so
            // the caller can tell what it really got.
            if (found.data.type->DerivesFrom(type))
                return found.data;
            impl_->Report(file + ": is a " + found.data.type->Name() + ", not a " + type.Name());
            break;
        case StoreAccess::Kind::BadPath:
            impl_->Report("[ResourceStore] bad resource path " + Quoted(path) + ": " + found.detail);
            break;
        case StoreAccess::Kind::Missing:
            impl_->Report(file + ": no such data asset");
            break;
        case StoreAccess::Kind::Broken:
            break;
        default:
            impl_->Report(file + ": is a template, not a data asset");
            break;
    }
    return std::nullopt;
}

std::vector<DataAssetLink> ResourceStore::LoadAllDataLinks(std::string_view folder, const RecordType& type) {
    std::vector<DataAssetLink> out;
    for (const std::string& key : impl_->FilesUnder(folder)) {
        const Impl::Entry& e = impl_->Load(key);
        // A file of another type is normal in a folder and is skipped without a message, unlike in
        // LoadDataLink.
        if (e.kind == StoreAccess::Kind::Data && e.data.type->DerivesFrom(type))
            out.push_back(e.data);
    }
    return out;
}

// Searches the files cached so far and loads nothing; an asset that did not come from one of them
// gives an empty string.
std::string ResourceStore::FileOfAsset(const std::shared_ptr<const void>& asset) const {
    if (!asset)
        return {};
    // Copies handed out alias the stored pointer (possibly at a base's address), so ownership decides.
    for (const auto& [key, e] : impl_->files)
        if (e.kind == StoreAccess::Kind::Data && !e.data.asset.owner_before(asset) &&
            !asset.owner_before(e.data.asset))
            return impl_->FileName(key);
    return {};
}

// Looks for the exact file name first, then for the name with some extension added. The result is
// cached under the path as asked, so "intro" and "intro.txt" are separate entries even when they
// lead to the same file.
std::optional<std::string> ResourceStore::LoadText(std::string_view path) {
    std::string why;
    auto clean = CleanPath(path, why);
    if (!clean || clean->empty()) {
        impl_->Report("[ResourceStore] bad resource path " + Quoted(path) + ": " +
                      (clean ? "the path is empty" : why));
        return std::nullopt;
    }
    if (auto it = impl_->texts.find(*clean); it != impl_->texts.end())
        return it->second;
    // Inserted empty before the search, so a failure at any return below stays cached and later
    // calls give nullopt without searching or logging again.
    std::optional<std::string>& cached = impl_->texts[*clean];

    fs::path wanted = impl_->assetsDir / "Resources" / *clean;
    std::error_code ec;
    fs::path chosen;
    if (fs::is_regular_file(wanted, ec)) {
        chosen = wanted;  // the path already names the file, extension included
    } else {
        // Any extension: .txt first, then .json, then the rest by name, so the choice never depends on
        // the order the folder lists its files in.
        std::vector<fs::path> candidates;
        // The stem drops only the last extension: for "intro", both "intro.txt" and "intro.json"
        // match but "intro.en.txt" does not, its stem being "intro.en".
        for (fs::directory_iterator it(wanted.parent_path(), ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().stem() == wanted.filename())
                candidates.push_back(it->path());
        auto rank = [](const fs::path& p) {
            return p.extension() == ".txt" ? 0 : p.extension() == ".json" ? 1 : 2;
        };
        // Example: intro.csv, intro.json and intro.txt rank 2, 1 and 0, so intro.txt is chosen;
        // names decide only between equal ranks.
        std::sort(candidates.begin(), candidates.end(), [&](const fs::path& a, const fs::path& b) {
            return rank(a) != rank(b) ? rank(a) < rank(b) : a.filename() < b.filename();
        });
        if (!candidates.empty())
            chosen = candidates.front();
    }
    if (chosen.empty()) {
        impl_->Report(wanted.generic_string() + ".*: no such text resource");
        return std::nullopt;
    }
    std::ifstream in(chosen, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        impl_->Report(chosen.generic_string() + ": cannot be read");
        return std::nullopt;
    }
    cached = text.str();
    return cached;
}

TemplateRef ResourceStore::ParseTemplate(std::string_view text, std::string_view fileName) {
    // Errors of this one text go straight to the log: it is not cached, so asking twice reports twice.
    struct Direct final : StoreAccess {
        Impl& impl;
        explicit Direct(Impl& i) : impl(i) {}
        void Report(const std::string& line) override { log::Write(LogLevel::Error, line); }
        const TypeRegistry& Types() const override { return *impl.types; }
        // Files that the text refers to are still loaded through the store, so they are cached and
        // their own errors are logged once.
        Found Resolve(std::string_view resourcePath) override { return impl.Resolve(resourcePath); }
    } direct(*impl_);
    // The entry lives only for this call and never enters `files`, so a lookup by path cannot find
    // the parsed text.
    Impl::Entry e;
    std::string name(fileName);
    impl_->Parse(std::string(text), name, StripJson(LastSegment(name)), name, e, direct);
    if (e.kind == StoreAccess::Kind::Data) {
        log::Write(LogLevel::Error, name + ": is a data asset, not a template");
        return {};
    }
    return e.templ && e.kind != StoreAccess::Kind::Broken ? detail::TemplateAccess::Make(e.templ)
                                                          : TemplateRef{};
}

}  // namespace platform
