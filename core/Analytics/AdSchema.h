/*
 * Builds the records for banner, interstitial and rewarded ads over one shared set of setters. A
 * subclass passes its event name and the mediator to a protected constructor, so the mediator is
 * stored before a caller can set anything else. Callers then add facts as they learn them. Each
 * setter writes straight into the record's table, so it has to run before the record is exported.
 */
#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// The records of one ad shown by a mediator: what happened to it ("app_ad_type"), its bid,
// provider and impression.
class AdSchema : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    // The interaction setters share one key, so the last call wins: shown followed by closed
    // leaves "closed".
    void SetInteractionClicked() { SetDictValue<P::AppAdType>("clicked"); }
    void SetInteractionShown() { SetDictValue<P::AppAdType>("shown"); }
    void SetInteractionClosed() { SetDictValue<P::AppAdType>("closed"); }
    void SetInteractionSkipped() { SetDictValue<P::AppAdType>("skipped"); }
    void SetInteractionFailed() { SetDictValue<P::AppAdType>("failed"); }
    void SetInteractionRewarded() { SetDictValue<P::AppAdType>("rewarded"); }
    void SetBidUSD(float bid) { SetDictValue<P::AppAdBid>(bid); }
    void SetAdProvider(const std::string& provider) { SetDictValue<P::AppAdProvider>(provider); }
    // An empty id is skipped and leaves an earlier one in place, whereas SetAdProvider stores even
    // an empty text.
    void SetAdUniqueID(const std::string& id) { SetWhenNonEmpty<P::AppAdUniqueId>(id); }
    void SetSimulated(bool simulated) { SetDictValue<P::AppAdSimulation>(simulated); }
    void SetImpressionsCount(int count) {
        // The cast names the exact type the parameter demands, whatever int is on the platform.
        SetDictValue<P::AppAdImpressionsCount>(static_cast<std::int32_t>(count));
    }

protected:
    AdSchema(const char* eventName, const std::string& mediator) : ClosedSchema(eventName) {
        SetDictValue<P::AppAdContext>(mediator);
    }
    AdSchema(const char* eventName, const std::string& mediator, const std::string& location)
        : AdSchema(eventName, mediator) {
        // Stored even when empty, and after the mediator, which the delegated constructor has
        // already written.
        SetDictValue<P::AppAdLocation>(location);
    }
};

class AdBannerSchema final : public AdSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_banner";
    explicit AdBannerSchema(const std::string& adMediator) : AdSchema(EVENT_NAME, adMediator) {}
};

class AdInterstitialSchema final : public AdSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_interstitial";
    AdInterstitialSchema(const std::string& mediator, const std::string& location)
        : AdSchema(EVENT_NAME, mediator, location) {}
};

class AdRewardSchema final : public AdSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_reward";
    AdRewardSchema(const std::string& mediator, const std::string& location)
        : AdSchema(EVENT_NAME, mediator, location) {}
};

}  // namespace ZBAnalytics::Analytics
