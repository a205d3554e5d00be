#pragma once

#include "core/Services/IPromotion.h"
#include "services/ads/AdsProviderBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBCore::Services {
class IXPromoManager;
}
namespace ZBGameSettings {
class AdPlacementProviderWaterfall;
}
namespace ZBAnalytics::Analytics {
class AdSchema;
}

namespace ZBAds {

// One ad format for the ads manager: the provider chosen for it from the remote waterfall (or
// none), the promotion bid manager and the ads-enabled switch.
class AdSystemBase {
public:
    explicit AdSystemBase(std::string systemName) : m_systemName(std::move(systemName)) {}
    virtual ~AdSystemBase() = default;
    AdSystemBase(const AdSystemBase&) = delete;
    AdSystemBase& operator=(const AdSystemBase&) = delete;

    virtual void Initialise(AdsProviderBase* provider);
    virtual void Initialise(AdsProviderBase* provider, ZBCore::Services::IXPromoManager* xPromo);
    virtual void CoreInitialisationCompleted() {}
    virtual void ProductsStateUpdated() {}
    virtual void SetAdsEnabled(bool enabled) { m_adsEnabled = enabled; }

    // This format's list of the settings document's waterfall, or none without the section.
    std::optional<std::vector<std::string>> GetProvidersWaterfall() const;

    const std::string& SystemName() const { return m_systemName; }
    AdsProviderBase* Provider() const { return m_adsProvider; }
    // What a promotion ad bids against: the provider's waiting ad of that kind, or none without
    // a provider.
    std::optional<ZBCore::Services::IXPromoManager::ProviderBid> BidAgainstProvider(
        bool rewarded) const;
    bool AdsEnabled() const { return m_adsEnabled; }
    bool IsInitialised() const { return m_initialised; }

    // True while an interstitial or rewarded ad is on screen.
    static bool IsAdShowing() { return s_isAdShowing; }
    static inline bool s_isAdShowing = false;

    // What happened to an ad, as its record says.
    enum class AdInteraction {
        SHOWN = 0,
        CLICKED = 1,
        REWARDED = 2,
        SKIPPED = 3,
        CLOSED = 4,
        FAILED = 5
    };
    // The mediator name of promotional ads in ad records.
    static constexpr const char* ZEMBRA_XPROMO_ANALYTICS_NAME = "Zembra";

    // Upper-case MD5 of the prefix, then the epoch milliseconds and a fresh non-negative draw
    // of the engine's random source, in decimal.
    static std::string GenerateUniqueAdId(const std::string& prefix);
    // Where the ids' epoch milliseconds come from; empty: the real clock (tests).
    static void SetEpochClock(std::function<std::int64_t()> clock);
    // Launch state again: no ad showing, the real clock (tests).
    static void ResetClassState();

protected:
    virtual std::optional<std::vector<std::string>> GetWaterfallFromAdsPlacementProvider(
        const ZBGameSettings::AdPlacementProviderWaterfall& section) const = 0;
    virtual void DealProviderAd() = 0;

    virtual std::shared_ptr<ZBAnalytics::Analytics::AdSchema> GetNewAdSchema(bool isXPromo) = 0;
    virtual void SetAdUniqueIDToSchema(bool isXPromo, ZBAnalytics::Analytics::AdSchema& schema) {
        (void)isXPromo;
        (void)schema;
    }

    void OnAdStarted() { s_isAdShowing = true; }
    void OnAdFinished() { s_isAdShowing = false; }

    // "Zembra" for a promotion, else the provider's name; empty without a provider.
    std::string GetMediatorName(bool isXPromo) const;
    // One ad record of this format through the analytics access.
    void SendVessilAdEvent(AdInteraction interaction, bool isXPromo);
    bool IsXPromoSimulationMode() const;
    // A named analytics event with one "location" parameter (and any more).
    static void SendNamedEvent(const std::string& name, const std::string& location);
    static void SendNoFillEvent(const std::string& adUnitFormat);

    bool m_adsEnabled = true;
    std::string m_currentAdLocation;
    AdsProviderBase* m_adsProvider = nullptr;
    ZBCore::Services::IXPromoManager* m_xPromoManager = nullptr;
    bool m_initialised = false;

private:
    std::string m_systemName;
};

}  // namespace ZBAds
