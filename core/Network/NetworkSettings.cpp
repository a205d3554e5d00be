#include "core/Network/NetworkSettings.h"

namespace ZBCore::Network {

void NetworkSettingsManager::Initialise(Engine::Ref<CoreUI::IDelegate> del) {
    m_delegate = std::move(del);
    m_settings = std::make_unique<NetworkSettings>();
}

bool NetworkSettingsManager::CheckCanPlay(std::function<void()>) {
    return true;
}

}  // namespace ZBCore::Network
