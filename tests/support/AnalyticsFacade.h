#pragma once

#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IServer.h"
#include "core/Ziroduzi.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/ServerAccess.h"
#include "support/FakeServer.h"

#include <string>

namespace TestSupport {

// No A/B test groups.
struct AnalyticsClientAB final : ZBCore::Services::IClientABTestSystem {
    std::string GetGroupIDFromTestID(const std::string&) const override { return {}; }
};

// The facade with a fake backend client and a save-data manager, as the records need them.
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
    FakeServer server;
    AnalyticsClientAB clientAB;
};

}  // namespace TestSupport
