#pragma once
// The game's text resources: JSON files in data/text/ read by name ("localisation", "levels").
// They come from outside the code, so reading is guarded: the size read is capped, nesting is
// capped, strings must be well-formed UTF-8 (the parser refuses anything else), and every fault
// is a LoadError naming the file and the JSON path.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

class TextResource {
  public:
    // Far above the shipped tables (the text table is about a tenth of this).
    static constexpr std::size_t kMaxBytes = 1 << 20;
    // The tables need three levels; a little room for values beyond them.
    static constexpr int kMaxDepth = 16;

    std::string file;  // the path it was read from, for messages
    std::string text;
    nlohmann::json data;

    // Reads and parses <name>.json from the text folders. Throws LoadError.
    static TextResource Load(const std::string& name);
    // Parses text as the resource `file`. Throws LoadError.
    static nlohmann::json Parse(const std::string& text, const std::string& file);

    // Searched before the built-in folder, newest first (tests, tools).
    static void AddSearchDir(const std::filesystem::path& dir);
    static std::filesystem::path PathOf(const std::string& name);

    // The forgiving reads of platform/net/json_read.h, for files that also see the registry's
    // `wk::json` alias. Member: null when v is not an object or lacks the key. TextForm: a
    // string as it is, numbers in decimal, "" for null, compact JSON for the rest.
    static const nlohmann::json& Member(const nlohmann::json& v, std::string_view key);
    static std::string TextForm(const nlohmann::json& v);

    // A JSON pointer to a member, each key escaped: Pointer({"Localisation", "a/b"}) gives
    // "/Localisation/a~1b".
    static std::string Pointer(std::initializer_list<std::string_view> keys);
};
