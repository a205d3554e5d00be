// The upgrade shop over its packaged template: which tab it opens on, how the
// panels fill, the item buttons' states, buying and unlocking by video, with
// ads that hold each rewarded video until the test ends it.

#include "game/flow/GameFlowTestSupport.h"

#include "core/UI/ScreenManager.h"
#include "core/UI/UIAnimator.h"
#include "core/Zembra.h"
#include "game/flow/GameScreenManager.h"
#include "game/flow/SaveData/BucketCarUpgrades.h"
#include "game/flow/SaveData/BucketGameplay.h"
#include "game/screens/StartScreen.h"
#include "game/screens/UpgradeCameras.h"
#include "game/screens/UpgradeScreen.h"
#include "game/upgrades/CarUpgradeManager.h"
#include "game/upgrades/UpgradeCarItemButton.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/economy/SimpleBank.h"
#include "platform/camera/CameraTypes.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/AudioAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using GameFlowTest::HeldVideoAds;

using ::testing::ElementsAre;
using M = CarUpgradeManager;
using Settings = ZBGameSettings::GameSettings;
using VideoResult = ZBCore::Services::IAdsManager::VideoResult;

// Three wheels, one of each other category.
constexpr const char* CATALOGUE = R"({
  "m_upgradeCategories": [{"upgradeCategory": "WHEELS"}, {"upgradeCategory": "HEAD_LIGHTS"},
                          {"upgradeCategory": "PAINT"}, {"upgradeCategory": "BODY"},
                          {"upgradeCategory": "GRILL"}],
  "m_carUpgrades": [
    {"clientID": "wheels_1", "upgradeCategory": "WHEELS"},
    {"clientID": "wheels_2", "upgradeCategory": "WHEELS"},
    {"clientID": "wheels_3", "upgradeCategory": "WHEELS"},
    {"clientID": "head_lights_1", "upgradeCategory": "HEAD_LIGHTS"},
    {"clientID": "paint_1", "upgradeCategory": "PAINT", "extraAssets": ["Materials/CarPaintBlue-Default"]},
    {"clientID": "body_1", "upgradeCategory": "BODY", "extraAssets": ["Prefabs/PoliceCar-Interceptor"]},
    {"clientID": "grill_1", "upgradeCategory": "GRILL"}
  ]})";

