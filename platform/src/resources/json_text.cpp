#include "platform/json_text.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

using nlohmann::json;

/// "line L, column C" of the byte at 1-based position `end` (as the parser counts).
std::string Where(std::string_view text, size_t end) {
    end = std::min(end, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i + 1 < end; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    size_t column = end > lineStart ? end - lineStart : 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

/// The parser's reason without its "[json.exception.…] " tag and its own (less exact) position.
std::string Reason(const json::exception& e) {
    std::string what = e.what();
    if (size_t tag = what.find("] "); what.rfind("[json.exception.", 0) == 0 && tag != std::string::npos)
        what = what.substr(tag + 2);
    if (what.rfind("parse error", 0) == 0)
        if (size_t at = what.find("column "); at != std::string::npos)
            if (size_t colon = what.find(": ", at); colon != std::string::npos)
                what = what.substr(colon + 2);
    return what;
}

/// Finds where a parse stopped for errors that carry no position of their own (a number beyond the
/// range of a double): the parser reports them here with the offending token.
class Locator final : public nlohmann::json_sax<json> {
public:
    size_t position = 0;  ///< 1-based, at the token's first byte

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception&) override {
        position = at >= token.size() ? at - token.size() + 1 : at;
        return false;
    }
};

}  // namespace

std::optional<size_t> FindInvalidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        uint32_t code, smallest;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1Fu, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0Fu, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07u, smallest = 0x10000;
        } else {
            return i;  // a continuation byte without a lead, or a byte UTF-8 never uses
        }
        if (n - i < length)
            return i;
        for (size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (s[i + k] & 0x3Fu);
        }
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += length;
    }
    return std::nullopt;
}

std::optional<json> ParseJson(std::string_view text, std::string& error, bool allowComments) {
    // Checked first so the message gives the byte itself; the parser would only say "ill-formed UTF-8"
    // inside strings and quote the broken bytes back.
    if (auto bad = FindInvalidUtf8(text)) {
        error = "invalid UTF-8 at byte " + std::to_string(*bad) + " (" + Where(text, *bad + 1) + ")";
        return std::nullopt;
    }
    try {
        return json::parse(text.begin(), text.end(), nullptr, true, allowComments);
    } catch (const json::parse_error& e) {
        error = Where(text, e.byte) + ": bad JSON: " + Reason(e);
    } catch (const json::exception& e) {
        Locator locator;
        json::sax_parse(text.begin(), text.end(), &locator, nlohmann::detail::input_format_t::json, false,
                        allowComments);
        error = Where(text, locator.position) + ": bad JSON: " + Reason(e);
    }
    return std::nullopt;
}

}  // namespace platform
