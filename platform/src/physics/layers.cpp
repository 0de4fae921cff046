// The layer collision matrix and the project's physics settings file.
//
// File format (assets/ProjectSettings/physics.json):
//   {
//     "gravity": [0, -9.81, 0],
//     "layers": [ {"index": 0, "name": "Default", "collidesWith": ["Rivals", 9]}, ... ]
//   }
// `collidesWith` names layers by name or index. A pair of layers collides when either layer's list
// names the other; a pair of two layers that have no list collides (the default for unused layers);
// a listed layer collides with nothing it does not name.
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace platform {

namespace {
// Keeps one bit mask per layer saying which layers it collides with, and fills the masks and
// gravity from JSON text. Load reads the file and hands its text to Parse, which starts from the
// defaults, logs what it cannot use and keeps the rest. Parse first collects names and list
// positions, then turns the lists into bits, and last settles each pair of layers. SetCollides
// writes both directions of a pair, which keeps the matrix symmetric.
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}
bool InRange(int layer) {
    return layer >= 0 && layer < LayerCount;
}
// Larger than any world content is built for (about 100 g), and well inside what the solver takes.
constexpr double MaxGravity = 1000;
// An integer from the file as a layer number; numbers far outside 0…31 become -1 instead of wrapping
// into range.
int LayerNumber(const nlohmann::json& n) {
    // The range is tested at full width before narrowing: 4294967297 cast straight to a 32-bit int
    // would become layer 1, but gives -1 here. Callers must have checked that the value is an
    // integer.
    if (n.is_number_unsigned())
        return n.get<unsigned long long>() < LayerCount ? static_cast<int>(n.get<unsigned long long>()) : -1;
    long long v = n.get<long long>();
    return v >= 0 && v < LayerCount ? static_cast<int>(v) : -1;
}
}  // namespace

CollisionMatrix::CollisionMatrix() {
    // Everything collides until told otherwise; Parse relies on this for pairs it leaves alone.
    masks_.fill(AllLayers);
}

bool CollisionMatrix::Collides(int a, int b) const {
    if (!InRange(a) || !InRange(b))
        return false;
    // Bit b of mask a holds the answer; bit a of mask b holds the same one.
    return (masks_[static_cast<size_t>(a)] >> b) & 1u;
}

void CollisionMatrix::SetCollides(int a, int b, bool collide) {
    if (!InRange(a) || !InRange(b)) {
        log::Error("[CollisionMatrix::SetCollides] layers {0} and {1} must be within 0…31; nothing changed",
                   a, b);
        return;
    }
    // Sets or clears one direction. Turning off 2 and 5 clears bit 5 in mask 2 and bit 2 in mask
    // 5; when a equals b, both calls touch the same bit.
    auto set = [&](int x, int y) {
        uint32_t& m = masks_[static_cast<size_t>(x)];
        m = collide ? (m | (1u << y)) : (m & ~(1u << y));
    };
    set(a, b);
    set(b, a);
}

// A layer out of range gets an empty mask, in line with Collides returning false for it.
uint32_t CollisionMatrix::Mask(int layer) const {
    return InRange(layer) ? masks_[static_cast<size_t>(layer)] : 0u;
}

// Returns a reference, so a layer out of range needs a string that outlives the call, which
// EmptyName's static provides.
const std::string& CollisionMatrix::Name(int layer) const {
    return InRange(layer) ? names_[static_cast<size_t>(layer)] : EmptyName();
}

// Does not check for duplicates; if two layers share a name, LayerOf finds the lower number.
void CollisionMatrix::SetName(int layer, std::string name) {
    if (!InRange(layer)) {
        log::Error("[CollisionMatrix::SetName] layer {0} must be within 0…31", layer);
        return;
    }
    names_[static_cast<size_t>(layer)] = std::move(name);
}

