/*
 * Checks that what a client sends to the backend again, after a lost answer or in parallel, counts
 * only once, and that refused or oversized input leaves the stored data alone. The tests send
 * requests through m_client, unpack the answer with the fixture's helpers and then compare it with
 * what m_service.Data() holds, so a right answer over wrong storage still fails. Repeats are
 * recognised at two levels: journal entries by their mutation index, and whole requests by their
 * id or by an identical signed payload. Expected coin balances build on the 100 coins a new player
 * starts with.
 */
#include "backend/Endpoints.h"
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <map>
#include <thread>
#include <vector>

namespace BackendTest {
namespace {

// The index is what makes an entry unique for a player, so a test that means "the same entry
// again" has to repeat it. The amount is a signed change, not a new balance: 50 turns 100 coins
// into 150, and -30 then leaves 120.
ordered_json BankEntry(int index, int amount, const std::string& code = "coins") {
    return {{"mutation_index", index},
            {"object_type", "bank"},
            {"parameters",
             {{"type", "transaction"},
              {"amount", amount},
              {"description", "test"},
              {"currency_code", code}}}};
}

// Same shape as a bank entry but keyed by item_code. Both kinds share one sequence of indexes, so
// a queue that mixes them must not use a number twice.
ordered_json ItemEntry(int index, int amount, const std::string& code) {
    return {{"mutation_index", index},
            {"object_type", "base_inventory"},
            {"parameters", {{"type", "transaction"}, {"amount", amount}, {"item_code", code}}}};
}

// Every test works on a player created in SetUp, which is why the journals can start at index 1
// and the balances at a known value.
class IdempotencyTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        m_player = m_client.CreatePlayer();
    }

    // Sends a journal and returns the "resources" part of the answer. The status is checked with
    // EXPECT because gtest's ASSERT macros need a void function, so after a failure the caller
    // goes on with whatever came back. Tests that expect a refusal call m_client.Send directly
    // instead.
    json Upload(const ordered_json& queue, bool returnTypes = true) {
        ordered_json own = {{"queue", queue}};
        // Left out, the field makes the answer carry no helper objects, which the empty journal
        // test relies on.
        if (returnTypes)
            own["returned_object_types"] = ordered_json::array({"bank", "base_inventory"});
        const HttpResult result =
            m_client.Send("POST", "partial-online-data", m_player, Client::Args(own));
        EXPECT_EQ(result.status, 200) << result.body;
        return Inner(result)["resources"];
    }

    // "order" lists record ids and "hits" maps those ids to records, so the first record is
    // reached in two steps. The argument is const, so a missing key is not created on access: pass
    // only an answer that holds at least one hit.
    static int CurrentIndex(const json& resources) {
        const json& first = resources["hits"][resources["order"][0].get<std::string>()];
        EXPECT_EQ(first["object_type"], "mutation_history_data");
        return first["current_mutation_index"];
    }

    // Helper objects are keyed by id, which the tests don't know, so the record is found by its
    // type. With no match the result is null; indexing that temporary further gives null again,
    // and a comparison with a number then fails as an ordinary expectation.
    json Helper(const json& resources, const std::string& type) {
        for (const auto& [id, record] : resources["helper_objects"].items()) {
            if (record["object_type"] == type) return record;
        }
        return nullptr;
    }

    Player m_player;
};

