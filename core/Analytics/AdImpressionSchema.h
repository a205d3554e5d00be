/*
 * Turns one ad impression into the parameters of an analytics event, all of it during
 * construction. A caller fills an AdImpressionData and hands it to one of the four final classes,
 * which passes its own event name and the data to the shared protected constructor. That
 * constructor copies each value under its typed parameter, so the four events differ in name alone
 * and a change to the mapping reaches them all.
 */
#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace ZBAnalytics::Analytics {

// The 18 values a mediator reports with an ad impression.
struct AdImpressionData {
    std::string appVersion;
    std::string adUnitID;
    std::string adUnitName;
    std::string adUnitFormat;
    std::string impressionID;
    std::string currency;
    std::optional<double> publisherRevenue;
    std::string adGroupID;
    std::string adGroupName;
    std::string adGroupType;
    std::optional<std::int32_t> adGroupPriority;
    std::string country;
    std::string precision;
    std::string networkName;
    std::string networkPlacementID;
    std::string jsonRepresentation;
    std::string adUniqueId;
    // Wider than the range it is stored in: the schema's constructor brings it down to 32 bits.
    std::optional<std::int64_t> loadTime;
};

// The records of one ad impression reported by a mediator. Texts are stored only when not
// empty, numbers only when given; a load time that does not fit 32 bits is stored as -1.
class AdImpressionSchema : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr std::int64_t LOAD_TIME_UNKNOWN = -1;

protected:
    // Absent and zero are different for the optional numbers: a revenue of 0.0 beside an empty
    // currency records the revenue and leaves the currency out.
    AdImpressionSchema(const char* eventName, const AdImpressionData& d) : ClosedSchema(eventName) {
        SetWhenNonEmpty<P::AppAdVersion>(d.appVersion);
        SetWhenNonEmpty<P::AppAdUnitID>(d.adUnitID);
        SetWhenNonEmpty<P::AppAdUnitName>(d.adUnitName);
        SetWhenNonEmpty<P::AppAdUnitFormat>(d.adUnitFormat);
        SetWhenNonEmpty<P::AppAdImpressionID>(d.impressionID);
        SetWhenNonEmpty<P::AppAdCurrency>(d.currency);
        SetDictValue<P::AppAdPublisherRevenue>(d.publisherRevenue);
        SetWhenNonEmpty<P::AppAdGroupID>(d.adGroupID);
        // Each under its own name (the group's type and name are easily crossed).
        SetWhenNonEmpty<P::AppAdGroupType>(d.adGroupType);
        SetWhenNonEmpty<P::AppAdGroupName>(d.adGroupName);
        SetDictValue<P::AppAdGroupPriority>(d.adGroupPriority);
        SetWhenNonEmpty<P::AppAdCountry>(d.country);
        SetWhenNonEmpty<P::AppAdPrecision>(d.precision);
        SetWhenNonEmpty<P::AppAdNetworkName>(d.networkName);
        SetWhenNonEmpty<P::AppAdNetworkPlacementID>(d.networkPlacementID);
        // Goes in as plain text: nothing here parses it or compares it with the separate fields.
        SetWhenNonEmpty<P::AppAdMopubJson>(d.jsonRepresentation);
        SetWhenNonEmpty<P::AppAdUniqueId>(d.adUniqueId);
        if (d.loadTime) {
            // The largest value kept is 2147483647; 2147483648 becomes -1. An absent load time
            // never gets here and leaves no record, so -1 tells "given but too large" from "not
            // given".
            const bool fits = *d.loadTime <= std::numeric_limits<std::int32_t>::max();
            SetDictValue<P::AppAdLoadTime>(fits ? *d.loadTime : LOAD_TIME_UNKNOWN);
        }
    }
};

class AdImpressionStandardSchema final : public AdImpressionSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_impression";
    // The name can go to the base constructor because it is a static constant, which exists before
    // any part of the object does.
    explicit AdImpressionStandardSchema(const AdImpressionData& d)
        : AdImpressionSchema(EVENT_NAME, d) {}
};

class AdImpressionEarlySchema final : public AdImpressionSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_impression_early";
    explicit AdImpressionEarlySchema(const AdImpressionData& d)
        : AdImpressionSchema(EVENT_NAME, d) {}
};

class AdImpressionLoadedSchema final : public AdImpressionSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_impression_loaded";
    explicit AdImpressionLoadedSchema(const AdImpressionData& d)
        : AdImpressionSchema(EVENT_NAME, d) {}
};

// Adds no error code or message of its own: only the shared impression values are recorded, and
// the event name alone marks the failure.
class AdImpressionErrorSchema final : public AdImpressionSchema {
public:
    static constexpr const char* EVENT_NAME = "ad_impression_error";
    explicit AdImpressionErrorSchema(const AdImpressionData& d)
        : AdImpressionSchema(EVENT_NAME, d) {}
};

}  // namespace ZBAnalytics::Analytics
