// What a whole run does with its saves when the disk is full, when the save folder is read-only and when
// another run holds it: it plays on, says so once, reports "saved" truthfully and never writes half a
// race result or over another run's saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prefs_store.h"
#include "run_process.h"

using testsupport::RunProcess;
using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;

const std::string kBinary = HOLDRACE_BINARY;
constexpr uid_t kNobody = 65534;

struct GameRun {
    int exitCode = -1;
    std::string err;
    std::vector<std::string> lines;  // the race lines as printed
    std::vector<nlohmann::json> races;
};

GameRun Parse(const testsupport::ProcessResult& r) {
    GameRun run;
    run.exitCode = r.exitCode;
    run.err = r.err;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty())
            continue;
        run.lines.push_back(line);
        run.races.push_back(nlohmann::json::parse(line, nullptr, false));
        EXPECT_FALSE(run.races.back().is_discarded()) << "not JSON: " << line;
    }
    return run;
}

std::vector<std::string> Career(const std::string& dataDir, int races) {
    return {kBinary,  "--headless", "--autoplay", "careful", "--races",     std::to_string(races),
            "--seed", "1",          "--data-dir", dataDir,   "--log-level", "warning"};
}

/// The race lines with their last field, "saved", taken off; every line must end with it.
std::vector<std::string> WithoutSaved(const std::vector<std::string>& lines) {
    static const std::regex saved(R"(,"saved":(true|false)\}$)");
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_search(line, saved)) << line;
        out.push_back(std::regex_replace(line, saved, "}"));
    }
    return out;
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

/// Every file of a folder with its bytes.
std::map<std::string, std::string> Files(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

/// Files this process and its children write cannot grow past `bytes` while it lives: a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &before_);
        // Ignored (and so in the children too), the signal lets the write fail with EFBIG instead.
        handler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit full = before_;
        full.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &before_);
        signal(SIGXFSZ, handler_);
    }

private:
    rlimit before_{};
    sighandler_t handler_;
};

/// `args` run with the rights of a player's own account: root ignores permission bits, so as root the
/// run is made the unprivileged user "nobody", to whom HandToPlayer gives the save folder.
std::vector<std::string> AsPlayer(std::vector<std::string> args, const TempDir& stage) {
    if (geteuid() != 0)
        return args;
    // The checkout may sit in a folder only its owner can enter (a fresh temporary clone, say), so the
    // player runs a copy of the game and its content from a folder everyone may read.
    const fs::path binary = fs::path(stage.Path()) / "holdrace";
    const fs::path assets = fs::path(stage.Path()) / "assets";
    if (!fs::exists(binary)) {
        fs::copy_file(kBinary, binary);
        fs::copy(fs::path(HOLDRACE_TEST_ASSETS), assets, fs::copy_options::recursive);
        const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(stage.Path(), readable);
        fs::permissions(binary, readable);
        for (const auto& e : fs::recursive_directory_iterator(assets))
            fs::permissions(e.path(), e.is_directory()
                                          ? readable
                                          : readable & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                                ~fs::perms::others_exec);
        fs::permissions(assets, readable);
    }
    std::vector<std::string> out{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                 binary.string()};
    out.insert(out.end(), args.begin() + 1, args.end());
    out.insert(out.end(), {"--assets", assets.string()});
    return out;
}
void HandToPlayer(const std::string& dir) {
    if (geteuid() != 0)
        return;
    ASSERT_EQ(lchown(dir.c_str(), kNobody, kNobody), 0);
    for (const auto& e : fs::directory_iterator(dir))
        ASSERT_EQ(lchown(e.path().c_str(), kNobody, kNobody), 0);
}

