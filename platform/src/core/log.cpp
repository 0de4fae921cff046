/*
 * Copies every message to each registered Capture, then prints it if it reaches the console level.
 * One process-wide state holds the capture list and the console level under a single mutex, while
 * each Capture guards its own lines. Write takes the state lock first and a capture's lock second,
 * and the methods that read or clear lines take only the capture's lock, so the two orders never
 * cross.
 */
#include "platform/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace platform::log {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<Capture*> captures;
    std::shared_ptr<spdlog::logger> console;
    LogLevel consoleLevel = LogLevel::Info;
    // Negative means no game time has been set, and messages then print without the time prefix.
    std::atomic<int64_t> gameMicros{-1};

    LogState() {
        console = spdlog::stderr_color_mt("holdrace");
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        // The logger lets everything through, so filtering is decided in Write against
        // consoleLevel alone.
        console->set_level(spdlog::level::trace);
    }
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: threads may log during shutdown
    return *state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Off:
            return spdlog::level::off;
    }
    return spdlog::level::info;
}

}  // namespace

void Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Captures receive messages of any level, even while the console is off.
    for (Capture* c : s.captures) {
        std::lock_guard clock(c->mutex_);
        c->lines_.push_back({level, std::string(message)});
    }
    if (level >= s.consoleLevel && s.consoleLevel != LogLevel::Off) {
        const int64_t micros = s.gameMicros.load(std::memory_order_relaxed);
        if (micros < 0) {
            // The message is an argument rather than the format string, so braces inside it print
            // as they are.
            s.console->log(ToSpd(level), "{}", message);
        } else {
            // 12,345,678 microseconds prints as [12.345]: whole seconds first, then the
            // milliseconds left over.
            s.console->log(ToSpd(level), "[{}.{:03}] {}", micros / 1'000'000, micros / 1000 % 1000, message);
        }
    }
}

void SetConsoleLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleLevel = level;
}

void SetGameTime(int64_t micros) {
    State().gameMicros.store(micros, std::memory_order_relaxed);
}

// Matching is case-sensitive, and an unknown name returns false with out left as it was.
bool ParseLevel(std::string_view name, LogLevel& out) {
    if (name == "info")
        out = LogLevel::Info;
    else if (name == "warning" || name == "warn")
        out = LogLevel::Warning;
    else if (name == "error")
        out = LogLevel::Error;
    else if (name == "off")
        out = LogLevel::Off;
    else
        return false;
    return true;
}

Capture::Capture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

Capture::~Capture() {
    LogState& s = State();
    // Waits for a running Write to finish with the list, so none can reach this capture once it is
    // unregistered.
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

std::vector<Line> Capture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> Capture::Texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (l.level == level)
            out.push_back(l.text);
    return out;
}

int Capture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}

int Capture::CountContaining(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(
        lines_.begin(), lines_.end(), [&](const Line& l) { return l.text.find(part) != std::string::npos; }));
}

void Capture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace platform::log
