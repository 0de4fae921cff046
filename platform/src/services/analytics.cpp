#include "platform/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/clock.h"
#include "platform/log.h"

namespace platform {

namespace fs = std::filesystem;

std::string_view ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Undefined:
            return "undefined";
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "unknown";
}

namespace {

bool StatusFromName(std::string_view name, ProgressionStatus& out) {
    for (ProgressionStatus s : {ProgressionStatus::Undefined, ProgressionStatus::Start,
                                ProgressionStatus::Complete, ProgressionStatus::Fail})
        if (ProgressionStatusName(s) == name) {
            out = s;
            return true;
        }
    return false;
}

std::string IsoTime(const Clock* clock) {
    const CalendarTime c = clock ? clock->UtcNow().Calendar() : DateTime().Calendar();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", c.year, c.month, c.day, c.hour, c.minute,
                       c.second, c.millisecond);
}

/// The event a line holds; false for anything else (not JSON, missing or mistyped fields).
bool ParseEvent(std::string_view line, AnalyticsEvent& out) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return false;
    auto time = j.find("time");
    auto session = j.find("session");
    auto status = j.find("status");
    auto progression = j.find("progression");
    if (time == j.end() || !time->is_string() || session == j.end() || !session->is_number_integer() ||
        status == j.end() || !status->is_string() || progression == j.end() || !progression->is_array())
        return false;
    AnalyticsEvent e;
    e.time = time->get<std::string>();
    e.session = session->get<int64_t>();
    if (!StatusFromName(status->get<std::string>(), e.status))
        return false;
    for (const auto& p : *progression) {
        if (!p.is_string())
            return false;
        e.progression.push_back(p.get<std::string>());
    }
    out = std::move(e);
    return true;
}

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

/// Reads up to `count` bytes at `offset`; the bytes read.
std::string ReadAt(int fd, uint64_t offset, size_t count) {
    std::string buffer(count, '\0');
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, buffer.data() + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    buffer.resize(got);
    return buffer;
}

/// What the end of a log file holds: where its whole lines end, and the session of its last event.
struct Tail {
    uint64_t wholeBytes = 0;   // bytes up to and including the last newline
    int64_t lastSession = 0;   // 0 when no whole line near the end is an event
    bool newlineFound = true;  // false when the last 64 KiB hold no newline at all
};

/// Looks back from the end of the file (at most the last 64 KiB) for the last newline and the last event.
Tail ReadTail(int fd, uint64_t size) {
    constexpr uint64_t Window = 64 * 1024;
    const uint64_t from = size > Window ? size - Window : 0;
    const std::string text = ReadAt(fd, from, static_cast<size_t>(size - from));
    Tail tail;
    const size_t lastNewline = text.rfind('\n');
    if (lastNewline == std::string::npos) {
        tail.wholeBytes = 0;
        tail.newlineFound = from == 0;  // a short file without a newline is one unfinished line
        return tail;
    }
    tail.wholeBytes = from + lastNewline + 1;
    size_t end = lastNewline;
    while (end != std::string::npos && end > 0) {
        const size_t begin = text.rfind('\n', end - 1);
        const size_t start = begin == std::string::npos ? 0 : begin + 1;
        if (begin == std::string::npos && from > 0)
            break;  // the window's first line may be cut
        AnalyticsEvent e;
        if (ParseEvent(std::string_view(text).substr(start, end - start), e)) {
            tail.lastSession = e.session;
            break;
        }
        if (begin == std::string::npos)
            break;
        end = begin;
    }
    return tail;
}

}  // namespace

std::string AnalyticsEventLine(const AnalyticsEvent& event) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();  // fields in the order a reader expects
    j["time"] = event.time;
    j["session"] = event.session;
    j["status"] = std::string(ProgressionStatusName(event.status));
    j["progression"] = event.progression;
    // invalid UTF-8 in a progression string is replaced, never thrown over
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

