#pragma once

// The ad systems' flows in a small process: a core canvas for the pop-ups, saves, a settings
// document, analytics that write what they are given into one timeline beside the hub events
// and the callers, the scriptable provider and a scriptable promotion bid manager.

#include "core/StartupTestSupport.h"

#include "PackagedPaths.h"
#include "core/Analytics/AdSchema.h"
#include "core/Analytics/AnalyticParameterTypes.h"
#include "core/Events/AdEvents.h"
#include "core/Events/XPromoEvents.h"
#include "core/SaveData/SaveDataManager.h"
#include "core/Services/IAnalytics.h"
#include "core/Services/IPromotion.h"
#include "core/UI/CoreUI.h"
#include "core/UI/PopUpBase.h"
#include "platform/anim/AnimTypes.h"
#include "platform/device/Resources.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITypes.h"
#include "services/ads/AdSystemBase.h"
#include "services/ads/AdsCheckCanShow.h"
#include "services/ads/AdsManager.h"
#include "services/ads/AdsTypes.h"
#include "services/ads/ClearInterstitialPopUp.h"
#include "services/gdpr/GDPREvents.h"
#include "services/market/MarketEvents.h"
#include "support/RecordingAnalytics.h"
#include "tests/services/ads/ScriptedAdsProvider.h"
#include "core/Ziroduzi/AnalyticsAccess.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace AdsTest {

// What happened, in order: "event NAME k=v ...", "record NAME TYPE", hub events by name,
// "caller ..." lines the tests add.
struct Timeline {
    std::vector<std::string> lines;

    void Add(std::string line) { lines.push_back(std::move(line)); }
    // The first line starting with `prefix`, or -1.
    int IndexOf(const std::string& prefix) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : lines)
            n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

// A promotion bid manager whose campaign the test sets. Its shows report started (and, in
// simulation mode, finished or rewarded at once) as the real one does, or are refused with the
// real one's codes and messages (1: nothing loaded, 2: no fill-in allowed); the rest is raised
// by the test through the XPromoEvents hub.
class ScriptedXPromo final : public ZBCore::Services::IXPromoManager {
public:
    using Events = ZBXPromo::Events::XPromoEvents;

    bool IsInterstitialAdAvailable() override { return interstitialAvailable; }
    bool IsInterstitialNoFillAllowed() override { return interstitialNoFill; }
    bool CanDisplayInterstitialAd(std::optional<ProviderBid>) override { return winsInterstitial; }
    void ShowInterstitialAd(const std::string& id, bool noFill,
                            std::function<void()> shown) override {
        shows.push_back(std::string("ShowInterstitialAd ") + (noFill ? "nofill " : "") + id);
        if (refuseInterstitial)
            return Events::SendOnInterstitialAdShowFailedEvent(
                Refusal(refuseInterstitial, "INTERSTITIAL"));
        displayingInterstitial = id;
        Events::SendOnInterstitialAdStartedEvent();
        if (simulation) return Events::SendOnInterstitialAdFinishedEvent();
        if (shown) shown();
    }
    bool IsRewardAdAvailable() override { return rewardAvailable; }
    bool IsRewardNoFillAllowed() override { return rewardNoFill; }
    bool CanDisplayRewardAd(std::optional<ProviderBid>) override { return winsReward; }
    void ShowRewardAd(const std::string& id, bool noFill, std::function<void()> shown) override {
        shows.push_back(std::string("ShowRewardAd ") + (noFill ? "nofill " : "") + id);
        if (refuseReward)
            return Events::SendOnRewardAdShowFailedEvent(refuseReward,
                                                         Refusal(refuseReward, "REWARD"));
        displayingReward = id;
        Events::SendOnRewardAdStartedEvent();
        if (simulation) return Events::SendOnRewardAdRewardedEvent();
        if (shown) shown();
    }
    bool SimulationMode() const override { return simulation; }
    int GetImpressionsCount() const override { return 7; }
    std::optional<std::string> GetDisplayingInterstitialAdId() const override {
        return displayingInterstitial;
    }
    std::optional<std::string> GetDisplayingRewardAdId() const override { return displayingReward; }

    bool interstitialAvailable = false, interstitialNoFill = false, winsInterstitial = false;
    bool rewardAvailable = false, rewardNoFill = false, winsReward = false;
    bool simulation = false;
    int refuseInterstitial = 0, refuseReward = 0;  // a refusal's code; 0 shows
    std::string displayingInterstitial, displayingReward;
    std::vector<std::string> shows;

private:
    static std::string Refusal(int code, const std::string& type) {
        return code == 2 ? type + " no fill ads are not allowed."
                         : "No " + type + " ad is loaded. This shouldn't happen.";
    }
};

// The Boot scene's interface object with the templates a test names ("" for none).
class TestAdsInterface final : public ZBAds::AdsInterface {
public:
    void Set(const std::string& blocker, const std::string& clear) {
        m_rewardAdBlocker.path = blocker;
        m_interstitialClear.path = clear;
    }
};

class HubCanvas final : public Engine::Component, public ZBCore::CoreUI::IDelegate {
public:
    Engine::Ref<Engine::Component> canvas;
    Engine::TemplateRef GetInfoPopUp() const override { return {}; }
    Engine::Ref<Engine::Component> GetCanvas() const override { return canvas; }
    Engine::TemplateRef GetForceConnectionPopUp() const override { return {}; }
    Engine::TemplateRef GetIDFAPopUp() const override { return {}; }
    Engine::TemplateRef GetZembraIDFAPopUp() const override { return {}; }
};

