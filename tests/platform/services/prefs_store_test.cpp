/*
 * Checks KeyValueStore against real SQLite files, mostly in a fresh temporary folder per test.
 * Writes go in through the store; what reached the disk is then checked by reopening the folder
 * with a new store or by reading the file over a separate SQLite connection, so a value held only
 * in memory cannot pass for a saved one. Damaged files, failing commits, read-only folders and a
 * second store on a folder in use are staged on purpose. Where a run must be killed or needs fewer
 * rights, a forked child plays it and reports through a pipe or its exit status.
 */
#include "platform/prefs_store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own plus helpers that look past the store. The stores are locals
// of the test bodies, so they are closed before TearDown removes the folder.
class PrefsOnDisk : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // mkdtemp replaces the X's in place, so this must be a writable array; afterwards it holds
        // the name of the created folder.
        char pattern[] = "/tmp/holdrace-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path File() const { return dir / KeyValueStore::FileName; }

    void WriteFile(const fs::path& path, const std::string& bytes) const {
        // Truncating replaces whatever a store left at the path. The stream closes on return, so
        // the bytes are in the file before a store opens it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    /// Files named "prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS", optionally followed by "-N".
    std::vector<fs::path> AsideFiles() const {
        const auto isAside = [](const std::string& name) {
            const std::string prefix = "prefs.sqlite3.corrupt-";
            // The 15 characters are 8 digits, a hyphen and 6 digits. Checking the length first
            // means the substr calls below get a full stamp.
            if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + 15)
                return false;
            const std::string stamp = name.substr(prefix.size(), 15);
            // Position 8 must be the hyphen and the other 14 positions digits. The cast keeps
            // isdigit defined for bytes that are negative as char.
            for (size_t i = 0; i < stamp.size(); ++i)
                if (i == 8 ? stamp[i] != '-' : !std::isdigit(static_cast<unsigned char>(stamp[i])))
                    return false;
            const std::string rest = name.substr(prefix.size() + 15);
            // Accepts no suffix or one such as "-2"; a lone "-" fails the size test.
            return rest.empty() || (rest.size() > 1 && rest[0] == '-' &&
                                    rest.find_first_not_of("0123456789", 1) == std::string::npos);
        };
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (isAside(e.path().filename().string()))
                out.push_back(e.path());
        return out;
    }
    /// Every file in the folder with its bytes.
    std::map<std::string, std::string> Files() const {
        // A map sorts by name, so two snapshots compare equal whatever order the directory
        // iterator delivers the files in.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    }
    /// The entries committed to the file, as "kind:value" by key, read as another program would.
    std::map<std::string, std::string> Committed() const {
        std::map<std::string, std::string> rows;
        sqlite3* db = nullptr;
        // Opening read-only keeps the check from creating a missing file. This is EXPECT because
        // ASSERT can only be used in functions returning void.
        EXPECT_EQ(sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        // sqlite3_exec takes a plain function pointer, so the lambda captures nothing and gets the
        // map through the void pointer. An integer 1790 of kind 0 arrives as "0:1790".
        sqlite3_exec(
            db, "SELECT key, kind || ':' || value FROM prefs",
            [](void* out, int, char** values, char**) {
                (*static_cast<std::map<std::string, std::string>*>(out))[values[0]] = values[1];
                // Any value but 0 would make SQLite stop after this row.
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(db);
        return rows;
    }
    /// Runs SQL on the file directly, as another program would.
    void ExecRaw(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // The message is copied before SQLite's buffer is freed, and the result is asserted only
        // after closing, so failing SQL does not leave the connection open.
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }
};

TEST_F(PrefsOnDisk, EveryKindRoundTripsAcrossAReopen) {
    // The values sit at the edges of their types, where a detour through a narrower type or a
    // rounded decimal text would show.
    const std::vector<int32_t> ints = {std::numeric_limits<int32_t>::min(), -1, 0, 7,
                                       std::numeric_limits<int32_t>::max()};
    const std::vector<float> floats = {std::numeric_limits<float>::lowest(),
                                       -0.5f,
                                       0.1f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::infinity()};
    // The explicit length 3 keeps the zero byte and the 'b'; built from the bare literal, the
    // string would end after 'a'.
    const std::vector<std::string> texts = {"", "Player", "Ünïcødé 🚗", std::string("a\0b", 3),
                                            std::string(10000, 'x')};
    {
        KeyValueStore store(dir);
        ASSERT_TRUE(store.IsPersistent());
        EXPECT_EQ(store.FilePath(), File());
        for (size_t i = 0; i < ints.size(); ++i)
            ASSERT_TRUE(store.SetInt("int" + std::to_string(i), ints[i]));
        for (size_t i = 0; i < floats.size(); ++i)
            ASSERT_TRUE(store.SetFloat("float" + std::to_string(i), floats[i]));
        for (size_t i = 0; i < texts.size(); ++i)
            ASSERT_TRUE(store.SetString("text" + std::to_string(i), texts[i]));
    }
    // The first store closed with its scope, so these values come from the file. The fallback
    // 12345 is not among the written numbers, so a lost key cannot pass.
    KeyValueStore store(dir);
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(store.GetInt("int" + std::to_string(i), 12345), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) {
        const float read = store.GetFloat("float" + std::to_string(i), 12345.f);
        EXPECT_EQ(read, floats[i]);
        EXPECT_EQ(std::signbit(read), std::signbit(floats[i]));
    }
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(store.GetString("text" + std::to_string(i), "fallback"), texts[i]);
    EXPECT_EQ(store.KindOf("int0"), PrefKind::Integer);
    EXPECT_EQ(store.KindOf("float0"), PrefKind::Float);
    EXPECT_EQ(store.KindOf("text0"), PrefKind::Text);
}

TEST_F(PrefsOnDisk, MissingKeysAndReadsOfTheWrongKindGiveTheFallback) {
    KeyValueStore store(dir);
    store.SetInt("i", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "text");
    // Capturing starts after the writes, so the check for no lines covers the reads alone.
    log::Capture capture;
    for (const char* key : {"i", "f", "s", "missing"}) {
        SCOPED_TRACE(key);
        // The expected results follow from the kind. Key "f", for example, must give -7 as an
        // integer, 2.5 as a float and "fallback" as text; "missing" has no kind and gives three
        // fallbacks.
        const std::optional<PrefKind> kind = store.KindOf(key);
        EXPECT_EQ(store.GetInt(key, -7), kind == PrefKind::Integer ? 5 : -7);
        EXPECT_EQ(store.GetFloat(key, -7.f), kind == PrefKind::Float ? 2.5f : -7.f);
        EXPECT_EQ(store.GetString(key, "fallback"), kind == PrefKind::Text ? "text" : "fallback");
        EXPECT_EQ(store.HasKey(key), kind.has_value());
    }
    EXPECT_FALSE(store.HasKey("missing"));
    EXPECT_TRUE(capture.Lines().empty());  // a wrong kind is an ordinary miss, not a fault
}

// One key passes through integer, text and float. After each change the former kind must read as a
// miss, which shows that a key has one entry and not one per kind.
TEST_F(PrefsOnDisk, AWriteReplacesTheEntryWhateverItsKind) {
    KeyValueStore store(dir);
    store.SetInt("k", 1);
    store.SetString("k", "now text");
    EXPECT_EQ(store.KindOf("k"), PrefKind::Text);
    EXPECT_EQ(store.GetInt("k", -1), -1);
    store.SetFloat("k", 1.0f);
    EXPECT_EQ(store.GetFloat("k", 0.f), 1.0f);
    EXPECT_EQ(store.GetString("k", "gone"), "gone");
}

TEST_F(PrefsOnDisk, DeletedKeysStayDeletedAfterAReopen) {
    {
        KeyValueStore store(dir);
        store.SetInt("keep", 1);
        store.SetInt("drop", 2);
        EXPECT_TRUE(store.DeleteKey("drop"));
        // Deleting an absent key also returns true: the result does not tell whether the key
        // existed.
        EXPECT_TRUE(store.DeleteKey("never there"));
        EXPECT_FALSE(store.HasKey("drop"));
    }
    KeyValueStore store(dir);
    EXPECT_FALSE(store.HasKey("drop"));
    EXPECT_EQ(store.GetInt("keep"), 1);
}

TEST_F(PrefsOnDisk, NaNIsRefusedAndTheOldValueKept) {
    KeyValueStore store(dir);
    store.SetFloat("speed", 3.f);
    log::Capture capture;
    // SQLite stores a NaN as NULL, so it could not be read back as a float. The refusal returns
    // false, logs one warning and leaves 3 in place.
    EXPECT_FALSE(store.SetFloat("speed", std::nanf("")));
    EXPECT_EQ(store.GetFloat("speed"), 3.f);
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
}

// Pins the file format as other programs see it. The kind numbers 0, 1 and 2 are part of it:
// renumbering them would make existing files read wrongly.
TEST_F(PrefsOnDisk, TheFileIsAWriteAheadLoggedTableOfKindedValues) {
    {
        KeyValueStore store(dir);
        store.SetInt("i", 1);
        store.SetFloat("f", 1.f);
        store.SetString("s", "1");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    std::vector<std::string> rows;
    // Both statements feed the same callback: the journal mode gives the first row, then the
    // entries follow sorted by key. All three values look like 1, so typeof is what shows that
    // each kept its own storage type.
    sqlite3_exec(
        db, "PRAGMA journal_mode; SELECT key || ':' || kind || ':' || typeof(value) FROM prefs ORDER BY key",
        [](void* out, int, char** values, char**) {
            static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(rows, (std::vector<std::string>{"wal", "f:1:real", "i:0:integer", "s:2:text"}));
}

TEST_F(PrefsOnDisk, AFileThatIsNotAStoreIsMovedAsideAndTheStoreStartsEmpty) {
    // A run of one repeated byte lacks the header by which SQLite recognises a database.
    const std::string garbage(4096, '\x5a');
    WriteFile(File(), garbage);
    log::Capture capture;
    {
        KeyValueStore store(dir);
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_FALSE(store.HasKey("anything"));
        EXPECT_TRUE(store.SetInt("fresh", 1));
    }
    EXPECT_EQ(capture.CountContaining("is not a readable store"), 1);
    const std::vector<fs::path> aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);  // kept, not destroyed

    // Opening the folder again must log nothing, which shows that the replacement is a valid store
    // and is not moved aside in its turn.
    capture.Clear();
    KeyValueStore reopened(dir);
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PrefsOnDisk, ATableOfAnotherShapeIsMovedAsideToo) {
    // This is a sound SQLite database whose prefs table has other columns, so a check of the file
    // header alone would accept it.
    ExecRaw("CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('x', x'00')");
    log::Capture capture;
    KeyValueStore store(dir);
    EXPECT_EQ(capture.CountContaining("is not a readable store"), 1);
    EXPECT_TRUE(store.SetInt("k", 3));
    EXPECT_EQ(AsideFiles().size(), 1u);
}

TEST_F(PrefsOnDisk, RepeatedCorruptionNeverOverwritesAnEarlierCopy) {
    // Both rounds usually fall within one second and then share a time stamp, so the names need
    // the "-N" suffix to differ. Each round's store closes before the next round overwrites its
    // file.
    for (int i = 0; i < 2; ++i) {
        WriteFile(File(), "garbage " + std::to_string(i) + std::string(2000, '!'));
        KeyValueStore store(dir);
    }
    EXPECT_EQ(AsideFiles().size(), 2u);
}

// One bad row: the name becomes part of the test's name, and the SQL runs against a table the
// store itself created.
struct DamagedRow {
    const char* name;
    const char* insert;
};

// PrefsOnDisk already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class PrefsDamagedRow : public PrefsOnDisk, public ::testing::WithParamInterface<DamagedRow> {};

TEST_P(PrefsDamagedRow, ReadsTheFallbackWithAWarning) {
    { KeyValueStore create(dir); }
    // The store opened and closed just above has laid down the table, so the INSERT meets the real
    // columns. The store under test opens after the row is in.
    ExecRaw(GetParam().insert);
    KeyValueStore store(dir);
    // Capturing starts once the store is open, so the single warning counted below comes from the
    // three reads together and not from opening.
    log::Capture capture;
    EXPECT_EQ(store.GetInt("bad", 41), 41);
    EXPECT_EQ(store.GetFloat("bad", 4.5f), 4.5f);
    EXPECT_EQ(store.GetString("bad", "fb"), "fb");
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
}

// In the first three rows the kind number contradicts the type of the value. The last has the
// right type, but 1099511627776 is 2^40: SQLite's 64-bit integer holds it, an int32_t ends at
// 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Rows, PrefsDamagedRow,
    ::testing::Values(DamagedRow{"IntegerKindHoldingText", "INSERT INTO prefs VALUES('bad', 0, 'seven')"},
                      DamagedRow{"FloatKindHoldingText", "INSERT INTO prefs VALUES('bad', 1, 'seven')"},
                      DamagedRow{"TextKindHoldingAnInteger", "INSERT INTO prefs VALUES('bad', 2, 7)"},
                      DamagedRow{"IntegerBeyond32Bits", "INSERT INTO prefs VALUES('bad', 0, 1099511627776)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsOnDisk, AFolderThatCannotHoldAStoreFallsBackToMemory) {
    // A regular file stands where a parent folder is needed, so creating the path fails even for
    // root, whom permission bits would not stop.
    WriteFile(dir / "not-a-folder", "x");
    log::Capture capture;
    KeyValueStore store(dir / "not-a-folder" / "data");
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.FilePath().empty());
    EXPECT_EQ(capture.CountContaining("kept in memory"), 1);
    // Writes report success here although nothing reaches a disk, unlike those of a read-only
    // store, which return false.
    EXPECT_TRUE(store.SetString("nickname", "Ace"));
    EXPECT_EQ(store.GetString("nickname"), "Ace");
}

// Two stores built without a folder share nothing, so the second does not see the first one's
// entry.
TEST(PrefsInMemory, WorksAndKeepsNothing) {
    KeyValueStore store;
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.SetInt("Money", 10));
    EXPECT_EQ(store.GetInt("Money"), 10);
    KeyValueStore other;
    EXPECT_FALSE(other.HasKey("Money"));
}

// A child writes in a loop and reports each committed index through a pipe; it is killed mid-loop.
// Every reported write must be in the file afterwards.
TEST_F(PrefsOnDisk, AKilledWriterLosesNoCommittedWrite) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips destructors, exit handlers and the fixture's
    // TearDown; a normal return would delete the folder under the parent.
    if (child == 0) {
        close(fds[0]);
        KeyValueStore store(dir);
        // The bound is far beyond the 100 reports the parent waits for, so the child is still
        // writing when the signal comes.
        for (int32_t i = 0; i < 1000000; ++i) {
            const std::string key = "k" + std::to_string(i);
            // Even indexes are stored as integers and odd ones as text, so both kinds are covered.
            // "last" follows as a write of its own.
            const bool ok = i % 2 == 0 ? store.SetInt(key, i) : store.SetString(key, std::to_string(i));
            if (!ok || !store.SetInt("last", i))
                _exit(2);
            // An index is sent only after both writes returned true, so a reported index is a
            // promise that they were committed. A pipe write this small is atomic, so the parent
            // never reads half an index.
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i))
                _exit(3);
        }
        _exit(0);
    }
    // While the parent kept its own write end open, the draining loop below would never see the
    // end of the pipe.
    close(fds[1]);
    std::vector<int32_t> reported;
    int32_t index = 0;
    while (reported.size() < 100 && read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index))
        reported.push_back(index);
    kill(child, SIGKILL);
    // Reports sent before the kill may still sit in the pipe; they count as promises too. The loop
    // ends when the dead child's write end is gone.
    while (read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index))
        reported.push_back(index);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // An exit with 2 or 3 would mean that a store write or a report failed, and then the run would
    // prove nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer must die in the middle";
    ASSERT_GE(reported.size(), 100u);

    KeyValueStore store(dir);
    EXPECT_FALSE(store.IsReadOnly()) << "a killed process leaves the folder free";
    for (int32_t i : reported) {
        const std::string key = "k" + std::to_string(i);
        if (i % 2 == 0) {
            EXPECT_EQ(store.GetInt(key, -1), i) << key;
        } else {
            EXPECT_EQ(store.GetString(key), std::to_string(i)) << key;
        }
    }
    // The child may have committed "last" once more without getting to report it: with 137 as the
    // final report, the file may hold 138.
    EXPECT_GE(store.GetInt("last", -1), reported.back());
}

