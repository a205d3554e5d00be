#pragma once

#include "core/Events/CoreEvents.h"
#include "core/Events/UIEvents.h"
#include "core/UI/PopUpBase.h"
#include "core/Ziroduzi.h"
#include "platform/device/Log.h"
#include "platform/device/Paths.h"
#include "platform/device/Prefs.h"
#include "platform/device/Resources.h"
#include "platform/engine/HeadlessHost.h"

namespace AppTest {

// Everything an in-process run of the game leaves behind, cleared so the next
// test starts from nothing.
inline void ResetInProcessApp() {
    Engine::HeadlessHost::Reset();
    ZBCore::Ziroduzi::Reset();
    ZBCore::Events::CoreEvents::Reset();
    ZBCore::Events::UIEvents::Reset();
    ZBCore::UI::PopUpBase::Reset();
    Platform::Prefs::Reset();
    Platform::Paths::Reset();
    Platform::Resources::Reset();
    Platform::Log::Reset();
}

}  // namespace AppTest
