#include "core/Zembra.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "platform/device/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HeadlessHost.h"
#include "services/ads/AdsManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using VideoResult = ZBCore::Services::IAdsManager::VideoResult;

// The start-up stand-in for advertising, until an ad provider is connected:
// every request is answered at once, so no caller waits on an ad that never
// comes.
class AdsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::Reset();
        Engine::HeadlessHost::Reset();
        ZBCore::Ziroduzi::Reset();
        m_ads = Engine::GameObject::Create(ZBAds::AdsManager::OBJECT_NAME)
                    ->AddComponent<ZBAds::AdsManager>();
    }
    void TearDown() override {
        ZBCore::Ziroduzi::Reset();
        Engine::HeadlessHost::Reset();
        Platform::Log::Reset();
    }

    ZBAds::AdsManager* m_ads = nullptr;
};

TEST_F(AdsManagerTest, AnswersEachRequestAtOnceInsideTheCall) {
    int finished = 0;
    std::vector<VideoResult> results;
    m_ads->TryToShowInterstitial("level_complete", [&] { ++finished; });
    m_ads->ShowRewardAdAd("lossContinue", [&](VideoResult r) { results.push_back(r); });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Failed});
    EXPECT_FALSE(m_ads->CanShowIntersitial("level_complete"));
    EXPECT_FALSE(m_ads->CanShowRewardAd("lossContinue"));

    // A caller without an action is fine too.
    m_ads->TryToShowInterstitial("level_complete", {});
    m_ads->ShowRewardAdAd("lossContinue", {});
}

// Through the facade, as the game asks: the continue's video fails (its fail
// action), the interstitial is over.
TEST_F(AdsManagerTest, TheFacadeOverTheStandInAnswersAtOnce) {
    ASSERT_TRUE(ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(
        static_cast<ZBCore::Services::IAdsManager*>(m_ads))));
    int success = 0;
    int fail = 0;
    int finished = 0;
    Zembra::ShowRewardAd(
        "lossContinue", [&] { ++success; }, [&] { ++fail; });
    Zembra::ShowInterstitialAd("story_mode_finished", [&] { ++finished; });
    EXPECT_EQ(success, 0);
    EXPECT_EQ(fail, 1);
    EXPECT_EQ(finished, 1);
}

}  // namespace
