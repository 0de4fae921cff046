/*
 * Writes text lines to standard output or to a file it owns, in the order Open, Write, Close, and
 * keeps the reason for the first failure.
 */
#include "race_report.h"

#include <cerrno>
#include <cstring>

namespace holdrace {

RaceReport::~RaceReport() {
    if (ownsFile_ && out_)
        std::fclose(out_);
}

bool RaceReport::Open(const std::filesystem::path& file) {
    if (file.empty()) {
        out_ = stdout;
        return true;
    }
    name_ = file.string();
    out_ = std::fopen(name_.c_str(), "w");
    if (!out_)
        return Fail();
    ownsFile_ = true;
    return true;
}

bool RaceReport::Write(const std::string& line) {
    if (!out_)
        return false;
    // Cleared so that Fail cannot report an errno left over from an earlier call.
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fputc('\n', out_) == EOF ||
        std::fflush(out_) != 0)
        return Fail();
    return true;
}

bool RaceReport::Close() {
    if (!out_)
        return error_.empty();
    // out_ is emptied first, so neither a second Close nor the destructor can close the file
    // again.
    std::FILE* out = out_;
    out_ = nullptr;
    errno = 0;
    bool ok = std::fflush(out) == 0 && !std::ferror(out);
    if (ownsFile_) {
        ownsFile_ = false;
        // fclose stands on the left so that it runs even when the flush has failed.
        ok = std::fclose(out) == 0 && ok;
    }
    return ok ? error_.empty() : Fail();
}

bool RaceReport::Fail() {
    // Later failures keep the first message, which is nearest to the cause.
    if (error_.empty())
        error_ = errno != 0 ? std::strerror(errno) : "write error";
    return false;
}

}  // namespace holdrace
