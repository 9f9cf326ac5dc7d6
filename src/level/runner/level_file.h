#pragma once
// Writes a level's solver measures into its file, "meta": {..., "measures": {...}}, touching
// nothing else: the other members keep their order and the objects their hand-made one-line
// layout, so a stored measure is a one-member diff. The file is replaced atomically.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

// The text of a level file with `measures` set in its meta (added when missing). Empty, with
// `error` set, when `text` is not a JSON object.
std::string WithMeasures(const std::string& text, const nlohmann::ordered_json& measures,
                         std::string& error);

// False, with `error` naming the file, when it cannot be read, is not a level or cannot be
// written; the file is then as it was.
bool StoreMeasures(const std::filesystem::path& file, const nlohmann::ordered_json& measures,
                   std::string& error);
