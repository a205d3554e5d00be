/*
 * Sends consent answers over HTTP as a player, then reads the admin routes to check two views of
 * the same data: a log with an entry for each element received, and the answers now held for the
 * players who gave some. The fixture's helpers build the elements and send them, and the tests
 * compare the admin JSON with what was sent. The log is expected in order of arrival, so the order
 * of the sends is part of the result.
 */
#include "tests/backend/BackendTestClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BackendTest {
namespace {

class ConsentAdminTest : public ServiceFixture {
protected:
    // ASSERT_EQ returns from this helper only, so a refused send fails the test while the caller's
    // later steps still run.
    void SendConsents(const Player& player, const ordered_json& list) {
        const HttpResult result =
            m_client.Send("PUT", "gdpr/consent", player, Client::Args({{"consent_list", list}}));
        ASSERT_EQ(result.status, 200) << result.body;
    }
    static ordered_json Element(const std::string& id, const std::string& status,
                                std::int64_t time) {
        return {{"consent_id", id}, {"status", status}, {"device_time", time}};
    }
};

// What each element did: changed an answer, or matched one already there (or was older).
TEST_F(ConsentAdminTest, TheLogListsEveryElementReceivedAndWhetherItChangedAnything) {
    const Player player = m_client.CreatePlayer();
    SendConsents(player, ordered_json::array({Element("policy_v1", "consented", 200),
                                              Element("device_constent", "refused", 100)}));
    SendConsents(player, ordered_json::array({Element("policy_v1", "consented", 200)}));
    // Time 150 is older than the held 200, so this refusal is logged as a repeat and the answer
    // stays consented; the next one, at 300, is newer and replaces it.
    SendConsents(player, ordered_json::array({Element("policy_v1", "refused", 150)}));
    SendConsents(player, ordered_json::array({Element("policy_v1", "refused", 300)}));

    const json log = Http::Request("GET", m_client.Address("_admin/consents/log")).Body();
    std::vector<std::string> lines;
    for (const json& e : log["elements"]) {
        EXPECT_EQ(e["player_id"], player.id);
        lines.push_back(e["consent_id"].get<std::string>() + " " + e["status"].get<std::string>() +
                        "@" + std::to_string(e["device_time"].get<std::int64_t>()) + " " +
                        e["result"].get<std::string>());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "policy_v1 consented@200 changed", "device_constent refused@100 changed",
                         "policy_v1 consented@200 repeat", "policy_v1 refused@150 repeat",
                         "policy_v1 refused@300 changed"}));

    const json consents = Http::Request("GET", m_client.Address("_admin/consents")).Body();
    ASSERT_EQ(consents["players"].size(), 1u);
    EXPECT_EQ(consents["players"][0]["player_id"], player.id);
    const json& held = consents["players"][0]["consents"];
    ASSERT_EQ(held.size(), 2u);
    // The order of the held answers is left open, so they are told apart by id.
    for (const json& c : held) {
        if (c["consent_id"] == "policy_v1") {
            EXPECT_EQ(c["status"], "refused");
            EXPECT_EQ(c["device_time"], 300);
        } else {
            EXPECT_EQ(c["consent_id"], "device_constent");
        }
    }
}

TEST_F(ConsentAdminTest, PlayersWithoutConsentsAreLeftOutAndTheLogStartsEmpty) {
    // This player sends no consents, so both lists must come back as empty arrays; a missing key
    // would read as null and fail.
    m_client.CreatePlayer();
    EXPECT_EQ(Http::Request("GET", m_client.Address("_admin/consents")).Body()["players"],
              json::array());
    EXPECT_EQ(Http::Request("GET", m_client.Address("_admin/consents/log")).Body()["elements"],
              json::array());
}

}  // namespace
}  // namespace BackendTest
