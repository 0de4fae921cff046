// Stop signals end a run even when it is stuck inside a frame and never looks at the stop flag.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "stop_signals.h"

namespace {

struct Stuck {
    int exitCode = -1;  // exit status, or 128 + signal when killed by one
    std::string err;
};

// A child process that installs the handlers and reports "ready", spins until the first signal has
// been seen, reports "seen", and then spins for ever, as a frame caught in an endless loop would. The
// parent sends `sig`, and a second one when `twice`, each after the child has reported that it is
// ready for it.
Stuck RunStuckChild(int sig, bool twice, unsigned graceSeconds) {
    int report[2], err[2];
    if (pipe(report) != 0 || pipe(err) != 0)
        ADD_FAILURE() << "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], STDERR_FILENO);
        close(report[0]);
        close(err[0]);
        holdrace::InstallStopSignals(graceSeconds);
        (void)!write(report[1], "r", 1);
        while (!holdrace::StopRequested()) {
        }
        (void)!write(report[1], "s", 1);
        for (volatile unsigned long spin = 0;;) {
            spin = spin + 1;
        }
    }
    close(report[1]);
    close(err[1]);
    char c = 0;
    EXPECT_EQ(read(report[0], &c, 1), 1);
    EXPECT_EQ(c, 'r');
    kill(pid, sig);
    EXPECT_EQ(read(report[0], &c, 1), 1);
    EXPECT_EQ(c, 's');
    if (twice)
        kill(pid, sig);
    Stuck result;
    char buf[512];
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) result.err.append(buf, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    close(report[0]);
    close(err[0]);
    return result;
}

TEST(StopSignals, ASecondSignalEndsARunStuckInsideAFrameAtOnce) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        Stuck r = RunStuckChild(sig, true, 0);  // no watchdog: only the second signal can end it
        EXPECT_EQ(r.exitCode, 128 + sig);
        EXPECT_EQ(r.err,
                  "holdrace: a second stop signal came before the run could stop by itself; it ends now\n");
    }
}

TEST(StopSignals, TheWatchdogEndsARunThatDoesNotStopAfterOneSignal) {
    Stuck r = RunStuckChild(SIGTERM, false, 1);
    EXPECT_EQ(r.exitCode, 128 + SIGTERM);
    EXPECT_EQ(r.err,
              "holdrace: the run did not stop within 1 s of the stop signal (stuck inside a frame); it ends "
              "now\n");
}

}  // namespace
