// The persistent key-value store: small typed entries that survive restarts and killed processes.
#pragma once

#include <cstdint>
#include <filesystem>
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
/// Every write is its own committed transaction, made durable before the call returns: a process that is
/// killed loses nothing written before. A write of the value and kind already stored may skip the disk.
/// Reads of a missing key, or of a key that holds another kind, return the caller's fallback.
///
/// A file that is not a readable store is moved aside (renamed to "prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS"
/// in the same folder, its journal files with it), a warning is logged and the store starts empty. When
/// the folder cannot hold a store at all, the store keeps its entries in memory for the run and logs an
/// error. No operation throws. Safe from any thread; the game uses it on the main thread.
class KeyValueStore {
public:
    static constexpr const char* FileName = "prefs.sqlite3";

    /// A store in memory only: nothing is kept after it is destroyed.
    KeyValueStore();
    /// Opens or creates `dataDir`/prefs.sqlite3, creating the folder when needed.
    explicit KeyValueStore(const std::filesystem::path& dataDir);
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

    /// Stores `value` under `key`, replacing any entry of any kind. True once committed; false (logged)
    /// when the write failed, in which case the previous entry stays.
    bool SetInt(std::string_view key, int32_t value);
    /// As SetInt. NaN cannot be stored: refused with a warning (false).
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    /// Removes the entry under `key`, if any. True once committed (also when there was none).
    bool DeleteKey(std::string_view key);

    /// True when entries are kept in the file (false for the in-memory store and after a failed open).
    bool IsPersistent() const;
    /// The file in use; empty when in memory.
    const std::filesystem::path& FilePath() const { return path_; }

private:
    struct Db;
    std::filesystem::path path_;
    mutable std::mutex mutex_;
    std::unique_ptr<Db> db_;
};

}  // namespace platform
