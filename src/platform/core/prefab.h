#pragma once
// Prefabs: object templates in data/prefabs/<Name>.json, read once and shared. A PrefabRef
// setting names one; the engine copies it into a scene at a position.
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/codec.h"

namespace wk {

struct PrefabRef {
    std::string name;
    bool empty() const { return name.empty(); }
};

class PrefabLibrary {
  public:
    // Thread-safe: background loads and solver engines read prefabs concurrently.
    // Throws LoadError when the prefab is missing or not valid JSON.
    static std::shared_ptr<const nlohmann::json> Get(const std::string& name);
    static bool Exists(const std::string& name);
    static std::filesystem::path PathOf(const std::string& name);
    // Extra folders searched before the built-in one (tests, tools).
    static void AddSearchDir(const std::filesystem::path& dir);
    static void RemoveSearchDir(const std::filesystem::path& dir);
    static void ClearCache();
};

// Reads a JSON file; throws LoadError naming the file (and the line and column of a syntax error).
// Files larger or nested deeper than the load limits are refused.
nlohmann::json ReadJsonFile(const std::filesystem::path& file);
// Throws LoadError naming `file` and the path of the first value nested deeper than the limit.
void CheckJsonDepth(const nlohmann::json& doc, const std::string& file);

template <>
struct Codec<PrefabRef> {
    static void Read(const nlohmann::json& j, PrefabRef& out, LoadContext& ctx,
                     const std::string& p);
};

}  // namespace wk
