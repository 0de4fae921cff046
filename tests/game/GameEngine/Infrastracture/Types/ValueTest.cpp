/*
 * Pins down the contract of an observable value and its listener list. Set filters the candidate,
 * compares it with the held value, stores it and moves PrevValue, and then calls the listeners
 * unless it is silent. Most tests attach recorders that write to one shared journal, so the order
 * of calls can be compared as a list. The ValueListeners tests cover which entry a removal finds,
 * since listeners are matched by object and member.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameEngine/Gameplay/State.h"
#include "GameEngine/Infrastracture/Types/ClampValueFilter.h"
#include "GameEngine/Infrastracture/Types/Value.h"
#include "platform/log.h"

namespace {

using GameEngine::Gameplay::State;
using namespace GameEngine::Infrastracture::Types;

// Records every call it gets, as "name" or "name:value".
struct Recorder {
    explicit Recorder(std::vector<std::string>& journal, std::string name = "r")
        : journal(journal), name(std::move(name)) {}
    void OnChanged() { journal.push_back(name); }
    void OnValue(int v) { journal.push_back(name + ":" + std::to_string(v)); }
    // Held by reference so that several recorders write one ordered list; the vector must outlive
    // them.
    std::vector<std::string>& journal;
    std::string name;
};

std::shared_ptr<IValueFilter<int>> Clamp(int min, int max) {
    return std::make_shared<ClampValueFilter<int>>(min, max);
}

TEST(Value, ListenersWithoutArgumentRunBeforeThoseTakingTheValueWhateverTheOrderOfAddition) {
    std::vector<std::string> journal;
    Recorder a(journal, "a"), b(journal, "b");
    Value<int> value(1);
    value.AddListener(&a, &Recorder::OnValue);
    value.AddListener(&b, &Recorder::OnChanged);
    value.AddListener(&a, &Recorder::OnChanged);

    value.Set(5);

    // The listener taking the value was added first but runs last; within the group without
    // arguments, b keeps its place before a.
    EXPECT_EQ(journal, (std::vector<std::string>{"b", "a", "a:5"}));
}

TEST(Value, OnlyEffectiveChangesNotifyAndMovePrevValue) {
    std::vector<std::string> journal;
    Recorder r(journal);
    Value<int> value(1);
    value.AddListener(&r, &Recorder::OnValue);

    value.Set(3);
    value.Set(7);
    value.Set(7);  // already held: nothing happens

    EXPECT_EQ(value.Get(), 7);
    EXPECT_EQ(value.PrevValue(), 3);
    EXPECT_EQ(journal, (std::vector<std::string>{"r:3", "r:7"}));

    value.Set(9, /*silent=*/true);
    // A silent Set still moves PrevValue from 3 to 7; it just calls nobody, so the journal keeps
    // its two entries.
    EXPECT_EQ(value.PrevValue(), 7);
    value.Set(9);  // a later Set of the silently stored value is a no-op
    EXPECT_EQ(journal.size(), 2u);

    value.ResetValue();  // back to the constructor's value, and it notifies
    EXPECT_EQ(value.Get(), 1);
    EXPECT_EQ(journal.back(), "r:1");
}

TEST(Value, TheFilterRunsBeforeTheComparisonButNotOnTheInitialValue) {
    std::vector<std::string> journal;
    Recorder r(journal);

    Value<int> atZero(0, Clamp(0, 10));
    atZero.AddListener(&r, &Recorder::OnValue);
    // Comparing before filtering would see -5 differ from 0 and notify for a value that did not
    // change.
    atZero.Set(-5);  // filtered to 0, the value it holds
    EXPECT_TRUE(journal.empty());
    atZero.Set(15);
    EXPECT_EQ(atZero.Get(), 10);

    // The constructor stores -5 as given, outside the range. The next Set turns -7 into 0, which
    // differs from -5 and is therefore stored.
    Value<int> unfiltered(-5, Clamp(0, 10));
    EXPECT_EQ(unfiltered.Get(), -5);
    unfiltered.Set(-7);
    EXPECT_EQ(unfiltered.Get(), 0);
}

TEST(Value, AListenerAddedOrRemovedDuringANotificationTakesPartFromTheNextChange) {
    std::vector<std::string> journal;
    Recorder late(journal, "late"), doomed(journal, "doomed");
    Value<int> value;
    // Keeps the listener from adding `late` again on the second change.
    bool first = true;
    value.AddListener([&] {
        journal.push_back("first");
        if (!first)
            return;
        first = false;
        value.AddListener(&late, &Recorder::OnChanged);
        value.RemoveListener(&doomed, &Recorder::OnChanged);
    });
    value.AddListener(&doomed, &Recorder::OnChanged);

    value.Set(1);
    // The round runs over the listeners present when it began: `doomed` is still called although
    // already removed, and `late` waits. Code that removes a listener while a notification runs
    // must be ready for this one last call.
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "doomed"}));

    journal.clear();
    value.Set(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "late"}));
}

TEST(Value, ANestedSetRunsCompletelyBeforeTheOuterNotificationGoesOn) {
    std::vector<std::string> journal;
    Value<int> value;
    // The explicit ValueCallback type registers the lambda as a listener that takes the value.
    value.AddListener(Value<int>::ValueCallback([&](int v) {
        journal.push_back("a:" + std::to_string(v));
        if (v == 1)
            value.Set(2);
    }));
    value.AddListener(Value<int>::ValueCallback([&](int v) { journal.push_back("b:" + std::to_string(v)); }));

    value.Set(1);

    // Setting 2 inside a:1 runs a full round, a:2 and b:2, before b gets its call for 1. That
    // outer call still passes 1 although the value is already 2, so the last argument a listener
    // receives need not be the current value.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "a:2", "b:2", "b:1"}));
    EXPECT_EQ(value.Get(), 2);
    EXPECT_EQ(value.PrevValue(), 1);
}

