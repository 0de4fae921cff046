// Hit tests and pointer events: what the top-most graphic is, through canvas groups, masks, inactive
// objects and canvas order; enter and exit, clicks, drags and several fingers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "ui_fixture.h"

namespace platform::ui {
namespace {

using testing::UiTest;

/// Writes every event it receives into a shared list as "event:Object".
class Recorder : public Component,
                 public PointerDownReceiver,
                 public PointerUpReceiver,
                 public PointerClickReceiver,
                 public PointerEnterReceiver,
                 public PointerExitReceiver {
public:
    // Must be set before the first event arrives, because Note() writes through it without a
    // check; the fixture's Record() does so.
    std::vector<std::string>* log = nullptr;
    // Optional. It runs after "click" has been noted, so a handler that throws or hides its object
    // still leaves its entry in the list.
    std::function<void()> onClick;
    void Note(const char* what) { log->push_back(std::string(what) + ":" + Object().Name()); }
    void OnPointerDown(PointerInfo&) override { Note("down"); }
    // A press that was taken away is written differently from a real release, which lets the tests
    // tell the two apart.
    void OnPointerUp(PointerInfo& e) override { Note(e.cancelled ? "up(cancelled)" : "up"); }
    void OnPointerClick(PointerInfo&) override {
        Note("click");
        if (onClick)
            onClick();
    }
    void OnPointerEnter(PointerInfo&) override { Note("enter"); }
    void OnPointerExit(PointerInfo&) override { Note("exit"); }
};

/// A pager's drag handler.
class Dragger : public Component, public BeginDragReceiver, public DragReceiver, public EndDragReceiver {
public:
    // The tests point this at the same list as the Recorders, so the order between drag events and
    // the button's events can be checked too.
    std::vector<std::string>* log = nullptr;
    void OnBeginDrag(PointerInfo&) override { log->push_back("begin-drag:" + Object().Name()); }
    void OnDrag(PointerInfo&) override { log->push_back("drag:" + Object().Name()); }
    void OnEndDrag(PointerInfo&) override { log->push_back("end-drag:" + Object().Name()); }
};

// --- hit tests -------------------------------------------------------------------------------------

/// A screen with a full-screen backdrop, a panel group holding a button, a 200×200 mask over a larger
/// picture, and a popup on a canvas drawn above.
struct Screen : testing::UiWorld {
    SceneObject* canvas = nullptr;
    SceneObject* back = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* button = nullptr;
    SceneObject* mask = nullptr;
    SceneObject* picture = nullptr;
    SceneObject* popupCanvas = nullptr;
    SceneObject* popup = nullptr;

