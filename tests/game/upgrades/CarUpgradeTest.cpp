// The police-car upgrades: prices and unlocks of the manager, the saved lists,
// the controller fitting variants, paint and bodies on a model, the record of
// the equipped car and the player car wearing the equipped body.

#include "game/flow/GameFlowTestSupport.h"

#include "core/Zembra.h"
#include "game/chase/CarPlayer.h"
#include "game/flow/SaveData/BucketCarUpgrades.h"
#include "game/upgrades/CarCosmeticAnalytics.h"
#include "game/upgrades/CarUpgradeController.h"
#include "game/upgrades/CarUpgradeManager.h"
#include "gameplay/economy/GameProgressManager.h"
#include "gameplay/economy/SimpleBank.h"
#include "platform/engine/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <gmock/gmock.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using M = CarUpgradeManager;
using Settings = ZBGameSettings::GameSettings;

// Three wheels, two paints (one made before the second body existed), two bodies.
constexpr const char* CATALOGUE = R"({
  "m_upgradeCategories": [{"upgradeCategory": "WHEELS"}, {"upgradeCategory": "HEAD_LIGHTS"},
                          {"upgradeCategory": "PAINT"}, {"upgradeCategory": "BODY"},
                          {"upgradeCategory": "GRILL"}],
  "m_carUpgrades": [
    {"clientID": "wheels_1", "upgradeCategory": "WHEELS"},
    {"clientID": "wheels_2", "upgradeCategory": "WHEELS"},
    {"clientID": "wheels_3", "upgradeCategory": "WHEELS"},
    {"clientID": "head_lights_1", "upgradeCategory": "HEAD_LIGHTS"},
    {"clientID": "paint_1", "upgradeCategory": "PAINT",
     "extraAssets": ["Materials/CarPaintBlue-Default", "Materials/CarPaintBlue-Interceptor",
                     "Materials/CarPaintBlue-Van"]},
    {"clientID": "paint_old", "upgradeCategory": "PAINT",
     "extraAssets": ["Materials/CarPaintBlack-Default"]},
    {"clientID": "body_1", "upgradeCategory": "BODY", "extraAssets": ["Prefabs/PoliceCar-Interceptor"]},
    {"clientID": "body_2", "upgradeCategory": "BODY", "extraAssets": ["Prefabs/PoliceCar-Van"]},
    {"clientID": "grill_1", "upgradeCategory": "GRILL"}
  ]})";

