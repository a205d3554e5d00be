// The police scene's cop and suspect from their packaged templates: the
// suspect's walk and its freeze, and the cop's tase, ticket and level end in
// real time, once.

#include "game/police/TaserTestSupport.h"

#include "core/Haptics/HapticsManager.h"
#include "game/flow/GameManager.h"
#include "game/police/Cop.h"
#include "game/police/Suspect.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

using Engine::Vector3;
using ZBHaptics::HapticsManager;

class CopSuspectFixture : public TaserTest::PoliceFixture {
protected:
    void TearDown() override {
        Engine::Time::SetTimeScale(1.0f);
        PoliceFixture::TearDown();
    }

    Suspect& MakeSuspect(const Vector3& position, float yaw) {
        Engine::GameObject* object = Engine::Templates::Instantiate(
            "Prefabs/Police/Suspect", position, Engine::Quaternion::Euler({0, yaw, 0}));
        EXPECT_NE(object, nullptr);
        return *object->GetComponent<Suspect>();
    }

    static bool Playing(const Engine::Component& character, const char* state) {
        const auto* animator = character.GetComponent<Engine::Animator>();
        return animator && animator->GetCurrentAnimatorStateInfo(0).IsName(state);
    }

    // The game's manager, set up as the opening scene places it.
    void StartManager() {
        Engine::GameObject* canvas =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("GameCanvas");
        canvas->transformAs<Engine::UI::RectTransform>()->Stretch();
        canvas->AddComponent<Engine::UI::Canvas>();
        LevelManager::Instance()->SetPackagedLevels({GameFlowTest::Level("level_1")});
        GameplayTest::Build<GameManager>(
            "GameManager", R"({"m_canvas": {"ref": "GameCanvas", "component": "UI.Canvas"}})",
            {canvas});
        Settle();
    }
};

// --- the suspect ---

struct WalkCase {
    const char* name;
    double dt;
};
void PrintTo(const WalkCase& c, std::ostream* os) {
    *os << c.name;
}

class SuspectWalkTest : public CopSuspectFixture, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(SuspectWalkTest, CoversJustUnderSixAndAHalfUnitsInFiveSecondsAndStops) {
    const WalkCase& c = GetParam();
    host.SetDeltaTime(c.dt);
    const Vector3 start{2, 0, 3};
    Suspect& suspect = MakeSuspect(start, 90);  // facing +x
    host.Step();
    EXPECT_TRUE(Playing(suspect, Suspect::ANIM_WALK));

    const int frames = static_cast<int>(std::ceil(6.0 / c.dt));
    for (int i = 0; i < frames; ++i)
        host.Step();
    const Vector3 walked = suspect.transform().position() - start;
    EXPECT_NEAR(walked.z, 0.0f, 1e-4f);
    EXPECT_NEAR(walked.y, 0.0f, 1e-4f);
    EXPECT_LT(walked.x, Suspect::WALK_DISTANCE) << "the end point is never snapped to";
    // The last step set lies within one frame of the end.
    EXPECT_GT(walked.x, Suspect::WALK_DISTANCE * (1.0 - c.dt / Suspect::WALK_DURATION) - 1e-3);

    const Vector3 stopped = suspect.transform().position();
    for (int i = 0; i < 20; ++i)
        host.Step();
    EXPECT_EQ(suspect.transform().position(), stopped);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, SuspectWalkTest,
                         ::testing::Values(WalkCase{"Fifty", 0.02}, WalkCase{"Sixty", 1.0 / 60.0},
                                           WalkCase{"Ten", 0.1}));

TEST_F(CopSuspectFixture, ATaseFreezesTheSuspectWhereItStands) {
    Suspect& suspect = MakeSuspect({0, 0, 0}, 0);
    Frames(100);  // 2 s: 2.6 units along +z
    suspect.Tase();
    const Vector3 frozen = suspect.transform().position();
    EXPECT_NEAR(frozen.z, 2.6f, 0.03f);
    Frames(200);
    EXPECT_EQ(suspect.transform().position(), frozen);
    EXPECT_TRUE(Playing(suspect, Suspect::ANIM_ELECTROCUTED));
}