// Shared fixture for the suites below. SetUp makes a catalogue and an empty price list, a test
// fills them with Price and Bank, then opens the shop and reads its panels and buttons. Prices,
// bank and ownership are set before the shop opens, so the first look at the buttons already
// reflects them.
class UpgradeScreenTest : public GameFlowTest::GameManagerFixture {
protected:
    // The base SetUp has to run first: the save, use stats, core UI and audio passed on below are
    // its members. The service registry is then reset and filled again, so that the shop finds
    // this fixture's ads instead of any set earlier.
    void SetUp() override {
        GameManagerFixture::SetUp();
        // Created before the ads service is registered, because that call takes this pointer.
        // Tests keep it to end a video by hand and to read which videos were asked for.
        m_ads = Engine::GameObject::Create("HeldAds")->AddComponent<HeldVideoAds>();
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), m_useStats.get(), {}, nullptr,
                                                 m_coreUI.get(), nullptr, nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &records);
        ZBCore::Ziroduzi::InitialiseAudioZiroduzi(&m_audio);
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&settings);
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(
            static_cast<ZBCore::Services::IAdsManager*>(m_ads)));
        // The manager is built from the catalogue, which holds ids and categories but no prices.
        // Costs come from the settings list prepared next.
        manager = &GameplayTest::Build<CarUpgradeManager>("CarUpgradeManager", CATALOGUE);
        // Price writes through this optional list, so it must hold a value before the first call.
        // It starts empty: an upgrade a test does not price has no entry, and the shop shows it at
        // $500.
        GameplaySection().carUpgradeSettings.emplace();
    }

    // Appends an entry and does not look for an earlier one, so pricing the same id twice leaves
    // two entries in the list. To alter a price already set, change its entry in place, as the
    // shop button test does for wheels_2.
    void Price(const std::string& id, std::int32_t cost, bool video = false) {
        auto entry = std::make_unique<Settings::CarUpgradeSettings>();
        entry->clientID = id;
        entry->cost = cost;
        entry->isVideoReward = video;
        GameplaySection().carUpgradeSettings->push_back(std::move(entry));
    }
    // Sets the balance outright instead of adding to it, so the loops over cases can give each
    // case its exact sum whatever the previous one left.
    static void Bank(std::int64_t money) {
        ZBGameplay::SimpleBank::Instance()->OverrideMoney(money);
    }
    static std::int64_t Money() { return ZBGameplay::SimpleBank::Instance()->Money(); }

    // The shop from its template, after its first frame.
    UpgradeScreen& Open() {
        // Instantiated straight under the canvas, without the screen stack. Tests that use Open
        // therefore close the shop by destroying its object, while those that push it by id use
        // OnBackPressed. A missing template or component throws, since a reference cannot report
        // it.
        Engine::GameObject* shown =
            Engine::Templates::Instantiate("Prefabs/Screens/UpgradeScreen", m_gameCanvas);
        if (!shown) throw std::runtime_error("no upgrade-screen template");
        auto* screen = shown->GetComponent<UpgradeScreen>();
        if (!screen) throw std::runtime_error("the template has no UpgradeScreen");
        // The first tab and the buttons are read right after Open returns, so the frame in which
        // the new screen starts up has to pass here.
        host.Step();
        return *screen;
    }
    // A panel's child index is its category's value, which is why the tests pass M::WHEELS or
    // M::GRILL directly. Reordering the template's panels would break that, and the panel name
    // checks would show it.
    static Engine::GameObject& Panel(const UpgradeScreen& screen, int index) {
        return screen.UpgradePanelsRoot()->transform().GetChild(index)->gameObject();
    }
    // Returns the index of the single active panel, -1 if none is active and -2 if several are.
    // With panels 1 and 3 active, shown goes from -1 to 1 and then to -2, and a further active
    // panel keeps it at -2. Neither negative value matches a category, so a test expecting one
    // panel fails in both cases.
    static int ShownPanel(const UpgradeScreen& screen) {
        int shown = -1;
        for (int i = 0; i < screen.UpgradePanelsRoot()->transform().childCount(); ++i)
            if (Panel(screen, i).activeSelf()) shown = shown == -1 ? i : -2;
        return shown;
    }
    // The true argument takes in inactive objects as well. Without it the spare buttons, and the
    // buttons of panels not on show, would be missing from the result.
    static std::vector<UpgradeCarItemButton*> Items(const UpgradeScreen& screen, int panel) {
        return Panel(screen, panel).GetComponentsInChildren<UpgradeCarItemButton>(true);
    }
    // Searches every panel, shown or not, and returns the first button with this id. Spare buttons
    // carry an empty id, so a real id cannot match one. An id no button shows throws, which ends
    // the test with the id in the message.
    static UpgradeCarItemButton& Item(const UpgradeScreen& screen, const std::string& id) {
        for (auto* item :
             screen.UpgradePanelsRoot()->GetComponentsInChildren<UpgradeCarItemButton>(true))
            if (item->clientId() == id) return *item;
        throw std::runtime_error("no item button shows " + id);
    }

    TestSupport::RecordingAnalytics records;
    // Belongs to its game object; the fixture only borrows the pointer.
    HeldVideoAds* m_ads = nullptr;
    CarUpgradeManager* manager = nullptr;
};

// ---- the first tab

TEST_F(UpgradeScreenTest, OpensOnThePriciestAffordableCategoryElseHeadLights) {
    // At 1200 the wheels at 200, the grill at 1000 and the unpriced upgrades at 500 are all
    // covered, and the grill costs most. At 300 only wheels_1 is covered. At 100 nothing is except
    // paint_1 at cost 1, which does not count because it is a video reward, so the head lights
    // open.
    const struct {
        const char* name;
        std::int64_t bank;
        int panel;
    } cases[] = {
        {"GrillIsThePriciestAffordable", 1200, M::GRILL},
        {"OnlyTheWheelsAreAffordable", 300, M::WHEELS},
        {"NothingAffordable", 100, M::HEAD_LIGHTS},
    };
    Price("wheels_1", 200);
    Price("grill_1", 1000);
    Price("paint_1", 1, true);  // a video reward: never the first tab
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bank(c.bank);
        UpgradeScreen& screen = Open();
        EXPECT_EQ(ShownPanel(screen), c.panel);
        ASSERT_NE(screen.currentSelectedTab(), nullptr);
        // Tabs share the panels' order, so the selected tab's sibling index must be the same
        // category value as the shown panel.
        EXPECT_EQ(screen.currentSelectedTab()->transform().GetSiblingIndex(), c.panel);
        // The tab already open cannot be pressed again; its button is freed when another tab is
        // chosen.
        EXPECT_FALSE(
            screen.currentSelectedTab()->GetComponent<Engine::UI::Button>()->interactable());
        // Destroyed at once, so that the next case opens its shop with no earlier one still on the
        // canvas.
        Engine::GameObject::DestroyImmediate(&screen.gameObject());
    }
}

