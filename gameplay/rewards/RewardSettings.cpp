/*
 * Finds a section of the current gameplay settings and returns it with the document that owns it.
 * Each accessor goes through View and differs only in the section it picks. Every call fetches the
 * document again, so keep one view while reading related values: two calls may see different
 * documents.
 */
#include "gameplay/rewards/RewardSettings.h"

#include "core/Ziroduzi/GameSettingsAccess.h"

namespace ZBGameplay {

std::shared_ptr<const RewardSettings::Document> RewardSettings::GetDocument() {
    auto* access = ZBCore::Ziroduzi::GameSettings();
    return access ? access->GetGameSettings() : nullptr;
}

namespace {

template <class Section, class Pick>
SettingsSectionView<Section> View(Pick pick) {
    auto document = RewardSettings::GetDocument();
    if (!document || !document->gameplaySettings) return {};
    const Section* section = pick(*document->gameplaySettings);
    if (!section) return {};
    // The section pointer points into the document, so the shared_ptr goes along with it. Moving
    // that pointer leaves the document where it is, and section stays valid.
    return SettingsSectionView<Section>(std::move(document), section);
}

}  // namespace

SettingsSectionView<RewardSettings::Document::CosmeticSettings> RewardSettings::Cosmetics() {
    return View<Document::CosmeticSettings>(
        [](const Document::GameplaySettings& g) { return g.cosmeticSettings.get(); });
}

SettingsSectionView<RewardSettings::Document::ProgressRewardSettings>
RewardSettings::ProgressReward() {
    return View<Document::ProgressRewardSettings>(
        [](const Document::GameplaySettings& g) { return g.progressRewardSettings.get(); });
}

SettingsSectionView<RewardSettings::Document::PrizeBoxSettings> RewardSettings::PrizeBox() {
    return View<Document::PrizeBoxSettings>(
        [](const Document::GameplaySettings& g) { return g.prizeBoxSettings.get(); });
}

}  // namespace ZBGameplay
