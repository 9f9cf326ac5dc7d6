#pragma once
// A headless engine with a sound manager, clips known only by their length (no clip files are
// read), its preference store in a scratch file and a seeded random source.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "sound/sound_cell.h"
#include "sound/sound_manager.h"
#include "sound/sound_random.h"
#include "support/temp_dir.h"

class SoundTest : public ::testing::Test {
  protected:
    // Clip lengths in seconds.
    static const std::map<std::string, double>& Clips() {
        static const std::map<std::string, double> clips = {
            {"music", 2.0}, {"gameMusic", 2.0}, {"button_1", 0.1}, {"button_2", 0.1}, {"fx", 0.5},
            {"short", 0.2}, {"medium", 0.35},   {"hit1", 0.1},     {"hit2", 0.1},     {"hit3", 0.1},
            {"hit4", 0.1},  {"hit5", 0.1},      {"hit6", 0.1},     {"MoveOut", 0.4}};
        return clips;
    }

    SoundTest() : audio(engine.Service<wk::AudioSystem>()) {
        engine.prefs().Open(prefsFile);
        SoundRandom::Seed(20260101);
        audio.SetClipFolder(dir.Path());
        for (auto& [name, seconds] : Clips()) audio.DefineClip(name, seconds);
    }

    static nlohmann::json ManagerScene(const nlohmann::json& settings = nlohmann::json::object()) {
        nlohmann::json manager = {{"type", "SoundManager"}};
        nlohmann::json names = nlohmann::json::array();
        for (auto& [name, seconds] : Clips()) names.push_back(name);
        manager["sounds"] = names;
        manager.update(settings);
        return {{"objects", {{{"name", "SoundManager"}, {"components", {manager}}}}}};
    }

    SoundManager& LoadManager(const nlohmann::json& settings = nlohmann::json::object()) {
        engine.LoadSceneFromJson("Main", ManagerScene(settings), "Main.json", wk::LoadMode::Single);
        SoundManager* m = SoundManager::instance.get();
        EXPECT_NE(m, nullptr);
        return *m;
    }

    float Param(const char* name) const {
        float dB = 1234;
        EXPECT_TRUE(audio.mixer().GetFloat(name, dB)) << name;
        return dB;
    }
    double Now() { return engine.time().realtime; }

    static wk::AudioSource* Player(const wk::Handle<wk::GameObject>& h) {
        return h ? h->GetComponent<wk::AudioSource>() : nullptr;
    }
    static SoundCell* Cell(const wk::Handle<wk::GameObject>& h) {
        return h ? h->GetComponent<SoundCell>() : nullptr;
    }

    using Keys = std::map<std::string, int>;
    // Every key of the store's file with its integer value, read through a connection of its own.
    Keys Stored() const {
        wk::Prefs file(prefsFile);
        Keys keys;
        for (const std::string& key : file.Keys()) keys[key] = file.GetInt(key);
        return keys;
    }
    // The file holds these switches when the engine's store opens it, as at a launch.
    void StoreSwitches(int music, int sfx) {
        engine.prefs().Close();
        {
            wk::Prefs file(prefsFile);
            file.SetInt("music", music);
            file.SetInt("sfx", sfx);
        }
        engine.prefs().Open(prefsFile);
    }

    testsupport::TempDir data;
    std::filesystem::path prefsFile = data / "prefs.db";
    audiotest::TempDir dir;  // an empty clip folder: no file is ever read
    wk::Engine engine;
    wk::AudioSystem& audio;
};
