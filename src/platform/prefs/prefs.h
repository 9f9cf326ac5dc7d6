#pragma once
// The preference store: 32-bit integers and strings by key, kept in an SQLite file (WAL,
// synchronous=FULL) behind an in-memory map. Reads are served from memory; every write is
// committed to the file before it returns, so a process killed at any moment keeps every write
// it was told had been made. A store belongs to one thread (the main loop).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace wk {

class Prefs {
  public:
    // The store the game uses. Opened on first use from DefaultFile(); the object lives as long
    // as the process, so references to it stay valid across OpenDefault and CloseDefault.
    static Prefs& Default();
    // Points the default store at another file (tests, a data folder chosen at start).
    static Prefs& OpenDefault(const std::filesystem::path& file);
    // Closes the default store's file; the next Default() opens DefaultFile() again.
    // A child process made by fork() must not share the parent's open connection.
    static void CloseDefault();
    // paths::UserData() / "prefs.db".
    static std::filesystem::path DefaultFile();

    // A store with no file: values live in memory only.
    Prefs();
    // Opens (or creates) the store in file. A file that cannot be read as a store is moved aside
    // as "<file>.corrupt-<time>" with one log line, and a fresh store is made in its place.
    explicit Prefs(const std::filesystem::path& file);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Closes the current file (if any) and opens another, as the constructor does.
    void Open(const std::filesystem::path& file);
    // Closes the file and forgets every value; the store then lives in memory only.
    void Close();

    // Absent keys, and keys that hold the other kind of value, read as 0 or "".
    std::int32_t GetInt(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    std::vector<std::string> Keys() const;  // sorted

    // Each returns true once the change has taken effect: committed to the file, staged in the
    // running Batch, or (for a store without a file) made in memory. On false the file refused
    // the change (logged), and neither the file nor the values read back have changed.
    bool SetInt(std::string_view key, std::int32_t value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // Runs fn; the writes it makes on this store are committed in one transaction when it
    // returns, so after a crash the file holds all of them or none. If a write fails or the
    // commit fails, none of them take effect and Batch returns false; if fn throws, none take
    // effect and the exception goes on. Reads inside fn see the batch's own writes.
    // A Batch inside a Batch joins the outer one (an exception it lets out undoes only its part).
    bool Batch(const std::function<void()>& fn);

    const std::filesystem::path& File() const { return file_; }
    // False when there is no usable file and changes live in memory only.
    bool Persistent() const { return db_ != nullptr; }

  private:
    using Value = std::variant<std::int32_t, std::string>;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
    struct Undo {
        std::string key;
        std::optional<Value> previous;  // nullopt: the key was absent
        std::unique_ptr<Map> whole;     // set for DeleteAll: the map before it
    };
    struct Statements;

    // Empty when the file is open and loaded; else the failure and its SQLite code.
    std::optional<std::pair<int, std::string>> TryOpen();
    void MoveAside(const std::string& reason);
    bool Store(std::string_view key, std::optional<Value> value);
    bool Run(sqlite3_stmt* statement, std::string_view what);
    void Unwind(bool outermost, std::size_t mark, bool begun);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
    Map values_;
    int batchDepth_ = 0;
    bool batchFailed_ = false;
    std::vector<Undo> undo_;
};

}  // namespace wk
