/*
 * Checks how template files become live objects: building trees with their links, nesting
 * templates in templates and scenes, refusing include loops, applying overrides, and keeping
 * inactive models to copy from. The tests build from packaged files and then look at the object
 * tree, at the callbacks that Probe components write to the shared Journal, and at the captured
 * log. PathOf, Shape and the probe helpers turn objects and links into strings, so that expected
 * trees can be written as text. A LogCapture has to exist before the call whose messages are
 * checked.
 */
#include "EngineTestSupport.h"
#include "TestProbe.h"

#include "platform/engine/Application.h"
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
    // Built from the object upwards: "Label", then "LinkedButton/Label", then
    // "Canvas/LinkedButton/Label".
    std::string path = g->name();
    for (const GameObject* p = g->parent(); p; p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

// "Name(Child,Child(Grandchild))".
std::string Shape(const GameObject& g) {
    std::string out = g.name();
    const Transform& t = g.transform();
    // The opening bracket comes with the first child, and the closing one only if there were
    // children, so a leaf is its bare name: A with one child B gives "A(B)".
    for (int i = 0; i < t.childCount(); ++i)
        out += (i == 0 ? "(" : ",") + Shape(t.GetChild(i)->gameObject());
    return t.childCount() > 0 ? out + ")" : out;
}

TEST_F(TemplateTest, BuildsTheTreeWithReferencesAndSkipsWhatItCannotRead) {
    GameObject* canvas = GameObject::Create("Canvas");
    // Off the origin, so that local and world positions cannot be mistaken for each other: (0, 1,
    // 0) under this parent is (10, 1, 0) in the world.
    canvas->transform().SetPosition({10, 0, 0});
    Platform::LogCapture log;

    GameObject* panel = Templates::Instantiate("Prefabs/TestPanel", canvas);
    // ASSERT leaves the test at once, which keeps the lines below from dereferencing null.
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
    // The unknown type takes up an index in the file, components[1] in the log below, but none in
    // the built list.
    ASSERT_EQ(probes.size(), 2u) << "the unknown type was skipped";
    Probe& main = *probes[0];
    EXPECT_EQ(main.m_label, "panel");
    // The file's value was refused and logged, so this 7 is the initialiser in Probe.
    EXPECT_EQ(main.m_count, 7) << "a bad value leaves the default";
    EXPECT_FLOAT_EQ(main.m_speed, 2.5f);
    EXPECT_EQ(main.m_popup.path, "Prefabs/Button");
    ASSERT_TRUE(main.m_target);
    EXPECT_EQ(&main.m_target->gameObject(), &panel->transform().Find("Button")->gameObject());
    // This is the "disabled" probe of the list above: it got its OnCreate there, but no OnEnable.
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
    // Find reaches the inactive child too. Its component is created by the activation, so OnCreate
    // runs only now, followed by OnEnable.
    panel->transform().Find("Hidden")->gameObject().SetActive(true);
    EXPECT_THAT(Journal::Lines(), ElementsAre("hidden:OnCreate target=none", "hidden:OnEnable"));
}

TEST_F(TemplateTest, TemplateRefInstantiatesAtAWorldPose) {
    GameObject* panel = Templates::Instantiate("Prefabs/TestPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->scene(), SceneManager::GetActiveScene());
    // The panel's file filled this with the path "Prefabs/Button"; the button itself is built by
    // the Instantiate call on it.
    const TemplateRef& popup = panel->GetComponent<Probe>()->m_popup;
    GameObject* button = popup.Instantiate(panel);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parent(), panel);

    // The pose is a world pose although a parent is given: the panel's own offset of (0, 1, 0)
    // must not be added on top.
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
    // This file is packaged but holds a list at its top level, so it fails with a different
    // message from a missing one.
    EXPECT_EQ(Templates::Instantiate("Scenes/EngineMain"), nullptr)
        << "a list of objects is not a template";
    EXPECT_TRUE(log.Contains("is not one object"));
    EXPECT_FALSE(TemplateRef{}.Instantiate());
}

TEST_F(TemplateTest, ParentBeingDestroyedTakesNoTemplate) {
    GameObject* parent = GameObject::Create("P");
    // Destroy only marks the parent, and the removal waits for a frame. None is run here, so the
    // template is asked for while the parent is on its way out.
    GameObject::Destroy(parent);
    EXPECT_EQ(Templates::Instantiate("Prefabs/Button", parent), nullptr);
}

// One probe and the paths its m_objects links must have, in order. An object can hold several
// probes, so the label picks one of them.
struct NestedLinkCase {
    const char* owner;  // path of the object the probe is on
    const char* label;  // which probe there
    std::vector<std::string> targets;
};

TEST_F(TemplateTest, TemplatesInsideAFileLinkFromTheirOwnRoot) {
    // Beside the nested buttons there is a top-level object with the template's
    // root name; the nested templates' links must not reach it.
    SceneManager::LoadScene("NestedLinks");
    // The load takes place in a frame, so nothing of the scene can be found before this step.
    host.Step();
    ASSERT_TRUE(SceneManager::IsLoaded("NestedLinks"));
    // The "outer" row shows the difference: its second path is written in the scene, so it reaches
    // the top-level LinkedButton, while the "linked" probe on the same object stays inside
    // Canvas/PlayButton.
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
        // There is no early exit: if two probes shared the label, the last one would be taken.
        for (const Probe* p : owner->GetComponents<Probe>()) {
            if (p->m_label == c.label) probe = p;
        }
        ASSERT_NE(probe, nullptr);
        std::vector<std::string> targets;
        // An empty link keeps its place as "null", so the lists are compared position by position.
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

// WithParamInterface rather than TestWithParam: the fixture already derives from testing::Test,
// and TestWithParam would bring in that base a second time.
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
    // The refusals are counted by the wording of the message, so a change to that text has to be
    // made here too.
    for (const auto& line : log.Lines()) {
        if (line.message.find("includes itself; built without it") != std::string::npos) ++refused;
    }
    EXPECT_EQ(refused, c.refused);
}

// LoopA traced: A includes B, and B includes both A and B. Both are still being built at that
// point, so both includes become a plain GameObject: two refused. Starting from LoopB, A may still
// be built inside B, and the refusals are B inside A and B directly inside B.
INSTANTIATE_TEST_SUITE_P(Loops, TemplateLoopTest,
                         ::testing::Values(
                             // The second include spells the same file another way.
                             LoopCase{"Prefabs/SelfLoop",
                                      "Loop(GameObject,GameObject,Button,Button)", 2},
                             LoopCase{"Prefabs/LoopA", "A(B(GameObject,GameObject))", 2},
                             LoopCase{"Prefabs/LoopB", "B(A(GameObject),GameObject)", 2},
                             LoopCase{"Prefabs/Toolbar", "Toolbar(Ok(Label))", 0}));

}  // namespace

