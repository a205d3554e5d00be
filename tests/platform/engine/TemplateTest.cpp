#include "EngineTestSupport.h"
#include "TestProbe.h"

#include "platform/engine/SceneManager.h"
#include "platform/engine/Templates.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

using namespace Engine;
using EngineTest::Journal;
using EngineTest::Probe;
using ::testing::ElementsAre;

namespace {

class TemplateTest : public EngineTest::EngineFixture {};

// "Root/Child/Object".
std::string PathOf(const GameObject* g) {
    std::string path = g->name();
    for (const GameObject* p = g->parent(); p; p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

// "Name(Child,Child(Grandchild))".
std::string Shape(const GameObject& g) {
    std::string out = g.name();
    const Transform& t = g.transform();
    for (int i = 0; i < t.childCount(); ++i)
        out += (i == 0 ? "(" : ",") + Shape(t.GetChild(i)->gameObject());
    return t.childCount() > 0 ? out + ")" : out;
}

TEST_F(TemplateTest, BuildsTheTreeWithReferencesAndSkipsWhatItCannotRead) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->transform().SetPosition({10, 0, 0});
    Platform::LogCapture log;

    GameObject* panel = Templates::Instantiate("Prefabs/TestPanel", canvas);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parent(), canvas);
    EXPECT_EQ(panel->name(), "Panel");
    EXPECT_EQ(panel->transform().localPosition(), Vector3(0, 1, 0))
        << "the template's pose is local to the parent";
    EXPECT_EQ(panel->transform().position(), Vector3(10, 1, 0));

    // The reference was set before any creation callback ran; the hidden child waits.
    EXPECT_THAT(
        Journal::Lines(),
        ElementsAre("panel:OnCreate target=first button", "panel:OnEnable",
                    "disabled:OnCreate target=none", "first button:OnCreate target=none",
                    "first button:OnEnable", "button:OnCreate target=none", "button:OnEnable"));

    auto probes = panel->GetComponents<Probe>();
    ASSERT_EQ(probes.size(), 2u) << "the unknown type was skipped";
    Probe& main = *probes[0];
    EXPECT_EQ(main.m_label, "panel");
    EXPECT_EQ(main.m_count, 7) << "a bad value leaves the default";
    EXPECT_FLOAT_EQ(main.m_speed, 2.5f);
    EXPECT_EQ(main.m_popup.path, "Prefabs/Button");
    ASSERT_TRUE(main.m_target);
    EXPECT_EQ(&main.m_target->gameObject(), &panel->transform().Find("Button")->gameObject());
    EXPECT_FALSE(probes[1]->enabled());
    EXPECT_FALSE(probes[1]->m_target) << "a reference to a missing object stays null";

    // A child built from another template, with its overrides.
    Transform* second = panel->transform().Find("SecondButton");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->localPosition(), Vector3(0, 5, 0));
    EXPECT_EQ(second->localScale(), Vector3(2, 2, 2)) << "kept from the nested template";
    EXPECT_EQ(second->gameObject().GetComponent<Probe>()->m_label, "button");

    // Each problem is logged with the file and the object it is in.
    EXPECT_TRUE(log.Contains(
        "Prefabs/TestPanel: Panel components[1]: unknown component type 'Test.DoesNotExist'"));
    EXPECT_TRUE(
        log.Contains("Prefabs/TestPanel: Panel [Test.Probe].m_count: expected a whole number"));
    EXPECT_TRUE(log.Contains("Test.Probe has no field 'm_missing'"));
    EXPECT_TRUE(log.Contains("reference to 'Panel/Nowhere': no such object in this file"));

    Journal::Clear();
    panel->transform().Find("Hidden")->gameObject().SetActive(true);
    EXPECT_THAT(Journal::Lines(), ElementsAre("hidden:OnCreate target=none", "hidden:OnEnable"));
}

TEST_F(TemplateTest, TemplateRefInstantiatesAtAWorldPose) {
    GameObject* panel = Templates::Instantiate("Prefabs/TestPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->scene(), SceneManager::GetActiveScene());
    const TemplateRef& popup = panel->GetComponent<Probe>()->m_popup;
    GameObject* button = popup.Instantiate(panel);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parent(), panel);

    GameObject* placed = Templates::Instantiate("prefabs/BUTTON", Vector3(4, 5, 6),
                                                Quaternion::Euler(0, 90, 0), panel);
    ASSERT_NE(placed, nullptr) << "paths are matched without regard to letter case";
    EXPECT_EQ(placed->transform().position(), Vector3(4, 5, 6));
    EXPECT_EQ(placed->transform().rotation(), Quaternion::Euler(0, 90, 0));
}

