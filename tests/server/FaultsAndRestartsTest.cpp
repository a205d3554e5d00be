// The backend client under faults, kills and offline runs: one player per install whatever
// happens to its creation, answers delivered once, no call without a deadline, none sent where
// it should not go, and requests kept for later runs on disk before they go.

#include "tests/server/PlayerTestSupport.h"

#include "platform/device/AtomicFile.h"
#include "platform/device/Log.h"
#include "server/CacheSerializer.h"
#include "server/JSON.h"
#include "server/ServerBuildSettings.h"
#include "support/SlowPeer.h"

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

namespace ServerTest {
namespace {

using ::testing::ElementsAre;
using ZBServer::ServerBuildSettings;

class FaultsAndRestartsTest : public PlayerHandlerFixture {
protected:
    // Players the stand-in holds for this data folder's install.
    int PlayersOfThisInstall() {
        // Rows are matched by the install id now in the preferences, so players created for other
        // installs are not counted.
        const std::string install = Platform::Prefs::GetString(AuthDetails::AUTH_INSTALL_ID);
        int count = 0;
        for (const Backend::PlayerRow& row : m_service.Data().Players())
            count += row.installId == install ? 1 : 0;
        return count;
    }

    // The process ends without a word: nothing more is handled and memory is gone; the disk
    // keeps what was written.
    void Kill() {
        m_handler.reset();
        m_server.reset();
        // The accesses die with the process too: the next start registers its own client.
        ZBCore::Ziroduzi::Reset();
        RegisterAccesses();
        Platform::HttpClient::Shutdown();
        ClearFaults();
        Platform::Prefs::Reset();
        m_journal.clear();
    }

    // The requests of the cache file's newest generation.
    std::vector<Request> SavedOnDisk() {
        const auto bytes = Platform::AtomicFile::ReadBytes(m_data.Path() / "rovik_cache.dat.gz1");
        // An unreadable, damaged or absent file gives an empty list, the same as a file with no
        // saved requests. A test that waits for emptiness should therefore first have seen the
        // request in the file.
        if (!bytes) return {};
        auto graph = ZBServer::CacheSerializer::Decompress(*bytes);
        // Deserialize needs a cache to work with; this one is thrown away, so the server's own is
        // not touched.
        ZBServer::ServerCache scratch;
        auto snapshot =
            graph ? ZBServer::CacheSerializer::Deserialize(*graph, scratch) : std::nullopt;
        std::vector<Request> requests;
        if (snapshot) {
            for (auto& [name, request] : snapshot->localCache)
                requests.push_back(request);
        }
        return requests;
    }

