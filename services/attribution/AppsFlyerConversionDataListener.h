#pragma once

#include "core/Events/HubEvent.h"
#include "platform/analytics/AttributionSdk.h"
#include "platform/engine/Component.h"

#include <string>

namespace ZBAttribution::Attribution {

// The object the install-attribution SDK calls back: it lives on its own scene object, kept
// across scene changes, and turns the SDK's started notice and conversion-data callbacks into
// static events for whoever listens.
class AppsFlyerConversionDataListener final : public Engine::Component,
                                              public Platform::IAttributionCallbacks {
public:
    static constexpr const char* TYPE_NAME = "ZBAttribution.AppsFlyerConversionDataListener";
    static constexpr const char* OBJECT_NAME = "AppsFlyerConversionDataListener";
    static void RegisterType();

    using StartedEvent = ZBCore::Events::HubEvent<int, const std::string&>;
    using TextEvent = ZBCore::Events::HubEvent<const std::string&>;

    static inline StartedEvent OnAppsFlyerStartedEvent;
    static inline TextEvent OnConversionDataSuccessEvent;
    static inline TextEvent OnConversionDataFailEvent;
    static inline TextEvent OnAppOpenAttributionSuccessEvent;
    static inline TextEvent OnAppOpenAttributionFailEvent;

    // Makes the object and its listener once; later calls do nothing.
    static void Initialise();
    static AppsFlyerConversionDataListener* Instance() { return s_instance; }
    // The events' subscribers and the instance pointer (tests; the engine reset drops the object).
    static void ResetStatics();

    void OnDestroy() override;

    void onConversionDataSuccess(const std::string& text) override {
        OnConversionDataSuccessEvent.Raise(text);
    }
    void onConversionDataFail(const std::string& text) override {
        OnConversionDataFailEvent.Raise(text);
    }
    void onAppOpenAttribution(const std::string& text) override {
        OnAppOpenAttributionSuccessEvent.Raise(text);
    }
    void onAppOpenAttributionFailure(const std::string& text) override {
        OnAppOpenAttributionFailEvent.Raise(text);
    }

private:
    void StartListening();
    static void AppsFlyerStarted(int statusCode, const std::string& description) {
        OnAppsFlyerStartedEvent.Raise(statusCode, description);
    }

    static inline AppsFlyerConversionDataListener* s_instance = nullptr;
};

}  // namespace ZBAttribution::Attribution
