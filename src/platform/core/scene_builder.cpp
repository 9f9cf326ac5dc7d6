/*
 * Turns scene and prefab JSON into trees of game objects. A node is first measured against the
 * load limits, then built; on the way down, each prefab instance is merged with its prefab into
 * one plain node. References and setting checks met during the build are only queued, because
 * their targets may not exist yet. Resolve must therefore run after building, while the builder
 * and the built objects are still alive.
 */
#include "platform/core/scene_builder.h"

#include <algorithm>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/load_limits.h"
#include "platform/core/prefab.h"
#include "platform/core/registry.h"

namespace wk {
namespace {
// The fields a node may have once expanded. "prefab" and "overrides" are left out because Expand
// consumes them.
const std::set<std::string> kObjectFields = {"name",       "tag",      "layer",       "active",
                                             "position",   "z",        "rotation",    "scale",
                                             "components", "children", "surviveLoads"};
// Only selects the error text in BuildTree, for instance when a node has "overrides" but no
// "prefab".
const std::set<std::string> kInstanceOnly = {"prefab", "overrides"};

std::string Child(const std::string& path, const std::string& key) {
    return path + "/" + key;
}

// Marks where a path enters a prefab, as in "/objects/2 (prefab Fan)/children/0": the index after
// the mark counts in the prefab's merged children, not in the scene file.
std::string InPrefab(const std::string& path, const std::string& name) {
    return path + " (prefab " + name + ")";
}

// The member as text, or null when it is absent or not a string.
const std::string* StringMember(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    // The pointer leads into the document itself, so it holds only while that value is neither
    // changed nor destroyed.
    return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}
}  // namespace

SceneBuilder::SceneBuilder(Engine& engine, Scene* scene, std::string file)
    : engine_(engine), scene_(scene), file_(std::move(file)) {}

void SceneBuilder::DeferReference(const std::string& objectPath, const std::string& jsonPath,
                                  std::function<void(GameObject*)> assign) {
    // current_ is the object whose component is being read; it is kept so that Resolve can follow
    // relative paths from it.
    refs_.push_back({objectPath, jsonPath, current_, std::move(assign)});
}

// Walks the JSON without creating objects. `depth` is the level of this node, 1 for a root, and
// `around` is the number of prefab instances enclosing it. The returned extent is relative to the
// node, which lets MeasurePrefab reuse it at other places.
SceneBuilder::Extent SceneBuilder::Measure(const nlohmann::json& node, const std::string& path,
                                           int depth, int around) {
    // Checked before going down, so this walk and the build after it recurse no deeper.
    if (depth > limits::kObjectDepth)
        Fail(path, "objects nest deeper than " + std::to_string(limits::kObjectDepth) + " levels");
    Extent e;
    const std::string* prefab = StringMember(node, "prefab");
    if (prefab) {
        if (around >= limits::kPrefabDepth)
            Fail(Child(path, "prefab"), "prefab instances nest deeper than " +
                                            std::to_string(limits::kPrefabDepth) + " levels");
        // The instance and the prefab's root become one object, so depth is passed on unchanged
        // and the prefab's extent is the starting point to which the instance's own children are
        // added.
        e = MeasurePrefab(*prefab, path, depth, around + 1);
    }
    const int inside = prefab ? 1 : 0;
    if (auto kids = node.is_object() ? node.find("children") : node.end();
        kids != node.end() && kids->is_array())
        for (std::size_t i = 0; i < kids->size(); ++i) {
            Extent c = Measure((*kids)[i], path + "/children/" + std::to_string(i), depth + 1,
                               around + inside);
            // Capping at one above the limit keeps the sum small while still showing that it is
            // exceeded: with a limit of 100, 90 + 30 is stored as 101 and fails below.
            e.objects = std::min(e.objects + c.objects, limits::kObjectsPerLoad + 1);
            e.depth = std::max(e.depth, c.depth + 1);
            e.prefabDepth = std::max(e.prefabDepth, c.prefabDepth);
        }
    // Added after the loop so that this instance counts once, on top of the deepest nesting found
    // in its prefab or its own children: 1 inside gives 2.
    e.prefabDepth += inside;
    if (e.objects > limits::kObjectsPerLoad)
        Fail(path, "builds more than " + std::to_string(limits::kObjectsPerLoad) + " objects");
    return e;
}

// Each prefab is walked once and its extent kept by name, so repeated instances cost a lookup.
// expanding_ is the stack of prefabs whose walk is still open; meeting one of them again means a
// cycle, which would otherwise recurse until a depth limit stopped it with a less helpful message.
SceneBuilder::Extent SceneBuilder::MeasurePrefab(const std::string& name, const std::string& path,
                                                 int depth, int around) {
    if (auto open = std::find(expanding_.begin(), expanding_.end(), name);
        open != expanding_.end()) {
        std::string chain;
        // Starts at the earlier occurrence and leaves out what led to it: with A, B, C open and B
        // met again, the text is "B.json contains C.json contains B.json".
        for (auto it = open; it != expanding_.end(); ++it) chain += *it + ".json contains ";
        Fail(Child(path, "prefab"), "prefab cycle: " + chain + name + ".json");
    }
    if (auto m = measured_.find(name); m != measured_.end()) {
        const Extent& x = m->second;
        // The stored extent was measured at another place, so the limits are applied again here.
        // The prefab's root already sits at `depth`, hence the -1: at depth 8, an extent of 3
        // reaches level 10.
        if (depth + x.depth - 1 > limits::kObjectDepth)
            Fail(path,
                 "objects nest deeper than " + std::to_string(limits::kObjectDepth) + " levels");
        // `around` already includes this instance, while the stored prefabDepth covers only those
        // inside the prefab.
        if (around + x.prefabDepth > limits::kPrefabDepth)
            Fail(path, "prefab instances nest deeper than " + std::to_string(limits::kPrefabDepth) +
                           " levels");
        return x;
    }
    std::shared_ptr<const nlohmann::json> doc;
    try {
        doc = PrefabLibrary::Get(name);
    } catch (const LoadError& e) {
        Fail(Child(path, "prefab"), e.what());
    }
    expanding_.push_back(name);
    Extent x = Measure(*doc, InPrefab(path, name), depth, around);
    expanding_.pop_back();
    measured_.emplace(name, x);
    return x;
}

// Merges a prefab instance into a copy of its prefab; other nodes come back as they are. Only the
// root is expanded: child instances keep their "prefab" field until BuildTree reaches them. The
// recursion serves prefabs whose root is itself an instance, and it ends because Measure has
// already refused cycles.
nlohmann::json SceneBuilder::Expand(const nlohmann::json& node, const std::string& path) const {
    if (!node.is_object() || !node.contains("prefab")) return node;
    const auto& name = node["prefab"];
    if (!name.is_string()) Fail(Child(path, "prefab"), "expected a prefab name");
    nlohmann::json base;
    try {
        base = Expand(*PrefabLibrary::Get(name.get<std::string>()), path);
    } catch (const LoadError& e) {
        Fail(Child(path, "prefab"), e.what());
    }
    // nlohmann::json iterates object keys in sorted order, so "children" and "components" are
    // merged before "overrides". An override can thus reach a child or component that the same
    // instance adds.
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        if (key == "prefab") continue;
        if (key == "overrides") {
            if (!it->is_object()) Fail(Child(path, key), "expected {\"Child:Type\": {settings}}");
            for (auto o = it->begin(); o != it->end(); ++o)
                ApplyOverride(base, o.key(), o.value(), Child(Child(path, key), o.key()));
        } else if (key == "children" || key == "components") {
            if (!it->is_array()) Fail(Child(path, key), "expected an array");
            if (base.contains(key) && !base[key].is_array())
                Fail(Child(InPrefab(path, name.get<std::string>()), key), "expected an array");
            // Added entries follow the prefab's own: with two children in the prefab, the
            // instance's first is at index 2. If the prefab has no such field, base[key] starts as
            // null and push_back makes it an array.
            for (auto& x : *it) base[key].push_back(x);
        } else if (kObjectFields.count(key)) {
            // The instance's value replaces the prefab's as a whole; a position is not merged per
            // axis.
            base[key] = *it;
        } else {
            Fail(Child(path, key), "unknown field \"" + key + "\"");
        }
    }
    return base;
}

