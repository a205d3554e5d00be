#pragma once

// A provider double for the ad systems: scripted readiness, capping and availability, a log of
// the calls it received, and any class-wide event raised on demand or at a set time after a show
// (times run on the provider's ticks, the ads manager's unscaled frame time).

#include "core/Services/IGameSettingsManager.h"
#include "core/json/JsonSerializer.h"
#include "services/ads/AdsProviderBase.h"
#include "services/ads/AdsProviderRegistry.h"
#include "settings/GameSettings.h"
#include "support/HeldSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace AdsTest {

class ScriptedAdsProvider : public ZBAds::AdsProviderBase {
public:
    explicit ScriptedAdsProvider(std::string name = "Mopub") : m_name(std::move(name)) {}

    std::string GetProviderName() const override { return m_name; }
    void Init(Engine::GameObject* parent) override {
        ++initCount;
        initParent = parent;
        calls.push_back("Init");
    }
    void OnEnabled() override { calls.push_back("OnEnabled"); }
    void OnDisabled() override { calls.push_back("OnDisabled"); }
    bool IsInterstitialReady() override { return ready; }
    bool IsInterstitialPlacementCapped(const std::string& location) override {
        return capped.count(location) > 0;
    }
    bool IsRewardedVideoAvailable(const std::string&) override { return rewardedAvailable; }
    void ShowInterstitial(const std::string& location, ShownAction shown) override {
        calls.push_back("ShowInterstitial " + location);
        shownAction = std::move(shown);
        Play(interstitialScript);
    }
    void ShowRewardedVideo(const std::string& location, ShownAction shown) override {
        calls.push_back("ShowRewardedVideo " + location);
        shownAction = std::move(shown);
        Play(rewardedScript);
    }
    std::string GetPendingInterstitialAdUniqueID() const override { return pendingInterstitialId; }
    std::string GetPendingRewardedAdUniqueID() const override { return pendingRewardedId; }
    void OnPause(bool paused) override { calls.push_back(paused ? "Pause" : "Resume"); }
    void Tick(float elapsed) override {
        ++ticks;
        tickedSeconds += elapsed;
        m_clock += elapsed;
        RunDue();
    }

    // One scripted step, `at` seconds after the show (0: inside the show call).
    struct Step {
        float at;
        std::function<void(ScriptedAdsProvider&)> run;
    };
    // Runs `run` once the provider's ticks reach `delay` seconds from now.
    void After(float delay, std::function<void(ScriptedAdsProvider&)> run) {
        m_due.push_back({m_clock + delay, std::move(run)});
        RunDue();
    }
    // The shown action of the last show, as an SDK calls it when the ad is drawn.
    void CallShown() {
        if (shownAction) shownAction();
    }

    std::vector<Step> interstitialScript;
    std::vector<Step> rewardedScript;
    ShownAction shownAction;
    std::string pendingInterstitialId = "pending-int-id";
    std::string pendingRewardedId = "pending-rv-id";
    void LoadBanner() override { calls.push_back("LoadBanner"); }
    void DestroyBanner() override { calls.push_back("DestroyBanner"); }
    void SetBannerPosition(ZBAds::BannerPosition position) override {
        calls.push_back("SetBannerPosition " + std::to_string(static_cast<int>(position)));
    }
    void SetBannerSize(ZBAds::BannerSize size) override {
        calls.push_back("SetBannerSize " + std::to_string(static_cast<int>(size)));
    }
    void SetConsent(bool consented) override {
        calls.push_back(consented ? "SetConsent 1" : "SetConsent 0");
        if (throwOnConsent) throw std::runtime_error("consent refused by the SDK");
    }

    bool ready = true;
    bool rewardedAvailable = true;
    bool throwOnConsent = false;
    std::set<std::string> capped;

    int initCount = 0;
    Engine::GameObject* initParent = nullptr;
    int ticks = 0;
    float tickedSeconds = 0.0f;
    std::vector<std::string> calls;

private:
    void Play(const std::vector<Step>& script) {
        for (const Step& step : script)
            m_due.push_back({m_clock + step.at, step.run});
        RunDue();
    }
    void RunDue() {
        // Earliest first; a step may add more.
        for (;;) {
            auto next = m_due.end();
            for (auto it = m_due.begin(); it != m_due.end(); ++it)
                if (it->at <= m_clock + 1e-4f && (next == m_due.end() || it->at < next->at))
                    next = it;
            if (next == m_due.end()) return;
            Step step = std::move(*next);
            m_due.erase(next);
            step.run(*this);
        }
    }

    std::string m_name;
    float m_clock = 0.0f;
    std::vector<Step> m_due;
};

// Registers doubles by name; the made ones stay reachable for checks.
struct ScriptedRegistry {
    std::vector<ScriptedAdsProvider*> made;

    void Add(const std::string& name, bool canUse = true) {
        ZBAds::AdsProviderRegistry::Register(
            name, {[canUse](std::function<void(bool)> answer) { answer(canUse); },
                   [this, name]() -> std::unique_ptr<ZBAds::AdsProviderBase> {
                       auto provider = std::make_unique<ScriptedAdsProvider>(name);
                       made.push_back(provider.get());
                       return provider;
                   }});
    }
};

inline std::shared_ptr<ZBGameSettings::GameSettings> Document(const std::string& text) {
    bool success = false;
    JsonValue value = ZBCore::Utils::JsonSerializer::JsonDecode(text, success);
    EXPECT_TRUE(success && value.IsTable()) << text;
    return ZBGameSettings::GameSettings::FromServedDocument(value.IsTable() ? *value.AsTable()
                                                                            : JsonTable{});
}

}  // namespace AdsTest
