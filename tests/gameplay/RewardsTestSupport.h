#pragma once

#include "GameplayTestSupport.h"
#include "ToolkitTestSupport.h"

#include "core/Haptics/HapticsBase.h"
#include "core/Haptics/HapticsManager.h"
#include "core/Services/IAdsManager.h"
#include "core/Zembra.h"
#include "core/Ziroduzi/AdsAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "core/Ziroduzi/HapticsAccess.h"
#include "gameplay/common/GameBinding.h"
#include "gameplay/rewards/CosmeticManager.h"
#include "gameplay/rewards/PopUpPrizeBox.h"
#include "gameplay/rewards/PopUpProgressReward.h"
#include "gameplay/rewards/UnlockManager.h"
#include "settings/GameSettings.h"
#include "settings/GameSettingsEvents.h"
#include "support/HeldSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace RewardsTest {

using Settings = ZBGameSettings::GameSettings;

// The toolkit's keys with the cosmetics', progress reward's and prize box's.
class RewardsBucket final : public ZBCore::SaveData::BucketBase {
public:
    static constexpr const char* STORE_KEY = "BUCKET_REWARDS_TEST";

    std::string_view GetBucketKey() const override { return STORE_KEY; }
    void AddKeys(ZBCore::SaveData::KeyBucketDict& keyBucketDict) override {
        // This bucket takes the place of the toolkit's test bucket, and simple_bank_money is the
        // one key they share. A test that saves under another key needs it added here.
        for (const char* key :
             {"simple_bank_money", "unlocked_items", "skipped_items", "current_cosmetic",
              "seen_cosmetics", "prize_box_keys", "prize_box_current_index",
              "progress_reward_current_progress", "visits_to_prize_box_screen",
              "cosmetic_unlock_index", "visits_to_prize_box_screen_no_cosmetic"})
            RegisterKey(keyBucketDict, key);
    }
};

// Gives the save manager the rewards bucket as the only project bucket.
class RewardsSaveData final : public ZBCore::SaveData::SaveDataManager::IDelegate {
public:
    void CreateProjectBuckets(
        std::vector<std::unique_ptr<ZBCore::SaveData::BucketBase>>& bucketsToAdd) override {
        bucketsToAdd.push_back(std::make_unique<RewardsBucket>());
    }
};

// Rewarded videos that end as the test says, now or when the test lets them.
class FakeAds final : public Engine::Component, public ZBCore::Services::IAdsManager {
public:
    void CoreInitialisationCompleted() override {}
    void DoOnApplicationPause(bool) override {}
    bool CanShowIntersitial(const std::string&) override { return true; }
    void TryToShowInterstitial(const std::string&, std::function<void()> done) override {
        if (done) done();
    }
    bool CanShowRewardAd(const std::string&) override { return true; }
    void ShowRewardAdAd(const std::string& location,
                        std::function<void(VideoResult)> done) override {
        // The location is noted before the hold is checked, so a held video counts as shown even
        // if it never ends.
        locations.push_back(location);
        if (holdVideos) {
            // There is room for one held video: showing a second before Finish replaces the first
            // callback, which then never runs.
            pending = std::move(done);
            return;
        }
        if (done) done(result);
    }
    void EnableBannerAds(bool) override {}
    void SetBannerSizeToRegular() override {}
    void SetBannerSizeToRectangular() override {}
    bool IsAdShowing() const override { return false; }

    // Ends the held video.
    void Finish(VideoResult end) {
        // The callback is moved out and pending is cleared before the call, so a callback that
        // shows another held video keeps its new entry. With nothing held, Finish does nothing.
        auto done = std::move(pending);
        pending = {};
        if (done) done(end);
    }

    // Used when videos end at once; a held video ends with the value given to Finish instead.
    VideoResult result = Finished;
    bool holdVideos = false;
    std::function<void(VideoResult)> pending;
    std::vector<std::string> locations;
};

// Notes the kinds it is asked for.
class NotingHaptics final : public ZBHaptics::HapticsBase {
public:
    // Keeps a reference, not a copy, so the vector must outlive this object. The fixture passes
    // its own hapticKinds.
    explicit NotingHaptics(std::vector<int>& kinds) : m_kinds(kinds) {}
    bool IsSupported() override { return true; }
    void Trigger(int type) override { m_kinds.push_back(type); }

private:
    std::vector<int>& m_kinds;
};

// A run with the rewards' saves, a settings document of the test's making, ads,
// haptics and a cosmetic catalogue; Restart is the next run.
class RewardsFixture : public ToolkitTest::ToolkitFixture {
protected:
    // The base SetUp comes first because it boots the core that the services are registered with.
    // It also calls ProjectBuckets, which by then resolves to the override below.
    void SetUp() override {
        ToolkitFixture::SetUp();
        ResetRewards();
        settings.document = std::make_shared<Settings>();
        RegisterServices();
    }
    void TearDown() override {
        ResetRewards();
        ToolkitFixture::TearDown();
    }
    ZBCore::SaveData::SaveDataManager::IDelegate* ProjectBuckets() override { return &m_rewards; }

    // These hold static state that would otherwise carry over from one test or run to the next.
    static void ResetRewards() {
        ZBGameplay::UnlockManager::ResetEvents();
        ZBGameplay::PopUpProgressReward::Reset();
        ZBGameplay::PopUpPrizeBox::Reset();
        ZBGameSettings::GameSettingsEvents::Reset();
    }