AnalyticsLog ReadAnalyticsLog(const fs::path& file) {
    AnalyticsLog log;
    std::error_code ec;
    if (!fs::exists(file, ec))
        return log;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log.readable = false;
        return log;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    size_t start = 0;
    while (start < text.size()) {
        const size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            log.partialLastLine = true;  // a line whose append was cut short: not an event yet
            break;
        }
        AnalyticsEvent e;
        if (ParseEvent(std::string_view(text).substr(start, newline - start), e))
            log.events.push_back(std::move(e));
        else
            ++log.badLines;
        start = newline + 1;
    }
    return log;
}

LocalAnalytics::LocalAnalytics(fs::path dataDir, const Clock* clock, uint64_t maxFileBytes)
    : file_(dataDir.empty() ? fs::path() : dataDir / FileName), clock_(clock), maxFileBytes_(maxFileBytes) {}

LocalAnalytics::~LocalAnalytics() {
    if (fd_ >= 0)
        ::close(fd_);
}

void LocalAnalytics::Initialize() {
    Open();
}

void LocalAnalytics::Open() {
    if (opened_)
        return;
    opened_ = true;
    if (file_.empty())
        return;
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        log::Warning("[LocalAnalytics] {0} cannot be opened: {1}; events are kept in memory", file_.string(),
                     ErrnoText(errno));
        writeFailed_ = true;
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        st.st_size = 0;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const Tail tail = ReadTail(fd_, size);
    session_ = tail.lastSession + 1;
    if (!tail.newlineFound) {
        // No line end anywhere near the end: not a line this class wrote. It is left alone, and the next
        // event starts on a line of its own.
        log::Warning(
            "[LocalAnalytics] {0} does not end in a line of events; the next event starts a new line",
            file_.string());
        if (!Append(std::string()))
            writeFailed_ = true;
    } else if (tail.wholeBytes < size) {
        // A run stopped in the middle of an append: its last line was never finished, so it is no event.
        if (::ftruncate(fd_, static_cast<off_t>(tail.wholeBytes)) == 0)
            log::Warning(
                "[LocalAnalytics] {0}: cut off the unfinished last line ({1} bytes) a stopped run left",
                file_.string(), size - tail.wholeBytes);
        else
            log::Error("[LocalAnalytics] {0}: the unfinished last line cannot be cut off: {1}",
                       file_.string(), ErrnoText(errno));
    }
    struct stat now {};
    if (::fstat(fd_, &now) == 0 && static_cast<uint64_t>(now.st_size) > maxFileBytes_) {
        const fs::path rotated = file_.parent_path() / RotatedFileName;
        std::error_code ec;
        fs::rename(file_, rotated, ec);
        if (ec) {
            log::Warning("[LocalAnalytics] {0} cannot be moved aside to {1}: {2}; it keeps growing",
                         file_.string(), rotated.string(), ec.message());
            return;
        }
        ::close(fd_);
        fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            log::Warning("[LocalAnalytics] {0} cannot be opened: {1}; events are kept in memory",
                         file_.string(), ErrnoText(errno));
            writeFailed_ = true;
            return;
        }
        log::Info("[LocalAnalytics] {0} passed {1} bytes and was moved aside to {2}", file_.string(),
                  maxFileBytes_, rotated.string());
    }
}

bool LocalAnalytics::Append(const std::string& line) {
    // One write for the line and its newline: O_APPEND places it at the end as one piece, so a stop can
    // only ever cut the last line short.
    std::string data = line;
    data += '\n';
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void LocalAnalytics::AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                         std::string_view progression02) {
    Open();
    AnalyticsEvent event;
    event.time = IsoTime(clock_);
    event.session = session_;
    event.status = status;
    event.progression = {std::string(progression01), std::string(progression02)};
    std::string line = AnalyticsEventLine(event);
    if (fd_ >= 0 && !writeFailed_ && !Append(line)) {
        writeFailed_ = true;
        log::Error("[LocalAnalytics] {0} cannot be written: {1}; later events are kept in memory only",
                   file_.string(), ErrnoText(errno));
    }
    lines_.push_back(std::move(line));
}

}  // namespace platform
