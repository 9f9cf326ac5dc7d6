#include "sound/sound_prefs.h"

#include <unordered_map>
#include <utility>

namespace {
struct Hooks {
    SoundPrefs::Getter get;
    SoundPrefs::Setter set;
};

thread_local std::unordered_map<std::string, int> t_memory;

Hooks MemoryHooks() {
    t_memory.clear();
    return {[](const std::string& key) {
                auto it = t_memory.find(key);
                return it == t_memory.end() ? 0 : it->second;
            },
            [](const std::string& key, int value) { t_memory[key] = value; }};
}

// The one line to change when the preference store is wired in:
//   return {[](const std::string& k) { return wk::Prefs::GetInt(k); },
//           [](const std::string& k, int v) { wk::Prefs::SetInt(k, v); }};
Hooks DefaultHooks() { return MemoryHooks(); }

Hooks& Current() {
    thread_local Hooks hooks = DefaultHooks();
    return hooks;
}
}  // namespace

int SoundPrefs::GetInt(const std::string& key) { return Current().get(key); }

void SoundPrefs::SetInt(const std::string& key, int value) { Current().set(key, value); }

void SoundPrefs::Use(Getter get, Setter set) { Current() = {std::move(get), std::move(set)}; }

void SoundPrefs::UseDefault() { Current() = DefaultHooks(); }
