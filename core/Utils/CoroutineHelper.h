#pragma once

#include "core/Utils/MonoSingleton.h"
#include "platform/engine/Routine.h"

namespace ZBCore::Utils {

// Runs engine-timed routines for objects that are not scene components (the
// backend client's waits, consent's delayed event, downloads). Its object is
// made on first use and kept across scene changes, so a routine runs until it
// ends or is stopped.
class CoroutineHelper final : public MonoSingleton<CoroutineHelper> {
public:
    // Its first step runs now.
    Engine::RoutineHandle Run(Engine::Routine routine) { return StartRoutine(std::move(routine)); }
    // False when the handle is not a running routine of the helper's.
    bool Stop(const Engine::RoutineHandle& handle) { return StopRoutine(handle); }

protected:
    void Init() override {}
};

}  // namespace ZBCore::Utils
