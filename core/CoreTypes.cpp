#include "core/CoreTypes.h"

#include "core/Audio/AudioInterface.h"
#include "core/Bootstrap.h"
#include "core/GameCore/GameCoreInterface.h"
#include "core/Haptics/HapticsManager.h"
#include "core/Input/ZBInputController.h"
#include "core/Interface/CoreInputInterface.h"
#include "core/Interface/CoreUIInterface.h"
#include "core/Utils/AppDelegateLoudspeaker.h"
#include "core/Utils/DeviceSettingsManager.h"
#include "platform/engine/ComponentRegistry.h"

namespace ZBCore {

void Bootstrap::RegisterType() {
    Engine::ComponentRegistry::Register<Bootstrap>(TYPE_NAME)
        .Field("m_coreUIInterface", &Bootstrap::m_coreUIInterface)
        .Field("m_inputInterface", &Bootstrap::m_inputInterface)
        .Field("m_serverInterface", &Bootstrap::m_serverInterface)
        .Field("m_saveDataInterface", &Bootstrap::m_saveDataInterface)
        .Field("m_adsInterface", &Bootstrap::m_adsInterface)
        .Field("m_audioInterface", &Bootstrap::m_audioInterface)
        .Field("m_gdprInterface", &Bootstrap::m_gdprInterface)
        .Field("m_gameSettingsInterface", &Bootstrap::m_gameSettingsInterface)
        .Field("m_ratingInterface", &Bootstrap::m_ratingInterface)
        .Field("m_marketInterface", &Bootstrap::m_marketInterface)
        .Field("m_crossPromotionInterface", &Bootstrap::m_crossPromotionInterface)
        .Field("m_gameCoreInterface", &Bootstrap::m_gameCoreInterface)
        .Field("m_sceneExecutionOrder", &Bootstrap::m_sceneExecutionOrder);
}

void Interface::CoreUIInterface::RegisterType() {
    Engine::ComponentRegistry::Register<CoreUIInterface>(TYPE_NAME)
        .Field("m_prefabInfoPopUp", &CoreUIInterface::m_prefabInfoPopUp)
        .Field("m_prefabForceConnectionPopUp", &CoreUIInterface::m_prefabForceConnectionPopUp)
        .Field("m_prefabIDFA", &CoreUIInterface::m_prefabIDFA)
        .Field("m_prefabZembraIDFA", &CoreUIInterface::m_prefabZembraIDFA)
        .Field("m_canvas", &CoreUIInterface::m_canvas);
}

void Interface::CoreInputInterface::RegisterType() {
    Engine::ComponentRegistry::Register<CoreInputInterface>(TYPE_NAME)
        .Field("m_maxFingerCount", &CoreInputInterface::m_maxFingerCount)
        .Field("m_stopInputDuringAds", &CoreInputInterface::m_stopInputDuringAds)
        .Field("m_popUpsToStopInput", &CoreInputInterface::m_popUpsToStopInput);
}

void Utils::AppDelegateLoudspeaker::RegisterType() {
    Engine::ComponentRegistry::Register<AppDelegateLoudspeaker>(TYPE_NAME);
}

void Utils::DeviceSettingsManager::RegisterType() {
    Engine::ComponentRegistry::Register<DeviceSettingsManager>(TYPE_NAME);
}

void ZBInputController::RegisterType() {
    Engine::ComponentRegistry::Register<ZBInputController>(TYPE_NAME);
}

namespace {

void RegisterNow() {
    Bootstrap::RegisterType();
    Interface::CoreUIInterface::RegisterType();
    Interface::CoreInputInterface::RegisterType();
    ZBGameCore::Interface::GameCoreInterface::RegisterType();
    ZBAudio::AudioInterface::RegisterType();
    Utils::AppDelegateLoudspeaker::RegisterType();
    Utils::DeviceSettingsManager::RegisterType();
    ZBInputController::RegisterType();
    ZBHaptics::HapticsManager::RegisterType();
}

}  // namespace

void RegisterCoreTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
}

}  // namespace ZBCore

void ZBGameCore::Interface::GameCoreInterface::RegisterType() {
    Engine::ComponentRegistry::Register<GameCoreInterface>(TYPE_NAME).Field(
        "m_loadingScreenPrefab", &GameCoreInterface::m_loadingScreenPrefab);
}

void ZBAudio::AudioInterface::RegisterType() {
    Engine::ComponentRegistry::Register<AudioInterface>(TYPE_NAME);
}

void ZBHaptics::HapticsManager::RegisterType() {
    Engine::ComponentRegistry::Register<HapticsManager>(TYPE_NAME);
}