// The fallback of -1 differs from the level set here, so the check fails if opening the shop saved
// nothing at all.
TEST_F(UpgradeScreenTest, OpeningNotesTheLevel) {
    ZBGameplay::GameProgressManager::Instance()->OverrideLevel(7);
    Open();
    EXPECT_EQ(Zembra::GetInt(BucketGameplay::LAST_LEVEL_UPGRADES_WAS_OPEN, -1), 7);
}

// ---- the panels

TEST_F(UpgradeScreenTest, PanelsTakeTheirCategorysUpgradesInOrderAndHideSpareButtons) {
    // Only wheels_2 gets an entry, so the same panel shows both a set price and the price used
    // when there is none.
    Price("wheels_2", 750);
    UpgradeScreen& screen = Open();
    EXPECT_EQ(Panel(screen, 0).name(), "WHEELS");
    EXPECT_EQ(Panel(screen, 4).name(), "GRILL");

    // The template has five buttons per this panel and the catalogue three wheels. The first three
    // take ids in catalogue order; the other two stay without an id and are switched off, not
    // removed, which is why the size is still five.
    const auto wheels = Items(screen, M::WHEELS);
    ASSERT_EQ(wheels.size(), 5u);
    std::vector<std::string> ids;
    std::vector<bool> shown;
    for (auto* item : wheels) {
        ids.push_back(item->clientId());
        shown.push_back(item->gameObject().activeSelf());
    }
    EXPECT_THAT(ids, ElementsAre("wheels_1", "wheels_2", "wheels_3", "", ""));
    EXPECT_THAT(shown, ElementsAre(true, true, true, false, false));
    EXPECT_EQ(wheels[0]->price()->text(), "$500");  // no price entry
    EXPECT_EQ(wheels[1]->price()->text(), "$750");
}

// ---- the item button's states

