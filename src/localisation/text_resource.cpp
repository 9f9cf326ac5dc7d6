#include "localisation/text_resource.h"

#include <fstream>

#include "platform/core/asset_folder.h"
#include "platform/core/load_error.h"
#include "platform/net/json_read.h"

namespace {

wk::AssetFolder& Folder() {
    static wk::AssetFolder folder("text", ".json", wk::AssetFolder::Extras::First);
    return folder;
}

// Parser messages quote the bytes they stopped at; a hostile file must not put raw bytes into
// the terminal or the log.
std::string Printable(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

}  // namespace

void TextResource::AddSearchDir(const std::filesystem::path& dir) {
    Folder().AddSearchDir(dir);
}

std::filesystem::path TextResource::PathOf(const std::string& name) {
    return Folder().PathOf(name);
}

const nlohmann::json& TextResource::Member(const nlohmann::json& v, std::string_view key) {
    return wk::json::Member(v, key);
}

std::string TextResource::TextForm(const nlohmann::json& v) {
    return wk::json::Text(v);
}

std::string TextResource::Pointer(std::initializer_list<std::string_view> keys) {
    std::string out;
    for (std::string_view key : keys) {
        out += '/';
        for (char c : key) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out += c;
        }
    }
    return Printable(out);
}

nlohmann::json TextResource::Parse(const std::string& text, const std::string& file) {
    using Event = nlohmann::json::parse_event_t;
    auto limitDepth = [&](int depth, Event event, nlohmann::json&) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxDepth)
            throw wk::LoadError(file, "",
                                "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return true;
    };
    try {
        return nlohmann::json::parse(text, limitDepth);
    } catch (const nlohmann::json::exception& e) {
        // The message carries the line and column (and "ill-formed UTF-8" for bad text); a
        // number too large for a double is the library's out-of-range error, not a parse error.
        throw wk::LoadError(file, "", "bad JSON: " + Printable(e.what()));
    }
}

TextResource TextResource::Load(const std::string& name) {
    std::filesystem::path path = PathOf(name);
    if (path.empty())
        throw wk::LoadError(name + ".json", "", "no text resource named \"" + name + "\"");
    TextResource res;
    res.file = path.string();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw wk::LoadError(res.file, "", "cannot open the file");
    // Read one byte past the cap, so a file that is too large (or grows) is refused rather
    // than cut short.
    res.text.resize(kMaxBytes + 1);
    in.read(res.text.data(), static_cast<std::streamsize>(res.text.size()));
    if (in.bad()) throw wk::LoadError(res.file, "", "cannot read the file");
    res.text.resize(static_cast<std::size_t>(in.gcount()));
    if (res.text.size() > kMaxBytes)
        throw wk::LoadError(res.file, "",
                            "larger than " + std::to_string(kMaxBytes >> 20) + " MiB");
    res.text.shrink_to_fit();
    res.data = Parse(res.text, res.file);
    return res;
}
