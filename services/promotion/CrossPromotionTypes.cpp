/*
 * Supplies the clocks, network check, settings and content host that the location promotions work
 * with. Defaults() wraps the real sources in callables that are evaluated at each call, while the
 * content host is read once, when the object is built. Completed() then fills the gaps of a partly
 * set object from those defaults.
 */
#include "services/promotion/CrossPromotionTypes.h"

#include "core/Utils/TimeUtils.h"
#include "core/WebResources/WebResourcesManager.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/Device.h"
#include "platform/engine/Time.h"

#include <ctime>

namespace ZBCrossPromotion::CrossPromotion {

CrossPromotionInputs CrossPromotionInputs::Defaults() {
    CrossPromotionInputs inputs;
    inputs.epochSeconds = [] { return ZBCore::Utils::TimeUtils::GetEpochTimeSeconds(); };
    // localtime_r writes into the local struct, not a shared buffer; tm_yday is 0 on 1 January and
    // 31 on 1 February.
    inputs.localDayOfYear = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_yday;
    };
    inputs.realtimeMillisSinceStartup = [] {
        return static_cast<std::int64_t>(Engine::Time::realtimeSinceStartupAsDouble() * 1000.0);
    };
    inputs.internetReachable = [] {
        return Platform::Device::InternetReachability() !=
               Platform::NetworkReachability::NotReachable;
    };
    // The access is looked up on each call, so the result is null for as long as there is none.
    inputs.settings = []() -> std::shared_ptr<ZBGameSettings::GameSettings> {
        auto* access = ZBCore::Ziroduzi::GameSettings();
        return access ? access->GetGameSettings() : nullptr;
    };
    // The run's content host, the same the web-resource cache downloads from; none offline.
    inputs.resourceBaseAddress =
        ZBCore::WebResources::WebResourcesManager::DefaultContentDeliveryBaseAddress();
    return inputs;
}

// A field the caller set is kept; an empty address counts as not set.
CrossPromotionInputs CrossPromotionInputs::Completed(CrossPromotionInputs inputs) {
    CrossPromotionInputs defaults = Defaults();
    if (!inputs.epochSeconds) inputs.epochSeconds = std::move(defaults.epochSeconds);
    if (!inputs.localDayOfYear) inputs.localDayOfYear = std::move(defaults.localDayOfYear);
    if (!inputs.realtimeMillisSinceStartup)
        inputs.realtimeMillisSinceStartup = std::move(defaults.realtimeMillisSinceStartup);
    if (!inputs.internetReachable) inputs.internetReachable = std::move(defaults.internetReachable);
    if (!inputs.settings) inputs.settings = std::move(defaults.settings);
    if (inputs.resourceBaseAddress.empty())
        inputs.resourceBaseAddress = std::move(defaults.resourceBaseAddress);
    return inputs;
}

}  // namespace ZBCrossPromotion::CrossPromotion
