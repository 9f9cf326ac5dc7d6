/*
 * Finds prefabs by name, reads them as JSON within the load limits and shares one immutable copy
 * of each through a cache. Get tries the cache, then resolves the path and calls ReadJsonFile,
 * which checks the size before reading and the nesting after parsing. Problems with the data come
 * out as LoadError. Changing the search folders empties the cache, because a name may then lead to
 * another file.
 */
#include "platform/core/prefab.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/core/asset_folder.h"
#include "platform/core/load_error.h"
#include "platform/core/load_limits.h"

namespace wk {
namespace {
// Guards g_cache; it is not held while a file is found and read.
std::mutex g_mutex;
std::map<std::string, std::shared_ptr<const nlohmann::json>> g_cache;
AssetFolder g_folder("prefabs", ".json", AssetFolder::Extras::First);
}  // namespace

void CheckJsonDepth(const nlohmann::json& doc, const std::string& file) {
    // Without recursion: the check exists because recursing over a deep document overflows.
    struct Level {
        const nlohmann::json* value;
        nlohmann::json::const_iterator next;
        std::size_t index = 0;
    };
    if (!doc.is_structured()) return;
    // An explicit stack of the containers now open, the document itself being level 1.
    std::vector<Level> levels{{&doc, doc.cbegin()}};
    while (!levels.empty()) {
        Level& top = levels.back();
        if (top.next == top.value->cend()) {
            levels.pop_back();
            continue;
        }
        const nlohmann::json& child = *top.next;
        // Advanced before going down, so on return the walk continues with the next sibling. The
        // child being visited is therefore one behind next and index, which the path below allows
        // for.
        ++top.next;
        ++top.index;
        if (!child.is_structured()) continue;
        // Only arrays and objects count: a plain value inside level 256 passes, while a container
        // there would be level 257 and is refused.
        if (levels.size() >= static_cast<std::size_t>(limits::kJsonDepth)) {
            std::string path;
            for (std::size_t k = 0; k < levels.size(); ++k) {
                const Level& l = levels[k];
                auto at = std::prev(l.next);
                // Objects add the key and arrays the position, giving for example
                // /children/0/components.
                path += "/" + (l.value->is_object() ? at.key() : std::to_string(l.index - 1));
            }
            throw LoadError(file, path,
                            "nested deeper than " + std::to_string(limits::kJsonDepth) + " levels");
        }
        levels.push_back({&child, child.cbegin()});
    }
}

nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Checked before reading, so an oversized file is not brought into memory. If the size cannot
    // be read, the open below decides.
    if (!ec && size > limits::kJsonFileBytes)
        throw LoadError(file.string(), "",
                        "larger than " + std::to_string(limits::kJsonFileBytes >> 20) + " MiB");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(file.string(), "", "cannot open the file");
    std::stringstream buf;
    buf << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(buf.str());
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors carry the line and column; a number too large for a double lands here too.
        throw LoadError(file.string(), "", std::string("bad JSON: ") + e.what());
    }
    CheckJsonDepth(doc, file.string());
    return doc;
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
        // The caller shares ownership, so its data outlives a later clearing of the cache.
        if (auto it = g_cache.find(name); it != g_cache.end()) return it->second;
    }
    auto path = PathOf(name);
    if (path.empty()) throw LoadError(name + ".json", "", "no prefab named \"" + name + "\"");
    // Read without the lock, so a slow disk does not hold up other threads. A failure throws
    // before anything is cached, and the next call tries again.
    auto data = std::make_shared<const nlohmann::json>(ReadJsonFile(path));
    if (!data->is_object()) throw LoadError(path.string(), "", "a prefab must be one object");
    std::lock_guard lock(g_mutex);
    // Two threads may have read the same prefab at once; emplace keeps the first copy and both get
    // that one.
    return g_cache.emplace(name, data).first->second;
}

void PrefabLibrary::AddSearchDir(const std::filesystem::path& dir) {
    g_folder.AddSearchDir(dir);
    // Cleared after the folder is added: in the other order, a Get in between could cache a file
    // found without it.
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
    // null is accepted and means no prefab, clearing any earlier name.
    if (j.is_null()) {
        out = {};
        return;
    }
    if (!j.is_string()) ctx.Fail(p, "expected a prefab name, got " + DescribeJsonType(j));
    // Checks that a file exists under the name but does not read it, so faults inside the prefab
    // appear when Get loads it.
    if (!PrefabLibrary::Exists(j.get<std::string>()))
        ctx.Fail(p, "no prefab named \"" + j.get<std::string>() + "\"");
    out.name = j.get<std::string>();
}

}  // namespace wk