    // An analytics upload that is kept on disk and may go out during a freeze. The order number
    // tells one upload's event from another's.
    static std::shared_ptr<Request> Upload(int order) {
        auto request = std::make_shared<Request>();
        request->method = "POST";
        request->endpoint = "analytics_events";
        request->retryRequestFromDisk = true;
        request->ignoreFrozenRequestsFlag = true;
        request->requestData.args.Set("limit", JsonValue(1000));
        request->requestData.args.Set("sort_by", JsonValue("new"));
        JsonTable event;
        event.Set("event_type", JsonValue("session_length"));
        event.Set("order", JsonValue(order));
        JsonList events;
        // Built from the inside out, since each part is moved into the one around it and must not
        // be used afterwards.
        events.Add(JsonValue(std::move(event)));
        request->requestData.args.Set("events", JsonValue(std::move(events)));
        return request;
    }
};

// ---- the player's creation ----------------------------------------------------------------------

class FreezeOnCreationTest : public FaultsAndRestartsTest,
                             public ::testing::WithParamInterface<bool> {};

TEST_P(FreezeOnCreationTest, KeepsThePlayerAndAReCheckLiftsTheFreezeWithinTheRun) {
    const bool always = GetParam();
    // Without "always" a fault is used up by the first call it matches. The creation then answers
    // with a freeze and the later fetch is clean; with it, the fetch is frozen as well.
    AddFault(std::string(R"({"endpoint": "users", "kind": "freeze_requests", "always": )") +
             (always ? "true" : "false") + "}");
    // Starts without a stored player, which makes the handler create one.
    Start(false);
    ASSERT_TRUE(RunUntil([&] { return Journaled("NewPlayer"); }));
    const std::string id = Platform::Prefs::GetString(AuthDetails::AUTH_PLAYER_ID);
    EXPECT_FALSE(id.empty()) << "the created player was dropped";
    EXPECT_FALSE(Platform::Prefs::GetString(AuthDetails::AUTH_CREATION_KEY).empty());
    EXPECT_TRUE(m_server->GetRequestsFrozen());
    EXPECT_TRUE(m_server->IsFreezeRecheckArmed());
    EXPECT_EQ(PlayersOfThisInstall(), 1);

    // Frozen, other requests are refused without a word to the backend ...
    Queue(Get("bank"), "refused");
    // Checked straight after queueing, with no run in between: once the freeze is confirmed, the
    // refusal comes at once.
    EXPECT_EQ(m_callbacks.Find("error:refused")->code, Server::REQUESTS_FROZEN);
    // ... and the player is fetched again once the re-check is due; it is exempt.
    m_now += Server::FREEZE_RECHECK_SECONDS;
    ASSERT_TRUE(RunUntil([&] { return Calls("GET /users/" + id) == 1; }));
    if (always) {
        // Waits for the backend to log its frozen answer, then runs a little longer so the client
        // has handled it before the flag is checked.
        ASSERT_TRUE(RunUntil([&] { return LogLines("GET /users/" + id + " -> 200 (freeze)"); }));
        RunFor(0.3);
        EXPECT_TRUE(m_server->GetRequestsFrozen());
        // Lifted before the clock moves, so the second re-check is the one that gets a clean
        // answer.
        ClearFaults();
        m_now += 2 * Server::FREEZE_RECHECK_SECONDS;  // the wait doubles
        ASSERT_TRUE(RunUntil([&] { return Calls("GET /users/" + id) == 2; }));
    }
    ASSERT_TRUE(RunUntil(
        [&] { return !m_server->GetRequestsFrozen() && !m_server->IsFreezeRecheckArmed(); }));
    EXPECT_EQ(Calls("POST /users"), 2) << "the fixture's and this one";

    // The next start fetches that player and makes none.
    Kill();
    Start(false);
    ASSERT_TRUE(RunUntil([&] { return Journaled("GotPlayer " + id); }));
    EXPECT_EQ(PlayersOfThisInstall(), 1);
}

// The parameter names give readable test names, Once for a freeze sent a single time and Always
// for one that stands.
INSTANTIATE_TEST_SUITE_P(Freezes, FreezeOnCreationTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Always" : "Once");
                         });

// A freeze an earlier run saved, which the backend has lifted since (or not).
class SavedFreezeTest : public FaultsAndRestartsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SavedFreezeTest, ARequestMadeBeforeThePlayersAnswerWaitsForItThenGoesOrIsRefused) {
    const bool stands = GetParam();
    // The fault makes the player's own answer freeze requests again, so the saved freeze is
    // confirmed instead of lifted.
    if (stands) AddFault(R"({"endpoint": "users", "kind": "freeze_requests", "always": true})");
    // Stands for what an earlier run left behind: the flag is in the preferences before the server
    // exists, so the server starts frozen without having heard from the backend in this run.
    Platform::Prefs::SetInt(AuthDetails::FREEZE_REQUESTS, 1);
    ASSERT_TRUE(Platform::Prefs::Save());
    Start(true);
    EXPECT_TRUE(m_server->GetRequestsFrozen());
    EXPECT_TRUE(m_server->IsFreezeUnconfirmed());
    Queue(Get("products"), "early");
    // A confirmed freeze refuses at once; this one is unconfirmed, so the request waits, neither
    // refused nor answered.
    EXPECT_EQ(m_callbacks.Count("error:early"), 0u) << "refused before the backend was asked";
    ASSERT_TRUE(RunUntil([&] { return Answered("early"); }));
    // At least one, because a standing freeze can lead to further fetches by the re-check.
    EXPECT_GE(Calls("GET /users/" + m_player.id), 1);
    EXPECT_FALSE(m_server->IsFreezeUnconfirmed());
    EXPECT_EQ(m_server->GetRequestsFrozen(), stands);
    if (stands) {
        EXPECT_EQ(m_callbacks.Find("error:early")->code, Server::REQUESTS_FROZEN);
        // The refusal came from the client itself: the backend never saw the request.
        EXPECT_EQ(Calls("GET /products"), 0);
    } else {
        EXPECT_EQ(m_callbacks.Count("finished:early"), 1u);
        EXPECT_EQ(Calls("GET /products"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Freezes, SavedFreezeTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Stands" : "Lifted");
                         });

TEST_F(FaultsAndRestartsTest, ACreationKilledBeforeItsAnswerIsSentAgainAsItStoodAndMakesNoSecond) {
    // The backend makes the player; its answer never reaches the client.
    AddFault(R"({"endpoint": "users", "method": "POST", "kind": "delay", "delay_ms": 30000,
                 "after_apply": true})");
    Start(false);
    ASSERT_TRUE(RunUntil([&] { return PlayersOfThisInstall() == 1; }));
    // Reads the file itself and not the values in memory, because only what is on disk outlives
    // the kill. The creation must be there by the time the backend has acted on it.
    const Platform::Prefs::Snapshot onDisk = Platform::Prefs::ReadFile(Platform::Prefs::FilePath());
    std::string kept;
    for (const auto& entry : onDisk.entries) {
        if (entry.key == AuthDetails::AUTH_CREATION_REQUEST)
            kept = std::get<std::string>(entry.value);
    }
    ASSERT_FALSE(kept.empty()) << "the creation went before it was kept";
    // The kept entry is JSON whose request_data is again JSON text, so it takes a second decode to
    // reach the request id. The repeat has to carry the same ids for the backend to recognise it.
    const JsonTable text = *JSON::JsonDecode(kept).AsTable();
    EXPECT_FALSE(text.GetString("install_id").empty());
    EXPECT_FALSE(JSON::JsonDecode(std::string(text.GetString("request_data")))
                     .AsTable()
                     ->GetString("request_id")
                     .empty());

    // Also clears the delay, so the repeated creation is answered without the 30-second hold.
    Kill();
    Start(false);
    ASSERT_TRUE(RunUntil([&] { return Journaled("NewPlayer"); }));
    EXPECT_EQ(PlayersOfThisInstall(), 1);
    // The backend recognised the repeat and answered with the player it already had; the row count
    // alone would not show that a second creation arrived.
    EXPECT_EQ(LogLines("player creation repeated; answering with player " +
                       Platform::Prefs::GetString(AuthDetails::AUTH_PLAYER_ID)),
              1);
    EXPECT_FALSE(Platform::Prefs::HasKey(AuthDetails::AUTH_CREATION_REQUEST))
        << "kept after its answer was stored";
}

TEST_F(FaultsAndRestartsTest, ACreationFromASlowPeerFailsAtItsDeadlineAndIsTriedAgain) {
    TestSupport::SlowPeer peer;
    // Set before Start, so the very first creation goes to the slow peer.
    ServerBuildSettings::SetBaseURIs(peer.Url());
    ServerBuildSettings::SetRequestDeadline(1.0);
    Platform::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    Start(false);
    PlayerServer& players = *m_handler->GetPlayerServer();
    // The deadline runs in real time, not on m_now, so this wait gets a longer limit than usual.
    ASSERT_TRUE(RunUntil([&] { return players.GetCreationFailures() == 1; }, 20));
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that the call really waited for its deadline and did not fail at once;
    // the upper one is loose enough for a slow machine.
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 10.0) << "the peer held the creation past its deadline";
    EXPECT_TRUE(log.Contains("NewPlayerError code: " + std::to_string(Server::REQUEST_TIMEOUT)));
    EXPECT_EQ(peer.Accepted(), 1);
    // Real time passes while m_now stands still, so a second connection here could not come from
    // the handler's timed retry.
    RunFor(0.6);
    EXPECT_EQ(peer.Accepted(), 1) << "the queue sent it again on its own";

