/*
 * Shows the rate prompt when a chain of checks passes, from the stored flag through the settings
 * and play count to the delegate's template; a failed check returns without a trace, so a later
 * call may still succeed.
 */
#include "services/gdpr/RatingsManager.h"

#include "core/SaveData/Buckets/BucketRating.h"
#include "core/UI/PopUpBase.h"
#include "core/UseStats/UseStatsManager.h"
#include "core/Ziroduzi/CoreAccess.h"
#include "core/Ziroduzi/GameSettingsAccess.h"
#include "platform/device/Log.h"
#include "services/gdpr/RatePopUp.h"
#include "settings/GameSettings.h"

namespace ZBRating {

void RatingsManager::TryShowRatingsPopUp() {
    using Bucket = ZBCore::SaveData::BucketRating;
    auto* core = ZBCore::Ziroduzi::Core();
    if (!core || core->GetBool(Bucket::RATING_SHOWN, false)) return;
    auto* access = ZBCore::Ziroduzi::GameSettings();
    auto settings = access ? access->GetGameSettings() : nullptr;
    if (!settings || !settings->ratingsSettings || !settings->ratingsSettings->enabled) return;
    const auto* stats = core->GetUseStats();
    if (!stats || stats->GetHasBeenUpdated()) return;
    // The limit itself is enough: with showAfterXGames at 5, 4 plays return here and 5 go on.
    if (stats->GetTotalNumberOfPlays() < settings->ratingsSettings->showAfterXGames) return;
    IRatingDelegate* del = m_delegate.Get();
    if (!del) return;
    const Engine::TemplateRef prefab = del->GetRatingPrefabObject();
    if (prefab.empty()) return;
    ZBCore::UI::PopUpBase::ShowPopup<RatePopUp>(prefab);
    Platform::Log::Info("rating", "rate prompt shown after {} plays",
                        stats->GetTotalNumberOfPlays());
    // Set only once the prompt has been shown, so a missing template does not use up the one
    // showing.
    core->SetBool(Bucket::RATING_SHOWN, true);
    core->SaveBucketData();
}

}  // namespace ZBRating
