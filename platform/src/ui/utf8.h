// Strict UTF-8 for UI text: what the canvas shows and what an input field keeps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::ui::utf8 {

inline constexpr int Replacement = 0xFFFD;

/// The code point that starts at s[i], moving i past it. Malformed input (a stray continuation byte, a
/// cut sequence, an overlong form, a surrogate, a value past U+10FFFF) gives U+FFFD for one byte and
/// `valid` false.
inline int Next(std::string_view s, size_t& i, bool* valid = nullptr) {
    auto bad = [&] {
        ++i;
        if (valid)
            *valid = false;
        return Replacement;
    };
    const auto c = static_cast<unsigned char>(s[i]);
    if (valid)
        *valid = true;
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len, cp, min;
    if ((c >> 5) == 0x6) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c >> 4) == 0xE) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c >> 3) == 0x1E) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return bad();
    }
    if (i + static_cast<size_t>(len) > s.size())
        return bad();
    for (int k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc >> 6) != 0x2)
            return bad();
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return bad();
    i += static_cast<size_t>(len);
    return cp;
}

inline void Append(std::string& out, int cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

/// Number of code points (each malformed byte counts as one).
inline size_t Count(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) Next(s, i);
    return n;
}

/// The byte offset of the code point that ends at `i` (i > 0) in text that is valid UTF-8.
inline size_t Previous(std::string_view s, size_t i) {
    if (i == 0)
        return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) >> 6) == 0x2) --i;
    return i;
}

}  // namespace platform::ui::utf8
