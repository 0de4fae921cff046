/*
 * Checks the round trip between arrays and JSON text wrapped in an object with an Items key, and
 * what reading does with bad text. A failed read does not throw: it returns an empty array and
 * logs an error, so these tests check both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameEngine/Utilities/JsonHelper.h"
#include "platform/log.h"

namespace {

using GameEngine::Utilities::JsonHelper;

TEST(JsonHelper, ABareArrayOfTextReadsBackThroughTheWrapper) {
    std::string fixed = JsonHelper::FixJson(R"(["a","b"])");
    EXPECT_EQ(fixed, R"({"Items":["a","b"]})");
    EXPECT_EQ(JsonHelper::FromJson<std::string>(fixed), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(JsonHelper::ToJson(std::vector<int>{1, 2}), R"({"Items":[1,2]})");
    EXPECT_EQ(JsonHelper::FromJson<int>(JsonHelper::ToJson(std::vector<int>{3, 4}, true)),
              (std::vector<int>{3, 4}));
}

TEST(JsonHelper, TextThatIsNotAWrapperGivesAnEmptyArrayAndAnError) {
    // In turn: not JSON, a bare array, no Items key, Items that is not an array, and one element
    // of the wrong type. The last shows that a single bad element discards the good "a" too.
    for (const char* text :
         {"not json", R"(["a"])", R"({"Other":[]})", R"({"Items":"a"})", R"({"Items":["a",3]})"}) {
        // A new capture per text keeps the errors of earlier texts out of the count.
        platform::log::Capture capture;
        EXPECT_TRUE(JsonHelper::FromJson<std::string>(text).empty()) << text;
        EXPECT_EQ(capture.Texts(platform::LogLevel::Error).size(), 1u) << text;
    }
}

TEST(JsonHelper, TextThatIsNotJsonSaysWhereItBreaks) {
    struct Case {
        std::string text, error;
    } cases[] = {
        {R"({"Items": [1e999]})",
         "[JsonHelper::FromJson] the text is not valid JSON: line 1, column 12: bad JSON: number overflow "
         "parsing '1e999'"},
        {"{\"Items\": [\"\xc3\"]}",
         "[JsonHelper::FromJson] the text is not valid JSON: invalid UTF-8 at byte 12 (line 1, column 13)"},
    };
    // Columns count from 1 and bytes from 0: the stray byte follows twelve characters, so it is
    // byte 12 but column 13.
    for (const Case& c : cases) {
        platform::log::Capture capture;
        EXPECT_TRUE(JsonHelper::FromJson<std::string>(c.text).empty()) << c.text;
        EXPECT_EQ(capture.Texts(platform::LogLevel::Error), std::vector<std::string>{c.error});
    }
}

}  // namespace