int CollisionMatrix::LayerOf(std::string_view name) const {
    // Unnamed layers hold an empty name, so without this test an empty request would match the
    // first of them.
    if (name.empty())
        return -1;
    for (int i = 0; i < LayerCount; ++i)
        if (names_[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

PhysicsSettings PhysicsSettings::Load(const std::filesystem::path& file) {
    // Binary mode passes the bytes to the parser without newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::Error("[PhysicsSettings] cannot read '{0}'; every layer collides with every layer",
                   file.string());
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string());
}

// A faulty part costs only itself: bad gravity keeps the default, and the layers are still read.
// The source text serves only the log messages.
PhysicsSettings PhysicsSettings::Parse(std::string_view json, std::string_view source) {
    PhysicsSettings out;
    std::string why;
    std::optional<nlohmann::json> parsed = ParseJson(json, why);
    if (!parsed) {
        log::Error("[PhysicsSettings] '{0}': {1}; every layer collides with every layer", source, why);
        return out;
    }
    // The list pointers gathered below point into this document, so it has to stay alive and
    // unchanged until they are resolved.
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) {
        log::Error("[PhysicsSettings] '{0}' is not a JSON object; every layer collides with every layer",
                   source);
        return out;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "gravity" && it.key() != "layers")
            log::Warning("[PhysicsSettings] '{0}': unknown key \"{1}\" ignored", source, it.key());

    if (doc.contains("gravity")) {
        const auto& g = doc["gravity"];
        bool ok = g.is_array() && g.size() == 3;
        for (size_t i = 0; ok && i < 3; ++i) ok = g[i].is_number();
        if (!ok) {
            log::Error("[PhysicsSettings] '{0}': /gravity must be [x, y, z] numbers; using (0, -9.81, 0)",
                       source);
        } else {
            float axes[3];
            // The first bad axis ends the loop, and gravity is assigned only when all three pass.
            // For [0, -2000, 0] the second axis is logged and the default stays whole, while
            // exactly 1000 is still accepted.
            for (size_t i = 0; ok && i < 3; ++i) {
                double a = g[i].get<double>();
                ok = std::isfinite(a) && std::fabs(a) <= MaxGravity;
                if (!ok)
                    log::Error(
                        "[PhysicsSettings] '{0}': /gravity/{1}: {2} m/s² is outside -{3}…{3}; using (0, "
                        "-9.81, "
                        "0)",
                        source, i, g[i].dump(), MaxGravity);
                axes[i] = static_cast<float>(a);
            }
            if (ok)
                out.gravity = {axes[0], axes[1], axes[2]};
        }
    }
    if (!doc.contains("layers"))
        return out;
    const auto& layers = doc["layers"];
    if (!layers.is_array()) {
        log::Error("[PhysicsSettings] '{0}': /layers must be an array; every layer collides with every layer",
                   source);
        return out;
    }

    // Names first, so that lists may name layers declared further down.
    std::array<const nlohmann::json*, LayerCount> lists{};
    for (size_t i = 0; i < layers.size(); ++i) {
        const auto& entry = layers[i];
        std::string path = "/layers/" + std::to_string(i);
        // The order matters: the key is looked up only in an object, and its type is read only if
        // it exists.
        if (!entry.is_object() || !entry.contains("index") || !entry["index"].is_number_integer()) {
            log::Error("[PhysicsSettings] '{0}': {1} needs an integer \"index\"; entry ignored", source,
                       path);
            continue;
        }
        int index = LayerNumber(entry["index"]);
        if (!InRange(index)) {
            log::Error("[PhysicsSettings] '{0}': {1}/index {2} is outside 0…31; entry ignored", source, path,
                       entry["index"].dump());
            continue;
        }
        // An earlier entry that gave this layer a name or a list keeps it; the later one is
        // dropped whole, not merged.
        if (lists[static_cast<size_t>(index)] || !out.layers.Name(index).empty()) {
            log::Error("[PhysicsSettings] '{0}': {1} describes layer {2} a second time; entry ignored",
                       source, path, index);
            continue;
        }
        if (entry.contains("name")) {
            if (entry["name"].is_string())
                out.layers.SetName(index, entry["name"].get<std::string>());
            else
                log::Error("[PhysicsSettings] '{0}': {1}/name must be text", source, path);
        }
        if (entry.contains("collidesWith")) {
            // A value that is not an array leaves the pointer null, so the layer counts as having
            // no list. An empty array does count as a list.
            if (entry["collidesWith"].is_array())
                lists[static_cast<size_t>(index)] = &entry["collidesWith"];
            else
                log::Error("[PhysicsSettings] '{0}': {1}/collidesWith must be an array", source, path);
        }
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (it.key() != "index" && it.key() != "name" && it.key() != "collidesWith")
                log::Warning("[PhysicsSettings] '{0}': {1}: unknown key \"{2}\" ignored", source, path,
                             it.key());
    }

    // Bit b of listed[a] means that a names b. Whether a layer has a list is kept apart in
    // hasList, because an empty list and no list both leave listed at 0 but are treated
    // differently below.
    std::array<uint32_t, LayerCount> listed{};
    uint32_t hasList = 0;
    for (int a = 0; a < LayerCount; ++a) {
        const nlohmann::json* list = lists[static_cast<size_t>(a)];
        if (!list)
            continue;
        hasList |= 1u << a;
        for (size_t k = 0; k < list->size(); ++k) {
            const auto& item = (*list)[k];
            // Stays -1 for an item that is neither an integer nor text, such as 3.5, which is then
            // reported like an unknown layer.
            int b = -1;
            if (item.is_number_integer())
                b = LayerNumber(item);
            else if (item.is_string())
                b = out.layers.LayerOf(item.get<std::string>());
            if (!InRange(b)) {
                log::Error("[PhysicsSettings] '{0}': layer {1} collidesWith {2}: no such layer; ignored",
                           source, a, item.dump());
                continue;
            }
            listed[static_cast<size_t>(a)] |= 1u << b;
        }
    }
    // Visits each unordered pair once, since SetCollides writes both directions. Starting b at a
    // includes the layer with itself, so a layer with a list collides with itself only if it names
    // itself.
    for (int a = 0; a < LayerCount; ++a)
        for (int b = a; b < LayerCount; ++b) {
            bool la = (hasList >> a) & 1u, lb = (hasList >> b) & 1u;
            if (!la && !lb)
                continue;  // stays colliding
            // If layer 0 lists only 9, and layers 4 and 9 have no list, 0 and 9 collide, 0 and 4
            // do not, and 4 and 9 keep the default.
            bool ab = la && ((listed[static_cast<size_t>(a)] >> b) & 1u);
            bool ba = lb && ((listed[static_cast<size_t>(b)] >> a) & 1u);
            // Only two layers that both have lists can disagree; a layer without one has stated
            // nothing.
            if (la && lb && ab != ba)
                log::Warning(
                    "[PhysicsSettings] '{0}': layer {1} and layer {2} name each other only one way; they "
                    "collide",
                    source, a, b);
            out.layers.SetCollides(a, b, ab || ba);
        }
    return out;
}

}  // namespace platform