// Splits the key at its last colon: "Arm/Hand:Sprite" names the Sprite component of child Hand
// under Arm, while "Sprite" alone means the root's own. Changes go into `base`, the caller's copy,
// so the shared prefab document stays as it was.
void SceneBuilder::ApplyOverride(nlohmann::json& base, const std::string& key,
                                 const nlohmann::json& settings, const std::string& path) const {
    if (!settings.is_object()) Fail(path, "expected an object of settings");
    auto colon = key.rfind(':');
    std::string childPath = colon == std::string::npos ? "" : key.substr(0, colon);
    std::string type = colon == std::string::npos ? key : key.substr(colon + 1);
    nlohmann::json* target = &base;
    std::size_t start = 0;
    while (start < childPath.size()) {
        auto slash = childPath.find('/', start);
        std::string seg =
            childPath.substr(start, slash == std::string::npos ? slash : slash - start);
        // Moves past the slash: for "Arm/Hand" the first pass takes "Arm" and sets start to 4, the
        // second takes "Hand" and sets it to 8, the length, which ends the loop.
        start = slash == std::string::npos ? childPath.size() : slash + 1;
        // Members of the wrong type are skipped here; building the object reports them.
        nlohmann::json* next = nullptr;
        if (auto kids = target->find("children"); kids != target->end() && kids->is_array())
            for (auto& c : *kids) {
                const std::string* n = StringMember(c, "name");
                // A child without a name of its own is addressed by its prefab's name. The loop
                // does not stop at a match, so the last of several equal names is taken.
                if (!n) n = StringMember(c, "prefab");
                if (n && *n == seg) next = &c;
            }
        if (!next) Fail(path, "no child \"" + seg + "\" to override");
        target = next;
        if (target->contains("prefab")) {
            // Pass the rest down to the nested instance.
            std::string rest =
                start < childPath.size() ? childPath.substr(start) + ":" + type : type;
            // The nested prefab's content is not in this node yet, so the remaining key is stored
            // in the instance's own overrides, for Expand to apply later. If Arm is an instance,
            // "Arm/Hand:Sprite" becomes "Hand:Sprite" there.
            nlohmann::json& ovs = (*target)["overrides"];
            if (!ovs.is_null() && !ovs.is_object())
                Fail(path, "the overrides of \"" + seg + "\" are not an object");
            nlohmann::json& ov = ovs[rest];
            if (!ov.is_null() && !ov.is_object())
                Fail(path,
                     "the overrides of \"" + seg + "\" for \"" + rest + "\" are not an object");
            // Written over what the nested instance already sets under the same key, so the outer
            // override wins; its other settings stay.
            for (auto s = settings.begin(); s != settings.end(); ++s) ov[s.key()] = s.value();
            return;
        }
    }
    if (auto comps = target->find("components"); comps != target->end() && comps->is_array())
        for (auto& comp : *comps)
            if (const std::string* t = StringMember(comp, "type"); t && *t == type) {
                // Only the first component of the type is changed, and settings not mentioned keep
                // the prefab's values.
                for (auto s = settings.begin(); s != settings.end(); ++s) comp[s.key()] = s.value();
                return;
            }
    Fail(path, "no component \"" + type + "\" to override");
}

