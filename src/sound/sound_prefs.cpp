/*
 * Sends each read and write of a sound switch through a replaceable pair of functions, by default
 * the ones over the preference store.
 */
#include "sound/sound_prefs.h"

#include <utility>

#include "platform/prefs/prefs.h"

namespace {
struct Hooks {
    SoundPrefs::Getter get;
    SoundPrefs::Setter set;
};

// Switches persist in the game's preference store.
Hooks StoreHooks() {
    return {[](const std::string& k) { return static_cast<int>(wk::Prefs::Default().GetInt(k)); },
            [](const std::string& k, int v) { wk::Prefs::Default().SetInt(k, v); }};
}

Hooks DefaultHooks() {
    return StoreHooks();
}

Hooks& Current() {
    // Built on the first use in each thread, so Use() on one thread leaves the hooks of the others
    // alone.
    thread_local Hooks hooks = DefaultHooks();
    return hooks;
}
}  // namespace

int SoundPrefs::GetInt(const std::string& key) {
    return Current().get(key);
}

void SoundPrefs::SetInt(const std::string& key, int value) {
    Current().set(key, value);
}

void SoundPrefs::Use(Getter get, Setter set) {
    Current() = {std::move(get), std::move(set)};
}

void SoundPrefs::UseDefault() {
    Current() = DefaultHooks();
}
