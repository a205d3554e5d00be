// Whether a received settings document may replace the cached one: never when it is another
// game's, otherwise when it was updated later.

#include "tests/settings/SettingsTestSupport.h"

#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"

#include <optional>
#include <ostream>

namespace SettingsTest {
namespace {

using ZBServer::KeyMapBuilder;
using ZBServer::Requests::ServerObjectDocument;
using ZBServer::Requests::ServerRecord;

// A cached document that refuses to be overwritten.
struct Pinned : ServerRecord<Pinned, ServerObjectDocument> {
    // This function hides the inherited one of the same name, so it passes the map on to keep the
    // document's own keys mapped.
    static void AddMappings(KeyMapBuilder<Pinned>& map) { ServerObjectDocument::AddMappings(map); }
    bool DisableOverwriteCache() const override { return true; }
};

// Selects what the test passes as the cached record. NOTHING stands for a null pointer; the others
// name one of the objects the test body builds.
enum class Cached { NOTHING, NOT_A_DOCUMENT, SETTINGS_AT_100, PINNED };

struct NewerCase {
    const char* name;
    // Optional because a document without an id is a case apart from one with another game's id;
    // both must be turned down.
    std::optional<std::string> gameID;
    std::int64_t updatedOn;
    Cached cached;
    bool newer;
};

void PrintTo(const NewerCase& c, std::ostream* os) {
    *os << c.name;
}

// Updates at 99, 100 and 101 against a cached 100 pin the comparison as strictly later. The rows
// with update time 0 show that the time does not count when there is no cached document to compare
// with, and the refusals over NOTHING show that the game is checked even then.
const NewerCase CASES[] = {
    {"LaterUpdateIsNewer", "dunmar", 101, Cached::SETTINGS_AT_100, true},
    {"SameUpdateIsNot", "dunmar", 100, Cached::SETTINGS_AT_100, false},
    {"EarlierUpdateIsNot", "dunmar", 99, Cached::SETTINGS_AT_100, false},
    {"NothingCachedIsReplaced", "dunmar", 0, Cached::NOTHING, true},
    {"ARecordThatIsNoDocumentIsReplaced", "dunmar", 0, Cached::NOT_A_DOCUMENT, true},
    {"APinnedDocumentStays", "dunmar", 500, Cached::PINNED, false},
    {"NoGameIdIsNeverNewer", std::nullopt, 101, Cached::SETTINGS_AT_100, false},
    {"NoGameIdNotEvenOverNothing", std::nullopt, 101, Cached::NOTHING, false},
    {"AnotherGameIsNeverNewer", "harbour", 101, Cached::SETTINGS_AT_100, false},
    {"TheIdIsMatchedExactly", "Dunmar", 101, Cached::SETTINGS_AT_100, false},
    {"AnEmptyIdIsAnotherGame", "", 101, Cached::NOTHING, false},
};

class IsNewer : public SettingsFixture, public ::testing::WithParamInterface<NewerCase> {};

TEST_P(IsNewer, DecidesByGameThenByUpdateTime) {
    const NewerCase& c = GetParam();
    GameSettings incoming;
    incoming.gameID = c.gameID;
    incoming.updatedOn = c.updatedOn;

    // The candidates are built for each case and declared outside the switch, because the pointer
    // chosen there must still be valid when IsNewer is called.
    GameSettings cachedSettings;
    cachedSettings.gameID = "dunmar";
    cachedSettings.updatedOn = 100;
    // A record of the settings family that is not a document, so it offers no update time to
    // compare with.
    ZBGameSettings::LoadGameSettings section;
    Pinned pinned;
    const ZBServer::Requests::ServerObjectBase* cached = nullptr;
    switch (c.cached) {
        case Cached::NOTHING:
            break;
        case Cached::NOT_A_DOCUMENT:
            cached = &section;
            break;
        case Cached::SETTINGS_AT_100:
            cached = &cachedSettings;
            break;
        case Cached::PINNED:
            cached = &pinned;
            break;
    }
    EXPECT_EQ(incoming.IsNewer(cached), c.newer);
}

// Uses the row's name as the test name. GoogleTest requires these to be unique and free of spaces
// and punctuation, which is why the names are written in one word.
INSTANTIATE_TEST_SUITE_P(Cases, IsNewer, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Through the backend cache: another game's settings, even a later one, leave the cached
// document in place; this game's later settings replace it.
TEST_F(SettingsFixture, AnotherGamesSettingsNeverDisplaceTheCachedOnes) {
    ZBServer::ServerCache cache{[] { return std::int64_t{1000}; }};
    // Sends one backend reply through a handler of its own. The update time is also used as the
    // timeout, so the timeout found in the cache afterwards tells which reply was kept.
    const auto receive = [&](const std::string& gameID, std::int64_t updatedOn) {
        const std::string reply = R"({"hits": {}, "order": [], "helper_objects": {"settings": {
            "gameID": ")" + gameID +
                                  R"(", "updated_on": )" + std::to_string(updatedOn) + R"(,
            "loadGameSettings": {"timeoutOnSubsequentBoots": )" +
                                  std::to_string(updatedOn) + "}}}}";
        // The handler is new for each reply while the cache is shared, so what one reply leaves
        // behind is what the next one is measured against.
        ZBServer::ResponseObjectHandler handler(DecodeTable(reply), cache);
        return handler.GetHelperObject<GameSettings>("settings");
    };
    const auto heldTimeout = [&] {
        // Both games' settings arrive under the same object id and so compete for a single cache
        // entry. The -1 stands for no entry or no such section, and cannot be mistaken for one of
        // the update times used below.
        auto held = cache.GetObjectFromCache<GameSettings>(GameSettings::OBJECT_ID);
        return held && held->loadGameSettings ? held->loadGameSettings->timeoutOnSubsequentBoots
                                              : -1;
    };

    receive("dunmar", 2000);
    EXPECT_EQ(heldTimeout(), 2000);
    // The answer itself hands out the record the cache holds.
    EXPECT_EQ(receive("harbour", 3000)->gameID, "dunmar");
    EXPECT_EQ(heldTimeout(), 2000);
    // The right game but an older update, 1500 against the held 2000, so the cached document
    // stays.
    receive("dunmar", 1500);
    EXPECT_EQ(heldTimeout(), 2000);
    // Shows that the earlier refusals did not lock the entry: 4000 is later than 2000 and from the
    // right game, so it replaces the document.
    receive("dunmar", 4000);
    EXPECT_EQ(heldTimeout(), 4000);
}

}  // namespace
}  // namespace SettingsTest
