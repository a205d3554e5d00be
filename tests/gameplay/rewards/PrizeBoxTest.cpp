#include "../RewardsTestSupport.h"

#include "core/UI/PopUpBase.h"
#include "core/Zembra.h"
#include "gameplay/rewards/PopUpCosmeticUnlock.h"
#include "gameplay/rewards/PopUpPrizeBox.h"
#include "gameplay/rewards/PrizeBoxCell.h"
#include "gameplay/rewards/PrizeBoxKeyCell.h"
#include "gameplay/rewards/PrizeManager.h"
#include "gameplay/economy/SimpleBank.h"
#include "platform/device/Log.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <gmock/gmock.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBGameplay::PopUpPrizeBox;
using ZBGameplay::PrizeManager;

constexpr double FRAME = 1.0 / 60.0;
constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();

class PrizeBoxTest : public RewardsTest::RewardsFixture {
protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        SetOrder({"A", "B", "C"});
        PrizeBox().enabled = true;
        PrizeBox().giveKeyEveryX = 3;
        PrizeBox().prizeOrder = std::vector<std::int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
        PrizeBox().repeatLastXPrizeOrder = 2;
        PrizeBox().adLocation = "prize_box_rv";
        PrizeBox().timeBeforeNoThanksAppears = 1500;
        PrizeBox().forceCosmeticAfterX = 100;
        MakeCosmetics({"A", "B", "C"});
    }

    PopUpPrizeBox* OpenBox() {
        Zembra::SetInt("prize_box_keys", 3);
        const bool opened =
            PrizeManager::Instance()->TryDoUnlockFlow([this] { ++closedCallbacks; });
        EXPECT_TRUE(opened);
        live = Live();
        return live.Get();
    }
    static PopUpPrizeBox* Live() { return Engine::GameObject::FindObjectOfType<PopUpPrizeBox>(); }
    // Opens the chests at these positions, in order; what each held (-1: the cosmetic).
    std::vector<std::int64_t> Press(std::initializer_list<int> cells) {
        std::vector<std::int64_t> out;
        for (int i : cells) {
            ZBGameplay::PrizeBoxCell* cell = live->cells().at(static_cast<std::size_t>(i)).Get();
            cell->OnPress();
            out.push_back(cell->isOpen() ? cell->prizeValue() : -99);
        }
        return out;
    }
    // Waits for the opening animations and takes the three keys of a finished video.
    void MoreKeys() {
        RunUntil([this] { return Shown("Panel/MoreKeysButton"); });
        live->OnMoreKeysPressed();
    }
    bool Shown(const char* path) {
        Engine::Transform* t = live.Get() ? live->transform().Find(path) : nullptr;
        return t && t->gameObject().activeSelf();
    }
    int RunUntilGone() {
        return RunUntil([] { return Live() == nullptr; }, 1200);
    }
    static int Int(const char* key) { return Zembra::GetInt(key, -99); }

    int closedCallbacks = 0;
    Engine::Ref<PopUpPrizeBox> live;
};

// ---- keys

