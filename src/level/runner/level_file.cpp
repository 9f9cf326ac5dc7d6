#include "level/runner/level_file.h"

#include <fstream>
#include <sstream>

#include "platform/core/atomic_file.h"
#include "platform/core/load_limits.h"

namespace {

using Ordered = nlohmann::ordered_json;

std::size_t SkipSpace(const std::string& t, std::size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    return i;
}

// Past the string starting at `i` (a quote).
std::size_t SkipString(const std::string& t, std::size_t i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\')
            ++i;
        else if (t[i] == '"')
            return i + 1;
    }
    return t.size();
}

// Past the value starting at `i`. The text is already known to be JSON.
std::size_t SkipValue(const std::string& t, std::size_t i) {
    if (i >= t.size()) return i;
    if (t[i] == '"') return SkipString(t, i);
    if (t[i] == '{' || t[i] == '[') {
        int depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                i = SkipString(t, i);
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if ((c == '}' || c == ']') && --depth == 0) return i + 1;
            ++i;
        }
        return i;
    }
    while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' &&
           t[i] != '\n' && t[i] != '\r' && t[i] != '\t')
        ++i;
    return i;
}

// The written look of the level files: {"a": 1, "b": [2, 3]} on one line.
std::string OneLine(const Ordered& j) {
    if (j.is_object()) {
        std::string s = "{";
        for (auto it = j.begin(); it != j.end(); ++it)
            s += (it == j.begin() ? "" : ", ") + Ordered(it.key()).dump() + ": " +
                 OneLine(it.value());
        return s + "}";
    }
    if (j.is_array()) {
        std::string s = "[";
        for (std::size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + OneLine(j[i]);
        return s + "]";
    }
    return j.dump();
}

// The meta object as the level files lay it out: its own members on the first line, the
// measures on a line of their own below them.
std::string MetaText(const Ordered& meta, std::size_t column) {
    std::string s = "{", measures;
    bool first = true;
    for (auto it = meta.begin(); it != meta.end(); ++it) {
        if (it.key() == "measures") {
            measures = OneLine(it.value());
            continue;
        }
        s += (first ? "" : ", ") + Ordered(it.key()).dump() + ": " + OneLine(it.value());
        first = false;
    }
    if (!measures.empty())
        s += (first ? "" : ",\n" + std::string(column + 1, ' ')) + "\"measures\": " + measures;
    return s + "}";
}

// Where the line holding `pos` starts.
std::size_t ColumnOf(const std::string& t, std::size_t pos) {
    const std::size_t nl = t.rfind('\n', pos == 0 ? 0 : pos - 1);
    return nl == std::string::npos ? pos : pos - nl - 1;
}

}  // namespace

std::string WithMeasures(const std::string& text, const Ordered& measures, std::string& error) {
    Ordered doc = Ordered::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not a JSON object";
        return "";
    }
    if (doc.contains("meta") && !doc["meta"].is_object()) {
        error = "\"meta\" is not an object";
        return "";
    }
    Ordered meta = doc.contains("meta") ? doc["meta"] : Ordered::object();
    meta["measures"] = measures;

    // The span of the top-level "meta" value; the last one counts, as it does for the parser.
    std::size_t i = SkipSpace(text, 0) + 1, valueStart = 0, valueEnd = 0;
    for (;;) {
        i = SkipSpace(text, i);
        if (i >= text.size() || text[i] != '"') break;
        const std::size_t keyEnd = SkipString(text, i);
        const Ordered key = Ordered::parse(text.substr(i, keyEnd - i), nullptr, false);
        i = SkipSpace(text, keyEnd) + 1;  // the colon
        i = SkipSpace(text, i);
        const std::size_t end = SkipValue(text, i);
        if (key.is_string() && key.get<std::string>() == "meta") {
            valueStart = i;
            valueEnd = end;
        }
        i = SkipSpace(text, end);
        if (i >= text.size() || text[i] != ',') break;
        ++i;
    }

    std::string out;
    if (valueEnd > valueStart) {
        out = text.substr(0, valueStart) + MetaText(meta, ColumnOf(text, valueStart)) +
              text.substr(valueEnd);
    } else {
        // A first member of its own, indented as the others are.
        const std::size_t open = SkipSpace(text, 0);
        const std::size_t next = SkipSpace(text, open + 1);
        const bool empty = next < text.size() && text[next] == '}';
        const std::string indent = "  ";
        out = text.substr(0, open + 1) + "\n" + indent +
              "\"meta\": " + MetaText(meta, indent.size() + 8) + (empty ? "\n" : ",\n" + indent) +
              text.substr(next);
    }
    // The edit must change the meta and nothing else (the order of members aside).
    const nlohmann::json check = nlohmann::json::parse(out, nullptr, false);
    doc["meta"] = meta;
    if (check.is_discarded() || check != nlohmann::json::parse(doc.dump())) {
        error = "the file's layout could not be kept (the meta member was not found)";
        return "";
    }
    return out;
}

bool StoreMeasures(const std::filesystem::path& file, const Ordered& measures, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > wk::limits::kJsonFileBytes) {
        error = file.string() + ": " + (ec ? ec.message() : "too large for a level");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    std::string why;
    const std::string text = WithMeasures(buf.str(), measures, why);
    if (text.empty()) {
        error = file.string() + ": " + why;
        return false;
    }
    if (!wk::WriteAtomically(file, text, why)) {
        error = file.string() + ": cannot be written: " + why;
        return false;
    }
    return true;
}
