// Reading JSON text: what a broken file is told, and where.
#include <gtest/gtest.h>

#include <string>

#include "platform/json_text.h"

namespace resources_test {
namespace {

// Feeds short texts to FindInvalidUtf8 and ParseJson and compares the reported byte offset or the
// entire error message. Both table tests run one call per case and use `what` to name the case
// that failed.
struct Utf8Case {
    const char* what;
    std::string text;
    int firstBad;  ///< -1: all well-formed
};

// Offsets count bytes from 0: in ["Caf\xe9"] the bracket, the quote and three letters take 0 to 4,
// so the bad byte is at 5. A sequence cut short is reported at its lead byte, not where the next
// byte was missed.
TEST(JsonText, InvalidUtf8IsFoundAtTheFirstByteOfTheBrokenSequence) {
    const Utf8Case cases[] = {
        {"plain ASCII", "[\"Nova\"]", -1},
        {"two, three and four bytes", "\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x81\"", -1},
        {"the last code point", "\xf4\x8f\xbf\xbf", -1},
        {"a Latin-1 byte", "[\"Caf\xe9\"]", 5},
        {"a lone continuation byte", "ab\x80", 2},
        {"a sequence cut short by the end", "ab\xe2\x82", 2},
        {"a sequence cut short by ASCII", "\xe2\x82x", 0},
        {"an overlong slash", "\xc0\xaf", 0},
        {"an overlong three-byte form", "\xe0\x80\xaf", 0},
        {"a surrogate", "x\xed\xa0\x80", 1},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", 0},
        {"a byte UTF-8 never uses", "\xff", 0},
    };
    for (const Utf8Case& c : cases) {
        // An empty result means no bad byte was found, which the table writes as -1.
        auto bad = platform::FindInvalidUtf8(c.text);
        if (c.firstBad < 0)
            EXPECT_FALSE(bad) << c.what;
        else
            EXPECT_EQ(bad, static_cast<size_t>(c.firstBad)) << c.what;
    }
}

struct ErrorCase {
    const char* what;
    std::string text;
    std::string error;
};

// Lines and columns count from 1, byte offsets from 0. In the NaN case the second line has 17
// characters before the N, hence column 18. In the broken-byte case the first two lines take bytes
// 0 to 9 and four more precede \xe9, hence byte 14 and column 5.
TEST(JsonText, EachFailureSaysWhatIsWrongAndWhere) {
    const ErrorCase cases[] = {
        {"NaN is no JSON number", "{\n  \"gravity\": [0, NaN, 0]\n}",
         "line 2, column 18: bad JSON: syntax error while parsing value - invalid literal; last read: "
         "'0, N'"},
        {"a number beyond a double", "{\n  \"gravity\": [0, -1e999, 0]\n}",
         "line 2, column 18: bad JSON: number overflow parsing '-1e999'"},
        {"a broken byte, counted from 0", "[\n  \"ok\",\n  \"b\xe9\"\n]",
         "invalid UTF-8 at byte 14 (line 3, column 5)"},
        {"the end of the text, at its last byte", "[1, 2",
         "line 1, column 5: bad JSON: syntax error while parsing array - "
         "unexpected end of input; expected ']'"},
    };
    for (const ErrorCase& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::ParseJson(c.text, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

// The same text is refused by default and accepted with the third argument, so only that switch
// makes the difference.
TEST(JsonText, CommentsAreReadOnlyWhenAllowed) {
    const std::string text = "// the gravity\n{\"g\": 1}";
    std::string error;
    EXPECT_FALSE(platform::ParseJson(text, error));
    EXPECT_EQ(platform::ParseJson(text, error, true)->at("g"), 1);
}

}  // namespace
}  // namespace resources_test
