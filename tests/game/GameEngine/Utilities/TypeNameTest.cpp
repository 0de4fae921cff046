/*
 * Checks that a type's full name joins its namespaces with dots and that the short name keeps just
 * the last part, also for a standard library type.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameEngine/Utilities/JsonHelper.h"
#include "GameEngine/Utilities/TypeName.h"

namespace {

TEST(TypeName, FullNamesUseDotsAndShortNamesDropTheNamespaces) {
    EXPECT_EQ(GameEngine::Utilities::FullTypeName<GameEngine::Utilities::JsonHelper>(),
              "GameEngine.Utilities.JsonHelper");
    EXPECT_EQ(GameEngine::Utilities::ShortTypeName<GameEngine::Utilities::JsonHelper>(), "JsonHelper");
    EXPECT_EQ(GameEngine::Utilities::ShortTypeName<std::string>(), "string");
}

}  // namespace
