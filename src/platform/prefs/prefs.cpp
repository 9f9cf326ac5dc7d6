#include "platform/prefs/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <climits>
#include <ctime>
#include <mutex>

#include "platform/core/log.h"
#include "platform/core/paths.h"

namespace wk {
namespace {

// No declared type on value: SQLite then keeps each value as it was bound (INTEGER or TEXT).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

// Runs a statement to its end; rows, when asked for, get the first column of each row.
int Query(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    if (rows) rows->clear();
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!rows) continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        rows->emplace_back(text ? text : "");
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Result codes of statements whose failure we only note by state (rollbacks).
int Step(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc;
}

bool IsBusy(int code) {
    code &= 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

std::string TimeStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A key as SQLite wants it: a string_view may hold a null pointer, which would bind NULL.
const char* Bytes(std::string_view s) {
    return s.data() ? s.data() : "";
}

struct DefaultStore {
    std::mutex mutex;
    std::unique_ptr<Prefs> prefs;  // made once and never replaced, so references stay valid
    std::atomic<bool> open{false};
};

DefaultStore& TheDefault() {
    static DefaultStore store;
    return store;
}

}  // namespace

struct Prefs::Statements {
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* savepoint = nullptr;
    sqlite3_stmt* release = nullptr;
    sqlite3_stmt* rollbackTo = nullptr;

