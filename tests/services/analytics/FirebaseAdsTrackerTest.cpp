#include "NamedEventsTestSupport.h"

#include "services/analytics/FirebaseAdsTracker.h"
#include "core/Ziroduzi/CoreAccess.h"

#include <string>
#include <vector>

namespace {

using ZBAnalytics::Analytics::FirebaseAdsTracker;

class FirebaseAdsTrackerTest : public NamedEventsTest::Fixture {
protected:
    std::vector<std::string> Logged() {
        std::vector<std::string> names;
        for (const auto& c : Platform::AnalyticsSdks::MobileStandIn().log().Calls())
            if (c.call == "LogEvent") names.push_back(c.args.at(0));
        return names;
    }
    // A new process over the same data folder: the save data read back from disk.
    void Relaunch() {
        // Saving comes first, or the new manager would load a file without the latest count.
        m_save.SaveToDisk();
        m_relaunched = std::make_unique<ZBCore::SaveData::SaveDataManager>();
        m_relaunched->Initialise(nullptr);
        ZBCore::Ziroduzi::Reset();
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(m_relaunched.get(), nullptr, {}, nullptr, nullptr,
                                                 nullptr, nullptr, {}, nullptr);
        Platform::AnalyticsSdks::Reset();
    }
    // Owned here because the core access is given only a raw pointer to it.
    std::unique_ptr<ZBCore::SaveData::SaveDataManager> m_relaunched;
};

// Every fifth watched ad is reported, counted across launches.
TEST_F(FirebaseAdsTrackerTest, EveryFifthAdAcrossARelaunch) {
    // The steps depend on each other and must stay in order: 4 + 1 reaches 5, then 4 + 1 after the
    // relaunch reaches 10.
    const struct {
        int watched;  // ads watched in this launch
        bool relaunchBefore;
        std::vector<std::string> logged;
        int count;
    } steps[] = {
        {4, false, {}, 4},
        {1, false, {"ads_watched_5"}, 5},
        {4, true, {}, 9},
        {1, false, {"ads_watched_10"}, 10},
    };
    for (const auto& step : steps) {
        if (step.relaunchBefore) Relaunch();
        // Cleared so that each step compares only its own names; the count is untouched.
        Platform::AnalyticsSdks::MobileStandIn().log().Clear();
        for (int i = 0; i < step.watched; ++i)
            FirebaseAdsTracker::FirebaseAdWatchedEvent();
        EXPECT_EQ(Logged(), step.logged) << step.count;
        EXPECT_EQ(FirebaseAdsTracker::count(), step.count);
    }
}

}  // namespace
