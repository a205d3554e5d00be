#pragma once

#include "core/Analytics/Schemas.h"

#include <cstdint>
#include <string>

namespace ZBAnalytics::Analytics {

// A conversion value reported to an attribution service: what was converted (its type, given at
// construction), in what context, the value and the metric it was read from. The two attribution
// records differ only in their event name.
class AttributionConversionSchema : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    std::string AttributionType() const {
        return GetDictValue<P::AppAttributionType, std::string>();
    }
    std::string Description() const {
        return GetDictValue<P::AppAttributionContext, std::string>();
    }
    void SetDescription(const std::string& description) {
        SetDictValue<P::AppAttributionContext>(description);
    }
    int Value() const { return GetDictValue<P::AppAttributionValue, std::int32_t>(); }
    void SetValue(int value) {
        SetDictValue<P::AppAttributionValue>(static_cast<std::int32_t>(value));
    }
    float CummulativeValue() const { return GetDictValue<P::AppAttributionCummulative, float>(); }
    void SetCummulativeValue(float value) { SetDictValue<P::AppAttributionCummulative>(value); }

protected:
    AttributionConversionSchema(const char* eventName, const std::string& itemName)
        : ClosedSchema(eventName) {
        SetDictValue<P::AppAttributionType>(itemName);
    }
};

// A conversion value of the install-attribution SDK (one per evaluation).
class AppsFlyerConversionSchema final : public AttributionConversionSchema {
public:
    static constexpr const char* EVENT_NAME = "appsflyer_conversion";
    explicit AppsFlyerConversionSchema(const std::string& itemName)
        : AttributionConversionSchema(EVENT_NAME, itemName) {}
};

// A conversion value of the older attribution service; no caller in this game.
class TenjinConversionSchema final : public AttributionConversionSchema {
public:
    static constexpr const char* EVENT_NAME = "tenjin_conversion";
    explicit TenjinConversionSchema(const std::string& itemName)
        : AttributionConversionSchema(EVENT_NAME, itemName) {}
};

}  // namespace ZBAnalytics::Analytics
