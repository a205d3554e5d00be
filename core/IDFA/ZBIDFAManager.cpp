/*
 * Finishes the prompt flow without showing anything: Initialise raises the completion event
 * itself, and each prompt call runs its callback before returning. An empty callback is skipped,
 * since calling an empty std::function throws.
 */
#include "core/IDFA/ZBIDFAManager.h"

#include "core/Events/CoreEvents.h"

namespace ZBCore::IDFA {

void ZBIDFAManager::Initialise(Engine::Ref<CoreUI::IDelegate>, Utils::DeviceSettingsManager*) {
    Events::CoreEvents::SendOnIDFACompleted();
}

void ZBIDFAManager::TryShowIDFAPopUp(const FinishedCallback& finishedCallback) {
    if (finishedCallback) finishedCallback();
}
void ZBIDFAManager::TryShowSoftIDFAPopUp(const FinishedCallback& finishedCallback) {
    if (finishedCallback) finishedCallback();
}
void ZBIDFAManager::TryShowHardIDFAPopUp(const FinishedCallback& finishedCallback) {
    if (finishedCallback) finishedCallback();
}
void ZBIDFAManager::TryShowUsingTimeDelay(const FinishedCallback& finishedCallback) {
    if (finishedCallback) finishedCallback();
}

}  // namespace ZBCore::IDFA
