/*
 * A runtime system that polls the device layer and the store review once per frame start.
 */
#include "platform/engine/DevicePoll.h"

#include "platform/device/Device.h"
#include "platform/device/StoreReview.h"
#include "platform/engine/Application.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"

namespace Engine {

void DevicePoll::Install() {
    // Static, so the instance outlives this call and repeated installs pass the same object.
    static DevicePoll system;
    Runtime::AddSystem(system, SystemPriority::NETWORK);
}

void DevicePoll::OnFrameStart() {
    Platform::Device::Poll();
    Platform::StoreReview::Poll(Time::realtimeSinceStartupAsDouble(),
                                [](bool paused) { Application::SendPause(paused); });
}

}  // namespace Engine
