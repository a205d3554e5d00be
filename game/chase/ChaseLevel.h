#pragma once

#include "platform/engine/Component.h"

// The root of a chase scene; it tells the game manager it is there when it
// is created (GameManager::OnChaseLevelLoaded).
class ChaseLevel : public Engine::Component {
public:
    static constexpr const char* TYPE_NAME = "ChaseLevel";
    static void RegisterType();

    void OnCreate() override;
};
