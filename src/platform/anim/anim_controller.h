#pragma once
// Animation controllers: data/anim/<Name>.json, read once and shared between animators (and
// between the engines of solver threads).
//
// {
//   "default": 0,                       the "state" value at start and after a reset (default 0)
//   "clips": {
//     "0": {                            one clip per "state" value (a decimal integer)
//       "length": 1.0,                  seconds
//       "loop": true,                   default false: the clip then holds its last pose
//       "tracks": [
//         {"target": "./Face",          object path from the animated object; default "."
//          "property": "alpha",         offset | scale | rotation | color | alpha | sprite | active
//          "keys": [[0, 1], [0.5, 0]]}  [time, value] pairs, times ascending within [0, length]
//       ],
//       "events": [{"time": 0.9, "op": "LetsPlay", "arg": 1}]      "arg" is optional
//     }
//   }
// }
//
// Values by property:
//   offset    [x, y]          added to the target's rest position (where it was when first
//                             animated)
//   scale     [x, y] or s     multiplies the rest scale
//   rotation  degrees         added to the rest rotation (counter-clockwise)
//   color     [r, g, b, a] or "#RRGGBB[AA]"
//   alpha     0..1
//   sprite    a picture name (a sprite frame)
//   active    true / false    the target's own active flag
// Numbers and colours are interpolated linearly between keys, sprite and active step (the last
// key at or before the time); before the first key the first value holds, after the last the last.
// An event calls its operation on every component of the animated object that offers it.
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/codec.h"

namespace wk {

enum class AnimProperty { Offset, Scale, Rotation, Color, Alpha, Sprite, Active };

struct AnimKey {
    double time = 0;
    std::array<float, 4> v{};  // offset/scale: x, y; rotation/alpha/active: [0]; colour: r, g, b, a
    std::string sprite;
};

struct AnimTrack {
    std::string target = ".";
    AnimProperty property = AnimProperty::Offset;
    std::vector<AnimKey> keys;  // at least one, ascending

    bool Steps() const {
        return property == AnimProperty::Sprite || property == AnimProperty::Active;
    }
    // The value at `time` into `values`: interpolated for numbers, stepped for sprite and
    // active. Returns the last key at or before `time` (the first key before it), whose sprite a
    // sprite track shows. Nothing is copied: the animator samples every track every frame.
    const AnimKey& Sample(double time, std::array<float, 4>& values) const;
};

struct AnimEvent {
    double time = 0;
    std::string op;
    nlohmann::json arg;  // null when none
};

struct AnimClip {
    double length = 0;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;  // ascending by time
};

struct AnimController {
    std::string name;
    int defaultState = 0;
    std::map<int, AnimClip> clips;

    const AnimClip* Find(int state) const {
        auto it = clips.find(state);
        return it == clips.end() ? nullptr : &it->second;
    }
    // Throws LoadError naming `file` and the JSON path of the fault.
    static AnimController Parse(const nlohmann::json& doc, const std::string& file,
                                const std::string& name);
};

class ControllerLibrary {
  public:
    // Thread-safe. Throws LoadError when the file is missing or not a valid controller.
    static std::shared_ptr<const AnimController> Get(const std::string& name);
    static std::filesystem::path PathOf(const std::string& name);  // empty when none
    // Extra folders searched before data/anim (tests, tools).
    static void AddSearchDir(const std::filesystem::path& dir);
    static void RemoveSearchDir(const std::filesystem::path& dir);
    static void ClearCache();
};

// The "controller" setting of an animator: a name, checked and loaded when the scene is read, so
// a bad controller fails the scene load with both files and paths in the message.
struct ControllerRef {
    std::string name;
    std::shared_ptr<const AnimController> data;
};

template <>
struct Codec<ControllerRef> {
    static void Read(const nlohmann::json& j, ControllerRef& out, LoadContext& ctx,
                     const std::string& p);
};

}  // namespace wk