// --- Grouped writes and commits that fail ---

/// Makes the store's commits fail, the way a full disk makes them fail, while it lives.
struct DiskFault {
    const char* name;
    // Starts the fault and returns a guard; the fault ends when the guard is destroyed.
    std::function<std::shared_ptr<void>(KeyValueStore&, const fs::path& file)> start;
};

/// Refuses every commit through the store's own filter.
std::shared_ptr<void> RefuseCommits(KeyValueStore& store, const fs::path&) {
    store.SetCommitFilter([] { return false; });
    // A shared_ptr runs its deleter even for a null pointer, which makes it a simple scope guard.
    // It refers to the store, so the store must outlive it.
    return std::shared_ptr<void>(nullptr, [&store](void*) { store.SetCommitFilter({}); });
}

/// Lets no file of this process grow past its present size (the log of the store is the one a
/// commit appends to), as a disk with no free block left.
std::shared_ptr<void> StopTheFilesGrowing(KeyValueStore&, const fs::path& file) {
    std::error_code ec;
    const uintmax_t wal = fs::file_size(file.string() + "-wal", ec);
    // The log may not exist, and file_size then returns the largest possible number, hence the 0.
    // The limit applies to each file separately: with a database of 4096 bytes and a log of 12000,
    // it is 12000 and the log cannot grow by a byte.
    const rlim_t size = std::max<uintmax_t>(fs::file_size(file), ec ? 0 : wal);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // Ignored, the signal lets the write fail with EFBIG instead of ending the process.
    const sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    // Only the soft limit is lowered. With the hard limit untouched, a process without privileges
    // may raise it again afterwards.
    full.rlim_cur = size;
    setrlimit(RLIMIT_FSIZE, &full);
    // Both settings hold for the whole process, so they are captured by value and put back before
    // other code has to write files.
    return std::shared_ptr<void>(nullptr, [before, handler](void*) {
        setrlimit(RLIMIT_FSIZE, &before);
        signal(SIGXFSZ, handler);
    });
}

