#pragma once
// What the preference store tests share: reading a store or its file back, and a scratch folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/prefs/prefs.h"
#include "support/temp_dir.h"

namespace prefstest {

namespace fs = std::filesystem;
using Value = std::variant<int, std::string>;
using State = std::map<std::string, Value>;

// Everything a store holds, as read back through its interface. An integer 0 and an empty string
// read alike (both come out as ""); the tests that compare dumps use neither.
inline State Dump(const wk::Prefs& store) {
    State state;
    for (const std::string& key : store.Keys()) {
        const std::string s = store.GetString(key);
        if (!s.empty() || store.GetInt(key) == 0)
            state[key] = s;
        else
            state[key] = store.GetInt(key);
    }
    return state;
}

inline std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs one statement on the file through a connection of its own.
inline void Exec(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

inline std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    std::string result;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

// The files moved aside from dir as "prefs.db.<kind>-<time>", their logs left out.
inline std::vector<fs::path> Aside(const fs::path& dir, const std::string& kind = "corrupt") {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("prefs.db." + kind + "-", 0) == 0 && !name.ends_with("-wal") &&
            !name.ends_with("-shm") && !name.ends_with("-journal"))
            found.push_back(entry.path());
    }
    return found;
}

class Prefs : public ::testing::Test {
  protected:
    testsupport::TempDir dir;
    fs::path file = dir / "prefs.db";
};

}  // namespace prefstest
