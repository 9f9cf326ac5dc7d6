/*
 * Turns a preference file into a FileState in three steps: open, integrity check, then copying the
 * rows of the prefs table into a map. The first step that fails ends the reading with its reason
 * in problem and sound left false, so callers must look at sound before trusting rows.
 */
#include "prefs_file.h"

#include <sqlite3.h>

namespace soak {

std::string LevelKey(int stage, const char* suffix, int level) {
    return "stage_" + std::to_string(stage) + suffix + std::to_string(level);
}

FileState ReadPrefsFile(const std::filesystem::path& file) {
    FileState s;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        s.sound = true;
        return s;
    }
    sqlite3* db = nullptr;
    // Read-write: a write-ahead log left by a killed writer is rolled in on open, as the game's
    // next start does.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        s.problem = std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : "out of memory");
        // SQLite usually hands back a connection even when opening fails, and it must still be
        // closed; closing null does nothing.
        sqlite3_close(db);
        return s;
    }
    // Waits up to two seconds for a lock instead of failing at once.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    std::string check;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(st, 0);
            check += (check.empty() ? "" : "; ") + std::string(text ? (const char*)text : "");
        }
    } else {
        check = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    // A good database yields the single row "ok"; several findings are joined with "; " and so
    // differ from it.
    if (check != "ok") {
        s.problem = "integrity_check: " + check;
        sqlite3_close(db);
        return s;
    }
    // A file that never got its table (killed before the first commit) is empty.
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        // Copied first, since the message belongs to the connection closed next.
        const std::string why = sqlite3_errmsg(db);
        sqlite3_close(db);
        if (why.find("no such table") != std::string::npos) {
            s.sound = true;
            return s;
        }
        s.problem = "cannot read: " + why;
        return s;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* key = sqlite3_column_text(st, 0);
        s.rows[key ? (const char*)key : ""] = sqlite3_column_int64(st, 1);
    }
    // Rows read before the error stay in the map.
    if (rc != SQLITE_DONE) s.problem = std::string("reading rows: ") + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    s.sound = s.problem.empty();
    return s;
}

}  // namespace soak
