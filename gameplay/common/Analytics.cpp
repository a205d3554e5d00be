#include "gameplay/common/Analytics.h"

#include "platform/analytics/AnalyticsSdks.h"
#include "platform/device/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"

namespace ZBGameplay {

void Analytics::RegisterType() {
    Engine::ComponentRegistry::Register<Analytics>(TYPE_NAME);
}

void Analytics::OnCreate() {
    Engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
}

// The analytics service and social SDKs are the start-up's: the named-event dispatcher's providers
// bring them up before any scene object starts, and a second Initialize or Init here would start
// them twice.
void Analytics::OnFirstFrame() {
    Platform::AnalyticsSdks::Mobile().CheckAndFixDependenciesAsync(
        [](Platform::IMobileAnalytics::DependencyStatus status) {
            if (status == Platform::IMobileAnalytics::DependencyStatus::Available) {
                Platform::AnalyticsSdks::Mobile().DefaultInstance();
            } else {
                Platform::Log::Error("Analytics", "Could not resolve all Firebase dependencies: {}",
                                     Platform::DependencyStatusName(status));
            }
        });
}

void Analytics::OnApplicationPause(bool paused) {
    if (!paused && Platform::AnalyticsSdks::Social().IsInitialized())
        Platform::AnalyticsSdks::Social().ActivateApp();
}

}  // namespace ZBGameplay
