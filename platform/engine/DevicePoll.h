#pragma once

#include "platform/engine/RuntimeSystem.h"

namespace Engine {

// Joins the device layer to the frame: at the start of every frame, before
// any component runs, HTTP transfers move on and the finished ones complete,
// and the device's queued answers arrive (Platform::Device::Poll). Every
// host installs it, so a test stepping a host polls as the game does.
class DevicePoll final : public RuntimeSystem {
public:
    // Registers the one instance at SystemPriority::NETWORK; again is harmless.
    static void Install();

    void OnFrameStart() override;
};

}  // namespace Engine
