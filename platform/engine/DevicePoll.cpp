#include "platform/engine/DevicePoll.h"

#include "platform/device/Device.h"
#include "platform/engine/Runtime.h"

namespace Engine {

void DevicePoll::Install() {
    static DevicePoll system;
    Runtime::AddSystem(system, SystemPriority::NETWORK);
}

void DevicePoll::OnFrameStart() {
    Platform::Device::Poll();
}

}  // namespace Engine
