// The admin calls client tests settle on: a player's store as the service holds it, the
// requests waiting in a delay, and answer faults that strike after the call was applied.

#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace BackendTest {
namespace {

// Every test gets a player of its own, so mutation indices start afresh and a test can upload from
// index 1.
class AdminViewTest : public ServiceFixture {
protected:
    void SetUp() override {
        // Must come first: creating the player already calls the service through the client.
        ServiceFixture::SetUp();
        m_player = m_client.CreatePlayer();
    }
    // A wrong status is recorded but does not stop the test, and the body is returned whatever the
    // status was.
    json View(const std::string& playerId, int expectedStatus = 200) {
        const HttpResult result =
            Http::Request("GET", m_client.Address("_admin/players/" + playerId));
        EXPECT_EQ(result.status, expectedStatus) << result.body;
        return result.Body();
    }
    // One change in the upload queue. The type decides the key the code goes under: Entry(1,
    // "bank", "coins", 7) carries "currency_code": "coins", while a "base_inventory" entry carries
    // "item_code".
    static ordered_json Entry(int index, const char* type, const char* code, int amount) {
        // Compared as a string, since == on two char pointers would compare addresses.
        const bool bank = std::string(type) == "bank";
        return {{"mutation_index", index},
                {"object_type", type},
                {"parameters",
                 {{"type", "transaction"},
                  {"amount", amount},
                  {"description", "test"},
                  {bank ? "currency_code" : "item_code", code}}}};
    }
    HttpResult Upload(std::initializer_list<ordered_json> entries) {
        // Made an array from the start, so that the queue is sent as a list even with no entries.
        ordered_json queue = ordered_json::array();
        for (const ordered_json& entry : entries)
            queue.push_back(entry);
        return m_client.Send("POST", "partial-online-data", m_player,
                             Client::Args({{"queue", queue}}));
    }
    // Gives back the answer's text, not its status; callers look for "added" in it to know that
    // the switch was taken.
    std::string AddFault(const std::string& body) {
        return Http::Request("POST", m_client.Address("_admin/faults"), body).body;
    }

