#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ZBGameSettings {
class GameSettings;
}

namespace ZBCrossPromotion::CrossPromotion {

// The location names the backend's promotion list uses. Only the first four are placed by
// this game.
struct CrossPromotionTypes {
    static constexpr const char* AMBIENT = "Ambient";
    static constexpr const char* INTERSTITIAL = "Interstitial";
    static constexpr const char* BANNER = "Banner";
    static constexpr const char* BOOT_INTERS = "Boot";
    static constexpr const char* FEATURED = "Feature";
    static constexpr const char* SETTINGS = "Settings Popup";
};

// Where the location promotion's clocks, network state and settings come from, so that the
// gates can be run against a chosen time and day. Fields left empty keep the real source.
struct CrossPromotionInputs {
    std::function<std::int64_t()> epochSeconds;
    // Day of the year of the local date, 0-based (the daily reset only compares it).
    std::function<int()> localDayOfYear;
    std::function<std::int64_t()> realtimeMillisSinceStartup;
    std::function<bool()> internetReachable;
    std::function<std::shared_ptr<ZBGameSettings::GameSettings>()> settings;
    // Prefix of the backup images' paths, ending in "/"; empty: no content host (no image).
    std::string resourceBaseAddress;

    // The real clocks, the device's reachability, the settings access and the web-resource
    // host.
    static CrossPromotionInputs Defaults();
    // `inputs` with every empty field taken from Defaults().
    static CrossPromotionInputs Completed(CrossPromotionInputs inputs);
};

}  // namespace ZBCrossPromotion::CrossPromotion