    // One retry interval on the client's clock is enough for the first retry; the peer then sees
    // its second connection.
    m_now += PlayerServer::CREATE_RETRY_SECONDS;
    ASSERT_TRUE(RunUntil([&] { return peer.Accepted() == 2; }));
    ASSERT_TRUE(RunUntil([&] { return players.GetCreationFailures() == 2; }, 20));
}

TEST_F(FaultsAndRestartsTest, AFailedFetchOfThePlayerIsTriedAgainWithTheCreationsBackOff) {
    // Each fault serves one call, in the order added: the first fetch gets status 500, the second
    // an unreadable body, and the third a proper answer.
    AddFault(R"({"endpoint": "users", "method": "GET", "kind": "status", "status": 500})");
    AddFault(R"({"endpoint": "users", "method": "GET", "kind": "malformed_body"})");
    Start(true);
    PlayerServer& players = *m_handler->GetPlayerServer();
    ASSERT_TRUE(RunUntil([&] { return players.GetFetchFailures() == 1; }));
    // Without a step of the clock no retry may start, however long the loop runs.
    RunFor(0.6);
    EXPECT_EQ(Calls("GET /users/" + m_player.id), 1);
    m_now += PlayerServer::CREATE_RETRY_SECONDS;
    ASSERT_TRUE(RunUntil([&] { return players.GetFetchFailures() == 2; }));
    // The second wait is twice the first. The success after it sets the failure count back to
    // zero, so a later failure starts again from the short wait.
    m_now += 2 * PlayerServer::CREATE_RETRY_SECONDS;
    ASSERT_TRUE(RunUntil([&] { return Journaled("GotPlayer " + m_player.id); }));
    EXPECT_EQ(Calls("GET /users/" + m_player.id), 3);
    EXPECT_EQ(players.GetFetchFailures(), 0);
}

