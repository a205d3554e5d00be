/*
 * Registers the progress-reward component types and connects the manager to the toolkit.
 */
#include "game/levelend/ProgressRewardTypes.h"

#include "game/levelend/ProgressRewardAnalytics.h"
#include "game/levelend/ProgressRewardManager.h"
#include "platform/engine/ComponentRegistry.h"

namespace {

void RegisterNow() {
    ProgressRewardManager::RegisterType();
    ProgressRewardAnalytics::RegisterType();
}

}  // namespace

void RegisterProgressRewardTypes() {
    Engine::ComponentRegistry::AddStaticRegistration(&RegisterNow);
    // Can run before any manager exists, because the bound functions look it up when called.
    ProgressRewardManager::BindGameplayToolkit();
}