TEST_F(IdempotencyTest, JournalEntriesSentAgainAreAppliedOnce) {
    json first = Upload({BankEntry(1, 50), ItemEntry(2, 1, "wheels_1")});
    EXPECT_EQ(CurrentIndex(first), 2);
    EXPECT_EQ(Helper(first, "bank")["balances"]["coins"], 150);
    EXPECT_EQ(Helper(first, "base_inventory")["balances"]["wheels_1"], 1);
    // Kept to tell a real change from a repeat: the stamp has to move with the second upload and
    // stand still with the third.
    const std::int64_t bankTime = Helper(first, "bank")["updated_on"];

    // The answer was lost: the client sends 1 and 2 again, with a new entry 3, out of order.
    json second = Upload({BankEntry(3, -30), BankEntry(1, 50), ItemEntry(2, 1, "wheels_1")});
    EXPECT_EQ(CurrentIndex(second), 3);
    // Only entry 3 is new, so 150 - 30 = 120. Had entry 1 counted again, the balance would be 170.
    EXPECT_EQ(Helper(second, "bank")["balances"]["coins"], 120);
    EXPECT_EQ(Helper(second, "base_inventory")["balances"]["wheels_1"], 1);
    EXPECT_GT(Helper(second, "bank")["updated_on"].get<std::int64_t>(), bankTime);

    json third = Upload({BankEntry(1, 50), ItemEntry(2, 1, "wheels_1"), BankEntry(3, -30)});
    EXPECT_EQ(CurrentIndex(third), 3);
    EXPECT_EQ(Helper(third, "bank")["balances"]["coins"], 120);
    // Nothing in the third upload is new, so the bank must not even be stamped again.
    EXPECT_EQ(Helper(third, "bank")["updated_on"], Helper(second, "bank")["updated_on"]);
    // The comparison includes order: the list reads 1, 2, 3 although the second upload put 3 in
    // front.
    EXPECT_EQ(m_service.Data().AppliedMutationIndexes(m_player.id), (std::vector<int>{1, 2, 3}));

    // The fetched bank agrees with what the journal answers.
    const json bank = Inner(m_client.Get("bank", m_player))["resources"];
    EXPECT_EQ(bank["hits"][bank["order"][0].get<std::string>()]["balances"]["coins"], 120);
}

TEST_F(IdempotencyTest, AJournalLongerThanOneUploadIsAppliedInTurns) {
    // Builds entries from..to, both included, worth one coin each, so the balance is always 100
    // plus the number of entries applied.
    const auto entries = [](int from, int to) {
        ordered_json queue = ordered_json::array();
        for (int i = from; i <= to; ++i)
            queue.push_back(BankEntry(i, 1));
        return queue;
    };
    // The first 1000 are applied and acknowledged; the rest wait for the next upload.
    json answer = Upload(entries(1, 2500));
    EXPECT_EQ(CurrentIndex(answer), 1000);
    EXPECT_EQ(Helper(answer, "bank")["balances"]["coins"], 1100);

    // The answer was lost and the whole journal comes again: the next 1000 new ones count.
    answer = Upload(entries(1, 2500));
    // The limit of 1000 counts new entries, not sent ones. If the repeated 1..1000 used it up, a
    // client that resends its whole journal would stay at index 1000 for good.
    EXPECT_EQ(CurrentIndex(answer), 2000);
    EXPECT_EQ(Helper(answer, "bank")["balances"]["coins"], 2100);

    // The client dropped what was acknowledged and sends the rest.
    answer = Upload(entries(2001, 2500));
    EXPECT_EQ(CurrentIndex(answer), 2500);
    // The last 500 entries fit into one turn: 2100 + 500 = 2600.
    EXPECT_EQ(Helper(answer, "bank")["balances"]["coins"], 2600);
    EXPECT_EQ(m_service.Data().AppliedMutationIndexes(m_player.id).size(), 2500u);
}

