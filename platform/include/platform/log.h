// The engine log: three levels, positional composite formatting ("{0}") and a capture sink for tests.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error, Off };

namespace log {

/// Writes one line at `level`; the line is exactly `message` (no prefix is added to what sinks capture).
/// Thread-safe: lines from several threads never interleave.
void Write(LogLevel level, std::string_view message);

/// Formats `format` with positional fields ("{0}", "{1}") and writes it. A malformed format string
/// writes the raw format string instead of throwing.
template <class... Args>
void Format(LogLevel level, std::string_view format, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
        Write(level, format);
    } else {
        std::string text;
        try {
            text = fmt::format(fmt::runtime(format), std::forward<Args>(args)...);
        } catch (const fmt::format_error&) {
            text = std::string(format);
        }
        Write(level, text);
    }
}

template <class... Args>
void Info(std::string_view format, Args&&... args) {
    Format(LogLevel::Info, format, std::forward<Args>(args)...);
}
template <class... Args>
void Warning(std::string_view format, Args&&... args) {
    Format(LogLevel::Warning, format, std::forward<Args>(args)...);
}
template <class... Args>
void Error(std::string_view format, Args&&... args) {
    Format(LogLevel::Error, format, std::forward<Args>(args)...);
}

/// Lines below `level` are not written to standard error (captures still see every line).
void SetConsoleLevel(LogLevel level);
/// Game time shown on standard-error lines after the wall-clock time, in microseconds ("[12.340]");
/// negative: none. The engine sets it every frame, so headless runs read in game seconds.
void SetGameTime(int64_t micros);
/// Parses "info", "warning", "error", "off"; false for anything else.
bool ParseLevel(std::string_view name, LogLevel& out);

struct Line {
    LogLevel level;
    std::string text;
};

/// Records every line written while it lives. Several captures may be alive at once.
/// Valid from construction; `Lines()` returns a copy, safe to call from any thread.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<Line> Lines() const;
    /// Texts of the lines at `level` only.
    std::vector<std::string> Texts(LogLevel level) const;
    /// Number of lines whose text equals `text` exactly (any level).
    int Count(std::string_view text) const;
    /// Number of lines whose text contains `part`.
    int CountContaining(std::string_view part) const;
    void Clear();

private:
    friend void Write(LogLevel, std::string_view);
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace log
}  // namespace platform