// ---- answers and where calls go -----------------------------------------------------------------

// An answer that comes while the queue is held (202, 428, 503) or stopped (423, 426) is still
// delivered, once, and nothing is sent again for it.
class AnswerWhileHeldTest : public FaultsAndRestartsTest,
                            public ::testing::WithParamInterface<int> {};

TEST_P(AnswerWhileHeldTest, IsDeliveredAndNotSentAgain) {
    MakeServer();
    // Holds the first answer for 400 ms, so that the status for the bank request, queued second,
    // arrives earlier and the queue is already held when this answer comes.
    AddFault(R"({"endpoint": "currencies", "kind": "delay", "delay_ms": 400})");
    AddFault(R"({"endpoint": "bank", "kind": "status", "status": )" + std::to_string(GetParam()) +
             "}");
    Queue(Get("currencies"), "late");
    Queue(Get("bank"), "holding");
    ASSERT_TRUE(RunUntil([&] { return Calls("GET /bank") == 1; }));
    ASSERT_TRUE(RunUntil([&] { return Answered("late"); }));
    // Has to be checked before the clock moves, since the step below could end a timed hold.
    EXPECT_TRUE(m_server->IsQueuePaused()) << "the answer came while the queue was held";
    EXPECT_EQ(m_callbacks.Count("finished:late"), 1u);
    // Jumps far past the back-offs and then lets the loop run, so a request wrongly kept for
    // repeating would go out again and raise the call count.
    m_now += 100000;
    RunFor(1.2);
    EXPECT_EQ(Calls("GET /currencies"), 1);
    EXPECT_EQ(m_callbacks.Count("finished:late"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Statuses, AnswerWhileHeldTest,
                         ::testing::Values(Server::PROCESSING, Server::SOFT_SERVER_MAINTENANCE,
                                           Server::MAINTENANCE_ERROR, Server::LOCKED,
                                           Server::VERSION_ERROR));

TEST_F(FaultsAndRestartsTest, ARedirectIsNotFollowedAndItsTargetHearsNothing) {
    // A second listener that counts connections; a followed redirect would show up there as one.
    TestSupport::SlowPeer elsewhere;
    MakeServer();
    AddFault(R"({"endpoint": "bank", "kind": "redirect", "location": ")" + elsewhere.Url("/bank") +
             R"("})");
    Queue(Get("bank"), "moved");
    ASSERT_TRUE(RunUntil([&] { return Answered("moved"); }));
    // Fatal, because the next line reads the first entry. It also proves that the redirect led to
    // one error and no second callback.
    ASSERT_THAT(m_callbacks.What(), ElementsAre("error:moved"));
    EXPECT_EQ(m_callbacks.entries[0].code, 302);
    // Leaves time for a connection to the redirect target to appear before it is ruled out.
    RunFor(0.3);
    EXPECT_EQ(elsewhere.Accepted(), 0) << "the signed call went to the other port";
}