// Uploads that overlap in time each get an answer of one moment: its index, its stamps and
// its balances all as its own transaction left them.
TEST_F(IdempotencyTest, ConcurrentUploadsEachAnswerOneConsistentState) {
    constexpr int UPLOADS = 60;
    struct Answer {
        // -1 marks a slot no thread filled. It lies below every expected index, so the ASSERT_GE
        // further down catches an upload that got no usable answer.
        int index = -1;
        std::int64_t stateTime = 0;
        std::int64_t coins = 0;
        std::int64_t bankTime = 0;
    };
    // Sized before the threads start and never resized: each thread writes only its own slot k -
    // 1, so no lock is needed.
    std::vector<Answer> answers(UPLOADS);
    std::vector<std::thread> threads;
    for (int k = 1; k <= UPLOADS; ++k) {
        // Upload k re-sends the whole journal up to k, as the client does until acknowledged,
        // so after any upload entries 1..index are applied: coins = 100 + index.
        threads.emplace_back([this, k, &answers] {
            ordered_json queue = ordered_json::array();
            for (int i = 1; i <= k; ++i)
                queue.push_back(BankEntry(i, 1));
            const HttpResult result = m_client.Send(
                "POST", "partial-online-data", m_player,
                Client::Args(
                    {{"queue", queue}, {"returned_object_types", ordered_json::array({"bank"})}}));
            const json inner = Inner(result);
            // Without parsable JSON there is nothing to read; the slot keeps its -1 and the check
            // after the join reports it.
            if (inner.is_discarded()) return;
            const json& resources = inner["resources"];
            const json& state = resources["hits"][resources["order"][0].get<std::string>()];
            // Only "bank" was asked for, so the first helper object is taken as the bank without a
            // search by type.
            const json& bank = resources["helper_objects"].begin().value();
            answers[k - 1] = {state["current_mutation_index"].get<int>(),
                              state["updated_on"].get<std::int64_t>(),
                              bank["balances"]["coins"].get<std::int64_t>(),
                              bank["updated_on"].get<std::int64_t>()};
        });
    }
    // The slots may be read only after the joins, which also make the threads' writes visible
    // here.
    for (std::thread& thread : threads)
        thread.join();

    // These maps tie each stamp to one index, each index to one stamp and each bank stamp to one
    // balance. emplace keeps an existing pair and returns an iterator to it, so every later answer
    // is compared with the first one seen under the same key.
    std::map<std::int64_t, int> indexByStateTime;
    std::map<int, std::int64_t> stateTimeByIndex;
    std::map<std::int64_t, std::int64_t> coinsByBankTime;
    for (int k = 0; k < UPLOADS; ++k) {
        SCOPED_TRACE("upload " + std::to_string(k + 1));
        const Answer& a = answers[k];
        // Upload k + 1 carries entries 1 to k + 1, so its answer can't show less. It may show
        // more: if upload 60 got in first, upload 1 answers index 60 with 160 coins.
        ASSERT_GE(a.index, k + 1) << "no answer, or one that ignores its own entries";
        EXPECT_EQ(a.coins, 100 + a.index);
        const auto [byTime, newTime] = indexByStateTime.emplace(a.stateTime, a.index);
        EXPECT_EQ(byTime->second, a.index) << "one stamp, two indexes";
        const auto [byIndex, newIndex] = stateTimeByIndex.emplace(a.index, a.stateTime);
        // An upload that finds its entries already applied must repeat the stamp of that state,
        // not make a new one.
        EXPECT_EQ(byIndex->second, a.stateTime) << "one index, two stamps";
        const auto [byBankTime, newBankTime] = coinsByBankTime.emplace(a.bankTime, a.coins);
        EXPECT_EQ(byBankTime->second, a.coins) << "one bank stamp, two balances";
    }
    // A later index always comes with a later stamp.
    std::int64_t previous = 0;
    // std::map walks the indexes in ascending order, so comparing neighbours is enough.
    for (const auto& [index, time] : stateTimeByIndex) {
        EXPECT_GT(time, previous) << "index " << index;
        previous = time;
    }
    EXPECT_EQ(stateTimeByIndex.rbegin()->first, UPLOADS);
    // Sixty entries of one coin, each sent by up to sixty uploads but counted once: 100 + 60 =
    // 160.
    EXPECT_EQ(m_service.Data().Bank(m_player.id).body["coins"], 100 + UPLOADS);
}

// With no entry ever applied the last index is 0, so a client can tell from the answer that its
// journal starts at 1.
TEST_F(IdempotencyTest, AnEmptyJournalAnswersTheLastIndexAndOnlyAskedTypes) {
    json answer = Upload(ordered_json::array(), false);
    EXPECT_EQ(CurrentIndex(answer), 0);
    EXPECT_TRUE(answer["helper_objects"].empty());
}