TEST(Value, AThrowingListenerStopsTheNotificationAndLeavesTheValueChanged) {
    std::vector<std::string> journal;
    Recorder after(journal);
    Value<int> value(1);
    value.AddListener([] { throw std::runtime_error("listener failed"); });
    value.AddListener(&after, &Recorder::OnChanged);

    EXPECT_THROW(value.Set(2), std::runtime_error);
    // The value and PrevValue are stored before any listener runs, so an exception does not roll
    // them back. Listeners after the throwing one miss this change.
    EXPECT_EQ(value.Get(), 2);
    EXPECT_EQ(value.PrevValue(), 1);
    EXPECT_TRUE(journal.empty());
}

// Listener identity: the game removes a listener by building it again from the same object and member.
TEST(ValueListeners, AListenerBuiltAgainFromTheSameObjectAndMemberRemovesTheMostRecentEntry) {
    std::vector<std::string> journal;
    Recorder a(journal, "a"), b(journal, "b");
    Value<int> value;
    value.AddListener(MakeDelegate(&a, &Recorder::OnValue));
    value.AddListener(Delegate<void(int)>::Bind<&Recorder::OnValue>(&b));
    value.AddListener(&a, &Recorder::OnValue);  // the same listener twice: called twice

    value.Set(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "b:1", "a:1"}));

    journal.clear();
    // The entries are a, b, a. Removing the last match leaves a, b; removing the first would leave
    // b, a and give b:2 before a:2.
    value.RemoveListener(
        Delegate<void(int)>::Bind<&Recorder::OnValue>(&a));  // the Bind form is the same listener
    value.Set(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:2", "b:2"}));

    journal.clear();
    // One removal takes out one entry, so the remaining b and a each need their own call.
    value.RemoveListener(&b, &Recorder::OnValue);
    value.RemoveListener(&a, &Recorder::OnValue);
    value.Set(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(value.ListenerCount(), 0u);
}

TEST(ValueListeners, RemovingAnAbsentCallbackLogsAndRemovingAStrangerDoesNothing) {
    std::vector<std::string> journal;
    Recorder kept(journal, "kept"), stranger(journal, "stranger");
    Value<int> value;
    value.AddListener(&kept, &Recorder::OnChanged);
    platform::log::Capture capture;

    // Both kinds of empty callback are reported; with the two removals that match nothing, which
    // stay silent, the log holds exactly two lines.
    value.RemoveListener(Value<int>::Callback{});
    value.RemoveListener(Value<int>::ValueCallback{nullptr});
    value.RemoveListener(&stranger, &Recorder::OnChanged);
    value.RemoveListener(&kept, &Recorder::OnValue);  // the same object, another member

    EXPECT_EQ(capture.Count("[Value::RemoveListener] try remove null callback"), 2);
    EXPECT_EQ(capture.Lines().size(), 2u);
    value.Set(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"kept"}));
}

struct Base {
    virtual ~Base() = default;
    virtual void OnState(State) { calls.push_back("base"); }
    // Registers with a Base pointer, which inside a Derived object is not the address of the whole
    // object.
    void Subscribe(Value<State>& v) { v.AddListener(this, &Base::OnState); }
    void Unsubscribe(Value<State>& v) { v.RemoveListener(this, &Base::OnState); }
    std::vector<std::string> calls;
};
struct Other {
    virtual ~Other() = default;
    int padding = 0;
};
// Derived sits at a non-zero offset from its Base part, so `this` differs between the two views.
struct Derived : Other, Base {
    void OnState(State) override { calls.push_back("derived"); }
};

TEST(ValueListeners, AVirtualMemberSeenFromTheBaseOrTheDerivedClassIsOneListenerAndCallsTheOverride) {
    Derived d;
    Value<State> value;
    d.Subscribe(value);  // added through Base's `this`
    // Idle has to differ from the state a default Value holds, or Set would notify nobody.
    value.Set(State::Idle);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"derived"}));

    // The pointer must be converted to the Base part before it is stored or compared. Comparing
    // the raw address of d would miss the entry made by Subscribe, and the next Set would call d
    // again.
    value.RemoveListener(&d, &Base::OnState);  // removed through Derived's `this`
    value.Set(State::Start);
    EXPECT_EQ(d.calls.size(), 1u);
}

TEST(Value, AbsentValuesOfNullableTypesCompareBeforeTheFilter) {
    int calls = 0;
    Value<std::optional<std::string>> text;
    text.AddListener([&] { ++calls; });

    // A default optional is already empty, so setting nullopt is no change.
    text.Set(std::nullopt);
    EXPECT_EQ(calls, 0);
    text.Set("a");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text.ToString(), "a");

    int level = 0;
    Value<int*> reference;
    reference.AddListener([&] { ++calls; });
    // Pointers compare by address: null equals the initial null, and &level counts once although
    // it is set twice. With the one call from text, that makes 2.
    reference.Set(nullptr);
    reference.Set(&level);
    reference.Set(&level);
    EXPECT_EQ(calls, 2);
}

// Booleans are written with a capital letter and states by their enumerator name, not as numbers.
TEST(Value, ToStringGivesTheGamesTextForms) {
    EXPECT_EQ(Value<bool>(true).ToString(), "True");
    EXPECT_EQ(Value<bool>(false).ToString(), "False");
    EXPECT_EQ(Value<int>(-42).ToString(), "-42");
    EXPECT_EQ(Value<State>(State::Idle).ToString(), "Idle");
    EXPECT_EQ(Value<State>(State::LevelPass).ToString(), "LevelPass");
    EXPECT_EQ(Value<std::string>("Player").ToString(), "Player");
}

}  // namespace
