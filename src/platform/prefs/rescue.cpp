#include "platform/prefs/rescue.h"

#include <sqlite3.h>

#include <climits>
#include <set>
#include <string_view>
#include <vector>

namespace wk {
namespace {

// Bounds on the work spent on a file damaged beyond use.
constexpr int kMaxQueries = 4000;
constexpr int kMaxRows = 1 << 20;

class Rescue {
  public:
    explicit Rescue(sqlite3* db) : db_(db) {}

    RescuedRows Run() {
        // Reads on past a size in the header that the file no longer reaches (a cut-off file);
        // nothing is ever written through this connection.
        sqlite3_exec(db_, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        if (!PrefsIsATable()) {
            out_.unreadable = 1;
            return std::move(out_);
        }
        const bool forwardGaveUp = !Walk(false);
        if (forwardFailures_ > 0 && !broken_) Walk(true);
        // Where the walks met, both saw the same stretch fail.
        out_.unreadable =
            forwardFailures_ + backwardBeyond_ - (forwardGaveUp && backwardBeyond_ > 0 ? 1 : 0);
        if (broken_ && out_.unreadable == 0) out_.unreadable = 1;
        return std::move(out_);
    }

  private:
    // Only a table's rows are read. A view of the same name (another program's, or damage)
    // can be endless, and ordering it never gives a first row.
    bool PrefsIsATable() {
        sqlite3_stmt* statement = nullptr;
        bool table = false;
        if (sqlite3_prepare_v2(db_, "SELECT type FROM sqlite_master WHERE name = 'prefs'", -1,
                               &statement, nullptr) == SQLITE_OK) {
            int found = 0;
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                table = ++found == 1 && type && std::string_view(type) == "table";
            }
        }
        sqlite3_finalize(statement);
        return table;
    }

    struct Scanned {
        int rc;
        int rows;
    };

    // Rows in key order (or its reverse) from `from` on, until the end or the first failure;
    // `last` follows the last key read.
    Scanned Scan(bool backward, const std::string* from, std::optional<std::string>& last) {
        static constexpr const char* kSql[2][2] = {
            {"SELECT key, value FROM prefs ORDER BY key",
             "SELECT key, value FROM prefs WHERE key >= ?1 ORDER BY key"},
            {"SELECT key, value FROM prefs ORDER BY key DESC",
             "SELECT key, value FROM prefs WHERE key < ?1 ORDER BY key DESC"}};
        ++queries_;
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db_, kSql[backward][from != nullptr], -1, &statement, nullptr);
        if (rc != SQLITE_OK) {
            // No table to read (its schema is gone, or this is no database at all).
            sqlite3_finalize(statement);
            broken_ = true;
            return {rc, 0};
        }
        if (from)
            sqlite3_bind_text(statement, 1, from->data(), static_cast<int>(from->size()),
                              SQLITE_STATIC);
        int rows = 0;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            std::string key = ReadPrefText(statement, 0);
            // Keys come strictly in order; anything else is damage passing itself off as rows.
            if ((last && (backward ? key >= *last : key <= *last)) || ++rowsRead_ > kMaxRows) {
                rc = SQLITE_CORRUPT;
                break;
            }
            if (auto value = ReadPrefValue(statement, 1))
                out_.rows.insert_or_assign(key, std::move(*value));
            else if (lostKeys_.insert(key).second)
                ++out_.lost;
            if (!backward && (!furthest_ || key > *furthest_)) furthest_ = key;
            last = std::move(key);
            ++rows;
        }
        sqlite3_finalize(statement);
        return {rc, rows};
    }

    // Where to seek next after a failure just past `last`, nearest first: byte by byte away
    // from it, from its last byte to its first. Before any row, by first byte.
    static std::vector<std::string> Beyond(const std::optional<std::string>& last, bool backward) {
        std::vector<std::string> out;
        if (!last) {
            for (int b = 1; b < 256; ++b)
                out.emplace_back(1, static_cast<char>(backward ? 256 - b : b));
            return out;
        }
        const std::string& k = *last;
        for (std::size_t i = k.size(); i-- > 0;) {
            const int byte = static_cast<unsigned char>(k[i]);
            const std::string head = k.substr(0, i);
            if (backward) {
                // Scans read below the seek point: from k[0, i] (k itself is where it failed).
                for (int b = i + 1 == k.size() ? byte - 1 : byte; b >= 1; --b)
                    out.push_back(head + static_cast<char>(b));
            } else {
                for (int b = byte + 1; b <= UCHAR_MAX; ++b)
                    out.push_back(head + static_cast<char>(b));
            }
        }
        return out;
    }

    // One direction, past every failing spot it can seek beyond. False when it gave up short of
    // the end.
    bool Walk(bool backward) {
        std::optional<std::string> last;
        Scanned scanned = Scan(backward, nullptr, last);
        while (scanned.rc != SQLITE_DONE) {
            if (broken_) return false;
            if (!backward)
                ++forwardFailures_;
            else if (!last || !furthest_ || *last > *furthest_)
                ++backwardBeyond_;  // in a part the forward walk never reached
            bool passed = false;
            for (const std::string& from : Beyond(last, backward)) {
                if (queries_ >= kMaxQueries) return false;
                std::optional<std::string> resumed = last;
                scanned = Scan(backward, &from, resumed);
                if (scanned.rc == SQLITE_DONE || scanned.rows > 0) {
                    last = std::move(resumed);
                    passed = true;
                    break;
                }
            }
            if (!passed) return false;
        }
        return true;
    }

    sqlite3* db_;
    RescuedRows out_;
    std::set<std::string> lostKeys_;
    std::optional<std::string> furthest_;  // the highest key the forward walk read
    int forwardFailures_ = 0;
    int backwardBeyond_ = 0;
    int queries_ = 0;
    int rowsRead_ = 0;
    bool broken_ = false;
};

}  // namespace

std::optional<PrefValue> ReadPrefValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(statement, column);
            if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
            return PrefValue(static_cast<std::int32_t>(v));
        }
        case SQLITE_TEXT:
            return PrefValue(ReadPrefText(statement, column));
        default:
            return std::nullopt;
    }
}

std::string ReadPrefText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

RescuedRows RescueRows(sqlite3* db) {
    return Rescue(db).Run();
}

}  // namespace wk
