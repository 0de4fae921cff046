/*
 * Checks how a scene singleton is looked up: GetInstance searches the scene, creates an object if
 * it finds none and logs a line if it finds several.
 */
#include <gtest/gtest.h>

#include "GameEngine/Infrastracture/Singletons/SceneSingleton.h"
#include "framework_fixture.h"
#include "framework_probes.h"
#include "platform/log.h"

namespace framework_test {
namespace {

// A headless engine whose scene the singletons live in.
class SceneSingletonLookup : public CleanFramework {
protected:
    HeadlessEngine engine;
};

class Holder : public Singletons::SceneSingleton<Holder> {};

TEST_F(SceneSingletonLookup, FindsTheActiveInstanceOrCreatesOneNamedAfterItsClass) {
    Holder& made = Holder::GetInstance();
    EXPECT_EQ(made.Object().Name(), "Holder");
    EXPECT_EQ(&Holder::GetInstance(), &made);

    engine.Scene().Destroy(made.Object());
    // The instance behind `made` is gone after this flush, so the next lookup must not return a
    // remembered pointer to it.
    engine.Scene().FlushDestroyed();
    auto& first = engine.Scene().CreateObject("one").AddComponent<Holder>();
    auto& second = engine.Scene().CreateObject("two").AddComponent<Holder>();
    platform::log::Capture capture;

    Holder& found = Holder::GetInstance();

    // Which of the two is returned is left open; the object count shows that no third one was
    // created.
    EXPECT_TRUE(&found == &first || &found == &second);
    EXPECT_EQ(capture.Count("Find more than one monosingleton with type Holder"), 1);
    EXPECT_EQ(engine.Scene().ObjectCount(), 2u);
}

}  // namespace
}  // namespace framework_test