// Builds a manager from the catalogue above and offers helpers that set prices and money, read the
// saved lists and lay out a model. Tests change state through the manager and then look at the
// save data, the announced events or the model's parts.
class CarUpgradeTest : public GameFlowTest::GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        CarUpgradeController::ResetEvents();
        manager = &GameplayTest::Build<CarUpgradeManager>("CarUpgradeManager", CATALOGUE);
    }
    // The controller's events are static and the subscribers capture locals of a test by
    // reference. They are dropped here so that nothing in the base teardown or a later test can
    // call them.
    void TearDown() override {
        CarUpgradeController::ResetEvents();
        GameFlowFixture::TearDown();
    }

    // Appends a price entry and never replaces one, so pricing an id twice leaves two entries. A
    // test that needs new prices empties the list first.
    void Price(const std::string& id, std::int32_t cost, bool video = false) {
        auto& section = GameplaySection();
        // The list is optional and created on first use. Calling emplace() without the check would
        // throw away the entries added before.
        if (!section.carUpgradeSettings) section.carUpgradeSettings.emplace();
        auto entry = std::make_unique<Settings::CarUpgradeSettings>();
        entry->clientID = id;
        entry->cost = cost;
        entry->isVideoReward = video;
        section.carUpgradeSettings->push_back(std::move(entry));
    }
    static void Bank(std::int64_t money) {
        ZBGameplay::SimpleBank::Instance()->OverrideMoney(money);
    }
    // Reads the saved list itself rather than asking the manager, so that a test sees what was
    // really stored for that category.
    static std::vector<std::string> Unlocked(M::UpgradeCategory category) {
        return Zembra::GetList<std::string>(BucketCarUpgrades::UNLOCKED_UPGRADES,
                                            M::SubKey(category));
    }

    // A model as the packaged ones are laid out: four wheel variants, a body renderer.
    CarUpgradeController& Model(int wheelVariants = 4) {
        Engine::GameObject* root = Engine::GameObject::Create("Model");
        // The model is inactive while its parts and references are put together, and is activated
        // last so that the controller starts with its fields filled.
        root->SetActive(false);
        root->AddComponent<Engine::MeshRenderer>();
        // Child 0 is the stock part and child n belongs to the n-th wheel of the catalogue. The
        // default of four therefore covers the stock wheel and wheels_1 to wheels_3.
        Engine::GameObject* wheels = Engine::GameObject::Create("Wheels", root);
        for (int i = 0; i < wheelVariants; ++i)
            Engine::GameObject::Create("Variant" + std::to_string(i), wheels);
        auto* controller = root->AddComponent<CarUpgradeController>();
        // The references are looked up by path, starting from the roots passed as the last
        // argument, so the object names used above must match these strings.
        EXPECT_TRUE(GameplayTest::SetFields(*controller,
                                            R"({"m_wheelsParent": {"ref": "Model/Wheels"},
                "m_bodyRenderer": [{"ref": "Model", "component": "MeshRenderer"}]})",
                                            {root}));
        root->SetActive(true);
        return *controller;
    }
    // Reports the active flag of each wheel variant in child order. The model must have a child
    // called Wheels, because the result of Find() is used without a check.
    static std::vector<bool> Shown(const CarUpgradeController& model) {
        std::vector<bool> shown;
        Engine::Transform& wheels = *model.transform().Find("Wheels");
        for (int i = 0; i < wheels.childCount(); ++i)
            shown.push_back(wheels.GetChild(i)->gameObject().activeSelf());
        return shown;
    }
    static std::string PaintOf(const CarUpgradeController& model) {
        const auto* material = model.GetComponent<Engine::MeshRenderer>()->sharedMaterial();
        return material ? material->name() : "<none>";
    }

    // Borrowed from the object that Build() creates; the fixture does not delete it.
    CarUpgradeManager* manager = nullptr;
};

// ---- prices

struct PriceCase {
    const char* name;
    // False leaves the gameplay section without a price list at all, which is a different case
    // from a list that lacks the id.
    bool withSettingsList;
    const char* id;
    std::int32_t price;
    bool video;
    // The bank holds 0 in these cases, so a priced upgrade can be affordable only by being a video
    // reward.
    bool affordableWithEmptyBank;
};

void PrintTo(const PriceCase& c, std::ostream* os) {
    *os << c.name;
}

class UpgradePriceTest : public CarUpgradeTest, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(UpgradePriceTest, PriceVideoFlagAndAffordability) {
    const PriceCase& c = GetParam();
    if (c.withSettingsList) {
        Price("wheels_1", 250);
        Price("body_2", 2500, true);
    } else {
        GameplaySection();  // a gameplay section without carUpgradeSettings
    }
    Bank(0);
    EXPECT_EQ(manager->GetPrice(c.id), c.price);
    EXPECT_EQ(manager->IsVideoReward(c.id), c.video);
    EXPECT_EQ(manager->CanAfford(c.id), c.affordableWithEmptyBank);
}