/// A run of the game left going while the test does other things; what it prints is read as it comes.
class BackgroundRun {
public:
    explicit BackgroundRun(const std::vector<std::string>& args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            const int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, 0);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        fds_[0] = out[0];
        fds_[1] = err[0];
    }
    ~BackgroundRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : fds_)
            if (fd >= 0)
                close(fd);
    }

    /// Reads until standard output (`stream` 0) or standard error (1) holds `text`. False when the
    /// run closes both first, or after `guardMs` real milliseconds, so a hang fails instead of stalling.
    bool WaitFor(int stream, const std::string& text, int guardMs = 120000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
        while (texts_[stream].find(text) == std::string::npos) {
            if ((fds_[0] < 0 && fds_[1] < 0) || std::chrono::steady_clock::now() > end)
                return false;
            Read(100);
        }
        return true;
    }
    /// Asks the run to stop as a person's Ctrl+C does, reads what is left and returns its exit code.
    int Stop(int guardMs = 120000) {
        kill(pid_, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
        while ((fds_[0] >= 0 || fds_[1] >= 0) && std::chrono::steady_clock::now() < end) Read(100);
        if (fds_[0] >= 0 || fds_[1] >= 0)
            kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string& Out() const { return texts_[0]; }
    const std::string& Err() const { return texts_[1]; }

private:
    void Read(int timeoutMs) {
        pollfd polls[2] = {{fds_[0], POLLIN, 0}, {fds_[1], POLLIN, 0}};
        poll(polls, 2, timeoutMs);
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if (fds_[i] < 0 || !(polls[i].revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t n = read(fds_[i], buffer, sizeof buffer);
            if (n > 0) {
                texts_[i].append(buffer, static_cast<size_t>(n));
            } else {
                close(fds_[i]);
                fds_[i] = -1;
            }
        }
    }

    pid_t pid_ = -1;
    int fds_[2] = {-1, -1};
    std::string texts_[2];
};

}  // namespace

TEST(Saves, OnAFullDiskTheGamePlaysOnTheReportSaysWhatIsSavedAndTheFileHoldsWholeRaces) {
    TempDir roomy, full;
    const GameRun reference = Parse(RunProcess(Career(roomy.Path(), 10)));
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    GameRun run;
    {
        // The log's shared-memory index takes 32 KiB; the room above it holds a few commits, not ten.
        FileSizeLimit limit(36 * 1024);
        run = Parse(RunProcess(Career(full.Path(), 10)));
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.races.size(), 10u) << run.err;
    EXPECT_EQ(WithoutSaved(run.lines), WithoutSaved(reference.lines))
        << "the game plays exactly as with room";
    for (const auto& race : reference.races) EXPECT_EQ(race["saved"], true) << race.dump();

    size_t firstUnsaved = 0;
    while (firstUnsaved < run.races.size() && run.races[firstUnsaved]["saved"] == true) ++firstUnsaved;
    ASSERT_LT(firstUnsaved, run.races.size()) << "the disk must fill up during the run";
    for (size_t i = firstUnsaved; i < run.races.size(); ++i)
        EXPECT_EQ(run.races[i]["saved"], false) << "the disk stays full: " << run.lines[i];
    EXPECT_EQ(Count(run.err, "[KeyValueStore] saving to"), 1) << run.err;

    // The file holds the standing after the last race reported saved: both values of the same race.
    int money = 0, level = 1;
    if (firstUnsaved > 0) {
        money = run.races[firstUnsaved - 1]["money"];
        level = run.races[firstUnsaved - 1]["progressLevel"];
    }
    platform::KeyValueStore file(full.Path());
    EXPECT_EQ(file.GetInt("Money", 0), money);
    EXPECT_EQ(file.GetInt("ProgressLevel", 1), level);
}

TEST(Saves, AReadOnlySaveFolderIsPlayedFromItsSavesAndLeftUntouched) {
    TempDir data, copy, stage;
    const GameRun first = Parse(RunProcess(Career(data.Path(), 3)));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_GT(first.races.back()["money"].get<int>(), 0) << "the saves to keep hold some money";
    fs::copy(data.Path(), copy.Path(), fs::copy_options::recursive);
    const GameRun writable = Parse(RunProcess(Career(copy.Path(), 3)));  // the same saves, free to write

    HandToPlayer(data.Path());
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms enter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    for (const auto& e : fs::directory_iterator(data.Path())) fs::permissions(e.path(), readOnly);
    fs::permissions(data.Path(), readOnly | enter);
    const auto before = Files(data.Path());
    const GameRun run = Parse(RunProcess(AsPlayer(Career(data.Path(), 3), stage)));
    fs::permissions(data.Path(), fs::perms::owner_all | enter);

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(WithoutSaved(run.lines), WithoutSaved(writable.lines)) << "it goes on from the saved standing";
    for (const auto& race : run.races) EXPECT_EQ(race["saved"], false) << race.dump();
    EXPECT_EQ(Count(run.err, "progress will not be saved this run"), 1) << run.err;
    EXPECT_EQ(Files(data.Path()), before) << "nothing in the folder is written, moved or added";
}

TEST(Saves, ASecondRunOnSavesInUseNeverWritesThemAndWithoutAWindowDoesNotStart) {
    TempDir data;
    BackgroundRun first({kBinary, "--headless", "--autoplay", "careful", "--max-seconds", "100000", "--seed",
                         "1", "--data-dir", data.Path(), "--log-level", "warning"});
    // Its first-run warnings come from the managers, created after the store has taken the folder.
    ASSERT_TRUE(first.WaitFor(1, "Doesn't have key: ProgressLevel")) << first.Err();

    const auto headless = RunProcess(Career(data.Path(), 1));
    EXPECT_EQ(headless.exitCode, 1) << headless.err;
    EXPECT_NE(headless.err.find("another instance of the game is using"), std::string::npos) << headless.err;
    EXPECT_TRUE(headless.out.empty()) << headless.out;

    const auto windowed =
        RunProcess({kBinary, "--data-dir", data.Path(), "--max-seconds", "1", "--log-level", "warning"},
                   {"SDL_VIDEODRIVER=offscreen"});
    if (windowed.err.find("no window could be opened") == std::string::npos) {
        EXPECT_EQ(windowed.exitCode, 0) << windowed.err;
        EXPECT_EQ(Count(windowed.err, "progress will not be saved this run"), 1) << windowed.err;
    } else {
        EXPECT_EQ(windowed.exitCode, 1) << "without a window it is a headless run: " << windowed.err;
    }

    // The first run saved on all along: every race it reported is in the file, the last one last.
    ASSERT_TRUE(first.WaitFor(0, "\"result\":\"won\"")) << first.Err();
    ASSERT_EQ(first.Stop(), 0) << first.Err();
    std::vector<std::string> lines;
    std::istringstream out(first.Out());
    for (std::string line; std::getline(out, line);)
        if (!line.empty())
            lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_NE(line.find("\"saved\":true}"), std::string::npos) << line;
    const nlohmann::json last = nlohmann::json::parse(lines.back());
    platform::KeyValueStore file(data.Path());
    EXPECT_EQ(file.GetInt("Money", 0), last["money"].get<int>());
    EXPECT_EQ(file.GetInt("ProgressLevel", 1), last["progressLevel"].get<int>());
}
