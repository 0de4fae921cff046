#include "platform/prefs_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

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
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";
constexpr const char* kCountTables =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'";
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

/// Results of opening or first reading a file that this process may read but not write.
bool IsNotWritable(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN;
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

/// An entry as the table holds it: the kind number, the storage class of the value, and the value.
/// A damaged row keeps what it holds, so reading it warns as it would from the file.
struct Row {
    int kind = 0;
    int storage = SQLITE_NULL;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;  // text or blob

    static Row Of(PrefKind kind) {
        Row row;
        row.kind = static_cast<int>(kind);
        row.storage = ExpectedStorage(kind);
        return row;
    }
};

/// The row of the statement's current result whose kind is in column `first` and value in the next.
Row ReadRow(sqlite3_stmt* s, int first) {
    Row row;
    row.kind = sqlite3_column_int(s, first);
    row.storage = sqlite3_column_type(s, first + 1);
    switch (row.storage) {
        case SQLITE_INTEGER:
            row.integer = sqlite3_column_int64(s, first + 1);
            break;
        case SQLITE_FLOAT:
            row.real = sqlite3_column_double(s, first + 1);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* data = row.storage == SQLITE_TEXT
                                   ? static_cast<const void*>(sqlite3_column_text(s, first + 1))
                                   : sqlite3_column_blob(s, first + 1);
            const int size = sqlite3_column_bytes(s, first + 1);
            if (data && size > 0)
                row.bytes.assign(static_cast<const char*>(data), static_cast<size_t>(size));
            break;
        }
        default:
            break;
    }
    return row;
}

int BindValue(sqlite3_stmt* s, int index, const Row& row) {
    switch (row.storage) {
        case SQLITE_INTEGER:
            return sqlite3_bind_int64(s, index, row.integer);
        case SQLITE_FLOAT:
            return sqlite3_bind_double(s, index, row.real);
        case SQLITE_TEXT:
            return BindText(s, index, row.bytes);
        case SQLITE_BLOB:
            return sqlite3_bind_blob(s, index, row.bytes.data(), static_cast<int>(row.bytes.size()),
                                     SQLITE_TRANSIENT);
        default:
            return sqlite3_bind_null(s, index);
    }
}

int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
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
fs::path MoveAside(const fs::path& file) {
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

/// `file` as the path of an SQLite URI: every byte outside the unreserved set percent-encoded, so a
/// '?', '#' or '%' in a folder name stays part of the path.
std::string UriPath(const fs::path& file) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    const std::string path = ec ? file.string() : absolute.string();
    std::string out;
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

using Rows = std::vector<std::pair<std::string, Row>>;

/// Reads every entry of the store at `target`, opened with `flags`. A file without the table is an
/// empty store; a table of another shape or a damaged file gives a code for which IsUnreadable holds.
int ReadRowsFrom(const std::string& target, int flags, Rows& rows, std::string& error) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(target.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK) {
        error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return rc;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 2000);
    const auto fail = [&](int code) {
        error = sqlite3_errmsg(raw);
        return code;
    };
    std::string check;
    if ((rc = QueryText(raw, "PRAGMA quick_check", check)) != SQLITE_OK)
        return fail(rc);
    if (check != "ok") {
        error = "integrity check: " + check;
        return SQLITE_CORRUPT;
    }
    std::string tables;
    if ((rc = QueryText(raw, kCountTables, tables)) != SQLITE_OK)
        return fail(rc);
    if (tables == "0")
        return SQLITE_OK;
    sqlite3_stmt* select = nullptr;
    rc = sqlite3_prepare_v2(raw, kSelectAll, -1, &select, nullptr);
    Statement statement(select);
    if (rc != SQLITE_OK)
        return fail((rc & 0xff) == SQLITE_ERROR ? SQLITE_NOTADB : rc);
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const int size = sqlite3_column_bytes(select, 0);
        rows.emplace_back(key ? std::string(key, static_cast<size_t>(size)) : std::string(),
                          ReadRow(select, 1));
    }
    return rc == SQLITE_DONE ? SQLITE_OK : fail(rc);
}

