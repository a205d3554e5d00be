/*
 * Lets the store's tests run without a backend: requests pile up in a fake server, and the test
 * plays the backend by picking a queued call and running its finished, cache or error callback.
 * SetUp resets the process-wide state first and then installs the server, so the code under test
 * has to be created after it. Answers are put into the fixture's cache before the callback sees
 * them. Time and connection change when the test changes them, and stored state is checked by
 * reading the preferences file itself.
 */
#pragma once

#include "core/Ziroduzi/ServerAccess.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "server/Request.h"
#include "server/Requests/MutationHistoryData.h"
#include "server/Requests/RecordTypes.h"
#include "server/ResponseObjectHandler.h"
#include "server/ServerCache.h"
#include "server/ServerEvents.h"
#include "server/ServerObjectFactory.h"
#include "services/market/MarketEvents.h"
#include "support/FakeServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MarketTest {

// One request as the store queued it, with its callbacks, so a test can answer it.
using Call = TestSupport::FakeServer::Queued;

// The mutation indices of a journal upload, in order.
inline std::vector<int> Indices(const Call& call) {
    // An upload without a queue list gives an empty result. An entry without an index gives -1 and
    // is not skipped, so the size still equals the number of entries sent.
    std::vector<int> out;
    const JsonValue* queue = call.Arg("queue");
    if (!queue || !queue->IsList()) return out;
    for (const JsonValue& entry : *queue->AsList()) {
        const JsonValue* index = entry.AsTable() ? entry.AsTable()->Find("mutation_index") : nullptr;
        out.push_back(index ? index->GetInt() : -1);
    }
    return out;
}

// A private preferences folder, a fake backend behind the facade's server access, the store's
// record types, fake clocks and a connection switch.
class MarketFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::SetDataDir(m_data.Path());
        Platform::Device::Reset();
        // Has to follow the device reset, which would otherwise come after the edit of the
        // profile.
        SetOnline(true);
        ZBCore::Ziroduzi::Reset();
        ZBServer::ServerEvents::Reset();
        ZBMarket::MarketEvents::Reset();
        ZBServer::Requests::RegisterStoreAndPromotionRecords();
        m_server.live = false;
        m_server.playerId = "p1";
        m_server.installId = "i1";
        m_server.gameEditionId = "e1";
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(&m_server, nullptr, nullptr);
    }
    // Events, preferences and the device profile belong to the process and not to the fixture, so
    // what is left in them would reach the next test. The members still exist here, the data
    // folder among them.
    void TearDown() override {
        ZBMarket::MarketEvents::Reset();
        ZBServer::ServerEvents::Reset();
        ZBCore::Ziroduzi::Reset();
        Platform::Device::Reset();
        Platform::Prefs::Reset();
        Platform::Paths::Reset();
        Platform::Log::Reset();
    }

    static void SetOnline(bool online) {
        Platform::Device::EditProfile([online](Platform::DeviceProfile& p) {
            p.reachability = online ? Platform::NetworkReachability::ReachableViaLocalAreaNetwork
                                    : Platform::NetworkReachability::NotReachable;
        });
    }

    // What the preferences file holds now (not the process's memory).
    static std::map<std::string, std::string> OnDisk() {
        // Int values are turned into decimal text, so a test compares an index with "2" and not
        // with 2. Entries of other types are left out.
        std::map<std::string, std::string> out;
        const auto snapshot = Platform::Prefs::ReadFile(Platform::Prefs::FilePath());
        for (const auto& entry : snapshot.entries) {
            if (entry.type == Platform::PrefType::String)
                out[entry.key] = std::get<std::string>(entry.value);
            else if (entry.type == Platform::PrefType::Int)
                out[entry.key] = std::to_string(std::get<std::int32_t>(entry.value));
        }
        return out;
    }

    // The journal uploads so far, and their indices.
    std::vector<Call*> Uploads() { return m_server.To("partial-online-data"); }
    std::vector<std::vector<int>> UploadIndices() {
        std::vector<std::vector<int>> out;
        for (Call* call : Uploads())
            out.push_back(Indices(*call));
        return out;
    }

    // Answers a journal upload: the backend has applied every index up to `index`.
    void Acknowledge(Call& call, int index) {
        // A new object id for each answer keeps it from replacing an earlier one in the cache. The
        // call is marked as answered before its callback runs, because the callback may queue the
        // next upload at once.
        auto data = std::make_shared<ZBServer::Requests::MutationHistoryData>();
        data->objectID = "mutation_history_" + std::to_string(++m_answers);
        data->objectType = "mutation_history_data";
        data->currentMutationIndex = index;
        m_cache.SetObject(*data->objectID, data);
        ZBServer::ResponseObjectHandler answer({data}, {}, m_cache);
        call.answered = true;
        call.finished(answer);
    }
    // Answers with the documents given (first hits, then helper objects).
    void Answer(Call& call, const std::vector<ZBServer::ResponseObjectHandler::DocumentPtr>& hits,
                const std::vector<ZBServer::ResponseObjectHandler::DocumentPtr>& helpers = {},
                bool fromCache = false) {
        // The documents must be non-null and have an objectID, which is their key in the cache.
        for (const auto& doc : hits)
            m_cache.SetObject(*doc->objectID, doc);
        for (const auto& doc : helpers)
            m_cache.SetObject(*doc->objectID, doc);
        ZBServer::ResponseObjectHandler answer(hits, helpers, m_cache);
        call.answered = true;
        if (fromCache)
            call.cache(answer);
        else
            call.finished(answer);
    }
    static void Fail(Call& call, int code = 500) {
        JsonTable error;
        error.Set("code", JsonValue(code));
        call.answered = true;
        call.error(error);
    }

    // Declared first and so destroyed last: the folder outlives the server and the cache.
    TestSupport::TempDir m_data{"police-market"};
    TestSupport::FakeServer m_server;
    ZBServer::ServerCache m_cache{[] { return std::int64_t{1000}; }};
    std::int64_t m_now = 1'700'000'000'000;  // epoch ms
    std::int64_t m_real = 0;                 // monotonic ms
    int m_answers = 0;
};

}  // namespace MarketTest