    // Later siblings lie above earlier ones: Back, then Panel, then Mask. The panel has no graphic
    // of its own, so it can never be hit; it is there to carry the group that the cases change.
    void Build() {
        canvas = &MakeCanvas("Canvas", 0);
        back = &MakeFill(*canvas, "Back");
        Paint(*back);
        panel = &MakeFill(*canvas, "Panel");
        panel->AddComponent<UIGroup>();
        button = &MakeElement(*panel, "Button", Vector2::Half(), {0, 0}, {300, 120});
        Paint(*button);
        mask = &MakeElement(*canvas, "Mask", {0, 0}, {100, 100}, {200, 200});  // x, y 100…300
        mask->AddComponent<RectMask>();
        // Centred on the mask at (200, 200), the picture reaches from -100 to 500 on both axes.
        // The point (350, 150) is thus inside the picture but outside the mask.
        picture = &MakeElement(*mask, "Picture", Vector2::Half(), {0, 0}, {600, 600});
        Paint(*picture);
        // The sorting order 5 puts this canvas above the main one at 0, which one case reverses by
        // raising the main canvas to 10.
        popupCanvas = &MakeCanvas("Popups", 5);
        popup = &MakeElement(*popupCanvas, "Popup", {0.5f, 1}, {0, -100}, {400, 200});  // y 1620…1820
        Paint(*popup);
    }
    /// The name of what is hit at a canvas point (1080×1920 window: pixels are canvas units, y down).
    std::string HitAt(Vector2 canvasPoint) {
        // Canvas points count y upwards and pointer positions downwards, so y 1700 on the canvas
        // becomes pixel 220. Callers may then use the same numbers as Build().
        SceneObject* hit = ui.HitTest(canvasPoint.x, 1920 - canvasPoint.y);
        return hit ? hit->Name() : "nothing";
    }
};

TEST(HitTests, FindTheTopMostGraphicThroughGroupsMasksInactiveObjectsAndCanvasOrder) {
    const Vector2 middle{540, 960}, inMask{150, 150}, besideMask{350, 150}, popupPoint{540, 1700};
    // a second mask inside the first, over x 200…400 (the outer one covers x 100…300)
    auto nestedMasks = [](Screen& s) {
        // The picture's centre is at x 200, so an offset of 100 puts this mask's centre at 300 and
        // its edges at 200 and 400. Only x 200…300 lies in both masks: 250 hits "Deep", while 350
        // falls through to the backdrop.
        SceneObject& inner = s.MakeElement(*s.picture, "Inner", Vector2::Half(), {100, 0}, {200, 200});
        inner.AddComponent<RectMask>();
        s.Paint(s.MakeFill(inner, "Deep"));
    };
    // The change is applied to a freshly built screen before its layout; the point is in canvas
    // units, and "nothing" stands for no hit at all.
    struct Case {
        const char* name;
        std::function<void(Screen&)> change;
        Vector2 at;
        const char* expected;
    } cases[] = {
        {"the button over the backdrop", [](Screen&) {}, middle, "Button"},
        {"a group that blocks nothing lets the press through",
         [](Screen& s) { s.panel->GetComponent<UIGroup>()->blocksHitTests = false; }, middle, "Back"},
        {"a faded-out group still takes presses",
         [](Screen& s) { s.panel->GetComponent<UIGroup>()->alpha = 0; }, middle, "Button"},
        {"a non-blocking group two levels up counts",
         [](Screen& s) { s.canvas->AddComponent<UIGroup>().blocksHitTests = false; }, middle, "nothing"},
        {"a group that ignores its parents blocks again below one that does not",
         [](Screen& s) {
             // The panel's group alone would let the press through to the backdrop. The button's
             // own group ignores it and blocks by default, so the button is hit again.
             s.panel->GetComponent<UIGroup>()->blocksHitTests = false;
             auto& own = s.button->AddComponent<UIGroup>();
             own.ignoreParentGroups = true;
         },
         middle, "Button"},
        {"an inactive button is not there", [](Screen& s) { s.button->SetActive(false); }, middle, "Back"},
        {"an inactive parent hides the button too", [](Screen& s) { s.panel->SetActive(false); }, middle,
         "Back"},
        {"a graphic that is no hit-test target",
         [](Screen& s) { s.button->GetComponent<Image>()->hitTestTarget = false; }, middle, "Back"},
        {"a switched-off graphic", [](Screen& s) { s.button->GetComponent<Image>()->SetEnabled(false); },
         middle, "Back"},
        {"inside the mask, the masked picture", [](Screen&) {}, inMask, "Picture"},
        {"outside the mask the picture is cut away", [](Screen&) {}, besideMask, "Back"},
        {"masks nest: inside both", nestedMasks, Vector2{250, 150}, "Deep"},
        {"masks nest: inside the inner one only", nestedMasks, Vector2{350, 150}, "Back"},
        {"the canvas drawn above takes the press", [](Screen&) {}, popupPoint, "Popup"},
        {"sorting order decides, not creation order",
         [](Screen& s) { s.canvas->GetComponent<Canvas>()->sortingOrder = 10; }, popupPoint, "Back"},
        {"over nothing but an empty canvas", [](Screen& s) { s.back->SetActive(false); }, Vector2{1000, 1000},
         "nothing"},
    };
    for (const Case& c : cases) {
        // A new world for each row, so that no change leaks into the next one.
        Screen s;
        s.Build();
        c.change(s);
        s.Layout(1080, 1920);
        EXPECT_EQ(s.HitAt(c.at), c.expected) << c.name;
    }
}

// No new layout follows the two removals, so the hit test works with a layout that still knew the
// destroyed parts. It must skip them and go on to whatever lies behind.
TEST(HitTests, WhatWasDestroyedSinceTheLayoutIsNeverHit) {
    Screen s;
    s.Build();
    s.Layout(1080, 1920);
    s.scene.Destroy(*s.button->GetComponent<Image>());  // the graphic alone; its object stays
    s.scene.FlushDestroyed();
    EXPECT_EQ(s.HitAt({540, 960}), "Back");
    // The button's object and the panel are still there, but neither has a graphic left, so
    // nothing takes the hit in the middle.
    s.scene.Destroy(*s.back);
    s.scene.FlushDestroyed();
    EXPECT_EQ(s.HitAt({540, 960}), "nothing");
}

// Turned by 90 degrees about its centre, the 400×40 bar covers x 520…560 and y 760…1160. The point
// (540, 1110) is inside; (690, 960) was inside only before the turn, when the bar covered x
// 340…740.
TEST(HitTests, ATurnedElementIsHitWhereItIsDrawn) {
    Screen s;
    SceneObject& canvas = s.MakeCanvas();
    SceneObject& bar = s.MakeElement(canvas, "Bar", Vector2::Half(), {0, 0}, {400, 40});
    s.Paint(bar);
    bar.GetTransform().SetLocalEulerAngles({0, 0, 90});
    s.Layout(1080, 1920);
    EXPECT_EQ(s.HitAt({540, 960 + 150}), "Bar") << "along its turned length";
    EXPECT_EQ(s.HitAt({540 + 150, 960}), "nothing") << "where it lay before the turn";
}

// --- events ----------------------------------------------------------------------------------------

class Events : public UiTest {
protected:
    // Each call adds another Recorder, even on the same object, so an object recorded twice notes
    // every event twice.
    Recorder& Record(SceneObject& o) {
        auto& r = o.AddComponent<Recorder>();
        r.log = &log;
        return r;
    }
    // Empties the list while returning it, so each check covers just the events since the previous
    // Take().
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;
};

// The label has no Recorder. Moving from the icon to it leaves the icon but not the button,
// because a child counts as part of its parent; so the button gets one enter and one exit for the
// whole visit.
TEST_F(Events, EnterAndExitTreatAnElementAndItsOwnChildrenAsOne) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& button = MakeElement(canvas, "Button", Vector2::Half(), {0, 0}, {400, 200});
    Paint(button);
    SceneObject& icon = MakeElement(button, "Icon", {0, 0.5f}, {20, 0}, {100, 100});
    Paint(icon);
    SceneObject& label = MakeElement(button, "Label", {1, 0.5f}, {-20, 0}, {200, 100});
    Paint(label);
    Record(button);
    Record(icon);
    Layout();
    Move({10, 10});
    EXPECT_TRUE(Take().empty());
    Move(Middle(icon));
    EXPECT_EQ(Take(), (std::vector<std::string>{"enter:Button", "enter:Icon"})) << "outer first";
    Move(Middle(label));
    EXPECT_EQ(Take(), (std::vector<std::string>{"exit:Icon"})) << "still over the button";
    // The button's middle is 200 units from its left edge and the label covers 180 to 380, so the
    // pointer is still on the label and nothing changes.
    Move(Middle(button));
    EXPECT_TRUE(Take().empty());
    Move({10, 10});
    EXPECT_EQ(Take(), (std::vector<std::string>{"exit:Button"}));
}

// The label fills the button and is the graphic that is really hit, while the events go to the
// Recorder on its parent. The backdrop has no Recorder, so presses on it leave no entries.
TEST_F(Events, AClickNeedsTheReleaseOverWhatWasPressed) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& back = MakeFill(canvas, "Back");
    Paint(back);
    SceneObject& button = MakeElement(canvas, "Button", Vector2::Half(), {0, 0}, {400, 200});
    Paint(button);
    SceneObject& label = MakeFill(button, "Label");
    Paint(label);
    Record(button);
    Layout();
    const Vector2 on = Middle(button), off{20, 20};
    // The press stays with the element where it began: after leaving, the button still gets its
    // "up", but the click comes only if the pointer is back over it at the release. A cancel sends
    // "up(cancelled)" and then "exit" even though the pointer did not move.
    struct Case {
        const char* name;
        std::vector<std::pair<PointerInput::Kind, Vector2>> steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"press and release on a child graphic",
         {{PointerInput::Kind::Down, on}, {PointerInput::Kind::Up, on}},
         {"enter:Button", "down:Button", "up:Button", "click:Button"}},
        {"dragged off and released elsewhere",
         {{PointerInput::Kind::Down, on}, {PointerInput::Kind::Move, off}, {PointerInput::Kind::Up, off}},
         {"enter:Button", "down:Button", "exit:Button", "up:Button"}},
        {"dragged off and back before the release",
         {{PointerInput::Kind::Down, on},
          {PointerInput::Kind::Move, off},
          {PointerInput::Kind::Move, on},
          {PointerInput::Kind::Up, on}},
         {"enter:Button", "down:Button", "exit:Button", "enter:Button", "up:Button", "click:Button"}},
        {"a press elsewhere released on the button",
         {{PointerInput::Kind::Down, off}, {PointerInput::Kind::Move, on}, {PointerInput::Kind::Up, on}},
         {"enter:Button"}},
        {"cancelled while held",
         {{PointerInput::Kind::Down, on}, {PointerInput::Kind::Cancel, on}},
         {"enter:Button", "down:Button", "up(cancelled):Button", "exit:Button"}},
    };
    for (const Case& c : cases) {
        Move(off);  // the mouse starts away from the button, with nothing held
        // Throws away the exit that the move causes when the previous row ended over the button,
        // and whatever the closing Up() added.
        Take();
        for (const auto& [kind, at] : c.steps) Pointer(kind, at);
        EXPECT_EQ(Take(), c.expected) << c.name;
        Up(off);
    }
}

