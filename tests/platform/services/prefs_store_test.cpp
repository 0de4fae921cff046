#include "platform/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class PrefsOnDisk : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        char pattern[] = "/tmp/holdrace-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path File() const { return dir / KeyValueStore::FileName; }

    void WriteFile(const fs::path& path, const std::string& bytes) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    /// Files named "prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS", optionally followed by "-N".
    std::vector<fs::path> AsideFiles() const {
        const auto isAside = [](const std::string& name) {
            const std::string prefix = "prefs.sqlite3.corrupt-";
            if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + 15)
                return false;
            const std::string stamp = name.substr(prefix.size(), 15);
            for (size_t i = 0; i < stamp.size(); ++i)
                if (i == 8 ? stamp[i] != '-' : !std::isdigit(static_cast<unsigned char>(stamp[i])))
                    return false;
            const std::string rest = name.substr(prefix.size() + 15);
            return rest.empty() || (rest.size() > 1 && rest[0] == '-' &&
                                    rest.find_first_not_of("0123456789", 1) == std::string::npos);
        };
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (isAside(e.path().filename().string()))
                out.push_back(e.path());
        return out;
    }
    /// Runs SQL on the file directly, as another program would.
    void ExecRaw(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }
};

TEST_F(PrefsOnDisk, EveryKindRoundTripsAcrossAReopen) {
    const std::vector<int32_t> ints = {std::numeric_limits<int32_t>::min(), -1, 0, 7,
                                       std::numeric_limits<int32_t>::max()};
    const std::vector<float> floats = {std::numeric_limits<float>::lowest(),
                                       -0.5f,
                                       0.1f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::infinity()};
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
    log::Capture capture;
    for (const char* key : {"i", "f", "s", "missing"}) {
        SCOPED_TRACE(key);
        const std::optional<PrefKind> kind = store.KindOf(key);
        EXPECT_EQ(store.GetInt(key, -7), kind == PrefKind::Integer ? 5 : -7);
        EXPECT_EQ(store.GetFloat(key, -7.f), kind == PrefKind::Float ? 2.5f : -7.f);
        EXPECT_EQ(store.GetString(key, "fallback"), kind == PrefKind::Text ? "text" : "fallback");
        EXPECT_EQ(store.HasKey(key), kind.has_value());
    }
    EXPECT_FALSE(store.HasKey("missing"));
    EXPECT_TRUE(capture.Lines().empty());  // a wrong kind is an ordinary miss, not a fault
}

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
    EXPECT_FALSE(store.SetFloat("speed", std::nanf("")));
    EXPECT_EQ(store.GetFloat("speed"), 3.f);
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
}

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

    capture.Clear();
    KeyValueStore reopened(dir);
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PrefsOnDisk, ATableOfAnotherShapeIsMovedAsideToo) {
    ExecRaw("CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('x', x'00')");
    log::Capture capture;
    KeyValueStore store(dir);
    EXPECT_EQ(capture.CountContaining("is not a readable store"), 1);
    EXPECT_TRUE(store.SetInt("k", 3));
    EXPECT_EQ(AsideFiles().size(), 1u);
}

TEST_F(PrefsOnDisk, RepeatedCorruptionNeverOverwritesAnEarlierCopy) {
    for (int i = 0; i < 2; ++i) {
        WriteFile(File(), "garbage " + std::to_string(i) + std::string(2000, '!'));
        KeyValueStore store(dir);
    }
    EXPECT_EQ(AsideFiles().size(), 2u);
}

struct DamagedRow {
    const char* name;
    const char* insert;
};

class PrefsDamagedRow : public PrefsOnDisk, public ::testing::WithParamInterface<DamagedRow> {};

TEST_P(PrefsDamagedRow, ReadsTheFallbackWithAWarning) {
    { KeyValueStore create(dir); }
    ExecRaw(GetParam().insert);
    KeyValueStore store(dir);
    log::Capture capture;
    EXPECT_EQ(store.GetInt("bad", 41), 41);
    EXPECT_EQ(store.GetFloat("bad", 4.5f), 4.5f);
    EXPECT_EQ(store.GetString("bad", "fb"), "fb");
    EXPECT_EQ(capture.Texts(LogLevel::Warning).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PrefsDamagedRow,
    ::testing::Values(DamagedRow{"IntegerKindHoldingText", "INSERT INTO prefs VALUES('bad', 0, 'seven')"},
                      DamagedRow{"FloatKindHoldingText", "INSERT INTO prefs VALUES('bad', 1, 'seven')"},
                      DamagedRow{"TextKindHoldingAnInteger", "INSERT INTO prefs VALUES('bad', 2, 7)"},
                      DamagedRow{"IntegerBeyond32Bits", "INSERT INTO prefs VALUES('bad', 0, 1099511627776)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsOnDisk, AFolderThatCannotHoldAStoreFallsBackToMemory) {
    WriteFile(dir / "not-a-folder", "x");
    log::Capture capture;
    KeyValueStore store(dir / "not-a-folder" / "data");
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(store.FilePath().empty());
    EXPECT_EQ(capture.CountContaining("kept in memory"), 1);
    EXPECT_TRUE(store.SetString("nickname", "Ace"));
    EXPECT_EQ(store.GetString("nickname"), "Ace");
}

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
    if (child == 0) {
        close(fds[0]);
        KeyValueStore store(dir);
        for (int32_t i = 0; i < 1000000; ++i) {
            const std::string key = "k" + std::to_string(i);
            const bool ok = i % 2 == 0 ? store.SetInt(key, i) : store.SetString(key, std::to_string(i));
            if (!ok || !store.SetInt("last", i))
                _exit(2);
            if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i))
                _exit(3);
        }
        _exit(0);
    }
    close(fds[1]);
    std::vector<int32_t> reported;
    int32_t index = 0;
    while (reported.size() < 100 && read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index))
        reported.push_back(index);
    kill(child, SIGKILL);
    while (read(fds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index))
        reported.push_back(index);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer must die in the middle";
    ASSERT_GE(reported.size(), 100u);

    KeyValueStore store(dir);
    for (int32_t i : reported) {
        const std::string key = "k" + std::to_string(i);
        if (i % 2 == 0) {
            EXPECT_EQ(store.GetInt(key, -1), i) << key;
        } else {
            EXPECT_EQ(store.GetString(key), std::to_string(i)) << key;
        }
    }
    EXPECT_GE(store.GetInt("last", -1), reported.back());
}

}  // namespace
}  // namespace platform