/// Reads the store at `file` and its log through a private copy, so nothing is written beside it.
int ReadRowsFromCopy(const fs::path& file, Rows& rows, std::string& error) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "holdrace-prefs-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        error = "no private copy could be made";
        return SQLITE_CANTOPEN;
    }
    const fs::path folder = pattern;
    const fs::path copy = folder / KeyValueStore::FileName;
    fs::copy_file(file, copy, ec);
    const fs::path wal = file.string() + "-wal";
    if (!ec && fs::exists(wal))
        fs::copy_file(wal, copy.string() + "-wal", ec);
    int rc = SQLITE_CANTOPEN;
    if (ec)
        error = "copying it failed: " + ec.message();
    else
        rc = ReadRowsFrom(copy.string(), SQLITE_OPEN_READWRITE, rows, error);
    fs::remove_all(folder, ec);
    return rc;
}

/// Reads the store at `file` without writing it. `shared`: another process has it open and writes it,
/// so it is read in place under SQLite's locks (its log's side files exist already); otherwise nobody
/// writes it and a private copy is read, since reading in place would leave side files beside it and
/// a folder this process may not write cannot give them.
int ReadRowsReadOnly(const fs::path& file, bool shared, Rows& rows, std::string& error) {
    const auto inPlace = [&] {
        return ReadRowsFrom("file:" + UriPath(file) + "?mode=ro", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                            rows, error);
    };
    int rc = shared ? inPlace() : ReadRowsFromCopy(file, rows, error);
    if (rc == SQLITE_OK || IsUnreadable(rc))
        return rc;
    rows.clear();
    const std::string firstError = error;
    rc = shared ? ReadRowsFromCopy(file, rows, error) : inPlace();
    if (rc != SQLITE_OK && !IsUnreadable(rc))
        error = firstError + "; " + error;
    return rc;
}

/// An exclusive advisory lock on a file, held while the object lives: the descriptor carries it, so a
/// killed process never leaves the folder locked.
class FileLock {
public:
    enum class Result { Held, HeldByOther, Unavailable };

    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    Result Acquire(const fs::path& file, std::string& error) {
        Release();
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        int openError = errno;
        if (fd < 0)
            fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // a lock needs no right to write
        if (fd < 0) {
            error = std::strerror(openError);
            return Result::Unavailable;
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            const int lockError = errno;
            ::close(fd);
            if (lockError == EWOULDBLOCK)
                return Result::HeldByOther;
            error = std::strerror(lockError);
            return Result::Unavailable;
        }
        fd_ = fd;
        return Result::Held;
    }
    void Release() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

enum class Mode {
    Memory,    ///< no file: entries last for the run
    File,      ///< entries are committed to the file
    ReadOnly,  ///< entries were loaded from the file; nothing is written this run
};

enum class Lookup { Missing, Found, Failed };

}  // namespace

struct KeyValueStore::Db {
    DbHandle handle;
    Statement select, upsert, remove;

    sqlite3* get() const { return handle.get(); }
    std::string Message() const { return sqlite3_errmsg(handle.get()); }

    /// Opens `path` read-write (creating it) as a durable store. On failure returns the SQLite result
    /// code and sets `error`: IsUnreadable holds when the file is not a store, IsNotWritable when this
    /// process may not write it.
    static int OpenFile(const std::string& path, std::unique_ptr<Db>& out, std::string& error) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(
            path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        DbHandle handle(raw);
        if (rc != SQLITE_OK) {
            error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
            return rc;
        }
        // SQLite quietly opens a file it may not write for reading only.
        if (sqlite3_db_readonly(raw, "main") == 1) {
            error = "the file is read-only for this process";
            return SQLITE_READONLY;
        }
        return Init(std::move(handle), true, out, error);
    }

    static int OpenMemory(std::unique_ptr<Db>& out, std::string& error) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(
            ":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        DbHandle handle(raw);
        if (rc != SQLITE_OK) {
            error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
            return rc;
        }
        return Init(std::move(handle), false, out, error);
    }

    /// Sets up an open connection: the journal of a durable file, the table and the statements.
    static int Init(DbHandle handle, bool durable, std::unique_ptr<Db>& out, std::string& error) {
        auto db = std::make_unique<Db>();
        db->handle = std::move(handle);
        sqlite3* raw = db->get();
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, 2000);

