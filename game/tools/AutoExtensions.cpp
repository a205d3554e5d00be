/*
 * Start hands a routine to the shared runner, or returns an empty handle when there is none.
 */
#include "game/tools/AutoExtensions.h"

#include "core/Utils/CoroutineHelper.h"

#include <utility>

Engine::RoutineHandle AutoExtensions::Start(Engine::Routine routine) {
    ZBCore::Utils::CoroutineHelper* runner = ZBCore::Utils::CoroutineHelper::Instance();
    return runner ? runner->Run(std::move(routine)) : Engine::RoutineHandle{};
}