// Entry 1 is valid and stands before the broken one, so an upload applied entry by entry would
// leave 105 coins and index 1 behind. The checks demand all or nothing.
TEST_F(IdempotencyTest, ABrokenEntryRefusesTheWholeUpload) {
    ordered_json broken = BankEntry(2, 5);
    broken["object_type"] = "wallet";
    const HttpResult result =
        m_client.Send("POST", "partial-online-data", m_player,
                      Client::Args({{"queue", ordered_json::array({BankEntry(1, 5), broken})}}));
    EXPECT_EQ(result.status, 400) << result.body;
    EXPECT_TRUE(m_service.Data().AppliedMutationIndexes(m_player.id).empty());
    EXPECT_EQ(m_service.Data().Bank(m_player.id).body["coins"], 100);
}

// 100 + INT_MAX is already past the range, so the first entry stops at INT_MAX and the second
// changes nothing. Below, item "x" reaches INT_MIN and stays there when -1 follows. Without the
// stop the sums would wrap round to the other sign.
TEST_F(IdempotencyTest, BalancesStopAtTheLimitsOfA32BitNumber) {
    json answer = Upload({BankEntry(1, INT_MAX), BankEntry(2, INT_MAX), ItemEntry(3, INT_MIN, "x"),
                          ItemEntry(4, -1, "x")});
    EXPECT_EQ(Helper(answer, "bank")["balances"]["coins"], INT_MAX);
    EXPECT_EQ(Helper(answer, "base_inventory")["balances"]["x"], INT_MIN);
}

TEST_F(IdempotencyTest, AConsentSentTwiceIsStoredOnce) {
    const ordered_json consent = {
        {"consent_id", "privacy_v3"}, {"status", "consented"}, {"device_time", 1700000000000}};
    // Sends a consent list and returns its first record. The deduced return type is a plain json,
    // so the record is copied out before the local "resources" ends.
    const auto send = [&](const ordered_json& list) {
        const HttpResult result =
            m_client.Send("PUT", "gdpr/consent", m_player, Client::Args({{"consent_list", list}}));
        EXPECT_EQ(result.status, 200) << result.body;
        const json resources = Inner(result)["resources"];
        return resources["hits"][resources["order"][0].get<std::string>()];
    };
    const json first = send(ordered_json::array({consent}));
    EXPECT_EQ(first["object_type"], "gdpr_consent_record");
    const json again = send(ordered_json::array({consent}));
    // An unchanged stamp shows that the second copy wasn't written as a new answer.
    EXPECT_EQ(again["updated_on"], first["updated_on"]);
    ASSERT_EQ(m_service.Data().Consents(m_player.id).size(), 1u);

    // A later answer replaces it; a late copy of an older one does not come back.
    ordered_json refused = consent;
    refused["status"] = "refused";
    // Five seconds after the first consent by the device's clock. This time decides which answer
    // is newer, not the order of arrival.
    refused["device_time"] = 1700000005000;
    const json later = send(ordered_json::array({refused}));
    EXPECT_GT(later["updated_on"].get<std::int64_t>(), first["updated_on"].get<std::int64_t>());
    // The older copy still gets status 200, which send checks, but the stored status must stay
    // "refused".
    send(ordered_json::array({consent}));
    const auto stored = m_service.Data().Consents(m_player.id);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].status, "refused");

    // The player fetch carries the consent record along.
    const json fetched = Inner(m_client.Get("users/" + m_player.id, m_player))["resources"];
    ASSERT_EQ(fetched["helper_objects"].size(), 1u);
    const json& record = fetched["helper_objects"].begin().value();
    EXPECT_EQ(record["object_type"], "gdpr_consent_record");
    EXPECT_EQ(record["consents"][0]["status"], "refused");
}