TEST_F(TemplateTest, MissingOrInvalidTemplateGivesNull) {
    Platform::LogCapture log;
    EXPECT_EQ(Templates::Instantiate("Prefabs/Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("template 'Prefabs/Nothing' is not packaged"));
    EXPECT_EQ(Templates::Instantiate("Scenes/EngineMain"), nullptr)
        << "a list of objects is not a template";
    EXPECT_TRUE(log.Contains("is not one object"));
    EXPECT_FALSE(TemplateRef{}.Instantiate());
}

TEST_F(TemplateTest, ParentBeingDestroyedTakesNoTemplate) {
    GameObject* parent = GameObject::Create("P");
    GameObject::Destroy(parent);
    EXPECT_EQ(Templates::Instantiate("Prefabs/Button", parent), nullptr);
}

struct NestedLinkCase {
    const char* owner;  // path of the object the probe is on
    const char* label;  // which probe there
    std::vector<std::string> targets;
};

TEST_F(TemplateTest, TemplatesInsideAFileLinkFromTheirOwnRoot) {
    // Beside the nested buttons there is a top-level object with the template's
    // root name; the nested templates' links must not reach it.
    SceneManager::LoadScene("NestedLinks");
    host.Step();
    ASSERT_TRUE(SceneManager::IsLoaded("NestedLinks"));
    const NestedLinkCase cases[] = {
        {"Canvas/LinkedButton", "linked", {"Canvas/LinkedButton/Label", "Canvas/LinkedButton"}},
        // Renamed by the scene: the template still calls its root by its own name.
        {"Canvas/PlayButton", "linked", {"Canvas/PlayButton/Label", "Canvas/PlayButton"}},
        // Written in the scene file: the scene's names.
        {"Canvas/PlayButton", "outer", {"Canvas/PlayButton/Label", "LinkedButton/Label"}},
        // A template inside a template inside the scene.
        {"Canvas/Bar", "toolbar", {"Canvas/Bar/Ok/Label"}},
        {"Canvas/Bar/Ok", "linked", {"Canvas/Bar/Ok/Label", "Canvas/Bar/Ok"}},
    };
    for (const NestedLinkCase& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + " " + c.label);
        GameObject* owner = GameObject::Find(c.owner);
        ASSERT_NE(owner, nullptr);
        const Probe* probe = nullptr;
        for (const Probe* p : owner->GetComponents<Probe>()) {
            if (p->m_label == c.label) probe = p;
        }
        ASSERT_NE(probe, nullptr);
        std::vector<std::string> targets;
        for (const auto& ref : probe->m_objects)
            targets.push_back(ref ? PathOf(ref.Get()) : std::string("null"));
        EXPECT_EQ(targets, c.targets);
    }
}

struct LoopCase {
    const char* path;
    const char* shape;  // what gets built
    int refused;        // includes refused, each logged
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.path;
}

class TemplateLoopTest : public TemplateTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TemplateLoopTest, TemplateThatIncludesItselfIsBuiltWithoutThatInclude) {
    const LoopCase& c = GetParam();
    Platform::LogCapture log;
    GameObject* root = Templates::Instantiate(c.path);
    ASSERT_NE(root, nullptr);
    // A refused include is built as a plain object; other templates, even
    // repeated, are built.
    EXPECT_EQ(Shape(*root), c.shape);
    int refused = 0;
    for (const auto& line : log.Lines()) {
        if (line.message.find("includes itself; built without it") != std::string::npos) ++refused;
    }
    EXPECT_EQ(refused, c.refused);
}

INSTANTIATE_TEST_SUITE_P(Loops, TemplateLoopTest,
                         ::testing::Values(
                             // The second include spells the same file another way.
                             LoopCase{"Prefabs/SelfLoop",
                                      "Loop(GameObject,GameObject,Button,Button)", 2},
                             LoopCase{"Prefabs/LoopA", "A(B(GameObject,GameObject))", 2},
                             LoopCase{"Prefabs/LoopB", "B(A(GameObject),GameObject)", 2},
                             LoopCase{"Prefabs/Toolbar", "Toolbar(Ok(Label))", 0}));

}  // namespace
