/*
 * Drives a single upgrade button the way a player would and checks what the press does to coins,
 * level, texts and saved counters. The fixture registers one upgrade called "speed", sets the
 * balance, builds a row of UI objects around the button and steps the host one frame so that the
 * button starts. Registration has to come before the button is made, because hints and video
 * offers are decided from counters that the button updates as it starts. Levels live in the
 * UpgradeManager singleton and counters in the save data, so tests destroy a row and build another
 * to simulate repeated visits. A fake ad service ends rewarded videos on the spot, and two
 * parameterised suites reuse the fixture for the random free offer and for the sound and effect of
 * a press.
 */
#include "../GameplayTestSupport.h"
#include "../ToolkitTestSupport.h"

#include "PackagedPaths.h"
#include "core/Audio/AudioInterface.h"
#include "core/Audio/AudioSoundList.h"
#include "core/Localisation/TextManager.h"
#include "core/Services/IAdsManager.h"
#include "core/Zembra.h"
#include "gameplay/common/GameBinding.h"
#include "gameplay/economy/UpgradeButton.h"
#include "gameplay/economy/UpgradeManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/device/Resources.h"
#include "platform/engine/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gmock/gmock.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using ZBGameplay::GameBinding;
using ZBGameplay::SimpleBank;
using ZBGameplay::UpgradeButton;
using ZBGameplay::UpgradeCost;
using ZBGameplay::UpgradeData;
using ZBGameplay::UpgradeManager;

// Rewarded videos that end as the test says.
class FakeAds final : public Engine::Component, public ZBCore::Services::IAdsManager {
public:
    void CoreInitialisationCompleted() override {}
    void DoOnApplicationPause(bool) override {}
    bool CanShowIntersitial(const std::string&) override { return true; }
    void TryToShowInterstitial(const std::string&, std::function<void()> done) override {
        // The callback runs before this returns, and an empty one is skipped, since calling an
        // empty std::function throws.
        if (done) done();
    }
    bool CanShowRewardAd(const std::string&) override { return true; }
    void ShowRewardAdAd(const std::string& location,
                        std::function<void(VideoResult)> done) override {
        // Logged before the answer is given, so a skipped video still leaves its location behind.
        locations.push_back(location);
        // Answers synchronously: once OnPressed returns, the purchase has already gone through or
        // failed and the test can check it without stepping a frame.
        if (done) done(result);
    }
    void EnableBannerAds(bool) override {}
    void SetBannerSizeToRegular() override {}
    void SetBannerSizeToRectangular() override {}
    bool IsAdShowing() const override { return false; }

    // Read at the moment a video is shown, so a test may change it after the button exists and
    // before the press.
    VideoResult result = Finished;
    std::vector<std::string> locations;
};

// One upgrade's definition, tuned per test.
struct Tuning {
    // Number of unaffordable starts needed for a video offer. Zero offers on the first such start
    // and a negative number turns the offer off.
    std::int32_t unaffordableBeforeOffer = -1;
    std::string adLocation = {};
    // Plays that must be recorded since boot before unaffordable starts count towards an offer.
    std::int32_t gamesBeforeAds = 0;
    // A positive number asks for that many affordable starts before the hint shows. With -1 the
    // hint depends on the upgrade not having been bought yet.
    std::int32_t hintThreshold = -1;
    // Percentage compared with a random draw after a coin purchase; the draw must be strictly
    // below it.
    std::int32_t freeChance = 0;
    bool freeAfterUpgrading = false;
    bool adPersists = false;
    std::optional<std::int32_t> visibleCap = std::nullopt;
};