        int rc = SQLITE_OK;
        const auto fail = [&](int code) {
            error = db->Message();
            return code;
        };
        if (durable) {
            // WAL with a sync per commit: a committed write survives a killed process and a power cut.
            std::string mode;
            rc = QueryText(raw, "PRAGMA journal_mode=WAL", mode);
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
            rc = QueryText(raw, "PRAGMA quick_check", check);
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

    /// Writes `row` under `key`, or removes the key when there is no row. SQLITE_OK when done.
    int Apply(const std::string& key, const std::optional<Row>& row) {
        sqlite3_stmt* s = row ? upsert.get() : remove.get();
        StatementUse use(s);
        int rc = BindText(s, 1, key);
        if (rc == SQLITE_OK && row)
            rc = sqlite3_bind_int(s, 2, row->kind);
        if (rc == SQLITE_OK && row)
            rc = BindValue(s, 3, *row);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

struct KeyValueStore::State {
    FileLock lock;  // first member, so the connection closes before the folder is released
    std::unique_ptr<Db> db;
    Mode mode = Mode::Memory;
    bool heldByOther = false;
    std::string where = "memory";  // the file, for messages
    // Writes not in the file yet, newest per key; no row is a removal. Reads look here first.
    std::map<std::string, std::optional<Row>, std::less<>> unsaved;
    int groupDepth = 0;
    bool failing = false;
    bool failureLogged = false;
    bool recoveryLogged = false;
    std::function<bool()> commitFilter;

    static int CommitHook(void* self) {
        const auto& filter = static_cast<State*>(self)->commitFilter;
        return filter && !filter() ? 1 : 0;  // non-zero turns the commit into a rollback
    }

    Lookup Find(std::string_view key, Row& row) const {
        if (auto it = unsaved.find(key); it != unsaved.end()) {
            if (!it->second)
                return Lookup::Missing;
            row = *it->second;
            return Lookup::Found;
        }
        if (!db)
            return Lookup::Missing;
        StatementUse use(db->select.get());
        if (BindText(use.get(), 1, key) != SQLITE_OK)
            return Lookup::Failed;
        const int rc = sqlite3_step(use.get());
        if (rc == SQLITE_DONE)
            return Lookup::Missing;
        if (rc != SQLITE_ROW) {
            log::Error("[KeyValueStore] reading '{0}' failed: {1}", key, db->Message());
            return Lookup::Failed;
        }
        row = ReadRow(use.get(), 0);
        return Lookup::Found;
    }

    /// Records a write (no row: a removal) and commits it unless a group is open.
    bool Put(std::string_view key, std::optional<Row> row) {
        if (!db)
            return false;
        // A write SQLite would refuse must not wait among the others: it would fail every later commit.
        const auto limit = static_cast<size_t>(sqlite3_limit(db->get(), SQLITE_LIMIT_LENGTH, -1));
        const size_t bytes = key.size() + (row ? row->bytes.size() : 0);
        if (bytes + 64 > limit) {
            log::Warning("[KeyValueStore] refused to store {0} bytes under one key: too big", bytes);
            return false;
        }
        unsaved.insert_or_assign(std::string(key), std::move(row));
        if (mode == Mode::ReadOnly)
            return false;
        return groupDepth > 0 || Commit();
    }

    /// Commits every waiting write as one transaction. On failure the file keeps its state and the
    /// writes keep waiting.
    bool Commit() {
        if (unsaved.empty())
            return true;
        if (!db || mode == Mode::ReadOnly)
            return false;
        sqlite3* raw = db->get();
        int rc = sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (auto it = unsaved.begin(); rc == SQLITE_OK && it != unsaved.end(); ++it)
            rc = db->Apply(it->first, it->second);
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const std::string error = db->Message();
            if (!sqlite3_get_autocommit(raw))
                sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
            ReportFailure(error);
            return false;
        }
        unsaved.clear();
        if (failing) {
            failing = false;
            if (!recoveryLogged)
                log::Info("[KeyValueStore] saving to {0} works again; every value is stored", where);
            recoveryLogged = true;
        }
        return true;
    }

    void ReportFailure(const std::string& error) {
        failing = true;
        if (failureLogged)
            return;
        failureLogged = true;
        log::Error(
            "[KeyValueStore] saving to {0} failed ({1}); the game goes on with the values it has and "
            "saves them with the next save that succeeds",
            where, error);
    }
};

KeyValueStore::KeyValueStore() : state_(std::make_unique<State>()) {
    OpenInMemory();
}

KeyValueStore::KeyValueStore(const std::filesystem::path& dataDir) : state_(std::make_unique<State>()) {
    const fs::path file = dataDir / FileName;
    State& s = *state_;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    std::string error;
    int rc = SQLITE_CANTOPEN;
    std::string readOnlyReason;  // set when this run must not write the folder
    if (ec) {
        error = ec.message();
    } else if (::access(dataDir.c_str(), W_OK | X_OK) != 0) {
        const int accessError = errno;
        readOnlyReason =
            fmt::format("the folder {} cannot be written ({})", dataDir.string(), std::strerror(accessError));
    } else {
        switch (s.lock.Acquire(dataDir / LockFileName, error)) {
            case FileLock::Result::HeldByOther:
                s.heldByOther = true;
                readOnlyReason = "another instance of the game is using " + dataDir.string();
                break;
            case FileLock::Result::Unavailable:
                readOnlyReason = fmt::format("the folder {} cannot be locked ({})", dataDir.string(), error);
                break;
            case FileLock::Result::Held:
                rc = Db::OpenFile(file.string(), s.db, error);
                if (rc != SQLITE_OK && !IsUnreadable(rc) && IsNotWritable(rc) && fs::exists(file, ec))
                    readOnlyReason = fmt::format("{} cannot be written ({})", file.string(), error);
                break;
        }
    }
    if (!readOnlyReason.empty()) {
        s.db.reset();
        OpenReadOnly(file, readOnlyReason);
        return;
    }
    if (rc != SQLITE_OK && IsUnreadable(rc)) {
        s.db.reset();
        const fs::path aside = MoveAside(file);
        if (aside.empty()) {
            error += "; it could not be moved aside";
        } else {
            log::Warning(
                "[KeyValueStore] {0} is not a readable store ({1}); moved it to {2} and starting empty",
                file.string(), error, aside.string());
            rc = Db::OpenFile(file.string(), s.db, error);
        }
    }
    if (rc == SQLITE_OK) {
        path_ = file;
        s.mode = Mode::File;
        s.where = file.string();
        return;
    }
    s.db.reset();
    s.lock.Release();
    log::Error("[KeyValueStore] cannot open {0} ({1}); preferences are kept in memory for this run only",
               file.string(), error);
    OpenInMemory();
}

void KeyValueStore::OpenInMemory() {
    State& s = *state_;
    s.mode = Mode::Memory;
    std::string error;
    if (Db::OpenMemory(s.db, error) != SQLITE_OK)
        log::Error("[KeyValueStore] cannot create an in-memory store: {0}", error);
}

void KeyValueStore::OpenReadOnly(const std::filesystem::path& file, const std::string& reason) {
    State& s = *state_;
    s.lock.Release();  // a store that never writes holds nobody back
    log::Warning("[KeyValueStore] {0}; progress will not be saved this run", reason);
    std::string error;
    if (Db::OpenMemory(s.db, error) != SQLITE_OK) {
        log::Error("[KeyValueStore] cannot create an in-memory store: {0}", error);
        return;
    }
    s.mode = Mode::ReadOnly;
    s.where = file.string();
    path_ = file;
    std::error_code ec;
    if (!fs::exists(file, ec))
        return;
    // The entries are copied into memory at once: the file is never opened again this run.
    Rows rows;
    const int rc = ReadRowsReadOnly(file, s.heldByOther, rows, error);
    if (rc != SQLITE_OK) {
        if (IsUnreadable(rc))
            log::Warning(
                "[KeyValueStore] {0} is not a readable store ({1}); it is left as it is and the "
                "store starts empty",
                file.string(), error);
        else
            log::Error("[KeyValueStore] cannot read {0} ({1}); the store starts empty", file.string(), error);
        return;
    }
    sqlite3_exec(s.db->get(), "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& [key, row] : rows)
        if (s.db->Apply(key, row) != SQLITE_OK)
            log::Error("[KeyValueStore] cannot keep '{0}' in memory: {1}", key, s.db->Message());
    sqlite3_exec(s.db->get(), "COMMIT", nullptr, nullptr, nullptr);
}

KeyValueStore::~KeyValueStore() {
    std::lock_guard lock(mutex_);
    if (state_->mode == Mode::File)
        state_->Commit();
    state_.reset();
}

bool KeyValueStore::IsPersistent() const {
    std::lock_guard lock(mutex_);
    return state_->db && state_->mode == Mode::File;
}

bool KeyValueStore::IsReadOnly() const {
    std::lock_guard lock(mutex_);
    return state_->mode == Mode::ReadOnly;
}

bool KeyValueStore::IsHeldByAnotherProcess() const {
    std::lock_guard lock(mutex_);
    return state_->heldByOther;
}

bool KeyValueStore::HasUnsavedChanges() const {
    std::lock_guard lock(mutex_);
    return !state_->unsaved.empty();
}

bool KeyValueStore::IsSaved() const {
    std::lock_guard lock(mutex_);
    return state_->db && state_->mode == Mode::File && state_->unsaved.empty();
}

void KeyValueStore::SetCommitFilter(std::function<bool()> allowCommit) {
    std::lock_guard lock(mutex_);
    State& s = *state_;
    s.commitFilter = std::move(allowCommit);
    if (s.db)
        sqlite3_commit_hook(s.db->get(), s.commitFilter ? &State::CommitHook : nullptr, &s);
}

void KeyValueStore::BeginGroup() {
    std::lock_guard lock(mutex_);
    ++state_->groupDepth;
}

bool KeyValueStore::EndGroup() {
    std::lock_guard lock(mutex_);
    State& s = *state_;
    if (s.groupDepth == 0) {
        log::Warning("[KeyValueStore::EndGroup] no group is open");
        return s.unsaved.empty();
    }
    if (--s.groupDepth > 0)
        return true;
    s.Commit();
    return s.unsaved.empty();
}

namespace {

/// True when the row found is of `wanted` kind and intact; a damaged row is logged.
bool RowIs(PrefKind wanted, std::string_view key, const Row& row) {
    if (row.kind != static_cast<int>(wanted))
        return false;
    if (row.storage == ExpectedStorage(wanted))
        return true;
    log::Warning("[KeyValueStore] entry '{0}' is damaged (kind {1} holds a {2}); reading the fallback", key,
                 row.kind, StorageName(row.storage));
    return false;
}

}  // namespace

bool KeyValueStore::HasKey(std::string_view key) const {
    return KindOf(key).has_value();
}

std::optional<PrefKind> KeyValueStore::KindOf(std::string_view key) const {
    std::lock_guard lock(mutex_);
    Row row;
    if (state_->Find(key, row) != Lookup::Found)
        return std::nullopt;
    if (row.kind < 0 || row.kind > 2) {
        log::Warning("[KeyValueStore] entry '{0}' has an unknown kind {1}", key, row.kind);
        return std::nullopt;
    }
    return static_cast<PrefKind>(row.kind);
}

int32_t KeyValueStore::GetInt(std::string_view key, int32_t fallback) const {
    std::lock_guard lock(mutex_);
    Row row;
    if (state_->Find(key, row) != Lookup::Found || !RowIs(PrefKind::Integer, key, row))
        return fallback;
    if (row.integer < INT32_MIN || row.integer > INT32_MAX) {
        log::Warning("[KeyValueStore] entry '{0}' holds {1}, beyond a 32-bit integer; reading the fallback",
                     key, row.integer);
        return fallback;
    }
    return static_cast<int32_t>(row.integer);
}

float KeyValueStore::GetFloat(std::string_view key, float fallback) const {
    std::lock_guard lock(mutex_);
    Row row;
    if (state_->Find(key, row) != Lookup::Found || !RowIs(PrefKind::Float, key, row))
        return fallback;
    return static_cast<float>(row.real);
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view fallback) const {
    std::lock_guard lock(mutex_);
    Row row;
    if (state_->Find(key, row) != Lookup::Found || !RowIs(PrefKind::Text, key, row))
        return std::string(fallback);
    return row.bytes;
}

bool KeyValueStore::SetInt(std::string_view key, int32_t value) {
    Row row = Row::Of(PrefKind::Integer);
    row.integer = value;
    std::lock_guard lock(mutex_);
    return state_->Put(key, std::move(row));
}

bool KeyValueStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        log::Warning("[KeyValueStore] refused to store NaN under '{0}'", key);
        return false;
    }
    Row row = Row::Of(PrefKind::Float);
    row.real = static_cast<double>(value);
    std::lock_guard lock(mutex_);
    return state_->Put(key, std::move(row));
}

bool KeyValueStore::SetString(std::string_view key, std::string_view value) {
    Row row = Row::Of(PrefKind::Text);
    row.bytes.assign(value.data(), value.size());
    std::lock_guard lock(mutex_);
    return state_->Put(key, std::move(row));
}

bool KeyValueStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    return state_->Put(key, std::nullopt);
}

}  // namespace platform
