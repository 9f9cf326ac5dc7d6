#include "platform/prefs/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <ctime>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/prefs/rescue.h"

namespace wk {
namespace {

namespace fs = std::filesystem;

// No declared type on value: SQLite then keeps each value as it was bound (INTEGER or TEXT).
constexpr const char* kSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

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
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return rc;
    }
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

// The only verdicts that condemn a file. Everything else may pass (space freed, a lock let go,
// permissions mended), and the file is kept for then.
bool IsDamage(int code) {
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Failures of the disk or the file rather than of one change: the store goes on in memory.
bool IsOutage(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_NOTADB:
        case SQLITE_PERM:
            return true;
        default:
            return false;
    }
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

void Bind(sqlite3_stmt* statement, std::string_view key, const PrefValue* value) {
    sqlite3_bind_text(statement, 1, Bytes(key), static_cast<int>(key.size()), SQLITE_STATIC);
    if (!value) return;
    if (const auto* i = std::get_if<std::int32_t>(value)) {
        sqlite3_bind_int(statement, 2, *i);
    } else {
        const std::string& s = std::get<std::string>(*value);
        sqlite3_bind_text(statement, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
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

// What one attempt at the file found.
struct Prefs::Loaded {
    enum class State {
        Ready,        // open, ours, and every row read
        Damaged,      // SQLite reports it corrupt; rows holds what the rescue read
        NotOurs,      // another program's database
        Unreachable,  // cannot be used now; rows holds what could be read
    };
    State state = State::Unreachable;
    Map rows;
    bool complete = false;  // rows holds every row of the file
    std::string reason;     // why it is not Ready
    int lost = 0;
    int unreadable = 0;
};

Prefs& Prefs::Default() {
    if (Engine* engine = Engine::CurrentOrNull()) return engine->prefs();
    thread_local Prefs own;
    return own;
}

Prefs& Prefs::OpenDefault(const std::filesystem::path& file) {
    Prefs& prefs = Default();
    prefs.Open(file);
    return prefs;
}

void Prefs::CloseDefault() {
    Default().Close();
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
    Connect();
}

void Prefs::Connect() {
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    const std::string name = file_.string();

    Loaded loaded = TryOpen();
    bool fresh = false;  // a new file that must get every row
    if (loaded.state == Loaded::State::Damaged || loaded.state == Loaded::State::NotOurs) {
        const bool damaged = loaded.state == Loaded::State::Damaged;
        fresh = damaged;
        const int rescued = static_cast<int>(loaded.rows.size());
        // Memory that held the whole file knows better than a rescue from its damaged pages.
        if (damaged && viewComplete_)
            for (const auto& [key, value] : values_) loaded.rows.insert_or_assign(key, value);
        const auto aside = MoveAside(damaged ? "corrupt" : "other");
        if (!aside) {
            loaded.state = Loaded::State::Unreachable;
            loaded.complete = true;
            outageLogged_ = true;  // MoveAside said why
        } else {
            repair_ = {damaged ? Repair::Kind::Repaired : Repair::Kind::NotOurs, rescued,
                       loaded.lost, loaded.unreadable, *aside};
            if (damaged)
                Log::Write("prefs: " + name + " is damaged (" + loaded.reason + "); " +
                           std::to_string(rescued) + " rows copied to a new store, " +
                           std::to_string(loaded.lost) + " rows lost" +
                           (loaded.unreadable > 0
                                ? " and whatever stood in " + std::to_string(loaded.unreadable) +
                                      " unreadable parts"
                                : std::string()) +
                           "; the damaged file is " + aside->string());
            else
                Log::Write("prefs: " + name + " is not a preference store (" + loaded.reason +
                           "); moved to " + aside->string() + " and started afresh");
            Loaded next = TryOpen();
            if (next.state != Loaded::State::Ready) next.state = Loaded::State::Unreachable;
            next.rows = std::move(loaded.rows);
            next.complete = true;
            loaded = std::move(next);
        }
    }
    if (loaded.state == Loaded::State::Unreachable && !outageLogged_) {
        Log::Write("prefs: cannot use " + name + " (" + loaded.reason +
                   "); preferences stay in memory until it can be written");
        outageLogged_ = true;
    }
    Adopt(std::move(loaded.rows), loaded.complete, fresh);
}

Prefs::Loaded Prefs::TryOpen() {
    Loaded loaded;
    auto stop = [&](Loaded::State state, std::string reason) {
        loaded.state = state;
        loaded.reason = std::move(reason);
        Disconnect();
        return std::move(loaded);
    };
    // A failing step: damage is met with a rescue of the rows, anything else leaves the file be.
    auto fail = [&](int code, std::string reason = {}) {
        if (reason.empty()) reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        if (!IsDamage(code) || !db_) return stop(Loaded::State::Unreachable, std::move(reason));
        RescuedRows rescued = RescueRows(db_);
        loaded.rows.clear();
        for (auto& [key, value] : rescued.rows) loaded.rows.emplace(key, std::move(value));
        loaded.complete = true;
        loaded.lost = rescued.lost;
        loaded.unreadable = rescued.unreadable;
        return stop(Loaded::State::Damaged, std::move(reason));
    };

    int rc =
        sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return stop(Loaded::State::Unreachable, sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    // SQLite falls back to read-only for a write-protected file: it is read, never written.
    const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;

    // Reads only, until the file is known to be ours and its rows are in memory.
    std::vector<std::string> rows;
    if ((rc = Query(db_, "PRAGMA integrity_check", &rows)) != SQLITE_OK) return fail(rc);
    if (rows.size() != 1 || rows.front() != "ok")
        return fail(SQLITE_CORRUPT,
                    "integrity check: " + (rows.empty() ? std::string("no answer") : rows[0]));
    if ((rc = Query(db_, "SELECT count(*) FROM sqlite_master WHERE tbl_name <> 'prefs'", &rows)) !=
        SQLITE_OK)
        return fail(rc);
    const bool othersTables = rows.empty() || rows.front() != "0";
    // Views and triggers are code the file would run in this process at every read or write: a
    // view can go on for ever, a trigger can undo a save the store has reported. The store makes
    // neither, so a file with them is another program's.
    if ((rc = Query(db_, "SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')",
                    &rows)) != SQLITE_OK)
        return fail(rc);
    if (rows.empty() || rows.front() != "0")
        return stop(Loaded::State::NotOurs, "it holds views or triggers");
    if ((rc = Query(db_, "SELECT name FROM pragma_table_info('prefs')", &rows)) != SQLITE_OK)
        return fail(rc);
    const bool hasTable = !rows.empty();
    // An empty file, or one whose table is ours, is ours; any other database is someone else's.
    if (hasTable && rows != std::vector<std::string>{"key", "value"})
        return stop(Loaded::State::NotOurs, "its table prefs has other columns");
    if (!hasTable && othersTables)
        return stop(Loaded::State::NotOurs, "it holds other tables and none of ours");

    if (hasTable) {
        sqlite3_stmt* all = nullptr;
        if ((rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &all, nullptr)) !=
            SQLITE_OK) {
            sqlite3_finalize(all);
            return fail(rc);
        }
        int ignored = 0;
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            if (auto value = ReadPrefValue(all, 1))
                loaded.rows.insert_or_assign(ReadPrefText(all, 0), std::move(*value));
            else
                ++ignored;
        }
        sqlite3_finalize(all);
        if (rc != SQLITE_DONE) return fail(rc);
        if (ignored > 0)
            Log::Write("prefs: " + std::to_string(ignored) + " entries of " + file_.string() +
                       " hold neither a 32-bit integer nor a string; ignored");
    }
    loaded.complete = true;
    if (readOnly) return stop(Loaded::State::Unreachable, "the file is read-only");

    if (!hasTable && (rc = Query(db_, kSchema, nullptr)) != SQLITE_OK) return fail(rc);
    if ((rc = Query(db_, "PRAGMA journal_mode=WAL", &rows)) != SQLITE_OK) return fail(rc);
    if (rows.empty() || rows.front() != "wal")
        Log::Write("prefs: " + file_.string() + " cannot use WAL; using journal mode " +
                   (rows.empty() ? std::string("?") : rows.front()));
    if ((rc = Query(db_, "PRAGMA synchronous=FULL", nullptr)) != SQLITE_OK) return fail(rc);
    statements_ = std::make_unique<Statements>();
    if (!statements_->Prepare(db_)) return fail(sqlite3_errcode(db_));
    loaded.state = Loaded::State::Ready;
    return loaded;
}

void Prefs::Adopt(Map rows, bool complete, bool fresh) {
    auto blind = [this](const std::string& key) {
        return !clearWaiting_ && !viewComplete_ && !readKeys_.contains(key);
    };
    if (!complete) {
        // Part of the file read: it joins memory wherever memory has no change of its own.
        if (clearWaiting_) return;
        for (auto& [key, value] : rows) {
            if (waiting_.contains(key) && !blind(key)) continue;
            waiting_.erase(key);
            readKeys_.insert(key);
            values_.insert_or_assign(key, std::move(value));
        }
        return;
    }

    // The file's rows, then the changes memory made while it was out of reach.
    Map merged = std::move(rows);
    if (clearWaiting_) merged.clear();
    std::vector<std::pair<std::string, std::optional<Value>>> writes;
    for (const std::string& key : waiting_) {
        if (blind(key) && merged.contains(key)) continue;
        const auto it = values_.find(key);
        if (it == values_.end()) {
            merged.erase(key);
            writes.emplace_back(key, std::nullopt);
        } else {
            merged.insert_or_assign(key, it->second);
            writes.emplace_back(key, it->second);
        }
    }
    if (fresh) {
        writes.clear();
        for (const auto& [key, value] : merged) writes.emplace_back(key, value);
    }
    const bool clear = clearWaiting_ && !fresh;
    const bool caughtUp = !fresh && (clearWaiting_ || !waiting_.empty());
    const bool written = db_ && ((!clear && writes.empty()) || Flush(clear, writes));

    values_ = std::move(merged);
    viewComplete_ = true;
    readKeys_.clear();
    waiting_.clear();
    if (written) {
        clearWaiting_ = false;
        if (caughtUp)
            Log::Write("prefs: " + file_.string() + " can be written again; " +
                       std::to_string(writes.size()) + " changes made meanwhile are saved");
        outageLogged_ = false;
    } else {
        for (const auto& write : writes) waiting_.insert(write.first);
        clearWaiting_ = clear;
    }
}

bool Prefs::Flush(bool clear,
                  const std::vector<std::pair<std::string, std::optional<Value>>>& writes) {
    auto fail = [this] {
        // A refused BEGIN or COMMIT leaves no way to write the file now; try it again later.
        if (db_) {
            const std::string message = sqlite3_errmsg(db_);
            Step(statements_->rollback);
            GoOffline("write", message);
        }
        return false;
    };
    if (Execute(statements_->begin, "write") != Outcome::Done) return fail();
    if (clear && Execute(statements_->clear, "delete all") != Outcome::Done) return fail();
    for (const auto& [key, value] : writes) {
        sqlite3_stmt* statement = value ? statements_->upsert : statements_->remove;
        Bind(statement, key, value ? &*value : nullptr);
        // A change the file refuses (logged) is dropped as a refused write would be.
        if (Execute(statement, value ? "write" : "delete") == Outcome::Offline) return false;
    }
    if (Execute(statements_->commit, "write") != Outcome::Done) return fail();
    return true;
}

std::optional<std::filesystem::path> Prefs::MoveAside(const std::string& kind) {
    const std::string base = file_.string() + "." + kind + "-" + TimeStamp();
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n)
        aside = base + "-" + std::to_string(n);
    fs::rename(file_, aside, ec);
    if (ec) {
        // Tried again at every write: said once.
        if (!outageLogged_)
            Log::Write("prefs: " + file_.string() + " cannot be used nor moved aside (" +
                       ec.message() + "); preferences stay in memory");
        return std::nullopt;
    }
    // The logs of the old file go with it: replayed into a fresh file they would damage it.
    fs::rename(file_.string() + "-wal", aside + "-wal", ec);
    fs::rename(file_.string() + "-journal", aside + "-journal", ec);
    fs::remove(file_.string() + "-shm", ec);
    return aside;
}

void Prefs::RetryFile() {
    if (Waiting()) Connect();
}

void Prefs::GoOffline(std::string_view what, const std::string& message) {
    Disconnect();
    // The running batch's writes so far were in the file's transaction, which went with it.
    for (const Undo& undo : undo_) {
        if (undo.whole)
            clearWaiting_ = true;
        else
            waiting_.insert(undo.key);
    }
    if (outageLogged_) return;
    Log::Write("prefs: " + std::string(what) + " failed in " + file_.string() + " (" + message +
               "); preferences stay in memory until it can be written");
    outageLogged_ = true;
}

void Prefs::Disconnect() {
    statements_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Prefs::Close() {
    assert(batchDepth_ == 0 && "a store cannot be closed inside its own Batch");
    if (Waiting() && (clearWaiting_ || !waiting_.empty())) {
        Connect();  // one last try
        if (Waiting())
            Log::Write("prefs: " + std::to_string(waiting_.size() + (clearWaiting_ ? 1 : 0)) +
                       " changes could not be written to " + file_.string() + " and are lost");
    }
    Disconnect();
    file_.clear();
    values_.clear();
    undo_.clear();
    batchFailed_ = false;
    repair_ = {};
    waiting_.clear();
    clearWaiting_ = false;
    viewComplete_ = false;
    readKeys_.clear();
    outageLogged_ = false;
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
    if (batchDepth_ == 0) RetryFile();
    if (batchFailed_) return false;
    // Run even when nothing is in memory: the file may hold entries that were ignored at load.
    if (db_ && Execute(statements_->clear, "delete all") == Outcome::Refused) return false;
    if (batchDepth_ > 0)
        undo_.push_back({{}, std::nullopt, std::make_unique<Map>(values_), clearWaiting_});
    if (Waiting()) clearWaiting_ = true;
    values_.clear();
    return true;
}

bool Prefs::Store(std::string_view key, std::optional<Value> value) {
    if (batchDepth_ == 0) RetryFile();
    const auto it = values_.find(key);
    const bool present = it != values_.end();
    // Writing what is already there changes nothing and costs a disk sync.
    if (!present && !value) return true;
    if (present && value && it->second == *value) return true;
    if (batchFailed_) return false;

    if (db_) {
        sqlite3_stmt* statement = value ? statements_->upsert : statements_->remove;
        Bind(statement, key, value ? &*value : nullptr);
        if (Execute(statement, value ? "write" : "delete") == Outcome::Refused) return false;
    }

    if (batchDepth_ > 0)
        undo_.push_back({std::string(key), present ? std::optional(it->second) : std::nullopt, {}});
    if (Waiting()) waiting_.emplace(key);
    if (!value)
        values_.erase(it);
    else if (present)
        it->second = std::move(*value);
    else
        values_.emplace(std::string(key), std::move(*value));
    return true;
}

Prefs::Outcome Prefs::Execute(sqlite3_stmt* statement, std::string_view what) {
    const int rc = sqlite3_step(statement);
    const bool done = rc == SQLITE_DONE || rc == SQLITE_ROW;
    const std::string message = done ? std::string() : sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (done) return Outcome::Done;
    if (IsOutage(rc)) {
        GoOffline(what, message);
        return Outcome::Offline;
    }
    Log::Write("prefs: " + std::string(what) + " refused by " + file_.string() + ": " + message);
    if (batchDepth_ > 0) batchFailed_ = true;
    return Outcome::Refused;
}

bool Prefs::Batch(const std::function<void()>& fn) {
    const bool outermost = batchDepth_ == 0;
    if (outermost) RetryFile();
    const std::size_t mark = undo_.size();
    ++batchDepth_;
    const bool begun = db_ && !batchFailed_ &&
                       Execute(outermost ? statements_->begin : statements_->savepoint,
                               "begin batch") == Outcome::Done;
    try {
        fn();
    } catch (...) {
        Unwind(outermost, mark, begun);
        --batchDepth_;
        throw;
    }
    if (begun && db_ && !batchFailed_)
        Execute(outermost ? statements_->commit : statements_->release, "commit batch");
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
    if (begun && db_ && !sqlite3_get_autocommit(db_)) {
        if (outermost) {
            Step(statements_->rollback);
        } else {
            Step(statements_->rollbackTo);
            Step(statements_->release);
        }
    }
    while (undo_.size() > mark) {
        Undo& undo = undo_.back();
        if (undo.whole) {
            values_ = std::move(*undo.whole);
            clearWaiting_ = undo.clearWaitingBefore;
        } else if (undo.previous) {
            values_.insert_or_assign(std::move(undo.key), std::move(*undo.previous));
        } else {
            values_.erase(undo.key);
        }
        undo_.pop_back();
    }
    if (outermost) batchFailed_ = false;
}

}  // namespace wk
