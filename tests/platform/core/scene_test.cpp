#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/scene.h"

using namespace platform;

namespace {

// Records every hook in one shared journal so tests can check order across behaviours.
struct Journal {
    std::vector<std::string> entries;
    void Add(const std::string& who, const char* what) { entries.push_back(who + "." + what); }
};

class Probe : public Behaviour {
public:
    Journal* journal = nullptr;
    std::string id;
    int frames = 0;
    // hooks that run inside AddComponent (outside a template build) come before the fields are set
    void Note(const char* what) {
        if (journal)
            journal->Add(id, what);
    }
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnDisabled() override { Note("disabled"); }
    void OnFirstFrame() override { Note("first"); }
    void OnFrame() override { ++frames; }
    void OnDestroyed() override { Note("destroyed"); }
};

Probe& AddProbe(SceneObject& o, Journal& j, std::string id) {
    auto& p = o.AddComponent<Probe>();
    // fields are set after AddComponent returns, so the journal of this probe starts afterwards
    p.journal = &j;
    p.id = std::move(id);
    return p;
}

class Thrower : public Behaviour {
public:
    void OnFrame() override { throw std::runtime_error("boom"); }
};

}  // namespace

TEST(SceneHierarchy, ActiveOnlyWhenSelfAndAllParentsActive) {
    Scene scene;
    auto& root = scene.CreateObject("root");
    auto& mid = scene.CreateObject("mid", &root.GetTransform());
    auto& leaf = scene.CreateObject("leaf", &mid.GetTransform());

    struct Case {
        bool root, mid, leaf, expected;
    } cases[] = {{true, true, true, true},
                 {false, true, true, false},
                 {true, false, true, false},
                 {true, true, false, false}};
    for (const Case& c : cases) {
        root.SetActive(c.root);
        mid.SetActive(c.mid);
        leaf.SetActive(c.leaf);
        EXPECT_EQ(leaf.ActiveInHierarchy(), c.expected) << c.root << c.mid << c.leaf;
        EXPECT_EQ(scene.Find("leaf") != nullptr, c.expected);
        EXPECT_EQ(scene.Find("root/mid/leaf") != nullptr, c.expected);
    }
}