TEST_F(IdempotencyTest, AnAnalyticsBatchSentAgainIsStoredOnce) {
    const ordered_json args = Client::Args(
        {{"events", ordered_json::array({{{"event_type", "session_length"}, {"order", 1}},
                                         {{"event_type", "uiscreen"}, {"order", 2}}})},
         {"force_record_analytics", true}});
    // Built once and sent twice, so both requests carry the same time, request id and signature.
    const ordered_json payload =
        m_client.Payload(m_client.Address("analytics_events"), args, m_player, Client::NOW, "b1");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_client.SendPayload("POST", "analytics_events", payload, m_player.id).status,
                  200);
    }
    const auto events = m_service.Data().AnalyticsEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].eventType, "session_length");
    EXPECT_EQ(events[1].event["order"], 2);
    EXPECT_TRUE(events[0].forceRecord);

    // A new batch (another request id) is new data, even with the same events.
    ordered_json next = payload;
    // The new text has another time and id, so the hash has to be made again with the player's
    // key; the old one belongs to the old text.
    const std::string text =
        m_client.RequestData(m_client.Address("analytics_events"), args, Client::Now(), "b2");
    next["request_data"] = text;
    next["request_data_hash"] = Client::Sign(m_player.key, text);
    EXPECT_EQ(m_client.SendPayload("POST", "analytics_events", next, m_player.id).status, 200);
    // Two events from the first batch and two from the second.
    EXPECT_EQ(m_service.Data().AnalyticsEvents().size(), 4u);
}

TEST_F(IdempotencyTest, AnAdImpressionSentAgainIsStoredOnce) {
    // The "ildr_response" value is itself JSON text inside a string. It has to come back character
    // for character, not parsed and written anew.
    const ordered_json args = Client::Args({{"vendor_id", "vendor-1"},
                                            {"ildr_response", "{\"revenue\":0.01}"},
                                            {"device_time_ms", 1700000000500},
                                            {"client_unique_id", "ad-42"}});
    const ordered_json payload =
        m_client.Payload(m_client.Address("mopub-impressions"), args, m_player, Client::NOW, "i1");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_client.SendPayload("POST", "mopub-impressions", payload, m_player.id).status,
                  200);
    }
    const auto impressions = m_service.Data().Impressions();
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0].ildrResponse, "{\"revenue\":0.01}");
    EXPECT_EQ(impressions[0].deviceTimeMs, 1700000000500);
    EXPECT_EQ(impressions[0].clientUniqueId, "ad-42");
}

// Two objects follow each other with no separator, and the second holds braces inside a string.
// Splitting the body by counting braces alone would cut that record in the wrong place.
TEST_F(IdempotencyTest, TypedEventRecordsArriveConcatenatedWithoutASignature) {
    const std::string body =
        "{\"event_info_type\":\"level_complete\",\"game_level_id\":\"level_1\"}"
        "{\"event_info_type\":\"session\",\"text\":\"a } inside {\"}";
    const HttpResult ok = Http::Request("POST", m_client.Address("zembra-uat-events"), body);
    EXPECT_EQ(ok.status, 200);
    const auto records = m_service.Data().TypedEvents();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(json::parse(records[1])["text"], "a } inside {");

    // The leading object is valid, yet the text after it refuses the whole body, so the count
    // stays at 2 and doesn't become 3.
    EXPECT_EQ(Http::Request("POST", m_client.Address("zembra-uat-events"), "{\"a\":1} junk").status,
              400);
    EXPECT_EQ(m_service.Data().TypedEvents().size(), 2u);
}

}  // namespace
}  // namespace BackendTest