// An upgrade without an entry costs 500, whether the list lacks its id or there is no list. The
// two body_2 rows show the difference: with the list it costs 2500 and is a video reward, without
// it the price is 500 and the video flag is off.
INSTANTIATE_TEST_SUITE_P(Cases, UpgradePriceTest,
                         ::testing::Values(PriceCase{.name = "PricedEntry",
                                                     .withSettingsList = true,
                                                     .id = "wheels_1",
                                                     .price = 250,
                                                     .video = false,
                                                     .affordableWithEmptyBank = false},
                                           PriceCase{.name = "VideoEntryIsAlwaysAffordable",
                                                     .withSettingsList = true,
                                                     .id = "body_2",
                                                     .price = 2500,
                                                     .video = true,
                                                     .affordableWithEmptyBank = true},
                                           PriceCase{.name = "NoEntryCostsTheBackUp",
                                                     .withSettingsList = true,
                                                     .id = "grill_1",
                                                     .price = 500,
                                                     .video = false,
                                                     .affordableWithEmptyBank = false},
                                           PriceCase{.name = "NoSettingsListCostsTheBackUp",
                                                     .withSettingsList = false,
                                                     .id = "body_2",
                                                     .price = 500,
                                                     .video = false,
                                                     .affordableWithEmptyBank = false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarUpgradeTest, TheMostExpensiveAffordableIsTheFirstOfEqualPricesNeverFreeNorVideo) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::int32_t>> prices;  // others: video rewards
        std::vector<const char*> unlocked;
        std::int64_t bank;
        const char* expected;  // nullptr: none
    };
    // With 1200 in the bank, the 1500 grill is out of reach and two upgrades share the best price
    // of 1000. The one that comes first in the catalogue, wheels_2, wins. Once it is unlocked the
    // choice moves on to head_lights_1 rather than down to the 500 wheel.
    const Case cases[] = {
        {"FirstThousandOfFourLocked",
         {{"wheels_1", 500}, {"wheels_2", 1000}, {"head_lights_1", 1000}, {"grill_1", 1500}},
         {},
         1200,
         "wheels_2"},
        {"AnUnlockedOneIsPassedOver",
         {{"wheels_1", 500}, {"wheels_2", 1000}, {"head_lights_1", 1000}, {"grill_1", 1500}},
         {"wheels_2"},
         1200,
         "head_lights_1"},
        {"PriceZeroIsNeverChosen", {{"wheels_1", 0}}, {}, 1200, nullptr},
        {"NothingAffordable", {{"wheels_1", 5000}}, {}, 1200, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one save, so the unlocks of the previous case are cleared first. Only
        // the WHEELS list needs it, since the cases write to no other.
        Zembra::SetList<std::string>(BucketCarUpgrades::UNLOCKED_UPGRADES, {}, "WHEELS");
        // Starts an empty price list for each case, because Price() only appends.
        GameplaySection().carUpgradeSettings.emplace();
        for (const CarUpgradeData& upgrade : manager->CarUpgrades()) {
            // An empty optional means the case does not mention this upgrade, which turns it into
            // a video reward costing 1. A listed price of 0 is still a value, so wheels_1 in the
            // zero-price case stays an ordinary upgrade and tests the price rule alone.
            std::optional<std::int32_t> price;
            for (const auto& [id, cost] : c.prices)
                if (upgrade.clientID == id) price = cost;
            // Every other upgrade is a cheap video reward, which must never be chosen.
            Price(upgrade.clientID, price.value_or(1), !price);
        }
        // Each call overwrites the whole list and files the id under WHEELS. A case may therefore
        // name at most one unlocked upgrade, and it has to be a wheel.
        for (const char* id : c.unlocked)
            Zembra::SetList<std::string>(BucketCarUpgrades::UNLOCKED_UPGRADES, {id}, "WHEELS");
        Bank(c.bank);
        const CarUpgradeData* best = manager->FindMostExpensiveAffordableUpgrade();
        if (c.expected) {
            ASSERT_NE(best, nullptr);
            EXPECT_EQ(best->clientID, c.expected);
        } else {
            EXPECT_EQ(best, nullptr);
        }
    }
}

// Everything costs 800, so 799 and 800 sit on either side of the limit. After the unlock the money
// is still there, but no locked upgrade is left to spend it on.
TEST_F(CarUpgradeTest, AnyUpgradeIsAffordableOnlyWhileALockedOneCanBePaid) {
    GameplaySection().carUpgradeSettings.emplace();
    for (const CarUpgradeData& upgrade : manager->CarUpgrades())
        Price(upgrade.clientID, 800);
    Bank(799);
    EXPECT_FALSE(M::CanAffordAnyUpgrade());
    Bank(800);
    EXPECT_TRUE(M::CanAffordAnyUpgrade());
    manager->DebugUnlockAllUpgrades();
    EXPECT_FALSE(M::CanAffordAnyUpgrade());
}

// ---- saves

TEST_F(CarUpgradeTest, RepeatedEquipsKeepTheIdOnceUnderTheCategorySubKey) {
    for (int i = 0; i < 3; ++i)
        manager->CarUpgraded(M::WHEELS, "wheels_2");
    manager->CarUpgraded(M::WHEELS, "wheels_1");
    manager->CarUpgraded(M::WHEELS, "wheels_2");
    // Five equips leave two ids, in the order in which they were first unlocked. Equipping
    // wheels_2 again at the end changes the current upgrade but not its place in the list.
    EXPECT_THAT(Unlocked(M::WHEELS), ElementsAre("wheels_2", "wheels_1"));
    EXPECT_TRUE(manager->HasUnlocked(M::WHEELS, "wheels_1"));
    // Unlocks are kept per category, so the same id is unknown when asked for under another one.
    EXPECT_FALSE(manager->HasUnlocked(M::PAINT, "wheels_1"));
    EXPECT_EQ(manager->GetEquippedUpgrade(M::WHEELS), "wheels_2");
    EXPECT_EQ(manager->GetEquippedUpgrade(M::GRILL), "");

    const nlohmann::json stored = StoredBucket(BucketCarUpgrades::BUCKET_KEY);
    // This has to be an ASSERT, because value() throws on JSON that is not an object.
    ASSERT_TRUE(stored.is_object()) << stored.dump();
    // The save layer files a sub-key's value as key + sub-key.
    EXPECT_EQ(stored.value("current_upgradeWHEELS", std::string()), "wheels_2") << stored.dump();
    // The list is saved as JSON text inside a string value, so the check looks for that text
    // instead of comparing arrays.
    EXPECT_THAT(stored.value("unlocked_upgradesWHEELS", std::string()),
                ::testing::HasSubstr(R"(["wheels_2","wheels_1"])"))
        << stored.dump();
    // The key without a sub-key must not appear, or the categories would share one entry.
    EXPECT_FALSE(stored.contains(BucketCarUpgrades::CURRENT_UPGRADE)) << stored.dump();
}

// The ids are written straight into the save, as an older catalogue could have left them. The
// unknown wheel is dropped without leaving a null in the result, and the valid grill still comes
// through.
TEST_F(CarUpgradeTest, ASavedIdNoLongerInTheCatalogueIsSkipped) {
    Zembra::SetString(BucketCarUpgrades::CURRENT_UPGRADE, "wheels_retired", "WHEELS");
    Zembra::SetString(BucketCarUpgrades::CURRENT_UPGRADE, "grill_1", "GRILL");
    const auto equipped = manager->GetEquippedUpgrades();
    ASSERT_EQ(equipped.size(), 1u);
    EXPECT_EQ(equipped[0]->clientID, "grill_1");
}

TEST_F(CarUpgradeTest, EquippingAnnouncesTheCategoryAndId) {
    std::vector<std::string> heard;
    GameplayEvents::CarUpgraded.Subscribe(ZBCore::Events::SubscriberId::Key(this),
                                          [&](M::UpgradeCategory c, const std::string& id) {
                                              // The inner parentheses make a std::string first, so
                                              // the sum is valid even where SubKey() yields a
                                              // plain character pointer.
                                              heard.push_back(M::SubKey(c) + (" " + id));
                                          });
    manager->CarUpgraded(M::GRILL, "grill_1", true);
    manager->ForceCarBodyUpdate();  // no body equipped: nothing
    manager->CarUpgraded(M::BODY, "body_1");
    // Announces the equipped body a second time without a new equip, which accounts for the
    // repeated last entry.
    manager->ForceCarBodyUpdate();
    EXPECT_THAT(heard, ElementsAre("GRILL grill_1", "BODY body_1", "BODY body_1"));
}

// ---- the controller

TEST_F(CarUpgradeTest, AVariantShowsItsChildOnlyAndTheStockPartFitsAnUnknownId) {
    CarUpgradeController& model = Model();
    // One frame lets the controller finish its set-up, so that it is ready for the manager's
    // announcements.
    host.Step();
    // The rows run on the same model one after another, so each also shows that the variant of the
    // row before is switched off. The third wheel of the catalogue maps to child 3, and an id the
    // catalogue lacks falls back to child 0.
    const struct {
        const char* id;
        std::vector<bool> shown;
    } cases[] = {
        {"wheels_3", {false, false, false, true}},
        {"wheels_1", {false, true, false, false}},
        {"wheels_retired", {true, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        manager->CarUpgraded(M::WHEELS, c.id);
        EXPECT_EQ(Shown(model), c.shown);
    }
}

TEST_F(CarUpgradeTest, PaintTakesTheElementOfTheModelsBodyAndSkipsAPaintWithoutOne) {
    // A paint holds one material per body, with the default body first, so the element is the
    // model index plus one: -1 gives element 0 and 1 gives element 2. The paint paint_old has a
    // single element, so there is nothing at 2 and the renderer keeps what it had.
    const struct {
        const char* name;
        std::int32_t modelIndex;
        const char* paint;
        const char* expected;
    } cases[] = {
        {"DefaultBodyTakesElementZero", -1, "paint_1", "CarPaintBlue-Default"},
        {"SecondBodyTakesElementTwo", 1, "paint_1", "CarPaintBlue-Van"},
        {"APaintShortOfTheBodyLeavesTheMaterial", 1, "paint_old", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CarUpgradeController& model = Model();
        ASSERT_TRUE(GameplayTest::SetFields(
            model, "{\"m_carModelIndex\": " + std::to_string(c.modelIndex) + "}"));
        // The controller is called directly here, so the result depends on the index just set and
        // not on a saved body.
        model.Equip(M::PAINT, c.paint);
        EXPECT_THAT(PaintOf(model), ::testing::HasSubstr(c.expected));
        // Destroyed at once rather than at the end of a frame, so the models of two cases never
        // exist side by side.
        Engine::GameObject::DestroyImmediate(&model.gameObject());
    }
}

TEST_F(CarUpgradeTest, TheSetUpFitsEverythingEquippedButTheBody) {
    // The three upgrades are saved before any model exists, so the fitting checked below can come
    // only from the controller's own set-up reading the save.
    manager->CarUpgraded(M::WHEELS, "wheels_2");
    manager->CarUpgraded(M::PAINT, "paint_1");
    manager->CarUpgraded(M::BODY, "body_2");
    std::vector<std::pair<Engine::GameObject*, Engine::GameObject*>> swaps;
    CarUpgradeController::BodyReplaced.Subscribe(
        ZBCore::Events::SubscriberId::Key(this),
        [&](Engine::GameObject* o, Engine::GameObject* n) { swaps.emplace_back(o, n); });
    CarUpgradeController& model = Model();
    host.Step();
    // The set-up takes the equipped body as the one the model already has: it adopts the index and
    // replaces nothing. Otherwise a new model could trigger another replacement as it starts.
    EXPECT_TRUE(swaps.empty());
    // Index 1 is the second body, body_2. The paint therefore uses its element 2, the Van
    // material, while wheels_2 shows child 2.
    EXPECT_EQ(model.carModelIndex(), 1);
    EXPECT_EQ(model.carPaintIndex(), 0);
    EXPECT_EQ(Shown(model), (std::vector<bool>{false, false, true, false}));
    EXPECT_THAT(PaintOf(model), ::testing::HasSubstr("CarPaintBlue-Van"));
}

TEST_F(CarUpgradeTest, EquippingABodyBuildsTheNewModelAndDestroysTheOld) {
    CarUpgradeController& model = Model();
    host.Step();
    // Turns empty when the old model is destroyed, which a raw pointer could not show. The pairs
    // in swaps do hold raw pointers, so their first member must not be followed after the frame
    // below.
    Engine::Ref<Engine::GameObject> old(&model.gameObject());
    std::vector<std::pair<Engine::GameObject*, Engine::GameObject*>> swaps;
    CarUpgradeController::BodyReplaced.Subscribe(
        ZBCore::Events::SubscriberId::Key(this),
        [&](Engine::GameObject* o, Engine::GameObject* n) { swaps.emplace_back(o, n); });
    manager->CarUpgraded(M::BODY, "body_1");
    host.Step();
    EXPECT_FALSE(old);
    ASSERT_EQ(swaps.size(), 1u);
    CarUpgradeController* next = CarUpgradeController::Current();
    ASSERT_NE(next, nullptr);
    // The object announced as the replacement has to be the one that Current() now returns, so
    // listeners and later callers agree on the model.
    EXPECT_EQ(&next->gameObject(), swaps[0].second);
    EXPECT_EQ(next->carModelIndex(), 0);
}

// ---- the record of the equipped car

TEST_F(CarUpgradeTest, TheCarRecordCarriesTheLevelAndFiveCategoriesEmptyWhereStock) {
    TestSupport::RecordingAnalytics records;
    // The access layer is set up again with the recorder as an analytics target. It is reset
    // first, then core comes before analytics, and all of it precedes the upgrades and the event
    // below.
    ZBCore::Ziroduzi::Reset();
    ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_save.get(), m_useStats.get(), {}, nullptr,
                                             m_coreUI.get(), nullptr, nullptr, {}, nullptr);
    ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &records);
    ZBGameplay::GameProgressManager::Instance()->OverrideLevel(4);
    manager->CarUpgraded(M::HEAD_LIGHTS, "head_lights_1");
    manager->CarUpgraded(M::BODY, "body_2");
    ASSERT_NE(manager->cosmeticAnalytics(), nullptr);

    // Starting a game is what makes the manager's analytics write the record, so the level and the
    // equipped parts have to be set before this call.
    GameplayEvents::SendGameStartedEvent();

    const auto closed = GameFlowTest::ClosedNamed(records, CarCosmeticAnalytics::EVENT_NAME);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(GameFlowTest::Int(closed[0], "generic_int_0"), 4);
    // The five strings follow the order wheels, head lights, paint, body, grill. A category still
    // at stock is sent as an empty string and not left out, so the positions stay fixed.
    const char* expected[] = {"", "head_lights_1", "", "body_2", ""};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(GameFlowTest::Str(closed[0], "generic_string_" + std::to_string(c)), expected[c])
            << c;
    // The record must be closed as well as sent, with none left open under the same name.
    EXPECT_TRUE(GameFlowTest::OpenNamed(records, CarCosmeticAnalytics::EVENT_NAME).empty());
}

// ---- the player car's body

class EquippedBodyChaseTest : public GameFlowTest::GameManagerFixture {
protected:
    void SetUp() override {
        GameManagerFixture::SetUp();
        CarUpgradeController::ResetEvents();
        // The driving part has to run, because these checks need a player car in the scene.
        GameplaySection().skipDrivingGame = false;
        manager = &GameplayTest::Build<CarUpgradeManager>("CarUpgradeManager", CATALOGUE);
    }
    void TearDown() override {
        CarUpgradeController::ResetEvents();
        GameManagerFixture::TearDown();
    }
    // Gives the body index of the geometry the car is wearing. The value -99 marks a car without a
    // body or a body without a controller, and cannot be mistaken for -1, the default body, or for
    // a catalogue index.
    static std::int32_t BodyIndexOf(const CarPlayer& car) {
        Engine::GameObject* body = car.ExternalGeometry();
        const auto* controller = body ? body->GetComponent<CarUpgradeController>() : nullptr;
        return controller ? controller->carModelIndex() : -99;
    }

    CarUpgradeManager* manager = nullptr;
};

TEST_F(EquippedBodyChaseTest, TheChaseStartsWithTheEquippedBodyAndTakesASwappedOne) {
    // The body is equipped before the game manager starts, so the car has to pick it up from the
    // save and not from an announcement.
    manager->CarUpgraded(M::BODY, "body_1");
    StartManager();
    Settle();
    auto* car = Engine::GameObject::FindObjectOfType<CarPlayer>();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(BodyIndexOf(*car), 0);

    // The shop swaps the body while the car waits at the start screen.
    manager->CarUpgraded(M::BODY, "body_2");
    // Gives the replacement time to reach the car before its geometry is read again.
    Settle(2);
    EXPECT_EQ(BodyIndexOf(*car), 1);
    // A single controller means the old body is gone and not merely hidden behind the new one.
    EXPECT_EQ(Engine::GameObject::FindObjectsOfType<CarUpgradeController>().size(), 1u);
}

}  // namespace
