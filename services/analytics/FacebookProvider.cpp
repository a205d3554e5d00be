/*
 * Passes named events and ad events to the social SDK, with parameters flattened into a map of
 * strings. The constructor starts the SDK; an event that comes before the SDK is initialised is
 * dropped here, not held for later.
 */
#include "services/analytics/FacebookProvider.h"

#include "core/json/JsonSerializer.h"
#include "platform/analytics/AnalyticsSdks.h"

namespace ZBAnalytics::Analytics {

FacebookProvider::FacebookProvider() : Provider(NAME) {
    Platform::AnalyticsSdks::Social().Init([] {
        if (Platform::AnalyticsSdks::Social().IsInitialized())
            Platform::AnalyticsSdks::Social().ActivateApp();
    });
}

void FacebookProvider::LogEventInternal(const std::string& name, const JsonTable* parameters) {
    Platform::ISocialSdk& sdk = Platform::AnalyticsSdks::Social();
    if (!sdk.IsInitialized()) return;
    Platform::ISocialSdk::Parameters map;
    // Null parameters leave the map empty. The text "easy" stays as it is and the number 3 becomes
    // "3"; a value that cannot be encoded keeps its key with an empty text.
    if (parameters) {
        for (const auto& [key, value] : *parameters) {
            // Texts as they are; other values in their JSON form.
            if (value.IsString())
                map[std::string(key)] = std::string(value.AsString());
            else
                map[std::string(key)] =
                    ZBCore::Utils::JsonSerializer::JsonEncode(value).value_or(std::string());
        }
    }
    sdk.LogAppEvent(name, std::nullopt, map);
}

void FacebookProvider::LogAdEventInternal(const std::string& name) {
    Platform::ISocialSdk& sdk = Platform::AnalyticsSdks::Social();
    if (sdk.IsInitialized()) sdk.LogAppEvent(name, std::nullopt, {});
}

}  // namespace ZBAnalytics::Analytics