class UpgradeButtonTest : public ToolkitTest::ToolkitFixture {
protected:
    void SetUp() override {
        // The base fixture goes first because it prepares the services that the ad service is then
        // added to.
        ToolkitFixture::SetUp();
        m_ads = Engine::GameObject::Create("AdsManager")->AddComponent<FakeAds>();
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(m_ads));
        // The binding receives the address of the fixture's own event, so a test can raise a game
        // start by hand and count who is still subscribed.
        GameBinding::Get().gameStarted = &gameStarted;
    }

    // "speed": costs 100, 150, 200, ...
    void Register(const Tuning& t) {
        // Neither curve flag is set, so the price is linear: level 0 costs 100, level 1 costs 100
        // + 50 = 150, level 2 costs 200.
        UpgradeCost cost;
        cost.initialValue = 100;
        cost.increaseValue = 50.0f;
        cost.numberOfUpgradesUnaffordableBeforeFreeOffer = t.unaffordableBeforeOffer;
        cost.videoRewardAdLocation = t.adLocation;
        cost.gamesPlayedThisBootBeforeAdsOffered = t.gamesBeforeAds;
        cost.attemptsWhilstAvailableBeforeUpgradeHint = t.hintThreshold;
        cost.freeUpgradeAfterUpgradingChance = t.freeChance;
        cost.adPersistsWhenIgnored = t.adPersists;
        cost.forceUpgradeOnHint = true;
        UpgradeData data;
        data.SetUpgradeCostObject(cost);
        data.SetFreeUpgradeAfterUpgrading(t.freeAfterUpgrading);
        data.SetName("Speed");
        // Without a cap in the tuning no cap object is set at all, which leaves the definition as
        // it is by default.
        if (t.visibleCap)
            data.SetUpgradeLevelCapObject({.isCapped = true, .maxLevel = *t.visibleCap});
        // A second registration under the same name is ignored by the manager, so a test that
        // wants another tuning has to call Restart first.
        UpgradeManager::Instance()->Register("speed", data);
    }

    void Balance(std::int64_t money) { SimpleBank::Instance()->OverrideMoney(money); }
    std::int64_t Money() { return SimpleBank::Instance()->Money(); }

    // A button row for "speed", started (its first frame has run).
    UpgradeButton& MakeButton() {
        Engine::GameObject* row = Engine::GameObject::Create("Row");
        // The row stays inactive until its children, components and fields are in place; an active
        // row could wake the button while its references are still empty.
        row->SetActive(false);
        for (const char* name : {"Cost", "Level", "Value", "Name"})
            Engine::GameObject::Create(name, row)->AddComponent<Engine::UI::Text>();
        Engine::GameObject::Create("Arrow", row);
        Engine::GameObject::Create("Blocker", row);
        m_uiButton = row->AddComponent<Engine::UI::Button>();
        m_button = row->AddComponent<UpgradeButton>();
        // References are looked up from the root handed over at the end. "Row/" with nothing after
        // the slash means the row itself, which is where the UI button component sits.
        EXPECT_TRUE(GameplayTest::SetFields(*m_button, R"({
            "m_type": "speed",
            "m_cost": {"ref": "Row/Cost"}, "m_level": {"ref": "Row/Level"},
            "m_value": {"ref": "Row/Value"}, "m_name": {"ref": "Row/Name"},
            "m_button": {"ref": "Row/"}, "m_FTUEUpgradeArrow": {"ref": "Row/Arrow"},
            "m_uiBlocker": {"ref": "Row/Blocker"}})",
                                            {row}));
        row->SetActive(true);
        // The frame that starts the button: it updates the counters, picks coins or video as the
        // payment and fills in the texts.
        host.Step();
        return *m_button;
    }
    std::string TextOf(const char* child) {
        // The result of Find is dereferenced unchecked, so the name must be one of the text
        // children created in MakeButton.
        return m_button->transform()
            .Find(child)
            ->gameObject()
            .GetComponent<Engine::UI::Text>()
            ->text();
    }
    bool ArrowShown() { return m_button->transform().Find("Arrow")->gameObject().activeSelf(); }
    bool BlockerShown() { return m_button->transform().Find("Blocker")->gameObject().activeSelf(); }
    std::int32_t Level() { return UpgradeManager::Instance()->GetLevel("speed"); }

    ZBCore::Events::HubEvent<> gameStarted;
    FakeAds* m_ads = nullptr;
    // Points at the latest row only. MakeButton overwrites it, and it dangles between destroying a
    // row and making the next.
    UpgradeButton* m_button = nullptr;
    Engine::UI::Button* m_uiButton = nullptr;
};