namespace BackendTest {
namespace {

// A bank holds the catalogue's currencies only. The entry is still acknowledged: refused, it
// would come back with every upload.
TEST_F(IdempotencyTest, AnEntryForACurrencyTheCatalogueLacksIsAcknowledgedWithoutAChange) {
    const json answer = Upload({BankEntry(1, 50, "diamonds"), BankEntry(2, 5)});
    EXPECT_EQ(CurrentIndex(answer), 2);
    const json balances = Helper(answer, "bank")["balances"];
    // Only entry 2 counts: 100 + 5.
    EXPECT_EQ(balances["coins"], 105);
    EXPECT_FALSE(balances.contains("diamonds"));
    EXPECT_EQ(m_service.Data().AppliedMutationIndexes(m_player.id), (std::vector<int>{1, 2}));
    EXPECT_TRUE(LogContains("\"diamonds\""));
}

TEST_F(IdempotencyTest, CodesAndTypesPastTheirLengthRefuseTheUpload) {
    // One character past the limit, to be paired with the text of exactly the limit at the end.
    const std::string longText(Backend::Endpoints::MAX_CODE_LENGTH + 1, 'c');
    ordered_json longType = BankEntry(2, 5);
    longType["parameters"]["type"] = longText;
    // The long text stands in turn as currency code, item code and transaction type. Each queue
    // begins with a valid entry, so a partly applied upload would show as 105 coins. Reusing
    // indexes 1 and 2 works because none of the queues is accepted.
    const ordered_json uploads[] = {
        ordered_json::array({BankEntry(1, 5), BankEntry(2, 5, longText)}),
        ordered_json::array({BankEntry(1, 5), ItemEntry(2, 1, longText)}),
        ordered_json::array({BankEntry(1, 5), longType}),
    };
    for (const ordered_json& queue : uploads) {
        const HttpResult result = m_client.Send("POST", "partial-online-data", m_player,
                                                Client::Args({{"queue", queue}}));
        EXPECT_EQ(result.status, 400) << result.body;
    }
    EXPECT_TRUE(m_service.Data().AppliedMutationIndexes(m_player.id).empty());
    EXPECT_EQ(m_service.Data().Bank(m_player.id).body["coins"], 100);
    // At the limit it is still taken.
    const std::string atLimit(Backend::Endpoints::MAX_CODE_LENGTH, 'i');
    // array() makes a list of the single entry explicitly, so nothing depends on how braces around
    // one value are read.
    const json answer = Upload(ordered_json::array({ItemEntry(1, 1, atLimit)}));
    EXPECT_EQ(Helper(answer, "base_inventory")["balances"][atLimit], 1) << answer.dump();
}

TEST_F(IdempotencyTest, AnInventoryHoldsABoundedNumberOfDifferentItems) {
    constexpr int ITEMS = static_cast<int>(Backend::Endpoints::MAX_INVENTORY_CODES);
    ordered_json queue = ordered_json::array();
    for (int i = 1; i <= ITEMS; ++i)
        queue.push_back(ItemEntry(i, 1, "item_" + std::to_string(i)));
    // One upload fills the inventory to its limit. That works only while the limit is no higher
    // than the 1000 entries one upload applies; beyond that the queue would have to be split.
    EXPECT_EQ(Helper(Upload(queue), "base_inventory")["balances"].size(), ITEMS);

    const json answer =
        Upload({ItemEntry(ITEMS + 1, 1, "one_too_many"), ItemEntry(ITEMS + 2, 1, "item_1")});
    // The entry for the surplus item is acknowledged though it changes nothing, so the index moves
    // past it and the client can drop it.
    EXPECT_EQ(CurrentIndex(answer), ITEMS + 2);
    const json balances = Helper(answer, "base_inventory")["balances"];
    EXPECT_EQ(balances.size(), ITEMS);
    EXPECT_FALSE(balances.contains("one_too_many"));
    EXPECT_EQ(balances["item_1"], 2) << "items it holds still change";
}

}  // namespace
}  // namespace BackendTest

