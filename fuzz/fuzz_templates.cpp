// Feeds arbitrary bytes as a template or scene file through loading, instantiation and prototypes.
// The store's folder holds a nested template and a data asset so references have something to reach.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RegisterTypes.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/scene.h"

namespace fuzz_templates {

enum class FuzzMode { Off, On };

// Serves both as an inline value and as a shared asset: FuzzProbe holds it directly, in a vector
// and through a shared_ptr. Its own next pointer lets one asset lead to another, as Item.json does
// with Leaf.json.
struct FuzzRecord {
    int a = 0;
    std::vector<float> b;
    std::shared_ptr<FuzzRecord> next;
};

struct FuzzMarker : platform::Component {};

// One field of every kind, so fuzzed files reach every reader.
struct FuzzProbe : platform::Behaviour {
    bool flag = false;
    int count = 0;
    unsigned char small = 0;
    long long big = 0;
    float speed = 0;
    double ratio = 0;
    std::string label;
    platform::Vector3 offset;
    platform::Quaternion turn;
    platform::Color tint;
    FuzzMode mode = FuzzMode::Off;
    std::vector<int> numbers;
    std::vector<std::vector<std::string>> words;
    std::vector<platform::Transform*> points;
    platform::SceneObject* target = nullptr;
    platform::Handle<platform::SceneObject> held;
    platform::Handle<FuzzProbe> buddy;
    FuzzMarker* marker = nullptr;
    platform::TemplateRef part;
    std::vector<platform::TemplateRef> parts;
    std::shared_ptr<FuzzRecord> asset;
    FuzzRecord record;
    std::vector<FuzzRecord> records;

    // Reads what the fields point at, so a reference into a wrong or freed object shows up here.
    void OnCreated() override {
        // Pointers that a file leaves out stay null, so each one is tested before use. The sum
        // goes into count to give the reads a result.
        for (platform::Transform* p : points)
            if (p)
                count += static_cast<int>(p->Object().Name().size());
        if (target)
            count += target->Layer();
        if (buddy)
            count += buddy->count;
        if (marker)
            count += marker->Enabled() ? 1 : 0;
        if (asset)
            count += asset->a;
    }
};

namespace {

// Every type the game registers, and the probes above, so fuzzed files reach every reader and component.
std::shared_ptr<const platform::TypeRegistry> FuzzTypes() {
    auto types = std::make_shared<platform::TypeRegistry>();
    platform::RegisterTypes(*types);
    ::RegisterTypes(*types);

    types->RegisterEnum<FuzzMode>("FuzzMode").Value("Off", FuzzMode::Off).Value("On", FuzzMode::On);

    types->RegisterRecord<FuzzRecord>("FuzzRecord")
        .Field("a", &FuzzRecord::a)
        .Field("b", &FuzzRecord::b)
        .Field("next", &FuzzRecord::next);

    types->RegisterComponent<FuzzMarker>("FuzzMarker");

    // The strings are the keys a file uses. A field added to FuzzProbe stays out of reach of
    // fuzzed files until it is also listed here.
    types->RegisterComponent<FuzzProbe>("FuzzProbe")
        .Field("flag", &FuzzProbe::flag)
        .Field("count", &FuzzProbe::count)
        .Field("small", &FuzzProbe::small)
        .Field("big", &FuzzProbe::big)
        .Field("speed", &FuzzProbe::speed)
        .Field("ratio", &FuzzProbe::ratio)
        .Field("label", &FuzzProbe::label)
        .Field("offset", &FuzzProbe::offset)
        .Field("turn", &FuzzProbe::turn)
        .Field("tint", &FuzzProbe::tint)
        .Field("mode", &FuzzProbe::mode)
        .Field("numbers", &FuzzProbe::numbers)
        .Field("words", &FuzzProbe::words)
        .Field("points", &FuzzProbe::points)
        .Field("target", &FuzzProbe::target)
        .Field("held", &FuzzProbe::held)
        .Field("buddy", &FuzzProbe::buddy)
        .Field("marker", &FuzzProbe::marker)
        .Field("part", &FuzzProbe::part)
        .Field("parts", &FuzzProbe::parts)
        .Field("asset", &FuzzProbe::asset)
        .Field("record", &FuzzProbe::record)
        .Field("records", &FuzzProbe::records);
    return types;
}

// Creates missing parent folders first, since ofstream does not make them. The temporary stream
// closes at the end of its statement, so the file is complete when Write returns; an existing file
// is overwritten.
void Write(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A private assets folder with a few resources for fuzzed files to name.
platform::ResourceStore& Store() {
    // Built on the first call and kept for the whole process, so the files are written once and
    // later inputs share this store and its type registry.
    static std::unique_ptr<platform::ResourceStore> store = [] {
        // mkdtemp replaces the X's in place, which is why pattern is a writable array and is then
        // used as the path. When it returns null, a fixed folder takes over.
        char pattern[] = "/tmp/fuzz_templates_XXXXXX";
        std::filesystem::path root = mkdtemp(pattern) ? pattern : "/tmp/fuzz_templates";
        // The probe's target names the child Tip, which gives reference lookup inside a template
        // something to resolve.
        Write(root / "Resources/Prefabs/Part.json",
              R"({"name": "Part", "components": [{"type": "FuzzProbe", "target": {"ref": "Tip"}}],
                  "children": [{"name": "Tip", "components": [{"type": "FuzzMarker"}]}]})");
        Write(root / "Resources/Prefabs/Shell.json", R"({"template": "Prefabs/Part", "name": "Shell"})");
        Write(root / "Resources/Data/Item.json",
              R"({"type": "FuzzRecord", "a": 3, "next": {"asset": "Data/Leaf"}})");
        Write(root / "Resources/Data/Leaf.json", R"({"type": "FuzzRecord", "b": [1, 2]})");
        Write(root / "Resources/Other/text.txt", "text");
        return std::make_unique<platform::ResourceStore>(root, FuzzTypes());
    }();
    return *store;
}

}  // namespace
}  // namespace fuzz_templates

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::log::SetConsoleLevel(platform::LogLevel::Off);
        return true;
    }();
    (void)quiet;
    platform::ResourceStore& store = fuzz_templates::Store();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Text that gives no template comes back as an empty reference and ends the run before a scene
    // is built.
    platform::TemplateRef templ = store.ParseTemplate(text, "fuzz.json");
    if (!templ)
        return 0;
    // A new scene for each input, destroyed on return, keeps the objects of one input out of the
    // next; the store is what carries over.
    platform::Scene scene;
    if (templ.IsScene()) {
        platform::BuildScene(templ, scene);
    } else {
        // The first copy has no parent and the second is placed under it, so instantiation runs
        // both ways on the same template.
        platform::SceneObject& copy = platform::Instantiate(templ, scene);
        platform::Instantiate(templ, scene, &copy.GetTransform());
        (void)templ.Prototype<fuzz_templates::FuzzProbe>();
    }
    // Destruction queued while the input was built is carried out here, while the scene is still
    // whole.
    scene.FlushDestroyed();
    return 0;
}
