/*
 * Copies object trees with GameObject::Instantiate and checks what the copy holds, where it is
 * placed and when its callbacks run. Linker carries a link in each form the tests care about:
 * direct, through an interface, in a list, in a data struct and as a call target. A link to
 * something inside the copied tree must lead to its counterpart in the copy, and other links must
 * stay as they were. Field values and links are in place before the first callback, which Linker
 * proves by journalling its peer from OnCreate. Types have to be registered before they are
 * copied, as unregistered components are left out.
 */
#include "EngineTestSupport.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/PersistentCall.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Engine;
using EngineTest::Journal;
using ::testing::ElementsAre;

namespace {

// This interface does not derive from Component, so a Ref to it shows that links are followed even
// when their static type says nothing about the engine.
class ILabelled {
public:
    virtual ~ILabelled() = default;
    virtual std::string Label() const = 0;
};

// A link inside a plain data struct (a field of a component).
struct Slot {
    std::string id;
    Ref<GameObject> object;
};

}  // namespace

// A specialization has to be declared in a namespace that encloses its template, so the unnamed
// namespace is closed around it. It also has to come before RegisterType, whose use of the Slot
// list would otherwise pick the general template.
template <>
struct Engine::FieldCodec<Slot> : Engine::DataFieldCodec<Slot> {};

namespace {

// Links of every kind a registered field can hold. OnCreate journals where its
// peer link points by then.
class Linker : public Component, public ILabelled {
public:
    // The names given here are what the rest relies on: a field without an entry is not copied,
    // and a PersistentCall finds its method through the name "Press".
    static void RegisterType() {
        ComponentRegistry::RegisterData<Slot>("Test.Slot")
            .Field("id", &Slot::id)
            .Field("object", &Slot::object);
        ComponentRegistry::Register<Linker>("Test.Linker")
            .Field("m_label", &Linker::m_label)
            .Field("m_count", &Linker::m_count)
            .Field("m_self", &Linker::m_self)
            .Field("m_peer", &Linker::m_peer)
            .Field("m_outside", &Linker::m_outside)
            .Field("m_any", &Linker::m_any)
            .Field("m_list", &Linker::m_list)
            .Field("m_slots", &Linker::m_slots)
            .Field("m_onPress", &Linker::m_onPress)
            .Method("Press", &Linker::Press);
    }

    std::string Label() const override { return m_label; }
    void OnCreate() override {
        // The peer's label shows two things at once: that the link is set by now, and that the
        // peer's own fields have been filled in too.
        Journal::Add(m_label + ":OnCreate peer=" + (m_peer ? m_peer->m_label : "none"));
    }
    void OnEnable() override { Journal::Add(m_label + ":OnEnable"); }
    void Press() { Journal::Add(m_label + ":Press"); }

    std::string m_label = "unset";
    int m_count = 0;
    Ref<GameObject> m_self;
    Ref<Linker> m_peer;
    Ref<GameObject> m_outside;
    Ref<ILabelled> m_any;
    std::vector<Ref<GameObject>> m_list;
    std::vector<Slot> m_slots;
    PersistentCallList m_onPress;
    int m_runtime = 0;  // not registered: a copy starts without it
};

// Built during static initialization, so no test needs to register Linker itself.
const ComponentRegistrar s_registrar(&Linker::RegisterType);

// Not registered: left out of copies.
struct Loose : Component {};

class CloneTest : public EngineTest::EngineFixture {
protected:
    // Root(a) / Child(b, disabled; Loose) / Grandchild(c, inactive); Outside(o) beside it.
    void BuildTree() {
        outside = GameObject::Create("Outside");
        root = GameObject::Create("Root");
        root->SetTag("Player");
        root->SetLayer(5);
        child = GameObject::Create("Child", root);
        grandchild = GameObject::Create("Grandchild", child);
        // Made inactive before its Linker is added, so c has not had its OnCreate, unlike a and b.
        grandchild->SetActive(false);
        a = Make(root, "a");
        b = Make(child, "b");
        child->AddComponent<Loose>();
        c = Make(grandchild, "c");
        b->SetEnabled(false);

        a->m_self = root;
        a->m_peer = b;
        a->m_outside = outside;
        a->m_any = Ref<ILabelled>(b);
        // One entry inside the tree, one outside and one null, so each outcome of the link mapping
        // appears in a single list.
        a->m_list = {child, outside, nullptr};
        a->m_slots = {Slot{"in", child}, Slot{"out", outside}};
        a->m_count = 3;
        a->m_runtime = 9;
        a->m_onPress.calls.push_back(PersistentCall{b, "Press", {}, true});
        b->m_peer = a;
        c->m_peer = a;
        c->m_outside = root;
        // Drops the lines that a and b wrote while the tree was being built.
        Journal::Clear();
    }

