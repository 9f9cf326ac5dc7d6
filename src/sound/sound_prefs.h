#pragma once
// Where the sound switches ("music", "sfx") persist. Until the preference store is wired in this
// is an in-memory map (per thread, like every engine's state). Wiring the store is one line in
// sound_prefs.cpp: DefaultHooks() returns wk::Prefs' GetInt / SetInt instead of the map. Tests
// swap the hooks with Use() and go back with UseDefault().
#include <functional>
#include <string>

class SoundPrefs {
  public:
    using Getter = std::function<int(const std::string& key)>;
    using Setter = std::function<void(const std::string& key, int value)>;

    // An absent key reads as 0.
    static int GetInt(const std::string& key);
    static void SetInt(const std::string& key, int value);

    static void Use(Getter get, Setter set);
    // The default store; the in-memory map starts empty again.
    static void UseDefault();
};
