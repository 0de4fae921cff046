// The persistent key-value store: small typed entries that survive restarts and killed processes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// Kind of an entry; the numbers are the ones stored in the file.
enum class PrefKind : int { Integer = 0, Float = 1, Text = 2 };

/// Typed key-value entries in the file "prefs.sqlite3" of a data folder.
///
/// Every write outside a group is its own transaction, committed and made durable before the call
/// returns; the writes made while a WriteGroup is open are one transaction, committed when the outermost
/// group ends, so the file holds all of them or none. A process that is killed loses nothing committed.
/// A write of the value and kind already stored may skip the disk. Reads of a missing key, or of a key
/// that holds another kind, return the caller's fallback.
///
/// A commit that fails (a full disk, an I/O error) leaves the file as it was: the writes it carried are
/// kept in memory, where reads see them, and go into the next commit, so the file always holds the
/// state as of a whole write or group. The first failure of a run is logged as an error, later ones
/// are not; HasUnsavedChanges tells while writes wait.
///
/// One process at a time writes a folder: the store holds an exclusive lock on "prefs.lock" there for
/// its whole life. When another process holds it, or the folder or the file cannot be written, the
/// store is read-only: it loads what the file holds, never writes, moves or locks the file afterwards,
/// keeps writes in memory for the run and says once in the log that progress will not be saved.
///
/// A file that is not a readable store is moved aside (renamed to "prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS"
/// in the same folder, its journal files with it), a warning is logged and the store starts empty; a
/// read-only store leaves such a file where it is and starts empty. When the folder cannot hold a store
/// at all, the store keeps its entries in memory for the run and logs an error. No operation throws.
/// Safe from any thread; the game uses it on the main thread.
class KeyValueStore {
public:
    static constexpr const char* FileName = "prefs.sqlite3";
    static constexpr const char* LockFileName = "prefs.lock";

    /// A store in memory only: nothing is kept after it is destroyed.
    KeyValueStore();
    /// Opens or creates `dataDir`/prefs.sqlite3, creating the folder when needed.
    explicit KeyValueStore(const std::filesystem::path& dataDir);
    /// Commits writes still waiting (one last try), then closes the file and releases the folder.
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool HasKey(std::string_view key) const;
    /// The kind of the entry under `key`, or nothing when there is none.
    std::optional<PrefKind> KindOf(std::string_view key) const;

    /// The integer under `key`; `fallback` when the key is missing or holds another kind.
    int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
    /// The floating-point value under `key`; `fallback` when the key is missing or holds another kind.
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    /// The text under `key`; `fallback` when the key is missing or holds another kind.
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;

    /// Stores `value` under `key`, replacing any entry of any kind; reads see it at once. True once
    /// committed, or when it joined an open group of a store that writes; false when it is kept in
    /// memory only (the commit failed, or the store is read-only).
    bool SetInt(std::string_view key, int32_t value);
    /// As SetInt. NaN cannot be stored: refused with a warning (false), the old entry stays.
    bool SetFloat(std::string_view key, float value);
    /// As SetInt. Text beyond 2^31 - 1 bytes is refused with a warning (false).
    bool SetString(std::string_view key, std::string_view value);
    /// Removes the entry under `key`, if any; as SetInt otherwise (also true when there was none).
    bool DeleteKey(std::string_view key);

    /// Opens a group: the writes made until the matching EndGroup are one transaction. Groups nest;
    /// only the outermost one commits. A group gathers every write made while it is open, from any
    /// thread. Prefer WriteGroup, which cannot leave a group open.
    void BeginGroup();
    /// Ends the innermost group; the outermost one commits. True when nothing of the group waits in
    /// memory afterwards (for an inner group: always true).
    bool EndGroup();

    /// A group for as long as it lives (see BeginGroup).
    class WriteGroup {
    public:
        explicit WriteGroup(KeyValueStore& store) : store_(&store) { store.BeginGroup(); }
        ~WriteGroup() { End(); }
        WriteGroup(const WriteGroup&) = delete;
        WriteGroup& operator=(const WriteGroup&) = delete;
        /// Ends the group now, as the destructor would; EndGroup's result. Later calls return true.
        bool End() {
            KeyValueStore* store = store_;
            store_ = nullptr;
            return store ? store->EndGroup() : true;
        }

    private:
        KeyValueStore* store_;
    };

    /// True when entries are kept in the file (false for the in-memory store, after a failed open and
    /// for a read-only store).
    bool IsPersistent() const;
    /// True when the store loaded its folder without the right to write it: another process holds the
    /// folder, or the folder or the file cannot be written. Nothing is saved this run.
    bool IsReadOnly() const;
    /// True when the store is read-only because another process holds the folder.
    bool IsHeldByAnotherProcess() const;
    /// True while some write is kept in memory only: its commit failed (it goes into the next one), or
    /// the store does not write its file.
    bool HasUnsavedChanges() const;
    /// True when everything written so far is in the file: the store is persistent and nothing waits.
    bool IsSaved() const;

    /// The file in use; empty when in memory. A read-only store names the file it loaded.
    const std::filesystem::path& FilePath() const { return path_; }

    /// Fault drills and tests: `allowCommit` is asked before each commit; when it returns
    /// false the commit fails the way a full disk fails it (rolled back, nothing of it stored). It runs
    /// with the store locked and must not call the store. An empty function removes the filter.
    void SetCommitFilter(std::function<bool()> allowCommit);

private:
    struct Db;
    struct State;
    void OpenReadOnly(const std::filesystem::path& file, const std::string& reason);
    void OpenInMemory();

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    std::unique_ptr<State> state_;
};

}  // namespace platform
