#pragma once

#include "core/Events/AdPlacement.h"
#include "core/Services/IAdsManager.h"
#include "platform/engine/Ref.h"
#include "services/ads/AdSystemBase.h"
#include "services/ads/RewardAdBlocker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {
struct TemplateRef;
}

namespace ZBAds {

// The rewarded-video format. A request tries a promotion that outbids the mediated ad, the
// provider's ad, then a promotion filling in, and its caller gets exactly one VideoResult. Not
// paced. While the ad is fetched the reward-ad blocker (when the remote settings switch it on)
// covers the screen, retries, and ends the request as failed when its time runs out. A second
// request replaces a pending action unrun and takes a blocker still up down first.
class AdSystemRewardVideos final : public AdSystemBase, public RewardAdBlocker::IDelegate {
public:
    static constexpr const char* SYSTEM_NAME = "Reward Videos";
    static constexpr const char* AD_UNIT_TYPE_REWARD = "reward";
    static constexpr std::int32_t ERROR_CODE_NO_INTERNET = 520;
    using VideoResult = ZBCore::Services::IAdsManager::VideoResult;

    // Supplies the reward-ad blocker template; an empty one shows none.
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual const Engine::TemplateRef& GetRewardAdBlocker() const = 0;
    };

    AdSystemRewardVideos() : AdSystemBase(SYSTEM_NAME) {}
    ~AdSystemRewardVideos() override;

    // Asked each time: the delegate is a scene object that may go with its scene (then null).
    using DelegateSource = std::function<IDelegate*()>;

    using AdSystemBase::Initialise;
    // Runs once: a second call is ignored.
    void Initialise(AdsProviderBase* provider, ZBCore::Services::IXPromoManager* xPromo,
                    DelegateSource del);

    bool CanShowRewardAd(const std::string& location) const;
    void ShowRewardAd(const std::string& location, std::function<void(VideoResult)> onFinish);

    // The blocker's delegate.
    void RetryRewardVideo() override;
    void KillRewardAdBlocker() override;

    RewardAdBlocker* Blocker() const { return m_rewardAdBlocker.Get(); }
    bool HasPendingRequest() const { return static_cast<bool>(m_adCallback); }

protected:
    std::optional<std::vector<std::string>> GetWaterfallFromAdsPlacementProvider(
        const ZBGameSettings::AdPlacementProviderWaterfall& section) const override;
    void DealProviderAd() override { m_adsProvider->DealRewards(); }
    std::shared_ptr<ZBAnalytics::Analytics::AdSchema> GetNewAdSchema(bool isXPromo) override;
    void SetAdUniqueIDToSchema(bool isXPromo, ZBAnalytics::Analytics::AdSchema& schema) override;

private:
    void Subscribe();
    void Unsubscribe();
    bool BlockerEnabled() const;

    bool TryXPromoBidRace();
    bool TryProvider();
    bool TryXPromoNoFill();

    void OnLoaded();
    void OnStarted(bool isXPromo);
    void OnRewarded(bool isXPromo);
    void OnSkipped(bool isXPromo);
    void OnShowFailed(bool isXPromo, std::int32_t code, const std::string& error);

    void RemoveRewardAdBlocker();
    void CallRewardCallback(VideoResult result);

    std::function<void(VideoResult)> m_adCallback;
    DelegateSource m_delegate;
    Engine::Ref<RewardAdBlocker> m_rewardAdBlocker;
    std::shared_ptr<AdSystemRewardVideos*> m_self = std::make_shared<AdSystemRewardVideos*>(this);
};

}  // namespace ZBAds