TEST_F(UpgradeButtonTest, ShowsTheUpgradeAndBuysItWithCoins) {
    Register({});
    Balance(260);
    UpgradeButton& button = MakeButton();
    EXPECT_EQ(TextOf("Name"), "Speed");
    // Stored levels begin at 0 and the label shows one more, so level 0 reads "Level 1" and the
    // first purchase turns it into "Level 2".
    EXPECT_EQ(TextOf("Level"), "Level 1");
    EXPECT_EQ(TextOf("Cost"), "$100");
    // The tuning sets no value curve, so the value is 0 and only the default format adds the "s".
    EXPECT_EQ(TextOf("Value"), "0s");
    EXPECT_TRUE(m_uiButton->interactable());

    // 260 - 100 leaves 160, and the next press takes 150 and leaves 10, which is short of the
    // third price of 200.
    button.OnPressed();
    EXPECT_EQ(Money(), 160);
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(TextOf("Level"), "Level 2");
    EXPECT_EQ(TextOf("Cost"), "$150");
    EXPECT_TRUE(Zembra::GetBool("upgrade_purchased", false, "speed"));
    EXPECT_EQ(button.costType(), UpgradeButton::MONEY);
    button.OnPressed();
    EXPECT_EQ(Money(), 10);
    EXPECT_FALSE(m_uiButton->interactable());  // 200 is out of reach
    // Calling OnPressed directly bypasses the disabled UI button, so this checks that the handler
    // itself refuses a purchase it cannot pay for.
    button.OnPressed();
    EXPECT_EQ(Money(), 10);
    EXPECT_EQ(Level(), 2);
}

TEST_F(UpgradeButtonTest, AHintPointsAtAnAffordableUpgradeUntilItIsFirstBought) {
    Register({.hintThreshold = -1});
    Balance(1000);
    UpgradeButton& button = MakeButton();
    EXPECT_TRUE(ArrowShown());
    EXPECT_TRUE(BlockerShown());  // every hint is on
    // The purchase leaves 900 coins against a next price of 150. The upgrade is still affordable,
    // so the arrow goes because of the purchase and not for lack of money.
    button.OnPressed();
    EXPECT_FALSE(ArrowShown());
    EXPECT_FALSE(BlockerShown());
}

TEST_F(UpgradeButtonTest, ACountedHintComesBackAfterEnoughAffordableStarts) {
    Register({.hintThreshold = 2});
    // Marking the upgrade as bought rules out the hint for a first purchase, which leaves only the
    // counted one.
    Zembra::SetBool("upgrade_purchased", true, "speed");
    Balance(1000);
    MakeButton();
    EXPECT_EQ(Zembra::GetInt("upgrade_afford_cost", 0, "speed"), 1);
    EXPECT_FALSE(ArrowShown());
    // Destruction is completed by the next step. The count is kept in the save data, so the new
    // row continues from 1, reaches the threshold of 2 and shows the arrow.
    Engine::GameObject::Destroy(&m_button->gameObject());
    host.Step();
    MakeButton();
    EXPECT_EQ(Zembra::GetInt("upgrade_afford_cost", 0, "speed"), 2);
    EXPECT_TRUE(ArrowShown());
}

