/*
 * Forks a child with its output streams on two pipes, gathers both until end of file, then reaps
 * it for the exit code. One poll loop drains the pipes and checks the signal and kill deadlines,
 * so no extra thread is needed. The temp folder class works independently of this.
 */
#include "run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace testsupport {

ProcessResult RunProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         int signalAfterMs, int sig, int killAfterMs) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the parent.
        _exit(127);
    }
    // While the parent held these write ends, the reads would never see end of file and the loop
    // would not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    ProcessResult result;
    auto start = std::chrono::steady_clock::now();
    bool signalled = false;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        // Wakes the loop every 100 ms, so the deadlines are checked even when the child prints
        // nothing.
        int timeout = 100;
        poll(fds, 2, timeout);
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so a finished pipe is not read again.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
            }
        }
        if (signalAfterMs > 0 && !signalled &&
            std::chrono::steady_clock::now() - start > std::chrono::milliseconds(signalAfterMs)) {
            kill(pid, sig);
            signalled = true;
        }
        if (killAfterMs > 0 &&
            std::chrono::steady_clock::now() - start > std::chrono::milliseconds(killAfterMs)) {
            kill(pid, SIGKILL);
            // Sends the kill once; the loop goes on to drain what is left.
            killAfterMs = 0;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by SIGKILL gives 128 + 9 = 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "holdrace-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so tmpl then holds the real path.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
