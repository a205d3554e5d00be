/*
 * Tests the cosmetic manager, the unlock record it owns, and the button that cycles through what
 * is unlocked. A test first seeds saved values, settings or progress, then calls MakeCosmetics,
 * and then drives the manager and compares lists, ids, events and stored values. The order counts:
 * what the manager should read at its start must be there before MakeCosmetics, and Listen comes
 * after it so that the unlock of the default isn't recorded. Calling RestartRun and then
 * MakeCosmetics again shows what survives in the store under "player".
 */
#include "../RewardsTestSupport.h"

#include "core/Zembra.h"
#include "gameplay/rewards/CosmeticButton.h"
#include "platform/device/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <gmock/gmock.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZBGameplay::CosmeticManager;
using ZBGameplay::UnlockManager;

// Adds an event log to the rewards fixture. The tests that don't call Listen leave it empty and
// look only at the state.
class CosmeticsTest : public RewardsTest::RewardsFixture {
protected:
    // Every event of the unlock record, in order.
    void Listen() {
        using ZBCore::Events::SubscriberId;
        // The key pairs this fixture with a number of its own for each event, which keeps the
        // three subscriptions apart. The handlers hold a plain pointer to the fixture, so they
        // must not run after it is gone.
        UnlockManager::CosmeticEquipped.Subscribe(
            SubscriberId::Key(this, 1),
            [this](std::string id) { events.push_back("equipped " + id); });
        UnlockManager::CosmeticUnlocked.Subscribe(
            SubscriberId::Key(this, 2),
            [this](std::string id) { events.push_back("unlocked " + id); });
        UnlockManager::CosmeticSkipped.Subscribe(
            SubscriberId::Key(this, 3),
            [this](std::string id) { events.push_back("skipped " + id); });
    }
    // Asks for the manager on each call, so after a restart it reads the new record and not the
    // old one.
    const UnlockManager& Record() { return Manager().unlockManager(); }

    // All three kinds of event go into one list, which lets a test check their order against each
    // other.
    std::vector<std::string> events;
};

// ---- the unlock record

TEST_F(CosmeticsTest, AFirstRunUnlocksEquipsAndSavesTheDefaultAndARestartReadsItBack) {
    MakeCosmetics({"A", "B", "C", "D"});
    EXPECT_THAT(Record().GetUnlockedItems(), ElementsAre("A"));
    EXPECT_EQ(Manager().GetClientIDOfCurrentCosmetic(), "A");
    EXPECT_THAT(Record().GetSeenCosmetics(), ElementsAre("A"));
    EXPECT_THAT(Record().GetSkippedItems(), IsEmpty());
    // The second argument asks for the item to be equipped as well, so C is the current one after
    // the restart.
    Manager().UnlockItemWithClientID("C", true);
    Manager().SkipItemWithClientID("B");

    // Nothing is unlocked or skipped after this line, so the values below must come from the saved
    // data.
    RestartRun();
    MakeCosmetics({"A", "B", "C", "D"});
    EXPECT_THAT(Record().GetUnlockedItems(), ElementsAre("A", "C"));
    EXPECT_EQ(Manager().GetClientIDOfCurrentCosmetic(), "C");
    EXPECT_THAT(Record().GetSkippedItems(), ElementsAre("B"));
    // Seen ids keep the order in which they were unlocked or skipped: A at the start, then C, then
    // B. D is still unseen, so the skip of B is held.
    EXPECT_THAT(Record().GetSeenCosmetics(), ElementsAre("A", "C", "B"));
    // Reads the store directly; the empty fallback would show a key that was never written.
    EXPECT_EQ(Zembra::GetString("current_cosmetic", "", "player"), "C");
}

TEST_F(CosmeticsTest, EquipComesBeforeUnlockAndASecondUnlockRaisesNothing) {
    MakeCosmetics({"A", "B", "C"});
    Listen();
    Manager().UnlockItemWithClientID("B", true);
    // B is already unlocked and equipped, so this repeat must add neither event.
    Manager().UnlockItemWithClientID("B", true);
    // With false C is unlocked but B stays equipped, which is why no "equipped C" appears.
    Manager().UnlockItemWithClientID("C", false);
    EXPECT_THAT(events, ElementsAre("equipped B", "unlocked B", "unlocked C"));
    EXPECT_THAT(Record().GetUnlockedItems(), ElementsAre("A", "B", "C"));
    EXPECT_EQ(Manager().GetClientIDOfCurrentCosmetic(), "B");
}

