#include "../RewardsTestSupport.h"

#include "core/Analytics/GameItemSchema.h"
#include "core/UI/PopUpBase.h"
#include "core/Zembra.h"
#include "gameplay/rewards/PopUpProgressReward.h"
#include "gameplay/rewards/ProgressRewardItem.h"
#include "platform/engine/Time.h"
#include "platform/ui/Text.h"

#include <gmock/gmock.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBGameplay::GameBinding;
using ZBGameplay::PopUpProgressReward;
using ZBGameplay::ProgressRewardItem;
using Result = ZBGameplay::ProgressRewardResult;
using HapticType = ZBHaptics::HapticsManager::HapticType;

constexpr double FRAME = 1.0 / 60.0;

class ProgressRewardTest : public RewardsTest::RewardsFixture {
protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        SetOrder({"A", "B", "C"});
        ProgressReward().fillLerpTime = 500;
        ProgressReward().adLocation = "progress_reward_rv";
        ProgressReward().useRewardAd = true;
        ProgressReward().timeBeforeNoThanksShown = 1000;
        auto& binding = GameBinding::Get().progressReward;
        binding.getRewardIncreaseForLevel = [this](std::int32_t level) {
            levels.push_back(level);
            return increase;
        };
        binding.sendItemFillStartedEvent = [this] { journal.push_back("fill started"); };
        binding.sendItemFillEndedEvent = [this](const std::string& id, bool unlocked) {
            journal.push_back("fill ended " + id + (unlocked ? " unlocked" : " locked"));
            fillEndedAt = Engine::Time::timeAsDouble();
            ticksAtFillEnd = Haptics(HapticType::MEDIUM);
        };
        binding.sendItemAtTargetPercent = [this](const std::string& id) {
            journal.push_back("at target " + id);
        };
        MakeCosmetics({"A", "B", "C"});
    }

    // Opens the pop-up from its template for level 4.
    PopUpProgressReward* Open() {
        PopUpProgressReward* popUp =
            ZBCore::UI::PopUpBase::ShowPopup<PopUpProgressReward>(PopUpProgressReward::PREFAB_NAME);
        EXPECT_NE(popUp, nullptr);
        if (!popUp) return nullptr;
        live = popUp;
        popUp->Config(4, [this](Result r) {
            results.push_back(r);
            resultAt = Engine::Time::timeAsDouble();
        });
        return popUp;
    }
    static PopUpProgressReward* Live() {
        return Engine::GameObject::FindObjectOfType<PopUpProgressReward>();
    }
    Engine::GameObject* Child(const char* path) {
        Engine::Transform* t = live.Get() ? live->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    bool Shown(const char* path) {
        Engine::GameObject* object = Child(path);
        return object && object->activeSelf();
    }
    std::string Percentage() {
        Engine::GameObject* object = Child("Panel/Meter/Percentage");
        return object ? object->GetComponent<Engine::UI::Text>()->text() : "<none>";
    }
    int RunUntilResult() {
        return RunUntil([this] { return !results.empty(); }, 1200);
    }
    int RunUntilGone() {
        return RunUntil([] { return Live() == nullptr; }, 1200);
    }
    bool FillEnded() const {
        for (const auto& line : journal)
            if (line.rfind("fill ended", 0) == 0) return true;
        return false;
    }

    std::int32_t increase = 25;
    std::vector<std::int32_t> levels;
    std::vector<std::string> journal;
    std::vector<Result> results;
    double fillEndedAt = -1.0;
    int ticksAtFillEnd = -1;
    double resultAt = -1.0;
    Engine::Ref<PopUpProgressReward> live;
};

// ---- below the target

struct LockedCase {
    const char* name;
    float saved;
    std::int64_t stillLockedMs;
    float waited;  // seconds from the end of the fill to the result
};

void PrintTo(const LockedCase& c, std::ostream* os) {
    *os << c.name;
}

class StillLocked : public ProgressRewardTest, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(StillLocked, FillsToTheNewProgressAndClosesInProgressAfterThePause) {
    const LockedCase& c = GetParam();
    ProgressReward().stillLockedContinueTime = c.stillLockedMs;
    SetProgress("B", c.saved);
    Open();
    RunUntilResult();
    ASSERT_THAT(results, ElementsAre(Result::RewardInProgress));
    EXPECT_FLOAT_EQ(Progress("B"), c.saved + 25.0f);
    EXPECT_THAT(levels, ElementsAre(4));
    EXPECT_THAT(journal, ElementsAre("fill started", "fill ended B locked"));
    EXPECT_GE(resultAt - fillEndedAt, c.waited - 1e-6);
    EXPECT_LE(resultAt - fillEndedAt, c.waited + 2 * FRAME + 1e-6);
    EXPECT_FALSE(Manager().HasUnlockedCosmetic("B"));
    RunUntilGone();
    EXPECT_FALSE(PopUpProgressReward::IsShowing());
    EXPECT_THAT(results, ElementsAre(Result::RewardInProgress));
}

