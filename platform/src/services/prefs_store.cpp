#include "platform/prefs_store.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/log.h"

namespace platform {
namespace {

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbHandle = std::unique_ptr<sqlite3, CloseDb>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

/// Resets a statement and its bindings when a use of it ends, however it ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
    ~StatementUse() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_;
};

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value NOT NULL)";
constexpr const char* kSelect = "SELECT kind, value FROM prefs WHERE key = ?1";
// The WHERE clause turns a write of the stored kind and value into a no-op that dirties no page.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET "
    "kind = excluded.kind, value = excluded.value "
    "WHERE prefs.kind IS NOT excluded.kind OR prefs.value IS NOT excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

bool IsUnreadable(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// Binds `text` with its exact length; empty text binds as empty text, never as NULL.
int BindText(sqlite3_stmt* s, int index, std::string_view text) {
    if (text.size() > static_cast<size_t>(INT_MAX))
        return SQLITE_TOOBIG;
    return sqlite3_bind_text(s, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT);
}

const char* StorageName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "integer";
        case SQLITE_FLOAT:
            return "floating-point value";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "blob";
        default:
            return "null";
    }
}

std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

/// Renames `file` (and its journal side files) to "<file>.corrupt-<stamp>", never over an existing file.
/// Returns the new path of the main file, or empty when it could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const std::string base = file.string() + ".corrupt-" + LocalStamp();
    fs::path target = base;
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec) || fs::exists(target.string() + "-wal", ec); ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(file, target, ec);
    if (ec)
        return {};
    for (const char* side : {"-wal", "-shm"}) {
        const fs::path from = file.string() + side;
        if (!fs::exists(from, ec))
            continue;
        fs::rename(from, target.string() + side, ec);
        // A journal left beside a new store would be replayed into it.
        if (ec)
            fs::remove(from, ec);
    }
    return target;
}

}  // namespace

struct KeyValueStore::Db {
    DbHandle handle;
    Statement select, upsert, remove;
    bool persistent = false;

    sqlite3* get() const { return handle.get(); }
    std::string Message() const { return sqlite3_errmsg(handle.get()); }

    /// Opens `path` (":memory:" for none) with the table and statements. On failure returns the SQLite
    /// result code and sets `error`; a code for which IsUnreadable holds means the file is not a store.
    static int Open(const std::string& path, bool persistent, std::unique_ptr<Db>& out, std::string& error) {
        auto db = std::make_unique<Db>();
        db->persistent = persistent;
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        db->handle.reset(raw);
        if (rc != SQLITE_OK) {
            error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
            return rc;
        }
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, 2000);