TEST_F(CosmeticsTest, EquipOfALockedIdAndSkipOfAnUnlockedOneChangeNothing) {
    MakeCosmetics({"A", "B", "C"});
    Listen();
    // B is still locked, so it can't be equipped and no event is raised.
    Manager().EquipCosmetic("B");
    Manager().SkipItemWithClientID("A");
    // The one valid call, whose event also shows that the subscriptions work.
    Manager().SkipItemWithClientID("B");
    EXPECT_THAT(events, ElementsAre("skipped B"));
    EXPECT_EQ(Manager().GetClientIDOfCurrentCosmetic(), "A");
    EXPECT_THAT(Record().GetSkippedItems(), ElementsAre("B"));
}

TEST_F(CosmeticsTest, SeenAndSkippedHoldEachIdOnceAndAnUnlockTakesItOutOfSkipped) {
    MakeCosmetics({"A", "B", "C"});
    Listen();
    Manager().SkipItemWithClientID("B");
    // A repeated skip raises no second event and adds no second entry.
    Manager().SkipItemWithClientID("B");
    // Seen is [A, B]: two of three, so the skips are still held.
    EXPECT_THAT(Record().GetSeenCosmetics(), ElementsAre("A", "B"));
    EXPECT_THAT(Record().GetSkippedItems(), ElementsAre("B"));
    EXPECT_THAT(events, ElementsAre("skipped B"));

    Manager().UnlockItemWithClientID("B", false);
    EXPECT_THAT(Record().GetSkippedItems(), IsEmpty());
    // B was seen when it was skipped, so the unlock adds no second entry.
    EXPECT_THAT(Record().GetSeenCosmetics(), ElementsAre("A", "B"));
    EXPECT_FALSE(Manager().HasSkippedCosmetic("B"));

    // The last one declined: every cosmetic is seen, and the declined one comes back.
    Manager().SkipItemWithClientID("C");
    // The skip of C makes seen [A, B, C], three of three. That empties the skipped list and takes
    // C out of seen again, so C can be offered once more.
    EXPECT_THAT(Record().GetSkippedItems(), IsEmpty());
    EXPECT_THAT(Record().GetSeenCosmetics(), ElementsAre("A", "B"));
    EXPECT_EQ(Id(Manager().GetNextUnlock()), "C");
}

TEST_F(CosmeticsTest, DuplicatesInASavedListAreReadOnce) {
    // Saved before MakeCosmetics, because the record reads its lists when it is set up.
    Zembra::SetList<std::string>("unlocked_items", {"A", "B", "A"}, "player");
    Zembra::SetList<std::string>("skipped_items", {"C", "C"}, "player");
    Zembra::SetList<std::string>("seen_cosmetics", {"A", "B", "A", "C", "C"}, "player");
    MakeCosmetics({"A", "B", "C", "D"});
    EXPECT_THAT(Record().GetUnlockedItems(), ElementsAre("A", "B"));
    EXPECT_THAT(Record().GetSkippedItems(), ElementsAre("C"));
    // Five saved entries hold three different ids. With D unseen that is three of four, so the
    // skip of C stays.
    EXPECT_EQ(Record().GetSeenCosmeticCount(), 3u);
}

TEST_F(CosmeticsTest, InvalidIdsAreLoggedWithTheirTwoSpaceTextsAndChangeNothing) {
    MakeCosmetics({"A", "B"});
    Listen();
    // Installed before the calls, so that it is there when they log.
    Platform::LogCapture log;
    Manager().UnlockItemWithClientID("X", true);
    Manager().SkipItemWithClientID("Y");
    Manager().UnlockItemWithClientID("", true);
    EXPECT_TRUE(log.Contains("X  is not a valid unlock id"));
    EXPECT_TRUE(log.Contains("Y  is not a valid client id to skip"));
    EXPECT_TRUE(log.Contains("  is not a valid unlock id"));
    EXPECT_THAT(events, IsEmpty());
    EXPECT_THAT(Record().GetUnlockedItems(), ElementsAre("A"));
    EXPECT_THAT(Record().GetSkippedItems(), IsEmpty());
    // A query for an unknown id answers with the default.
    EXPECT_EQ(Id(Manager().GetCosmeticFromClientID("X")), "A");
}

