/*
 * Keeps one listener component on its own scene object and hooks the static start handler to the
 * SDK. The conversion-data callbacks arrive by another path: the provider hands this same instance
 * to the SDK's Init, so Initialise has to run before that.
 */
#include "services/attribution/AppsFlyerConversionDataListener.h"

#include "platform/analytics/AnalyticsSdks.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

namespace ZBAttribution::Attribution {

void AppsFlyerConversionDataListener::RegisterType() {
    Engine::ComponentRegistry::Register<AppsFlyerConversionDataListener>(TYPE_NAME);
}

void AppsFlyerConversionDataListener::Initialise() {
    if (s_instance) return;
    Engine::GameObject* object = Engine::GameObject::Create(OBJECT_NAME);
    s_instance = object->AddComponent<AppsFlyerConversionDataListener>();
    Engine::GameObject::DontDestroyOnLoad(object);
    s_instance->StartListening();
}

void AppsFlyerConversionDataListener::StartListening() {
    Platform::AnalyticsSdks::Attribution().SetRequestResponseListener(&AppsFlyerStarted);
}

void AppsFlyerConversionDataListener::OnDestroy() {
    // Another instance going away must not unhook the current one. Once the pointer is null again,
    // Initialise can build a new listener.
    if (s_instance != this) return;
    Platform::AnalyticsSdks::Attribution().SetRequestResponseListener({});
    s_instance = nullptr;
}

void AppsFlyerConversionDataListener::ResetStatics() {
    s_instance = nullptr;
    OnAppsFlyerStartedEvent.Clear();
    OnConversionDataSuccessEvent.Clear();
    OnConversionDataFailEvent.Clear();
    OnAppOpenAttributionSuccessEvent.Clear();
    OnAppOpenAttributionFailEvent.Clear();
}

}  // namespace ZBAttribution::Attribution