class PrefsDiskFault : public PrefsOnDisk, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(PrefsDiskFault, AFailedGroupLeavesTheFileAsItWasAndGoesIntoTheNextCommit) {
    KeyValueStore store(dir);
    ASSERT_TRUE(store.SetInt("ProgressLevel", 2));
    ASSERT_TRUE(store.SetInt("Money", 35));
    // The file's content before the fault, read over a separate connection, is the baseline for
    // the check after the failed commits.
    const auto before = Committed();
    log::Capture capture;
    {
        auto fault = GetParam().start(store, File());
        KeyValueStore::WriteGroup raceResult(store);
        // Inside an open group a write returns true because no commit has been tried yet; End
        // makes the attempt and reports the failure.
        EXPECT_TRUE(store.SetInt("ProgressLevel", 3));
        EXPECT_TRUE(store.SetInt("Money", 1790));
        EXPECT_FALSE(raceResult.End());
        // Outside the group each write tries its own commit and fails, yet its change stays in
        // memory and waits with the group's.
        EXPECT_FALSE(store.SetInt("highscore", 4));
        EXPECT_FALSE(store.DeleteKey("ProgressLevel"));
    }
    EXPECT_EQ(Committed(), before) << "nothing of a failed commit is in the file";
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_FALSE(store.IsSaved());
    EXPECT_EQ(store.GetInt("Money"), 1790) << "reads see what the game wrote";
    EXPECT_FALSE(store.HasKey("ProgressLevel"));
    EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 1u) << "one line a run, not one a write";

    // Room again: the next save takes every write that waited with it.
    EXPECT_TRUE(store.SetString("nickname", "Ace"));
    EXPECT_TRUE(store.IsSaved());
    // ProgressLevel was 2 in the file, became 3 in the group and was then deleted. Its absence
    // shows that a waiting deletion is carried out as well as the waiting writes.
    EXPECT_EQ(Committed(), (std::map<std::string, std::string>{
                               {"Money", "0:1790"}, {"highscore", "0:4"}, {"nickname", "2:Ace"}}));
    EXPECT_EQ(capture.CountContaining("works again"), 1);
}

