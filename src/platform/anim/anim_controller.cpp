/*
 * Turns animation controller files into checked, read-only clip data and samples their tracks.
 * ControllerLibrary::Get finds the file, hands its JSON to Parse and caches the shared result by
 * name; the ControllerRef codec calls Get when another file names a controller. Parse works
 * downwards through ReadClip, ReadTrack and ReadValue, passing a JSON path along so that an error
 * can point at the exact field. Sampling relies on what parsing has enforced: each track has at
 * least one key, in ascending time order. The cache is shared behind a mutex.
 */
#include "platform/anim/anim_controller.h"

#include <algorithm>
#include <charconv>
#include <mutex>

#include "platform/core/asset_folder.h"
#include "platform/core/load_error.h"
#include "platform/core/prefab.h"

namespace wk {
namespace {
// Guards g_cache. It is released while a file is read and parsed, so a slow load does not block
// lookups of other controllers.
std::mutex g_mutex;
// Entries are shared and const: emptying the map does not invalidate a controller that someone
// still holds.
std::map<std::string, std::shared_ptr<const AnimController>> g_cache;
AssetFolder g_folder("anim", ".json", AssetFolder::Extras::First);

// Lets the value codecs (colours, vectors) report into the controller file.
class ControllerContext final : public LoadContext {
  public:
    explicit ControllerContext(std::string file) : file_(std::move(file)) {}
    const std::string& file() const override { return file_; }
    // A controller is shared data without a scene of its own, so a reference to an object has
    // nothing to resolve against and is reported at once.
    void DeferReference(const std::string&, const std::string& jsonPath,
                        std::function<void(GameObject*)>) override {
        Fail(jsonPath, "object references are not allowed here");
    }
    // Runs immediately, since parsing a controller has no later stage at which delayed checks
    // could be run.
    void DeferCheck(std::function<void()> check) override { check(); }

  private:
    std::string file_;
};

// Spellings accepted in a track's "property". The error text in ReadTrack repeats this list, so a
// new property has to be added in both places, and in ReadValue.
const std::map<std::string, AnimProperty>& PropertyNames() {
    static const std::map<std::string, AnimProperty> names = {
        {"offset", AnimProperty::Offset},     {"scale", AnimProperty::Scale},
        {"rotation", AnimProperty::Rotation}, {"color", AnimProperty::Color},
        {"alpha", AnimProperty::Alpha},       {"sprite", AnimProperty::Sprite},
        {"active", AnimProperty::Active}};
    return names;
}

// Rejects misspelt fields instead of ignoring them: "lenght" in clip 0 is reported at
// /clips/0/lenght. The readers in this file continue after a failed check as if it had passed, so
// they depend on Fail not returning.
void OnlyFields(const nlohmann::json& j, std::initializer_list<const char*> known,
                const std::string& path, LoadContext& ctx) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) ctx.Fail(path + "/" + it.key(), "unknown field \"" + it.key() + "\"");
    }
}

double ReadTime(const nlohmann::json& j, double length, const std::string& p, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail(p, "expected a time in seconds, got " + DescribeJsonType(j));
    double t = j.get<double>();
    // The small margin forgives rounding at the clip's end: with length 0.5, a time of
    // 0.5000000001 passes and 0.51 is refused.
    if (t < 0 || t > length + 1e-9)
        ctx.Fail(p, "time " + j.dump() + " is outside the clip (0 to " +
                        nlohmann::json(length).dump() + ")");
    return t;
}

// Packs the value into the four floats of key.v, with unused places at 0, so that Sample can treat
// the numeric properties alike. Sprites are the exception and go into key.sprite.
void ReadValue(const nlohmann::json& j, AnimProperty prop, AnimKey& key, const std::string& p,
               LoadContext& ctx) {
    switch (prop) {
        case AnimProperty::Offset: {
            Vec2 v;
            Codec<Vec2>::Read(j, v, ctx, p);
            key.v = {v.x, v.y, 0, 0};
            break;
        }
        case AnimProperty::Scale: {
            // A single number scales both axes: 2 becomes {2, 2, 0, 0}, the same as the pair [2,
            // 2].
            if (j.is_number()) {
                float s = j.get<float>();
                key.v = {s, s, 0, 0};
            } else {
                Vec2 v;
                Codec<Vec2>::Read(j, v, ctx, p);
                key.v = {v.x, v.y, 0, 0};
            }
            break;
        }
        case AnimProperty::Rotation:
        case AnimProperty::Alpha: {
            float f = 0;
            Codec<float>::Read(j, f, ctx, p);
            key.v = {f, 0, 0, 0};
            break;
        }
        case AnimProperty::Color: {
            Color c;
            Codec<Color>::Read(j, c, ctx, p);
            key.v = {c.r, c.g, c.b, c.a};
            break;
        }
        case AnimProperty::Sprite:
            Codec<std::string>::Read(j, key.sprite, ctx, p);
            break;
        case AnimProperty::Active: {
            bool b = false;
            Codec<bool>::Read(j, b, ctx, p);
            // Stored as 1 or 0, to fit the same array as the other properties.
            key.v = {b ? 1.f : 0.f, 0, 0, 0};
            break;
        }
    }
}

