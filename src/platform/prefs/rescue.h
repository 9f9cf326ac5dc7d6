#pragma once
// Reading the preference table of a damaged file row by row, so that a few bad pages cost only
// the rows on them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace wk {

using PrefValue = std::variant<std::int32_t, std::string>;

// A column as the store keeps it; none for a value that is neither a 32-bit integer nor text.
std::optional<PrefValue> ReadPrefValue(sqlite3_stmt* statement, int column);
// A text column whole, embedded NULs included.
std::string ReadPrefText(sqlite3_stmt* statement, int column);

struct RescuedRows {
    std::map<std::string, PrefValue> rows;
    int lost = 0;        // rows that read, but without a usable value
    int unreadable = 0;  // stretches of the table that could not be read
};

// Every row of the table "prefs" that still reads: a scan in key order, then one from the other
// end, each seeking past the spots that fail. Bounded work whatever the damage.
RescuedRows RescueRows(sqlite3* db);

}  // namespace wk
