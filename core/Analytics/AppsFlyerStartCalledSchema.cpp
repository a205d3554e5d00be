/*
 * Fills the record from the core's use statistics, looked up at the moment of construction.
 */
#include "core/Analytics/AppsFlyerStartCalledSchema.h"

#include "core/UseStats/UseStatsManager.h"
#include "core/Ziroduzi/CoreAccess.h"

namespace ZBAnalytics::Analytics {

AppsFlyerStartCalledSchema::AppsFlyerStartCalledSchema() : ClosedSchema(EVENT_NAME) {
    // Tests whether a count exists, not its value, so a count of 0 is still stored.
    if (const std::optional<std::int32_t> boots = BootCount())
        SetDictValue<P::GameBootCount>(*boots);
}

std::optional<std::int32_t> AppsFlyerStartCalledSchema::BootCount() {
    const ZBCore::Ziroduzi::CoreAccess* core = ZBCore::Ziroduzi::Core();
    if (!core || !core->GetUseStats()) return std::nullopt;
    return core->GetUseStats()->GetNumberOfBoots();
}

}  // namespace ZBAnalytics::Analytics
