/*
 * Checks the transform arithmetic of nested objects, the rules for changing parents, and the
 * searches over the tree. Expected positions are worked out from right-angle turns and simple
 * scales, then compared through ExpectNear. Other tests watch what a change does to components,
 * through the Journal or a listener's list. Active flags and creation order affect the search
 * results, so the setup order there is part of the test.
 */
#include "EngineTestSupport.h"

#include "platform/engine/Collider.h"
#include "platform/engine/Contacts.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

#include <gmock/gmock.h>

using namespace Engine;
using EngineTest::Journal;
using EngineTest::Recorder;
using ::testing::ElementsAre;

namespace {

// Compares each axis to within 0.0001, because chained float rotations and scales do not come out
// exact. A miss prints both whole vectors and lets the test go on.
void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << a << " vs " << b;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << a << " vs " << b;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << a << " vs " << b;
}

class HierarchyTest : public EngineTest::EngineFixture {};

TEST_F(HierarchyTest, WorldValuesComposeFromTheParents) {
    GameObject* parent = GameObject::Create("P");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("C", parent);
    child->transform().SetLocalPosition({0, 0, 1});
    child->transform().SetLocalEulerAngles({0, 90, 0});

    Transform& t = child->transform();
    // The parent's scale makes the child's (0, 0, 1) into (0, 0, 2), its turn of 90 degrees about
    // y makes that (2, 0, 0), and its position adds 10 to x.
    ExpectNear(t.position(), {12, 0, 0});
    // Two turns of 90 degrees about y add up to 180, which is why forward becomes back and right
    // becomes left below.
    EXPECT_EQ(t.rotation(), Quaternion::Euler(0, 180, 0));
    ExpectNear(t.eulerAngles(), {0, 180, 0});
    ExpectNear(t.forward(), Vector3::back());
    ExpectNear(t.right(), Vector3::left());
    ExpectNear(t.lossyScale(), {2, 2, 2});
    // The point is doubled to (0, 0, 2), turned by 180 degrees to (0, 0, -2) and added to the
    // child's position (12, 0, 0).
    ExpectNear(t.TransformPoint({0, 0, 1}), {12, 0, -2});
    ExpectNear(t.InverseTransformPoint({12, 0, -2}), {0, 0, 1});
    ExpectNear(t.localToWorldMatrix().MultiplyPoint3x4({0, 0, 1}), {12, 0, -2});
    ExpectNear(t.worldToLocalMatrix().MultiplyPoint3x4({12, 0, -2}), {0, 0, 1});
    // A direction is only turned and keeps its length of 1, while the vector on the next line is
    // also scaled to 2. Neither takes in the position.
    ExpectNear(t.TransformDirection(Vector3::forward()), Vector3::back());
    ExpectNear(t.TransformVector(Vector3::forward()), {0, 0, -2});
    ExpectNear(t.InverseTransformVector({0, 0, -2}), Vector3::forward());

    t.SetPosition({10, 5, 0});
    // The world offset from the parent is (0, 5, 0). A turn about y leaves it as it is, and the
    // scale of 2 halves it to 2.5.
    ExpectNear(t.localPosition(), {0, 2.5f, 0});
    t.SetRotation(Quaternion::identity());
    // Cancelling the parent's 90 degrees takes a local turn of -90, which is reported as 270.
    ExpectNear(t.localEulerAngles(), {0, 270, 0});
    t.Translate({0, 0, 1});  // along its own forward
    // The move is one world unit even under a parent scaled by 2, so z goes from 0 to 1.
    ExpectNear(t.position(), {10, 5, 1});
    t.Translate({1, 0, 0}, Space::World);
    ExpectNear(t.position(), {11, 5, 1});
    t.LookAt(Vector3(11, 5, 10));
    ExpectNear(t.forward(), Vector3::forward());
}

TEST_F(HierarchyTest, DeepHierarchiesRoundTrip) {
    GameObject* parent = nullptr;
    for (int i = 0; i < 100; ++i) {
        GameObject* g = GameObject::Create("L" + std::to_string(i), parent);
        g->transform().SetLocalPosition({1, 0, 0});
        // A hundred turns of 3.6 degrees make one full circle, which gives rounding errors a
        // hundred levels to build up in.
        g->transform().SetLocalEulerAngles({0, 3.6f, 0});
        parent = g;
    }
    Transform& leaf = parent->transform();
    const Vector3 p(0.5f, 2, -1);
    ExpectNear(leaf.InverseTransformPoint(leaf.TransformPoint(p)), p);
    // Setting a world position has to work back through the leaf's 99 ancestors.
    leaf.SetPosition({3, 4, 5});
    ExpectNear(leaf.position(), {3, 4, 5});
}

TEST_F(HierarchyTest, SetParentKeepsWorldPoseOrLocalValues) {
    GameObject* parent = GameObject::Create("P");
    parent->transform().SetPosition({0, 10, 0});
    parent->transform().SetLocalScale({2, 1, 1});
    GameObject* a = GameObject::Create("A");
    a->transform().SetPosition({4, 0, 0});
    GameObject* b = GameObject::Create("B");
    b->transform().SetPosition({4, 0, 0});

    a->SetParent(parent, true);
    ExpectNear(a->transform().position(), {4, 0, 0});
    // The world position stays (4, 0, 0), so local x is 4 / 2 = 2 and local y is 0 - 10 = -10. The
    // local x scale becomes 1 / 2 for the same reason.
    ExpectNear(a->transform().localPosition(), {2, -10, 0});
    ExpectNear(a->transform().localScale(), {0.5f, 1, 1});
    b->SetParent(parent, false);
    ExpectNear(b->transform().localPosition(), {4, 0, 0});
    // The local (4, 0, 0) was kept, so the object moves in the world: x is 4 * 2 = 8 and y is the
    // parent's 10.
    ExpectNear(b->transform().position(), {8, 10, 0});

    EXPECT_EQ(parent->transform().childCount(), 2);
    EXPECT_EQ(a->transform().GetSiblingIndex(), 0);
    b->transform().SetAsFirstSibling();
    EXPECT_EQ(parent->transform().GetChild(0), &b->transform());
    // Without the second argument the world pose is kept, as the position check below shows.
    a->SetParent(nullptr);
    EXPECT_EQ(parent->transform().childCount(), 1);
    ExpectNear(a->transform().position(), {4, 0, 0});
}

