#pragma once

#include "core/Utils/MonoSingleton.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace Engine {
class VirtualCamera;
}

// The shop's virtual cameras framing the player car, one per upgrade
// category in enumerator order (scene data). The shop raises the one of its
// open tab above the chase cameras. Main thread only.
class UpgradeCameras final : public ZBCore::Utils::MonoSingleton<UpgradeCameras> {
public:
    static constexpr const char* TYPE_NAME = "UpgradeCameras";
    static void RegisterType();

    const std::vector<Engine::Ref<Engine::VirtualCamera>>& Cameras() const { return m_cameras; }

protected:
    void Init() override {}

private:
    std::vector<Engine::Ref<Engine::VirtualCamera>> m_cameras;
};