struct StateCase {
    // Also becomes the test's name suffix through the generator at the end of the suite, so it
    // must be unique and hold only characters GoogleTest accepts in names.
    const char* name;
    std::int32_t price;
    bool video;
    std::int64_t bank;
    bool unlocked;
    // Counts only together with unlocked: the test reads it inside that branch, so a locked case
    // leaves it false.
    bool equipped;
    bool mainInteractable;
    bool videoShown;
    bool priceShown;
    bool lockShown;
    const char* state;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// StateCase. Failure messages then give the case name instead of a dump of the struct's bytes.
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the parameter to the shop fixture under a suite name of its own, because TEST_P cases
// cannot share a suite with the plain TEST_F tests.
class ItemStateTest : public UpgradeScreenTest, public ::testing::WithParamInterface<StateCase> {};

// Prepares one wheel's price, bank and ownership, opens the shop and compares every visible part
// of that wheel's button with the row. The button is not pressed here, so the result comes from
// the refresh alone.
TEST_P(ItemStateTest, RefreshFollowsOwnershipPriceAndEquip) {
    const StateCase& c = GetParam();
    Price("wheels_2", c.price, c.video);
    Bank(c.bank);
    // CarUpgraded both unlocks and equips. To get an upgrade that is owned but not equipped,
    // wheels_1 is granted afterwards: it takes the equipped place and wheels_2 stays unlocked.
    if (c.unlocked) {
        manager->CarUpgraded(M::WHEELS, "wheels_2");
        if (!c.equipped) manager->CarUpgraded(M::WHEELS, "wheels_1");
    }
    UpgradeScreen& screen = Open();
    // With an empty bank the shop opens on the head lights, so the wheels panel is chosen
    // explicitly to put every case on the same tab.
    screen.SelectUpgradePanel(M::WHEELS);
    UpgradeCarItemButton& item = Item(screen, "wheels_2");
    EXPECT_EQ(item.mainButton()->interactable(), c.mainInteractable);
    EXPECT_EQ(item.videoRewardButton()->gameObject().activeSelf(), c.videoShown);
    EXPECT_EQ(item.price()->gameObject().activeSelf(), c.priceShown);
    EXPECT_EQ(item.lockedImage()->gameObject().activeSelf(), c.lockShown);
    EXPECT_EQ(item.animatorState(), c.state);
}

// The owned rows have an empty bank, which shows that ownership outweighs price. 800 against 799
// marks the edge: a balance equal to the price is enough. The locked video row can be pressed with
// no money and hides its price of 800.
INSTANTIATE_TEST_SUITE_P(Cases, ItemStateTest,
                         ::testing::Values(StateCase{.name = "OwnedAndEquipped",
                                                     .price = 800,
                                                     .video = false,
                                                     .bank = 0,
                                                     .unlocked = true,
                                                     .equipped = true,
                                                     .mainInteractable = true,
                                                     .videoShown = false,
                                                     .priceShown = false,
                                                     .lockShown = false,
                                                     .state = "Equipped"},
                                           StateCase{.name = "OwnedNotEquipped",
                                                     .price = 800,
                                                     .video = false,
                                                     .bank = 0,
                                                     .unlocked = true,
                                                     .equipped = false,
                                                     .mainInteractable = true,
                                                     .videoShown = false,
                                                     .priceShown = false,
                                                     .lockShown = false,
                                                     .state = "Equip"},
                                           StateCase{.name = "OwnedVideoShowsNoVideoButton",
                                                     .price = 800,
                                                     .video = true,
                                                     .bank = 0,
                                                     .unlocked = true,
                                                     .equipped = true,
                                                     .mainInteractable = true,
                                                     .videoShown = false,
                                                     .priceShown = false,
                                                     .lockShown = false,
                                                     .state = "Equipped"},
                                           StateCase{.name = "LockedAffordable",
                                                     .price = 800,
                                                     .video = false,
                                                     .bank = 800,
                                                     .unlocked = false,
                                                     .equipped = false,
                                                     .mainInteractable = true,
                                                     .videoShown = false,
                                                     .priceShown = true,
                                                     .lockShown = true,
                                                     .state = "Locked"},
                                           StateCase{.name = "LockedTooDear",
                                                     .price = 800,
                                                     .video = false,
                                                     .bank = 799,
                                                     .unlocked = false,
                                                     .equipped = false,
                                                     .mainInteractable = false,
                                                     .videoShown = false,
                                                     .priceShown = true,
                                                     .lockShown = true,
                                                     .state = "CantAfford"},
                                           StateCase{.name = "LockedVideoNeverShowsThePrice",
                                                     .price = 800,
                                                     .video = true,
                                                     .bank = 0,
                                                     .unlocked = false,
                                                     .equipped = false,
                                                     .mainInteractable = true,
                                                     .videoShown = true,
                                                     .priceShown = false,
                                                     .lockShown = true,
                                                     .state = "RVLocked"}),
                         [](const auto& info) { return std::string(info.param.name); });

// No frame is stepped between adding the money and reading the button, so the refresh has to
// happen within the AddMoney call. The sum added equals the price exactly, which is enough to
// unlock the button.
TEST_F(UpgradeScreenTest, ButtonsRefreshWhenTheMoneyChanges) {
    Price("wheels_2", 800);
    Bank(0);
    UpgradeScreen& screen = Open();
    screen.SelectUpgradePanel(M::WHEELS);
    UpgradeCarItemButton& item = Item(screen, "wheels_2");
    EXPECT_EQ(item.animatorState(), "CantAfford");
    ZBGameplay::SimpleBank::Instance()->AddMoney(800, "test");
    EXPECT_EQ(item.animatorState(), "Locked");
    EXPECT_TRUE(item.mainButton()->interactable());
}

// ---- buying

TEST_F(UpgradeScreenTest, APaidPurchaseUnlocksAndEquipsAFailedOneGrantsNothing) {
    // The paid case leaves 1000 - 800 = 200. In the other, 500 does not cover 800, so the balance
    // must stay whole and nothing may be unlocked or equipped.
    const struct {
        const char* name;
        std::int64_t bank;
        std::int64_t bankAfter;
        bool granted;
    } cases[] = {
        {"Paid", 1000, 200, true},
        {"BankShort", 500, 500, false},
    };
    Price("wheels_2", 800);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The save outlives the shop object. Without clearing both keys, the wheels bought in the
        // first case would still be owned in the second, and the press would equip them for free
        // instead of being refused.
        Zembra::SetList<std::string>(BucketCarUpgrades::UNLOCKED_UPGRADES, {}, "WHEELS");
        Zembra::SetString(BucketCarUpgrades::CURRENT_UPGRADE, "", "WHEELS");
        Bank(c.bank);
        UpgradeScreen& screen = Open();
        screen.SelectUpgradePanel(M::WHEELS);
        UpgradeCarItemButton& item = Item(screen, "wheels_2");
        // Pressed from code: the money may have gone since the last refresh.
        item.OnButtonPressed();
        EXPECT_EQ(Money(), c.bankAfter);
        EXPECT_EQ(manager->HasUnlocked(M::WHEELS, "wheels_2"), c.granted);
        EXPECT_EQ(manager->GetEquippedUpgrade(M::WHEELS), c.granted ? "wheels_2" : "");
        EXPECT_EQ(item.animatorState(), c.granted ? "Equipped" : "CantAfford");
        Engine::GameObject::DestroyImmediate(&screen.gameObject());
    }
}

