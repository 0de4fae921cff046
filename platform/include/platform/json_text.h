// Reading JSON text from files, with a message that says what is wrong and where when it cannot be read.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The first byte of `text` that is not part of well-formed UTF-8 (overlong forms, surrogates and
/// code points above U+10FFFF included), as an offset from 0; nullopt when the whole text is UTF-8.
std::optional<size_t> FindInvalidUtf8(std::string_view text);

/// `text` parsed as one JSON value (comments allowed when `allowComments`). On failure: nullopt, and
/// `error` says what is wrong and where, without the file name:
///   "invalid UTF-8 at byte 17 (line 2, column 5)"         bytes count from 0, lines and columns from 1
///   "line 3, column 40: bad JSON: <the parser's reason>"  syntax errors and numbers beyond a double
/// Never throws.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& error,
                                        bool allowComments = false);

}  // namespace platform