// Frames of FRAME seconds (exact in binary, so timers sum without drift).
class AdsFlowFixture : public CoreTest::StartupFixture {
protected:
    static constexpr double FRAME = 0.125 / 2;

    void SetUp() override {
        StartupFixture::SetUp();
        host.SetDeltaTime(FRAME);
        Platform::Resources::SetRoot(POLICE_DEFAULT_RESOURCES_DIR);
        Engine::RegisterAnimTypes();
        Engine::UI::RegisterUITypes();
        ZBAds::RegisterAdsTypes();
        ResetHubs();
        Engine::Random::InitState(7);
        ZBAds::AdSystemBase::SetEpochClock([] { return std::int64_t{1'700'000'000'000}; });
        // The named events and the instant records go into the timeline; an ad record shows its
        // ad type.
        analytics.describe = [](const ZBAnalytics::Analytics::BaseSchema& record) {
            using P = ZBAnalytics::Analytics::AnalyticParameterTypes;
            const std::string type = record.GetDictValue<P::AppAdType, std::string>();
            return record.EventName() + (type.empty() ? "" : " " + type);
        };
        analytics.onNote = [this](const std::string& line) {
            if (line.rfind("event ", 0) == 0 || line.rfind("record ", 0) == 0) timeline.Add(line);
        };

        m_save.Initialise(nullptr);
        auto* canvasObject =
            Engine::GameObject::CreateWithTransform<Engine::UI::RectTransform>("CoreCanvas");
        canvasObject->transformAs<Engine::UI::RectTransform>()->Stretch();
        auto* canvasDelegate = canvasObject->AddComponent<HubCanvas>();
        canvasDelegate->canvas = canvasObject->AddComponent<Engine::UI::Canvas>();
        m_coreUI.SetDelegate(Engine::Ref<ZBCore::CoreUI::IDelegate>(canvasDelegate));
        ZBCore::Ziroduzi::InitialiseCoreZiroduzi(&m_save, nullptr, {}, nullptr, &m_coreUI, nullptr,
                                                 nullptr, {}, nullptr);
        ZBCore::Ziroduzi::InitialiseAnalyticsZiroduzi(&analytics, &analytics);
        ZBCore::Ziroduzi::InitialiseGameSettingsZiroduzi(&settings);

        m_registry.Add("Mopub");
        m_interface = Engine::GameObject::Create("Interfaces")->AddComponent<TestAdsInterface>();
        m_interface->Set("Prefabs/Popups/RewardAdBlocker", "Prefabs/Popups/ClearInterstitialPopUp");

        using ZBAds::AdEvents;
        AdEvents::AdStartedShow.Subscribe(ZBCore::Events::SubscriberId::Key(this, 1),
                                          [this] { timeline.Add("AdStartedShow"); });
        AdEvents::AdFailedShow.Subscribe(ZBCore::Events::SubscriberId::Key(this, 2),
                                         [this] { timeline.Add("AdFailedShow"); });
        AdEvents::AdShown.Subscribe(ZBCore::Events::SubscriberId::Key(this, 3),
                                    [this](const std::string& l) { timeline.Add("AdShown " + l); });
        AdEvents::InterstitialAdShown.Subscribe(
            ZBCore::Events::SubscriberId::Key(this, 4),
            [this](const std::string& l) { timeline.Add("InterstitialAdShown " + l); });
        AdEvents::RewardAdShown.Subscribe(
            ZBCore::Events::SubscriberId::Key(this, 5),
            [this](const std::string& l) { timeline.Add("RewardAdShown " + l); });
    }
    void TearDown() override {
        Engine::HeadlessHost::Reset();
        ResetHubs();
        StartupFixture::TearDown();
    }

    static void ResetHubs() {
        ZBAds::AdsProviderRegistry::Reset();
        ZBAds::AdsProviderBase::ResetEvents();
        ZBAds::AdsCheckCanShow::Reset();
        ZBAds::AdSystemBase::ResetClassState();
        ZBAds::AdEvents::Reset();
        ZBAds::ClearInterstitialPopUp::Reset();
        ZBXPromo::Events::XPromoEvents::Reset();
        ZBGDPR::GDPREvents::Reset();
        ZBMarket::MarketEvents::Reset();
        ZBCore::UI::PopUpBase::Reset();
    }

    // The manager on its object, resolved against `document`; the provider, when one is named.
    void Start(const std::string& document) {
        settings.document = Document(document);
        // The start delays pass once any time has gone since launch.
        ZBAds::AdsCheckCanShow::Inputs inputs;
        inputs.realtimeSinceStartup = [] { return 100.0f; };
        ZBAds::AdsCheckCanShow::SetInputs(std::move(inputs));
        m_ads = Engine::GameObject::Create(ZBAds::AdsManager::OBJECT_NAME)
                    ->AddComponent<ZBAds::AdsManager>();
        Engine::Ref<ZBAds::AdsInterface> del(m_interface);
        m_ads->Initialise(del, del, &xPromo);
        provider = m_registry.made.empty() ? nullptr : m_registry.made.front();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            host.Step();
    }
    // Frames until `seconds` have passed.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / FRAME + 0.5)); }
    static double Now() { return Engine::Time::unscaledTimeAsDouble(); }

    Timeline timeline;
    TestSupport::RecordingAnalytics analytics;
    TestSupport::HeldSettings settings;
    ScriptedXPromo xPromo;
    ScriptedRegistry m_registry;
    ScriptedAdsProvider* provider = nullptr;
    ZBAds::AdsManager* m_ads = nullptr;
    TestAdsInterface* m_interface = nullptr;
    ZBCore::SaveData::SaveDataManager m_save;
    ZBCore::CoreUI m_coreUI;
};

}  // namespace AdsTest