TEST_P(PrefsDiskFault, WritesStillWaitingAtTheEndAreCommittedWhenTheStoreCloses) {
    {
        KeyValueStore store(dir);
        {
            auto fault = GetParam().start(store, File());
            EXPECT_FALSE(store.SetInt("Money", 80));
        }
        // The fault is already over here, so its end alone saves nothing; closing the store does,
        // in the next step.
        EXPECT_TRUE(store.HasUnsavedChanges());
    }
    EXPECT_EQ(Committed(), (std::map<std::string, std::string>{{"Money", "0:80"}}));
}

// The two faults strike at different levels: one refuses the commit inside the store, the other
// makes the system's file write fail.
INSTANTIATE_TEST_SUITE_P(Faults, PrefsDiskFault,
                         ::testing::Values(DiskFault{"CommitRefused", RefuseCommits},
                                           DiskFault{"FileCannotGrow", StopTheFilesGrowing}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsOnDisk, OnlyTheOutermostGroupCommits) {
    KeyValueStore store(dir);
    KeyValueStore::WriteGroup purchase(store);
    store.SetInt("Money", 20);
    {
        KeyValueStore::WriteGroup unlock(store);
        store.SetInt("IsShopElementOpened2", 1);
        // The inner End returns true although nothing is in the file yet; the outer group still
        // holds both writes back, as the empty result below shows.
        EXPECT_TRUE(unlock.End());
    }
    EXPECT_TRUE(Committed().empty());
    EXPECT_TRUE(purchase.End());
    EXPECT_EQ(Committed(),
              (std::map<std::string, std::string>{{"IsShopElementOpened2", "0:1"}, {"Money", "0:20"}}));
}

// --- Folders this run may not write ---

constexpr uid_t kNobody = 65534;

/// Gives the folder and everything in it to the account the read-only runs use (see AsPlayer).
void HandToPlayer(const fs::path& dir) {
    // Without root the files already belong to the account the child will run as, and giving them
    // away would be refused.
    if (geteuid() != 0)
        return;
    ASSERT_EQ(lchown(dir.c_str(), kNobody, kNobody), 0);
    for (const auto& e : fs::directory_iterator(dir))
        ASSERT_EQ(lchown(e.path().c_str(), kNobody, kNobody), 0);
}

/// Runs `body` in a child process with the rights of a player's own account. Root ignores permission
/// bits, so as root the child becomes the unprivileged user "nobody" first. Returns what `body`
/// returned, or a description of how the child failed.
std::string AsPlayer(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child < 0)
        return "no fork";
    if (child == 0) {
        close(fds[0]);
        // The order matters: once the user id is given up, the process may no longer change its
        // groups. Setting the real, effective and saved ids together leaves no way back to root.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                               setresuid(kNobody, kNobody, kNobody) != 0))
            _exit(3);
        // A failed EXPECT inside the child would not reach the parent's test result, so the body
        // returns its findings as text.
        const std::string out = body();
        const bool written = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        _exit(written ? 0 : 4);
    }
    close(fds[1]);
    std::string out;
    char buffer[256];
    // The pipe is emptied before waitpid, so a long text cannot fill it and leave child and parent
    // waiting for each other.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // This is the raw wait status, not the exit code: on Linux a child that left with _exit(3) is
    // described as status 768.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed with status " + std::to_string(status);
    return out;
}

