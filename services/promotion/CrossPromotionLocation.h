#pragma once

#include "services/promotion/CrossPromotionTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZBServer::Requests {
class CrossPromotionAd;
class CrossPromotionLocationInfo;
}  // namespace ZBServer::Requests

namespace ZBCrossPromotion::CrossPromotion {

class CrossPromotionCache;

// One named place of the game where promotion videos play: its ads in the backend's order, the
// rotation through them (saved, restarted when the list changes or, with "dailyReset", on a
// new day) and the gates that decide whether it may show now: boots between shows, other
// interstitials between shows, time since start-up. Saved values live in the cross-promotion
// bucket under the location's name. The boots gate is decided once a run for every location
// together.
class CrossPromotionLocation {
public:
    using Ad = ZBServer::Requests::CrossPromotionAd;
    using Info = ZBServer::Requests::CrossPromotionLocationInfo;

    CrossPromotionLocation(std::string name, std::shared_ptr<const Info> info,
                           std::vector<std::shared_ptr<const Ad>> ads, CrossPromotionCache* cache,
                           CrossPromotionInputs inputs = {});

    // The saved index (wrapped), the list's fingerprint and daily reset, and the current ad's
    // video asked of the cache.
    void Init();

    int AdsCount() const { return static_cast<int>(m_ads.size()); }
    bool ShowAds() const;
    const std::string& Name() const { return m_name; }
    int Index() const { return m_index; }
    bool Muted() const;
    std::shared_ptr<const Ad> GetAd() const { return m_currentAd; }
    // Of the current ad; 0 / empty without one.
    int GetLoopCount() const;
    std::int64_t GetTimer() const;
    std::string GetActionUrl() const;
    void AddAd(std::shared_ptr<const Ad> ad) { m_ads.push_back(std::move(ad)); }
    void ClearAds() { m_ads.clear(); }
    const std::vector<std::shared_ptr<const Ad>>& Ads() const { return m_ads; }

    bool CanShow() const;
    bool CanShow_BootsBetween();
    bool CanShow_AdsBetween();
    bool CanShow_TimeBefore() const;
    void IncreaseAdsBetweenCounter();
    static void IncreaseAdsThisSession() { ++s_adsThisSession; }
    static int GetAdsThisSession() { return s_adsThisSession; }

    bool IsIndexInLimits() const;
    void TryWrapIndexInLimits();
    void UpdateAd();
    int BumpIndex();
    bool IsEmptyAd() const;
    void CacheNext();
    std::optional<std::string> GetVideoPath() const;
    std::optional<std::string> GetImage() const;
    float GetDelayBeforeClose() const;
    void CheckExpiracy();
    bool IsNewDay();
    int GetIntParam(std::string_view param) const;
    bool GetBoolParam(std::string_view param) const;

    // The clocks, reachability and settings this location was made with (the players ask them).
    const CrossPromotionInputs& Inputs() const { return m_inputs; }

    // The fingerprint CheckExpiracy compares: the MD5 of the ad list's JSON.
    std::string Fingerprint() const;

    // A new process as far as the shared run state goes (tests).
    static void ResetSession();

private:
    void SaveIndex();

    std::vector<std::shared_ptr<const Ad>> m_ads;
    std::shared_ptr<const Ad> m_currentAd;
    std::shared_ptr<const Info> m_locationInfo;
    int m_index = 0;
    std::string m_name;
    CrossPromotionCache* m_cache;
    CrossPromotionInputs m_inputs;

    static inline bool s_hasCounterIncreased = false;
    static inline bool s_canShowCrossPromotionBootsBetween = false;
    static inline int s_adsThisSession = 0;
};

}  // namespace ZBCrossPromotion::CrossPromotion