    Player m_player;
};

TEST_F(AdminViewTest, APlayersBankInventoryAndJournalAsStored) {
    // The starting point for the sums below, which are relative because a new player's bank need
    // not be empty.
    const json before = View(m_player.id);
    EXPECT_EQ(before["player_id"], m_player.id);
    EXPECT_EQ(before["current_mutation_index"], 0);
    EXPECT_EQ(before["applied_mutation_indexes"], json::array());
    // A currency the player has none of may be absent from the bank, so it counts as 0.
    const int coins = before["bank"].value("coins", 0);

    ASSERT_EQ(Upload({Entry(1, "bank", "coins", 7), Entry(2, "base_inventory", "wheels_1", 2),
                      Entry(3, "bank", "coins", -2)})
                  .status,
              200);
    // A repeat of applied indices changes nothing.
    ASSERT_EQ(
        Upload({Entry(2, "base_inventory", "wheels_1", 2), Entry(4, "bank", "gems", 1)}).status,
        200);
    // Coins go up by 7 - 2 = 5. The second upload mixes a known index with a new one: index 2 is
    // skipped, leaving 2 wheels and not 4, while index 4 still adds its gem.
    const json after = View(m_player.id);
    EXPECT_EQ(after["bank"]["coins"], coins + 5);
    EXPECT_EQ(after["bank"]["gems"], before["bank"].value("gems", 0) + 1);
    EXPECT_EQ(after["inventory"]["wheels_1"], 2);
    EXPECT_EQ(after["current_mutation_index"], 4);
    EXPECT_EQ(after["applied_mutation_indexes"], json::array({1, 2, 3, 4}));
}

// The path takes exactly one known id: an unknown id, an empty one, and a known id with more path
// behind it are all refused.
TEST_F(AdminViewTest, UnknownPlayersAndOtherPathsAreNotFound) {
    View("no-such-player", 404);
    View("", 404);
    View(m_player.id + "/bank", 404);
}

// A fault that spoils only the body leaves the status at 200, so the status alone does not tell
// the caller that something went wrong.
struct AfterCase {
    const char* name;
    std::string fault;  // with "after": true
    int status;         // what the caller sees (0: no answer)
};
void PrintTo(const AfterCase& c, std::ostream* os) {
    *os << c.name;
}

class AfterTheCallTest : public AdminViewTest, public ::testing::WithParamInterface<AfterCase> {};

TEST_P(AfterTheCallTest, AppliesTheCallThenReplacesItsAnswer) {
    const json before = View(m_player.id);
    // The switch names no endpoint, so the upload that follows is the call it strikes.
    ASSERT_NE(AddFault(GetParam().fault).find("\"added\""), std::string::npos);
    const HttpResult faulted = Upload({Entry(1, "bank", "coins", 9)});
    EXPECT_EQ(faulted.status, GetParam().status) << faulted.body;
    const json after = View(m_player.id);
    // The 9 coins are in the bank although the caller got an error, a useless body or no answer: a
    // failed answer does not mean a failed call.
    EXPECT_EQ(after["bank"]["coins"], before["bank"].value("coins", 0) + 9);
    EXPECT_EQ(after["applied_mutation_indexes"], json::array({1}));
    // The switch fired once: the next call is answered as usual.
    EXPECT_EQ(Upload({Entry(1, "bank", "coins", 9)}).status, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AfterTheCallTest,
    ::testing::Values(AfterCase{"Status", R"({"kind":"status","status":503,"after":true})", 503},
                      AfterCase{"EmptyBody", R"({"kind":"empty_body","after":true})", 200},
                      AfterCase{"MalformedBody", R"({"kind":"malformed_body","after":true})", 200},
                      AfterCase{"DropConnection", R"({"kind":"drop_connection","after":true})", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdminViewTest, AfterIsListedAndOnlyForKindsThatReplaceTheAnswer) {
    ASSERT_NE(AddFault(R"({"kind":"status","status":500,"after":true})").find("added"),
              std::string::npos);
    const json listed = Http::Request("GET", m_client.Address("_admin/faults")).Body();
    ASSERT_EQ(listed["faults"].size(), 1u);
    EXPECT_EQ(listed["faults"][0]["after"], true);
    // A delay and a freeze hold a call up but put nothing in place of its answer, so "after" is
    // refused for them. The third has a fitting kind, but its flag is a string and not a boolean.
    for (const std::string bad :
         {R"({"kind":"delay","delay_ms":5,"after":true})",
          R"({"kind":"freeze_requests","after":true})", R"({"kind":"status","after":"yes"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Http::Request("POST", m_client.Address("_admin/faults"), bad).status, 400);
    }
}

// A switch that would be kept with a flag it never looks at would not do what the test that
// set it meant: "after_apply" is for a delay alone, as "after" is for the replacing kinds.
TEST_F(AdminViewTest, AfterApplyIsOnlyForADelay) {
    // The flag's presence is enough to be refused, whatever its value: malformed_body sends false.
    // Even hold_answer, which also takes a delay_ms, may not carry it.
    for (const std::string bad : {
             R"({"kind":"status","status":503,"after_apply":true})",
             R"({"kind":"empty_body","after_apply":true})",
             R"({"kind":"malformed_body","after_apply":false})",
             R"({"kind":"freeze_requests","after_apply":true})",
             R"({"kind":"drop_connection","after_apply":true})",
             R"({"kind":"redirect","location":"http://127.0.0.1:1/x","after_apply":true})",
             R"({"kind":"hold_answer","delay_ms":5,"after_apply":true})",
         }) {
        SCOPED_TRACE(bad);
        const HttpResult refused = Http::Request("POST", m_client.Address("_admin/faults"), bad);
        EXPECT_EQ(refused.status, 400);
        // The message has to name the flag, which shows that the refusal was for it and not for
        // some other field.
        EXPECT_NE(refused.body.find("after_apply"), std::string::npos) << refused.body;
    }
    // Asks the service object directly: none of the refused switches may have been kept.
    EXPECT_TRUE(m_service.Faults().List().empty());
    ASSERT_NE(AddFault(R"({"kind":"delay","delay_ms":5,"after_apply":true})").find("added"),
              std::string::npos);
    const json listed = Http::Request("GET", m_client.Address("_admin/faults")).Body();
    ASSERT_EQ(listed["faults"].size(), 1u);
    EXPECT_EQ(listed["faults"][0]["after_apply"], true);
}

TEST_F(AdminViewTest, TheFaultListCountsRequestsHeldInADelay) {
    ASSERT_NE(AddFault(R"({"endpoint":"bank","kind":"delay","delay_ms":20000})").find("added"),
              std::string::npos);
    // The call blocks while it is held, so it needs a thread of its own. Without launch::async it
    // might be deferred and not sent until get().
    auto held = std::async(std::launch::async, [&] { return m_client.Get("bank", m_player); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int delayed = 0;
    while (delayed == 0 && std::chrono::steady_clock::now() < deadline) {
        // If the answer lacks the count, -1 ends the loop at once and fails the check below,
        // instead of polling for the full 10 s.
        delayed =
            Http::Request("GET", m_client.Address("_admin/faults")).Body().value("delayed", -1);
        if (delayed == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Not an ASSERT, so that the delay is still cleared after a failure; leaving early would make
    // the future's destructor wait for the held call.
    EXPECT_EQ(delayed, 1);
    m_service.Faults().Clear();  // ends the delay
    // Has to follow Clear(), or it would sit out the 20 s delay. The call is then answered
    // normally, and the count drops back to 0.
    EXPECT_EQ(held.get().status, 200);
    EXPECT_EQ(Http::Request("GET", m_client.Address("_admin/faults")).Body()["delayed"], 0);
}

}  // namespace
}  // namespace BackendTest
