// Decoration points in a level: spawned by their probability, placed where the template says.
#include <gtest/gtest.h>

#include <string>

#include "SpawnTemplatePoint.h"
#include "rules_fixture.h"

namespace rules_test {
namespace {

class DecorationPoints : public RulesTest {
protected:
    void SetUp() override { Boot(); }
};

TEST_F(DecorationPoints, WithProbabilityZeroNeverSpawnAndWithOneAlwaysDo) {
    // The number passed alternates 2, 3, 2, 3, 2, so several separate builds get a chance to break
    // the rule. Only those whose live index is 2 are looked at.
    for (int build = 0; build < 5; ++build) {
        Levels().CreateLevel(build % 2 == 0 ? 2 : 3);
        if (LiveLevel().index != 2)
            continue;
        platform::Transform* deco = LiveLevel().GetTransform().Find("Deco");
        ASSERT_NE(deco, nullptr);
        for (const platform::Transform* point : deco->Children()) {
            const std::string& name = point->Object().Name();
            if (name.starts_with("Never")) {
                EXPECT_EQ(point->ChildCount(), 0) << name;
            } else {
                // Any point not named Never must have spawned. The count is asserted, not just
                // expected, because children 0 and 1 are read below: the chosen candidate first,
                // then the base.
                ASSERT_EQ(point->ChildCount(), 2) << name;
                const std::string candidate = point->GetChild(0)->Object().Name();
                EXPECT_TRUE(candidate == "Tree(Clone)" || candidate == "Rock(Clone)") << candidate;
                EXPECT_EQ(point->GetChild(1)->Object().Name(), "Base(Clone)");
                EXPECT_FLOAT_EQ(point->GetChild(0)->LocalPosition().y, 0.25f)
                    << "the template's own placement";
            }
        }
    }
}

}  // namespace
}  // namespace rules_test
