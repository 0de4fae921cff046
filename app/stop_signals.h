// Stopping a run from outside: SIGINT and SIGTERM.
#pragma once

namespace holdrace {

/// Seconds a run has, after the first stop signal, to end by itself before the watchdog ends it.
constexpr unsigned DefaultStopGraceSeconds = 10;

/// Installs the SIGINT and SIGTERM handlers (once, before the engine starts). The first signal only
/// marks the run as asked to stop (StopRequested); the main loop reads that between frames and quits
/// cleanly. A run stuck inside a frame never reads it, so a second signal, or the watchdog
/// `graceSeconds` after the first, ends the process at once: one line on standard error and exit
/// code 128 + the first signal's number, without running any exit handler.
void InstallStopSignals(unsigned graceSeconds = DefaultStopGraceSeconds);

/// True once a stop signal has arrived. Safe to call from any thread.
bool StopRequested();

}  // namespace holdrace
