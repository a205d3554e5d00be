#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZBGameSettings {
class GameSettings;
}

namespace ZBCore::Services {

// The sections of the settings document that the core's own services read
// (the offline gate, the tracking prompt, local notifications, web images),
// copied out as plain values: the document's types live above the core. A
// section the document does not carry is none, as its readers treat it.
struct CoreSettingsView {
    struct ForceConnection {
        std::int32_t showAfterXBoots = 0;
        std::int32_t showAfterXSessions = 0;
        std::int32_t showAfterXGames = 0;
        bool enabled = false;
    };
    struct IDFA {
        bool softForceAccept = true;
    };
    // Title and message are localisation keys; absent in the document reads as "".
    struct PushNotification {
        std::int64_t timeInMilliSeconds = 0;
        std::string title;
        std::string message;
    };
    struct WebImage {
        std::int64_t imageCacheTimeout = 0;  // milliseconds
    };

    std::optional<ForceConnection> forceConnectionSettings;
    std::optional<IDFA> idfaSettings;
    // In the document's order; entries the document holds as null are left out.
    std::optional<std::vector<PushNotification>> pushNotificationInfos;
    std::optional<WebImage> webImageSettings;
};

// What the core asks of the remote settings manager.
class IGameSettingsManager {
public:
    virtual ~IGameSettingsManager() = default;
    // The document held now (replaced as a whole when new settings arrive).
    virtual std::shared_ptr<ZBGameSettings::GameSettings> GetGameSettings() = 0;
    // The core's sections of the document GetGameSettings gives now; null
    // when there is no document.
    virtual std::shared_ptr<const CoreSettingsView> GetCoreSettings() = 0;
    virtual void DoOnApplicationPause(bool paused) = 0;
};

}  // namespace ZBCore::Services
