#pragma once
// The level value table (data/text/levels.json): "Levels" → level number in decimal → named
// values. Read at creation; a table that does not read is a load error.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/registry.h"

class ReadJson : public wk::Component {
  public:
    std::string file;         // the table's text
    nlohmann::json itemData;  // the parsed table

    void Awake() override;

    // The value's text form as a JSON string; "" when the level or the name is absent.
    nlohmann::json GetValue(int level, const std::string& name) const;

    // Reads and checks the table. Throws LoadError.
    static void Load(std::string& text, nlohmann::json& data);
};
