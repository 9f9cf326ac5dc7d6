#include "platform/core/prefab.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/core/asset_folder.h"
#include "platform/core/load_error.h"

namespace wk {
namespace {
std::mutex g_mutex;
std::map<std::string, std::shared_ptr<const nlohmann::json>> g_cache;
AssetFolder g_folder("prefabs", ".json", AssetFolder::Extras::First);
}  // namespace

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(file.string(), "", "cannot open the file");
    std::stringstream buf;
    buf << in.rdbuf();
    try {
        return nlohmann::json::parse(buf.str());
    } catch (const nlohmann::json::parse_error& e) {
        // e.what() carries the line and column.
        throw LoadError(file.string(), "", std::string("bad JSON: ") + e.what());
    }
}

std::filesystem::path PrefabLibrary::PathOf(const std::string& name) {
    return g_folder.PathOf(name);
}

bool PrefabLibrary::Exists(const std::string& name) {
    return !PathOf(name).empty();
}

std::shared_ptr<const nlohmann::json> PrefabLibrary::Get(const std::string& name) {
    {
        std::lock_guard lock(g_mutex);
        if (auto it = g_cache.find(name); it != g_cache.end()) return it->second;
    }
    auto path = PathOf(name);
    if (path.empty()) throw LoadError(name + ".json", "", "no prefab named \"" + name + "\"");
    auto data = std::make_shared<const nlohmann::json>(ReadJsonFile(path));
    if (!data->is_object()) throw LoadError(path.string(), "", "a prefab must be one object");
    std::lock_guard lock(g_mutex);
    return g_cache.emplace(name, data).first->second;
}

void PrefabLibrary::AddSearchDir(const std::filesystem::path& dir) {
    g_folder.AddSearchDir(dir);
    std::lock_guard lock(g_mutex);
    g_cache.clear();
}

void PrefabLibrary::RemoveSearchDir(const std::filesystem::path& dir) {
    g_folder.RemoveSearchDir(dir);
    std::lock_guard lock(g_mutex);
    g_cache.clear();  // entries found through the folder must go with it
}

void PrefabLibrary::ClearCache() {
    std::lock_guard lock(g_mutex);
    g_cache.clear();
}

void Codec<PrefabRef>::Read(const nlohmann::json& j, PrefabRef& out, LoadContext& ctx,
                            const std::string& p) {
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) ctx.Fail(p, "expected a prefab name, got " + DescribeJsonType(j));
    if (!PrefabLibrary::Exists(j.get<std::string>()))
        ctx.Fail(p, "no prefab named \"" + j.get<std::string>() + "\"");
    out.name = j.get<std::string>();
}

}  // namespace wk
