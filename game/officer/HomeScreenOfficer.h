#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <string>

class PoliceOfficerCosmetics;

// The officer standing behind the start screen: it changes its look whenever
// the toolkit reports a cosmetic equipped.
//
// Life cycle: OnCreate subscribes to UnlockManager.CosmeticEquipped and
// SkinToneChangedEvent; OnDestroy unsubscribes. Main thread only.
class HomeScreenOfficer final : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "HomeScreenOfficer";
    static void RegisterType();

    void OnCreate() override;
    void OnDestroy() override;

private:
    void UnlockManager_CosmeticEquipped(std::string clientID);
    // The parts follow the tone themselves.
    void GameplayEvents_SkinToneChangedEvent() {}

    Engine::Ref<PoliceOfficerCosmetics> m_cosmetics;
};
