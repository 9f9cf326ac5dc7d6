// A level file as the headless runner and the solver play it, with prefabs of its own:
//   {"scene": <level document>, "prefabs": {"<Name>": <prefab document>, ...}}
// Each document is written as a file (a string is written as it is, so broken JSON reaches the
// file reader too) into a scratch folder searched before the shipped data, then the level is
// loaded, every tappable object tapped, and half a second of game time played.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "level/runner/level_run.h"
#include "platform/core/asset_folder.h"
#include "platform/core/load_error.h"
#include "platform/core/log.h"
#include "platform/core/prefab.h"
#include "support/scratch_dir.h"

namespace {

// A fuzz-made name for the level, clear of the shipped ones.
constexpr const char* kLevel = "Level_9_1";
// Deep enough to reach the loader's own nesting limit; anything deeper comes as text.
constexpr int kMaxWrapperDepth = 400;
// The most prefab files one input may write.
constexpr std::size_t kMaxPrefabs = 64;

struct Folders {
    fuzzsupport::ScratchDir root{"level"};
    std::filesystem::path scenes = root.Folder("scenes");
    std::filesystem::path prefabs = root.Folder("prefabs");
    Folders() {
        wk::Log::SetEchoToStderr(false);
        wk::PrefabLibrary::AddSearchDir(prefabs);
    }
};

Folders& Scratch() {
    static Folders folders;
    return folders;
}

void WriteDocument(const std::filesystem::path& file, const nlohmann::json& doc) {
    fuzzsupport::ScratchDir::Write(
        file, doc.is_string() ? doc.get_ref<const std::string&>() : doc.dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Folders& scratch = Scratch();
    auto keepShallow = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        return depth <= kMaxWrapperDepth;
    };
    const nlohmann::json input =
        nlohmann::json::parse(data, data + size, keepShallow, /*allow_exceptions=*/false);
    if (!input.is_object() || !input.contains("scene")) return -1;  // not worth keeping

    scratch.root.Empty(scratch.scenes);
    scratch.root.Empty(scratch.prefabs);
    wk::PrefabLibrary::ClearCache();  // an earlier input's prefabs must not be found
    WriteDocument(scratch.scenes / (std::string(kLevel) + ".json"), input["scene"]);
    if (auto prefabs = input.find("prefabs"); prefabs != input.end() && prefabs->is_object()) {
        std::size_t written = 0;
        for (auto& [name, doc] : prefabs->items()) {
            // The loader never looks up a name that is not plain, so none is written either.
            if (!wk::IsPlainAssetName(name) || name.size() > 200) continue;
            if (++written > kMaxPrefabs) break;
            WriteDocument(scratch.prefabs / (name + ".json"), doc);
        }
    }

    try {
        LevelRunner runner(kLevel, std::vector<std::filesystem::path>{scratch.scenes});
        TapScript script;
        for (auto& path : runner.Tappables()) {
            ScriptTap tap;
            tap.target = path;
            script.taps.push_back(tap);
        }
        runner.Run(script, 0.5);
    } catch (const wk::LoadError& e) {
        // Bad data, said with where: what a real file of this kind gets too.
        if (std::getenv("WAKEUP_FUZZ_VERBOSE")) std::fprintf(stderr, "load error: %s\n", e.what());
    }
    return 0;
}