namespace BackendTest {
namespace {

// A POST or PUT carrying a request id is applied once per player: sent again (after a lost
// answer, with a new time and so a new signature) it gets the first answer back.
TEST_F(IdempotencyTest, ARequestIdSentAgainGetsTheFirstAnswerAndIsNotAppliedAgain) {
    // Takes the request id as an argument, so a test can repeat an id with another queue or use it
    // for another player.
    const auto upload = [&](const ordered_json& queue, const std::string& id,
                            const Player& player) {
        const ordered_json args = Client::Args(
            {{"queue", queue}, {"returned_object_types", ordered_json::array({"bank"})}});
        return m_client.Send("POST", "partial-online-data", player, args, id);
    };
    const HttpResult first =
        upload(ordered_json::array({BankEntry(1, 50)}), "0b6f1c3e-r1", m_player);
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(CurrentIndex(Inner(first)["resources"]), 1);

    // What the client sends again holds the same id; whatever else changed, nothing is applied.
    const HttpResult again =
        upload(ordered_json::array({BankEntry(2, 50)}), "0b6f1c3e-r1", m_player);
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(Inner(again)["resources"], Inner(first)["resources"]);
    EXPECT_EQ(m_service.Data().AppliedMutationIndexes(m_player.id), std::vector<int>{1});
    EXPECT_TRUE(LogContains("request 0b6f1c3e-r1 seen before"));

    // Analytics batches the same way, though their own receipts go by the signature.
    const ordered_json events = Client::Args(
        {{"events", ordered_json::array({{{"event_type", "session_length"}, {"order", 1}}})}});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_client.Send("POST", "analytics_events", m_player, events, "r2").status, 200);
        // Without the pause both batches could carry the same time and so the same signature, and
        // the signature's receipt rather than the id might catch the second one.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // another time, another hash
    }
    EXPECT_EQ(m_service.Data().AnalyticsEvents().size(), 1u);

    // Ids belong to their player.
    const Player other = m_client.CreatePlayer("install-2");
    // The same id and the same entry index, but another player, so the upload is applied and not
    // answered from the first player's result.
    EXPECT_EQ(upload(ordered_json::array({BankEntry(1, 50)}), "0b6f1c3e-r1", other).status, 200);
    EXPECT_EQ(m_service.Data().AppliedMutationIndexes(other.id), std::vector<int>{1});

    const std::vector<Backend::AppliedRequest> applied = m_service.Data().AppliedRequests();
    // One record for each request that was applied, in that order: the first upload, the analytics
    // batch and the other player's upload. The repeats add none.
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0].requestId, "0b6f1c3e-r1");
    EXPECT_EQ(applied[0].path, "/partial-online-data");
    EXPECT_EQ(applied[1].requestId, "r2");
    EXPECT_EQ(applied[2].playerId, other.id);
}

// If the 400 were kept under "r3", a client that corrected its request and kept the id would get
// the refusal back for ever.
TEST_F(IdempotencyTest, ARefusedRequestIsNotKeptUnderItsIdAndABadIdIsRefused) {
    const ordered_json bad = Client::Args({{"queue", "not a list"}});
    EXPECT_EQ(m_client.Send("POST", "partial-online-data", m_player, bad, "r3").status, 400);
    const ordered_json good = Client::Args({{"queue", ordered_json::array({BankEntry(1, 5)})}});
    EXPECT_EQ(m_client.Send("POST", "partial-online-data", m_player, good, "r3").status, 200);
    EXPECT_EQ(m_service.Data().AppliedMutationIndexes(m_player.id), std::vector<int>{1});

    // A space, a length of 65 and a slash each make an id unusable. The request is refused, not
    // applied as if it had no id.
    for (const std::string& id :
         {std::string("has space"), std::string(65, 'a'), std::string("x/y")}) {
        SCOPED_TRACE(id);
        // Index 2 is still free, so an upload let through would show up in the list of applied
        // indexes.
        const ordered_json next = Client::Args({{"queue", ordered_json::array({BankEntry(2, 5)})}});
        EXPECT_EQ(m_client.Send("POST", "partial-online-data", m_player, next, id).status, 400);
    }
    EXPECT_EQ(m_service.Data().AppliedMutationIndexes(m_player.id), std::vector<int>{1});
    // Only the accepted "r3" request left a record; the four refused ones left none.
    EXPECT_EQ(m_service.Data().AppliedRequests().size(), 1u);
}

}  // namespace
}  // namespace BackendTest