        const auto fail = [&](int code) {
            error = db->Message();
            return code;
        };
        if (persistent) {
            // WAL with a sync per commit: a committed write survives a killed process and a power cut.
            std::string mode;
            rc = db->QueryText("PRAGMA journal_mode=WAL", mode);
            if (rc != SQLITE_OK)
                return fail(rc);
            if (mode != "wal") {
                error = "journal mode " + mode + " instead of wal";
                return SQLITE_CANTOPEN;
            }
            rc = sqlite3_exec(raw, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                return fail(rc);
            std::string check;
            rc = db->QueryText("PRAGMA quick_check", check);
            if (rc != SQLITE_OK)
                return fail(rc);
            if (check != "ok") {
                error = "integrity check: " + check;
                return SQLITE_CORRUPT;
            }
        }
        rc = sqlite3_exec(raw, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc);
        // A table "prefs" of another shape makes these fail: the file is not a store of ours.
        for (auto [sql, statement] : {std::pair{kSelect, &db->select}, std::pair{kUpsert, &db->upsert},
                                      std::pair{kDelete, &db->remove}}) {
            sqlite3_stmt* s = nullptr;
            rc = sqlite3_prepare_v3(raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
            statement->reset(s);
            if (rc != SQLITE_OK) {
                error = db->Message();
                return (rc & 0xff) == SQLITE_ERROR ? SQLITE_NOTADB : rc;
            }
        }
        out = std::move(db);
        return SQLITE_OK;
    }

    int QueryText(const char* sql, std::string& out) const {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(handle.get(), sql, -1, &raw, nullptr);
        Statement s(raw);
        if (rc != SQLITE_OK)
            return rc;
        rc = sqlite3_step(raw);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(raw, 0);
            out = text ? reinterpret_cast<const char*>(text) : "";
            return SQLITE_OK;
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

KeyValueStore::KeyValueStore() {
    std::string error;
    if (Db::Open(":memory:", false, db_, error) != SQLITE_OK)
        log::Error("[KeyValueStore] cannot create an in-memory store: {0}", error);
}

KeyValueStore::KeyValueStore(const std::filesystem::path& dataDir) {
    namespace fs = std::filesystem;
    const fs::path file = dataDir / FileName;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    std::string error;
    int rc = ec ? SQLITE_CANTOPEN : Db::Open(file.string(), true, db_, error);
    if (ec)
        error = ec.message();
    if (rc != SQLITE_OK && IsUnreadable(rc)) {
        db_.reset();
        const fs::path aside = MoveAside(file);
        if (aside.empty()) {
            error += "; it could not be moved aside";
        } else {
            log::Warning(
                "[KeyValueStore] {0} is not a readable store ({1}); moved it to {2} and starting empty",
                file.string(), error, aside.string());
            rc = Db::Open(file.string(), true, db_, error);
        }
    }
    if (rc == SQLITE_OK) {
        path_ = file;
        return;
    }
    db_.reset();
    log::Error("[KeyValueStore] cannot open {0} ({1}); preferences are kept in memory for this run only",
               file.string(), error);
    std::string memoryError;
    if (Db::Open(":memory:", false, db_, memoryError) != SQLITE_OK)
        log::Error("[KeyValueStore] cannot create an in-memory store: {0}", memoryError);
}

KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::IsPersistent() const {
    return db_ && db_->persistent;
}

namespace {

/// The entry under a key as read from the table: its kind and the statement positioned on its row.
enum class Lookup { Missing, Found, Failed };

Lookup Find(sqlite3* db, sqlite3_stmt* select, std::string_view key, int& kind, int& storage) {
    if (BindText(select, 1, key) != SQLITE_OK)
        return Lookup::Failed;
    const int rc = sqlite3_step(select);
    if (rc == SQLITE_DONE)
        return Lookup::Missing;
    if (rc != SQLITE_ROW) {
        log::Error("[KeyValueStore] reading '{0}' failed: {1}", key, sqlite3_errmsg(db));
        return Lookup::Failed;
    }
    kind = sqlite3_column_int(select, 0);
    storage = sqlite3_column_type(select, 1);
    return Lookup::Found;
}

int ExpectedStorage(PrefKind kind) {
    switch (kind) {
        case PrefKind::Integer:
            return SQLITE_INTEGER;
        case PrefKind::Float:
            return SQLITE_FLOAT;
        case PrefKind::Text:
            return SQLITE_TEXT;
    }
    return SQLITE_NULL;
}

/// True when the row found is of `wanted` kind and intact; a damaged row is logged.
bool RowIs(PrefKind wanted, std::string_view key, int kind, int storage) {
    if (kind != static_cast<int>(wanted))
        return false;
    if (storage == ExpectedStorage(wanted))
        return true;
    log::Warning("[KeyValueStore] entry '{0}' is damaged (kind {1} holds a {2}); reading the fallback", key,
                 kind, StorageName(storage));
    return false;
}

}  // namespace

bool KeyValueStore::HasKey(std::string_view key) const {
    return KindOf(key).has_value();
}

std::optional<PrefKind> KeyValueStore::KindOf(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (!db_)
        return std::nullopt;
    StatementUse use(db_->select.get());
    int kind = 0, storage = 0;
    if (Find(db_->get(), use.get(), key, kind, storage) != Lookup::Found)
        return std::nullopt;
    if (kind < 0 || kind > 2) {
        log::Warning("[KeyValueStore] entry '{0}' has an unknown kind {1}", key, kind);
        return std::nullopt;
    }
    return static_cast<PrefKind>(kind);
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t fallback) const {
    std::lock_guard lock(mutex_);
    if (!db_)
        return fallback;
    StatementUse use(db_->select.get());
    int kind = 0, storage = 0;
    if (Find(db_->get(), use.get(), key, kind, storage) != Lookup::Found)
        return fallback;
    if (!RowIs(PrefKind::Integer, key, kind, storage))
        return fallback;
    const sqlite3_int64 value = sqlite3_column_int64(use.get(), 1);
    if (value < INT32_MIN || value > INT32_MAX) {
        log::Warning("[KeyValueStore] entry '{0}' holds {1}, beyond a 32-bit integer; reading the fallback",
                     key, value);
        return fallback;
    }
    return static_cast<int32_t>(value);
}

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
    std::lock_guard lock(mutex_);
    if (!db_)
        return fallback;
    StatementUse use(db_->select.get());
    int kind = 0, storage = 0;
    if (Find(db_->get(), use.get(), key, kind, storage) != Lookup::Found)
        return fallback;
    if (!RowIs(PrefKind::Float, key, kind, storage))
        return fallback;
    return static_cast<float>(sqlite3_column_double(use.get(), 1));
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    std::lock_guard lock(mutex_);
    if (!db_)
        return std::string(fallback);
    StatementUse use(db_->select.get());
    int kind = 0, storage = 0;
    if (Find(db_->get(), use.get(), key, kind, storage) != Lookup::Found)
        return std::string(fallback);
    if (!RowIs(PrefKind::Text, key, kind, storage))
        return std::string(fallback);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 1));
    const int bytes = sqlite3_column_bytes(use.get(), 1);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

namespace {

template <class BindValue>
bool Write(sqlite3* db, sqlite3_stmt* upsert, std::string_view key, PrefKind kind, BindValue bindValue) {
    StatementUse use(upsert);
    int rc = BindText(upsert, 1, key);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int(upsert, 2, static_cast<int>(kind));
    if (rc == SQLITE_OK)
        rc = bindValue(upsert);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(upsert);
    if (rc == SQLITE_DONE)
        return true;
    log::Error("[KeyValueStore] writing '{0}' failed: {1}", key,
               rc == SQLITE_TOOBIG ? "too big" : sqlite3_errmsg(db));
    return false;
}

}  // namespace

bool KeyValueStore::SetInt(std::string_view key, int32_t value) {
    std::lock_guard lock(mutex_);
    if (!db_)
        return false;
    return Write(db_->get(), db_->upsert.get(), key, PrefKind::Integer,
                 [&](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 3, value); });
}

bool KeyValueStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        log::Warning("[KeyValueStore] refused to store NaN under '{0}'", key);
        return false;
    }
    std::lock_guard lock(mutex_);
    if (!db_)
        return false;
    return Write(db_->get(), db_->upsert.get(), key, PrefKind::Float,
                 [&](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, static_cast<double>(value)); });
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(mutex_);
    if (!db_)
        return false;
    return Write(db_->get(), db_->upsert.get(), key, PrefKind::Text,
                 [&](sqlite3_stmt* s) { return BindText(s, 3, value); });
}

bool KeyValueStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!db_)
        return false;
    StatementUse use(db_->remove.get());
    int rc = BindText(use.get(), 1, key);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(use.get());
    if (rc == SQLITE_DONE)
        return true;
    log::Error("[KeyValueStore] deleting '{0}' failed: {1}", key, sqlite3_errmsg(db_->get()));
    return false;
}

}  // namespace platform