    // Stops at the first failure, so the connection's error message is that failure's.
    bool Prepare(sqlite3* db) {
        const std::pair<sqlite3_stmt**, const char*> all[] = {
            {&upsert,
             "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
             "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
            {&remove, "DELETE FROM prefs WHERE key = ?1"},
            {&clear, "DELETE FROM prefs"},
            // IMMEDIATE takes the write lock at once, so the commit cannot fail on a busy reader.
            {&begin, "BEGIN IMMEDIATE"},
            {&commit, "COMMIT"},
            {&rollback, "ROLLBACK"},
            {&savepoint, "SAVEPOINT inner_batch"},
            {&release, "RELEASE inner_batch"},
            {&rollbackTo, "ROLLBACK TO inner_batch"},
        };
        for (const auto& [statement, sql] : all)
            if (!(*statement = wk::Prepare(db, sql))) return false;
        return true;
    }

    ~Statements() {
        for (sqlite3_stmt* s :
             {upsert, remove, clear, begin, commit, rollback, savepoint, release, rollbackTo})
            sqlite3_finalize(s);
    }
};

Prefs& Prefs::Default() {
    DefaultStore& store = TheDefault();
    if (store.open.load(std::memory_order_acquire)) return *store.prefs;
    std::lock_guard lock(store.mutex);
    if (!store.prefs) store.prefs = std::make_unique<Prefs>();
    if (!store.open.load(std::memory_order_relaxed)) {
        store.prefs->Open(DefaultFile());
        store.open.store(true, std::memory_order_release);
    }
    return *store.prefs;
}

Prefs& Prefs::OpenDefault(const std::filesystem::path& file) {
    DefaultStore& store = TheDefault();
    std::lock_guard lock(store.mutex);
    if (!store.prefs) store.prefs = std::make_unique<Prefs>();
    store.prefs->Open(file);
    store.open.store(true, std::memory_order_release);
    return *store.prefs;
}

void Prefs::CloseDefault() {
    DefaultStore& store = TheDefault();
    std::lock_guard lock(store.mutex);
    store.open.store(false, std::memory_order_release);
    if (store.prefs) store.prefs->Close();
}

std::filesystem::path Prefs::DefaultFile() {
    return paths::UserData() / "prefs.db";
}

Prefs::Prefs() = default;

Prefs::Prefs(const std::filesystem::path& file) {
    Open(file);
}

Prefs::~Prefs() {
    Close();
}

void Prefs::Open(const std::filesystem::path& file) {
    Close();
    file_ = file;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

    auto failure = TryOpen();
    if (!failure) return;
    const std::string name = file_.string();
    if (IsBusy(failure->first)) {
        // Someone else holds the file; it may be perfectly sound, so it is left alone.
        Log::Write("prefs: " + name + " is locked by another process (" + failure->second +
                   "); preferences stay in memory");
        return;
    }
    if (!std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) {
        Log::Write("prefs: cannot create " + name + " (" + failure->second +
                   "); preferences stay in memory");
        return;
    }
    MoveAside(failure->second);
    if (db_ || std::filesystem::exists(std::filesystem::symlink_status(file_, ec))) return;
    if ((failure = TryOpen()))
        Log::Write("prefs: cannot create " + name + " (" + failure->second +
                   "); preferences stay in memory");
}

std::optional<std::pair<int, std::string>> Prefs::TryOpen() {
    auto fail = [this](int code, std::string message = {}) {
        if (message.empty()) message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        statements_.reset();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        values_.clear();
        return std::optional(std::pair{code, std::move(message)});
    };

    int rc =
        sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    // SQLite falls back to read-only for a write-protected file; every write would then fail.
    if (sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY, "file is read-only");

    // Checks that only read come first, so a file that is not ours is moved aside untouched.
    std::vector<std::string> rows;
    if ((rc = Query(db_, "PRAGMA integrity_check", &rows)) != SQLITE_OK) return fail(rc);
    if (rows.size() != 1 || rows.front() != "ok")
        return fail(SQLITE_CORRUPT, "integrity check: " + (rows.empty() ? "no answer" : rows[0]));
    if ((rc = Query(db_, kSchema, nullptr)) != SQLITE_OK) return fail(rc);
    statements_ = std::make_unique<Statements>();
    if (!statements_->Prepare(db_)) return fail(sqlite3_errcode(db_));

    if ((rc = Query(db_, "PRAGMA journal_mode=WAL", &rows)) != SQLITE_OK) return fail(rc);
    if (rows.empty() || rows.front() != "wal")
        Log::Write("prefs: " + file_.string() + " cannot use WAL; using journal mode " +
                   (rows.empty() ? std::string("?") : rows.front()));
    if ((rc = Query(db_, "PRAGMA synchronous=FULL", nullptr)) != SQLITE_OK) return fail(rc);

    sqlite3_stmt* all = wk::Prepare(db_, "SELECT key, value FROM prefs");
    if (!all) return fail(sqlite3_errcode(db_));
    int ignored = 0;
    while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
        std::string key(keyText ? keyText : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(all, 0)));
        switch (sqlite3_column_type(all, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(all, 1);
                if (v >= INT32_MIN && v <= INT32_MAX)
                    values_.insert_or_assign(std::move(key), static_cast<std::int32_t>(v));
                else
                    ++ignored;
                break;
            }
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all, 1));
                values_.insert_or_assign(
                    std::move(key),
                    std::string(text ? text : "",
                                static_cast<std::size_t>(sqlite3_column_bytes(all, 1))));
                break;
            }
            default:
                ++ignored;
        }
    }
    sqlite3_finalize(all);
    if (rc != SQLITE_DONE) return fail(rc);
    if (ignored > 0)
        Log::Write("prefs: " + std::to_string(ignored) + " entries of " + file_.string() +
                   " hold neither a 32-bit integer nor a string; ignored");
    return std::nullopt;
}

void Prefs::MoveAside(const std::string& reason) {
    namespace fs = std::filesystem;
    const std::string base = file_.string() + ".corrupt-" + TimeStamp();
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n)
        aside = base + "-" + std::to_string(n);
    fs::rename(file_, aside, ec);
    if (ec) {
        Log::Write("prefs: " + file_.string() + " could not be read (" + reason +
                   ") nor moved aside (" + ec.message() + "); preferences stay in memory");
        return;
    }
    // The log of the old file goes with it: replayed into a fresh file it would damage it.
    fs::rename(file_.string() + "-wal", aside + "-wal", ec);
    fs::remove(file_.string() + "-shm", ec);
    Log::Write("prefs: " + file_.string() + " could not be read (" + reason + "); moved to " +
               aside + " and started afresh");
}