TEST_F(CosmeticsTest, AMissingDefaultIsLoggedAndTheFirstCatalogueItemTakesItsPlace) {
    // The capture comes first here, since the message is logged while the cosmetics are being set
    // up.
    Platform::LogCapture log;
    MakeCosmetics({"B", "C"}, "");
    EXPECT_TRUE(log.Contains("no default cosmetic"));
    EXPECT_THAT(Record().GetUnlockedItems(), ElementsAre("B"));
    EXPECT_EQ(Manager().GetClientIDOfCurrentCosmetic(), "B");
    // The substitute also serves as the answer for unknown ids, the part the default has
    // elsewhere.
    EXPECT_EQ(Id(Manager().GetCosmeticFromClientID("nothing")), "B");
}

TEST_F(CosmeticsTest, WithNoDefaultAndNoCatalogueNothingUnlocks) {
    Platform::LogCapture log;
    MakeCosmetics({}, "");
    EXPECT_TRUE(log.Contains("empty catalogue"));
    EXPECT_THAT(Record().GetUnlockedItems(), IsEmpty());
    // With nothing to fall back on, the queries answer with null or an empty string.
    EXPECT_EQ(Manager().GetCosmeticFromClientID("A"), nullptr);
    EXPECT_EQ(Manager().GetEquippedCosmetic(), nullptr);
    EXPECT_EQ(Manager().GetNextUnlock(), nullptr);
    EXPECT_EQ(Manager().GetNextCosmeticID(), "");
    EXPECT_TRUE(Manager().GetEquipped().empty());
    // Cycling with nothing unlocked must do no harm; the line after it checks that no unlock was
    // saved.
    Manager().CycleForwardsThroughCosmetics();
    EXPECT_THAT(Zembra::GetList<std::string>("unlocked_items", "player"), IsEmpty());
}

// ---- ordering by the settings

TEST_F(CosmeticsTest, TheUnlockOrderPicksAndOrdersTheCatalogueAndTheExtrasComeOnce) {
    // X isn't in the catalogue and drops out, while B and D are in the catalogue but not in the
    // order and drop out too. The extra V follows at the end although the order doesn't name it.
    SetOrder({"C", "X", "A"});
    MakeCosmetics({"A", "B", "C", "D"}, "A", {"V"});
    EXPECT_THAT(Ids(Manager().GetAllCosmetics()), ElementsAre("C", "A", "V"));
    // Sent twice because a rebuild that appended to its last result would list V again each time.
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_THAT(Ids(Manager().GetAllCosmetics()), ElementsAre("C", "A", "V"));
    // An item that the order leaves out isn't a valid id, even though the catalogue has it.
    EXPECT_FALSE(Manager().IsClientIDValid("B"));
    EXPECT_FALSE(Manager().IsClientIDValid("X"));

    // A new document reorders from the catalogue, which never changed.
    SetOrder({"D", "B"});
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_THAT(Ids(Manager().GetAllCosmetics()), ElementsAre("D", "B", "V"));
}

TEST_F(CosmeticsTest, WithoutAnOrderTheCatalogueStandsAsItIs) {
    MakeCosmetics({"A", "B"}, "A", {"V"});
    ZBGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_THAT(Ids(Manager().GetAllCosmetics()), ElementsAre("A", "B", "V"));
    // True although B is still locked: with no order there is nothing left to unlock in it.
    EXPECT_TRUE(Manager().HasUnlockedAllItemsInCosmeticOrder());
}

TEST_F(CosmeticsTest, TheManagerStopsListeningWhenDestroyed) {
    MakeCosmetics({"A"});
    EXPECT_EQ(ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Count(), 1u);
    Engine::GameObject::Destroy(&Manager().gameObject());
    // The count is read after a step, so a destruction that waits for the end of the frame is done
    // by then.
    host.Step();
    EXPECT_EQ(ZBGameSettings::GameSettingsEvents::GameSettingsUpdated.Count(), 0u);
}

// ---- the next cosmetic to earn