std::vector<std::unique_ptr<GameObject>> SceneBuilder::BuildScene(const nlohmann::json& doc) {
    if (!doc.is_object()) Fail("", "a scene must be an object with \"objects\"");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "meta")
            Fail("/" + it.key(), "unknown field \"" + it.key() + "\"");
    std::vector<std::unique_ptr<GameObject>> out;
    // A scene without "objects" is valid and gives no roots.
    if (!doc.contains("objects")) return out;
    const auto& objects = doc["objects"];
    if (!objects.is_array()) Fail("/objects", "expected an array of objects");
    std::size_t total = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::string path = "/objects/" + std::to_string(i);
        // Every root is measured before the first is built, so a scene over the limits fails
        // without creating an object. Measure bounds each root alone; the running total bounds
        // them together.
        total += Measure(objects[i], path, 1, 0).objects;
        if (total > limits::kObjectsPerLoad)
            Fail(path, "the scene builds more than " + std::to_string(limits::kObjectsPerLoad) +
                           " objects");
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::string path = "/objects/" + std::to_string(i);
        try {
            out.push_back(BuildTree(objects[i], path, nullptr));
        } catch (...) {
            RethrowAsLoadError(file_, path);
        }
        // Lets Lookup find these roots before the scene owns them. The pointers stay valid when
        // the unique_ptrs are moved, but not once the objects are destroyed.
        roots_.push_back(out.back().get());
    }
    return out;
}