void Prefs::Close() {
    assert(batchDepth_ == 0 && "a store cannot be closed inside its own Batch");
    statements_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    file_.clear();
    values_.clear();
    undo_.clear();
    batchFailed_ = false;
}

std::int32_t Prefs::GetInt(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return 0;
    const auto* v = std::get_if<std::int32_t>(&it->second);
    return v ? *v : 0;
}

std::string Prefs::GetString(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return {};
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

bool Prefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::vector<std::string> Prefs::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& entry : values_) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool Prefs::SetInt(std::string_view key, std::int32_t value) {
    return Store(key, Value(value));
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
    return Store(key, Value(std::string(value)));
}

bool Prefs::DeleteKey(std::string_view key) {
    return Store(key, std::nullopt);
}

bool Prefs::DeleteAll() {
    if (batchFailed_) return false;
    // Run even when nothing is in memory: the file may hold entries that were ignored at load.
    if (db_ && !Run(statements_->clear, "delete all")) return false;
    if (batchDepth_ > 0) undo_.push_back({{}, std::nullopt, std::make_unique<Map>(values_)});
    values_.clear();
    return true;
}

bool Prefs::Store(std::string_view key, std::optional<Value> value) {
    const auto it = values_.find(key);
    const bool present = it != values_.end();
    // Writing what is already there changes nothing and costs a disk sync.
    if (!present && !value) return true;
    if (present && value && it->second == *value) return true;
    if (batchFailed_) return false;

    if (db_) {
        sqlite3_stmt* statement = value ? statements_->upsert : statements_->remove;
        sqlite3_bind_text(statement, 1, Bytes(key), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            if (const auto* i = std::get_if<std::int32_t>(&*value)) {
                sqlite3_bind_int(statement, 2, *i);
            } else {
                const std::string& s = std::get<std::string>(*value);
                sqlite3_bind_text(statement, 2, s.data(), static_cast<int>(s.size()),
                                  SQLITE_STATIC);
            }
        }
        if (!Run(statement, value ? "write" : "delete")) return false;
    }

    if (batchDepth_ > 0)
        undo_.push_back({std::string(key), present ? std::optional(it->second) : std::nullopt, {}});
    if (!value)
        values_.erase(it);
    else if (present)
        it->second = std::move(*value);
    else
        values_.emplace(std::string(key), std::move(*value));
    return true;
}

bool Prefs::Run(sqlite3_stmt* statement, std::string_view what) {
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return true;
    }
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    Log::Write("prefs: " + std::string(what) + " failed in " + file_.string() + ": " + message);
    if (batchDepth_ > 0) batchFailed_ = true;
    return false;
}

bool Prefs::Batch(const std::function<void()>& fn) {
    const bool outermost = batchDepth_ == 0;
    const std::size_t mark = undo_.size();
    ++batchDepth_;
    const bool begun = db_ && !batchFailed_ &&
                       Run(outermost ? statements_->begin : statements_->savepoint, "begin batch");
    try {
        fn();
    } catch (...) {
        Unwind(outermost, mark, begun);
        --batchDepth_;
        throw;
    }
    if (begun && !batchFailed_)
        Run(outermost ? statements_->commit : statements_->release, "commit batch");
    const bool ok = !batchFailed_;
    if (!ok)
        Unwind(outermost, mark, begun);
    else if (outermost)
        undo_.clear();
    --batchDepth_;
    return ok;
}

void Prefs::Unwind(bool outermost, std::size_t mark, bool begun) {
    // SQLite may already have rolled the transaction back itself (disk full, I/O error).
    if (begun && !sqlite3_get_autocommit(db_)) {
        if (outermost) {
            Step(statements_->rollback);
        } else {
            Step(statements_->rollbackTo);
            Step(statements_->release);
        }
    }
    while (undo_.size() > mark) {
        Undo& undo = undo_.back();
        if (undo.whole)
            values_ = std::move(*undo.whole);
        else if (undo.previous)
            values_.insert_or_assign(std::move(undo.key), std::move(*undo.previous));
        else
            values_.erase(undo.key);
        undo_.pop_back();
    }
    if (outermost) batchFailed_ = false;
}

}  // namespace wk