struct NextCase {
    const char* name;
    std::vector<std::string> unlocked;  // besides the default A
    // Put into the record after the unlocks.
    std::vector<std::string> skipped;
    // Id and progress value, set before the manager is made.
    std::vector<std::pair<std::string, float>> progress;
    // No value means that no order is set and the catalogue is walked; an empty list is an order
    // with nothing in it, which gives no next item.
    std::optional<std::vector<std::string>> order;
    // Zero means that no index is saved.
    int unlockIndex;
    const char* next;          // without the flag
    const char* nextIgnoring;  // with it
};

void PrintTo(const NextCase& c, std::ostream* os) {
    *os << c.name;
}

// The parameter comes in through the interface class because CosmeticsTest already derives from
// the GoogleTest base; TestWithParam would bring in a second one.
class NextUnlock : public CosmeticsTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextUnlock, PassesOverUnlockedSkippedAndFillingItems) {
    const NextCase& c = GetParam();
    if (c.order) SetOrder(*c.order);
    for (const auto& [id, value] : c.progress)
        SetProgress(id, value);
    // Order, progress and index are all in place before the manager exists.
    if (c.unlockIndex) Zembra::SetInt("cosmetic_unlock_index", c.unlockIndex);
    MakeCosmetics({"A", "B", "C", "D"});
    for (const auto& id : c.unlocked)
        Manager().UnlockItemWithClientID(id, false);
    // Straight into the record: the seen check would give back skips of the last one.
    for (const auto& id : c.skipped)
        Manager().unlockManager().SkipItemWithClientID(id);
    // The flag makes the walk pass over items that already have progress: with B at 30, false
    // gives B and true gives C.
    EXPECT_EQ(Id(Manager().GetNextUnlock(false)), c.next);
    EXPECT_EQ(Id(Manager().GetNextUnlock(true)), c.nextIgnoring);
}