    static Linker* Make(GameObject* g, const char* label) {
        Linker* l = g->AddComponent<Linker>();
        // The label is set after AddComponent has run OnCreate, so an original announces itself as
        // "unset". A copy already has its label by then and writes "a" or "b".
        l->m_label = label;
        return l;
    }

    static Linker* LinkerOn(GameObject* g, const char* path = nullptr) {
        // The path must lead to an existing child, as the result of Find is used without a check.
        if (path) g = &g->transform().Find(path)->gameObject();
        return g->GetComponent<Linker>();
    }

    GameObject* outside = nullptr;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    GameObject* grandchild = nullptr;
    Linker* a = nullptr;
    Linker* b = nullptr;
    Linker* c = nullptr;
};

TEST_F(CloneTest, LinksInsideTheTreeGoToTheCopiesAndLinksOutsideStay) {
    BuildTree();
    Platform::LogCapture log;
    GameObject* copy = GameObject::Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, root);
    EXPECT_EQ(copy->name(), "Root");
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 5);
    EXPECT_EQ(copy->scene(), SceneManager::GetActiveScene());
    ASSERT_EQ(copy->transform().childCount(), 1);
    GameObject* copyChild = &copy->transform().GetChild(0)->gameObject();
    GameObject* copyGrandchild = &copy->transform().Find("Child/Grandchild")->gameObject();
    Linker* a2 = LinkerOn(copy);
    Linker* b2 = LinkerOn(copyChild);
    Linker* c2 = copyGrandchild->GetComponent<Linker>();
    ASSERT_TRUE(a2 && b2 && c2);

    EXPECT_EQ(a2->m_label, "a");
    EXPECT_EQ(a2->m_count, 3);
    EXPECT_EQ(a2->m_runtime, 0) << "only registered fields are copied";
    EXPECT_EQ(a2->m_self.Get(), copy);
    EXPECT_EQ(a2->m_peer.Get(), b2);
    EXPECT_EQ(a2->m_outside.Get(), outside);
    EXPECT_EQ(a2->m_any, Ref<ILabelled>(b2)) << "a link through an interface";
    // The null entry is kept in its place, so the copied list has the same length and order.
    EXPECT_THAT(a2->m_list, ElementsAre(Ref<GameObject>(copyChild), Ref<GameObject>(outside),
                                        Ref<GameObject>()));
    ASSERT_EQ(a2->m_slots.size(), 2u);
    EXPECT_EQ(a2->m_slots[0].id, "in");
    EXPECT_EQ(a2->m_slots[0].object.Get(), copyChild) << "a link inside a data struct";
    EXPECT_EQ(a2->m_slots[1].object.Get(), outside);
    ASSERT_EQ(a2->m_onPress.size(), 1u);
    // The target has to be compared here, because both b and its copy carry the label "b" and the
    // journal line from Invoke further down could not tell them apart.
    EXPECT_EQ(a2->m_onPress.calls[0].target.Get(), b2) << "a call's target";
    EXPECT_EQ(b2->m_peer.Get(), a2);
    EXPECT_EQ(c2->m_peer.Get(), a2);
    EXPECT_EQ(c2->m_outside.Get(), copy);

    // The original is as it was.
    EXPECT_EQ(a->m_peer.Get(), b);
    EXPECT_EQ(b->m_peer.Get(), a);

    // These flags decide the callbacks expected below. The copy of b is disabled, so it gets
    // OnCreate but no OnEnable, and the copy of c sits on an inactive object, so it gets neither.
    EXPECT_FALSE(b2->enabled());
    EXPECT_FALSE(copyGrandchild->activeSelf());
    EXPECT_EQ(copyChild->GetComponent<Loose>(), nullptr);
    EXPECT_TRUE(log.Contains("is not a registered type: left out of the copy"));

    // Callbacks only once the copy was whole; the disabled one and the
    // inactive object's wait.
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("a:OnCreate peer=b", "a:OnEnable", "b:OnCreate peer=a"));

    Journal::Clear();
    a2->m_onPress.Invoke();
    EXPECT_THAT(Journal::Lines(), ElementsAre("b:Press"));
}