TEST_F(HierarchyTest, CyclesAreRefused) {
    Platform::LogCapture log;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", a);
    GameObject* c = GameObject::Create("C", b);
    // The first call would put A below its own grandchild and the second below itself. Either
    // would make a loop that a walk up the parents never leaves.
    a->SetParent(c);
    a->SetParent(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(c->parent(), b);
    EXPECT_TRUE(log.Contains("that is itself or below it"));
}

TEST_F(HierarchyTest, ReparentingUnderAnInactiveParentDisables) {
    GameObject* off = GameObject::Create("Off");
    off->SetActive(false);
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    // Drops the lines from adding the component, so only those caused by the two moves remain.
    Journal::Clear();
    go->SetParent(off);
    EXPECT_FALSE(go->activeInHierarchy());
    // The object's own active flag was not touched, so leaving the inactive parent is enough to
    // enable it again.
    go->SetParent(nullptr);
    EXPECT_THAT(Journal::Lines(), ElementsAre("A:OnDisable", "A:OnEnable"));
}

TEST_F(HierarchyTest, FindsObjectsAndComponents) {
    // Types local to this test, so the searches for them can match only the components added here.
    struct Marker : Component {};
    struct Other : Component {};
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid", root);
    GameObject* leaf = GameObject::Create("Leaf", mid);
    GameObject* hidden = GameObject::Create("Hidden", root);
    hidden->SetActive(false);
    Marker* onRoot = root->AddComponent<Marker>();
    Marker* onHidden = hidden->AddComponent<Marker>();
    Other* onLeaf = leaf->AddComponent<Other>();
    leaf->SetTag("Player");

    // A bare name is found at any depth, here two levels down. This differs from Transform::Find,
    // where it names a direct child.
    EXPECT_EQ(GameObject::Find("Leaf"), leaf);
    EXPECT_EQ(GameObject::Find("Root/Mid/Leaf"), leaf);
    EXPECT_EQ(GameObject::Find("/Root/Mid"), mid);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr) << "inactive objects are not found";
    EXPECT_EQ(GameObject::Find("Root/Nope"), nullptr);
    EXPECT_EQ(root->transform().Find("Mid/Leaf"), &leaf->transform());
    EXPECT_EQ(root->transform().Find("Leaf"), nullptr) << "a bare name is a direct child";
    EXPECT_EQ(GameObject::FindWithTag("Player"), leaf);

    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), onRoot);
    EXPECT_EQ(onLeaf->GetComponentInParent<Other>(), onLeaf) << "itself first";
    EXPECT_EQ(root->GetComponentInChildren<Other>(), onLeaf);
    // Mid and Leaf carry no Marker and Hidden is inactive, so Root's own is the one found. Passing
    // true adds the one on Hidden.
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(hidden->GetComponentInParent<Marker>(), onRoot)
        << "its own inactive object is skipped";
    EXPECT_EQ(hidden->GetComponentInParent<Marker>(true), onHidden);

    EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), onRoot);
    EXPECT_EQ(GameObject::FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(GameObject::FindObjectsOfType<Marker>(true).size(), 2u);
    EXPECT_EQ(GameObject::FindObjectOfType<Component>(), onRoot)
        << "base types match, in creation order";
    // Only the component goes. The one Marker left is on the inactive object, so it takes the true
    // argument to find it.
    GameObject::DestroyImmediate(onRoot);
    EXPECT_EQ(GameObject::FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(GameObject::FindObjectOfType<Marker>(true), onHidden);
}

TEST_F(HierarchyTest, LayerOutsideRangeIsRefused) {
    GameObject* go = GameObject::Create("A");
    // A refused call leaves the layer as it was, so 31 survives both 32 and -1.
    go->SetLayer(31);
    go->SetLayer(32);
    go->SetLayer(-1);
    EXPECT_EQ(go->layer(), 31);
}

TEST_F(HierarchyTest, ContactsReachEnabledComponentsOnly) {
    struct Listener : Component {
        // Must be set before a contact arrives, as neither handler checks it for null.
        std::vector<std::string>* seen = nullptr;
        void OnTriggerEnter(Collider& other) override { seen->push_back("enter " + other.name()); }
        void OnCollisionExit(const Collision& c) override {
            seen->push_back("exit " + c.gameObject->name());
        }
    };
    std::vector<std::string> seen;
    GameObject* target = GameObject::Create("Target");
    target->AddComponent<Listener>()->seen = &seen;
    Listener* off = target->AddComponent<Listener>();
    off->seen = &seen;
    // Both listeners write to the same list, so a notice to this disabled one would show up as a
    // repeated line.
    off->SetEnabled(false);
    Collider* other = GameObject::Create("Other")->AddComponent<Collider>();
    Contacts::TriggerEnter(*target, *other);
    // The empty braces leave the remaining members at their empty values; the listener reads just
    // the game object.
    Contacts::CollisionExit(*target, Collision{other, &other->gameObject(), {}, {}, {}});
    EXPECT_THAT(seen, ElementsAre("enter Other", "exit Other"));
}

}  // namespace