INSTANTIATE_TEST_SUITE_P(Cases, StillLocked,
                         ::testing::Values(LockedCase{"SettingZeroWaitsTwoSeconds", 40.0f, 0, 2.0f},
                                           LockedCase{"SettingInMsIsFractional", 40.0f, 1500, 1.5f},
                                           LockedCase{"FromNothing", 0.0f, 250, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressRewardTest, TheMeterWaitsHalfASecondThenFillsOverTheFillTime) {
    ProgressReward().fillLerpTime = 1000;
    SetProgress("B", 40.0f);
    const double opened = Engine::Time::timeAsDouble();
    Open();
    EXPECT_EQ(Percentage(), "40%");
    RunUntil([this] { return !journal.empty(); });
    EXPECT_NEAR(Engine::Time::timeAsDouble() - opened, 0.5, 2 * FRAME);
    RunUntil([this] { return FillEnded(); });
    EXPECT_NEAR(fillEndedAt - opened, 1.5, 2 * FRAME);
    EXPECT_EQ(Percentage(), "65%");
    // One tick every 0.1 s while filling: about ten over a second.
    EXPECT_GE(Haptics(HapticType::MEDIUM), 9);
    EXPECT_LE(Haptics(HapticType::MEDIUM), 11);
}

TEST_F(ProgressRewardTest, AFillTimeOfZeroSavesTheIncreaseAtOnce) {
    ProgressReward().fillLerpTime = 0;
    SetProgress("B", 40.0f);
    Open();
    RunUntil([this] { return FillEnded(); });
    EXPECT_FLOAT_EQ(Progress("B"), 65.0f);
    EXPECT_EQ(Percentage(), "65%");
    EXPECT_EQ(Haptics(HapticType::MEDIUM), 0);
    RunUntilResult();
    EXPECT_THAT(results, ElementsAre(Result::RewardInProgress));
}

TEST_F(ProgressRewardTest, ANegativeFillTimeAlsoAppliesTheIncreaseAtOnce) {
    ProgressReward().fillLerpTime = -300;
    SetProgress("B", 10.0f);
    Open();
    RunUntil([this] { return FillEnded(); });
    EXPECT_FLOAT_EQ(Progress("B"), 35.0f);
}

// ---- the percentage shown

struct PercentCase {
    float percent;
    const char* shown;
};

void PrintTo(const PercentCase& c, std::ostream* os) {
    *os << c.percent;
}

class Percentages : public ProgressRewardTest, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(Percentages, AreRoundedHalfToEven) {
    SetProgress("B", GetParam().percent);
    Open();
    EXPECT_EQ(Percentage(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, Percentages,
                         ::testing::Values(PercentCase{42.5f, "42%"}, PercentCase{43.5f, "44%"},
                                           PercentCase{42.51f, "43%"}, PercentCase{0.5f, "0%"},
                                           PercentCase{99.5f, "100%"}));

// ---- at the target

TEST_F(ProgressRewardTest, ReachingTheTargetStopsAtAHundredAndOffersTheCosmetic) {
    SetProgress("B", 90.0f);
    Open();
    RunUntil([this] { return Shown("Panel/VideoButton"); });
    EXPECT_FLOAT_EQ(Progress("B"), 100.0f);
    EXPECT_EQ(Percentage(), "100%");
    EXPECT_THAT(journal, ElementsAre("fill started", "fill ended B unlocked", "at target B"));
    EXPECT_FALSE(Shown("Panel/NoThanksButton"));
    EXPECT_EQ(live->unlockClientID(), "B");
    // The no-thanks button follows its delay; nothing closes by itself.
    const double offered = Engine::Time::timeAsDouble();
    RunUntil([this] { return Shown("Panel/NoThanksButton"); });
    EXPECT_NEAR(Engine::Time::timeAsDouble() - offered, 1.0, 2 * FRAME);
    RunUntil([] { return false; }, 300);
    EXPECT_THAT(results, IsEmpty());
    EXPECT_FALSE(Manager().HasUnlockedCosmetic("B"));
    // The target hit: a burst of fifteen after the fill's own ticks.
    EXPECT_EQ(Haptics(HapticType::MEDIUM) - ticksAtFillEnd, 15);
}

TEST_F(ProgressRewardTest, AFinishedVideoAwardsTheCosmeticAndClosesOnce) {
    SetProgress("B", 90.0f);
    Open();
    RunUntil([this] { return Shown("Panel/VideoButton"); });
    live->OnRewardVideoClicked();
    live->OnRewardVideoClicked();  // a second press while closing
    EXPECT_THAT(ads->locations, ElementsAre("progress_reward_rv"));
    EXPECT_TRUE(Manager().HasUnlockedCosmetic("B"));
    EXPECT_EQ(Manager().GetClientIDOfCurrentCosmetic(), "B");
    EXPECT_FALSE(Shown("Panel/VideoButton"));
    RunUntilGone();
    EXPECT_THAT(results, ElementsAre(Result::AdRewardShown));
    EXPECT_THAT(analytics.Lines("event progress_reward"),
                ElementsAre("event progress_reward cosmetic_id=B,reward_used=true"));
    ASSERT_FALSE(analytics.records.empty());
    const auto* item =
        dynamic_cast<const ZBAnalytics::Analytics::GameItemSchema*>(analytics.records.back().get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->ItemID(), "B");
    EXPECT_EQ(item->Quantity(), 1);
    EXPECT_EQ(item->Context(), "progress_reward");
}

TEST_F(ProgressRewardTest, AFailedVideoLeavesTheOfferAndNoThanksDeclines) {
    SetProgress("B", 90.0f);
    Open();
    RunUntil([this] { return Shown("Panel/NoThanksButton"); });
    ads->result = ZBCore::Services::IAdsManager::Skipped;
    live->OnRewardVideoClicked();
    ads->result = ZBCore::Services::IAdsManager::Failed;
    live->OnRewardVideoClicked();
    RunUntil([] { return false; }, 60);
    EXPECT_TRUE(Shown("Panel/VideoButton"));
    EXPECT_TRUE(Shown("Panel/NoThanksButton"));
    EXPECT_THAT(results, IsEmpty());
    EXPECT_FALSE(Manager().HasUnlockedCosmetic("B"));

    live->OnNoThanksPressed();
    live->OnNoThanksPressed();
    RunUntilGone();
    EXPECT_THAT(results, ElementsAre(Result::RewardRejected));
    EXPECT_TRUE(Manager().HasSkippedCosmetic("B"));
    EXPECT_FLOAT_EQ(Progress("B"), 0.0f);
    EXPECT_EQ(Id(Manager().GetNextUnlock()), "C");
}

TEST_F(ProgressRewardTest, AVideoThatEndsAfterTheDeclineAwardsNothing) {
    SetProgress("B", 90.0f);
    Open();
    RunUntil([this] { return Shown("Panel/NoThanksButton"); });
    ads->holdVideos = true;
    live->OnRewardVideoClicked();
    live->OnNoThanksPressed();
    RunUntilGone();
    ads->Finish(ZBCore::Services::IAdsManager::Finished);
    EXPECT_THAT(results, ElementsAre(Result::RewardRejected));
    EXPECT_FALSE(Manager().HasUnlockedCosmetic("B"));
}

TEST_F(ProgressRewardTest, WithRewardAdsOffTheCosmeticIsGivenWithoutAVideo) {
    ProgressReward().useRewardAd = false;
    SetProgress("B", 80.0f);
    Open();
    RunUntil([this] { return Manager().HasUnlockedCosmetic("B"); });
    const double awarded = Engine::Time::timeAsDouble();
    EXPECT_EQ(Manager().GetClientIDOfCurrentCosmetic(), "B");
    EXPECT_FALSE(Shown("Panel/VideoButton"));
    EXPECT_TRUE(ads->locations.empty());
    RunUntilResult();
    EXPECT_THAT(results, ElementsAre(Result::AdRewardShown));
    EXPECT_NEAR(resultAt - awarded, 1.0, 2 * FRAME);  // the template's close delay
    EXPECT_THAT(analytics.Lines("event progress_reward"),
                ElementsAre("event progress_reward cosmetic_id=B,reward_used=false"));
}

TEST_F(ProgressRewardTest, ATargetAlreadyFullIsSkippedAndTheNextOneFills) {
    SetProgress("B", 100.0f);
    SetProgress("C", 10.0f);
    Open();
    EXPECT_TRUE(Manager().HasSkippedCosmetic("B"));
    EXPECT_FLOAT_EQ(Progress("B"), 0.0f);
    EXPECT_EQ(Percentage(), "10%");
    RunUntilResult();
    EXPECT_THAT(journal, ElementsAre("fill started", "fill ended C locked"));
    EXPECT_FLOAT_EQ(Progress("C"), 35.0f);
}

TEST_F(ProgressRewardTest, WithNothingLeftToFillItClosesAtOnceNotShown) {
    // Both declined, straight into the record (the seen check would give them back).
    Manager().unlockManager().SkipItemWithClientID("B");
    Manager().unlockManager().SkipItemWithClientID("C");
    Open();
    EXPECT_THAT(results, ElementsAre(Result::PopupNotShown));
    RunUntilGone();
    EXPECT_THAT(results, ElementsAre(Result::PopupNotShown));
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_FALSE(PopUpProgressReward::IsShowing());
}

TEST_F(ProgressRewardTest, ShowingFromConfigUntilDestroyedAndTheBackKeyIsRefused) {
    Open();
    EXPECT_TRUE(PopUpProgressReward::IsShowing());
    EXPECT_FALSE(live->AllowHardBackButtonPress());
    Engine::GameObject::Destroy(&live->gameObject());
    host.Step();
    EXPECT_FALSE(PopUpProgressReward::IsShowing());
    // Its routines went with it: no result ever comes.
    RunUntil([] { return false; }, 300);
    EXPECT_THAT(results, IsEmpty());
}

TEST_F(ProgressRewardTest, WithoutTheGamesManagerTheSharedKeyIsUsedAndALevelAddsNothing) {
    GameBinding::Get().progressReward = {};
    SetProgress("B", 40.0f);
    Open();
    RunUntilResult();
    EXPECT_THAT(results, ElementsAre(Result::RewardInProgress));
    EXPECT_FLOAT_EQ(Progress("B"), 40.0f);
}

}  // namespace