// The button takes no drags, so the drag goes to its parent, the pager. From then on the press
// belongs to the pager, and the button must be told that its own press is over.
TEST_F(Events, ADragTakenByAPagerEndsTheButtonsPressWithoutAClick) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& pager = MakeFill(canvas, "Pager");
    Paint(pager);
    auto& dragger = pager.AddComponent<Dragger>();
    dragger.log = &log;
    SceneObject& button = MakeElement(pager, "Button", Vector2::Half(), {0, 0}, {400, 200});
    Paint(button);
    Record(button);
    Layout();
    const Vector2 on = Middle(button);
    Down(on, 3);
    Move({on.x + 4, on.y}, 3);  // inside the threshold: still a press
    EXPECT_EQ(Take(), (std::vector<std::string>{"enter:Button", "down:Button"}));
    // This one move passes the threshold and sends three events in order: the pager begins its
    // drag, the button loses its press, and the pager gets the first drag step.
    Move({on.x + 40, on.y}, 3);
    EXPECT_EQ(Take(), (std::vector<std::string>{"begin-drag:Pager", "up(cancelled):Button", "drag:Pager"}));
    Up({on.x + 40, on.y}, 3);
    EXPECT_EQ(Take(), (std::vector<std::string>{"end-drag:Pager", "exit:Button"}))
        << "no click, and the finger left";

    Down(on, 4);
    // The offset (6, 5) is about 7.8 units long, still under the threshold, so no drag begins and
    // the release clicks.
    Move({on.x + 6, on.y + 5}, 4);
    Up({on.x + 6, on.y + 5}, 4);
    EXPECT_EQ(Take(), (std::vector<std::string>{"enter:Button", "down:Button", "up:Button", "click:Button",
                                                "exit:Button"}))
        << "a wobble smaller than the threshold is still a tap";
}