TEST_F(UpgradeScreenTest, PressingAnOwnedUpgradeEquipsItWithoutPaying) {
    Price("wheels_2", 800);
    // The order matters: the second grant takes the equipped place, so both wheels are owned and
    // wheels_2 is the one left to equip.
    manager->CarUpgraded(M::WHEELS, "wheels_2");
    manager->CarUpgraded(M::WHEELS, "wheels_1");
    // Enough to pay the 800, so an unchanged balance proves that no charge was tried, not merely
    // that one was refused.
    Bank(1000);
    UpgradeScreen& screen = Open();
    screen.SelectUpgradePanel(M::WHEELS);
    Item(screen, "wheels_2").OnButtonPressed();
    EXPECT_EQ(Money(), 1000);
    EXPECT_EQ(manager->GetEquippedUpgrade(M::WHEELS), "wheels_2");
    // The press must also refresh the neighbouring button, which drops from equipped to merely
    // owned.
    EXPECT_EQ(Item(screen, "wheels_1").animatorState(), "Equip");
    EXPECT_EQ(Item(screen, "wheels_2").animatorState(), "Equipped");
}

// ---- unlocking by video

struct VideoCase {
    const char* name;
    // Chooses which of the item's two buttons starts the video; both must lead to the same request
    // and the same reward.
    bool fromVideoButton;
    VideoResult result;
    bool granted;
};
void PrintTo(const VideoCase& c, std::ostream* os) {
    *os << c.name;
}

class VideoUnlockTest : public UpgradeScreenTest,
                        public ::testing::WithParamInterface<VideoCase> {};

