/*
 * Checks the transform tree: who is told when it changes, how world values follow the objects
 * above, when the changed flag is set, and how a Transform subclass takes part. HierarchyWatcher
 * components write their notices to the shared Journal, with the child count for changes of
 * children, so the expected lists fix both the order and the state a listener sees. The Journal is
 * cleared between steps where earlier notices would get in the way.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Transform.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Engine;
using EngineTest::Journal;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class TransformTest : public EngineTest::EngineFixture {};

// Compares within a tolerance, as rotations leave rounding errors. The messages print both whole
// vectors, since one wrong component says little alone.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << a << " vs " << b;
}

// Journals the hierarchy notices it hears, with the child count it sees then.
struct HierarchyWatcher : Component {
    void OnTransformParentChanged() override { Journal::Add(name() + ":parent changed"); }
    void OnTransformChildrenChanged() override {
        Journal::Add(name() + ":children changed (" + std::to_string(transform().childCount()) +
                     ")");
    }
};

TEST_F(TransformTest, ReparentingTellsTheMovedSubtreeAndBothParents) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* moved = GameObject::Create("Moved", a);
    GameObject* below = GameObject::Create("Below", moved);
    // The watchers come after the tree is built, so that building it leaves nothing in the
    // Journal.
    for (GameObject* g : {a, b, moved, below})
        g->AddComponent<HierarchyWatcher>();
    GameObject* bystander = GameObject::Create("Bystander");
    bystander->AddComponent<HierarchyWatcher>();

    // The moved subtree hears first, from the top down, then the old parent, then the new one.
    // Both parents are told after the move, hence A counts 0 and B counts 1.
    moved->SetParent(b);
    EXPECT_THAT(Journal::Lines(), ElementsAre("Moved:parent changed", "Below:parent changed",
                                              "A:children changed (0)", "B:children changed (1)"));

    Journal::Clear();
    GameObject::Create("Second", b);
    // Moved is child 0 of B and Second is child 1. A new order counts as a change of children,
    // though their number stays 2.
    b->transform().GetChild(1)->SetAsFirstSibling();
    // With no new parent, only the old one is left to tell.
    moved->SetParent(nullptr);
    EXPECT_THAT(Journal::Lines(), ElementsAre("B:children changed (2)", "B:children changed (2)",
                                              "Moved:parent changed", "Below:parent changed",
                                              "B:children changed (1)"));

    Journal::Clear();
    GameObject::DestroyImmediate(below);
    EXPECT_THAT(Journal::Lines(), ElementsAre("Moved:children changed (0)"));
}

TEST_F(TransformTest, NoticesGoOnlyToCreatedComponents) {
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    parent->AddComponent<HierarchyWatcher>();  // not created while inactive
    GameObject::Create("C", parent);
    EXPECT_THAT(Journal::Lines(), IsEmpty());
    parent->SetActive(true);
    // The parent is active by now, so this second watcher is created at once, and disabling it
    // does not undo that.
    auto* disabled = parent->AddComponent<HierarchyWatcher>();
    disabled->SetEnabled(false);
    // C went unheard but is counted, so both watchers report 2 children.
    GameObject::Create("D", parent);
    EXPECT_THAT(Journal::Lines(), ElementsAre("P:children changed (2)", "P:children changed (2)"))
        << "both created, the disabled one too";
}

// Siblings destroyed one by one in a frame leave their parent's list in one
// pass at the end: the destroy callbacks see the whole list, and the parent
// hears once.
TEST_F(TransformTest, SiblingsDestroyedInAFrameLeaveTheListInOnePass) {
    GameObject* parent = GameObject::Create("Parent");
    parent->AddComponent<HierarchyWatcher>();
    std::vector<int> seenByDestroys;
    std::vector<GameObject*> children;
    for (int i = 0; i < 5; ++i) {
        GameObject* child = GameObject::Create("C" + std::to_string(i), parent);
        auto* rec = child->AddComponent<EngineTest::Recorder>();
        // The hook writes to a local vector. C2 survives the step below and keeps its hook, so it
        // has to be destroyed along with the parent before this test returns.
        rec->onDestroy = [&seenByDestroys, parent, i](EngineTest::Recorder&) {
            seenByDestroys.push_back(parent->transform().childCount());
            // C0 goes last: by then C1 is gone, though still counted.
            if (i == 0) {
                // A lookup by name already passes over the destroyed child that childCount still
                // includes.
                EXPECT_EQ(parent->transform().Find("C1"), nullptr);
            }
        };
        children.push_back(child);
    }
    Journal::Clear();
    for (int i : {1, 3, 4, 0})
        GameObject::Destroy(children[static_cast<std::size_t>(i)]);
    host.Step();
    // The callbacks run for C1, C3, C4 and C0, and each still counts all 5: the list shrinks only
    // after the last of them.
    EXPECT_THAT(seenByDestroys, ElementsAre(5, 5, 5, 5));
    EXPECT_EQ(parent->transform().childCount(), 1);
    EXPECT_EQ(parent->transform().GetChild(0)->gameObject().name(), "C2");
    EXPECT_THAT(Journal::Matching("Parent:"), ElementsAre("Parent:children changed (1)"));
    GameObject::DestroyImmediate(parent);  // while the hooks' locals live
}

TEST_F(TransformTest, WorldValuesFollowEveryChangeAbove) {
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid", root);
    GameObject* leaf = GameObject::Create("Leaf", mid);
    leaf->transform().SetLocalPosition({1, 0, 0});
    ExpectNear(leaf->transform().position(), {1, 0, 0});

    // Each change above moves the leaf, whatever was read (and cached) before.
    root->transform().SetLocalPosition({0, 5, 0});
    ExpectNear(leaf->transform().position(), {1, 5, 0});
    // A quarter turn about y takes the leaf's (1, 0, 0) to (0, 0, -1); with the root's height that
    // is (0, 5, -1).
    mid->transform().SetLocalEulerAngles({0, 90, 0});
    ExpectNear(leaf->transform().position(), {0, 5, -1});
    // The scale doubles the offset below the root to (0, 0, -2) but leaves the root's own position
    // alone. The leaf's local point (1, 0, 0) lies twice as far out, at z = -4.
    root->transform().SetLocalScale({2, 2, 2});
    ExpectNear(leaf->transform().position(), {0, 5, -2});
    ExpectNear(leaf->transform().TransformPoint({1, 0, 0}), {0, 5, -4});
    // The world position becomes a local one under the root: ((10, 0, 0) - (0, 5, 0)) / 2 = (5,
    // -2.5, 0). The reparenting below brings this value to light.
    mid->transform().SetPosition({10, 0, 0});
    ExpectNear(leaf->transform().position(), {10, 0, -2});
    GameObject* other = GameObject::Create("Other");
    other->transform().SetLocalPosition({0, 0, 100});
    // Passing false keeps the local values: (5, -2.5, 0) under (0, 0, 100) is (5, -2.5, 100), and
    // without the root's scale the leaf is one unit behind it, at z = 99.
    mid->SetParent(other, false);
    ExpectNear(leaf->transform().position(), {5, -2.5f, 99});
    ExpectNear(leaf->transform().localToWorldMatrix().MultiplyPoint3x4(Vector3::zero()),
               leaf->transform().position());
    EXPECT_EQ(leaf->transform().rotation(), Quaternion::Euler(0, 90, 0));
}

TEST_F(TransformTest, HasChangedIsSetByChangesHereOrAboveAndClearedOnlyByTheCaller) {
    GameObject* root = GameObject::Create("Root");
    GameObject* leaf = GameObject::Create("Leaf", root);
    GameObject* elsewhere = GameObject::Create("Elsewhere");
    Transform& t = leaf->transform();
    EXPECT_TRUE(t.hasChanged()) << "new transforms start changed";
    for (Transform* x : {&root->transform(), &t, &elsewhere->transform()})
        x->SetHasChanged(false);
    // Running a frame must not set the flag by itself.
    host.Step();
    EXPECT_FALSE(t.hasChanged());

    struct Change {
        const char* label;
        void (*change)(GameObject& root, GameObject& leaf, GameObject& elsewhere);
        bool leafChanged;
    };
    // The flag tells of writes, not of different values: setting the same position again counts,
    // while reading the world position does not.
    const Change changes[] = {
        {"own position",
         [](GameObject&, GameObject& l, GameObject&) {
             l.transform().SetLocalPosition({1, 2, 3});
         },
         true},
        {"same value again",
         [](GameObject&, GameObject& l, GameObject&) {
             l.transform().SetLocalPosition(l.transform().localPosition());
         },
         true},
        {"parent's rotation",
         [](GameObject& r, GameObject&, GameObject&) {
             r.transform().Rotate({0, 10, 0});
         },
         true},
        {"parent's scale",
         [](GameObject& r, GameObject&, GameObject&) {
             r.transform().SetLocalScale({2, 2, 2});
         },
         true},
        {"reparented", [](GameObject&, GameObject& l, GameObject& e) { l.SetParent(&e); }, true},
        {"an unrelated object",
         [](GameObject&, GameObject&, GameObject& e) {
             e.transform().SetLocalPosition({9, 9, 9});
         },
         false},
        {"a read", [](GameObject&, GameObject& l, GameObject&) { (void)l.transform().position(); },
         false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.label);
        // Undoes the "reparented" row for those after it. It comes before the flags are cleared,
        // so this move is not taken for the change under test.
        leaf->SetParent(root);
        for (Transform* x : {&root->transform(), &t, &elsewhere->transform()})
            x->SetHasChanged(false);
        c.change(*root, *leaf, *elsewhere);
        EXPECT_EQ(t.hasChanged(), c.leafChanged);
        t.SetHasChanged(false);
        EXPECT_FALSE(t.hasChanged());
    }
}

// A transform subclass, as the UI's rect transform is: the object is made
// with it, it hears the hierarchy notices before the components, and a copy
// of the object can be made with the same kind.
class TestRectTransform final : public Transform {
public:
    TestRectTransform(Key key, GameObject& owner) : Transform(key, owner) {}
    float width = 100.0f;
    // The base copies the common values. The width is taken only from another TestRectTransform;
    // with a plain Transform as the source, this one keeps its own.
    void CopyFrom(const Transform& other) override {
        Transform::CopyFrom(other);
        if (auto* rect = dynamic_cast<const TestRectTransform*>(&other)) width = rect->width;
    }

private:
    void OnTransformParentChanged() override { Journal::Add(gameObject().name() + ":rect parent"); }
    void OnTransformChildrenChanged() override {
        Journal::Add(gameObject().name() + ":rect children");
    }
};

TEST_F(TransformTest, AnObjectCanHaveATransformSubclassAsItsTransform) {
    GameObject* canvas = GameObject::CreateWithTransform<TestRectTransform>("Canvas");
    GameObject* panel = GameObject::CreateWithTransform<TestRectTransform>("Panel", canvas);
    panel->AddComponent<HierarchyWatcher>();
    GameObject* plain = GameObject::Create("Plain");
    EXPECT_EQ(plain->transformAs<TestRectTransform>(), nullptr);
    auto* rect = panel->transformAs<TestRectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(&rect->gameObject(), panel);
    EXPECT_EQ(rect->parent(), &canvas->transform());
    // Being created under a parent is no parent change for the panel; only the canvas hears of a
    // new child.
    EXPECT_THAT(Journal::Lines(), ElementsAre("Canvas:rect children"));

    Journal::Clear();
    // Plain is the new parent, but it has an ordinary Transform and no watcher, so no line for it
    // is expected.
    panel->SetParent(plain);
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("Panel:rect parent", "Panel:parent changed", "Canvas:rect children"));

    // A copy of the same kind, with the same values, as cloning makes it.
    rect->width = 42.0f;
    rect->SetLocalPosition({1, 2, 3});
    // maker() hands on the kind of transform, so the copy gets a TestRectTransform without the
    // type being named here. The values follow separately through CopyFrom.
    GameObject* copy = GameObject::Create("Copy", nullptr, panel->transform().maker());
    copy->transform().CopyFrom(panel->transform());
    auto* copied = copy->transformAs<TestRectTransform>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->width, 42.0f);
    ExpectNear(copied->localPosition(), {1, 2, 3});

    GameObject::Destroy(canvas);
    host.Step();
    EXPECT_EQ(GameObject::Find("Canvas"), nullptr);
}

}  // namespace