// Builds one node for a place under `parent`, or as a root when that is null. The result points to
// its parent but is not added to the parent's children, nor to roots_; the caller owns it.
std::unique_ptr<GameObject> SceneBuilder::BuildObject(const nlohmann::json& node,
                                                      const std::string& path, GameObject* parent) {
    int depth = 1;
    // Counts the existing ancestors, so the depth limit covers the whole hierarchy: under a parent
    // that is itself a root's child, the node is at level 3.
    for (GameObject* p = parent; p; p = p->parent()) ++depth;
    Measure(node, path, depth, 0);
    try {
        return BuildTree(node, path, parent);
    } catch (...) {
        RethrowAsLoadError(file_, path);
    }
}

// Creates the object for one node, then its components, then its children by recursion. Measure
// must have passed the node first, since nothing here limits the depth.
std::unique_ptr<GameObject> SceneBuilder::BuildTree(
    const nlohmann::json& raw, const std::string& rawPath, GameObject* parent,
    const std::shared_ptr<const nlohmann::json>& owner) {
    if (!raw.is_object()) Fail(rawPath, "expected an object");
    std::string path = rawPath;
    const std::string* prefab = StringMember(raw, "prefab");
    if (prefab) path = InPrefab(path, *prefab);
    // The node is kept as the object's source (Instantiate clones from it). Children share
    // their parent's copy: a copy per object would copy every subtree once per level of depth.
    std::shared_ptr<const nlohmann::json> source;
    if (owner && !raw.contains("prefab"))
        source = std::shared_ptr<const nlohmann::json>(owner, &raw);
    else
        source = std::make_shared<const nlohmann::json>(Expand(raw, rawPath));
    const nlohmann::json& node = *source;
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!kObjectFields.count(it.key()))
            Fail(Child(path, it.key()), kInstanceOnly.count(it.key())
                                            ? "\"" + it.key() + "\" belongs to a prefab instance"
                                            : "unknown field \"" + it.key() + "\"");

    std::string name;
    if (node.contains("name"))
        Codec<std::string>::Read(node["name"], name, *this, Child(path, "name"));
    auto obj = std::make_unique<GameObject>(engine_, name);
    GameObject* o = obj.get();
    o->parent_ = parent;
    o->source = source;
    o->sourceFile = file_;
    if (node.contains("tag"))
        Codec<std::string>::Read(node["tag"], o->tag, *this, Child(path, "tag"));
    if (node.contains("layer")) {
        const auto& l = node["layer"];
        if (l.is_string()) {
            o->layer = LayerFromName(l.get<std::string>());
            if (o->layer < 0)
                Fail(Child(path, "layer"), "unknown layer \"" + l.get<std::string>() + "\"");
        } else {
            Codec<int>::Read(l, o->layer, *this, Child(path, "layer"));
            if (o->layer < 0 || o->layer > 31) Fail(Child(path, "layer"), "layers are 0 to 31");
        }
    }
    bool active = true;
    if (node.contains("active"))
        Codec<bool>::Read(node["active"], active, *this, Child(path, "active"));
    o->activeSelf_ = active;
    if (node.contains("surviveLoads"))
        Codec<bool>::Read(node["surviveLoads"], o->surviveLoads, *this,
                          Child(path, "surviveLoads"));
    if (node.contains("position"))
        Codec<Vec2>::Read(node["position"], o->localPosition, *this, Child(path, "position"));
    if (node.contains("z")) Codec<float>::Read(node["z"], o->z, *this, Child(path, "z"));
    if (node.contains("rotation"))
        Codec<float>::Read(node["rotation"], o->localRotation, *this, Child(path, "rotation"));
    if (node.contains("scale")) {
        if (node["scale"].is_number()) {
            float s = 1;
            Codec<float>::Read(node["scale"], s, *this, Child(path, "scale"));
            // A single number scales both axes: 2 gives {2, 2}.
            o->localScale = {s, s};
        } else {
            Codec<Vec2>::Read(node["scale"], o->localScale, *this, Child(path, "scale"));
        }
    }

    if (node.contains("components")) {
        const auto& comps = node["components"];
        std::string cp = Child(path, "components");
        if (!comps.is_array()) Fail(cp, "expected an array");
        for (std::size_t i = 0; i < comps.size(); ++i) {
            const auto& cj = comps[i];
            std::string p = cp + "/" + std::to_string(i);
            if (!cj.is_object()) Fail(p, "expected a component object");
            if (!cj.contains("type") || !cj["type"].is_string())
                Fail(Child(p, "type"), "expected a component type name");
            const std::string type = cj["type"].get<std::string>();
            const TypeDesc* desc = Registry::Instance().Find(type);
            if (!desc) Fail(Child(p, "type"), "unknown component type \"" + type + "\"");
            std::unique_ptr<Component> c = desc->make();
            c->object_ = o;
            c->type_ = desc;
            // Must be set before any setting is read, because a codec may call DeferReference,
            // which stores it as the starting object.
            current_ = o;
            for (auto it = cj.begin(); it != cj.end(); ++it) {
                if (it.key() == "type") continue;
                // Handled before the type's own settings, so a setting registered as "enabled"
                // would not be reached.
                if (it.key() == "enabled") {
                    Codec<bool>::Read(*it, c->enabled_, *this, Child(p, "enabled"));
                    continue;
                }
                const SettingDesc* s = desc->FindSetting(it.key());
                if (!s) Fail(Child(p, it.key()), "unknown setting \"" + it.key() + "\" of " + type);
                // Codecs of every module run here: what they let slip names this setting.
                try {
                    s->read(*c, *it, *this, Child(p, it.key()));
                } catch (...) {
                    RethrowAsLoadError(file_, Child(p, it.key()));
                }
            }
            current_ = nullptr;
            if (desc->check)
                DeferCheck([this, desc, comp = c.get(), p] { desc->check(*comp, *this, p); });
            o->components_.push_back(std::move(c));
            ++o->componentsVersion_;
        }
    }

    if (node.contains("children")) {
        const auto& kids = node["children"];
        std::string kp = Child(path, "children");
        if (!kids.is_array()) Fail(kp, "expected an array");
        for (std::size_t i = 0; i < kids.size(); ++i)
            o->children_.push_back(BuildTree(kids[i], kp + "/" + std::to_string(i), o, source));
    }
    return obj;
}

