// Every data file loads: scenes and prefabs build without a load error.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace {

std::vector<std::filesystem::path> Files(const char* folder) {
    std::vector<std::filesystem::path> out;
    auto dir = wk::paths::Assets() / folder;
    // A missing folder gives an empty list, so its loop in the test runs zero times.
    if (!std::filesystem::exists(dir)) return out;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".json") out.push_back(e.path());
    // directory_iterator has no defined order; sorting keeps the order of loads and failures the
    // same on each machine.
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DataFiles, EveryScenePrefabAndLevelLoads) {
    wk::Log::Quiet quiet;
    for (const char* folder : {"scenes", "levels"})
        for (auto& file : Files(folder)) {
            // A new engine for each file, so a scene can't lean on objects another one left
            // behind.
            wk::Engine engine;
            try {
                engine.LoadScene(file.stem().string());
                engine.RunFor(0.1);
            } catch (const wk::LoadError& e) {
                // Recorded without stopping, so one run reports each file that fails to load.
                ADD_FAILURE() << e.what();
            }
        }
    for (auto& file : Files("prefabs")) {
        wk::Engine engine;
        if (!engine.Instantiate(wk::PrefabRef{file.stem().string()}, {0, 0}))
            ADD_FAILURE() << "prefab " << file.filename() << " does not build";
    }
}

}  // namespace