struct KeyCase {
    const char* name;
    bool enabled;
    std::int32_t every;
    std::vector<int> giving;  // of levels 0..9
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class Keys : public PrizeBoxTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, AreGivenEveryXLevelsButNeverOnLevelZero) {
    PrizeBox().enabled = GetParam().enabled;
    PrizeBox().giveKeyEveryX = GetParam().every;
    std::vector<int> giving;
    for (int level = 0; level < 10; ++level)
        if (PrizeManager::TryGiveKey(level)) giving.push_back(level);
    EXPECT_EQ(giving, GetParam().giving);
    EXPECT_EQ(PrizeManager::GetKeyCount(), static_cast<int>(GetParam().giving.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    ::testing::Values(KeyCase{"EveryThird", true, 3, {3, 6, 9}},
                      KeyCase{"ZeroGivesNone", true, 0, {}},
                      KeyCase{"MinusOneGivesEveryLevel", true, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      KeyCase{"OneGivesEveryLevel", true, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      KeyCase{"OffGivesNone", false, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrizeBoxTest, TheLowestLevelWithMinusOneStillGivesAKey) {
    PrizeBox().giveKeyEveryX = -1;
    EXPECT_TRUE(PrizeManager::WillLevelGiveKey(std::numeric_limits<std::int32_t>::min()));
    PrizeBox().giveKeyEveryX = 7;
    EXPECT_FALSE(PrizeManager::WillLevelGiveKey(std::numeric_limits<std::int32_t>::min()));
}

TEST_F(PrizeBoxTest, WithoutTheSectionTheBoxIsOffAndGivesNothing) {
    Gameplay().prizeBoxSettings.reset();
    EXPECT_FALSE(PrizeManager::IsEnabled());
    EXPECT_FALSE(PrizeManager::TryGiveKey(3));
    EXPECT_EQ(PrizeManager::GetWrappedPrize(0), 0);
    EXPECT_EQ(PrizeManager::GetCosmeticUnlockIndex(), std::nullopt);
}

// ---- amounts

struct WrapCase {
    const char* name;
    std::vector<std::int32_t> order;
    std::int32_t repeat;
    std::vector<std::int64_t> indices;
    std::vector<std::int64_t> amounts;
};

void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

class Wrapping : public PrizeBoxTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrapping, RepeatsTheLastEntriesOnceTheOrderIsUsedUp) {
    PrizeBox().prizeOrder = GetParam().order;
    PrizeBox().repeatLastXPrizeOrder = GetParam().repeat;
    std::vector<std::int64_t> amounts;
    for (std::int64_t index : GetParam().indices)
        amounts.push_back(PrizeManager::GetWrappedPrize(index));
    EXPECT_EQ(amounts, GetParam().amounts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wrapping,
    ::testing::Values(
        WrapCase{
            "RepeatTwo", {10, 20, 30, 40, 50}, 2, {0, 4, 5, 6, 7, 8}, {10, 50, 40, 50, 40, 50}},
        WrapCase{
            "RepeatZeroCountsAsOne", {10, 20, 30}, 0, {2, 3, 50, 1'000'000'000}, {30, 30, 30, 30}},
        WrapCase{"NegativeRepeatCountsAsOne", {10, 20, 30}, -4, {9}, {30}},
        WrapCase{"RepeatLongerThanTheOrder", {10, 20, 30}, 7, {3, 5}, {10, 10}},
        WrapCase{"EmptyOrderGivesNoCoins", {}, 2, {0, 5}, {0, 0}},
        WrapCase{"NegativeIndexTakesTheFirst", {10, 20}, 1, {-5}, {10}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrizeBoxTest, AmountsGrowWithEveryBoxClosedAndRoundHalfToEven) {
    PrizeBox().prizeOrder = std::vector<std::int32_t>{10, 5, 7};
    PrizeBox().prizeOrderScalar = 1.0f;
    Zembra::SetInt("visits_to_prize_box_screen", 2);
    EXPECT_EQ(PrizeManager::GetWrappedPrize(0), 30);  // third visit: tripled
    EXPECT_EQ(PrizeManager::ScaleAmount(0.5f, 0, 5), 2);
    EXPECT_EQ(PrizeManager::ScaleAmount(0.5f, 0, 7), 4);
    EXPECT_EQ(PrizeManager::ScaleAmount(1e30f, 3, 2'000'000'000), MAX);
    EXPECT_EQ(PrizeManager::ScaleAmount(-1e30f, 3, 2'000'000'000),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(PrizeManager::ScaleAmount(std::numeric_limits<float>::quiet_NaN(), 0, 5), 0);
}

TEST_F(PrizeBoxTest, TheNextBoxStartsAtTheSavedPosition) {
    Zembra::SetInt("prize_box_current_index", 5);
    EXPECT_THAT(PrizeManager::GetNextUnlocks(), ElementsAre(60, 70, 80, 90, 100, 90, 100, 90, 100));
}

// ---- opening

TEST_F(PrizeBoxTest, TwoKeysCallBackAtOnceAndThreeOpenTheBox) {
    Zembra::SetInt("prize_box_keys", 2);
    EXPECT_FALSE(PrizeManager::Instance()->TryDoUnlockFlow([this] { ++closedCallbacks; }));
    EXPECT_EQ(closedCallbacks, 1);
    EXPECT_EQ(Live(), nullptr);

    OpenBox();
    ASSERT_NE(live.Get(), nullptr);
    EXPECT_TRUE(PopUpPrizeBox::IsShowing());
    EXPECT_EQ(live->cells().size(), 9u);
    EXPECT_EQ(live->keys().size(), 3u);
    EXPECT_FALSE(Shown("Panel/MoreKeysButton"));
    EXPECT_FALSE(Shown("Panel/CloseButton"));
    EXPECT_FALSE(live->AllowHardBackButtonPress());
    // A second flow while it shows: refused, no call.
    EXPECT_FALSE(PrizeManager::Instance()->TryDoUnlockFlow([this] { closedCallbacks += 10; }));
    EXPECT_EQ(closedCallbacks, 1);
}

// The nine chests sit in three rows of three, 20 apart, the table centred on the panel.
TEST_F(PrizeBoxTest, TheNineChestsFormAThreeByThreeTable) {
    OpenBox();
    ASSERT_NE(live.Get(), nullptr);
    host.Step();
    Engine::UI::UISystem::Instance().LayoutNow();
    ASSERT_EQ(live->cells().size(), 9u);
    auto rectOf = [&](std::size_t i) {
        return live->cells()[i]
            ->gameObject()
            .transformAs<Engine::UI::RectTransform>()
            ->layoutRect();
    };
    const Engine::Rect first = rectOf(0);
    ASSERT_GT(first.width, 0.0f);
    const float unit = first.width / 200.0f;  // screen pixels per unit of the canvas
    EXPECT_NEAR(first.height, first.width, 1e-3);
    for (std::size_t i = 0; i < 9; ++i) {
        const Engine::Rect r = rectOf(i);
        const float column = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
        EXPECT_NEAR(r.x, first.x + column * 220.0f * unit, 1e-2) << "chest " << i;
        EXPECT_NEAR(r.y, first.y - row * 220.0f * unit, 1e-2) << "chest " << i;
        EXPECT_NEAR(r.width, first.width, 1e-3) << "chest " << i;
    }
    const Engine::Rect panel = live->transform()
                                   .Find("Panel")
                                   ->gameObject()
                                   .transformAs<Engine::UI::RectTransform>()
                                   ->layoutRect();
    EXPECT_NEAR(rectOf(4).center().x, panel.center().x, 1e-2) << "the middle chest is centred";
}

TEST_F(PrizeBoxTest, TheCosmeticSlotIsTheFifthOpeningOfEveryVisit) {
    PrizeBox().cosmeticUnlockOrder = std::vector<std::int32_t>{4};
    PrizeBox().repeatLastCosmeticUnlockOrder = 1;
    Zembra::SetInt("visits_to_prize_box_screen", 3);  // amounts times four
    OpenBox();
    EXPECT_THAT(Press({8, 7, 6}), ElementsAre(40, 80, 120));
    MoreKeys();
    EXPECT_THAT(Press({0, 1, 2}), ElementsAre(160, -1, 240));
    EXPECT_EQ(live->clientIDOfUnlock(), "B");
    EXPECT_EQ(live->prizeMoney(), 40 + 80 + 120 + 160 + 240);
    auto* shown = Engine::GameObject::FindObjectOfType<ZBGameplay::PopUpCosmeticUnlock>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Id(shown->unlockData()), "B");
    // The presentation closes by itself without awarding; the box awards on closing.
    RunUntil(
        [] { return !Engine::GameObject::FindObjectOfType<ZBGameplay::PopUpCosmeticUnlock>(); });
    EXPECT_FALSE(Manager().HasUnlockedCosmetic("B"));

    std::vector<std::string> closed;
    PopUpPrizeBox::PopUpClosed.Subscribe(
        ZBCore::Events::SubscriberId::Key(this), [&closed](bool cosmetic, std::int64_t money) {
            closed.push_back(std::to_string(cosmetic) + " " + std::to_string(money));
        });
    live->OnClosePrizePopUpPressed();
    live->OnClosePrizePopUpPressed();
    RunUntilGone();
    EXPECT_TRUE(Manager().HasUnlockedCosmetic("B"));
    EXPECT_EQ(Manager().GetClientIDOfCurrentCosmetic(), "B");
    EXPECT_EQ(ZBGameplay::SimpleBank::Instance()->Money(), 640);
    EXPECT_EQ(Int("prize_box_current_index"), 6);
    EXPECT_EQ(Int("visits_to_prize_box_screen"), 4);
    EXPECT_EQ(Int("visits_to_prize_box_screen_no_cosmetic"), 0);
    EXPECT_EQ(Int("prize_box_keys"), 0);
    EXPECT_THAT(closed, ElementsAre("1 640"));
    EXPECT_EQ(closedCallbacks, 1);
    EXPECT_FALSE(PopUpPrizeBox::IsShowing());
    EXPECT_THAT(analytics.Lines("event prize_screen"),
                ElementsAre("event prize_screen attempts=2,currency_earned=640,cosmetic_id=B"));
    EXPECT_THAT(analytics.Lines("record currency_transaction"),
                ElementsAre("record currency_transaction soft_currency 640,640,prize_box"));
}

TEST_F(PrizeBoxTest, AVisitEndingBeforeTheSlotGetsNoCosmeticAndCountsIt) {
    PrizeBox().cosmeticUnlockOrder = std::vector<std::int32_t>{4};
    PrizeBox().repeatLastCosmeticUnlockOrder = 1;
    Zembra::SetInt("visits_to_prize_box_screen_no_cosmetic", 1);
    OpenBox();
    EXPECT_THAT(Press({0, 1, 2}), ElementsAre(10, 20, 30));
    MoreKeys();
    EXPECT_THAT(Press({3}), ElementsAre(40));
    live->OnClosePrizePopUpPressed();
    RunUntilGone();
    EXPECT_EQ(Int("visits_to_prize_box_screen_no_cosmetic"), 2);
    EXPECT_EQ(Int("prize_box_current_index"), 4);
    EXPECT_THAT(analytics.Lines("event prize_screen"),
                ElementsAre("event prize_screen attempts=2,currency_earned=100,cosmetic_id="));
}

TEST_F(PrizeBoxTest, AfterXBoxesWithoutACosmeticTheFirstChestHoldsIt) {
    PrizeBox().cosmeticUnlockOrder = std::vector<std::int32_t>{8};
    PrizeBox().forceCosmeticAfterX = 2;
    Zembra::SetInt("visits_to_prize_box_screen_no_cosmetic", 2);
    SetProgress("B", 30.0f);  // being filled by the progress reward: not offered here
    OpenBox();
    EXPECT_THAT(Press({4, 0, 8}), ElementsAre(-1, 20, 30));
    EXPECT_EQ(live->clientIDOfUnlock(), "C");
    MoreKeys();
    MoreKeys();  // not yet out of keys: refused
    EXPECT_THAT(Press({1, 2, 3}), ElementsAre(40, 50, 60));
    MoreKeys();
    // The scheduled slot (the ninth opening) holds coins: one cosmetic a visit.
    EXPECT_THAT(Press({5, 6, 7}), ElementsAre(70, 80, 90));
}

TEST_F(PrizeBoxTest, WithNoCosmeticLeftEveryOpeningHoldsCoins) {
    PrizeBox().cosmeticUnlockOrder = std::vector<std::int32_t>{0};
    PrizeBox().forceCosmeticAfterX = 0;
    Manager().UnlockItemWithClientID("B");
    Manager().UnlockItemWithClientID("C");
    OpenBox();
    EXPECT_THAT(Press({0, 1, 2}), ElementsAre(10, 20, 30));
    EXPECT_TRUE(live->clientIDOfUnlock().empty());
}

TEST_F(PrizeBoxTest, OutOfKeysTheMoreKeysButtonFollowsTheAnimationsAndCloseItsDelay) {
    OpenBox();
    Press({0, 1});
    EXPECT_FALSE(Shown("Panel/MoreKeysButton"));
    Press({2, 2});  // a second press of an open chest uses no key
    EXPECT_EQ(live->keyIndex(), -1);
    EXPECT_FALSE(live->CanOpenMore());
    Press({3});
    EXPECT_FALSE(live->cells()[3]->isOpen());
    const double outOfKeys = Engine::Time::timeAsDouble();
    RunUntil([this] { return Shown("Panel/MoreKeysButton"); });
    EXPECT_NEAR(Engine::Time::timeAsDouble() - outOfKeys, 0.5, 3 * FRAME);  // the open animation
    EXPECT_FALSE(Shown("Panel/CloseButton"));
    const double offered = Engine::Time::timeAsDouble();
    RunUntil([this] { return Shown("Panel/CloseButton"); });
    // 1500 ms is one whole second.
    EXPECT_NEAR(Engine::Time::timeAsDouble() - offered, 1.0, 2 * FRAME);
    for (const auto& key : live->keys())
        EXPECT_FALSE(key->gameObject().activeSelf());
}

TEST_F(PrizeBoxTest, AFailedVideoShowsCloseAndKeepsTheKeysSpent) {
    OpenBox();
    Press({0, 1, 2});
    ads->result = ZBCore::Services::IAdsManager::Failed;
    MoreKeys();
    EXPECT_TRUE(Shown("Panel/CloseButton"));
    EXPECT_EQ(live->keyIndex(), -1);
    EXPECT_EQ(live->attempts(), 1);
    EXPECT_THAT(ads->locations, ElementsAre("prize_box_rv"));
}

TEST_F(PrizeBoxTest, AfterTwoVideosTheBoxClosesTwoSecondsAfterTheLastAnimation) {
    OpenBox();
    Press({0, 1, 2});
    MoreKeys();
    EXPECT_EQ(live->keyIndex(), 2);
    for (const auto& key : live->keys())
        EXPECT_TRUE(key->gameObject().activeSelf());
    Press({3, 4, 5});
    MoreKeys();
    Press({6, 7, 8});
    EXPECT_FALSE(live->CanOpenMore());
    const double lastOpened = Engine::Time::timeAsDouble();
    double closedAt = -1.0;
    PopUpPrizeBox::PopUpClosed.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                         [&closedAt](bool, std::int64_t) { closedAt = 0; });
    RunUntil([] { return Zembra::GetInt("prize_box_keys", -1) == 0; });
    // 0.5 s of the last opening, then 2 s.
    EXPECT_NEAR(Engine::Time::timeAsDouble() - lastOpened, 2.5, 3 * FRAME);
    RunUntilGone();
    EXPECT_EQ(closedAt, 0);
    EXPECT_EQ(ZBGameplay::SimpleBank::Instance()->Money(),
              10 + 20 + 30 + 40 + 50 + 60 + 70 + 80 + 90);
    EXPECT_EQ(Int("prize_box_current_index"), 9);
    EXPECT_THAT(ads->locations, ElementsAre("prize_box_rv", "prize_box_rv"));
    EXPECT_THAT(analytics.Lines("event prize_screen"),
                ElementsAre("event prize_screen attempts=3,currency_earned=450,cosmetic_id="));
}

TEST_F(PrizeBoxTest, FiveOpeningsMoveTheNextBoxOnByFive) {
    OpenBox();
    Press({0, 1, 2});
    MoreKeys();
    Press({3, 4});
    live->OnClosePrizePopUpPressed();
    RunUntilGone();
    EXPECT_EQ(Int("prize_box_current_index"), 5);
    // The next visit scales by two: it starts with the sixth prize.
    EXPECT_THAT(PrizeManager::GetNextUnlocks(),
                ElementsAre(120, 140, 160, 180, 200, 180, 200, 180, 200));
}

TEST_F(PrizeBoxTest, ASectionWithoutTheRepeatKeysOpensWithTheIndexPastItsList) {
    auto& box = PrizeBox();
    box.prizeOrder = std::vector<std::int32_t>{10, 20, 30};
    box.repeatLastXPrizeOrder = 0;
    box.cosmeticUnlockOrder = std::vector<std::int32_t>{1, 6};
    box.repeatLastCosmeticUnlockOrder = 0;
    Zembra::SetInt("prize_box_current_index", 40);
    Zembra::SetInt("visits_to_prize_box_screen", 7);
    EXPECT_EQ(PrizeManager::GetCosmeticUnlockIndex(), 6);
    OpenBox();
    ASSERT_NE(live.Get(), nullptr);
    EXPECT_THAT(live->unlocks(), Each(240));
}

TEST_F(PrizeBoxTest, AnEmptyCosmeticOrderHasNoSlot) {
    PrizeBox().cosmeticUnlockOrder = std::vector<std::int32_t>{};
    EXPECT_EQ(PrizeManager::GetCosmeticUnlockIndex(), std::nullopt);
    OpenBox();
    EXPECT_THAT(Press({0, 1, 2}), ElementsAre(10, 20, 30));
}

TEST_F(PrizeBoxTest, HugePrizesSaturateTheMoneyWon) {
    PrizeBox().prizeOrder = std::vector<std::int32_t>{2'000'000'000};
    PrizeBox().prizeOrderScalar = 1e10f;
    OpenBox();
    EXPECT_THAT(live->unlocks(), Each(MAX));
    Press({0, 1, 2});
    EXPECT_EQ(live->prizeMoney(), MAX);
    live->OnClosePrizePopUpPressed();
    RunUntilGone();
    EXPECT_EQ(ZBGameplay::SimpleBank::Instance()->Money(), MAX);
}

TEST_F(PrizeBoxTest, ItsRoutinesStopWithIt) {
    OpenBox();
    Press({0, 1, 2});
    Engine::GameObject::Destroy(&live->gameObject());
    host.Step();
    EXPECT_FALSE(PopUpPrizeBox::IsShowing());
    RunUntil([] { return false; }, 400);
    EXPECT_EQ(Int("prize_box_keys"), 3);  // never closed through its button: nothing paid
    EXPECT_EQ(ZBGameplay::SimpleBank::Instance()->Money(), 0);
}

}  // namespace

namespace {

class RewardTemplates : public RewardsTest::RewardsFixture,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(RewardTemplates, BuildWithEveryFieldAndLinkInPlace) {
    Platform::LogCapture log;
    Engine::GameObject* copy = Engine::Templates::Instantiate(GetParam());
    ASSERT_NE(copy, nullptr);
    host.Step();
    for (const auto& line : log.Lines()) {
        EXPECT_NE(line.level, Platform::LogLevel::Warning) << line.message;
        EXPECT_NE(line.level, Platform::LogLevel::Error) << line.message;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, RewardTemplates,
                         ::testing::Values("Prefabs/Popups/PopUpProgressReward",
                                           "Prefabs/Popups/PopUpPrizeBox",
                                           "Prefabs/Popups/PopUpCosmeticUnlock",
                                           "Prefabs/Popups/PrizeBoxCell",
                                           "Prefabs/Popups/PrizeBoxKeyCell"));

}  // namespace
