#pragma once

#include "core/Analytics/Schemas.h"

#include <string>

namespace ZBAnalytics::Analytics {

// The answer a remote optimiser gave to one question, with the player's treatment group; no
// caller in this game.
class MLOptimiseSchema final : public ClosedSchema {
    using P = AnalyticParameterTypes;

public:
    static constexpr const char* EVENT_NAME = "ml_optimise";

    MLOptimiseSchema(const std::string& mlName, const std::string& mlValue,
                     const std::string& mlQuestion, const std::string& mlTreatmentGroup)
        : ClosedSchema(EVENT_NAME) {
        SetDictValue<P::GameMLName>(mlName);
        SetDictValue<P::GameMLValue>(mlValue);
        SetDictValue<P::GameMLQuestion>(mlQuestion);
        SetDictValue<P::GameMLTreatmentGroup>(mlTreatmentGroup);
    }
};

}  // namespace ZBAnalytics::Analytics
