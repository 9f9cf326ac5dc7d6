#pragma once
// The preference store: 32-bit integers and strings by key, kept in an SQLite file (WAL,
// synchronous=FULL) behind an in-memory map. Reads are served from memory; every write is
// committed to the file before it returns, so a process killed at any moment keeps every write
// it was told had been made. A store belongs to one thread; each engine holds its own.
//
// A sick disk never costs the player a save. Only a file SQLite reports as corrupt or not a
// database is moved aside, and only after every row that still reads has been copied into the new
// store; a database of another program is moved aside untouched. On any other failure (disk full,
// I/O error, read-only or locked file, a file that cannot be opened) the file is left as it is,
// the store runs from memory with what it could read, and the changes made meanwhile go to the
// file at the next write (or close) that finds it usable again.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace wk {

class Prefs {
  public:
    // What the last Open found wrong with the file and did about it.
    struct Repair {
        enum class Kind {
            None,      // the file was sound (or could not be reached, which is no repair)
            Repaired,  // SQLite reported it corrupt: the rows that read were copied to a new file
            NotOurs,   // another program's database: moved aside untouched, a new store made
        };
        Kind kind = Kind::None;
        int saved = 0;                // rows copied into the new store
        int lost = 0;                 // rows that read back without a usable value
        int unreadable = 0;           // stretches of the file that could not be read at all
        std::filesystem::path aside;  // where the old file went
    };

    // The store of the calling thread's current engine; on a thread without an engine (tools,
    // benches), a store of the thread's own. Either starts in memory only until a file is opened
    // in it, so engines of other threads (the solver's) never share one.
    static Prefs& Default();
    // Opens file in Default() (tests, benches, the game's data folder).
    static Prefs& OpenDefault(const std::filesystem::path& file);
    // Closes Default()'s file; it then lives in memory only. A child process made by fork() must
    // not share the parent's open connection.
    static void CloseDefault();
    // paths::UserData() / "prefs.db".
    static std::filesystem::path DefaultFile();

    // A store with no file: values live in memory only.
    Prefs();
    // Opens (or creates) the store in file, as Open does.
    explicit Prefs(const std::filesystem::path& file);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Closes the current file (if any) and opens another. A corrupt file is moved aside as
    // "<file>.corrupt-<time>" after its readable rows are copied, another program's database as
    // "<file>.other-<time>"; each with one log line, and Recovery() tells which.
    void Open(const std::filesystem::path& file);
    // Closes the file and forgets every value; the store then lives in memory only. Changes still
    // waiting for the file get one last try first.
    void Close();

    // Absent keys, and keys that hold the other kind of value, read as 0 or "".
    std::int32_t GetInt(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    std::vector<std::string> Keys() const;  // sorted

    // Each returns true once the change has taken effect: committed to the file, staged in the
    // running Batch, or made in memory (a store without a file, or one whose file is out of reach
    // for now). On false the file refused this change (a constraint; logged), and neither the
    // file nor the values read back have changed.
    bool SetInt(std::string_view key, std::int32_t value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // Runs fn; the writes it makes on this store are committed in one transaction when it
    // returns, so after a crash the file holds all of them or none. If a write is refused or the
    // commit fails, none of them take effect and Batch returns false; if fn throws, none take
    // effect and the exception goes on. Reads inside fn see the batch's own writes.
    // A Batch inside a Batch joins the outer one (an exception it lets out undoes only its part).
    bool Batch(const std::function<void()>& fn);

    const std::filesystem::path& File() const { return file_; }
    // False when changes live in memory only: no file, or the file is out of reach for now.
    bool Persistent() const { return db_ != nullptr; }
    const Repair& Recovery() const { return repair_; }

  private:
    using Value = std::variant<std::int32_t, std::string>;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
    using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;
    struct Undo {
        std::string key;
        std::optional<Value> previous;  // nullopt: the key was absent
        std::unique_ptr<Map> whole;     // set for DeleteAll: the map before it
        bool clearWaitingBefore = false;
    };
    struct Statements;
    struct Loaded;
    enum class Outcome { Done, Refused, Offline };

    // Opens the file, repairs or replaces it when it must, and brings memory and file together.
    void Connect();
    Loaded TryOpen();
    std::optional<std::filesystem::path> MoveAside(const std::string& kind);
    void Adopt(Map rows, bool complete, bool fresh);
    bool Flush(bool clear, const std::vector<std::pair<std::string, std::optional<Value>>>& writes);
    bool Waiting() const { return !db_ && !file_.empty(); }
    void RetryFile();
    void GoOffline(std::string_view what, const std::string& message);
    void Disconnect();
    bool Store(std::string_view key, std::optional<Value> value);
    Outcome Execute(sqlite3_stmt* statement, std::string_view what);
    void Unwind(bool outermost, std::size_t mark, bool begun);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
    Map values_;
    int batchDepth_ = 0;
    bool batchFailed_ = false;
    std::vector<Undo> undo_;
    Repair repair_;

    // While the file is out of reach: the keys changed in memory since (their values are in
    // values_), and whether every key was deleted first.
    KeySet waiting_;
    bool clearWaiting_ = false;
    // Whether values_ holds every row of the file; if not, the keys it did read. A key the file
    // holds but this store never read keeps the file's value when they meet again: memory only
    // wrote over a default.
    bool viewComplete_ = false;
    KeySet readKeys_;
    bool outageLogged_ = false;
};

}  // namespace wk
