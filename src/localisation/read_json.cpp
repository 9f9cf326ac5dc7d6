/*
 * Loads the level table through TextResource, checks its shape down to the level objects, and
 * answers lookups from the parsed copy. Awake passes the component's own fields to Load as
 * outputs, and GetValue reads them afterwards.
 */
#include "localisation/read_json.h"

#include "localisation/text_resource.h"
#include "platform/core/load_error.h"

namespace {
constexpr const char* kTableName = "levels";
constexpr const char* kTableRoot = "Levels";
}  // namespace

void ReadJson::Load(std::string& text, nlohmann::json& data) {
    TextResource res = TextResource::Load(kTableName);
    if (!res.data.is_object()) throw wk::LoadError(res.file, "", "the table must be a JSON object");
    auto root = res.data.find(kTableRoot);
    if (root == res.data.end())
        throw wk::LoadError(res.file, "", std::string("no \"") + kTableRoot + "\" member");
    if (!root->is_object())
        throw wk::LoadError(res.file, TextResource::Pointer({kTableRoot}),
                            "expected an object of levels, got " + wk::DescribeJsonType(*root));
    for (const auto& [level, values] : root->items())
        if (!values.is_object())
            throw wk::LoadError(
                res.file, TextResource::Pointer({kTableRoot, level}),
                "expected an object of values, got " + wk::DescribeJsonType(values));
    // Assigned only after every check has passed, so a LoadError leaves the caller's previous
    // table untouched.
    text = std::move(res.text);
    data = std::move(res.data);
}

void ReadJson::Awake() {
    Load(file, itemData);
}

nlohmann::json ReadJson::GetValue(int level, const std::string& name) const {
    const auto& levels = TextResource::Member(itemData, kTableRoot);
    // Level 7 is looked up as the key "7"; a missing level gives null, which the next Member
    // passes on as null.
    const auto& values = TextResource::Member(levels, std::to_string(level));
    return TextResource::TextForm(TextResource::Member(values, name));
}

WK_COMPONENT(ReadJson)
