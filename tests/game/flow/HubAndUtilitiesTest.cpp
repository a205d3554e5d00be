// The game's event hub (subscriber counting and order, a throwing subscriber), the plain
// singleton, the constant-case conversion, emptying a transform and the layer names.

#include "gameplay/GameplayTestSupport.h"

#include "game/GameTypes.h"
#include "game/flow/GameplayEvents.h"
#include "game/flow/Layers.h"
#include "game/police/Stage.h"
#include "game/tools/ProjectStarterData.h"
#include "game/tools/SimpleSingleton.h"
#include "game/tools/StringUtils.h"
#include "game/tools/TransformExtensions.h"
#include "gameplay/common/GameBinding.h"
#include "platform/engine/LayerMask.h"
#include "platform/engine/Transform.h"

#include <gmock/gmock.h>

#include <ostream>
#include <stdexcept>

namespace {

using ::testing::ElementsAre;
using ZBCore::Events::SubscriberId;

class HubTest : public ::testing::Test {
public:
    // Public because each TEST_F body is a derived class, and C++ doesn't let a derived class form
    // &HubTest::Heard from a protected member.
    void Heard() { ++heard; }

protected:
    void SetUp() override { GameplayEvents::Reset(); }
    // The hub's events are static and the subscriptions point at this fixture object, which is
    // destroyed after the test; without the reset a later raise would call into a dead object.
    void TearDown() override { GameplayEvents::Reset(); }
    int heard = 0;
};

TEST_F(HubTest, ADoubleSubscriptionRunsTwiceAndOneRemovalTakesOneAway) {
    GameplayEvents::LevelGeneratedEvent.Subscribe(this, &HubTest::Heard);
    GameplayEvents::LevelGeneratedEvent.Subscribe(this, &HubTest::Heard);
    GameplayEvents::SendLevelGeneratedEvent();
    EXPECT_EQ(heard, 2);

    // Removal takes one matching entry, not all of them: the count goes from 2 to 3 on the next
    // raise, where it would reach 4 with both entries left.
    EXPECT_TRUE(GameplayEvents::LevelGeneratedEvent.Unsubscribe(this, &HubTest::Heard));
    GameplayEvents::SendLevelGeneratedEvent();
    EXPECT_EQ(heard, 3);
}

TEST_F(HubTest, RemovingAStrangerChangesNothing) {
    GameplayEvents::GameStarted.Subscribe(this, &HubTest::Heard);
    // Only the address of this local serves as a key, one that was never subscribed; its null
    // value plays no part.
    HubTest* stranger = nullptr;
    EXPECT_FALSE(GameplayEvents::GameStarted.Unsubscribe(SubscriberId::Key(&stranger)));
    // The same object and method are subscribed, but to GameStarted; each event keeps its own
    // list.
    EXPECT_FALSE(GameplayEvents::LevelGeneratedEvent.Unsubscribe(this, &HubTest::Heard));

    GameplayEvents::SendGameStartedEvent();
    EXPECT_EQ(heard, 1);
}

TEST_F(HubTest, AThrowingSubscriberEndsTheRaiseAndReachesTheSender) {
    std::vector<std::string> order;
    GameplayEvents::DecisionInputEvent.Subscribe(
        SubscriberId::Key(this, 1),
        [&](Stage::StagePassStates s) { order.push_back("first " + std::to_string(s)); });
    // Sits between two recording subscribers, so the test can tell the ones before the throw from
    // the ones after it.
    GameplayEvents::DecisionInputEvent.Subscribe(
        SubscriberId::Key(this, 2),
        [](Stage::StagePassStates) { throw std::runtime_error("subscriber"); });
    GameplayEvents::DecisionInputEvent.Subscribe(
        SubscriberId::Key(this, 3), [&](Stage::StagePassStates) { order.push_back("third"); });

    EXPECT_THROW(GameplayEvents::SendDecisionInputEvent(Stage::TASER), std::runtime_error);
    // Subscribers run in the order they subscribed, and Stage::TASER prints as 3. The third is
    // never called, because the exception leaves the raise and reaches the caller of
    // SendDecisionInputEvent.
    EXPECT_THAT(order, ElementsAre("first 3"));
}

TEST_F(HubTest, TheToolkitHearsTheGamesStartAndLevelEvents) {
    // The binding is shared by the whole process, so it is cleared here to prove that
    // RegisterGameTypes() fills it, and again at the end so later tests don't inherit it.
    ZBGameplay::GameBinding::Reset();
    RegisterGameTypes();
    // Compares addresses: the toolkit must hold the game's own event objects, or a raise on the
    // hub would not reach it.
    EXPECT_EQ(ZBGameplay::GameBinding::Get().gameStarted, &GameplayEvents::GameStarted);
    EXPECT_EQ(ZBGameplay::GameBinding::Get().levelGenerated, &GameplayEvents::LevelGeneratedEvent);
    ZBGameplay::GameBinding::Reset();
}

struct ConstCase {
    const char* input;
    const char* expected;
};
void PrintTo(const ConstCase& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

class ConstCaseTest : public ::testing::TestWithParam<ConstCase> {};

TEST_P(ConstCaseTest, Converts) {
    EXPECT_EQ(StringUtils::ConvertToConstCase(GetParam().input), GetParam().expected);
}

// In these examples an underscore appears only where a lower-case letter meets an upper-case one
// after whitespace is dropped. "my URL value" becomes "myURLvalue", which breaks between y and U
// but not between L and v, giving "MY_URLVALUE". Runs of capitals stay whole, so "ABCValue" has no
// break.
INSTANTIATE_TEST_SUITE_P(Examples, ConstCaseTest,
                         ::testing::Values(ConstCase{"levelComplete", "LEVEL_COMPLETE"},
                                           ConstCase{"DataRecord", "DATA_RECORD"},
                                           ConstCase{"ABCValue", "ABCVALUE"},
                                           ConstCase{"my URL value", "MY_URLVALUE"},
                                           ConstCase{"", ""}, ConstCase{"ABTest", "ABTEST"},
                                           ConstCase{"aB", "A_B"}, ConstCase{"a\tb  c", "ABC"},
                                           ConstCase{"oneTwoThree", "ONE_TWO_THREE"}));

class Solo final : public SimpleSingleton<Solo> {};

class SceneUtilitiesTest : public GameplayTest::GameplayFixture {};

TEST_F(SceneUtilitiesTest, DestroyingANonInstanceLeavesTheInstance) {
    Solo* first = Engine::GameObject::Create("First")->AddComponent<Solo>();
    Solo* second = Engine::GameObject::Create("Second")->AddComponent<Solo>();
    // The first component keeps the slot; adding a second neither replaces it nor fails.
    ASSERT_EQ(Solo::Instance(), first);

    Engine::GameObject::Destroy(&second->gameObject());
    // Destroy takes effect as the frame runs, so a step is needed before the result can be
    // checked.
    frames.Step();
    EXPECT_EQ(Solo::Instance(), first);

    Engine::GameObject::Destroy(&first->gameObject());
    frames.Step();
    // Losing the instance empties the slot, and the next component added can then claim it.
    EXPECT_EQ(Solo::Instance(), nullptr);
    Solo* third = Engine::GameObject::Create("Third")->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), third);
}

