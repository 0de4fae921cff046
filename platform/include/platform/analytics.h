// Analytics behind a small interface: progression events. A phone build binds its analytics SDK to
// AnalyticsService; the shipped LocalAnalytics appends each event as one JSON line to a file in the data
// folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Clock;

/// A progression event's status, numbered as analytics SDKs number it.
enum class ProgressionStatus : int32_t {
    Undefined = 0,
    Start = 1,
    Complete = 2,
    Fail = 3,
};

/// "undefined", "start", "complete", "fail"; "unknown" for a number outside the enumeration.
std::string_view ProgressionStatusName(ProgressionStatus status);

/// The analytics SDK as the game uses it. Main thread only. Results are not reported: a failed send is the
/// service's business.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    /// Starts the service; its configuration is its own. Events sent before it are kept all the same.
    virtual void Initialize() = 0;
    /// Sends one progression event with its status and two progression strings (the game sends the
    /// application version and the level number).
    virtual void AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                     std::string_view progression02) = 0;
};

/// One event as LocalAnalytics writes it.
struct AnalyticsEvent {
    std::string time;     ///< UTC, "2026-01-01T00:00:41.020Z"
    int64_t session = 0;  ///< 1 for the file's first run, one more for each later run
    ProgressionStatus status = ProgressionStatus::Undefined;
    std::vector<std::string> progression;
};

/// One JSON object on one line (no newline):
/// {"time":"…","session":1,"status":"start","progression":["0.1.0","00001"]}
std::string AnalyticsEventLine(const AnalyticsEvent& event);

/// What a reader finds in an analytics log.
struct AnalyticsLog {
    std::vector<AnalyticsEvent> events;  ///< every whole line that is an event, in file order
    bool partialLastLine = false;        ///< the file ends inside a line (a run stopped mid-append): skipped
    int badLines = 0;                    ///< whole lines that are not events: skipped
    bool readable = true;                ///< false when the file cannot be read (missing is empty, not this)
};

/// Reads the log at `file`; a missing file is an empty log.
AnalyticsLog ReadAnalyticsLog(const std::filesystem::path& file);

/// The shipped analytics: each event is appended as one line (AnalyticsEventLine) to "analytics.jsonl" in
/// the data folder, or kept in memory when there is none.
///
/// Crash safety: a line and its newline go to the file in one append, so a process stopped at any point
/// leaves the lines before it whole and at most the last one cut short. Readers skip that partial line
/// (ReadAnalyticsLog), and the next LocalAnalytics to open the file cuts it off before appending, so the
/// file never holds a broken line in its middle. A file grown past `maxFileBytes` is moved aside to
/// "analytics.1.jsonl" (replacing an older one) when it is opened, and a new one starts. Errors writing
/// the file are logged once and the events go on in memory. Main thread only.
class LocalAnalytics final : public AnalyticsService {
public:
    static constexpr const char* FileName = "analytics.jsonl";
    static constexpr const char* RotatedFileName = "analytics.1.jsonl";
    static constexpr uint64_t DefaultMaxFileBytes = 4u << 20;

    /// `dataDir` empty: in memory. `clock` (may be nullptr: times read as the Unix epoch) must outlive this.
    LocalAnalytics(std::filesystem::path dataDir, const Clock* clock,
                   uint64_t maxFileBytes = DefaultMaxFileBytes);
    ~LocalAnalytics() override;
    LocalAnalytics(const LocalAnalytics&) = delete;
    LocalAnalytics& operator=(const LocalAnalytics&) = delete;

    /// Opens the file (repairing and rotating it, see the class comment); later calls do nothing.
    void Initialize() override;
    /// Appends the event (opening the file first when Initialize has not).
    void AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                             std::string_view progression02) override;

    /// The file written; empty when in memory.
    const std::filesystem::path& File() const { return file_; }
    /// This run's session number (known once opened).
    int64_t Session() const { return session_; }
    /// The lines this object has written, in order, without newlines.
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    void Open();
    bool Append(const std::string& line);

    std::filesystem::path file_;
    const Clock* clock_;
    uint64_t maxFileBytes_;
    int fd_ = -1;
    bool opened_ = false;
    bool writeFailed_ = false;
    int64_t session_ = 1;
    std::vector<std::string> lines_;
};

}  // namespace platform