// The property has to be known before the keys are read, because it decides how each key's value
// is interpreted.
AnimTrack ReadTrack(const nlohmann::json& j, double length, const std::string& p,
                    LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail(p, "expected a track {target, property, keys}");
    OnlyFields(j, {"target", "property", "keys"}, p, ctx);
    AnimTrack t;
    if (j.contains("target")) {
        Codec<std::string>::Read(j["target"], t.target, ctx, p + "/target");
        // An empty target means the animated object itself, written as ".". Absolute paths are
        // refused, so a controller can be used by objects anywhere in a scene.
        if (t.target.empty()) t.target = ".";
        if (t.target[0] == '/')
            ctx.Fail(p + "/target", "tracks target a path from the animated object");
    }
    if (!j.contains("property") || !j["property"].is_string())
        ctx.Fail(p + "/property", "expected a property name");
    auto name = j["property"].get<std::string>();
    auto it = PropertyNames().find(name);
    if (it == PropertyNames().end())
        ctx.Fail(p + "/property", "unknown property \"" + name +
                                      "\" (one of: offset, scale, rotation, color, alpha, "
                                      "sprite, active)");
    t.property = it->second;
    // An empty list is refused because Sample takes the first key without checking that there is
    // one.
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
        ctx.Fail(p + "/keys", "expected a list of [time, value] keys");
    const auto& keys = j["keys"];
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string kp = p + "/keys/" + std::to_string(i);
        if (!keys[i].is_array() || keys[i].size() != 2) ctx.Fail(kp, "expected [time, value]");
        AnimKey k;
        k.time = ReadTime(keys[i][0], length, kp + "/0", ctx);
        // Sample's binary search needs this order. Equal times are allowed and give a jump: with
        // keys at 0, 1 and 1, the value heads for the second key and switches to the third at time
        // 1.
        if (!t.keys.empty() && k.time < t.keys.back().time)
            ctx.Fail(kp + "/0", "key times must be in ascending order");
        ReadValue(keys[i][1], t.property, k, kp + "/1", ctx);
        t.keys.push_back(std::move(k));
    }
    return t;
}