// Starts a video from either button, checks that nothing is granted while it is held, then ends it
// with the row's result. Only Finished unlocks and equips; after Skipped or Failed the button is
// back at RVLocked.
TEST_P(VideoUnlockTest, OnlyAFinishedVideoUnlocksAndEquips) {
    const VideoCase& c = GetParam();
    Price("wheels_2", 800, true);
    Bank(0);
    UpgradeScreen& screen = Open();
    screen.SelectUpgradePanel(M::WHEELS);
    UpgradeCarItemButton& item = Item(screen, "wheels_2");
    if (c.fromVideoButton)
        item.OnFreeVideoButtonPressed();
    else
        item.OnButtonPressed();
    // Matches the whole list, so a press that asked for two videos, or for another placement,
    // fails here.
    EXPECT_THAT(m_ads->videos, ElementsAre("upgradeUnlock"));
    EXPECT_FALSE(manager->HasUnlocked(M::WHEELS, "wheels_2"));  // not before it ends
    m_ads->End(c.result);
    EXPECT_EQ(manager->HasUnlocked(M::WHEELS, "wheels_2"), c.granted);
    EXPECT_EQ(manager->GetEquippedUpgrade(M::WHEELS), c.granted ? "wheels_2" : "");
    EXPECT_EQ(item.animatorState(), c.granted ? "Equipped" : "RVLocked");
    // The entry also carries a cost of 800, yet the video is the whole payment: the balance is
    // neither charged nor driven below zero.
    EXPECT_EQ(Money(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoUnlockTest,
                         ::testing::Values(VideoCase{.name = "FinishedFromMainButton",
                                                     .fromVideoButton = false,
                                                     .result = VideoResult::Finished,
                                                     .granted = true},
                                           VideoCase{.name = "FinishedFromVideoButton",
                                                     .fromVideoButton = true,
                                                     .result = VideoResult::Finished,
                                                     .granted = true},
                                           VideoCase{.name = "Skipped",
                                                     .fromVideoButton = true,
                                                     .result = VideoResult::Skipped,
                                                     .granted = false},
                                           VideoCase{.name = "Failed",
                                                     .fromVideoButton = true,
                                                     .result = VideoResult::Failed,
                                                     .granted = false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same Finished result grants the upgrade while the shop is open, so the destroyed screen is
// the only difference. The ads still hold the request when the button is gone, and ending it must
// neither reach the dead button nor change the save.
TEST_F(UpgradeScreenTest, AVideoFinishingAfterTheShopClosedIsIgnored) {
    Price("wheels_2", 800, true);
    UpgradeScreen& screen = Open();
    screen.SelectUpgradePanel(M::WHEELS);
    Item(screen, "wheels_2").OnFreeVideoButtonPressed();
    Engine::GameObject::DestroyImmediate(&screen.gameObject());
    m_ads->End(VideoResult::Finished);
    EXPECT_FALSE(manager->HasUnlocked(M::WHEELS, "wheels_2"));
    EXPECT_EQ(manager->GetEquippedUpgrade(M::WHEELS), "");
}

// ---- tabs

TEST_F(UpgradeScreenTest, PressingATabShowsItsPanelAndFreesThePreviousTab) {
    // With nothing affordable the shop opens on the head lights, which makes that the tab to be
    // left.
    Bank(0);
    UpgradeScreen& screen = Open();
    Engine::GameObject* lights = screen.currentSelectedTab();
    Engine::GameObject* paint =
        &screen.UpgradeTabsRoot()->transform().GetChild(M::PAINT)->gameObject();
    // A pointer press selects the tab before its click.
    Engine::UI::EventSystem::SetSelectedGameObject(paint);
    // By now the event system already names the new tab as selected, so the shop cannot use that
    // selection to learn which tab it is leaving. The checks below confirm that the old tab is
    // freed all the same.
    paint->GetComponent<Engine::UI::Button>()->Press();
    EXPECT_EQ(ShownPanel(screen), M::PAINT);
    EXPECT_EQ(screen.currentSelectedTab(), paint);
    EXPECT_TRUE(lights->GetComponent<Engine::UI::Button>()->interactable());
    EXPECT_FALSE(paint->GetComponent<Engine::UI::Button>()->interactable());
}

// ---- on the game's screen stack

TEST_F(UpgradeScreenTest, PushedByIdItOpensOverTheStartScreenAndBackPopsIt) {
    // Uses the real stack instead of Open, so a start screen must be on top before the shop is
    // pushed over it.
    StartManager();
    Settle();
    const std::string start = TopScreen();
    ASSERT_FALSE(start.empty());
    // The cast gives null both when the push fails and when the id leads to another type of
    // screen, so one assertion covers both.
    auto* pushed = dynamic_cast<UpgradeScreen*>(
        GameScreenManager::PushScreen(GameScreenManager::UPGRADE_SCREEN));
    ASSERT_NE(pushed, nullptr);
    Settle(5);
    EXPECT_NE(TopScreen(), start);
    EXPECT_EQ(ShownPanel(*pushed), M::HEAD_LIGHTS);
    // Going back ends the pushed screen's turn on the stack, so the pointer is not used after this
    // call.
    pushed->OnBackPressed();
    Settle();
    EXPECT_EQ(TopScreen(), start);
}

// ---- the shop's cameras

TEST_F(UpgradeScreenTest, TheOpenTabsCameraLeadsAndACameraLeftIsNegated) {
    Bank(0);
    // The chase scene first: the cameras stand in it, as they do in the game.
    StartManager();
    Settle();
    Engine::RegisterCameraTypes();
    Engine::GameObject* rig = Engine::GameObject::Create("Rig");
    std::string refs;
    std::vector<Engine::VirtualCamera*> cams;
    // One camera per category, in category order, so that cams can be indexed with the same values
    // as tabs and panels.
    for (int i = 0; i < 5; ++i) {
        Engine::GameObject* cam = Engine::GameObject::Create("Cam" + std::to_string(i), rig);
        cams.push_back(cam->AddComponent<Engine::VirtualCamera>());
        cams.back()->SetEnabled(false);  // as the opening scene holds them
        // Builds one JSON reference per camera, with a comma before all but the first. For i = 1
        // it adds ,{"ref": "Rig/Cam1", "component": "VirtualCamera"} to the list.
        refs += std::string(i ? "," : "") + R"({"ref": "Rig/Cam)" + std::to_string(i) +
                R"(", "component": ")" + "VirtualCamera\"}";
    }
    // Has to exist before the shop is pushed, as the shop leads these cameras from the moment it
    // opens its first tab.
    GameplayTest::Build<UpgradeCameras>("UpgradeCameras", "{\"m_cameras\": [" + refs + "]}", {rig});
    auto priorities = [&] {
        std::vector<std::int32_t> out;
        for (auto* cam : cams)
            out.push_back(cam->priority());
        return out;
    };
    auto switchedOn = [&] {
        std::vector<bool> out;
        for (auto* cam : cams)
            out.push_back(cam->enabled());
        return out;
    };
    auto* screen = dynamic_cast<UpgradeScreen*>(
        GameScreenManager::PushScreen(GameScreenManager::UPGRADE_SCREEN));
    ASSERT_NE(screen, nullptr);
    Settle(5);
    // The open tab's camera is at 100 and on. The others keep the 0 they started with, because no
    // tab of theirs has been opened yet.
    EXPECT_THAT(priorities(), ElementsAre(0, 100, 0, 0, 0));
    EXPECT_THAT(switchedOn(), ElementsAre(false, true, false, false, false));
    EXPECT_EQ(Engine::VirtualCamera::Live(), cams[M::HEAD_LIGHTS]);

    Engine::GameObject* paint =
        &screen->UpgradeTabsRoot()->transform().GetChild(M::PAINT)->gameObject();
    Engine::UI::EventSystem::SetSelectedGameObject(paint);
    paint->GetComponent<Engine::UI::Button>()->Press();
    // Changing tabs turns the left camera from 100 to -100 and switches it off, while the new one
    // rises to 100. Cameras of tabs not visited stay at 0.
    EXPECT_THAT(priorities(), ElementsAre(0, -100, 100, 0, 0));
    EXPECT_THAT(switchedOn(), ElementsAre(false, false, true, false, false));

    screen->OnBackPressed();
    Settle();
    // Closing the shop treats the last open tab like one that was left, so paint joins the head
    // lights at -100.
    EXPECT_THAT(priorities(), ElementsAre(0, -100, -100, 0, 0));
    // Off as well: the rig outlives the chase, whose cameras a police scene
    // does without, and the highest enabled camera would take its view.
    EXPECT_THAT(switchedOn(), ElementsAre(false, false, false, false, false));
    for (auto* cam : cams)
        EXPECT_NE(Engine::VirtualCamera::Live(), cam);

    ASSERT_NE(GameScreenManager::PushScreen(GameScreenManager::UPGRADE_SCREEN), nullptr);
    Settle(5);
    // A camera that was negated comes back to 100 when its tab opens again. Paint keeps its -100
    // from the earlier visit, since nothing resets the cameras between two openings.
    EXPECT_THAT(priorities(), ElementsAre(0, 100, -100, 0, 0));
    EXPECT_THAT(switchedOn(), ElementsAre(false, true, false, false, false));
}

// ---- the start screen's shop button

class ShopButtonTest : public UpgradeScreenTest {
protected:
    // The base SetUp comes first, as Price needs the list it creates. The 5000 matters because
    // unpriced upgrades cost 500, which a bank of 800 would cover. The price of wheels_1 is left
    // to each test.
    void SetUp() override {
        UpgradeScreenTest::SetUp();
        Zembra::SetString(BucketGameplay::GENDER, "MALE");  // no officer to pick first
        // Only wheels_1 is within reach of the banks below.
        for (const char* id :
             {"wheels_2", "wheels_3", "head_lights_1", "paint_1", "body_1", "grill_1"})
            Price(id, 5000);
    }
    // Returns null when another screen is on top, so callers also use it to tell whether the start
    // screen is the current one.
    static StartScreen* Start() {
        return dynamic_cast<StartScreen*>(
            ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen());
    }
    static Engine::GameObject& ShopButton(StartScreen& start) {
        Engine::Transform* button = start.transform().Find("ShopButton");
        if (!button) throw std::runtime_error("the start screen has no shop button");
        return button->gameObject();
    }
    // Reads the state from the animation the button is playing, so a test sees what the player
    // would see.
    static std::string ShopState(StartScreen& start) {
        return ShopButton(start).GetComponent<ZBCore::UI::UIAnimator>()->GetCurrentAnim();
    }
};

struct ShopButtonCase {
    const char* name;
    std::int64_t bank;
    bool lockedVideo;    // wheels_2 a video reward
    bool ownAffordable;  // wheels_1 unlocked already
    const char* state;
};
void PrintTo(const ShopButtonCase& c, std::ostream* os) {
    *os << c.name;
}

class ShopButtonStateTest : public ShopButtonTest,
                            public ::testing::WithParamInterface<ShopButtonCase> {};

// Prices, ownership and bank are all set before the manager starts, so the start screen finds them
// in place when it first chooses the button's animation.
TEST_P(ShopButtonStateTest, ShowsANewItemWhileSomeLockedUpgradeIsAffordable) {
    const ShopButtonCase& c = GetParam();
    Price("wheels_1", 800);
    // SetUp has already priced wheels_2, so its entry is changed in place; another Price call
    // would add a second entry for the same id.
    if (c.lockedVideo)
        for (auto& entry : *GameplaySection().carUpgradeSettings)
            if (entry->clientID == "wheels_2") entry->isVideoReward = true;
    if (c.ownAffordable) manager->CarUpgraded(M::WHEELS, "wheels_1");
    Bank(c.bank);
    StartManager();
    Settle();
    StartScreen* start = Start();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(ShopState(*start), c.state);
}

// 800 against 799 tests the exact edge for wheels_1. The video row has no money and still shows a
// new item, although wheels_2 costs 5000. In the last row 800 covers only wheels_1, which is
// already owned, so nothing is left to announce.
INSTANTIATE_TEST_SUITE_P(Cases, ShopButtonStateTest,
                         ::testing::Values(ShopButtonCase{.name = "ThePriceIsCovered",
                                                          .bank = 800,
                                                          .lockedVideo = false,
                                                          .ownAffordable = false,
                                                          .state = "ShopButton-NewItem"},
                                           ShopButtonCase{.name = "NothingIsCovered",
                                                          .bank = 799,
                                                          .lockedVideo = false,
                                                          .ownAffordable = false,
                                                          .state = "ShopButton-Idle"},
                                           ShopButtonCase{.name = "ALockedVideoNeedsNoMoney",
                                                          .bank = 0,
                                                          .lockedVideo = true,
                                                          .ownAffordable = false,
                                                          .state = "ShopButton-NewItem"},
                                           ShopButtonCase{.name = "TheCoveredOneIsOwned",
                                                          .bank = 800,
                                                          .lockedVideo = false,
                                                          .ownAffordable = true,
                                                          .state = "ShopButton-Idle"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows the full round trip. The bank holds just the price of wheels_1, so buying it leaves 800
// - 800 = 0 and the remaining upgrades at 5000 are out of reach.
TEST_F(ShopButtonTest, ItOpensTheShopAndComingBackShowsWhatIsLeftToBuy) {
    Price("wheels_1", 800);
    Bank(800);
    StartManager();
    Settle();
    StartScreen* start = Start();
    ASSERT_NE(start, nullptr);
    ASSERT_EQ(ShopState(*start), "ShopButton-NewItem");

    ShopButton(*start).GetComponent<Engine::UI::Button>()->Press();
    Settle(5);
    auto* shop =
        dynamic_cast<UpgradeScreen*>(ZBCore::UI::ScreenManager::Instance()->GetCurrentScreen());
    ASSERT_NE(shop, nullptr) << "the shop button opened " << TopScreen();
    Item(*shop, "wheels_1").OnButtonPressed();
    ASSERT_EQ(Money(), 0);

    shop->OnBackPressed();
    Settle(5);
    // The start screen stays under the shop and the same object comes back on top. Its button
    // therefore has to be refreshed on the return, because no new screen is built to work the
    // state out afresh.
    ASSERT_EQ(Start(), start);
    EXPECT_EQ(ShopState(*start), "ShopButton-Idle");
}

}  // namespace