struct ReadOnlyCase {
    const char* name;
    // Permissions applied after the saves are in place, just before the read-only run.
    fs::perms folder, file;
    enum { Clean, Killed, Garbage } before;  // how the last run left the file
    // For a garbage file both are -1, the fallback the test passes to GetInt.
    int money, level;                        // what the read-only store reads
};

class PrefsReadOnly : public PrefsOnDisk, public ::testing::WithParamInterface<ReadOnlyCase> {};

// A read-only store loads the saves, keeps the game's writes for the run, says once that nothing is
// saved and leaves every file of the folder as it was.
TEST_P(PrefsReadOnly, LoadsTheSavesAndNeverTouchesTheFolder) {
    const ReadOnlyCase& c = GetParam();
    // Returns whether the store was on disk, so a silent fall back to memory cannot pass as
    // prepared saves.
    const auto writeSaves = [this](KeyValueStore& store) {
        store.SetInt("Money", 1790);
        store.SetInt("ProgressLevel", 3);
        return store.IsPersistent();
    };
    if (c.before == ReadOnlyCase::Garbage) {
        WriteFile(File(), std::string(4096, '\x5a'));
    } else if (c.before == ReadOnlyCase::Killed) {
        // The child ends without closing the store: its log and shared-memory file stay.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The store is created with new and never deleted. Its destructor would close the
        // database, and SQLite removes the log when the last connection closes cleanly.
        if (child == 0)
            _exit(writeSaves(*new KeyValueStore(dir)) ? 0 : 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_TRUE(fs::exists(File().string() + "-wal"));
    } else {
        KeyValueStore store(dir);
        ASSERT_TRUE(writeSaves(store));
    }
    HandToPlayer(dir);
    fs::permissions(File(), c.file);
    fs::permissions(dir, c.folder);
    // Taken after the handover and the permission changes, so it is exactly the state the child
    // finds.
    const auto before = Files();

    const std::string seen = AsPlayer([this] {
        log::Capture capture;
        std::string out;
        {
            // The inner scope closes the store before the notices are counted, so a second notice
            // on closing would show up as well.
            KeyValueStore store(dir);
            out += "readOnly=" + std::to_string(store.IsReadOnly());
            out += " money=" + std::to_string(store.GetInt("Money", -1));
            out += " level=" + std::to_string(store.GetInt("ProgressLevel", -1));
            out += " set=" + std::to_string(store.SetInt("Money", 1825));
            out += " reads=" + std::to_string(store.GetInt("Money", -1));
            out += " saved=" + std::to_string(store.IsSaved());
        }
        out += " notices=" + std::to_string(capture.CountContaining("progress will not be saved this run"));
        return out;
    });
    // Without write permission on the folder, TearDown could not delete its entries when the tests
    // run as an ordinary user.
    fs::permissions(dir, fs::perms::owner_all);
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);

    // For a clean run the text is "readOnly=1 money=1790 level=3 set=0 reads=1825 saved=0
    // notices=1": the write is refused as a save but still read back.
    EXPECT_EQ(seen, "readOnly=1 money=" + std::to_string(c.money) + " level=" + std::to_string(c.level) +
                        " set=0 reads=1825 saved=0 notices=1");
    EXPECT_EQ(Files(), before) << "nothing is written, moved or added";
}

constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// The execute bits let a process reach the files inside a folder; with read permission alone it
// could only list their names.
constexpr fs::perms kReadOnlyFolder =
    kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr fs::perms kFolder = kReadOnlyFolder | fs::perms::owner_write;
constexpr fs::perms kFile = kReadOnly | fs::perms::owner_write;

// The cases after a killed run expect the same 1790 and 3 as the clean ones, although the saves
// may still sit in the leftover log.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsReadOnly,
    ::testing::Values(
        ReadOnlyCase{"ReadOnlyFolder", kReadOnlyFolder, kFile, ReadOnlyCase::Clean, 1790, 3},
        ReadOnlyCase{"ReadOnlyFile", kFolder, kReadOnly, ReadOnlyCase::Clean, 1790, 3},
        ReadOnlyCase{"ReadOnlyFolderAfterAKilledRun", kReadOnlyFolder, kFile, ReadOnlyCase::Killed, 1790, 3},
        ReadOnlyCase{"ReadOnlyFileAfterAKilledRun", kFolder, kReadOnly, ReadOnlyCase::Killed, 1790, 3},
        ReadOnlyCase{"GarbageInAReadOnlyFolder", kReadOnlyFolder, kFile, ReadOnlyCase::Garbage, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- One writer per folder ---

TEST_F(PrefsOnDisk, ASecondStoreOnAFolderInUseReadsItAndNeverWritesIt) {
    // Held by pointer so that the test can close it midway and open a successor.
    auto first = std::make_unique<KeyValueStore>(dir);
    ASSERT_TRUE(first->SetInt("Money", 1790));
    log::Capture capture;
    {
        KeyValueStore second(dir);
        EXPECT_TRUE(second.IsReadOnly());
        // Both stores live in this one process, so the hold belongs to the store object and not to
        // the process as a whole.
        EXPECT_TRUE(second.IsHeldByAnotherProcess());
        EXPECT_EQ(second.GetInt("Money"), 1790);
        EXPECT_FALSE(second.SetInt("Money", 5));
        EXPECT_FALSE(second.IsSaved());
        EXPECT_TRUE(first->SetInt("ProgressLevel", 3)) << "the holder goes on saving";
    }
    EXPECT_EQ(capture.CountContaining("another instance of the game is using"), 1);
    // The second store's 5 must not appear, even though that store has closed by now and closing
    // is when waiting writes are otherwise committed.
    EXPECT_EQ(Committed(),
              (std::map<std::string, std::string>{{"Money", "0:1790"}, {"ProgressLevel", "0:3"}}));
    EXPECT_FALSE(first->IsReadOnly());

    first.reset();
    KeyValueStore next(dir);
    EXPECT_FALSE(next.IsReadOnly()) << "the folder is free once its holder has closed";
    EXPECT_TRUE(next.IsSaved());
}

}  // namespace
}  // namespace platform