TEST_F(FaultsAndRestartsTest, WithoutABackendAddressNothingIsSentAndRequestsWait) {
    // Set before the server is made, so it starts without an address.
    ServerBuildSettings::SetBaseURIs("");
    Platform::LogCapture log;
    MakeServer();
    const std::string get = Queue(Get("bank"), "get");
    const std::string upload = Queue(Upload(1), "upload");
    RunFor(1.6);
    EXPECT_EQ(m_server->GetQueueItem(get)->status, QueueStatus::NEW_REQUEST);
    EXPECT_EQ(m_server->GetQueueItem(upload)->status, QueueStatus::NEW_REQUEST);
    EXPECT_TRUE(m_callbacks.entries.empty());
    int offline = 0;
    for (const auto& line : log.Lines()) {
        // Looks through the log for exchanges because with no backend address there is no call
        // list to check. The same pass counts the offline notice, which must appear once although
        // two requests are waiting.
        EXPECT_NE(line.category, "http") << "an exchange was started: " << line.message;
        offline += line.message.find("offline") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(offline, 1) << "said once";
    // What is kept for later runs is on disk for them.
    m_server->DoOnApplicationQuit();
    // Two requests were queued, but only the upload is marked for retry from disk, so the plain
    // Get is not in the file.
    ASSERT_EQ(SavedOnDisk().size(), 1u);
    EXPECT_EQ(SavedOnDisk()[0].endpoint, "analytics_events");
}

TEST_F(FaultsAndRestartsTest, AnswersKeptUnderOneBaseAddressServeUnderAnother) {
    MakeServer();
    Queue(Get("currencies"), "first", 600000);
    ASSERT_TRUE(RunUntil([&] { return Answered("first"); }));
    ServerBuildSettings::SetBaseURIs("http://127.0.0.1:1/");
    // Makes the running server take up the new address. The answer cached under the old one must
    // still be found.
    m_server->SetURLForEnviroment();
    Queue(Get("currencies"), "again", 600000);
    // The second request finishes with no run after it, so its answer came from the cache and not
    // from the new address. The single stored answer below shows that the cache key does not
    // contain the base address.
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:first", "finished:again"));
    EXPECT_EQ(m_server->GetServerCache().RequestCount(), 1u) << "one answer, one key";
}

TEST_F(FaultsAndRestartsTest, ASignedCallGoesWithTheTimeOfItsSendNotOfItsMaking) {
    MakeServer();
    // A request made an hour ago (kept in the cache file through a long pause, say).
    auto old = Get("bank");
    // The time is in milliseconds, so 3600 * 1000 puts it one hour back. It is changed before
    // queueing, as if the request had been waiting since then.
    old->requestData.time -= 3600 * 1000;
    Queue(old, "old");
    ASSERT_TRUE(RunUntil([&] { return Answered("old"); }));
    EXPECT_THAT(m_callbacks.What(), ElementsAre("finished:old"));
}

// ---- requests kept for later runs ---------------------------------------------------------------

TEST_F(FaultsAndRestartsTest, APostGetsItsOwnIdWhenQueuedAndKeepsItAcrossItsSends) {
    MakeServer();
    // Spent on the first send, which pushes the request into a repeat; the second send gets
    // through.
    AddFault(R"({"endpoint": "analytics_events", "kind": "drop_connection"})");
    auto upload = Upload(1);
    const std::string key = Queue(upload, "upload");
    // Read through the same shared pointer that was queued, so the queue has written the id into
    // the caller's own request.
    const std::string id = upload->requestData.requestId;
    // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters. The version digit opens
    // the third group, after 8 + 1 + 4 + 1 characters, which is index 14.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4') << "a version 4 UUID";
    // The failure must be registered before the clock moves, because the back-off is counted from
    // it.
    ASSERT_TRUE(
        RunUntil([&] { return m_server->GetQueueItem(key)->status == QueueStatus::REPEAT; }));
    m_now += Server::RETRY_BACKOFF_SECONDS;
    ASSERT_TRUE(RunUntil([&] { return Answered("upload"); }));
    EXPECT_EQ(upload->requestData.requestId, id);
    // The backend logs one application under the very id seen before the failure, so both sends
    // carried the same id.
    EXPECT_EQ(LogLines("applied POST /analytics_events request " + id), 1);
    auto get = Get("bank");
    Queue(get, "get");
    EXPECT_TRUE(get->requestData.requestId.empty()) << "a GET applies nothing";
}

TEST_F(FaultsAndRestartsTest, AKeptRequestReachesTheCacheFileBeforeItIsSentAndLeavesItWhenDone) {
    MakeServer();
    // With the queue paused nothing can be sent, so a request found in the file was written there
    // before any send.
    m_server->PauseQueue();
    Queue(Upload(1), "upload");
    RunFor(0.7);
    ASSERT_EQ(SavedOnDisk().size(), 1u) << "only a pause would have written it";
    EXPECT_FALSE(SavedOnDisk()[0].requestData.requestId.empty());

    m_server->UnPauseQueue();
    ASSERT_TRUE(RunUntil([&] { return Answered("upload"); }));
    // The file is rewritten some time after the answer, so this waits for it. The server then
    // reports no changes left to write.
    ASSERT_TRUE(RunUntil([&] { return SavedOnDisk().empty(); }, 3));
    EXPECT_FALSE(m_server->SavedRequestsChanged());
}

TEST_F(FaultsAndRestartsTest, AKeptUploadTheBackendTookBeforeAKillIsAppliedOnce) {
    // Applied at once; the answer is held until the client is gone.
    AddFault(R"({"endpoint": "analytics_events", "kind": "delay", "delay_ms": 30000,
                 "after_apply": true})");
    MakeServer();
    // Stores the player's details before the kill, since the second server is made from what the
    // preferences file holds.
    m_server->GetAuthDetails().SaveToPlayerPreferences();
    Queue(Upload(7), "upload");
    ASSERT_TRUE(RunUntil([&] { return m_service.Data().AnalyticsEvents().size() == 1; }));
    // The backend has already applied the upload, and its answer is being held. The request must
    // be on disk by now, or the next run would know nothing of it.
    ASSERT_EQ(SavedOnDisk().size(), 1u) << "it went before it was on disk";

    Kill();
    MakeServer(false);  // the stored player, read back
    // The upload came back from the cache file; the new run has queued nothing itself.
    ASSERT_EQ(m_server->GetRequestQueue().size(), 1u);
    // The saved request goes out again under its old id, and the backend recognises it and does
    // not apply it a second time.
    ASSERT_TRUE(RunUntil([&] { return LogLines("seen before") == 1; }));
    ASSERT_TRUE(RunUntil([&] { return SavedOnDisk().empty(); }, 3));
    // Still one event and one applied request after two sends, and the file was emptied once the
    // repeat was answered.
    EXPECT_EQ(m_service.Data().AnalyticsEvents().size(), 1u);
    EXPECT_EQ(m_service.Data().AppliedRequests().size(), 1u);
}

}  // namespace
}  // namespace ServerTest