TEST_F(SceneUtilitiesTest, DestroyAllChildrenEmptiesTheTransformOnly) {
    Engine::GameObject* parent = Engine::GameObject::Create("Parent");
    Engine::GameObject* first = Engine::GameObject::Create("A", parent);
    for (const char* name : {"B", "C"})
        Engine::GameObject::Create(name, parent);
    // The Ref tests false once its object is destroyed, so it can be checked after the step where
    // a raw pointer would dangle.
    const Engine::Ref<Engine::GameObject> kept(Engine::GameObject::Create("Grandchild", first));

    TransformExtensions::DestroyAllChildren(parent->transform());
    frames.Step();

    EXPECT_EQ(parent->transform().childCount(), 0);
    EXPECT_FALSE(kept) << "a child's own children go with it";
    TransformExtensions::DestroyAllChildren(parent->transform());  // nothing to do
}

TEST(LayerNamesTest, TheGamesLayersAreNamedInTheEnginesTable) {
    Engine::LayerMask::Reset();
    // An unregistered name answers -1, which shows that the names come from RegisterLayerNames()
    // and were not in the table before.
    EXPECT_EQ(Engine::LayerMask::NameToLayer(Layers::CAR), -1);
    Layers::RegisterLayerNames();

    EXPECT_EQ(Engine::LayerMask::NameToLayer(Layers::CAR), Layers::CAR_LAYER);
    EXPECT_EQ(Engine::LayerMask::NameToLayer(Layers::UI), 5);
    // The unknown "Nowhere" adds no bit; the mask holds just the two named layers.
    EXPECT_EQ(Engine::LayerMask::GetMask({Layers::CAR, Layers::TASER_TARGET, "Nowhere"}),
              (1u << Layers::CAR_LAYER) | (1u << Layers::TASER_TARGET_LAYER));
    EXPECT_FALSE(Engine::LayerMask::SetLayerName(Layers::CAR_LAYER + 1, Layers::CAR))
        << "a name belongs to one layer";
    EXPECT_FALSE(Engine::LayerMask::SetLayerName(0, "Mine")) << "built-in layers keep theirs";
    // The layer table is static, so the game's names are removed again for the tests that follow.
    Engine::LayerMask::Reset();
}

TEST(ToolRecordsTest, TheStarterRecordReadsItsNestedSettingsAndSurvivesBadText) {
    // Two values have the wrong type on purpose: the 3 among the definitions is dropped while "A"
    // and "B" keep their order, and the numeric link leaves its field empty. Neither spoils the
    // rest of the record.
    const auto record = ProjectStarterData().CreateFromJSON(R"({
        "prototypeSettings": {"projectSettings": {"companyName": "Co", "bundleID": "com.co.game"},
                              "buildSettings": {"unwantedDefinitions": ["A", 3, "B"]}},
        "editorToolSettings": {"editorToolTips": {"toolTips": ["tip"]},
                               "facebookWindowSettings": {"link": 7}}})");
    const auto* data = dynamic_cast<const ProjectStarterData*>(record.get());
    // Fatal on null, because the checks below dereference the pointer.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->prototypeSettings.projectSettings.bundleID, "com.co.game");
    EXPECT_THAT(data->prototypeSettings.buildSettings.unwantedDefinitions, ElementsAre("A", "B"));
    EXPECT_THAT(data->editorToolSettings.editorToolTips.toolTips, ElementsAre("tip"));
    EXPECT_EQ(data->editorToolSettings.facebookWindowSettings.link, "");

    // Text that can't be parsed still gives a record of the right type, neither a null nor an
    // exception.
    const auto damaged = ProjectStarterData().CreateFromJSON("{not json");
    ASSERT_NE(dynamic_cast<const ProjectStarterData*>(damaged.get()), nullptr);
}

}  // namespace