// Paths starting with "." or ".." steps are followed from `from`, and give null without one.
// Others are tried among the roots of this load, then in the target scene, then in the engine.
GameObject* SceneBuilder::Lookup(const std::string& path, GameObject* from) const {
    if (path == "." || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0 || path == "..")
        return from ? from->Find(path) : nullptr;
    auto slash = path.find('/');
    std::string root = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    for (GameObject* r : roots_)
        if (r->name == root) return rest.empty() ? r : r->Find(rest);
    if (scene_)
        if (GameObject* g = scene_->Find(path)) return g;
    return engine_.Find(path);
}

// Assigns every reference before running any check, so checks see complete objects. The first
// failure ends it; on success both queues are emptied, so another call does not repeat the work.
void SceneBuilder::Resolve() {
    for (auto& r : refs_) {
        GameObject* target = Lookup(r.objectPath, r.from);
        if (!target) Fail(r.jsonPath, "no object at \"" + r.objectPath + "\"");
        try {
            r.assign(target);
        } catch (...) {
            RethrowAsLoadError(file_, r.jsonPath);
        }
    }
    refs_.clear();
    for (auto& c : checks_) {
        try {
            c();
        } catch (...) {
            RethrowAsLoadError(file_, "");
        }
    }
    checks_.clear();
}

}  // namespace wk
