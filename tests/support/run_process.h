// Starts the holdrace executable for end-to-end tests and collects what it prints.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int exitCode = -1;  ///< exit status, or 128 + signal when killed
    std::string out;    ///< standard output
    std::string err;    ///< standard error
};

/// Runs `args` (args[0] is the program) with extra environment entries "NAME=value", waits for it and
/// returns its output. `signalAfterMs` > 0 sends `signal` to it after that many real milliseconds.
/// A run still going after `killAfterMs` is killed (exit code 128 + 9), so a hang fails the test
/// instead of stalling the suite.
ProcessResult RunProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                         int signalAfterMs = 0, int signal = 15, int killAfterMs = 300000);

/// A fresh empty folder under the system temp folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testsupport