// The walk goes through the order, or the catalogue A, B, C, D without one. A saved index of 2
// starts at C, which is locked and is returned; 9 lies past the four items and gives none; -3
// starts at the beginning, passes over the unlocked A and gives B. In SkippedLastGivesNone the
// order ends at C, so D is never offered even though it is locked.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextUnlock,
    ::testing::Values(
        NextCase{"SkippedIsPassedOver", {}, {"B"}, {}, {{"A", "B", "C"}}, 0, "C", "C"},
        NextCase{
            "SkippedLastGivesNone", {"B"}, {"C"}, {}, {{"A", "B", "C"}}, 0, "<none>", "<none>"},
        NextCase{"ProgressOnBIsFoundAgainOnlyWithoutTheFlag",
                 {},
                 {},
                 {{"B", 30.0f}},
                 {{"A", "B", "C"}},
                 0,
                 "B",
                 "C"},
        NextCase{
            "EmptyOrderGivesNone", {}, {}, {}, {std::vector<std::string>{}}, 0, "<none>", "<none>"},
        NextCase{"NoOrderWalksTheCatalogue", {"B"}, {}, {}, std::nullopt, 0, "C", "C"},
        NextCase{"SavedIndexStartsTheWalk", {}, {}, {}, std::nullopt, 2, "C", "C"},
        NextCase{"SavedIndexPastTheEndGivesNone", {}, {}, {}, std::nullopt, 9, "<none>", "<none>"},
        NextCase{"NegativeSavedIndexStartsAtTheBeginning", {}, {}, {}, std::nullopt, -3, "B", "B"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CosmeticsTest, AllOfTheOrderUnlockedIsTold) {
    SetOrder({"A", "B", "X"});
    MakeCosmetics({"A", "B", "C"});
    Manager().UnlockItemWithClientID("B");
    EXPECT_FALSE(Manager().HasUnlockedAllItemsInCosmeticOrder());  // X can never be had
    // No update event is sent, so the answer must follow the settings as they are now and not the
    // list built at the start.
    SetOrder({"A", "B"});
    EXPECT_TRUE(Manager().HasUnlockedAllItemsInCosmeticOrder());
    // An empty order counts as complete.
    SetOrder({});
    EXPECT_TRUE(Manager().HasUnlockedAllItemsInCosmeticOrder());
}

// ---- cycling the equipped cosmetic

TEST_F(CosmeticsTest, TheNextCosmeticWrapsToTheFirstUnlocked) {
    MakeCosmetics({"A", "B", "C"});
    // Unlocked is now [A, C] with C equipped. C is last, so the next is A, and after A comes C,
    // with the locked B left out.
    Manager().UnlockItemWithClientID("C", true);
    EXPECT_EQ(Manager().GetNextCosmeticID(), "A");
    Manager().CycleForwardsThroughCosmetics();
    EXPECT_EQ(Manager().GetClientIDOfCurrentCosmetic(), "A");
    EXPECT_EQ(Manager().GetNextCosmeticID(), "C");
    // Both counts give the unlocked items, two of the three in the catalogue.
    EXPECT_EQ(Manager().NumberOfUnlocks(), 2);
    EXPECT_EQ(Manager().NumberOfCosmetics(), 2);
}

TEST_F(CosmeticsTest, AnEquippedIdOutsideTheUnlockedListGivesTheFirstUnlocked) {
    MakeCosmetics({"A", "B", "C"}, "A", {"V"});
    Manager().UnlockItemWithClientID("B", false);
    // Written straight to the store, past the manager, to leave an equipped id that matches no
    // item.
    Zembra::SetString("current_cosmetic", "gone", "player");
    // -1 means not found, and the next id is then the first in the unlocked list.
    EXPECT_EQ(Manager().GetIndexBasedOnCurrentEquipped(true), -1);
    EXPECT_EQ(Manager().GetNextCosmeticID(), "A");
    // The extras count as unlocked when cycling.
    EXPECT_THAT(Ids(Manager().GetAllCosmeticsInGame(true)), ElementsAre("A", "B", "V"));
    // Index 7 lies past the list [A, B, V] and gives the first item.
    EXPECT_EQ(Manager().ClientIDFromUnlockedIndex(7, true), "A");
}

// ---- the button

class CosmeticButtonTest : public CosmeticsTest {
protected:
    // Builds a row with an icon and a count and puts the button in it; the JSON names both by
    // their path from the row. The manager must exist first, so tests call MakeCosmetics before
    // this. Each call makes a new row, and one step runs before the button is returned.
    ZBGameplay::CosmeticButton& MakeButton() {
        Engine::GameObject* row = Engine::GameObject::Create("Row");
        Engine::GameObject::Create("Icon", row)->AddComponent<Engine::UI::Image>();
        Engine::GameObject::Create("Count", row)->AddComponent<Engine::UI::Text>();
        auto& button = GameplayTest::Build<ZBGameplay::CosmeticButton>(
            "Button",
            R"({"m_cosmeticIcon": {"ref": "Row/Icon"}, "m_unlockNumDisplay": {"ref": "Row/Count"}})",
            {row}, row);
        host.Step();
        return button;
    }
    // The text is a sibling of the button, so the path goes up to the row and down again.
    static std::string Count(const ZBGameplay::CosmeticButton& button) {
        return button.transform()
            .parent()
            ->Find("Count")
            ->gameObject()
            .GetComponent<Engine::UI::Text>()
            ->text();
    }
};

TEST_F(CosmeticButtonTest, HidesWithOneUnlockAndShowsWithTwo) {
    MakeCosmetics({"A", "B", "C"});
    EXPECT_FALSE(MakeButton().gameObject().activeSelf());
    Manager().UnlockItemWithClientID("B", false);
    // A new button, made after the unlock, so that it sets itself up with two unlocked items.
    auto& second = MakeButton();
    EXPECT_TRUE(second.gameObject().activeSelf());
    // Unlocked items over all cosmetics: A and B out of three.
    EXPECT_EQ(Count(second), "2/3");
}

TEST_F(CosmeticButtonTest, APressEquipsTheNextUnlocked) {
    MakeCosmetics({"A", "B", "C"});
    // Unlocked but not equipped, so A is current when the button is pressed and C is the next
    // unlocked item.
    Manager().UnlockItemWithClientID("C", false);
    auto& button = MakeButton();
    button.OnCosmticButtonPressed();
    EXPECT_EQ(Manager().GetClientIDOfCurrentCosmetic(), "C");
    // The button's own data must move along with the manager.
    EXPECT_EQ(Id(button.activeCosmeticData()), "C");
    // C is the last unlocked item, so the second press wraps to A.
    button.OnCosmticButtonPressed();
    EXPECT_EQ(Manager().GetClientIDOfCurrentCosmetic(), "A");
}

}  // namespace
