/*
 * Gathers the core's component registrations into one callback and hands it to the engine's
 * component registry. RegisterLayer is the entry point and has to be called explicitly, since
 * nothing here registers itself when the program loads.
 */
#include "core/CoreLayer.h"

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

namespace ZBGameCore::Interface {

void GameCoreInterface::RegisterType() {
    Engine::ComponentRegistry::Register<GameCoreInterface>(TYPE_NAME).Field(
        "m_loadingScreenPrefab", &GameCoreInterface::m_loadingScreenPrefab);
}

}  // namespace ZBGameCore::Interface

namespace ZBCore {

namespace {
void RegisterTypes() {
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

void RegisterLayer() {
    // A function-local static is initialised once, even when threads race here, so later calls add
    // no second callback. The comma expression drops the call's own result and yields true as the
    // value to store.
    static const bool s_types =
        (Engine::ComponentRegistry::AddStaticRegistration(&RegisterTypes), true);
    (void)s_types;
}

}  // namespace ZBCore
