#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace Engine {

// Runs routines for code that is not a component. Lives on a persistent
// object (OBJECT_NAME) made on first use and kept across scene changes, so
// its routines run for as long as the process does (or until stopped).
class RoutineRunner final : public Component {
public:
    static constexpr const char* OBJECT_NAME = "Engine.RoutineRunner";

    static RoutineHandle Run(Routine routine);
    // False when the handle is not a running routine of the runner's.
    static bool Stop(const RoutineHandle& handle);
    static void StopAll();

    // The runner, made when missing.
    static RoutineRunner& Instance();
    static bool Exists();

    static void Reset();

private:
    static Ref<RoutineRunner> s_instance;
};

}  // namespace Engine