// The length is read before tracks and events, since their times are checked against it.
AnimClip ReadClip(const nlohmann::json& j, const std::string& p, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail(p, "expected a clip {length, loop, tracks, events}");
    OnlyFields(j, {"length", "loop", "tracks", "events"}, p, ctx);
    AnimClip c;
    if (!j.contains("length")) ctx.Fail(p + "/length", "a clip needs a length in seconds");
    Codec<double>::Read(j["length"], c.length, ctx, p + "/length");
    if (c.length < 0) ctx.Fail(p + "/length", "the length cannot be negative");
    if (j.contains("loop")) Codec<bool>::Read(j["loop"], c.loop, ctx, p + "/loop");
    // A length of 0 is accepted for a clip that plays once, where it leaves room only for keys at
    // time 0; a loop needs a real period to repeat.
    if (c.loop && c.length <= 0) ctx.Fail(p + "/length", "a looping clip needs a length above 0");
    if (j.contains("tracks")) {
        const auto& tracks = j["tracks"];
        if (!tracks.is_array()) ctx.Fail(p + "/tracks", "expected a list of tracks");
        for (std::size_t i = 0; i < tracks.size(); ++i)
            c.tracks.push_back(
                ReadTrack(tracks[i], c.length, p + "/tracks/" + std::to_string(i), ctx));
    }
    if (j.contains("events")) {
        const auto& events = j["events"];
        if (!events.is_array()) ctx.Fail(p + "/events", "expected a list of {time, op}");
        for (std::size_t i = 0; i < events.size(); ++i) {
            std::string ep = p + "/events/" + std::to_string(i);
            const auto& e = events[i];
            if (!e.is_object()) ctx.Fail(ep, "expected {time, op}");
            OnlyFields(e, {"time", "op", "arg"}, ep, ctx);
            if (!e.contains("time")) ctx.Fail(ep + "/time", "an event needs a time");
            AnimEvent ev;
            ev.time = ReadTime(e["time"], c.length, ep + "/time", ctx);
            if (!e.contains("op") || !e["op"].is_string() || e["op"].get<std::string>().empty())
                ctx.Fail(ep + "/op", "expected an operation name");
            ev.op = e["op"].get<std::string>();
            // Kept as raw JSON, because its type depends on the operation named in "op".
            if (e.contains("arg")) ev.arg = e["arg"];
            c.events.push_back(std::move(ev));
        }
        // Events at the same time keep their order in the file.
        std::stable_sort(c.events.begin(), c.events.end(),
                         [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
    }
    return c;
}
}  // namespace

// Writes the values for the given time and returns the key they start from, which is where a
// caller finds the sprite name. Before the first key the first value holds, and after the last key
// the last one does. With keys 0 at time 0 and 10 at time 2, time 0.5 gives f = 0.25 and a value
// of 2.5.
const AnimKey& AnimTrack::Sample(double time, std::array<float, 4>& values) const {
    // First key after `time`.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](double t, const AnimKey& k) { return t < k.time; });
    if (after == keys.begin()) {
        values = keys.front().v;
        return keys.front();
    }
    // Safe to step back, as the case with no earlier key has returned above. A key exactly at the
    // given time counts as the previous one, so its own value applies from that moment.
    const AnimKey& prev = *(after - 1);
    // Stepping properties hold the previous key's value until the next key is reached, with no
    // blending.
    if (after == keys.end() || Steps()) {
        values = prev.v;
        return prev;
    }
    const AnimKey& next = *after;
    double span = next.time - prev.time;
    // The search puts time at or after prev and before next, so f runs from 0 towards 1; the test
    // keeps a zero span from being divided by.
    float f = span > 0 ? static_cast<float>((time - prev.time) / span) : 1.f;
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = Lerp(prev.v[i], next.v[i], f);
    return prev;
}

// Builds a controller from JSON alone, without touching the cache or the disk; the file name
// serves only for error messages. "clips" must be present but may be an empty object.
AnimController AnimController::Parse(const nlohmann::json& doc, const std::string& file,
                                     const std::string& name) {
    ControllerContext ctx(file);
    if (!doc.is_object()) ctx.Fail("", "a controller must be an object with \"clips\"");
    OnlyFields(doc, {"default", "clips"}, "", ctx);
    AnimController c;
    c.name = name;
    if (doc.contains("default")) Codec<int>::Read(doc["default"], c.defaultState, ctx, "/default");
    if (!doc.contains("clips") || !doc["clips"].is_object())
        ctx.Fail("/clips", "expected {\"<state>\": {clip}, ...}");
    for (auto it = doc["clips"].begin(); it != doc["clips"].end(); ++it) {
        const std::string& key = it.key();
        std::string p = "/clips/" + key;
        int state = 0;
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), state);
        // The whole key must be a number: "12" and "-1" are accepted, while "1a" stops early and
        // "idle" does not convert at all.
        if (key.empty() || ec != std::errc() || end != key.data() + key.size())
            ctx.Fail(p, "clips are named by their state value, an integer");
        c.clips.emplace(state, ReadClip(it.value(), p, ctx));
    }
    return c;
}

std::filesystem::path ControllerLibrary::PathOf(const std::string& name) {
    return g_folder.PathOf(name);
}

// Looks in the cache, then loads without the lock, then locks again to store. A failed load throws
// and caches nothing, so the next call tries again.
std::shared_ptr<const AnimController> ControllerLibrary::Get(const std::string& name) {
    {
        std::lock_guard lock(g_mutex);
        if (auto it = g_cache.find(name); it != g_cache.end()) return it->second;
    }
    auto path = PathOf(name);
    if (path.empty())
        throw LoadError(name + ".json", "", "no animation controller named \"" + name + "\"");
    auto data = std::make_shared<const AnimController>(
        AnimController::Parse(ReadJsonFile(path), path.filename().string(), name));
    std::lock_guard lock(g_mutex);
    // Two threads may load the same name at once. emplace keeps the entry stored first, and both
    // callers get that one; the second copy is dropped.
    return g_cache.emplace(name, data).first->second;
}

void ControllerLibrary::AddSearchDir(const std::filesystem::path& dir) {
    g_folder.AddSearchDir(dir);
    std::lock_guard lock(g_mutex);
    // A new folder can change which file a name leads to, so each name is looked up afresh.
    g_cache.clear();
}

void ControllerLibrary::RemoveSearchDir(const std::filesystem::path& dir) {
    g_folder.RemoveSearchDir(dir);
    std::lock_guard lock(g_mutex);
    g_cache.clear();  // entries found through the folder must go with it
}

void ControllerLibrary::ClearCache() {
    std::lock_guard lock(g_mutex);
    g_cache.clear();
}

// Resolves the name while the referring file loads, so a missing or broken controller shows up
// then and not during play. A null value clears the reference and loads nothing.
void Codec<ControllerRef>::Read(const nlohmann::json& j, ControllerRef& out, LoadContext& ctx,
                                const std::string& p) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) ctx.Fail(p, "expected a controller name, got " + DescribeJsonType(j));
    out.name = j.get<std::string>();
    try {
        out.data = ControllerLibrary::Get(out.name);
    } catch (const LoadError& e) {
        // Reports the failure again at the field that named the controller; the inner message is
        // passed on as the text.
        ctx.Fail(p, e.what());
    }
}

}  // namespace wk
