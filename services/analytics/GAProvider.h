#pragma once

#include "services/analytics/Provider.h"

namespace ZBAnalytics::Analytics {

// Reports level progression to the analytics service SDK (initialised when made); named events
// do not reach that SDK.
class GAProvider final : public Provider {
public:
    static constexpr const char* NAME = "GA";

    GAProvider();
    void SendProgressionEvent(int levelNumber, int stageNumber, ProgressPhase phase,
                              ProgressState state, int score) override;
};

}  // namespace ZBAnalytics::Analytics