TEST(SceneHierarchy, SiblingOrderAndReparentingKeepsLocalValues) {
    Scene scene;
    auto& a = scene.CreateObject("a");
    auto& b = scene.CreateObject("b");
    a.GetTransform().SetLocalPosition({10, 0, 0});
    auto& c1 = scene.CreateObject("c1", &a.GetTransform());
    auto& c2 = scene.CreateObject("c2", &a.GetTransform());
    auto& c3 = scene.CreateObject("c3", &a.GetTransform());
    c3.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(a.GetTransform().GetChild(0), &c3.GetTransform());
    EXPECT_EQ(a.GetTransform().GetChild(1), &c1.GetTransform());
    c3.GetTransform().SetAsLastSibling();
    EXPECT_EQ(a.GetTransform().GetChild(2), &c3.GetTransform());
    EXPECT_EQ(c2.GetTransform().GetSiblingIndex(), 1);

    c1.GetTransform().SetLocalPosition({1, 2, 3});
    EXPECT_EQ(c1.GetTransform().Position(), (Vector3{11, 2, 3}));
    c1.GetTransform().SetParent(&b.GetTransform());
    EXPECT_EQ(c1.GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(c1.GetTransform().Position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(a.GetTransform().ChildCount(), 2);

    // keepWorld recomputes the local values instead
    c2.GetTransform().SetParent(&b.GetTransform(), true);
    EXPECT_EQ(c2.GetTransform().Position(), (Vector3{10, 0, 0}));

    // a cycle is refused
    log::Capture capture;
    b.GetTransform().SetParent(&c1.GetTransform());
    EXPECT_EQ(b.GetTransform().Parent(), nullptr);
    EXPECT_EQ(capture.Texts(LogLevel::Error).size(), 1u);
}

TEST(SceneHierarchy, RootObjectsHaveASettableOrderThatRootQueriesFollow) {
    Scene scene;
    auto& a = scene.CreateObject("a");
    auto& b = scene.CreateObject("b");
    auto& c = scene.CreateObject("c");
    auto& child = scene.CreateObject("child", &a.GetTransform());
    using Order = std::vector<SceneObject*>;
    EXPECT_EQ(scene.Roots(), (Order{&a, &b, &c}));

    c.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(scene.Roots(), (Order{&c, &a, &b}));
    EXPECT_EQ(b.GetTransform().GetSiblingIndex(), 2);
    a.GetTransform().SetSiblingIndex(99);  // clamped, as among children
    EXPECT_EQ(scene.Roots(), (Order{&c, &b, &a}));
    b.GetTransform().SetSiblingIndex(-5);
    EXPECT_EQ(scene.Roots(), (Order{&b, &c, &a}));
    b.GetTransform().SetAsLastSibling();
    EXPECT_EQ(scene.Roots(), (Order{&c, &a, &b}));
    EXPECT_EQ(a.GetTransform().ChildCount(), 1) << "moving a root leaves its children alone";

    // An object that becomes a root joins last; a root given a parent leaves the list.
    child.GetTransform().SetParent(nullptr);
    EXPECT_EQ(scene.Roots(), (Order{&c, &a, &b, &child}));
    EXPECT_EQ(child.GetTransform().GetSiblingIndex(), 3);
    c.GetTransform().SetParent(&b.GetTransform());
    EXPECT_EQ(scene.Roots(), (Order{&a, &b, &child}));
    EXPECT_EQ(c.GetTransform().GetSiblingIndex(), 0);

    // A path from a root name takes the first root of that name in root order.
    auto& first = scene.CreateObject("twin");
    auto& firstLeaf = scene.CreateObject("leaf", &first.GetTransform());
    auto& second = scene.CreateObject("twin");
    auto& secondLeaf = scene.CreateObject("leaf", &second.GetTransform());
    EXPECT_EQ(scene.Find("twin/leaf"), &firstLeaf);
    second.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(scene.Find("twin/leaf"), &secondLeaf);

    // Destroyed roots leave the order; the others keep theirs.
    scene.Destroy(second);
    scene.Destroy(b);
    scene.FlushDestroyed();
    EXPECT_EQ(scene.Roots(), (Order{&a, &child, &first}));
    EXPECT_EQ(first.GetTransform().GetSiblingIndex(), 2);
}

TEST(SceneHierarchy, WorldPoseComposesRotationAndScale) {
    Scene scene;
    auto& parent = scene.CreateObject("p");
    parent.GetTransform().SetLocalPosition({0, 0, 5});
    parent.GetTransform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent.GetTransform().SetLocalScale({2, 2, 2});
    auto& child = scene.CreateObject("c", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({0, 0, 1});

    Vector3 p = child.GetTransform().Position();
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.y, 0, 1e-5);
    EXPECT_NEAR(p.z, 5, 1e-5);
    Vector3 back = parent.GetTransform().InverseTransformPoint(p);
    EXPECT_NEAR(back.z, 1, 1e-5);

    child.GetTransform().SetPosition({0, 0, 0});
    Vector3 w = child.GetTransform().Position();
    EXPECT_NEAR(w.x, 0, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    Vector3 f = child.GetTransform().Forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
}

// The world pose of every transform, walked down its chain from the local values (what the cached
// pose must equal, to the last bit).
struct WalkedPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};
WalkedPose Walk(const Transform& t) {
    if (!t.Parent())
        return {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    WalkedPose p = Walk(*t.Parent());
    return {p.position + p.rotation * Vector3::Scale(p.scale, t.LocalPosition()),
            p.rotation * t.LocalRotation(), Vector3::Scale(p.scale, t.LocalScale())};
}

TEST(SceneHierarchy, CachedWorldPosesFollowEveryChangeAboveThem) {
    // A tree of eight objects changed at random: local poses, world poses, parents (keeping the world
    // pose or not), and layers, with reads of random objects in between so that parts of the tree are
    // cached and parts are stale when the next change comes. Every pose equals the walk down the chain
    // to the last bit, and the world versions change exactly when something on the chain did.
    log::Capture refusals;  // moves under a descendant are refused with an error line
    Scene scene;
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 8; ++i)
        objects.push_back(&scene.CreateObject("o" + std::to_string(i),
                                              i == 0 ? nullptr : &objects[(i - 1) / 2]->GetTransform()));
    uint32_t state = 12345;
    auto next = [&](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    auto value = [&] { return static_cast<float>(next(2001)) / 100.0f - 10.0f; };
    // WorldVersion must change exactly when Version of the object or of one above it has, or the chain
    // of parents has: the chain of (object, Version) pairs as last seen, with the version seen then.
    using Chain = std::vector<std::pair<const Transform*, uint64_t>>;
    auto chainOf = [](const Transform& t) {
        Chain c;
        for (const Transform* p = &t; p; p = p->Parent()) c.emplace_back(p, p->Version());
        return c;
    };
    std::vector<Chain> seenChains(objects.size());
    std::vector<uint64_t> seenVersions(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        seenChains[i] = chainOf(objects[i]->GetTransform());
        seenVersions[i] = objects[i]->GetTransform().WorldVersion();
    }
    auto check = [&](int step) {
        for (size_t i = 0; i < objects.size(); ++i) {
            const Transform& t = objects[i]->GetTransform();
            const Chain chain = chainOf(t);
            const uint64_t version = t.WorldVersion();
            ASSERT_EQ(version != seenVersions[i], chain != seenChains[i])
                << objects[i]->Name() << "'s world version after step " << step;
            seenChains[i] = chain;
            seenVersions[i] = version;
        }
        for (SceneObject* o : objects) {
            const Transform& t = o->GetTransform();
            WalkedPose w = Walk(t);
            ASSERT_TRUE(t.Position() == w.position && t.LossyScale() == w.scale)
                << o->Name() << " after step " << step;
            Quaternion q = t.Rotation();
            ASSERT_TRUE(q.x == w.rotation.x && q.y == w.rotation.y && q.z == w.rotation.z &&
                        q.w == w.rotation.w)
                << o->Name() << " after step " << step;
        }
    };
    for (int step = 0; step < 2000; ++step) {
        Transform& t = objects[next(8)]->GetTransform();
        switch (next(8)) {
            case 0:
                t.SetLocalPosition({value(), value(), value()});
                break;
            case 1:
                t.SetLocalRotation(Quaternion::Euler(value() * 9, value() * 9, value() * 9));
                break;
            case 2:
                t.SetLocalScale({1 + value() / 20, 1 + value() / 20, 1 + value() / 20});
                break;
            case 3:
                t.SetPositionAndRotation({value(), value(), value()}, Quaternion::Euler(0, value() * 9, 0));
                break;
            case 4: {
                Transform& parent = objects[next(8)]->GetTransform();
                t.SetParent(next(4) == 0 ? nullptr : &parent, next(2) == 0);  // refused under a descendant
                break;
            }
            case 5:
                t.Object().SetLayer(static_cast<int>(next(32)));
                break;
            default:  // a read, which caches the object and everything above it
                (void)t.Position();
                break;
        }
        if (next(10) == 0)
            check(step);
    }
    check(2000);
}

TEST(SceneLifecycle, HooksRunInOrderAndInactiveObjectsWaitForActivation) {
    Journal j;  // outlives the scene, whose teardown still reports hooks
    Scene scene;
    auto& on = scene.CreateObject("on");
    auto& off = scene.CreateObject("off");
    off.SetActive(false);
    scene.BeginBuild();  // like a template copy: fields first, hooks after
    AddProbe(on, j, "on");
    AddProbe(off, j, "off");
    scene.EndBuild();
    EXPECT_EQ(j.entries, (std::vector<std::string>{"on.created", "on.enabled"}));

    scene.RunFirstFrames();
    scene.DispatchFrame();
    EXPECT_EQ(j.entries.back(), "on.first");

    off.SetActive(true);
    EXPECT_EQ(j.entries.back(), "off.enabled");
    EXPECT_EQ(j.entries[j.entries.size() - 2], "off.created");
    off.SetActive(false);
    off.SetActive(true);
    scene.RunFirstFrames();
    // created once, first frame once
    EXPECT_EQ(std::count(j.entries.begin(), j.entries.end(), "off.created"), 1);
    EXPECT_EQ(std::count(j.entries.begin(), j.entries.end(), "off.first"), 1);
}

TEST(SceneLifecycle, DestructionWaitsForEndOfFrameAndTakesChildren) {
    Journal j;  // outlives the scene, whose teardown still reports hooks
    Scene scene;
    auto& parent = scene.CreateObject("parent");
    auto& child = scene.CreateObject("child", &parent.GetTransform());
    scene.BeginBuild();
    Probe& pp = AddProbe(parent, j, "parent");
    Probe& cp = AddProbe(child, j, "child");
    scene.EndBuild();
    Handle<SceneObject> parentHandle(parent);
    Handle<SceneObject> childHandle(child);
    Handle<Probe> probeHandle(cp);
    scene.RunFirstFrames();

    scene.Destroy(parent);
    scene.Destroy(parent);  // repeated requests are harmless
    // still there for the rest of the frame
    EXPECT_TRUE(parentHandle);
    EXPECT_TRUE(childHandle);
    EXPECT_EQ(scene.ObjectCount(), 2u);
    int framesBefore = pp.frames;
    scene.DispatchFrame();  // objects on their way out get no more frames
    EXPECT_EQ(pp.frames, framesBefore);

    scene.FlushDestroyed();
    EXPECT_FALSE(parentHandle);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(probeHandle);
    EXPECT_EQ(probeHandle.Get(), nullptr);
    EXPECT_THROW(probeHandle->frames++, MissingObjectError);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_EQ(std::count(j.entries.begin(), j.entries.end(), "parent.destroyed"), 1);
    EXPECT_EQ(std::count(j.entries.begin(), j.entries.end(), "child.destroyed"), 1);
}

TEST(SceneLifecycle, ComponentDestructionLeavesObject) {
    Journal j;  // outlives the scene, whose teardown still reports hooks
    Scene scene;
    auto& o = scene.CreateObject("o");
    Probe& p = AddProbe(o, j, "p");
    Handle<Probe> h(p);
    scene.Destroy(p);
    scene.FlushDestroyed();
    EXPECT_FALSE(h);
    EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(scene.ObjectCount(), 1u);
}

TEST(SceneQueries, FindObjectsOfTypeSeesActiveObjectsOnly) {
    Journal j;  // outlives the scene, whose teardown still reports hooks
    Scene scene;
    auto& a = scene.CreateObject("a");
    auto& b = scene.CreateObject("b");
    auto& c = scene.CreateObject("c", &b.GetTransform());
    AddProbe(a, j, "a");
    AddProbe(c, j, "c");
    EXPECT_EQ(scene.FindObjectsOfType<Probe>().size(), 2u);
    b.SetActive(false);
    EXPECT_EQ(scene.FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(scene.Find("c"), nullptr);
    EXPECT_EQ(b.GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(b.GetComponentInChildren<Probe>(true), nullptr);
    EXPECT_EQ(c.GetComponentInParent<Probe>(), c.GetComponent<Probe>());
}

TEST(SceneLifecycle, ExceptionInHookIsLoggedAndLoopGoesOn) {
    Journal j;  // outlives the scene, whose teardown still reports hooks
    Scene scene;
    auto& bad = scene.CreateObject("bad");
    bad.AddComponent<Thrower>();
    auto& good = scene.CreateObject("good");
    Probe& p = AddProbe(good, j, "good");
    scene.RunFirstFrames();
    log::Capture capture;
    scene.DispatchFrame();
    scene.DispatchFrame();
    EXPECT_EQ(p.frames, 2);
    auto errors = capture.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Thrower.OnFrame"), std::string::npos);
    EXPECT_NE(errors[0].find("'bad'"), std::string::npos);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}
