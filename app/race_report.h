// Where the race lines go: standard output, or the file --report names.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace holdrace {

/// One JSON line per finished race, each flushed as it is written, so that a line that cannot be
/// written (a full disk, a closed pipe) is known at once, not lost at exit.
class RaceReport {
public:
    RaceReport() = default;
    ~RaceReport();
    RaceReport(const RaceReport&) = delete;
    RaceReport& operator=(const RaceReport&) = delete;

    /// Opens (truncates) `file`; an empty path means standard output. False, with Error() set, when
    /// the file cannot be opened.
    bool Open(const std::filesystem::path& file);
    /// Writes `line` and a newline and flushes. False, with Error() set, when that failed; the line
    /// may then be partly written.
    bool Write(const std::string& line);
    /// Flushes, and closes a file. False, with Error() set, when that failed. Called once at the end.
    bool Close();

    /// "standard output" or the file's path, for messages.
    const std::string& Name() const { return name_; }
    /// What went wrong, e.g. "No space left on device".
    const std::string& Error() const { return error_; }

private:
    bool Fail();

    std::FILE* out_ = nullptr;
    bool ownsFile_ = false;
    std::string name_ = "standard output";
    std::string error_;
};

}  // namespace holdrace