TEST_F(CloneTest, InactiveOriginalGivesAnInactiveCopyThatWaits) {
    BuildTree();
    root->SetActive(false);
    Journal::Clear();
    GameObject* copy = GameObject::Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(Journal::Lines().empty());
    // Activating the copy brings the same lines in the same order as copying an active original,
    // so the callbacks were put off and not lost.
    copy->SetActive(true);
    EXPECT_THAT(Journal::Lines(),
                ElementsAre("a:OnCreate peer=b", "a:OnEnable", "b:OnCreate peer=a"));
}

struct PlacementCase {
    const char* name;
    bool parent;
    bool worldPositionStays;
    bool pose;  // the position-and-rotation overload
    // Expected: true compares world values with the original's (or the pose),
    // false local values.
    bool world;
};

// GoogleTest finds this through the argument's namespace and prints the case name in a failure,
// where it would otherwise dump the raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class ClonePlacementTest : public CloneTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ClonePlacementTest, CopyIsPlacedAsAsked) {
    const PlacementCase& p = GetParam();
    GameObject* holder = GameObject::Create("Holder");
    // The holder and the new parent both move and scale their children, so world and local values
    // differ and a mix-up between them fails. The original ends up at world position (1, 0 + 2 *
    // 2, 0 + 2 * 3) = (1, 4, 6) with world scale (2, 6, 2).
    holder->transform().SetLocalPosition({1, 0, 0});
    holder->transform().SetLocalScale({2, 2, 2});
    GameObject* original = GameObject::Create("Original", holder);
    original->transform().SetLocalPosition({0, 2, 3});
    original->transform().SetLocalEulerAngles({0, 30, 0});
    original->transform().SetLocalScale({1, 3, 1});
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({4, 4, 4});

    const Vector3 at(5, 6, 7);
    const Quaternion facing = Quaternion::Euler(0, 45, 0);
    GameObject* copy =
        p.pose
            ? GameObject::Instantiate(*original, at, facing, p.parent ? parent : nullptr)
            : GameObject::Instantiate(*original, p.parent ? parent : nullptr, p.worldPositionStays);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), p.parent ? parent : nullptr);
    // The original turns only about Y and has equal X and Z scales, so no skew arises and its
    // world scale can be matched exactly by a copy under another parent.
    const Transform& t = copy->transform();
    const Transform& o = original->transform();
    if (p.pose) {
        EXPECT_EQ(t.position(), at);
        EXPECT_EQ(t.rotation(), facing);
        // A pose sets only position and rotation in world space. The scale is taken over as the
        // local (1, 3, 1), so the holder's factor of 2 is lost and a new parent's factor of 4
        // applies.
        EXPECT_EQ(t.localScale(), o.localScale());
    } else if (p.world) {
        EXPECT_EQ(t.position(), o.position());
        EXPECT_EQ(t.rotation(), o.rotation());
        // At the top level there is no parent to scale the copy, so its local scale must become
        // (2, 6, 2). Under Parent it must become (0.5, 1.5, 0.5) to cancel the factor of 4.
        EXPECT_EQ(t.lossyScale(), o.lossyScale());
    } else {
        EXPECT_EQ(t.localPosition(), o.localPosition());
        EXPECT_EQ(t.localRotation(), o.localRotation());
        EXPECT_EQ(t.localScale(), o.localScale());
    }
}

