#pragma once

#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IServer.h"
#include "core/Ziroduzi.h"
#include "server/Request.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// A backend client that keeps every queued request with its callbacks, so a test can answer
// each one as it likes, and whose identifiers and environment a test sets.
struct AnalyticsServer final : ZBCore::Services::IServer {
    struct Queued {
        std::shared_ptr<ZBServer::Request> request;
        std::string groupId;
        ErrorCallback error;
        FinishedCallback finished;
    };

    std::string QueueRequest(std::shared_ptr<ZBServer::Request> request, const std::string& groupId,
                             ErrorCallback error, FinishedCallback finished, CacheCallback,
                             std::int64_t, float) override {
        queued.push_back({std::move(request), groupId, std::move(error), std::move(finished)});
        return "key-" + std::to_string(queued.size());
    }
    void WriteOutCache(bool) override {}
    bool IsCurrentEnvironmentLive() const override { return live; }
    std::string GetAuthPlayerId() const override { return playerId; }
    std::string GetAuthInstallId() const override { return "install-1"; }
    std::string GetAuthGameEditionId() const override { return "android"; }
    void DoOnApplicationPause(bool) override {}
    void DoOnApplicationQuit() override {}

    std::vector<Queued> queued;
    bool live = true;
    std::string playerId = "player-7";
};

struct AnalyticsClientAB final : ZBCore::Services::IClientABTestSystem {
    std::string GetGroupIDFromTestID(const std::string&) const override { return {}; }
};

// The facade with that backend client and a save-data manager, as the records need them.
class AnalyticsFacade {
public:
    AnalyticsFacade() {
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(&save, nullptr, {}, nullptr, nullptr, nullptr,
                                                 nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseServerZiroduzi(&server, &clientAB, nullptr);
    }
    ~AnalyticsFacade() { ZBCore::Ziroduzi::Reset(); }
    AnalyticsFacade(const AnalyticsFacade&) = delete;
    AnalyticsFacade& operator=(const AnalyticsFacade&) = delete;

    ZBCore::SaveData::SaveDataManager save;
    AnalyticsServer server;
    AnalyticsClientAB clientAB;
};

}  // namespace TestSupport