// A live copy of the suspect (taser mode's ObjectStateCopy) made some way into the walk, after
// it, or after a tase: it ends where the original's walk would have, never 6.5 units further
// on a walk of its own.
struct CopyCase {
    const char* name;
    int framesBeforeCopy;  // of 0.02 s
    bool tasedFirst;
};
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class SuspectCopyTest : public CopSuspectFixture, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(SuspectCopyTest, ACopyGoesOnWithTheWalkTheOriginalWasOn) {
    const CopyCase& c = GetParam();
    Suspect& original = MakeSuspect({0, 0, 0}, 0);  // walking along +z
    Frames(c.framesBeforeCopy);
    if (c.tasedFirst) original.Tase();
    const Vector3 copiedAt = original.transform().position();
    Engine::GameObject* copy = Engine::GameObject::Instantiate(original.gameObject());
    ASSERT_NE(copy, nullptr);
    original.gameObject().SetActive(false);
    Frames(400);  // 8 s: any walk is over

    const float end = c.tasedFirst ? copiedAt.z : Suspect::WALK_DISTANCE;
    EXPECT_NEAR(copy->transform().position().z, end, 0.15f);
    EXPECT_NEAR(copy->transform().position().x, 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Moments, SuspectCopyTest,
                         ::testing::Values(CopyCase{"MidWalk", 100, false},
                                           CopyCase{"WalkOver", 300, false},
                                           CopyCase{"Tased", 100, true}));

// --- the cop ---

TEST_F(CopSuspectFixture, TheCopTasesOnItsAnimationEventAndEndsTheLevelThreeRealSecondsLater) {
    StartManager();
    Suspect& suspect = MakeSuspect({0, 0, 6}, 180);
    Engine::GameObject* object = Engine::Templates::Instantiate("Prefabs/Police/Cop");
    ASSERT_NE(object, nullptr);
    Cop& cop = *object->GetComponent<Cop>();
    cop.SetSuspect(&suspect);
    // Half speed: the ticket waits in real time all the same.
    Engine::Time::SetTimeScale(0.5f);
    const long lightBefore = Pulses(HapticsManager::LIGHT);
    journal.clear();

    GameplayEvents::SendTaserFiredEvent();
    host.Step();
    EXPECT_TRUE(Playing(cop, Cop::ANIM_WIELD_TASER));
    int untilTase = 0;
    while (!cop.ticketStarted() && untilTase < 200) {
        host.Step();
        ++untilTase;
    }
    ASSERT_TRUE(cop.ticketStarted()) << "the WieldTaser animation's event calls TaserFired";
    // More shots and more events meanwhile start no second ticket.
    GameplayEvents::SendTaserFiredEvent();
    cop.TaserFired();

    Frames(1);
    EXPECT_TRUE(Playing(suspect, Suspect::ANIM_ELECTROCUTED));
    Frames(47);  // 0.96 s of real time
    EXPECT_FALSE(Playing(cop, Cop::ANIM_TICKET));
    Frames(5);
    EXPECT_TRUE(Playing(cop, Cop::ANIM_TICKET)) << "the ticket after 1 s of real time";
    Frames(94);  // 2.94 s since the tase
    EXPECT_EQ(Pulses(HapticsManager::LIGHT), lightBefore) << "not yet complete";
    Frames(5);
    EXPECT_GT(Pulses(HapticsManager::LIGHT), lightBefore)
        << "the level-complete step ran 3 s of real time after the tase";
    EXPECT_THAT(TopScreen(), ::testing::HasSubstr("LevelCompleteScreen"));

    Frames(300);
    EXPECT_EQ(Pulses(HapticsManager::LIGHT) - lightBefore, 15) << "and only once";
    for (const std::string& line : journal)
        EXPECT_THAT(line, ::testing::Not(::testing::StartsWith("interstitial")));
}

TEST_F(CopSuspectFixture, EachShotDrawsTheTaserAgainAndTasesTheSuspect) {
    Suspect& suspect = MakeSuspect({0, 0, 6}, 180);
    Engine::GameObject* object = Engine::Templates::Instantiate("Prefabs/Police/Cop");
    ASSERT_NE(object, nullptr);
    Cop& cop = *object->GetComponent<Cop>();
    cop.SetSuspect(&suspect);

    GameplayEvents::SendTaserFiredEvent();
    Frames(30);  // 0.6 s: past the event at 0.5 s
    EXPECT_TRUE(cop.ticketStarted());
    EXPECT_TRUE(Playing(suspect, Suspect::ANIM_ELECTROCUTED));
    const Vector3 frozen = suspect.transform().position();
    Frames(50);
    EXPECT_EQ(suspect.transform().position(), frozen);
}

}  // namespace