// The last argument turns each case name into part of the test name, so the names must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Placements, ClonePlacementTest,
                         ::testing::Values(PlacementCase{.name = "TopLevelKeepsTheWorldPlacement",
                                                         .parent = false,
                                                         .worldPositionStays = false,
                                                         .pose = false,
                                                         .world = true},
                                           PlacementCase{
                                               .name = "UnderAParentKeepsTheLocalPlacement",
                                               .parent = true,
                                               .worldPositionStays = false,
                                               .pose = false,
                                               .world = false},
                                           PlacementCase{.name = "UnderAParentWorldPositionStays",
                                                         .parent = true,
                                                         .worldPositionStays = true,
                                                         .pose = false,
                                                         .world = true},
                                           PlacementCase{.name = "AtAPoseAtTheTop",
                                                         .parent = false,
                                                         .worldPositionStays = false,
                                                         .pose = true,
                                                         .world = true},
                                           PlacementCase{.name = "AtAPoseUnderAParent",
                                                         .parent = true,
                                                         .worldPositionStays = false,
                                                         .pose = true,
                                                         .world = true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Copying a component copies the whole object it sits on, children included, and returns the
// matching component of the copy. Here that is Child with its Grandchild.
TEST_F(CloneTest, InstantiatingAComponentGivesTheCopysComponent) {
    BuildTree();
    Linker* b2 = GameObject::Instantiate(*b, root);
    ASSERT_NE(b2, nullptr);
    ASSERT_NE(b2, b);
    EXPECT_EQ(b2->m_label, "b");
    EXPECT_EQ(b2->gameObject().parent(), root);
    EXPECT_EQ(b2->gameObject().name(), "Child");
    EXPECT_EQ(b2->m_peer.Get(), a) << "a is outside the copied tree";
    EXPECT_EQ(b2->gameObject().transform().childCount(), 1);

    // Capturing starts only now because the copy above also leaves out a Loose, and its message
    // contains the same words. Started earlier, the check would pass without the refusal.
    Platform::LogCapture log;
    Loose* loose = child->GetComponent<Loose>();
    EXPECT_EQ(GameObject::Instantiate(*loose), nullptr);
    EXPECT_TRUE(log.Contains("not a registered type"));
}

// The copy's new parent is itself part of the tree being copied. The tree has to be taken as it
// was before the copy was attached, or the copying would run into its own result.
TEST_F(CloneTest, CopyPutUnderPartOfItsOriginalIsTheTreeAsItWas) {
    BuildTree();
    GameObject* copy = GameObject::Instantiate(*root, grandchild);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), grandchild);
    EXPECT_EQ(copy->transform().Find("Child/Grandchild")->childCount(), 0)
        << "the copy does not hold a copy of itself";
    EXPECT_EQ(root->transform().Find("Child/Grandchild/Root"), &copy->transform());
}

TEST_F(CloneTest, RefusedUnderAParentBeingDestroyed) {
    BuildTree();
    GameObject* parent = GameObject::Create("Parent");
    // Destroy takes effect at the end of the frame and no step follows, so the parent pointer can
    // still be read in the last check.
    GameObject::Destroy(parent);
    Platform::LogCapture log;
    EXPECT_EQ(GameObject::Instantiate(*root, parent), nullptr);
    EXPECT_TRUE(log.Contains("is being destroyed"));
    EXPECT_EQ(parent->transform().childCount(), 0);
}

TEST_F(CloneTest, PartsOnTheirWayOutAreLeftBehind) {
    BuildTree();
    // Child is only marked here and still exists while the copy is made, yet it and everything
    // below it are skipped.
    GameObject::Destroy(child);
    GameObject* copy = GameObject::Instantiate(*root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().childCount(), 0);
    EXPECT_EQ(LinkerOn(copy)->m_peer.Get(), b) << "b was not copied: the link is kept";
    host.Step();
    // The link still leads to the original b, so it turns false once the step has destroyed that
    // object.
    EXPECT_FALSE(LinkerOn(copy)->m_peer);
}

struct SelfDestroying : Component {
    static void RegisterType() {
        // The flag must be a registered field. Otherwise the copy would start with false and never
        // destroy itself.
        ComponentRegistry::Register<SelfDestroying>("Test.SelfDestroying")
            .Field("m_armed", &SelfDestroying::m_armed);
    }
    void OnCreate() override {
        if (m_armed) GameObject::DestroyImmediate(&gameObject());
    }
    bool m_armed = false;
};

TEST_F(CloneTest, CopyThatDestroysItselfInItsCallbacksGivesNull) {
    // Without this the component would be left out of the copy, which would then survive and be
    // returned.
    SelfDestroying::RegisterType();
    GameObject* original = GameObject::Create("Original");
    original->AddComponent<SelfDestroying>()->m_armed = true;  // its own OnCreate has run
    EXPECT_EQ(GameObject::Instantiate(*original), nullptr) << "the copy went in its OnCreate";
    EXPECT_TRUE(original->IsAlive());
    // Only the original is left as a root, so the destroyed copy is not still listed in the scene.
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1u);
}

}  // namespace