TEST_F(UpgradeButtonTest, AtTheVisibleCapItShowsMaxAndSellsNothing) {
    // An offer would be due at once: none comes at the cap.
    Register({.unaffordableBeforeOffer = 0, .adLocation = "upgrade_video", .visibleCap = 1});
    Balance(100);
    // Spends the whole 100 on level 1, which is also the cap.
    MakeButton().OnPressed();
    ASSERT_EQ(Level(), 1);
    Balance(0);
    UpgradeButton& button = *m_button;
    // At the cap the label is a localised text instead of a price. This fixture has no entry for
    // it, so the lookup returns the not-found marker, which is enough to show that the price has
    // gone.
    EXPECT_EQ(TextOf("Cost"), ZBLocalisation::TextManager::KEY_NOT_FOUND);
    EXPECT_EQ(TextOf("Level"), ZBLocalisation::TextManager::KEY_NOT_FOUND);
    EXPECT_FALSE(m_uiButton->interactable());

    Engine::GameObject::Destroy(&button.gameObject());
    host.Step();
    // With plenty of coins the only thing left to refuse the press is the cap.
    Balance(10'000);
    UpgradeButton& again = MakeButton();
    EXPECT_EQ(again.costType(), UpgradeButton::MONEY);
    again.OnPressed();
    EXPECT_EQ(Money(), 10'000);
    EXPECT_EQ(Level(), 1);
    EXPECT_FALSE(ArrowShown());
    EXPECT_TRUE(m_ads->locations.empty());
}

TEST_F(UpgradeButtonTest, TheOfferComesAfterEnoughUnaffordableStarts) {
    Register({.unaffordableBeforeOffer = 2, .adLocation = "upgrade_video"});
    Balance(50);
    // The first start with 50 coins against a price of 100 brings the count to 1, still below the
    // target of 2.
    EXPECT_EQ(MakeButton().costType(), UpgradeButton::MONEY);
    EXPECT_FALSE(m_uiButton->interactable());
    Engine::GameObject::Destroy(&m_button->gameObject());
    host.Step();
    UpgradeButton& second = MakeButton();
    EXPECT_EQ(Zembra::GetInt("upgrade_unafford_cost", 0, "speed"), 2);
    // The second start brings the count to the target, which switches the payment to a video and
    // makes the button pressable despite the missing coins.
    EXPECT_EQ(second.costType(), UpgradeButton::VIDEO);
    EXPECT_TRUE(m_uiButton->interactable());
    EXPECT_THAT(analytics.journal,
                ::testing::Contains(::testing::StartsWith("joined record ")));  // offer counted

    // A video buys the level; the coins stay.
    second.OnPressed();
    EXPECT_THAT(m_ads->locations, ::testing::ElementsAre("upgrade_video"));
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(Money(), 50);
    EXPECT_EQ(second.costType(), UpgradeButton::MONEY);
    // Accepting the video resets the count. The default of -1 tells a stored 0 from an entry that
    // was never written.
    EXPECT_EQ(Zembra::GetInt("upgrade_unafford_cost", -1, "speed"), 0);
    EXPECT_THAT(analytics.journal, ::testing::Contains("record player_interaction speed,ACCEPT,0"));
}

TEST_F(UpgradeButtonTest, ANegativeOfferTargetNeverOffersAndZeroOffersAtOnce) {
    Register({.unaffordableBeforeOffer = -1, .adLocation = "upgrade_video"});
    Balance(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(MakeButton().costType(), UpgradeButton::MONEY);
        Engine::GameObject::Destroy(&m_button->gameObject());
        host.Step();
    }
    // Clears the first registration, which would otherwise block the second one. The ad service
    // has to be created and installed again as well.
    Restart();
    m_ads = Engine::GameObject::Create("AdsManager")->AddComponent<FakeAds>();
    ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(m_ads));
    Register({.unaffordableBeforeOffer = 0, .adLocation = "upgrade_video"});
    EXPECT_EQ(MakeButton().costType(), UpgradeButton::VIDEO);
}

TEST_F(UpgradeButtonTest, NoOfferBeforeEnoughGamesThisBoot) {
    Register({.unaffordableBeforeOffer = 0, .adLocation = "upgrade_video", .gamesBeforeAds = 1});
    EXPECT_EQ(MakeButton().costType(), UpgradeButton::MONEY);
    // The check on games played comes before the counting, so a start that is too early leaves the
    // count at 0.
    EXPECT_EQ(Zembra::GetInt("upgrade_unafford_cost", 0, "speed"), 0);
    Engine::GameObject::Destroy(&m_button->gameObject());
    host.Step();
    // One recorded play meets the required one game, and with a target of 0 the next start offers
    // at once.
    m_useStats->RecordANewPlay();
    EXPECT_EQ(MakeButton().costType(), UpgradeButton::VIDEO);
}

TEST_F(UpgradeButtonTest, AFailedVideoKeepsTheOffer) {
    Register({.unaffordableBeforeOffer = 0, .adLocation = "upgrade_video"});
    UpgradeButton& button = MakeButton();
    // A skipped video neither grants the level nor withdraws the offer, so the player can try
    // again.
    m_ads->result = ZBCore::Services::IAdsManager::Skipped;
    button.OnPressed();
    EXPECT_EQ(Level(), 0);
    EXPECT_EQ(button.costType(), UpgradeButton::VIDEO);
}

TEST_F(UpgradeButtonTest, AGameStartForgetsTheUnaffordableCountOfAnIgnorableOffer) {
    Register({.unaffordableBeforeOffer = 1, .adLocation = "upgrade_video"});
    UpgradeButton& button = MakeButton();
    // With a target of 1 the first unaffordable start is already enough.
    ASSERT_EQ(button.costType(), UpgradeButton::VIDEO);
    gameStarted.Raise();
    // The offer is not set to persist when ignored, so the game start wipes the count that led to
    // it.
    EXPECT_EQ(Zembra::GetInt("upgrade_unafford_cost", -1, "speed"), 0);
    EXPECT_EQ(button.costType(), UpgradeButton::VIDEO);  // the mode stays
    Engine::GameObject::Destroy(&button.gameObject());
    host.Step();
    // A destroyed button must have left the event, or the next game start would call into a dead
    // object.
    EXPECT_EQ(gameStarted.Count(), 0u);
}

// ---- the free video after a coin purchase, with a seeded random source

struct FreeOfferCase {
    const char* name;
    std::int32_t chance;
    // Fixes the first number drawn after the coin purchase, and with it the outcome.
    std::uint32_t seed;
    std::int64_t balance;  // before buying the first level (100)
    std::optional<std::int32_t> visibleCap;
    bool offered;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the case type. Failures then print the case's name.
void PrintTo(const FreeOfferCase& c, std::ostream* os) {
    *os << c.name;
}

class FreeOfferTable : public UpgradeButtonTest,
                       public ::testing::WithParamInterface<FreeOfferCase> {};

TEST_P(FreeOfferTable, OffersTheNextLevelForAVideoWhenTheDrawComesUp) {
    const FreeOfferCase& c = GetParam();
    Register({.adLocation = "upgrade_video",
              .freeChance = c.chance,
              .freeAfterUpgrading = true,
              .visibleCap = c.visibleCap});
    Balance(c.balance);
    UpgradeButton& button = MakeButton();
    // Seeded after the button has started and right before the press, so that nothing drawn during
    // start-up can use up the first number.
    Engine::Random::InitState(c.seed);
    button.OnPressed();
    ASSERT_EQ(Level(), 1);
    // The first level has taken 100 and the next costs 150: a balance of 120 leaves 20, which is
    // too little, while 400 leaves 300, which is enough.
    const bool nextAffordable = c.balance - 100 >= 150;
    const bool atCap = c.visibleCap && *c.visibleCap <= 1;
    EXPECT_EQ(button.costType(), c.offered ? UpgradeButton::VIDEO : UpgradeButton::MONEY);
    // An offer keeps the button pressable without the coins. Otherwise it needs both an affordable
    // next level and room below the cap.
    EXPECT_EQ(m_uiButton->interactable(), c.offered || (nextAffordable && !atCap));
}

// With a chance of 50 the draw of 74 gives no offer and 40 gives one. A chance of 40 against a
// draw of 40 gives none, since the comparison is strict. A chance of 100 still gives nothing when
// the next level is affordable or the cap has been reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeOfferTable,
    // Seed 1 draws 74 first, seed 4 draws 40.
    ::testing::Values(
        FreeOfferCase{"AlwaysWhenUnaffordable", 100, 1, 120, std::nullopt, true},
        FreeOfferCase{"NeverAtChanceZero", 0, 4, 120, std::nullopt, false},
        FreeOfferCase{"NotWhileTheNextIsAffordable", 100, 4, 400, std::nullopt, false},
        FreeOfferCase{"HalfChanceDrawAbove", 50, 1, 120, std::nullopt, false},
        FreeOfferCase{"HalfChanceDrawBelow", 50, 4, 120, std::nullopt, true},
        FreeOfferCase{"DrawEqualToTheChanceIsNotBelowIt", 40, 4, 120, std::nullopt, false},
        FreeOfferCase{"NotAtTheVisibleCap", 100, 4, 120, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the press: its sound and its effect

// How a press went.
struct PressCase {
    const char* name;
    std::int64_t balance;
    std::int32_t unaffordableBeforeOffer;  // 0: a video is offered at once when unaffordable
    std::int32_t levelAfter;
    bool sound;   // the sound list's upgrade clip plays
    bool effect;  // an effect shows under the button for a second
};

void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.name;
}

class PressTable : public UpgradeButtonTest, public ::testing::WithParamInterface<PressCase> {
protected:
    void SetUp() override {
        UpgradeButtonTest::SetUp();
        auto sounds = std::make_shared<ZBAudio::AudioSoundList>();
        // Only the upgrade clip is filled in, and at three seconds it is still playing when the
        // test looks right after the press.
        sounds->UpgradeButton.audioClip = Engine::AudioClip::CreateSeconds("upgrade", 3.0);
        m_mixer = Engine::AudioMixer::FromJson("mixer", R"({
            "groups": [{"name": "Master"}, {"name": "Music", "parent": "Master"},
                       {"name": "SFX", "parent": "Master"}],
            "snapshots": [{"name": "All", "volumes": {}}, {"name": "None", "volumes": {}},
                          {"name": "MusicOnly", "volumes": {}},
                          {"name": "SFXOnly", "volumes": {}}]})");
        auto* audio = Engine::GameObject::Create("Audio")->AddComponent<ZBAudio::AudioInterface>();
        // The four names must match the snapshots declared in the mixer above. The interface is
        // given its mixer and sounds before the manager takes it as its delegate.
        audio->Set(m_mixer, sounds, "All", "None", "MusicOnly", "SFXOnly");
        m_audio.Initialise(Engine::Ref<ZBAudio::AudioManager::IDelegate>(audio));
    }
    std::string SoundPlaying() {
        Engine::AudioSource* source =
            m_audio.GetAudioSourceForChannel(ZBAudio::AudioManager::CHANNEL_SFX);
        // No source, a stopped source and a source without a clip are all reported as silence, so
        // the table only has to tell a clip's name from nothing.
        if (!source || !source->isPlaying() || !source->clip()) return "(nothing)";
        return source->clip()->name();
    }
    // Looks through the button's direct children by exact name, so it depends on the copy being
    // parented to the button and carrying the template's name unchanged.
    std::vector<Engine::GameObject*> Effects() {
        std::vector<Engine::GameObject*> out;
        for (int i = 0; i < m_button->transform().childCount(); ++i) {
            Engine::GameObject& child = m_button->transform().GetChild(i)->gameObject();
            if (child.name() == "UpgradePressEffect") out.push_back(&child);
        }
        return out;
    }

    Engine::AudioMixerPtr m_mixer;
};

TEST_P(PressTable, PlaysTheSoundAndShowsTheEffectAsThePurchaseWent) {
    const PressCase& c = GetParam();
    Register({.unaffordableBeforeOffer = c.unaffordableBeforeOffer,
              .adLocation = c.unaffordableBeforeOffer >= 0 ? "upgrade_video" : ""});
    Balance(c.balance);
    UpgradeButton& button = MakeButton();
    // Points resource loading at the test fixtures so that the prefab path resolves. The field is
    // set after the button has started, which works because the effect is needed only at the
    // press.
    Platform::Resources::SetRoot(POLICE_TEST_FIXTURES_DIR "/gameplay");
    ASSERT_TRUE(
        GameplayTest::SetFields(button, R"({"m_onPressVFX": "Prefabs/UpgradePressEffect"})"));
    // Starting the button must not make a sound, otherwise the check after the press would prove
    // nothing.
    ASSERT_EQ(SoundPlaying(), "(nothing)");

    button.OnPressed();
    EXPECT_EQ(Level(), c.levelAfter);
    EXPECT_EQ(SoundPlaying(), c.sound ? "upgrade" : "(nothing)");
    const std::vector<Engine::GameObject*> effects = Effects();
    ASSERT_EQ(effects.size(), c.effect ? 1u : 0u);
    if (!c.effect) return;
    EXPECT_TRUE(effects[0]->activeSelf()) << "the template's copy is switched on";

    // It goes after a second of game time.
    host.SetDeltaTime(0.25);
    // Three frames of 0.25 s make 0.75 s and the effect is still there; two more make 1.25 s and
    // it is gone. Neither check falls on the one-second boundary.
    host.RunFrames(3);
    EXPECT_EQ(Effects().size(), 1u);
    host.RunFrames(2);
    EXPECT_TRUE(Effects().empty());
}

// 120 coins cover the price of 100, 50 do not, and with 0 coins and an offer target of 0 the level
// is paid for by a video. That last purchase shows the effect but plays no clip.
INSTANTIATE_TEST_SUITE_P(Presses, PressTable,
                         ::testing::Values(PressCase{.name = "CoinPurchase",
                                                     .balance = 120,
                                                     .unaffordableBeforeOffer = -1,
                                                     .levelAfter = 1,
                                                     .sound = true,
                                                     .effect = true},
                                           PressCase{.name = "RefusedForWantOfCoins",
                                                     .balance = 50,
                                                     .unaffordableBeforeOffer = -1,
                                                     .levelAfter = 0,
                                                     .sound = false,
                                                     .effect = false},
                                           PressCase{.name = "VideoPurchaseHasNoSound",
                                                     .balance = 0,
                                                     .unaffordableBeforeOffer = 0,
                                                     .levelAfter = 1,
                                                     .sound = false,
                                                     .effect = true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpgradeButtonTest, AVideoBoughtAfterTheButtonWentStillGrantsTheLevel) {
    Register({.unaffordableBeforeOffer = 0, .adLocation = "upgrade_video"});
    UpgradeButton& button = MakeButton();
    // The ad answers later, once the button's screen has gone.
    std::function<void(ZBCore::Services::IAdsManager::VideoResult)> answer;
    struct LateAds final : Engine::Component, ZBCore::Services::IAdsManager {
        // Points to a variable of the test, so the stored callback outlives the button it came
        // from.
        std::function<void(VideoResult)>* slot = nullptr;
        void CoreInitialisationCompleted() override {}
        void DoOnApplicationPause(bool) override {}
        bool CanShowIntersitial(const std::string&) override { return true; }
        void TryToShowInterstitial(const std::string&, std::function<void()>) override {}
        bool CanShowRewardAd(const std::string&) override { return true; }
        void ShowRewardAdAd(const std::string&, std::function<void(VideoResult)> done) override {
            *slot = std::move(done);
        }
        void EnableBannerAds(bool) override {}
        void SetBannerSizeToRegular() override {}
        void SetBannerSizeToRectangular() override {}
        bool IsAdShowing() const override { return true; }
    };
    auto* late = Engine::GameObject::Create("LateAds")->AddComponent<LateAds>();
    late->slot = &answer;
    // Reset drops every service and not just the ads, so core and analytics are installed again
    // before the late ad service. The button was started with the earlier service and must pick up
    // the new one when pressed.
    ZBCore::Ziroduzi::Reset();
    ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), m_useStats.get(), {}, nullptr,
                                             m_coreUI.get(), nullptr, nullptr, {}, nullptr);
    ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &analytics);
    ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(late));
    button.OnPressed();
    // Proves that the press reached the late service, and guards the call below, which would throw
    // on an empty function.
    ASSERT_TRUE(answer);
    Engine::GameObject::Destroy(&button.gameObject());
    host.Step();
    // The button no longer exists here, so its callback may grant the level through the manager
    // but must not touch the button's own state.
    answer(ZBCore::Services::IAdsManager::Finished);
    EXPECT_EQ(Level(), 1);
}

}  // namespace
