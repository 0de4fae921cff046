/*
 * Handles requests to end the process from outside. The first SIGINT or SIGTERM stores its number,
 * which StopRequested reports, and starts an alarm. If the process is still running when the alarm
 * fires, or a second stop signal arrives, a handler prints a line and exits at once.
 */
#include "stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace holdrace {
namespace {

// Everything the handlers touch: a lock-free atomic and text prepared before any signal can arrive,
// written with write(2) and ended with _exit(2), which are async-signal-safe.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
unsigned g_graceSeconds = DefaultStopGraceSeconds;
char g_watchdogMessage[160];
size_t g_watchdogLength = 0;
constexpr char SecondSignalMessage[] =
    "holdrace: a second stop signal came before the run could stop by itself; it ends now\n";

void WriteAll(const char* text, size_t length) {
    while (length > 0) {
        // write may take only part of the text, so the loop goes on with the rest; an error ends
        // it, as a handler has nowhere to report one.
        ssize_t n = write(STDERR_FILENO, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void OnStopSignal(int signal) {
    int expected = 0;
    // Only the first signal finds 0 and stores itself. For a later one the exchange fails and puts
    // the stored number into `expected`: SIGTERM (15) followed by SIGINT exits with 128 + 15 =
    // 143.
    if (!g_stopSignal.compare_exchange_strong(expected, signal)) {
        WriteAll(SecondSignalMessage, sizeof SecondSignalMessage - 1);
        _exit(128 + expected);
    }
    alarm(g_graceSeconds);  // 0 arms nothing
}

void OnWatchdog(int) {
    WriteAll(g_watchdogMessage, g_watchdogLength);
    _exit(128 + g_stopSignal.load());
}

}  // namespace

void InstallStopSignals(unsigned graceSeconds) {
    // The grace time and the message must be ready before the handlers are installed, since a
    // signal can arrive right after that.
    g_graceSeconds = graceSeconds;
    int n = std::snprintf(g_watchdogMessage, sizeof g_watchdogMessage,
                          "holdrace: the run did not stop within %u s of the stop signal (stuck inside a "
                          "frame); it ends now\n",
                          graceSeconds);
    // snprintf returns the length the full text would need, which can exceed the buffer; at most
    // 159 characters are really there.
    g_watchdogLength = n > 0 ? std::min(static_cast<size_t>(n), sizeof g_watchdogMessage - 1) : 0;

    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaddset(&stop.sa_mask, SIGINT);  // one stop handler at a time
    sigaddset(&stop.sa_mask, SIGTERM);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    struct sigaction watchdog {};
    watchdog.sa_handler = OnWatchdog;
    sigemptyset(&watchdog.sa_mask);
    sigaction(SIGALRM, &watchdog, nullptr);
}

bool StopRequested() {
    return g_stopSignal.load(std::memory_order_relaxed) != 0;
}

}  // namespace holdrace
