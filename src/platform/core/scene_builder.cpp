#include "platform/core/scene_builder.h"

#include <set>

#include "platform/core/engine.h"
#include "platform/core/prefab.h"
#include "platform/core/registry.h"

namespace wk {
namespace {
const std::set<std::string> kObjectFields = {"name",       "tag",      "layer",       "active",
                                             "position",   "z",        "rotation",    "scale",
                                             "components", "children", "surviveLoads"};
const std::set<std::string> kInstanceOnly = {"prefab", "overrides"};

std::string Child(const std::string& path, const std::string& key) {
    return path + "/" + key;
}
}  // namespace

SceneBuilder::SceneBuilder(Engine& engine, Scene* scene, std::string file)
    : engine_(engine), scene_(scene), file_(std::move(file)) {}

void SceneBuilder::DeferReference(const std::string& objectPath, const std::string& jsonPath,
                                  std::function<void(GameObject*)> assign) {
    refs_.push_back({objectPath, jsonPath, current_, std::move(assign)});
}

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
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        if (key == "prefab") continue;
        if (key == "overrides") {
            if (!it->is_object()) Fail(Child(path, key), "expected {\"Child:Type\": {settings}}");
            for (auto o = it->begin(); o != it->end(); ++o)
                ApplyOverride(base, o.key(), o.value(), Child(Child(path, key), o.key()));
        } else if (key == "children" || key == "components") {
            if (!it->is_array()) Fail(Child(path, key), "expected an array");
            for (auto& x : *it) base[key].push_back(x);
        } else if (kObjectFields.count(key)) {
            base[key] = *it;
        } else {
            Fail(Child(path, key), "unknown field \"" + key + "\"");
        }
    }
    return base;
}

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
        start = slash == std::string::npos ? childPath.size() : slash + 1;
        nlohmann::json* next = nullptr;
        if (target->contains("children"))
            for (auto& c : (*target)["children"])
                if (c.value("name", c.value("prefab", "")) == seg) next = &c;
        if (!next) Fail(path, "no child \"" + seg + "\" to override");
        target = next;
        if (target->contains("prefab")) {
            // Pass the rest down to the nested instance.
            std::string rest =
                start < childPath.size() ? childPath.substr(start) + ":" + type : type;
            nlohmann::json& ov = (*target)["overrides"][rest];
            for (auto s = settings.begin(); s != settings.end(); ++s) ov[s.key()] = s.value();
            return;
        }
    }
    if (target->contains("components"))
        for (auto& comp : (*target)["components"])
            if (comp.value("type", "") == type) {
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
    if (!doc.contains("objects")) return out;
    const auto& objects = doc["objects"];
    if (!objects.is_array()) Fail("/objects", "expected an array of objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
        out.push_back(BuildObject(objects[i], "/objects/" + std::to_string(i), nullptr));
        roots_.push_back(out.back().get());
    }
    return out;
}

std::unique_ptr<GameObject> SceneBuilder::BuildObject(const nlohmann::json& raw,
                                                      const std::string& rawPath,
                                                      GameObject* parent) {
    if (!raw.is_object()) Fail(rawPath, "expected an object");
    std::string path = rawPath;
    if (raw.contains("prefab") && raw["prefab"].is_string())
        path += " (prefab " + raw["prefab"].get<std::string>() + ")";
    nlohmann::json node = Expand(raw, rawPath);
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
    o->source = std::make_shared<const nlohmann::json>(node);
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
            float s = node["scale"].get<float>();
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
            current_ = o;
            for (auto it = cj.begin(); it != cj.end(); ++it) {
                if (it.key() == "type") continue;
                if (it.key() == "enabled") {
                    Codec<bool>::Read(*it, c->enabled_, *this, Child(p, "enabled"));
                    continue;
                }
                const SettingDesc* s = desc->FindSetting(it.key());
                if (!s) Fail(Child(p, it.key()), "unknown setting \"" + it.key() + "\" of " + type);
                s->read(*c, *it, *this, Child(p, it.key()));
            }
            current_ = nullptr;
            if (desc->check)
                DeferCheck([this, desc, comp = c.get(), p] { desc->check(*comp, *this, p); });
            o->components_.push_back(std::move(c));
        }
    }

    if (node.contains("children")) {
        const auto& kids = node["children"];
        std::string kp = Child(path, "children");
        if (!kids.is_array()) Fail(kp, "expected an array");
        for (std::size_t i = 0; i < kids.size(); ++i)
            o->children_.push_back(BuildObject(kids[i], kp + "/" + std::to_string(i), o));
    }
    return obj;
}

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

void SceneBuilder::Resolve() {
    for (auto& r : refs_) {
        GameObject* target = Lookup(r.objectPath, r.from);
        if (!target) Fail(r.jsonPath, "no object at \"" + r.objectPath + "\"");
        r.assign(target);
    }
    refs_.clear();
    for (auto& c : checks_) c();
    checks_.clear();
}

}  // namespace wk