namespace {

// Probes of an object by label, in the order they were added.
const Probe* ProbeLabelled(const GameObject& g, const std::string& label) {
    // Gives the first match, or null when no probe carries the label.
    for (const Probe* p : g.GetComponents<Probe>()) {
        if (p->m_label == label) return p;
    }
    return nullptr;
}

std::vector<std::string> PathsOf(const std::vector<Ref<GameObject>>& links) {
    std::vector<std::string> out;
    for (const auto& ref : links)
        out.push_back(ref ? PathOf(ref.Get()) : std::string("null"));
    return out;
}

TEST_F(TemplateTest, ModelIsBuiltOnceAndNeverActivated) {
    // The typed form gives the component on the model's root; the untyped one, used below, gives
    // the root object itself.
    Probe* model = Templates::Model<Probe>("Prefabs/ModelScreen");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->m_label, "screen");
    ASSERT_TRUE(model->m_target) << "its links are set";
    EXPECT_EQ(model->m_target->m_label, "title");
    EXPECT_TRUE(Journal::Lines().empty()) << "no callback ran on it";
    GameObject& root = model->gameObject();
    EXPECT_FALSE(root.activeSelf());
    EXPECT_FALSE(root.scene().IsValid());
    EXPECT_EQ(Templates::Model("prefabs/MODELSCREEN"), &root) << "one model per file";

    // Nothing that walks the scenes finds it.
    EXPECT_EQ(GameObject::Find("Screen"), nullptr);
    EXPECT_TRUE(GameObject::FindObjectsOfType<Probe>(true).empty());
    EXPECT_EQ(GameObject::FindObjectOfType<Probe>(true), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0u);
    // Neither running frames nor a pause message may reach the model's components.
    host.RunFrames(2);
    Application::SendPause(true);
    EXPECT_TRUE(Journal::Lines().empty());
}

TEST_F(TemplateTest, CopyOfAModelTakesTheActiveFlagItsFileGives) {
    GameObject* canvas = GameObject::Create("Canvas");
    // The screen's file says inactive: its copy waits to be switched on.
    GameObject* screen = GameObject::Instantiate(*Templates::Model("Prefabs/ModelScreen"), canvas);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->parent(), canvas);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_TRUE(Journal::Lines().empty());
    screen->SetActive(true);
    EXPECT_THAT(Journal::Lines(), ElementsAre("screen:OnCreate target=title", "screen:OnEnable",
                                              "title:OnCreate target=none", "title:OnEnable"));
    // Addresses are compared, since the model has a title with the same label, and a link left
    // pointing at it would look right by name.
    EXPECT_EQ(&screen->GetComponent<Probe>()->m_target->gameObject(),
              &screen->transform().Find("Title")->gameObject())
        << "the copy links to its own child";

    // The button's file says nothing: active, so its callbacks run at once.
    Journal::Clear();
    // Passing a component copies its whole object and gives back the matching component of the
    // copy.
    Probe* button = GameObject::Instantiate(*Templates::Model<Probe>("Prefabs/Button"), canvas);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->gameObject().activeInHierarchy());
    EXPECT_EQ(button->gameObject().transform().localScale(), Vector3(2, 2, 2));
    EXPECT_THAT(Journal::Lines(), ElementsAre("button:OnCreate target=none", "button:OnEnable"));
    EXPECT_FALSE(Templates::Model("Prefabs/Button")->activeSelf()) << "the model stays held";
}

