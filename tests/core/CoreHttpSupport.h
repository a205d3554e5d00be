#pragma once

#include "platform/device/HttpClient.h"
#include "platform/device/HttpTestSupport.h"
#include "platform/engine/HeadlessHost.h"

#include <chrono>
#include <functional>
#include <thread>

namespace CoreTest {

// Runs frames until `done` holds, sleeping a moment between them so that
// loopback transfers move on; false after 20 s of wall time. Frame time stays
// the host's fixed step, so nothing measured in frames depends on the machine.
inline bool StepUntil(Engine::HeadlessHost& host, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        host.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace CoreTest