    void RegisterServices() {
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&settings);
        // Each call makes a new FakeAds, so after RestartRun its locations are empty, holdVideos
        // is false and result is Finished again. Use the ads member afresh rather than a pointer
        // kept from the earlier run.
        ads = Engine::GameObject::Create("AdsManager")->AddComponent<FakeAds>();
        ZBCore::Ziroduzi::InitialiseAdsZiroduzi(Engine::Ref<ZBCore::Services::IAdsManager>(ads));
        auto* haptics =
            Engine::GameObject::Create("Haptics")->AddComponent<ZBHaptics::HapticsManager>();
        haptics->Initialise(std::make_unique<NotingHaptics>(hapticKinds));
        ZBCore::Ziroduzi::InitialiseHapticsZiroduzi(
            Engine::Ref<ZBHaptics::HapticsManager>(haptics));
    }

    void RestartRun() {
        // Restart boots only the core and toolkit services, so the rewards' statics are cleared
        // and their services registered after it. The settings document and hapticKinds are kept,
        // so haptic counts run on across runs.
        Restart();
        ResetRewards();
        RegisterServices();
    }

    // The gameplay section, made when missing.
    Settings::GameplaySettings& Gameplay() {
        // Needs the document made in SetUp. The section is made once, so later calls return the
        // same object and values set earlier stay.
        if (!settings.document->gameplaySettings)
            settings.document->gameplaySettings = std::make_unique<Settings::GameplaySettings>();
        return *settings.document->gameplaySettings;
    }
    Settings::CosmeticSettings& Cosmetics() {
        auto& g = Gameplay();
        if (!g.cosmeticSettings)
            g.cosmeticSettings = std::make_unique<Settings::CosmeticSettings>();
        return *g.cosmeticSettings;
    }
    Settings::ProgressRewardSettings& ProgressReward() {
        auto& g = Gameplay();
        if (!g.progressRewardSettings)
            g.progressRewardSettings = std::make_unique<Settings::ProgressRewardSettings>();
        return *g.progressRewardSettings;
    }
    Settings::PrizeBoxSettings& PrizeBox() {
        auto& g = Gameplay();
        if (!g.prizeBoxSettings)
            g.prizeBoxSettings = std::make_unique<Settings::PrizeBoxSettings>();
        return *g.prizeBoxSettings;
    }
    void SetOrder(std::vector<std::string> order) {
        Cosmetics().cosmeticUnlockOrder = std::move(order);
    }

    // A cosmetic manager over catalogue `ids`, with the first as the default
    // unless `defaultId` says otherwise ("" for none) and `extras` as the
    // extra cosmetics; its first frame has run.
    ZBGameplay::CosmeticManager& MakeCosmetics(const std::vector<std::string>& ids,
                                               const char* defaultId = nullptr,
                                               const std::vector<std::string>& extras = {}) {
        // Writes the ids as a JSON array: "a" and "b" give [{"clientID": "a", "localKey":
        // "Cosmetics.a"}, {"clientID": "b", "localKey": "Cosmetics.b"}]. Ids go in unescaped, so
        // they must not hold quotes or backslashes. An empty list gives [].
        auto items = [](const std::vector<std::string>& list) {
            std::string out = "[";
            for (std::size_t i = 0; i < list.size(); ++i)
                out += (i ? ", " : "") + std::string(R"({"clientID": ")") + list[i] +
                       R"(", "localKey": "Cosmetics.)" + list[i] + "\"}";
            return out + "]";
        };
        // A null defaultId picks the first id, or none when ids is empty. An empty string leaves
        // m_defaultCosmetic out of the JSON altogether, so the field keeps its own initial value.
        const std::string def = defaultId ? defaultId : (ids.empty() ? "" : ids.front());
        std::string fields = R"({"m_subKey": "player", "m_cosmetics": )" + items(ids) +
                             R"(, "m_VIPCosmetics": )" + items(extras);
        if (!def.empty()) fields += R"(, "m_defaultCosmetic": {"clientID": ")" + def + "\"}";
        fields += "}";
        auto& manager = GameplayTest::Build<ZBGameplay::CosmeticManager>("Cosmetics", fields);
        host.Step();
        return manager;
    }
    // Call after MakeCosmetics, as the result is dereferenced directly.
    static ZBGameplay::CosmeticManager& Manager() {
        return *ZBGameplay::CosmeticManager::Instance();
    }
    static std::vector<std::string> Ids(const std::vector<ZBGameplay::CosmeticDataPtr>& list) {
        std::vector<std::string> out;
        // A null entry still takes its place in the result, so sizes and positions can be compared
        // with the source list.
        for (const auto& item : list)
            out.push_back(item ? item->clientID : "<null>");
        return out;
    }
    static std::string Id(const ZBGameplay::CosmeticDataPtr& item) {
        return item ? item->clientID : "<none>";
    }
    // The id is passed as the sub key, and Progress must read with the same one. Nothing is
    // clamped here.
    static void SetProgress(const std::string& id, float progress) {
        Zembra::SetFloat("progress_reward_current_progress", progress, id);
    }
    static float Progress(const std::string& id) {
        return Zembra::GetFloat("progress_reward_current_progress", 0.0f, id);
    }
    int Haptics(int kind) const {
        int n = 0;
        // Counts exact matches: with kinds 1, 4, 1 noted, Haptics(1) gives 2 and Haptics(3) gives
        // 0.
        for (int k : hapticKinds)
            n += k == kind ? 1 : 0;
        return n;
    }

    // Registered by address, so a test may change the document after SetUp and the services still
    // point at this object.
    TestSupport::HeldSettings settings;
    FakeAds* ads = nullptr;
    std::vector<int> hapticKinds;
    RewardsSaveData m_rewards;
};

}  // namespace RewardsTest