TEST_F(TemplateTest, ModelThatCannotBeHadIsNullAndLogged) {
    // Local to this test and never registered, so no file can hold it: the template is found, but
    // the lookup of the component fails.
    struct Absent : Component {};
    Platform::LogCapture log;
    EXPECT_EQ(Templates::Model("Prefabs/Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("template 'Prefabs/Nothing' is not packaged"));
    EXPECT_EQ(Templates::Model<Absent>("Prefabs/Button"), nullptr);
    EXPECT_TRUE(log.Contains("template 'Prefabs/Button' has no"));
    EXPECT_EQ(Templates::Model("Scenes/EngineMain"), nullptr);
}

TEST_F(TemplateTest, ModelDestroyedOrResetIsBuiltAgain) {
    // A Ref can still be asked after its object is gone, which the check on "second" after the
    // reset relies on.
    const Ref<GameObject> first(Templates::Model("Prefabs/Button"));
    ASSERT_TRUE(first);
    GameObject::DestroyImmediate(first);
    // The model handed out now has to be a live one, not the one just destroyed.
    const Ref<GameObject> second(Templates::Model("Prefabs/Button"));
    ASSERT_TRUE(second);
    // The reset takes the held models with it, so the Ref turns false and the next request has to
    // build from the file again.
    HeadlessHost::Reset();
    EXPECT_FALSE(second);
    EXPECT_NE(Templates::Model("Prefabs/Button"), nullptr);
}

TEST_F(TemplateTest, OverridesChangeTheTemplatesObjectsAndComponents) {
    Platform::LogCapture log;
    SceneManager::LoadScene("Overrides");
    host.Step();
    ASSERT_TRUE(SceneManager::IsLoaded("Overrides"));
    GameObject* ace = GameObject::Find("Table/Ace");
    ASSERT_NE(ace, nullptr);

    // The root's component: fields replaced, with links written in the scene;
    // the link the scene left alone keeps the template's.
    const Probe* card = ProbeLabelled(*ace, "ace");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(ace->GetComponents<Probe>().size(), 1u) << "overridden, not added";
    EXPECT_EQ(PathsOf(card->m_objects),
              (std::vector<std::string>{"Table/Ace/Icon", "Table/Spare", "null"}));
    ASSERT_TRUE(card->m_target);
    EXPECT_EQ(card->m_target->m_label, "title");

    // A child's second component, by index.
    GameObject& title = ace->transform().Find("Title")->gameObject();
    // Two probes sit on the title. The override names the second one, so the first keeps its count
    // of 1.
    const Probe* second = ProbeLabelled(title, "second title");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->enabled());
    EXPECT_EQ(second->m_count, 5);
    EXPECT_EQ(ProbeLabelled(title, "title")->m_count, 1);

    // Object keys, and the same field overridden twice: the last one stands whole.
    GameObject& icon = ace->transform().Find("Icon")->gameObject();
    EXPECT_FALSE(icon.activeSelf());
    EXPECT_EQ(icon.transform().localPosition(), Vector3(1, 2, 3));
    // An override replaces a list as a whole: nothing of the earlier override of this field may be
    // left in it, and the later one is not appended.
    EXPECT_EQ(PathsOf(icon.GetComponent<Probe>()->m_objects),
              (std::vector<std::string>{"Table/Spare", "Table/Ace", "Table"}));

    // Overrides nest: the template's own first, then the scene's.
    const Probe* deckTitle = ProbeLabelled(*GameObject::Find("Table/Pile/Top/Title"), "deck title");
    ASSERT_NE(deckTitle, nullptr);
    EXPECT_EQ(deckTitle->m_count, 9);

    // Callbacks saw the overridden values; the inactive icon waits.
    EXPECT_THAT(Journal::Matching("ace:"),
                ElementsAre("ace:OnCreate target=title", "ace:OnEnable"));
    // Both icons would journal under the same label, so the number of lines tells them apart: the
    // one under Ace is inactive and adds none.
    EXPECT_EQ(Journal::Matching("icon:OnCreate").size(), 1u) << "the pile's icon only";

    // What could not be applied is logged and skipped.
    EXPECT_TRUE(log.Contains(
        "Scenes/Overrides: Table/Ace overrides[5]: no object 'Nowhere' in the template"));
    EXPECT_TRUE(log.Contains("no Test.Probe [3] on 'Table/Ace/Icon' to override"));
    EXPECT_TRUE(
        log.Contains("Table/Ace/Icon [Test.Probe].m_missing: Test.Probe has no field 'm_missing'"));
    EXPECT_TRUE(log.Contains("\"fields\" and \"enabled\" need a \"component\""));
}

}  // namespace
