#pragma once
// A headless engine with a sound manager, clips known only by their length (no clip files are
// read), an in-memory preference store and a seeded random source.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/engine.h"
#include "sound/sound_cell.h"
#include "sound/sound_manager.h"
#include "sound/sound_prefs.h"
#include "sound/sound_random.h"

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
        // The store plugged in the way the preference store will be.
        SoundPrefs::Use([this](const std::string& k) { return prefs.count(k) ? prefs.at(k) : 0; },
                        [this](const std::string& k, int v) { prefs[k] = v; });
        SoundRandom::Seed(20260101);
        audio.SetClipFolder(dir.Path());
        for (auto& [name, seconds] : Clips()) audio.DefineClip(name, seconds);
    }
    ~SoundTest() override { SoundPrefs::UseDefault(); }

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

    std::map<std::string, int> prefs;
    audiotest::TempDir dir;  // an empty clip folder: no file is ever read
    wk::Engine engine;
    wk::AudioSystem& audio;
};
