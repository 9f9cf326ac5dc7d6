#pragma once
// The audio mixer: a tree of groups, each with a volume in decibels, and named exposed parameters
// that stand for the volume of one group. A group's gain is its own gain times its parents';
// a player's effective gain is its volume times its output group's gain.
//
// The default tree:   Master ─┬─ Music
//                             └─ Effects ─┬─ Effects1
//                                         ├─ Effects2
//                                         └─ Interface
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/subsystem.h"

namespace wk {

class Engine;

class AudioMixer final : public Subsystem {
  public:
    static constexpr float kMinDb = -80;  // silence
    static constexpr float kMaxDb = 20;

    explicit AudioMixer(Engine& engine);

    // dB clamped to [kMinDb, kMaxDb]; kMinDb (and below) is exactly 0.
    static float DbToGain(float dB);
    static float GainToDb(float gain);

    // A new group under `parent`; false if the name is taken or the parent unknown.
    bool AddGroup(const std::string& name, const std::string& parent = "Master");
    bool HasGroup(const std::string& name) const;
    // Gain of the group including its parents; 1 for an unknown group.
    float GroupGain(const std::string& name) const;
    bool SetGroupVolume(const std::string& group, float dB);
    float GroupVolume(const std::string& group) const;  // dB; 0 for an unknown group

    // Binds an exposed parameter name to a group's volume (rebinding is allowed).
    bool Expose(const std::string& parameter, const std::string& group);
    // False when no parameter of that name is exposed.
    bool SetFloat(const std::string& parameter, float dB);
    bool GetFloat(const std::string& parameter, float& dB) const;

  private:
    struct Group {
        std::string parent;
        float dB = 0;
    };
    void Changed();

    Engine& engine_;
    std::unordered_map<std::string, Group> groups_;
    std::unordered_map<std::string, std::string> exposed_;  // parameter → group
};

}  // namespace wk