// Finger 1 presses left and lifts over right: its "up" goes to the left button, where the press
// began. Finger 2's press is untouched by that and still ends in a click on the right one.
TEST_F(Events, FingersKeepTheirPressesApart) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& left = MakeElement(canvas, "Left", {0.25f, 0.5f}, {0, 0}, {300, 300});
    SceneObject& right = MakeElement(canvas, "Right", {0.75f, 0.5f}, {0, 0}, {300, 300});
    Paint(left);
    Paint(right);
    Record(left);
    Record(right);
    Layout();
    Down(Middle(left), 1);
    Down(Middle(right), 2);
    Up(Middle(right), 1);  // the first finger lifts over the other button: no click for either
    Up(Middle(right), 2);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"enter:Left", "down:Left", "enter:Right", "down:Right", "up:Left",
                                        "exit:Left", "up:Right", "click:Right", "exit:Right"}));
}

TEST_F(Events, AHandlerMayHideWhatWasPressedAndOneThatThrowsIsLogged) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& button = MakeElement(canvas, "Button", Vector2::Half(), {0, 0}, {400, 200});
    Paint(button);
    Recorder& first = Record(button);
    // Of the two Recorders on this button, the first one throws. The exception must be caught for
    // each handler on its own, or the second "click:Button" would be missing.
    first.onClick = [&] { throw std::runtime_error("broken handler"); };
    Record(button);
    SceneObject& other = MakeElement(canvas, "Other", {0.5f, 0.25f}, {0, 0}, {400, 200});
    Paint(other);
    Recorder& hider = Record(other);
    // Hides its own object in the middle of the dispatch of the click, which must not upset the
    // rest of that release.
    hider.onClick = [&] { other.SetActive(false); };
    Layout();
    // Has to exist before the presses, so that it catches the message the throwing handler causes.
    log::Capture capture;
    Down(Middle(button));
    Up(Middle(button));
    EXPECT_EQ(capture.CountContaining("Recorder.OnPointerClick on 'Button' threw: broken handler"), 1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"enter:Button", "enter:Button", "down:Button", "down:Button",
                                                "up:Button", "up:Button", "click:Button", "click:Button"}))
        << "the second handler still ran";

    const Vector2 at = Middle(other);
    Down(at);
    Up(at);
    // The pointer was still over the first button after its click, so moving on sends an exit to
    // both of its Recorders before anything reaches the other object.
    EXPECT_EQ(Take(), (std::vector<std::string>{"exit:Button", "exit:Button", "enter:Other", "down:Other",
                                                "up:Other", "click:Other"}));
    Down(at);  // hidden by its own click, before any new layout
    Up(at);
    EXPECT_TRUE(Take().empty()) << "nothing reaches an object made inactive since the layout";
    // This canvas has no backdrop, so once the hidden object is skipped there is nothing behind it
    // to hit.
    EXPECT_EQ(ui.HitTest(at.x, at.y), nullptr);
}

}  // namespace
}  // namespace platform::ui
